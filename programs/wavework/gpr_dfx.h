// gpr_dfx: WAVEWORK's grid operators.
//
// Every operator works in place on a grid of doubles, grid[trace][row]:
// rows 0 .. header_samps-1 of a trace hold its trace-header words and are
// never changed; rows header_samps .. first_samp+header_samps-1 are samples
// that are not processed (the two tick-mark samples of a DZT trace); the
// processed rows are first_samp+header_samps .. num_rows-1.  The arguments
// come in the order: first_samp, header_samps, the grid's element type (8,
// 64-bit float, is the only one the pipeline passes), the operator's own
// arguments, and the grid.
//
// Operators that can meet bad data return a status whose text is in their
// message table; arguments that only a programming error can get wrong stop
// the program through an assertion.  Every refusal comes before the grid is
// changed.  Temporary storage is taken once per call, never per trace.
#pragma once

#include <cstdint>

#include "dzt_io.h"
#include "grid.h"

// While a grant is alive on a thread, the operators called on that thread
// take temporary storage of up to `doubles` per request without asking the
// platform for free memory (its maker asked once for the lot), and the range
// gain keeps the factors of its last curves.  For running the per-trace
// operators over many small blocks of traces, where each call would
// otherwise pay those costs again.  Grants nest; the outermost one ends the
// kept factors.
class OperatorStorageGrant {
 public:
  explicit OperatorStorageGrant(int64_t doubles);
  ~OperatorStorageGrant();
  OperatorStorageGrant(const OperatorStorageGrant&) = delete;
  OperatorStorageGrant& operator=(const OperatorStorageGrant&) = delete;

 private:
  int64_t previous_;
};

// ---------------------------------------------------------------- filters, gains, amplitudes

// Band-passes every trace between two frequencies (Hz) through the library's
// trace filter; `preprocFFT` asks it to taper the trace ends.  The trace
// (from the first row after the header) is zero-padded to a power of two.
// 0 done (also when the band covers everything), 1 trace longer than 65536
// samples, 2 no storage.
int FftFilterGridTraces(int first_samp, int header_samps, int datatype, int preprocFFT,
                        double ns_per_samp, double low_cutoff, double high_cutoff,
                        GprGrid<double>& grid);
extern const char* const FftFilterGridTracesMsg[3];

// Removes a range gain given as `num_gain_off` dB values and applies one
// given as `num_gain_on` dB values; each list is a piecewise-linear curve
// spread evenly from the first row after the header to the last row.  A
// count of 0 means no curve.  0 done, 1 too few traces or rows, 2 a count of
// 1 or below 0, 3 a curve without its values, 4 no storage, 5 unknown
// element type.
int ChangeGridRangeGain(int first_samp, int header_samps, int num_gain_off,
                        const double* gain_off, int num_gain_on, const double* gain_on,
                        int datatype, GprGrid<double>& grid);
extern const char* const ChangeGridRangeGainMsg[6];

// Replaces every trace by its instantaneous amplitude (attribute 1) or power
// (any other non-zero attribute); attribute 0 leaves the grid alone.
// 0 done, 1 trace longer than 65536 samples, 2 no storage.
int InstAttribGridTraces(int first_samp, int header_samps, int datatype, int attribute,
                         GprGrid<double>& grid);
extern const char* const InstAttribGridTracesMsg[3];

// Shifts each trace so that the mean of its processed rows becomes `shift`.
void AdjustGridAmps(int first_samp, int header_samps, int datatype, double shift,
                    GprGrid<double>& grid);

// Multiplies every processed sample by `factor`.
void ScaleGridAmps(int first_samp, int header_samps, int datatype, double factor,
                   GprGrid<double>& grid);

// Scales every trace so that the sum of the absolute values of its processed
// samples equals that of trace `base_trace` (taken before any change).  The
// base trace is fitted to the grid as it is now: -2 is the middle trace,
// -3 the last, a number past the last trace is the last, one below -3 the
// first; -1 means no equalisation.  A trace of zeros is left as it is.
// 0 done, 1 the base trace holds only zeros (nothing changed).
int EqualizeGridTraces(int first_samp, int header_samps, int datatype, int base_trace,
                       GprGrid<double>& grid);
extern const char* const EqualizeGridTracesMsg[2];

// Moves the processed samples of every trace `shift` rows down (positive,
// to later times) or up (negative); the rows left empty become 0.
void SlideGridSamples(int first_samp, int header_samps, int datatype, int shift,
                      GprGrid<double>& grid);

// ---------------------------------------------------------------- background, smoothing, medians, stacking

// Subtracts from every processed row the mean of that row over all traces
// (background removal), or replaces the row by that mean (foreground
// removal).  0 done, 1 bad arguments or an empty grid, 2 no storage.
int RemGridGlobBckgrnd(int first_samp, int header_samps, int datatype, GprGrid<double>& grid);
int RemGridGlobForgrnd(int first_samp, int header_samps, int datatype, GprGrid<double>& grid);
extern const char* const RemGridGlobBckgrndMsg[3];
extern const char* const RemGridGlobForgrndMsg[3];

// The same with the mean taken over a running window of `win_length` traces
// centred on each trace (an even length works as the odd length below it;
// before the first trace the window is padded with the mean of the first
// traces, past the last one with the running mean).  A window as wide as the
// grid or wider removes the global mean instead.  0 done, 1 bad arguments
// (a window below 3, an empty grid), 2 no storage.
int RemGridWindBckgrnd(int first_samp, int header_samps, int datatype, int win_length,
                       GprGrid<double>& grid);
int RemGridWindForgrnd(int first_samp, int header_samps, int datatype, int win_length,
                       GprGrid<double>& grid);
extern const char* const RemGridWindBckgrndMsg[3];
extern const char* const RemGridWindForgrndMsg[3];

// Hann-weighted smoothing over 2h+1 traces (horizontally) or 2h+1 processed
// rows of each trace (vertically), h = `half_width`, the window centred on
// each output.  0 done, 1 bad arguments (h < 2, h not below half the traces
// or rows, an empty grid), 2 no storage.
int SmoothGridHorizontally(int first_samp, int header_samps, int datatype, int half_width,
                           GprGrid<double>& grid);
int SmoothGridVertically(int first_samp, int header_samps, int datatype, int half_width,
                         GprGrid<double>& grid);
extern const char* const SmoothGridHorizontallyMsg[3];
extern const char* const SmoothGridVerticallyMsg[3];

// Median over a window of `win_length` traces along each processed row
// (spatial) or `win_length` processed rows of each trace (temporal); an even
// length is raised by 1.  Near the ends fewer values are gathered, and of an
// even count the upper middle value is taken.  Note the status order:
// 0 done, 1 no storage, 2 bad arguments.
int ApplyGridSpatMedFilter(int first_samp, int header_samps, int datatype, int win_length,
                           GprGrid<double>& grid);
int ApplyGridTempMedFilter(int first_samp, int header_samps, int datatype, int win_length,
                           GprGrid<double>& grid);
extern const char* const ApplyGridSpatMedFilterMsg[3];
extern const char* const ApplyGridTempMedFilterMsg[3];

// Stacks groups of `stack` adjacent traces (the last group holds what is
// left) into one trace each: stacked trace g holds the mean of the processed
// rows of traces g*stack .. g*stack+stack-1 and the header rows of trace
// g*stack.  Tick-mark rows come from trace g*stack too, unless that trace is
// unmarked and another trace of the group is marked: then they come from the
// first marked trace of the group.  The grid shrinks to the stacked traces.
// A stack below 2 changes nothing.  0 done, 1 bad arguments.
int StackGrid(int first_samp, int header_samps, int datatype, int stack, GprGrid<double>& grid);
// The same for a DZT file whose marker words follow `style`, its samples of
// `storage_type` (the grid's `datatype` is that of its doubles).
int StackGridByMarks(int first_samp, int header_samps, int datatype, int stack, GprGrid<double>& grid,
                     DztMarkStyle style, int storage_type);
extern const char* const StackGridMsg[2];

// True when `value`, the second tick-mark sample of a DZT trace in a grid of
// doubles (the mid value of the unsigned storage type subtracted), marks the
// trace: 0xE8, 0xE800 or 0xE8000000 as stored in 8, 16 or 32 bits.
bool IsMarkedTickValue(double value);
// The same in a file of `style` whose samples are of `datatype` (ELEM_U8,
// ELEM_U16 or ELEM_U32): the stored word marked by DztMarkWordMarked.  A
// file without marker words (kNone) or of another sample type is tested for
// the three values above.
bool IsMarkedTickValue(double value, DztMarkStyle style, int datatype);

// ---------------------------------------------------------------- steps across traces, a trace at a time

// The steps across traces taken as streams: the traces go in one at a time
// in trace order and come out in order, each stream holding only its own
// window (a ring of the window's traces, whole rows, with the same running
// sums and edge rules as the operators above), so that the steps run over
// blocks of traces without a copy of the whole grid.  Every output is bit
// for bit that of the operator over the whole grid.
//
// The global removals and the equalisation need a value of every trace (or
// of the base trace) before their first output: they take a first pass
// (ReduceTraceStream) and then change the traces as they go by
// (ApplyTraceStream).  The windows lag: PutTraceStream gives an output once
// its window is full, FinishTraceStream the outputs left at the end.
//
// Every row's values go through their own sums and windows, so the puts,
// finishes and the global removals' first pass take a run of rows
// [r0, r1): several threads may each take a run of the same traces, each
// from its own copy of the stream's position, and together they give the
// values of one thread taking all rows.  The tick-mark rows of a stack
// (which depend on one another) belong to the run that starts at row 0.
enum class TraceStreamKind {
  kNone,  // the step does not run: the traces pass unchanged
  kGlobalBackground,
  kGlobalForeground,
  kWindowedBackground,
  kWindowedForeground,
  kSmoothHorizontally,
  kSpatialMedian,
  kStack,
  kEqualize,
};

// Where a stream is in its traces: what each trace put in moves on,
// whatever rows it carried.
struct TraceStreamPos {
  int64_t taken = 0, given = 0;  // traces put in, traces given out
  int64_t count = 0;             // spatial median: values in each row's window
  int64_t oldest = 0;            // the ring's oldest slot
};

struct TraceStream {
  TraceStreamKind kind = TraceStreamKind::kNone;
  int64_t cols = 0, rows = 0;   // traces taken in all; rows of each
  int64_t first = 0, len = 0;   // the processed rows
  int64_t h = 0, w = 0;         // window half-width and width (stack: group size)
  int64_t mark_row = 0, header_rows = 0, tick_end = 0;  // stacking's tick-mark rows
  DztMarkStyle mark_style = DztMarkStyle::kSuite;       // and their convention (set after opening)
  int mark_storage_type = 0;                            // with the file's sample type; 0: the suite's three values
  int64_t base = 0;             // equalisation: the base trace
  double base_sum = 0;
  TraceStreamPos pos;
  int64_t doubles = 0;           // the storage the stream takes (or asked for)
  bool no_storage = false;       // the last open failed for want of memory
  std::vector<double> ring, sum, weights, sorted;
};

// Opens the stream of `kind` over `cols` traces of `rows` elements with the
// step's value (window length, half-width, stack or base trace).  The
// status is that of the kind's operator over such a grid, and the arguments
// it refuses are refused here (s.no_storage tells a storage failure); the
// windowed removals with a window as wide as the traces become the global
// ones, a stack below 2 and a base trace of -1 become kNone.
int OpenTraceStream(TraceStreamKind kind, int first_samp, int header_samps, int value, int64_t cols, int64_t rows,
                    TraceStream& s);
// Starts the stream again from its first trace (the storage stays).
void RestartTraceStream(TraceStream& s);
// True for the kinds that take a first pass (global removals, equalisation).
bool TraceStreamReduces(const TraceStream& s);
// True for the kinds whose outputs lag their inputs (windows, stacking).
bool TraceStreamLags(const TraceStream& s);
// True when the first pass may be shared by runs of rows (the global
// removals; the equalisation's sum runs along its base trace).
bool TraceStreamReducesByRows(const TraceStream& s);
// Run `part` of `parts` of the stream's rows: the processed rows cut as
// evenly as they divide, the rows before them with the first run.
void TraceStreamRowRun(const TraceStream& s, int part, int parts, int64_t& r0, int64_t& r1);
// The first pass: the traces of `block` in order, rows [r0, r1) (the
// equalisation takes all rows), from `pos`, which moves on.  True once the
// pass has all it needs (the equalisation's base trace), so that it can
// stop early.
bool ReduceTraceStream(TraceStream& s, TraceStreamPos& pos, const GprGrid<double>& block, int64_t r0, int64_t r1);
// Ends the first pass; the equalisation's status (1: the base trace holds
// only zeros, and the stream becomes kNone).
int EndTraceStreamReduction(TraceStream& s);
// The second pass of a reducing kind, in place over traces c0 .. c1-1 of
// `block`.
void ApplyTraceStream(const TraceStream& s, GprGrid<double>& block, int64_t c0, int64_t c1);
// Puts the next trace in (rows [r0, r1) of it, from `pos`, which moves on);
// true when an output trace was written to `out` (those rows of it).
bool PutTraceStream(TraceStream& s, TraceStreamPos& pos, const double* x, double* out, int64_t r0, int64_t r1);
// After the last trace: true while an output is left, written to `out`
// (rows [r0, r1)).
bool FinishTraceStream(TraceStream& s, TraceStreamPos& pos, double* out, int64_t r0, int64_t r1);
