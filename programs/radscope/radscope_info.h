// RADSCOPE's record of one viewport and the set-up that fills it.
//
// Each viewport of the display page is described by one InfoStruct: set to
// its defaults by InitParameters, filled from the viewport's command file
// and the override file (GetCmdFileArgs), and completed by GetParameters
// (input description, tick marks, selection, coordinates, window limits,
// page checks).  GetDataAsImage8 then reads the selected data into the
// record's 8-bit image; DeallocInfoStruct releases the lists and the image
// once the viewport is drawn.  The record itself (with its caption and
// page-number texts) lives until the end of the run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cmd_reader.h"  // INVALID_VALUE
#include "grid.h"        // GprImage8

constexpr int kRadscopeMaxViewports = 20;
constexpr int kRadscopeMaxLayers = 10;
constexpr size_t kRadscopeCaptionMax = 2000;  // characters of the caption text
constexpr size_t kRadscopePagenumMax = 140;   // characters of the page-number text
constexpr size_t kRadscopeTitleMax = 99;      // characters of the title and axis titles
constexpr int kMaxMarkerLength = 10000;       // pixels of a tick-mark bar (show_markers)

// Coordinate modes (coord_mode).
enum RadscopeCoordMode : int {
  kCoordRawTraces = 1,    // trace number vs. sample time (ns)
  kCoordDepth = 2,        // distance (m) vs. depth (m), geometrically corrected
  kCoordStationary = 3,   // trace time (s) vs. sample time (ns)
  kCoordRubberSheet = 4,  // distance along the profile vs. sample time (ns)
  kCoordSampleNumbers = 5 // trace number vs. sample number
};

// Horizontal coordinate along the profile (horiz_mode).
enum RadscopeHorizMode : int { kHorizX = 1, kHorizY = 2, kHorizTraverse = 3 };

// Layer bottoms of the depth model (layer_mode[]).
enum RadscopeLayerMode : int { kLayerDepth = 1, kLayerElevation = 2, kLayerInfinite = 3 };

struct GprFileFacts;

// One axis of the viewport (left, right, top or bottom).  The command-file
// keywords are the field names with the side's prefix: laxis_title,
// raxis_tick_int, taxis_ano_size, baxis_max, ...
struct AxisInfo {
  std::string title;               // up to 99 characters
  double title_offset = 0.0;       // extra distance from the axis, in annotation widths
  double max = INVALID_VALUE;      // axis value range; not given: the window limits
  double min = INVALID_VALUE;
  int tick_show = 0;
  double tick_start = INVALID_VALUE;
  double tick_int = INVALID_VALUE;
  double tick_abs_min = INVALID_VALUE;
  double tick_abs_max = INVALID_VALUE;
  int tick_num = 9;                // intervals asked for when no interval is given
  int tick_ano = 0;
  int tick_skip = 0;               // every (skip + 1)-th tick is major
  int tick_mid_skip = -1;          // every (mid_skip + 1)-th tick is middle-length; -1 none
  int ano_left = 0;                // digits before the point (0: per value), -6..6
  int ano_right = -1;              // digits after the point (-1: per value), at most 3
  double title_size = 0.85;        // 1.1 for the top axis
  double ano_size = 0.8;
};

// The top axis differs from the others only in its title size.
inline AxisInfo TopAxisDefaults() {
  AxisInfo a;
  a.title_size = 1.1;
  return a;
}

struct InfoStruct {
  // Names (kept as written; opened through the platform).
  std::string cmd_filename;           // the command file being read
  std::string next_cmd_filename;
  std::string override_cmd_filename;  // the second command-line argument
  std::string dat_infilename;         // keyword data_infilename
  std::string inf_infilename;         // HD file of DT1 data
  std::string lbl_infilename;
  std::string mrk_infilename;
  std::string xyz_infilename;

  // Input description.
  int input_format = 0;    // storage-format code; 0 = detect; other_format sets 4
  // A big-endian SEG-Y file's facts as its description read them: its
  // traces are read through them (null for every other input).
  std::shared_ptr<const GprFileFacts> swapped_facts;
  int input_datatype = 0;  // data-element type; 0 = not set
  double max_data_val = 0.0;
  double min_data_val = 0.0;
  int row_by_row = 0;

  // Output files and display switches.
  std::string pcx_outfilename;
  std::string eps_outfilename;
  int eps_copies = 1;
  int save_pcx = 0;
  int save_eps = 0;
  int display_all = 0;
  int display_none = 0;

  // Layout and selection.
  int file_header_bytes = 0;
  int trace_header_bytes = 0;
  int channel = 0;  // 0-based
  int ant_freq = 0; // MHz
  long first_trace = 0;
  long last_trace = 0;
  long total_traces = 0;
  long skip_traces = 0;
  int lock_first_samp = 0;
  long first_samp = 0;
  long last_samp = 0;
  long total_samps = 0;   // keyword samples_per_trace
  double total_time = 0.0;  // ns
  double ns_per_samp = 0.0;
  double trace_per_sec = 0.0;
  double trace_per_m = 0.0;
  double start_pos = 0.0;
  double final_pos = 0.0;
  double step_size = 0.0;
  double first_trace_time = INVALID_VALUE;  // s
  double last_trace_time = INVALID_VALUE;
  double first_samp_time = INVALID_VALUE;   // ns
  double last_samp_time = INVALID_VALUE;

  // Lists (each count equals its list's size, or the list is empty and
  // the count 0) and the coordinate arrays.
  long num_bad = 0;
  std::vector<long> bad_traces;
  long num_ticks = 0;
  std::vector<long> tick_tracenum;
  std::vector<std::array<double, 3>> tick_xyz;  // X, Y, elevation
  int num_layers = 0;
  std::vector<double> layer_rdp;  // relative dielectric permittivity
  std::vector<int> layer_mode;    // RadscopeLayerMode
  std::vector<double> layer_val;  // bottom depth or elevation; INVALID_VALUE when not given
  std::vector<double> Hvals;      // one per image column
  std::vector<double> Vvals;      // one per image row
  std::vector<double> Zvals;      // surface elevation per image column

  // Enhancement.
  int change_gain = 0;
  int num_gain_off = 0;
  std::vector<double> gain_off;  // dB
  int num_gain_on = 0;
  std::vector<double> gain_on;   // dB
  int background = 0;
  int abs_val = 0;
  int square = 0;
  int inst_amp = 0;
  int inst_pow = 0;
  int envelope = 0;
  int stretch = 0;
  int range = 255;
  int local_stretch = 0;  // on when local_offset and local_change are both non-zero
  double local_offset = 0.0;
  double local_change = 0.0;
  int brightness = 0;
  int negative = 0;
  int show_markers = 0;
  int show_marker_width = 1;
  int epc_threshold = 5;
  int epc_contrast = 255;
  double epc_gain = 2.0;
  int epc_sign = 0;

  // Wiggle traces.
  int display_wiggle = 0;
  int num_wiggles = 0;
  // Requested horizontal position, and its pixel column (set when drawing).
  std::vector<std::array<double, 2>> wiggle_traceval;
  int wiggle_color = -1;  // -1: chosen after reading
  int wiggle_fill = 0;
  double wiggle_width = 10.0;
  double wiggle_clip = 100.0;

  // Page.
  int portrait = 0;
  int use_11x17 = 0;
  int use_designjet750 = 0;
  std::string eps_select_font = "Times-Roman";  // up to 51 characters
  int caption_font_size = 12;
  double caption_left_edge = 1.25;
  double caption_bottom_edge = 1.0;
  int caption_long_edge = 0;
  std::string captions;  // lines each ended by '\n'; empty: no caption
  int pagenum_font_size = 12;
  double pagenum_left_edge = 7.25;
  double pagenum_bottom_edge = 10.0;
  std::string pagenum;   // empty: no page number
  int video_mode = 0;    // asked for; after the probe the mode found
  double hp_x = 20.0;
  double hp_y = 15.0;
  double hp_xoff = 1.0;
  double hp_yoff = 1.0;
  double vx1 = 10.0;
  double vx2 = 123.33333;
  double vy1 = 10.0;
  double vy2 = 90.0;
  double left = INVALID_VALUE;
  double right = INVALID_VALUE;
  double bottom = INVALID_VALUE;
  double top = INVALID_VALUE;
  double vert_exag = 1.0;
  std::string pk_select_font = "romtrplx";  // up to 11 characters, lower case

  // Coordinates.
  int coord_mode = kCoordRawTraces;
  int horiz_mode = kHorizTraverse;
  double horiz_start = INVALID_VALUE;
  double horiz_stop = INVALID_VALUE;

  // Hyperbola.
  int plot_hyperbola = 0;
  double ant_sep = 0.0;
  double obj_depth = 0.0;
  double obj_radius = 0.0;
  double obj_loc = 0.0;
  double hyp_vel = 0.0;
  int hyp_color = 0;

  // Image: num_rows rows (samples) of num_cols bytes (traces),
  // image[row][col]; 128 is zero amplitude.
  int image_allocated = 0;
  GprImage8 image;
  long num_cols = 0;
  long num_rows = 0;

  // Overlay lines and axes.
  int add_hlines = 0;
  double hline_start = INVALID_VALUE;
  double hline_int = INVALID_VALUE;
  double hline_stop = INVALID_VALUE;
  int hline_style = 0;
  int add_vlines = 0;
  double vline_start = INVALID_VALUE;
  double vline_int = INVALID_VALUE;
  double vline_stop = INVALID_VALUE;
  int vline_style = 0;
  AxisInfo laxis;
  AxisInfo raxis;
  std::string title;  // display title, up to 99 characters
  AxisInfo taxis = TopAxisDefaults();
  AxisInfo baxis;
};

// ---------------------------------------------------------------- run state
// What the first viewport fixes for the whole run.  Program-wide; the flags
// only ever go from clear to set (ResetRadscopeRun starts a new run).
struct RadscopeRun {
  bool debug_fixed = false;   // `debug` is no longer read
  bool batch_fixed = false;   // `batch` is no longer read
  bool video_probed = false;  // the screen mode has been probed
  int probed_mode = 0;        // the mode the probe found
  double page_width = 133;    // 100 x columns / rows of the probed mode (viewport units)
  bool first_done = false;    // the first viewport's parameters are read
  int save_eps = 0;           // the first record's output choice
  int save_pcx = 0;
  int portrait = 0;           // the first record's page orientation
  std::string eps_outfilename;  // the first record's output names
  std::string pcx_outfilename;
};
RadscopeRun& RadscopeRunState();
void ResetRadscopeRun();

// ---------------------------------------------------------------- parameters
// The whole set-up of one viewport: argv[1] is the viewport's command file,
// argv[2] (optional) the override file.  Status 0..23 (GetParametersMsg).
int GetParameters(int argc, char** argv, InfoStruct* InfoPtr);
extern const char* const GetParametersMsg[24];
constexpr int kGetParametersSameFile = 22;
constexpr int kGetParametersBeyondPage = 23;

// All fields to their defaults (the record's initialisers).
void InitParameters(InfoStruct* InfoPtr);
// Reads the command file named by cmd_filename: 0, 2 (cannot open) or 3
// (this file names no data file).
int GetCmdFileArgs(InfoStruct* InfoPtr);
// The parameter summary on screen.
void DisplayParameters(InfoStruct* InfoPtr);
// The usage text.
void PrintUsageMsg();

// The screen-mode probe: from the asked-for mode to the mode found (through
// PLOTKIT's init_graphics/close_graphics).  The page width of that mode in
// viewport units goes to `page_width` when given.
int ProbeVideoMode(int asked, double* page_width);

// The presentation checks at the end of GetParameters: overlay lines,
// plotter page, axes (their INPUT ERROR lines go to the log), wiggles,
// gain lists and hyperbola.
void CheckPresentation(InfoStruct* InfoPtr);

// ---------------------------------------------------------------- input
// True for a value the command file gave (not INVALID_VALUE).
inline bool Given(double x) { return x != INVALID_VALUE; }
// Prints "\n<text>\n" and logs "<text>\n".
void ReportText(const char* text);
// Describes a user-defined raw file from its keywords: 0 when usable.
int GetOtherInfo(InfoStruct* InfoPtr);
// Describes the data file of the record (GetParameters' step 6): storage
// format, layout, time window and positions.  Status of GetParametersMsg:
// 0, 4, 5, 6, 13, 19 or 21.
int DescribeInput(InfoStruct* InfoPtr);

// Trace number shown in image column `col`.
long ColumnTrace(const InfoStruct& info, long col);
// Columns and rows of the selection (num_cols, num_rows).
void ComputeImageSize(InfoStruct* InfoPtr);

// Tick marks, data selection and coordinates (GetParameters' step 8).
// Status of GetParametersMsg: 0, 7, 8, 9, 10, 11, 12, 14, 15 or 17; the
// record's lists are freed on failure.
int GetTicksAndCoordinates(InfoStruct* InfoPtr);

// Horizontal coordinates for modes 2 and 4 from the tick marks.  0..6.
int GetCoordRanges(InfoStruct* InfoPtr);
extern const char* const GetCoordRangesMsg[7];
// Window limits not given, by coordinate mode.  0..3.
int GetDataLimits(InfoStruct* InfoPtr);
extern const char* const GetDataLimitsMsg[4];
// Reads the selection into the record's image.  0..3.
int GetDataAsImage8(InfoStruct* InfoPtr);
extern const char* const GetDataAsImage8Msg[4];
// Frees the lists, the coordinate arrays and the image (counts to 0); keeps
// captions, pagenum and the rest of the record.
void DeallocInfoStruct(InfoStruct* InfoPtr);
