// DEPTHCUT's parameters: command line, command file, grid geometry, output
// names and the summary.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>

#include "depthcut.h"
#include "radarfile.h"

// The frame's texts for the program, built once by an immediately invoked lambda: the log's names,
// the three closing log lines and the counts of blanks for erasing progress text (main passes
// params_erase_blanks after reading the parameters).
const CmdProgram kDepthcutProgram = [] {
  CmdProgram p;
  p.name = "DEPTHCUT";
  p.version = "1.10.03.01";
  p.revision_date = "October 3, 2001";
  p.revision_time = "10:01:35";
  p.log_name = "DEPTHCUT.LOG";
  p.fallback_log_name = "C:\\DEPTHCUT.LOG";
  p.end_log_line = "End of messages.  Program terminated normally.\n";
  p.error_log_line = "End of messages.  Program terminated with an ERROR.\n";
  p.user_quit_log_line = "End of messages.  Program terminated by user.\n";
  p.error_tones = true;
  p.params_erase_blanks = 42;
  p.esc_erase_blanks = 68;
  p.page_erase_blanks = 34;
  p.trace_equals = " = ";
  return p;
}();

// Indexed by GetParameters' status: 5..10 are the X, Y and Z axis faults (5 + 2 * axis + 0 for bad
// limits or 1 for too few cells), 11..13 are the box sizes, and 14..16 are unopened data, XYZ and
// MRK files, which main turns into exit 5.
const char* const GetParametersMsg[18] = {
    "GetParameters(): No errors.",
    "GetParameters() ERROR:  Insufficient command line arguments.",
    "GetCmdFileArgs() ERROR: Unable to open input command file.",
    "GetCmdFileArgs() ERROR: Output file not specified.",
    "GetCmdFileArgs() ERROR: Input file(s) not specified.",
    "GetParameters() ERROR: X: Inappropriate values for first, last, and columns.",
    "GetParameters() ERROR: X: There must be at least two columns.",
    "GetParameters() ERROR: Y: Inappropriate values for first, last, and rows.",
    "GetParameters() ERROR: Y: There must be at least two rows.",
    "GetParameters() ERROR: Z: Inappropriate values for first, last, and layers.",
    "GetParameters() ERROR: Z: There must be at least two layers.",
    "GetParameters() ERROR: search box X size must be > 0",
    "GetParameters() ERROR: search box Y size must be > 0",
    "GetParameters() ERROR: search box Z size must be > 0",
    "GetParameters() ERROR: unable to open a data file from the input list.",
    "GetParameters() ERROR: unable to open a XYZ file from the input list.",
    "GetParameters() ERROR: unable to open a MRK file from the input list.",
    "GetParameters() ERROR: there must be at least one input file.",
};

namespace {

using Info = SliceInfo;
using K = CmdValueKind;

// A real limit or count that may be "INVALID_VALUE"; counts are whole.
void SetLimit(const CmdReader& rd, const std::string& v, double& setting, const char* name, bool whole) {
  // INVALID_VALUE is kept as it is, so SetSliceAxis can tell a limit or count that was never
  // given.
  SetCmdRealOrInvalidIf(rd, v, setting, kCmdAnyValue, nullptr);
  // Counts are truncated toward zero, so 12.9 columns become 12.
  if (whole && setting != INVALID_VALUE) setting = std::trunc(setting);
  CmdTraceReal(rd.program, name, setting);
}

// "POWER" before "INST", and "SQUARE" for SQR, so that the report's own
// words select what they say.
constexpr CmdWordCode kMethodWords[] = {{"NONE", kTwarpNone}, {"ABS", kTwarpAbs},   {"SQR", kTwarpSqr},
                                     {"SQUARE", kTwarpSqr}, {"POWR", kTwarpPowr}, {"POWER", kTwarpPowr},
                                     {"INST", kTwarpInst}};
// Columns, rows and layers: a slice image is at most 65535 pixels a side
// (the PCX header's limit), and a larger count is refused here rather than
// after the volume is built.
constexpr CmdRange kCellCounts{-kCmdRealLimit, 65535.0};
// The codes equal SliceDirection, which GetParameters also uses as the index of the slicing axis
// among x, y and z.
constexpr CmdWordCode kDirectionWords[] = {{"X", kSliceX}, {"Y", kSliceY}, {"Z", kSliceZ}};

// Each macro builds a table entry whose captureless lambda writes the value into one field of
// SliceInfo; string values are cut to 79 characters.
#define DC_STRING(key, field) \
  CmdKeyword<Info> { key, [](CmdReader& rd, Info& in, std::string& v) { SetCmdFileName(rd, v, in.field, 79, key); }, K::kString }
// `slices` is true for the TXT and PCX templates, which get the extra check that a name is left
// before the extension.
#define DC_STEM(key, field, slices) \
  CmdKeyword<Info> { key, [](CmdReader& rd, Info& in, std::string& v) { SetOutputStem(rd, v, in.field, key, slices); }, K::kString }
#define DC_BOOL(key, field) \
  CmdKeyword<Info> { key, [](CmdReader& rd, Info& in, std::string& v) { SetCmdSwitch(rd, v, in.field, key); }, K::kBool }
// Counts take kCellCounts, so a count above 65535 is refused while the file is read; limits take
// any real.
#define DC_LIMIT(key, field, label, whole) \
  CmdKeyword<Info> { key, [](CmdReader& rd, Info& in, std::string& v) { SetLimit(rd, v, in.field, label, whole); }, K::kRealOrInvalid, \
                     whole ? kCellCounts : kCmdRealRange }
// A box that ends up not above 0 is replaced by the cell size in SetSliceAxis.
#define DC_BOX(key, field, label) \
  CmdKeyword<Info> { key, [](CmdReader& rd, Info& in, std::string& v) { SetCmdRealAtLeast(rd, v, in.field, label); }, K::kReal }

// An output name of out_directory: a file name only.  One that holds a
// folder ("../../x", "sub/x", "C:x") or names one ("." or "..") would put
// files outside the run's folder or nowhere, so it is refused, naming the
// file, the line and the name; so is a slice template with nothing before
// its extension (".x"), which would name no slice.
void SetOutputStem(CmdReader& rd, const std::string& v, std::string& setting, const char* key, bool slices) {
  // The name is worked on in a copy, so a refused value leaves the earlier setting untouched.
  std::string name = setting;
  SetCmdFileName(rd, v, name, 79, key);
  // "C:x" counts as a drive only when a letter comes before the colon.
  const bool drive = name.size() > 1 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
  const char* fault = nullptr;
  if (name.find_first_of("/\\") != std::string::npos || drive)
    fault = "holds a folder; outputs take file names only (their folder is out_directory)";
  else if (name == "." || name == "..")
    fault = "names a folder; outputs take file names only (their folder is out_directory)";
  else if (slices && !name.empty() && ReplaceExtension(name, "").empty())
    fault = "has no name before its extension; the slices take their names from it";
  if (fault != nullptr) {
    // The refusal is recorded through the frame, and GetParameters then stops before any file is
    // read; without a frame the value is simply dropped.
    if (rd.frame != nullptr)
      FrameRefuseSetting(*rd.frame, rd.name, rd.line_number, FormatText("%s \"%s\" %s", key, name.c_str(), fault));
    return;
  }
  setting = std::move(name);
}

// The table's order is the order DepthcutKeywordNames and DepthcutKeywordKinds report;
// RunCmdSettings hands each value of the command file to the entry of its key.
const CmdKeyword<Info> kKeywords[] = {
    CmdDebugKeyword<Info>(),
    CmdBatchKeyword<Info>(),
    CmdInputCountKeyword<Info>(),
    CmdInputListKeyword<Info>(),
    DC_STEM("txt_outfilename", txt_outfilename, true),
    DC_STEM("pcx_outfilename", pcx_outfilename, true),
    DC_BOOL("overwrite_protect", overwrite_protect),
    {"twarp_method", [](CmdReader& rd, Info& in, std::string& v) {
       // The words of kMethodWords are matched to codes, with kTwarpAbs and the range 0 ..
       // kTwarpPowr passed along.
       SetCmdCoded(rd, v, in.twarp_method, kMethodWords, kTwarpAbs, 0, kTwarpPowr, "twarp_method");
     }},
    {"multiply", [](CmdReader& rd, Info& in, std::string& v) { SetCmdRealAbove(rd, v, in.multiply, "multiply"); }, K::kReal},
    DC_LIMIT("x_first", x.first, "X_first", false),
    DC_LIMIT("x_last", x.last, "X_last", false),
    DC_LIMIT("x_columns", x.count, "X_columns", true),
    DC_LIMIT("y_first", y.first, "Y_first", false),
    DC_LIMIT("y_last", y.last, "Y_last", false),
    DC_LIMIT("y_rows", y.count, "Y_rows", true),
    DC_LIMIT("z_first", z.first, "Z_first", false),
    DC_LIMIT("z_last", z.last, "Z_last", false),
    DC_LIMIT("z_layers", z.count, "Z_layers", true),
    DC_BOX("box_xsize", x.box, "box_Xsize"),
    DC_BOX("box_ysize", y.box, "box_Ysize"),
    DC_BOX("box_zsize", z.box, "box_Zsize"),
    DC_BOOL("background", background),
    {"bin_outfilename", [](CmdReader&, Info&, std::string&) {}},
    DC_BOOL("envelope", envelope),
    {"slice_direction", [](CmdReader& rd, Info& in, std::string& v) {
       // Only X, Y and Z are accepted, and the range 0 .. kSliceZ is passed with them.
       SetCmdCoded(rd, v, in.slice_direction, kDirectionWords, kSliceZ, 0, kSliceZ, "slice_direction");
     }},
    {"start_time", [](CmdReader& rd, Info& in, std::string& v) {
       // A start time in ns, which may take any real value.
       SetCmdRealIf(rd, v, in.start_time, kCmdAnyValue, "start_time");
     }, K::kReal},
    DC_STRING("out_directory", out_directory),
    DC_STEM("inf_outfilename", inf_outfilename, false),
    DC_BOOL("expand", expand),
    DC_STEM("t3d_outfilename", t3d_outfilename, false),
    DC_STEM("sld_outfilename", sld_outfilename, false),
};

#undef DC_STRING
#undef DC_STEM
#undef DC_BOOL
#undef DC_LIMIT
#undef DC_BOX

// Bytes of the first `count` characters of `text` read as UTF-8: a byte of
// 0x80..0xBF continues the character before it, every other byte starts
// one (so a byte that is no UTF-8 counts as a character of its own).
size_t Utf8PrefixBytes(std::string_view text, size_t count) {
  // Continuation bytes (10xxxxxx) never start a character, so "ééééééé" (14 bytes) with count 6
  // gives 12.
  size_t i = 0;
  for (size_t chars = 0; i < text.size(); ++i) {
    const bool continues = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    // The loop breaks on the byte that would start character count + 1, so i is then the byte
    // length of the first count characters; a shorter text gives its full size.
    if (!continues && chars++ == count) break;
  }
  return i;
}

bool Readable(const std::string& name, const char* mode) {
  // Folders and other non-regular paths fail here even if they could be opened.
  if (!IsRegularFile(name)) return false;
  FileHandle f(OpenFile(name, mode));
  return bool(f);
}

}  // namespace

// Every field goes back to its default, including the input lists of the CmdFileLists base, before
// the command file is read.
void InitParameters(SliceInfo* InfoPtr) { *InfoPtr = SliceInfo{}; }

// "out/depthslice.txt" gives "out/depths": the folder part is kept and only the last component is
// cut.
std::string SliceTemplate(const std::string& name) {
  if (name.empty()) return name;
  const std::string stem = ReplaceExtension(name, "");
  const size_t slash = stem.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view last = std::string_view(stem).substr(start);
  return stem.substr(0, start) + std::string(last.substr(0, Utf8PrefixBytes(last, 6)));
}

int GetCmdFileArgs(SliceInfo* InfoPtr) {
  SliceInfo& in = *InfoPtr;
  CmdReader reader;
  reader.frame = &ProgramFrame();
  reader.program = &kDepthcutProgram;
  // Status 2: the command file cannot be opened.
  if (!reader.Open(in.cmd_filename)) return 2;
  RunCmdSettings<Info>(reader, std::span<const CmdKeyword<Info>>(kKeywords), in);
  reader.Close();
  // A refused setting is the one fault told: an output name refused is not
  // then also said to be missing.
  if (FrameSettingRefused(ProgramFrame())) return 0;
  // inf_outfilename does not count as an output here, because GetParameters always derives one.
  if (in.txt_outfilename.empty() && in.pcx_outfilename.empty() && in.t3d_outfilename.empty() &&
      in.sld_outfilename.empty())
    return 3;
  // Status 4: the input list is missing.
  if (CmdFileListMissing(in, true)) return 4;
  return 0;
}

// With first 0, last 10 and count 20: cell 0.5, first_centre 0.25, last_centre 9.75, n 20, and a
// box of 0.5 when none was given.
int SetSliceAxis(SliceAxis& a, bool slicing) {
  constexpr double kMaxCount = 2147483647.0;
  const bool given = a.first != INVALID_VALUE && a.last != INVALID_VALUE && a.count != INVALID_VALUE &&
                     std::isfinite(a.first) && std::isfinite(a.last) && std::isfinite(a.count);
  // The negated comparisons also reject NaN, and last must be above first, so cell is positive.
  if (!given || !(a.last > a.first) || a.count < 1.0 || a.count > kMaxCount) return 1;
  // Only the slicing axis may have a single cell, which gives one slice.
  if (a.count < 2.0 && !slicing) return 2;
  a.cell = (a.last - a.first) / a.count;
  a.first_centre = a.first + a.cell / 2.0;
  a.last_centre = a.first_centre + (a.count - 1.0) * a.cell;
  a.n = int(a.count);
  // A box that was not given (0) or not above 0 takes the cell size.
  if (!(a.box > 0.0)) a.box = std::fabs(a.cell);
  if (!(a.box > 0.0)) return 3;
  return 0;
}

void MakeOutDirectory(SliceInfo* InfoPtr) {
  SliceInfo& in = *InfoPtr;
  if (!in.out_directory_given) return;
  CmdFrame& f = ProgramFrame();
  // CreateDir appends a separator to its argument, so a copy is passed and out_directory keeps the
  // form it was given in.
  std::string path = in.out_directory;
  const int made = CreateDir(path);
  // Both 0 (a level made) and -1 (all levels existed) are success; any failure falls back to the
  // start folder, and that fallback is only logged.
  if (made > 0) {
    FrameLog(f, "Directory creation failed for %s\n%s\nCurrent directory (%s) used.\n", in.out_directory.c_str(),
             MsgText(CreateDirMsg, made), in.start_directory.c_str());
    in.out_directory = in.start_directory;
  } else {
    FrameLog(f, "out_directory is (%s)\n", in.out_directory.c_str());
  }
}

// 2 bytes per 16-bit sample, and 8 per SliceCell of two floats; in doubles, 65535 cells on each
// axis gives about 2.25e15 bytes without overflow.
double VolumeBytes(const SliceInfo& in) { return double(in.x.n) * 2.0 * double(in.y.n) * double(in.z.n); }
double CellBytes(const SliceInfo& in) { return double(in.x.n) * 8.0 * double(in.y.n) * double(in.z.n); }

std::string SideFileName(const std::string& data_name, const char* ext) { return ReplaceExtension(data_name, ext); }

std::string OutPath(const SliceInfo& in, const std::string& name) {
  // A leading slash or backslash, or a colon in the second place, counts as rooted, and such a
  // name is returned unchanged.
  const bool rooted = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
  if (rooted || in.out_directory.empty()) return name;
  const char last = in.out_directory.back();
  // out_directory "res" and "A.INF" give "res/A.INF"; no separator is added when the folder
  // already ends with one.
  return in.out_directory + (last == '/' || last == '\\' ? "" : "/") + name;
}

int GetParameters(int argc, char** argv, SliceInfo* InfoPtr) {
  if (argc < 2) {
    PrintUsageMsg();
    return 1;
  }
  SliceInfo& in = *InfoPtr;
  InitParameters(InfoPtr);
  // Only the first 79 characters of the command file name are kept.
  in.cmd_filename = std::string(argv[1]).substr(0, 79);
  std::error_code ec;
  // The error_code overload leaves the start folder empty on failure instead of throwing.
  in.start_directory = std::filesystem::current_path(ec).string();
  int status = GetCmdFileArgs(InfoPtr);
  if (status != 0) return status;
  if (DebugMode()) std::printf("Start of initialize and check section\n");
  // A refused setting ends the run before any file is read (the caller
  // reports it).
  if (FrameSettingRefused(ProgramFrame())) return 0;

  // The output folder: the start folder unless the command file names one,
  // which is made only once every check has passed (MakeOutDirectory).
  in.out_directory_given = !in.out_directory.empty();
  // (a start folder deeper than a path can name: the outputs are named
  // from the working folder)
  if (!in.out_directory_given) in.out_directory = in.start_directory.size() < PATH_MAX ? in.start_directory : "";

  SliceAxis* axes[3] = {&in.x, &in.y, &in.z};
  for (int a = 0; a < 3; ++a) {
    const int s = SetSliceAxis(*axes[a], in.slice_direction == a);
    // The Y axis (a = 1) with too few rows (s = 2) gives 5 + 2 + 1 = 8.
    if (s == 1 || s == 2) return 5 + 2 * a + (s - 1);
    if (s == 3) return 11 + a;
  }
  in.mid_level = kMidLevel;

  if (in.num_input_files < 1 || in.dat_infilename.empty()) return 17;
  for (const std::string& name : in.dat_infilename) {
    const std::string xyz = SideFileName(name, ".XYZ"), mrk = SideFileName(name, ".MRK");
    // Each input is checked in turn for its data file, then its XYZ and then its MRK file, and the
    // first one that cannot be opened decides the status.
    const int missing = !Readable(name, "rb") ? 14 : !Readable(xyz, "r") ? 15 : !Readable(mrk, "r") ? 16 : 0;
    if (missing != 0) {
      // The unreadable name is kept so main can print it with the message.
      in.unopened = missing == 14 ? name : missing == 15 ? xyz : mrk;
      return missing;
    }
  }

  // The default report name is the last component of the first input: "d/line1.DZT" becomes
  // "line1.DZT", then "line1.INF" below.
  if (in.inf_outfilename.empty()) {
    const std::string& first = in.dat_infilename[0];
    const size_t slash = first.find_last_of("/\\");
    in.inf_outfilename = slash == std::string::npos ? first : first.substr(slash + 1);
  }
  // The report, T3D and SLD names always get their fixed extensions, whatever extension was given.
  in.inf_outfilename = ReplaceExtension(in.inf_outfilename, ".INF");
  if (!in.t3d_outfilename.empty()) in.t3d_outfilename = ReplaceExtension(in.t3d_outfilename, ".T3D");
  if (!in.sld_outfilename.empty()) in.sld_outfilename = ReplaceExtension(in.sld_outfilename, ".SLD");
  // Templates are cut only now, after the command file's checks have run on the full names.
  in.pcx_outfilename = SliceTemplate(in.pcx_outfilename);
  in.txt_outfilename = SliceTemplate(in.txt_outfilename);
  return 0;
}

void PrintUsageMsg() {
  std::printf("\n");
  FramePrintUsage(kDepthcutProgram,
                  {"  Usage: DEPTHCUT cmd_filename", kDepthcutProgram.credit,
                   "  This program imports GPR data files and generates slices or a volume of",
                   "    transformed data: amplitudes as they are, or turned into absolute value,",
                   "    square, instantaneous amplitude or instantaneous power.  Slices are",
                   "    vertical planes perpendicular to X or Y, or horizontal planes",
                   "    perpendicular to Z; each slice is a separate file, PCX for graphics",
                   "    viewers and text for spreadsheets and contouring programs.",
                   "  Required command line arguments:",
                   "    cmd_filename - name of a text file that follows the \"CMD\" format.",
                   "  Look at \"examples/DEPTHCUT.CMD\" and README.md for keyword file format, valid",
                   "    keywords, and documentation.",
                   "  Example call: DEPTHCUT sgrid1.cmd"});
}

// The entries point into `in` and stay valid only while it lives.
std::array<NamedOutput, 5> NamedOutputs(const SliceInfo& in) {
  return {{{"inf_outfilename", &in.inf_outfilename},
           {"txt_outfilename template", &in.txt_outfilename},
           {"pcx_outfilename template", &in.pcx_outfilename},
           {"t3d_outfilename", &in.t3d_outfilename},
           {"sld_outfilename", &in.sld_outfilename}}};
}

const char* TwarpMethodText(int method) {
  static const char* const kText[5] = {"    (as they are)\n", "    ABSOLUTE VALUE\n", "    SQUARE\n",
                                       "    INSTANTANEOUS AMPLITUDE\n", "    INSTANTANEOUS POWER\n"};
  // An out-of-range method shows the ABSOLUTE VALUE text, the one for the default kTwarpAbs.
  return kText[method >= 0 && method <= 4 ? method : 1];
}

const char* SliceOrientationText(int direction) {
  static const char* const kText[3] = {"Slices are vertical planes perpendicular to the X axis.\n",
                                       "Slices are vertical planes perpendicular to the Y axis.\n",
                                       "Slices are horizontal planes perpendicular to the Z axis.\n"};
  // An out-of-range direction shows the Z text, the one for the default kSliceZ.
  return kText[direction >= 0 && direction <= 2 ? direction : 2];
}

namespace {

// Prints one line of the summary and counts it for paging.
void PagedLine(int& lines, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void PagedLine(int& lines, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  // The running line count goes to the frame after every line so the summary can page.
  FramePageLine(ProgramFrame(), lines);
}

}  // namespace

void DisplayParameters(const SliceInfo* InfoPtr) {
  const SliceInfo& in = *InfoPtr;
  int lines = 0;
  if (DebugMode()) PagedLine(lines, "DisplayParameters()\n");
  const LocalTime t = CurrentLocalTime();
  ConsoleColour(kColourYellow);
  PagedLine(lines, "\nDEPTHCUT version %s (run time: %02d:%02d:%02d on %s %d, %d)\n", kDepthcutProgram.version, t.hour,
            t.minute, t.second, MonthName(t.month), t.day, t.year);
  PagedLine(lines, "%s\n", kDepthcutProgram.credit);
  ConsoleResetColour();
  // Names are shown as given: they are this system's names, letter case included.
  PagedLine(lines, "\ncmd_filename = %s\n", in.cmd_filename.c_str());
  PagedLine(lines, "\ninput data files [%d]:\n", in.num_input_files);
  FramePrintNameColumns(ProgramFrame(), in.dat_infilename, lines);
  PagedLine(lines, "current working directory = %s\n", in.start_directory.c_str());
  PagedLine(lines, "out_directory             = %s\n", in.out_directory.c_str());
  for (const NamedOutput& o : NamedOutputs(in))
    if (!o.name->empty()) PagedLine(lines, "%-26s= %s\n", o.label, o.name->c_str());
  PagedLine(lines, "Overwrite protection of output files is %s\n", in.overwrite_protect ? "ON" : "OFF");
  ConsoleColour(kColourCyan);
  PagedLine(lines, "\nUSER INPUT FOR TRANSFORMING PARAMETERS:\n");
  PagedLine(lines, "                  meters                   meters               nanoseconds\n");
  ConsoleResetColour();
  PagedLine(lines, "   X_first = %11.4f    Y_first = %11.4f     Z_first = %11.4f\n", in.x.first, in.y.first, in.z.first);
  PagedLine(lines, "    X_last = %11.4f     Y_last = %11.4f      Z_last = %11.4f\n", in.x.last, in.y.last, in.z.last);
  // The truncated counts n are shown, not the values as given.
  PagedLine(lines, " X_columns = %6d          Y_rows = %6d         Z_layers = %6d\n", in.x.n, in.y.n, in.z.n);
  PagedLine(lines, "cell_Xsize = %11.4f cell_Ysize = %11.4f  cell_Zsize = %11.4f\n", in.x.cell, in.y.cell, in.z.cell);
  PagedLine(lines, " box_Xsize = %11.4f  box_Ysize = %11.4f   box_Zsize = %11.4f\n", in.x.box, in.y.box, in.z.box);
  PagedLine(lines, "                                                   Start time = %g ns\n", in.start_time);
  PagedLine(lines, "\nMethod for converting stacked trace in search box:\n");
  PagedLine(lines, "%s", TwarpMethodText(in.twarp_method));
  PagedLine(lines, "%s", in.envelope ? "Values from ENVELOPE connecting positive peaks will be saved\n"
                                     : "No envelope will be used\n");
  PagedLine(lines, "%s", SliceOrientationText(in.slice_direction));
  if (in.expand) PagedLine(lines, "Volume amplitudes will be expanded linearly to fill range 0 to 65535\n");
  // The factor is shown only when it changes the amplitudes.
  if (in.multiply > 0.0 && in.multiply != 1.0) PagedLine(lines, "Volume amplitudes will be multiplied by %g\n", in.multiply);
  if (DebugMode())
    PagedLine(lines, "In TESTing mode.\n");
  else if (BatchMode())
    PagedLine(lines, "In Batch processing mode.\n");
  // The summary is flushed so it appears before main's memory check and prompt.
  std::fflush(stdout);
}

void DeallocInfoStruct(SliceInfo* InfoPtr) {
  // Swapping with empty vectors releases the storage itself rather than only clearing the
  // contents; the other fields stay, and main copies empty_cells and out_directory before calling
  // this.
  std::vector<uint16_t>().swap(InfoPtr->volume);
  std::vector<SliceCell>().swap(InfoPtr->cells);
  std::vector<std::string>().swap(InfoPtr->dat_infilename);
}

// Both lists come from the same kKeywords table, so their entries match index by index.
std::vector<std::string> DepthcutKeywordNames() { return CmdKeywordNames<SliceInfo>(kKeywords); }
std::vector<CmdValueKind> DepthcutKeywordKinds() { return CmdKeywordKinds<SliceInfo>(kKeywords); }
