// ss_io: the two files of a pulseEKKO data set: the HD text header (job and
// title lines, a date, "KEY = value" lines and processing-history lines) and
// the DT1 trace file (128-byte trace headers of 32 little-endian floats, each
// followed by the trace's 16-bit samples).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "text_scan.h"

// The values of one HD file.  Text fields hold at most the characters the
// reader takes (job 9, titles 69, units 7, survey mode 31).
struct SsHdInfo {
  std::string job_number;
  std::string title1;
  std::string title2;
  int32_t num_traces = 0;
  int32_t num_samples = 0;
  int32_t time_zero_sample = 0;
  int32_t num_stacks = 0;
  int32_t total_time_ns = 0;
  float start_pos = 0;
  float final_pos = 0;
  float step_size = 0;
  float ant_freq = 0;
  float ant_sep = 0;
  float pulser_voltage = 0;
  std::string pos_units;
  std::string survey_mode;
  int year = 0;  // as written in the file: two digits, or years since 1900
  int year_digits = 0;  // digits the file wrote the year with (4 for 2026)
  int month = 0;
  int day = 0;
  // The lines after the SURVEY MODE line, each with its line feed; empty
  // when the file has none.  Lines of the keys writers put there (SOURCE
  // DATA FILE, TRACES PER SECOND, METERS PER MARK) are kept apart in
  // written_keys: they are not history an output carries on, but the
  // header's listing shows them.
  std::string proc_hist;
  std::string written_keys;
  // What those key lines state (ReadWrittenKeyValues): 0 and empty when
  // the file states none.
  double traces_per_sec = 0.0;
  double meters_per_mark = 0.0;
  std::vector<double> gain_pts;  // dB
  // The numbers of key lines that are no finite number (the field keeps
  // what it had), in the order of their lines.
  std::vector<HeaderNumberFault> number_faults;
  // The TOTAL TIME WINDOW word of a file whose window is no positive
  // number ("nan", "-3", "abc"); none while the file states a window.
  std::optional<std::string> refused_time_window;
};

// The date line of an HD file: a line without '=' that holds a '/'
// (day/month/year), or that starts, after blanks, with an ISO date
// "yyyy-mm-dd" (current field units).  GetSsHdFile reads either into its
// date.
enum class HdDateForm { kNone, kSlashed, kIso };
HdDateForm HdDateLineForm(std::string_view line);
// The date itself: the blank-delimited word of a date line that holds its
// first '/' or its ISO date ("13/12/2026" of "13/12/2026  (DD/MM/YY)"); empty
// for any other line.
std::string HdDateText(std::string_view line);

// The year as the file wrote it: 2026 for a year of four digits, 97 for
// one of two.
int HdYearAsWritten(const SsHdInfo& info);

// The lines of an HD file's text, each read whole whatever its length.  A
// line ends at a line feed, or at one or more carriage returns with or
// without a line feed after them (the CR CR LF of current field units ends
// one line, and so do their bare CR CR); two line ends in a row leave an
// empty line between them.  `last_ended` tells whether the text ends with
// a line end.  ReadHdLines reads the text before the file's first
// end-of-file mark (0x1A) and may throw std::bad_alloc.
struct HdLines {
  std::vector<std::string> lines;
  bool last_ended = false;
};
HdLines SplitHdLines(std::string_view text);
HdLines ReadHdLines(FILE* fp);

// The key of a "KEY = value" line of an HD file (kKeyTraces ... kKeyMode;
// the text before the first '=', trimmed and upper-cased), with the value
// after it trimmed into `value`; -1 for any other line.
int HdKeyLine(std::string_view line, std::string& value);
// Takes one HD line into the record by the rules of GetSsHdFile (counts
// only when positive, ...).  Returns the key it took, or -1.  The debug flag
// prints the value.  Every reader of an HD's keys goes through it, so that
// the recogniser and the describer read the same values.
// A number that is no finite number is listed in info.number_faults under
// `line_number`.
int TakeHdKeyLine(int debug, std::string_view line, SsHdInfo& info, long line_number = 0);

// Blanks every text field (job 15 blanks, titles 79, units 7, survey mode
// 31), zeroes the numbers and the date and empties the history.
void InitSsHdInfo(SsHdInfo* info);
// Reads an HD file into the record (call InitSsHdInfo first).  The date
// line is the first of the first 10 lines that HdDateLineForm takes for one;
// the lines before it are the job and the titles.  The debug flag prints
// what is found.  Status 0..5 (GetSsHdFileMsg).
int GetSsHdFile(int debug, SsHdInfo* info, const char* hd_filename);

// The survey values an HD file and the suite's SEG-Y text cards state, as
// the header builders write them: the date as it goes out ("%02d" each),
// the counts, the window in whole nanoseconds, positions and step, the
// antenna, the history lines (each ending in a line feed), the name of the
// data file the header belongs to, the job and title lines and the gain
// points.  Empty texts count as absent.
struct GprHeaderValues {
  int day = 0, month = 0, year = 0;
  long num_traces = 0, num_samples = 0, time_zero_sample = 0;
  int total_time_ns = 0;
  double start_pos = 0.0, final_pos = 0.0, step_size = 0.0;
  std::string pos_units;
  double ant_freq = 0.0, ant_sep = 0.0, pulser_voltage = 0.0;
  int num_stacks = 0;
  std::string survey_mode, proc_hist, source_filename, job_number, title1, title2;
  double traces_per_sec = 0.0, meters_per_mark = 0.0;
  std::vector<double> gain_pts;
};

// Text layouts of an HD file.
enum class SsHdLayout {
  kLabelled,      // keys padded to 21 characters, units after window and frequency
  kCompact,       // keys padded to 19 characters, a blank before each line end
  kDoubleSpaced,  // opens with "8000", an empty line after every line
};

// Writes an HD file of the values in the chosen layout (every line ends
// with CR LF).  The file is an OutputFile: it appears (or replaces an older
// one) only when it was written whole.  Empty texts count as absent.
// Status 0..3 (SaveSsHdFileMsg).  The second form writes into an output
// the caller opened and commits (an HD that is to appear together with its
// DT1): status 2 when `hd` is not open, 3 when a write failed.
int SaveSsHdFile(const GprHeaderValues& v, const char* hd_filename, SsHdLayout layout);
int SaveSsHdFile(const GprHeaderValues& v, OutputFile& hd, SsHdLayout layout);

// The DT1 trace header: 32 little-endian floats, slot k at byte 4k.
constexpr int kSsTraceHdrBytes = 128;
constexpr int kSsCommentBytes = 28;
enum SsTraceSlot : int {
  kSsTraceNum = 0,
  kSsPosition = 1,
  kSsSamples = 2,
  kSsElevation = 3,
  kSsBytesPerSample = 5,
  kSsAuxTraceNum = 6,
  kSsStacks = 7,
  kSsTimeWindow = 8,
  kSsTimeZeroAdjust = 20,
  kSsZeroFlag = 21,
  kSsSecondsPastMidnight = 23,
  kSsCommentFlag = 24,
  kSsComment = 25,  // 28 bytes from byte 100
};

struct SsTraceHdr {
  uint8_t b[kSsTraceHdrBytes] = {};

  float Slot(int k) const { return GetLeF32(b + 4 * k); }
  void SetSlot(int k, float v) { PutLeF32(b + 4 * k, v); }
  const uint8_t* Comment() const { return b + 4 * kSsComment; }
};

// Builds a trace header; bytes per sample is always stored as 2.0.  The
// comment (null means empty) is copied up to its terminator, at most 28
// bytes, zero-filled; a comment flag of 0 leaves the comment zero.
void SetSsTraceHdr(float trace_num, float position, float num_samples, float elevation,
                   float bytes_per_sample, float aux_trace_num, float num_stacks,
                   float time_window, float time_zero_adjust, float zero_flag,
                   float seconds_past_midnight, float comment_flag, const char* comment,
                   SsTraceHdr* hdr);
// States the number of a trace renumbered in its DT1 trace header
// (little-endian, as written): word 0 the number, and word 6 the number too
// only where the header repeats word 0 there.  Word 6 of other headers is
// kept: recent units leave it 0, and some store a constant (400, 800) that
// other readers take as the trace's window.  The one rule of every writer
// that renumbers DT1 traces.
void SetSsTraceNumber(uint8_t* trace_hdr, int64_t trace_num);
// States the number and position of a trace placed anew in its DT1 trace
// header: the number as SetSsTraceNumber states it, word 1 the position.
// The other words are kept.
void SetSsTracePlace(uint8_t* trace_hdr, int64_t trace_num, double position);
// Reads the next trace: 128 header bytes, then `sample_bytes` bytes.
// Status 0..3 (GetSsTraceMsg).
int GetSsTrace(int64_t sample_bytes, SsTraceHdr* hdr, void* samples, FILE* fp);

// Listing variants of PrintSsHdInfo: with units and the date label, or plain.
enum class SsHdPrintStyle { kLabelled, kPlain };

// Printers; destinations as for the SEG-Y printers.
void PrintSsHdInfo(const char* dest, const char* filename, const SsHdInfo* info,
                   SsHdPrintStyle style);
void PrintSsTraceHdr(const char* dest, const SsTraceHdr* hdr);

// ---------------------------------------------------------------- the viewer's HD values
// What the viewer takes from a DT1 file's HD file (RecogniseDt1File by the
// viewer's rule reads it).  The HD lines are cut to 79 characters; skipped
// lines as the other text headers; the first line is the job, the lines up
// to the date line (HdDateLineForm: either form) are the title, then
// "KEY=value" lines whose key starts with an HD key; any other line goes to
// the comment.
struct SsHdView {
  int64_t num_scans = 0;        // NUMBER OF TRACES
  int samples = 0;              // NUMBER OF PTS/TRC
  int time_zero = 0;            // TIMEZERO AT POINT
  double time_window = 0;       // TOTAL TIME WINDOW (ns)
  double start_position = 0;    // STARTING POSITION
  double final_position = 0;    // FINAL POSITION
  double step = 0;              // STEP SIZE USED
  double frequency = 0;         // NOMINAL FREQUENCY (MHz)
  double antenna_separation = 0;
  std::string date;             // HdDateText of the date line
  std::string comment;          // title lines and unknown lines, at most 1040 characters
  // Numbers that are no finite number (the field stays 0), and the TOTAL
  // TIME WINDOW word of a file whose window is no positive number, as
  // SsHdInfo has them.
  std::vector<HeaderNumberFault> number_faults;
  std::optional<std::string> refused_time_window;
};
constexpr size_t kSsHdViewCommentMax = 1040;
// Reads the HD file open at `fp` from its current position into `hd`.
void ReadSsHdView(FILE* fp, SsHdView& hd);

extern const char* const GetSsHdFileMsg[6];
extern const char* const GetSsTraceMsg[4];
extern const char* const SaveSsHdFileMsg[4];
