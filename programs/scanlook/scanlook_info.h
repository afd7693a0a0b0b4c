// SCANLOOK: interactive full-screen viewer of one radar file (DZT, DT1 + HD,
// RAMAC .rd3 + .rad, 16-bit SEG-Y or a raw layout the user describes).
//
// The whole state of a run lives in two records handed from step to step:
// `ScanlookInfo` (what the file is, what is shown and how) and `ScanImage`
// (the 8-bit image of the scans read, with its column map, average trace and
// marks).  Nothing is kept at module level.
//
// Modules: scanlook_args (command line, trial names, video probe),
// scanlook_read (the SEG-Y and size tests over the library's readers), scanlook_image (the image reader), scanlook_dialog
// (dataset question, user layout menu, summary, memory and range),
// scanlook_display (display opening, vertical scale, data area), and the
// viewer's key loop (scanlook_view).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "guarded_alloc.h"
#include "platform.h"
#include "radarfile.h"

// ---------------------------------------------------------------- formats
enum class ScanFormat {
  None,       // not recognised yet
  Dzt,        // DZT (1-4 channels, 8 or 16 bits, unsigned)
  PulseEkko,  // DT1 traces with their HD text header
  Ramac,      // .rd3 samples with their .rad text header
  Segy,       // 16-bit little-endian SEG-Y, read like pulseEKKO data
  User,       // a raw layout described by the user
};

// Statuses of the format tests.
constexpr int kScanTestAccepted = 0;
constexpr int kScanTestRejected = 1;
constexpr int kScanTestNoCompanion = 2;  // HD or .rad missing (pulseEKKO, RAMAC)
constexpr int kSegyReelUnreadable = 5;
constexpr int kSegySizeUnknown = 6;
constexpr int kSegyFormatUnknown = 7;

// Exit statuses of the program.
constexpr int kScanlookExitOk = 0;
constexpr int kScanlookExitError = 1;
constexpr int kScanlookExitNoFile = 2;
constexpr int kScanlookExitUnknownFormat = 3;

// Limits of the texts kept.
constexpr size_t kScanlookCommentMax = 1040;
constexpr size_t kScanlookTitleMax = 78;
constexpr int kScanlookStartMarkSpacing = 32767;

// ---------------------------------------------------------------- command line
struct ScanlookArgs {
  std::string file_arg;     // the data file name as given
  int video_mode = 0;       // -g code; 0 when not given (probe)
  std::string video_arg;    // the -g argument as given
  bool video_given = false;
  bool segy = false;        // -y in the last argument
  int64_t first = 0;        // first scan to read
  bool first_given = false;
  int64_t last = -1;        // last scan to read; -1 when not given
  bool last_given = false;
  // The first scan argument that is no whole number ("first scan" or
  // "last scan" and the word), for the refusal.
  std::string bad_scan_what;
  std::string bad_scan_word;
};

// Statuses of ParseScanlookArgs.
constexpr int kArgsOk = 0;
constexpr int kArgsUsage = 1;        // no argument: print the usage
constexpr int kArgsTooMany = 2;      // three or more without -g
constexpr int kArgsBadVideo = 3;     // a -g code that is not a positive number
constexpr int kArgsBadScan = 4;      // a first or last scan that is no whole number

// ---------------------------------------------------------------- vertical scale
struct VerticalScale {
  int rows_per_sample = 1;   // m (r): display rows one sample fills
  int samples_per_row = 1;   // d: samples one display row stands for
  int displayed_rows = 0;    // D = (samples / d) × m
  int time_zero_row = 0;     // trunc(time-zero sample × m / d)
  double time_per_row = 0;   // ns per display row
};

// The data area in pixels (y up): columns left .. left + width - 1, rows
// bottom + 1 .. top; put_image fills it from image row `bottom` on.
struct ScanDataArea {
  int left = 0;
  int width = 0;
  int bottom = 0;
  int top = 0;
};

// ---------------------------------------------------------------- viewer state
// The state of the key loop (cursors, view, gain, hyperbola); set up when the
// display opens and kept across Shift-Enter re-reads.
struct ScanView {
  int64_t view_first = 0;    // first scan shown (file scan number)
  int64_t view_last = 0;     // last scan shown
  int64_t cursor_scan = 0;
  int cursor_row = 2;
  bool show_time = false;    // cursor read-out as time (else sample)
  bool background = false;   // average trace subtracted
  int palette_index = 3;     // 0..4 in the F2 cycle (3: the data palette)
  double gain_m = 1.0;
  double gain_e = 0.0;
  double permittivity = 4.0;
  double target_radius = 0.01;
  double src_rec_offset = 0.0;
  double spacing = 1.0;
};

// Where the title lines stand on the screen (pixels, y up).  They are
// planned when the whole screen is drawn and kept: measuring them takes the
// title font, read from its file, and neither they nor the layout around
// them change while the viewer runs.
struct ScanTitlePlan {
  bool planned = false;
  std::vector<std::string> lines;
  std::vector<double> y;        // the centre of each line
  double x = 0;                 // the centre of the lines
  double size = 0.75;
  bool one_row_scale = false;   // the scan scale keeps its numbers on one row
  bool under_data = false;      // one line under the data area, in the band a dialogue panel takes
  std::array<double, 4> under_box{};  // that line's extent (x0, x1, y0, y1) when it has strokes
  bool under_box_any = false;
};

// ---------------------------------------------------------------- program state
struct ScanlookInfo {
  // The data file.
  std::string file_name;     // the name actually opened
  std::string data_name;     // the name shown: file_name, "  Dataset %d of %d" added
  FileHandle data;           // the open data stream
  int64_t file_size = 0;     // bytes
  ScanFormat format = ScanFormat::None;
  bool checksum_failed = false;  // DZT header checksum did not match

  // The range of scans.
  int64_t first_scan = 0;
  int64_t last_scan = -1;    // -1: not given
  bool first_given = false;
  bool last_given = false;
  int64_t num_scans = 0;     // scans to read (first .. first + num_scans - 1)
  int64_t file_scans = 0;    // complete scans of the (selected channel of the) file

  // The layout.
  int bits = 16;             // 8, 12 or 16
  int is_signed = 1;
  int64_t file_header_bytes = 0;
  int64_t trace_header_bytes = 0;
  int64_t bytes_per_scan = 0;  // scan n starts at file header + n × bytes per scan
  int channels = 1;          // DZT channels (scans interleave them)
  int channel = 0;           // selected channel, 0-based
  // The file's marker-word convention (ReadGprMarkConvention when a DZT
  // file's headers are read; the other formats carry no marker words).
  DztMarkStyle dzt_marks = DztMarkStyle::kNone;
  int samples = 0;           // per trace
  double time_window = 0;    // ns
  int time_zero_sample = 0;

  // Positions and intervals.
  double trace_interval = 0;     // metres, or seconds for RAMAC time intervals
  double start_position = 0;
  double final_position = 0;
  double distance_interval = 0;  // RAMAC
  double time_interval = 0;      // RAMAC
  double frequency = 0;          // MHz
  double antenna_separation = 0;

  // Texts.
  std::string date_text;
  std::string antenna_text;
  std::string comment;           // at most 1040 characters shown
  std::array<std::string, 2> title;  // title file lines (at most 78 shown)

  // Display.
  int video_mode = 0;            // -g or probed
  int grey_shift = 8;            // right shift from sample to display value
  int mid_value = 127;           // 127 in 256-colour modes, 7 in 16-colour modes
  int mark_spacing = kScanlookStartMarkSpacing;  // reference scans per mark interval
  double aspect = 1.0;           // (pk_max_x + 1) / (pk_max_y + 1)
  VerticalScale scale;
  int data_left = 0;             // left pixel column of the data area (image column of scan 0)
  int data_top = 0;              // top pixel row of the data area (y up, as the viewport's)
  int data_width = 0;            // pixel columns of the data area (scans shown)
  int zero_rows = 0;             // T: zero rows above the data in the image (= the data
                                 // area's bottom pixel row, where put_image starts reading)
  std::vector<unsigned char*> screen_copy;  // pk_max_y + 1 rows of pk_max_x + 1 bytes
  std::vector<unsigned char> screen_copy_block;
  ScanView view;
  ScanTitlePlan titles;

  // The debug file "gpdebug.txt" (CR LF text), open from the start to Esc.
  OutputFile debug_out;
  bool debug_last_cr = false;
  bool debug_unwritten = false;  // gpdebug.txt could not be written whole
  bool debug_written = false;    // something was written to gpdebug.txt
  // The files asked for in the window (the EPS picture, the scan dump) that
  // could not be written, one sentence each with the reason: said on the
  // console when the window closes, and in the exit status.
  std::vector<std::string> unwritten;
};

// The image: R rows × W columns of bytes, W = data_left + scans read, R =
// zero rows + displayed rows.  Scan k (in file order from the first scan)
// lands in column data_left + k.  The rows live in one block: block row 0 is
// a row of zeros that every row of the zero band above the data shares (it
// is never written), block rows 1 .. D hold the displayed rows T .. R - 1.
struct ScanImage {
  int num_rows = 0;          // R
  int num_cols = 0;          // W
  std::vector<unsigned char, GridAllocator<unsigned char>> block;  // (1 + D) × W, row after row
  std::vector<unsigned char*> rows;   // row table (R entries) into block
  std::vector<int> new_to_old;        // column map, identity after reading
  std::vector<int> avgscan;           // average of each displayed row - mid value
  std::vector<double> davgscan;       // running row sums while reading
  std::vector<uint8_t> scan_buffer;   // room for one chunk of scans: its allocation tells that a chunk fits
  std::vector<int> marks;             // image columns of tick marks, ascending
  int mark_count = 0;
  int mark_state = 0;        // 0 none pending, 1 marks present, 2 two set by hand
  int end_col = 0;           // last image column holding data + 1
  bool allocated = false;
};

// Statuses of ReadScanImage.  A failure (an allocation, a read, too many
// marks) has closed the display and printed its message; the program then
// ends with status 1.
constexpr int kReadOk = 0;
constexpr int kReadFailed = 1;

// ---------------------------------------------------------------- functions
// Command line (scanlook_args).
int ParseScanlookArgs(int argc, char** argv, ScanlookArgs& args);
void PrintScanlookUsage();
// True for a word the command line takes as an option: one holding "-g"
// (the video mode) or "-y" (SEG-Y).
bool IsScanlookOption(std::string_view word);
// The banner: program, revision date and credit line.
void PrintScanlookBanner();
// The names tried for the data file argument, in order.
std::vector<std::string> ScanlookTrialNames(const std::string& arg);
// Opens the first trial name that opens (then the name as given); 0 or
// kScanlookExitNoFile after printing the message.
int OpenScanlookData(const std::string& arg, ScanlookInfo& info);
// The video mode to use: the first probed mode of 20 or more, else the last tried.
int ProbeScanlookMode();

// Format tests (scanlook_read): the DZT, DT1 + HD and RAMAC tests are the
// library's (ReadDztHeaderBlock and RecogniseDt1File by the viewer's rule,
// IdentifyRamacFile).  Each
// starts at the beginning of the data stream and rewinds it afterwards.
int TestSegyFile(bool& byte_swap, int64_t& num_scans, SegyReelHdr& reel, FILE* fp);
int TestFileSize(int64_t& bytes, FILE* fp);
// The display value of one sample (bits 8, 12 or 16) after the grey shift.
unsigned char ScanDisplayValue(int sample, int bits, bool is_signed, int shift);
// The grey shift of a mode with `colours` colours for `bits`-bit data.
int ScanGreyShift(int colours, int bits);
// Reads scans first .. first + num_scans - 1 of the selected channel into
// the image (allocating it on the first call); kReadOk or kReadFailed.
int ReadScanImage(ScanlookInfo& info, ScanImage& image, bool first_time);

// Dialogues (scanlook_dialog).
// 1..channels, or 0 when the input ended.
int AskDataset(int channels);
// 0 accepted, 1 refused or cancelled.
int AskUserLayout(ScanlookInfo& info);
// 0 go on, 1 Esc (end the program with status 0), 2 a cancelled question.
int PrintScanlookSummary(ScanlookInfo& info);
// Sizes the range to the memory; 0 go on, 1 refused or cancelled.
int FitScanRange(ScanlookInfo& info, uint64_t free_bytes);
// Scans that fit in `free_bytes`: trunc(free / 512.4 - 100).
int ScansThatFit(uint64_t free_bytes);

// Display (scanlook_display).
// The rows shown are at most 73 % of the screen's height and, with
// `panel_top` (the gain and velocity panels' frame row), few enough that
// the data area's bottom margin (twice its top one) keeps the data above
// that frame (320 x 200, where four rows of legible text make the panels
// higher than the margin).
VerticalScale ComputeVerticalScale(int samples, int max_y, int time_zero_sample, double time_window, int panel_top = 0);
// Data area of `scans` scans (at most 70 % of the width shown, centred on
// 37 %, left edge at least at 2 %) and `displayed_rows` rows (bottom margin
// twice the top one and at least 18 % of the height).
ScanDataArea ComputeScanDataArea(int max_x, int max_y, int64_t scans, int displayed_rows);
// Opens the chosen mode, loads the palette, sets the shift, the vertical
// scale, the data area and the screen copy.  0, or 1 after printing.
int OpenScanlookDisplay(ScanlookInfo& info);
// Loads the data palette: 0-248 grey, 249-255 the bright EGA colours.
void LoadScanDataPalette();
// Sets the viewport to the data area (its pixels exactly).
void SetScanDataViewport(const ScanlookInfo& info);
// Shows a line in the status area under the data (an empty text clears it).
void ShowScanlookStatus(const ScanlookInfo& info, const std::string& text);
// Draws the image into the data area (put_image).
void DrawScanData(const ScanlookInfo& info, const ScanImage& image);
// The viewer's key loop, until Esc (or the end of input); returns the exit status.
int RunScanlookView(ScanlookInfo& info, ScanImage& image);

// The debug file "gpdebug.txt": text written with CR LF line ends.
void ScanlookDebugPrintf(ScanlookInfo& info, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Writes what is pending and commits the debug file (once).
void FinishScanlookDebug(ScanlookInfo& info);

// The whole program.
int RunScanlook(int argc, char** argv);
