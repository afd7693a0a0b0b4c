// DEPTHCUT: many radar profiles, each positioned by the MRK and XYZ files of
// its stem, stacked into one regular X-Y-time volume of 16-bit amplitudes
// (32768 is zero amplitude), written as slices along X, Y or Z and as whole
// volumes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "cmd_files.h"
#include "cmd_frame.h"
#include "pcx_io.h"
#include "zr_util1.h"  // EnvelopeScratch

extern const CmdProgram kDepthcutProgram;

constexpr uint32_t kSliceInfoTag = 0x534C4943;
constexpr double kMidLevel = 32768.0;

enum TwarpMethod { kTwarpNone = 0, kTwarpAbs = 1, kTwarpSqr = 2, kTwarpInst = 3, kTwarpPowr = 4 };
enum SliceDirection { kSliceX = 0, kSliceY = 1, kSliceZ = 2 };

// Accumulator of one volume cell: samples added and their sum.
struct SliceCell {
  float weight = 0.0f;
  float sum = 0.0f;
};

// One axis of the grid: the user's limits and count, and what follows from
// them.  Centre of cell i: first_centre + i * cell; its search box spans
// centre - box / 2 (inside) to centre + box / 2 (outside).
struct SliceAxis {
  double first = 0.0, last = 0.0, count = 0.0;  // as given (Z in ns)
  double box = 0.0;                             // search-box size
  double cell = 0.0, first_centre = 0.0, last_centre = 0.0;
  int n = 0;  // the count truncated
  double Centre(int i) const { return first_centre + i * cell; }
  double BoxLow(int i) const { return Centre(i) - box / 2.0; }
  double BoxHigh(int i) const { return Centre(i) + box / 2.0; }
};

// The run's parameters and its volume.
struct SliceInfo : CmdFileLists {
  uint32_t tag = kSliceInfoTag;
  std::string cmd_filename;
  std::string unopened;  // the input, XYZ or MRK file GetParameters could not open
  std::string start_directory;  // absolute, the folder current at start
  std::string out_directory;
  bool out_directory_given = false;  // the command file named it (else it is the start folder)
  std::string inf_outfilename;
  std::string pcx_outfilename;  // templates: at most 6 characters (UTF-8 code points)
  std::string txt_outfilename;
  std::string t3d_outfilename;
  std::string sld_outfilename;
  int overwrite_protect = 1;
  // Where the save steps leave every output uncommitted, so that slices,
  // volume and report are put in place together (null: each is committed
  // as soon as it is written).
  std::deque<OutputFile>* pending = nullptr;

  int twarp_method = kTwarpAbs;
  int envelope = 0;
  int background = 0;
  int expand = 0;
  double multiply = 1.0;
  double start_time = 0.0;  // ns
  int slice_direction = kSliceZ;
  SliceAxis x, y, z;

  // Built by GenerateSlices: volume[column][row][layer] and its cells, both
  // contiguous (index VolumeIndex).
  std::vector<uint16_t> volume;
  std::vector<SliceCell> cells;
  double volume_min = 65535.0, volume_max = 0.0;
  int empty_cells = 0;
  double mid_level = 1e19;

  size_t VolumeIndex(int col, int row, int layer) const {
    return (size_t(col) * size_t(y.n) + size_t(row)) * size_t(z.n) + size_t(layer);
  }
  uint16_t Vol(int col, int row, int layer) const { return volume[VolumeIndex(col, row, layer)]; }
};

// ---------------------------------------------------------------- parameters
int GetParameters(int argc, char** argv, SliceInfo* InfoPtr);
extern const char* const GetParametersMsg[18];
// Makes the output folder the command file named, level by level, once the
// run is known to go ahead: a run refused for any reason leaves no folder
// behind.  A folder that cannot be made is logged and the start folder is
// used instead.
void MakeOutDirectory(SliceInfo* InfoPtr);
// A slice template: the last component cut at its first '.' and to six
// characters, counted as UTF-8 code points so that the names made from it
// stay valid UTF-8.
std::string SliceTemplate(const std::string& name);
int GetCmdFileArgs(SliceInfo* InfoPtr);
// The keywords of its command files, in the order of its table.
std::vector<std::string> DepthcutKeywordNames();
// The kinds of their values, in the same order.
std::vector<CmdValueKind> DepthcutKeywordKinds();
void InitParameters(SliceInfo* InfoPtr);
void PrintUsageMsg();
void DisplayParameters(const SliceInfo* InfoPtr);
void DeallocInfoStruct(SliceInfo* InfoPtr);
// Derives an axis's cells and box.  `slicing` allows a count of 1.  Status
// 0, or 1 (inappropriate limits or count), 2 (too few cells), 3 (box not
// above 0): the caller adds its axis's offset into GetParametersMsg.
int SetSliceAxis(SliceAxis& a, bool slicing);
// The words of the method and orientation as the summary and the report
// print them.
const char* TwarpMethodText(int method);
const char* SliceOrientationText(int direction);
// The output names given, each with its label ("inf_outfilename",
// "txt_outfilename template", ...), as the summary and the report list them.
struct NamedOutput {
  const char* label;
  const std::string* name;
};
std::array<NamedOutput, 5> NamedOutputs(const SliceInfo& in);
// Bytes the volume and the cells take (doubles: the counts may be absurd).
double VolumeBytes(const SliceInfo& in);
double CellBytes(const SliceInfo& in);
// `name` placed in the output folder (a name with its own folder or drive
// is kept as it is).
std::string OutPath(const SliceInfo& in, const std::string& name);
// The side file of an input: its last component's extension replaced.
std::string SideFileName(const std::string& data_name, const char* ext);

// ---------------------------------------------------------------- volume
int GenerateSlices(SliceInfo* InfoPtr);
extern const char* const GenerateSlicesMsg[13];

// One profile's traces as unsigned 16-bit samples, trace by trace, from the
// first to the last tick trace, and each trace's position.
struct ProfileGrid {
  int samples = 0;
  int traces = 0;
  std::vector<uint16_t> data;  // traces x samples
  std::vector<double> x, y, z;
  int first_trace = -1, last_trace = -1;
  uint16_t* Trace(int t) { return data.data() + size_t(t) * size_t(samples); }
  const uint16_t* Trace(int t) const { return data.data() + size_t(t) * size_t(samples); }
};

// Positions of the traces from the first to the last tick.  Status of
// SplineXyzDataMsg.
int SplineXyzData(const std::vector<int>& tick_tracenum, const std::vector<std::array<double, 3>>& tick_xyz,
                  int64_t traces, ProfileGrid* grid);
extern const char* const SplineXyzDataMsg[8];
// Command 0 reads the traces of grid->first_trace..last_trace of the file
// into the grid, command 1 frees it.  Status of GetGprDataAsGridU16Msg.
// The signed 32-bit samples of a DZT with the extended header are divided by
// the library's narrowing divisor for 16 bits (found in a pass over the
// whole channel first), which `divisor` receives (0 for other files).
struct GprFileFacts;
int GetGprDataAsGridU16(int command, const std::string& filename, const GprFileFacts& facts, ProfileGrid* grid,
                        int64_t* divisor = nullptr);
extern const char* const GetGprDataAsGridU16Msg[13];
// One sample (host order) as a 16-bit value with 32768 for zero.
uint16_t SampleToU16(int data_type, const uint8_t* p);
// Removes each sample index's mean over the traces (keeping 32768 as zero).
void RemoveBackground(int num_cols, int num_rows, uint16_t* grid);
// The envelope through the positive peaks of a trace; 0, or the status of
// the spline.
int EnvelopeOverTrace(int n, const double* trace, double* envelope);
// The same with the knots and positions kept in `scratch` from one trace to
// the next (no allocation per trace once it has grown).
int EnvelopeOverTrace(int n, const double* trace, double* envelope, EnvelopeScratch& scratch);
// The transform length: the smallest power of two at least n.
int TransformLength(int n);
// The method's transform of the L stacked values (`work` 2 L doubles).
void TransformStack(int method, int L, const double* stack, double* out, double* work);
// One profile's traces stacked into the cells of the volume: per X-Y cell
// the mean of the traces in its search box, transformed (and enveloped), its
// samples added into every layer whose time window holds them.  Status 0,
// or 12 (the envelope failed).
int StackProfile(SliceInfo& in, const ProfileGrid& g, double ns_per_samp);
// Each cell's mean into the volume (empty cells take EmptyCellValue), the
// minimum and maximum, then `expand` and `multiply`.
void FinishVolume(SliceInfo* InfoPtr);
// Cell values stretched to 0..65535 and multiplied (non-empty cells only).
void ExpandVolume(SliceInfo* InfoPtr);
void MultiplyVolume(SliceInfo* InfoPtr);
// The value of an empty cell.
uint16_t EmptyCellValue(const SliceInfo& in);

// ---------------------------------------------------------------- outputs
int SaveDepthCutData(SliceInfo* InfoPtr);
extern const char* const SaveDepthCutDataMsg[13];
int SaveDepthCutInfo(SliceInfo* InfoPtr);
extern const char* const SaveDepthCutInfoMsg[3];
// Every output name that is the same file as an input, its MRK or XYZ file,
// the command file or the log: the first such name, or empty.
std::string OutputClashingWithInput(const SliceInfo& in, const std::vector<std::string>& job_files);
// Number of slices along the slicing axis.
int SliceCount(const SliceInfo& in);
// "SLICE" + "%02d" + ext, upper-cased ("SLICE01.TXT", "SLICE100.TXT").
std::string SliceFileName(const std::string& templ, int slice, const char* ext);
// Every file the run will write (in the output folder), one by one to
// `visit` until it returns false; and all of them in a list.
void VisitOutputNames(const SliceInfo& in, const std::function<bool(const std::string&)>& visit);
std::vector<std::string> OutputFileNames(const SliceInfo& in);
// The 256-entry slice palette.
std::array<uint8_t, kPcxPaletteSize> MakeSlicePalette();
// Slice s (0-based) as a TXT file's text (LF line ends) and as PCX bytes.
std::string SliceText(const SliceInfo& in, int s);
std::vector<uint8_t> SlicePcx(const SliceInfo& in, int s);
// The whole volume as T3D and SLD bytes, handed to `sink` a layer at a
// time; false when the sink refused a piece.
using ByteSink = std::function<bool(const uint8_t* bytes, size_t count)>;
bool VolumeT3d(const SliceInfo& in, const ByteSink& sink);
bool VolumeSld(const SliceInfo& in, const ByteSink& sink);
// The report's text (LF line ends): its head, then the list of empty cells
// (lines ending in `eol`).  With `flush`, the list is handed over in pieces
// of about a megabyte (flush writes and empties `s`; false stops the list).
std::string DepthCutInfoText(const SliceInfo& in);
std::string DepthCutInfoHead(const SliceInfo& in);
bool AppendEmptyCellList(const SliceInfo& in, std::string& s, const char* eol,
                         const std::function<bool(std::string&)>& flush = {});
