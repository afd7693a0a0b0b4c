// gen_io: what a radar file is and how it is laid out, and (in further
// source files of the module) the readers and side files common to all
// storage formats.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dzt_io.h"
#include "grid.h"
#include "ss_io.h"

// ---------------------------------------------------------------- storage formats
// The storage-format code the programs switch on.  SEG2 and RAMAC are
// names for display only; 7 is not used.
enum StorageFormat : int32_t {
  DZT = 1,           // GSSI SIR-10A DZT file
  DT1 = 2,           // pulseEKKO DT1 trace file with its HD text header
  SEGY = 3,          // SEG-Y file
  USER_DEFINED = 4,  // raw file described by the user; also any unrecognised file
  SEG2 = 5,
  RAMAC = 6,
  MOD_DZT = 8,  // DZT-like header with an unusual bit width or sample count
};

// ---------------------------------------------------------------- data element types
// How one sample is stored; negative codes are unsigned types whose mid
// value is zero amplitude.  0 is the "unknown" that recognition leaves.
enum DataElementType : int32_t {
  ELEM_UNKNOWN = 0,
  ELEM_S8 = 1,
  ELEM_U8 = -1,
  ELEM_S16 = 2,
  ELEM_U16 = -2,
  ELEM_U12 = -5,  // unsigned 12-bit value in a 16-bit word
  ELEM_S32 = 3,
  ELEM_U32 = -3,
  ELEM_U24 = -6,  // unsigned 24-bit value in a 32-bit word
  ELEM_F32 = 4,
  ELEM_F64 = 8,
};

// Bytes per sample of a data element type; 0 for an invalid code.
int DataElementBytes(int type);

// ---------------------------------------------------------------- recognition
// Classifies a radar file (DZT, then DT1 with its HD file, then SEG-Y) and
// returns its layout.  A file that passes no test is USER_DEFINED with
// status 0.  Every output is preset: header bytes, header count, trace-header
// bytes, samples, channels and traces to -1; element type, time window and
// storage format to 0.  `filename` is not changed.  A header that names a
// format but describes no readable layout (a DZT bit width below 8 or no
// samples, a SEG-Y sample count of 0) does not make the file that format.
// A DZT file's traces are counted from its first scan (DztDataOffset); a
// DT1 file's HD file is found by CompanionHdName (a name without ".DT1" is
// cut at its first '.'); the SEG-Y sample count is unsigned.
int GetGprFileType(int* header_bytes, int* num_hdrs, int* trace_header_bytes, int* samples,
                   int* channels, int* num_traces, int* data_type, int* time_window_ns,
                   int* storage_format, const char* filename);
extern const char* const GetGprFileTypeMsg[9];

// The DT1 test of GetGprFileType on its own.  A file whose first trace
// header repeats its trace number (word 0) in word 6 is a DT1 file.  One
// that does not (recent units leave word 6 to other uses) is a DT1 file only
// when its HD describes it exactly: word 2 of the first trace header equals
// NUMBER OF PTS/TRC, word 5 gives 2 or 4 bytes per point, and the file
// holds NUMBER OF TRACES x (128 + points x bytes per point) bytes.
// The HD file is `hd_filename`, or with null the one recognition finds.
// Status 0 when the file is a DT1 file, else the first value that disagrees
// (Dt1HdCheckMsg); nothing else is needed of the file (any length, any name).
enum Dt1HdCheck : int {
  kDt1HdDescribes = 0, kDt1HdNullArgument = 1, kDt1HdNoDataFile = 2, kDt1HdNoHdFile = 3, kDt1HdShortFile = 4,
  kDt1HdPoints = 5, kDt1HdBytesPerPoint = 6, kDt1HdFileSize = 7,
};
int CheckDt1AgainstHd(const char* filename, const char* hd_filename);
extern const char* const Dt1HdCheckMsg[8];
// What CheckDt1AgainstHd finds disagreeing, with the values: the HD's
// value and what the file holds ("NUMBER OF TRACES = 13 in LINE.HD: 13
// traces of 528 bytes take 6864 bytes, LINE.DT1 holds 6336 (12 traces).").
// Empty when the HD describes the file, the name is no DT1 name, or a file
// cannot be read.
std::string Dt1HdDisagreement(const char* filename, const char* hd_filename);

// The file GetGprFileType could not open, by its status: the data file for
// 2..4, the HD file recognition looked for (LINE.HD beside LINE.DT1) for
// 6..8; "" for the other statuses.
std::string GprFileTypeUnopened(int type_status, const char* filename);
// The line the programs print after a reader's message about a file it
// could not open, naming it: "File not opened: LINE.HD"; "" for no name.
std::string UnopenedFileLine(const std::string& name);

// ---------------------------------------------------------------- raw readers
// Files laid out as a file header of `file_header_bytes`, then equal
// records of `trace_header_bytes` followed by `total_samps` samples of
// `datatype` (DT1, SEG-Y and user-defined raw files).

// Copies records first_trace.. first_trace+num_cols-1 whole (trace-header
// words, then samples, bytes as on disk) into grid columns 0..num_cols-1.
// The grid's elements must be of the data type's size; it must have at
// least num_cols columns of num_rows rows.
int GetGprSubGrid(const char* filename, int datatype, int64_t file_header_bytes, int64_t trace_header_bytes,
                  int64_t first_trace, int64_t total_samps, int64_t num_cols, int64_t num_rows,
                  const GprGridView& grid);
extern const char* const GetGprSubGridMsg[9];

// The file header of a raw file: its first `bytes` bytes (none for 0).
// Status 0..4 (ReadRawFileHeaderMsg): 1 the file cannot be opened, 2 it is
// shorter than the header, 3 no memory for it, 4 a short read.
int ReadRawFileHeader(const char* filename, int64_t bytes, std::vector<uint8_t>* header);
extern const char* const ReadRawFileHeaderMsg[5];

// Converts a window of the data to an 8-bit image.  Trace mode (if_image
// 0): image[row][col] = sample first_samp + row of the col-th displayed
// record, with up to skip_traces records passed over after each, never
// beyond record last_trace.  Image mode: each record of num_cols samples is
// one image row (first_samp must then be 0, the record holds nothing
// else).  Floats are scaled from [min_data_val, max_data_val].
int GetSubImage8(const char* filename, int datatype, int if_image, double min_data_val, double max_data_val,
                 int64_t file_header_bytes, int64_t trace_header_bytes, int64_t first_trace, int64_t last_trace,
                 int64_t skip_traces, int64_t first_samp, int64_t total_samps, int64_t num_cols,
                 int64_t num_rows, GprImage8* image);
extern const char* const GetSubImage8Msg[9];

// The conversion of GetSubImage8: `n` consecutive samples of `datatype` at
// `src` (little-endian, as stored) become display bytes written
// `out_stride` bytes apart from `out`.  Unsigned types keep their high
// bits; signed integer types are lifted by half their range; 32-bit
// integers in trace mode and floats are scaled linearly from [min_val,
// max_val] (32-bit integers take their full range when min_val >= max_val)
// and clamped to 0..255.  A NaN sample gets the byte of value 0.
// False for an invalid data type.
bool SamplesToImage8(int datatype, int if_image, double min_val, double max_val, const uint8_t* src,
                     int64_t n, uint8_t* out, int64_t out_stride);

// ---------------------------------------------------------------- card keys
// The "KEY = value" keys of HD files and of the suite's SEG-Y text cards, in
// the order the writers put them out.  The first kHdKeyCount are the keys an
// HD file reader knows; the others follow SURVEY MODE in written files.
enum GprCardKey : int {
  kKeyTraces, kKeySamples, kKeyTimeZero, kKeyWindow, kKeyStart, kKeyFinal, kKeyStep, kKeyUnits,
  kKeyFrequency, kKeySeparation, kKeyVoltage, kKeyStacks, kKeyMode, kKeyTracesPerSec,
  kKeyMetersPerMark, kKeyGainCount, kKeyGainValues, kGprCardKeyCount
};
inline constexpr const char* kGprCardKeys[kGprCardKeyCount] = {
    "NUMBER OF TRACES",   "NUMBER OF PTS/TRC",  "TIMEZERO AT POINT",  "TOTAL TIME WINDOW",
    "STARTING POSITION",  "FINAL POSITION",     "STEP SIZE USED",     "POSITION UNITS",
    "NOMINAL FREQUENCY",  "ANTENNA SEPARATION", "PULSER VOLTAGE (V)", "NUMBER OF STACKS",
    "SURVEY MODE",        "TRACES PER SECOND",  "METERS PER MARK",    "NUMBER OF GAIN PTS",
    "GAIN POINTS"};
constexpr int kHdKeyCount = kKeyMode + 1;
// The HD key that `key` (trimmed, upper case) is exactly, or -1.
int HdKeyOf(std::string_view key);
// The first card key that occurs in `key_text` (upper case), or -1.
int CardKeyIn(std::string_view key_text);
// The written form of key `key` before its value: the key padded with
// blanks to `width` characters, then "= " (width 21 in the labelled HD
// layout and the SEG-Y cards, 19 in the compact HD layout).
std::string CardKeyPrefix(int key, int width);
// True for a "KEY = value" line of a key the writers put after SURVEY MODE
// (SOURCE DATA FILE, TRACES PER SECOND, METERS PER MARK, NUMBER OF GAIN PTS,
// GAIN POINTS): readers take such lines as keys, not as history, so an output
// that states them anew does not carry the input's copies as well.
bool IsWrittenKeyLine(std::string_view line);
// The values written key lines state (the lines an HD reader keeps apart,
// each ending in a line feed): TRACES PER SECOND and METERS PER MARK when
// positive, and the gain points of the GAIN POINTS lines after a NUMBER OF
// GAIN PTS of 1 or more (at most that many; the lines may continue over
// several GAIN POINTS lines).  Zero and empty where no line states one.
struct GprWrittenKeyValues {
  double traces_per_sec = 0.0;
  double meters_per_mark = 0.0;
  std::vector<double> gain_pts;  // dB
};
GprWrittenKeyValues ReadWrittenKeyValues(std::string_view lines);

struct SegyReelHdr;

// ---------------------------------------------------------------- side files and the file description
// MRK file: a text file whose first line holds the number of marks n (at
// least 2; text after the number, such as "; number of markers found", is
// ignored; a count that is no whole number in digits, "1e1", is refused,
// status 6), then n lines each beginning with the trace number of one mark,
// a whole number from 0 to 2147483647 (text after it and a blank or tab,
// such as ";diff from previous", is ignored; a blank line, or a control
// byte inside the word, is refused).
// XYZ file: the count n (at least 2), then n lines of three numbers x y z
// separated by blanks (a tab is not a separator); blank lines are skipped;
// a line of fewer numbers is refused (status 6).  A UTF-8 byte-order mark
// before the count is passed over.
// Each number is a finite decimal number written whole: "nan", "inf",
// "1e309", "abc" and "2,5" are refused (status 6).
// Both accept LF, CR LF and bare CR line ends (as the HD reader does); a
// 0x1A byte ends the file.  Only the first 162 characters of a line count;
// a longer line is still one line.
//
// On status 0 the count is the number of entries and the array holds them;
// on any other status the count is 0 and the array is empty.  A count the
// file cannot hold is refused without allocating (status 4).  On status 6
// `fault` (when given) names the word refused: its line in the file,
// counted from 1 for the count's line, and the word as written.
struct SideFileFault {
  // kWholeValue: a label file's integer argument; kCount: the count line's
  // word; kShortLine: a point line with too few numbers (`word` the line,
  // `found` and `expected` its numbers).
  enum What { kCoordinate, kValue, kTraceNumber, kWholeValue, kCount, kShortLine };
  long line = 0;
  std::string word;
  What what = kCoordinate;
  int found = 0;
  int expected = 0;
};
// One word of a side file read as a number of the kind `what` names: a
// coordinate or value a finite decimal number written whole, a trace number
// a whole number from 0 to 2147483647, a whole value one an int holds.
// Empty for a word that is none ("nan", "inf", "1e309", "abc", "2,5";
// "20.9" and "20abc" as whole numbers).
std::optional<double> SideFileNumber(std::string_view word, SideFileFault::What what);
// The refusal of a side file for `fault`, naming the file as `filename`:
// "ERROR: LINE.XYZ line 3: the coordinate nan is no finite number."
std::string SideFileFaultText(const std::string& filename, const SideFileFault& fault);
// A side-file reader's status as its caller prints it: the refusal naming
// the word for status 6, the text of `table` for any other.
template <size_t N>
std::string SideFileStatusText(const char* const (&table)[N], int status, const std::string& filename,
                               const SideFileFault& fault) {
  return status == 6 ? SideFileFaultText(filename, fault) : std::string(MsgText(table, status));
}

int GetMrkData(const char* filename, int* num_ticks, std::vector<int>* tick_tracenum,
               SideFileFault* fault = nullptr);
extern const char* const GetMrkDataMsg[7];
int GetXyzData(const char* filename, int* num_ticks, std::vector<std::array<double, 3>>* tick_xyz,
               SideFileFault* fault = nullptr);
extern const char* const GetXyzDataMsg[7];
// The one check of a mark list read from an MRK file (GetMrkData), made by
// every program that places marks on a line of `num_traces` traces: the
// trace numbers strictly increasing (none repeated, none out of order), each
// within the line.  0 when the list is sound; otherwise 1 (a mark not after
// the one before it) or 2 (a mark past the last trace), with `fault` naming
// the first such mark: its index, the line of the file it stands on (the
// count's line is line 1) and the mark before it.
struct MarkListFault {
  int status = 0;
  size_t index = 0;
  long line = 0;
  int mark = 0;
  int previous = 0;
  int64_t num_traces = 0;
};
int CheckMarkList(const std::vector<int>& marks, int64_t num_traces, MarkListFault* fault);
// The refusal of a mark list, naming the file, the line and the mark:
// "ERROR: LINE.MRK line 4: the mark 60 does not follow the mark 120 before
// it; marks must increase." or "ERROR: LINE.MRK line 4: the mark 5000 lies
// past the last trace of the line, 119."
std::string MarkListFaultText(const std::string& filename, const MarkListFault& fault);

// One warning line for each number of a file's HD text that is no finite
// number (the value was not taken): "WARNING: LINE.HD line 7: the NOMINAL
// FREQUENCY nan is no finite number."  None for the other formats.
struct GprFileFacts;
std::vector<std::string> HeaderNumberWarnings(const GprFileFacts& facts);

// The four-column variant: each line holds x y z p (p a value, named so in
// a fault).  Statuses as GetXyzData's (the caller words the messages).
int ReadXyzpPoints(const char* filename, int* num_sets, std::vector<std::array<double, 4>>* xyzp,
                   SideFileFault* fault = nullptr);

// The description of one radar file and its companion files, filled by
// FORMSWAP's command file and by ExtractSsInfoFromSegy.  The counts beside
// the arrays are kept equal to the arrays' sizes by whoever fills them
// (proc_hist_size counts a terminating zero: proc_hist.size() + 1, or 0
// when there is no history).  Text fields the header writers pad or cut
// keep the widths of their defaults: 15 blanks for the antenna name and the
// job number, 79 for the titles.
struct GprFileInfo {
  std::string cmd_filename;    // keyword command file
  std::string dat_infilename;  // input data file
  std::string inf_infilename;  // input info (HD) file
  std::string mrk_filename;
  std::string xyz_filename;
  int input_format = 0;  // StorageFormat of the input
  // Output names in the order DZT, DT1, HD, SGY, SG2, RD3, RAD, then three spare.
  std::array<std::string, 10> out_filenames;
  int input_datatype = 0;  // DataElementType of the input
  int total_traces = 0;
  int num_channels = 1;
  int channel = 0;  // 0-based
  int file_header_bytes = 0;
  int trace_header_bytes = 0;
  int in_samps_per_trace = 0;
  int in_bits_per_samp = 0;
  double in_time_window = 0.0;  // ns
  int output_datatype = 0;      // DataElementType of the output
  int out_num_channels = 1;
  int out_samps_per_trace = 0;
  double out_time_window = 0.0;  // ns
  int timezero_sample = 0;
  double traces_per_sec = 0.0;
  int number_of_stacks = 1;
  int nominal_frequency = 0;  // MHz
  double pulser_voltage = 0.0;  // V
  double antenna_separation = 0.0;
  std::string antenna_name;
  double traces_per_meter = 0.0;
  double meters_per_mark = 0.0;
  double starting_position = 0.0;
  double final_position = 0.0;
  double position_step_size = 0.0;
  std::string position_units;
  int num_ticks = 0;
  std::vector<int> tick_tracenum;
  std::vector<std::array<double, 3>> tick_xyz;
  DztDateStruct time_date_created;
  DztDateStruct time_date_modified;
  int num_gain_pts = 0;
  std::vector<double> gain_pts;  // dB
  int proc_hist_size = 0;
  std::string proc_hist;  // lines, each ending in a line feed
  int text_size = 0;
  std::string text;  // comment text
  std::string survey_mode;
  std::string job_number;
  std::string title1;
  std::string title2;
  double nominal_rdp = 0.0;  // relative dielectric permittivity
  std::array<float, 10> dt1_trace_vals{};  // values for the DT1 trace headers of an output
  std::string dt1_comment;                 // at most 28 characters, for the DT1 trace headers
};

// Sets every field to its default: names, history and text empty; counts
// 0 and arrays empty; one channel in and out, one stack; the antenna name
// and the job number 15 blanks, the titles 79 blanks, the position units
// and the survey mode "not specified"; dates zero.
void InitGprFileInfo(GprFileInfo* InfoPtr);

// Fills the record from the 40 text cards of a SEG-Y reel header as
// SetSgyFileHeader writes them (with or without the "Cnn " card prefix):
// job number and titles, the date card (day/month/year with a year of 2, 3
// or 4 digits), the "KEY = value" cards, the gain points and the history
// cards after the SURVEY MODE card.  A value that cannot be read or is out
// of range leaves its field as it was.  Reads gpr_debug.  Both arguments
// must be given.
void ExtractSsInfoFromSegy(GprFileInfo* InfoPtr, const SegyReelHdr* HdrPtr);

// ---------------------------------------------------------------- file facts
// The layout recognition finds (GetGprFileType's outputs); -1 (0 for the
// element type, the time window and the format) where it found nothing.
struct GprFileLayout {
  int header_bytes = -1, num_hdrs = -1, trace_header_bytes = -1, samples = -1, channels = -1;
  int num_traces = -1, data_type = ELEM_UNKNOWN, time_window = 0, format = 0;
  int64_t data_offset = 0;  // first byte of the scans
};

// What a radar file is and how its traces lie, with the survey values its
// own headers carry.  Filled by GetGprFileFacts from the file alone.
struct GprFileFacts {
  int storage_format = 0;        // StorageFormat; MOD_DZT is kept
  int data_type = ELEM_UNKNOWN;  // DataElementType of the samples
  // A DZT header whose type code names signed or floating-point samples
  // while the samples are read as unsigned integers (only the extended
  // header of recent units makes them signed): the values are not what the
  // code says, so a program that computes with them refuses the file.
  bool type_code_not_read = false;
  int bits_per_sample = 0;
  int samples = 0;               // per trace
  int64_t traces = 0;            // per channel
  int channels = 0;
  int channel = 0;               // the channel the facts describe (0-based)
  int header_bytes = 0;          // per file header
  int num_hdrs = 0;
  int trace_header_bytes = 0;
  int64_t data_offset = 0;       // first byte of the first scan
  int64_t trace_bytes = 0;       // one channel's trace: its header and samples
  int byte_order = 0;            // 1 for a big-endian SEG-Y file
  double time_window_ns = 0.0;   // from the binary header (SEG-Y), HD file or DZT header
  // The window a text header (HD, .rad) states as a word that gives none
  // ("nan", "-3", "abc"), so that a refusal names it; empty otherwise.
  std::string time_window_word;

  // Statuses of the readers behind the facts: GetGprFileType, and the
  // header reader of the format (ReadOneDztHeader for the channel,
  // GetSsHdFile, ReadSegyReelHdr).  A DZT file's first header is read on
  // its own too (dzt_first_status); its warnings (9..15) are kept here.
  int type_status = 0;
  int header_status = 0;
  int dzt_first_status = 0;
  // The layout as recognition found it, before the format's header reader
  // refined it (what GetGprFileType reports of the file).
  GprFileLayout layout;

  // Survey values of the DZT header, the HD file or the SEG-Y cards (as
  // ExtractSsInfoFromSegy reads them).
  std::string antenna_name;
  int frequency_mhz = 0;
  double antenna_separation = 0.0;
  double start_pos = 0.0, final_pos = 0.0, step_size = 0.0;
  double traces_per_meter = 0.0, meters_per_mark = 0.0, traces_per_sec = 0.0;
  int timezero_sample = 0;
  int num_stacks = 0;
  std::string position_units;  // of the HD file or the SEG-Y cards
  std::string history;  // HD or card history lines; a DZT header's coded history bytes

  // The traces the data file holds by its size, whatever a header states.
  int64_t traces_held = 0;
  // What the SEG-Y text cards state, 0 where no card does.  The layout
  // (samples, data type, traces) is always the binary header's and the
  // file size's, so no card can make a reader step outside the file; a
  // card may only lower the trace count of the survey (survey_traces).
  int64_t card_traces = 0;
  int card_samples = 0;
  double card_window_ns = 0.0;
  bool card_timezero = false;  // a card states the time-zero sample (timezero_sample)
  // The traces that make the survey: `traces`, or a SEG-Y card's smaller count.
  int64_t survey_traces = 0;

  // The headers as read: the DZT channel's header, the HD file and its
  // name, the SEG-Y reel header (binary fields in host order, text in ASCII).
  DztHdr dzt_hdr;
  std::string hd_filename;
  SsHdInfo hd;
  std::unique_ptr<SegyReelHdr> reel;
  // With status 7: the header value that disagrees with the file, and how
  // ("NUMBER OF PTS/TRC = 2147483647 in LINE.HD: ...").  With a file named
  // as DT1 data that recognition did not take: what of its HD disagrees
  // with it (Dt1HdDisagreement).  With status 0, a DT1 file that holds
  // fewer traces than its HD states: that count and what the file holds.
  std::string disagreement;
  // The file a failed recognition (GprFileTypeUnopened) or HD read (status
  // 5, GetSsHdFile unable to open it, or no HD name for the file) could not
  // open; "" for every other outcome.
  std::string unopened;
};

// Classifies `filename` and fills the facts of channel `channel`.  A file
// recognised as none of the formats is USER_DEFINED with status 0; its layout
// is then the caller's (SetUserDefinedFacts).  A DT1 file's values come from
// `hd_filename`, or with null from its companion HD file (CompanionHdName;
// without one the HD reader's "not found" status 2 is set and nothing is
// opened).  Nothing else is read and no program state is used; gpr_debug
// is passed on to the readers.  Status 0..7 (GetGprFileFactsMsg); on failure
// the reader's own status is in the facts.  Status 7: the header claims more
// than the file holds (one trace larger than the file's data, or a DT1
// whose first trace header gives another point count than its HD), named
// in `disagreement`; nothing of the traces should be allocated or read.
int GetGprFileFacts(const char* filename, int channel, const char* hd_filename, GprFileFacts* facts);
extern const char* const GetGprFileFactsMsg[8];

// Recognition alone, the first step of GetGprFileFacts: the format and the
// layout recognition finds (in `layout` and the facts' layout fields), no
// header of the format read.  Status 0, 1 or 2 (GetGprFileFactsMsg; on 2
// type_status tells why).
int GetGprFileLayout(const char* filename, GprFileFacts* facts);

// The facts of channel `channel` of a file taken to be DZT, from that
// channel's header alone (ReadOneDztHeader's one read and checks; the first
// header is looked at again only for the sample type of a 32-bit channel
// other than the first): its layout for a trace reader, its survey values,
// storage_format DZT.  Status of ReadOneDztHeaderMsg, kept in header_status
// too; on a failure (1..8) only the header count and size are set.
int GetDztChannelFacts(const char* filename, int channel, GprFileFacts* facts);

// The facts of a file taken to be DT1 without recognising it (recognition
// needs 1024 bytes; a short DT1 file is still a DT1 file to a caller that
// knows it): the HD file as for GetGprFileFacts.  Status 0 or 5.
int GetDt1FileFacts(const char* filename, const char* hd_filename, GprFileFacts* facts);

// The layout of a user-defined raw file, with the trace count taken from the
// file's size.  False (facts unchanged) when the layout cannot describe
// traces or the file cannot be opened.
bool SetUserDefinedFacts(const char* filename, int data_type, int64_t file_header_bytes,
                         int64_t trace_header_bytes, int samples, double time_window_ns, GprFileFacts* facts);

// The facts of a file read as whole records of `record_bytes` from byte
// `data_offset`, each record one trace delivered as stored (a DZT scan of
// every channel, or a trace with its header, for programs that copy, scan or
// convert whole records themselves).  A caller that wants a big-endian
// SEG-Y record in host order sets storage_format, byte_order, data_type and
// trace_header_bytes as GetGprFileFacts would.
GprFileFacts GprRecordFacts(int64_t data_offset, int64_t record_bytes);

// ---------------------------------------------------------------- trace reader
// Whole traces of one channel, as the facts describe them: each trace its
// trace header, then its samples, in host byte order (a big-endian SEG-Y
// trace has every header field and every sample reversed).  Reads in large
// blocks; into a grid view, or block by block for streaming.
struct GprTraceReaderState;
struct GprTraceReader {
  GprTraceReader();
  ~GprTraceReader();
  GprTraceReader(const GprTraceReader&) = delete;
  GprTraceReader& operator=(const GprTraceReader&) = delete;

  // Opens the file at trace 0.  Status of GprTraceReaderMsg.
  int Open(const char* filename, const GprFileFacts& facts);
  // The next trace read is `trace`.
  void Seek(int64_t trace);
  // Reads `count` traces into grid columns first_col.. (each column gets
  // trace_bytes bytes at its start).  Status of GprTraceReaderMsg.
  int ReadGrid(const GprGridView& grid, int64_t first_col, int64_t count);
  // The next traces, at most `max_traces` (0: as many as one block holds),
  // contiguous, trace_bytes apart.  0 at the end of the file or on a read
  // error (status() tells).
  int64_t NextBlock(int64_t max_traces, const uint8_t** traces);
  int status() const;
  int64_t trace_bytes() const;

 private:
  std::unique_ptr<GprTraceReaderState> s_;
};
extern const char* const GprTraceReaderMsg[6];

// ---------------------------------------------------------------- narrowing signed 32-bit DZT samples
// Recent units write signed 32-bit samples (the extended header) that use
// only some 21 of the 32 bits.  Every reader that narrows them to 16 or 8
// bits takes one rule: each sample is divided by the smallest power of two
// that brings the channel's largest sample within the signed range of the
// output (-32768..32767, or -128..127), the quotient truncated toward zero.
// The first two samples of each trace are the marker words and do not count.
// The older 32-bit DZT (unsigned samples) and user-defined raw data keep
// their fixed factors.

// True for the facts of a DZT channel whose samples take that rule.
bool DztSamplesNarrowedByRange(const GprFileFacts& facts);

// The smallest and largest sample of a channel (markers excepted); `count`
// samples were looked at (none: min and max 0).
struct Signed32Range {
  int32_t min = 0, max = 0;
  int64_t count = 0;
};

// One pass over every trace of the channel the facts describe (their data
// type must be ELEM_S32), in large blocks.  Status of GprTraceReaderMsg (0,
// or the failure of the open or of a read; the range is then as far as read).
int ScanSigned32Range(const char* filename, const GprFileFacts& facts, Signed32Range* range);

// The divisor for an output of `out_bits` (8 or 16): the smallest power of
// two f with range.max / f <= 2^(out_bits-1) - 1 and range.min / f >=
// -2^(out_bits-1), truncating toward zero; 1 when the samples already fit.
int64_t Signed32NarrowingFactor(const Signed32Range& range, int out_bits);

// One sample narrowed: v / factor, truncated toward zero.
inline int64_t NarrowSigned32(int32_t v, int64_t factor) { return int64_t(v) / factor; }

// The words a program puts in its output's processing history and on the
// console for the rule: "samples divided by 64".
std::string Signed32NarrowingText(int64_t factor);
