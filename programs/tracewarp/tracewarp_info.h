// TRACEWARP: one radar profile recorded at uneven trace spacing resampled
// to traces `spatial_step` apart along X or Y, each output trace the mean of
// the input traces in its bin.  The record of the run, its routines and
// their message tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cmd_frame.h"
#include "cmd_reader.h"
#include "grid.h"
#include "radarfile.h"
#include "platform.h"

extern const CmdProgram kTracewarpProgram;

// One output trace: where its centre lies and what was averaged into it.
struct TwarpBin {
  double col_loc = INVALID_VALUE;  // centre as a fractional grid-trace index
  double x = INVALID_VALUE, y = INVALID_VALUE, z = INVALID_VALUE;
  double left = 0.0;   // edge on the side of spatial_start
  double right = 0.0;  // edge on the side of spatial_stop
  int64_t num_items = 0;  // input traces averaged into the bin
  int64_t first_item = 0;  // grid trace of the first member (when num_items > 0)
};

// The outputs of a run, written under temporary names and committed
// together once every one of them is complete.
struct TwarpOutputs {
  OutputFile xyz, mrk, dat, hd;
};

struct TwarpInfo {
  // Names as written in the command file (upper-cased copies only for the
  // display, comparisons and header texts).
  std::string cmd_filename, dat_infilename, inf_infilename, mrk_infilename, xyz_infilename;
  std::string dat_outfilename, inf_outfilename, mrk_outfilename, xyz_outfilename;
  int storage_format = 0;
  int input_datatype = 0;
  int file_header_bytes = 0;
  int trace_header_bytes = 0;
  int channel = 0;
  int first_proc_samp = 0;
  int data_samps = 0;
  int64_t total_traces = 0;
  int64_t first_trace = -1, last_trace = -1;
  double total_time = 0.0;
  double ns_per_samp = 0.0;
  int64_t num_ticks = 0;
  std::vector<int64_t> tick_tracenum;
  std::vector<std::array<double, 3>> tick_xyz;
  std::vector<double> trace_Xval, trace_Yval, trace_Zval;
  int increasing = 0;
  int spatial_dir = 0;
  double spatial_start = INVALID_VALUE, spatial_stop = INVALID_VALUE;
  double spatial_step = 0.0;
  double zero_level = INVALID_VALUE;
  std::string proc_hist;
  double min_trace_sep = 0.0, max_trace_sep = 0.0;
  std::vector<TwarpBin> bin;
  int64_t num_bins = 0;
  double bin_size = 0.0;
  int show_stats = 0;
  // The input's facts as its headers give them (the trace reader's layout).
  GprFileFacts facts;
  // The input traces first_trace..last_trace: num_cols traces of num_rows
  // elements (first_proc_samp header words, then data_samps samples) in
  // host byte order, one block.
  int grid_allocated = 0;
  std::vector<uint8_t, GridAllocator<uint8_t>> grid;
  int64_t num_cols = 0;
  int64_t num_rows = 0;
  // The output traces (num_bins of num_rows elements of the input type),
  // made by TransformGprData.
  std::vector<uint8_t, GridAllocator<uint8_t>> out_grid;
  // The outputs being written.
  TwarpOutputs outputs;

  GprGridView GridView();
  GprGridView OutGridView();
};

// The sample value that stands for zero amplitude in a data-element type.
double TwarpZeroLevel(int datatype);

// ---------------------------------------------------------------- parameters
int GetParameters(int argc, char** argv, TwarpInfo* InfoPtr);
extern const char* const GetParametersMsg[31];
int GetCmdFileArgs(TwarpInfo* InfoPtr);
// The keywords of its command files, in the order of its table.
std::vector<std::string> TracewarpKeywordNames();
// The kinds of their values, in the same order.
std::vector<CmdValueKind> TracewarpKeywordKinds();
void PrintUsageMsg();
void InitParameters(TwarpInfo* InfoPtr);
void DisplayParameters(TwarpInfo* InfoPtr);
void DeallocInfoStruct(TwarpInfo* InfoPtr);
int GetOtherInfo(TwarpInfo* InfoPtr);
int GetTwarpRanges(TwarpInfo* InfoPtr);
extern const char* const GetTwarpRangesMsg[7];
// Bytes of the grid (num_cols x num_rows elements).
uint64_t TwarpGridBytes(const TwarpInfo& in);

// The bin count of a run from start to stop in steps of `step`: 0 with
// `num_bins` set, or the GetParameters status 28 (zero step), 27 (step
// against the start-to-stop direction), 30 (more than kTwarpMaxSteps
// steps, or a count that overflows) or 16 (not a whole number of steps
// within 1e-6 of one step, or a non-zero distance shorter than a step).
// `steps` gets the quotient, or 0 with status 30.
constexpr double kTwarpMaxSteps = 9.0e15;
int TwarpBinCount(double start, double stop, double step, double* steps, int64_t* num_bins);

// Whole scans the data file holds after its headers, as the facts lay them
// out (a DZT scan holds every channel's trace); -1 when the file or the
// layout is unusable.
int64_t ScansInDataFile(const TwarpInfo& in);
// Command 0 allocates the grid and reads the traces, 1 frees it.
int GetGprDataAsGrid(int command, TwarpInfo* InfoPtr);
extern const char* const GetGprDataAsGridMsg[7];

// ---------------------------------------------------------------- transform
int TransformGprData(TwarpInfo* InfoPtr);
extern const char* const TransformGprDataMsg[6];

// The members of a bin among traces at positions p[0..n-1] (strictly
// increasing when `increasing`, strictly decreasing otherwise): the traces
// with left < p <= right (increasing) or right <= p < left (decreasing), a
// run [*first, *end) of the traces.
void TwarpBinMembers(const double* p, int64_t n, bool increasing, double left, double right, int64_t* first,
                     int64_t* end);

// Stores the value `v` as element `index` of a buffer of `datatype`:
// floats rounded, integers truncated toward zero with their low bits kept.
void TwarpStoreElement(int datatype, double v, uint8_t* buffer, int64_t index);
// The value of element `index` of a buffer of `datatype`.
double TwarpLoadElement(int datatype, const uint8_t* buffer, int64_t index);

// ---------------------------------------------------------------- output
int TwarpSaveMrkXyzData(TwarpInfo* InfoPtr);
extern const char* const TwarpSaveMrkXyzDataMsg[4];
int TwarpSaveGprData(TwarpInfo* InfoPtr);
extern const char* const TwarpSaveGprDataMsg[3];
int TwarpSaveDztData(TwarpInfo* InfoPtr);
extern const char* const TwarpSaveDztDataMsg[4];
int TwarpSaveDt1Data(TwarpInfo* InfoPtr);
extern const char* const TwarpSaveDt1DataMsg[6];
int TwarpSaveSgyData(TwarpInfo* InfoPtr);
extern const char* const TwarpSaveSgyDataMsg[6];
int TwarpSaveUsrData(TwarpInfo* InfoPtr);
extern const char* const TwarpSaveUsrDataMsg[6];
// Commits every output written; false (all of them removed) when one
// cannot be put in place.
bool TwarpCommitOutputs(TwarpInfo* InfoPtr);
// Removes every output not committed.
void TwarpDiscardOutputs(TwarpInfo* InfoPtr);

// The text of the XYZ file (count, then "x  y  z" per bin, shortest exact
// numbers) and of the MRK file (count, then "%6d" per bin), line ends "\n".
std::string TwarpXyzText(const TwarpInfo& in);
std::string TwarpMrkText(const TwarpInfo& in);
// The shortest text that reads back as `v`.
std::string TwarpNumberText(double v);
