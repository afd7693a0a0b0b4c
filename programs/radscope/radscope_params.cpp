// RADSCOPE's parameters: the program description, the usage text and the
// command-file reader.
#include "radscope_params.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "cmd_reader.h"
#include "platform.h"

const CmdProgram kRadscopeProgram = [] {
  CmdProgram p;
  p.name = "RADSCOPE";
  p.version = "2.11.06.01";
  p.revision_date = "November 6, 2001";
  p.revision_time = "15:49:40";
  p.log_name = "RADSCOPE.LOG";
  p.fallback_log_name = "C:\\RADSCOPE.LOG";
  p.credit = "  Written for the GPR radar-survey suite; contact: gpr-suite@survey.example.org";
  p.end_log_line = "End of messages.  Program terminated normally.\n";
  p.error_log_line = "End of messages.  Program terminated with an ERROR.\n";
  p.user_quit_log_line = "End of messages.  Program terminated by user.\n";
  p.batch_log_line = "Program in Batch mode\n";
  p.debug_log_line = "Program in Debug mode - no graphics\n";
  p.error_tones = true;
  p.esc_prompt_on_new_line = false;
  p.esc_erase_blanks = 59;
  p.page_lines = 23;
  p.finished_before_log_note = true;
  p.trace_equals = " = ";
  return p;
}();

void PrintUsageMsg() {
  std::printf("\n");
  FramePrintUsage(kRadscopeProgram,
                  {"  Usage: RADSCOPE cmd_filename [override_cmd_filename]", kRadscopeProgram.credit,
                   "  This program displays one or more ground penetrating radar (GPR) files",
                   "    to the monitor as an image or as wiggle traces and can save the display to",
                   "    disk as an Encapsulated PostScript (EPS) file or a PCX graphics file.",
                   "  Required command line arguments:",
                   "    cmd_filename - name of text file that follows the \"CMD\" format.",
                   "  Optional command line arguments:",
                   "    override_cmd_filename - command file whose values override all others.",
                   "  Look at \"examples/RADSCOPE.CMD\" and README.md for keyword file format, valid",
                   "    keywords, and documentation.",
                   "  Example call: RADSCOPE dfile1.cmd"});
}

namespace {

using Info = InfoStruct;
using K = CmdValueKind;
using Handler = void (*)(CmdReader&, Info&, std::string&);
const CmdProgram* P() { return &kRadscopeProgram; }

// ---------------------------------------------------------------- values
// Each setter stores a value only when it passes its check (a value that is
// not a finite number never does) and traces the setting in debug mode.
// The reader saturates numbers beyond the double range at its largest
// value; such a value is no finite number either.
bool Finite(double x) { return std::isfinite(x) && std::fabs(x) < DBL_MAX; }

template <class Check>
void SetInt(const std::string& v, int& s, const char* name, Check ok) {
  int n = ParseCmdInt(v);
  if (ok(n)) s = n;
  CmdTraceInt(P(), name, s);
}
template <class Check>
void SetLong(const std::string& v, long& s, const char* name, Check ok) {
  int n = ParseCmdInt(v);
  if (ok(n)) s = n;
  CmdTraceInt(P(), name, int(s));
}
template <class Check>
void SetReal(const std::string& v, double& s, const char* name, Check ok) {
  double x = ParseCmdReal(v);
  if (Finite(x) && ok(x)) s = x;
  CmdTraceReal(P(), name, s);
}
// A number, or a quoted word holding INVALID_VALUE (not given).
template <class Check>
void SetRealOrInvalid(const std::string& v, double& s, const char* name, Check ok) {
  double x = s;
  ParseCmdRealOrInvalid(v, x);
  if (x == INVALID_VALUE || (Finite(x) && ok(x))) s = x;
  CmdTraceReal(P(), name, s);
}
const auto kAny = [](auto) { return true; };
const auto kPositive = [](auto x) { return x > 0; };
const auto kNonNegative = [](auto x) { return x >= 0; };

void SetSwitch(const std::string& v, int& s, const char* name) {
  s = ParseCmdBool(v);
  CmdTraceInt(P(), name, s);
}
// A switch that FALSE cannot turn off once it is on.
void SetSwitchOnOnly(const std::string& v, int& s, const char* name) {
  if (ParseCmdBool(v)) s = 1;
  CmdTraceInt(P(), name, s);
}
void SetName(const CmdReader& rd, const std::string& v, std::string& s, const char* name) {
  std::string text;
  if (ParseCmdString(v, text)) s = text;
  CmdTraceText(rd.program, name, s);
}
// A quoted text up to `max_len` characters; an empty text is ignored.
void SetText(const std::string& v, std::string& s, size_t max_len, const char* name) {
  std::string text;
  if (ParseCmdString(v, text) && !text.empty()) s = text.substr(0, max_len);
  CmdTraceText(P(), name, s);
}

// ---------------------------------------------------------------- lists
// Reads a list of `count` items; a short list drops the list and its count.
bool ReadList(CmdReader& rd, const std::string& v, int& count, std::vector<std::string>& items,
              const char* what) {
  if (count <= 0) return false;
  if (!ReadCmdList(rd, v, count, items)) {
    if (DebugMode()) std::printf("\n%s_found < num_%s\n", what, what);
    count = 0;
    return false;
  }
  return true;
}

template <class T, class Convert>
void ReadNumberList(CmdReader& rd, const std::string& v, int& count, std::vector<T>& list, const char* what,
                    Convert convert) {
  std::vector<std::string> items;
  if (!ReadList(rd, v, count, items, what)) {
    list.clear();
    return;
  }
  list.clear();
  list.reserve(items.size());
  for (const auto& item : items) list.push_back(convert(item));
}

double RealItem(const std::string& s) {
  double x = ParseCmdReal(s);
  return Finite(x) ? x : 0.0;
}

void ReadBadTraces(CmdReader& rd, Info& in, std::string& v) {
  int count = int(std::min<long>(in.num_bad, 0x7fffffff));
  ReadNumberList(rd, v, count, in.bad_traces, "bad", [](const std::string& s) { return long(ParseCmdInt(s)); });
  in.num_bad = count;
}

void ReadGainList(CmdReader& rd, int& count, std::vector<double>& list, std::string& v, const char* what) {
  if (count < 2) return;
  ReadNumberList(rd, v, count, list, what, RealItem);
}

void ReadWiggles(CmdReader& rd, Info& in, std::string& v) {
  std::vector<double> positions;
  ReadNumberList(rd, v, in.num_wiggles, positions, "wiggles", RealItem);
  in.wiggle_traceval.clear();
  for (double x : positions) in.wiggle_traceval.push_back({x, 0.0});
}

// The layer lists have num_layers entries from the moment num_layers is read.
void SetNumLayers(Info& in, const std::string& v) {
  int n = ParseCmdInt(v);
  if (n >= 0 && n <= kRadscopeMaxLayers) {
    in.num_layers = n;
    in.layer_rdp.assign(size_t(n), 0.0);
    in.layer_mode.assign(size_t(n), 0);
    in.layer_val.assign(size_t(n), INVALID_VALUE);
  }
  CmdTraceInt(P(), "num_layers", in.num_layers);
}

// A short layer list leaves the model without layers.
void DropLayers(Info& in) {
  in.num_layers = 0;
  in.layer_rdp.clear();
  in.layer_mode.clear();
  in.layer_val.clear();
}

void ReadLayerReals(CmdReader& rd, Info& in, std::string& v, std::vector<double>& list, int count,
                    const char* what) {
  if (count <= 0) return;
  std::vector<std::string> items;
  if (!ReadList(rd, v, count, items, what)) {
    DropLayers(in);
    return;
  }
  for (size_t i = 0; i < items.size() && i < list.size(); ++i) list[i] = RealItem(items[i]);
}

// A layer mode: a number, or a quoted word holding D (1), else E (2), else
// I (3); 0 for a quoted word with none of these letters (skipped).
int LayerModeItem(const std::string& s) {
  if (s.find('"') == std::string::npos) return ParseCmdInt(s);
  std::string u = UpperCopy(s);
  if (u.find('D') != std::string::npos) return kLayerDepth;
  if (u.find('E') != std::string::npos) return kLayerElevation;
  if (u.find('I') != std::string::npos) return kLayerInfinite;
  return 0;
}

// Layer modes may be quoted words; a word that names no mode is skipped and
// does not count.  The list ends like every list (count reached, a line
// holding '=', or the end of the file).
void ReadLayerModes(CmdReader& rd, Info& in, std::string& v) {
  if (in.num_layers <= 0) return;
  std::vector<int> modes;
  auto take = [&](std::string_view text) {
    for (auto& item : SplitCmdItems(text)) {
      if (int(modes.size()) >= in.num_layers) break;
      bool quoted = item.find('"') != std::string::npos;
      int m = LayerModeItem(item);
      if (quoted && m == 0) continue;
      modes.push_back(m);
    }
  };
  std::string first = v;
  take(TrimStr(first));
  std::string line;
  while (int(modes.size()) < in.num_layers && rd.NextLine(line)) {
    if (line.find('=') != std::string::npos) {
      rd.UnreadLine(std::move(line));
      break;
    }
    take(TrimStr(line));
  }
  if (int(modes.size()) < in.num_layers) {
    if (DebugMode()) std::printf("\nlayer_mode_found < num_layers\n");
    DropLayers(in);
    return;
  }
  in.layer_mode = modes;
}

// ---------------------------------------------------------------- texts
// A caption: the quoted text of the keyword's line and of each following
// caption line, each ended by a line feed, up to kRadscopeCaptionMax
// characters.  A following line continues the caption when it holds no '='
// or a double quote comes before its '='; otherwise it ends the caption
// and is read as the next setting.
void ReadCaption(CmdReader& rd, Info& in, std::string& v) {
  std::string part;
  if (!ParseCmdString(v, part) || part.empty()) return;
  std::string text;
  auto add = [&](std::string_view piece) {
    std::string s(piece);
    s += '\n';
    size_t room = kRadscopeCaptionMax - text.size();
    if (s.size() > room) s.resize(room);
    text += s;
  };
  add(part);
  std::string line;
  while (rd.NextLine(line)) {
    size_t eq = line.find('=');
    size_t quote = line.find('"');
    if (eq != std::string::npos && (quote == std::string::npos || quote > eq)) {
      rd.UnreadLine(std::move(line));
      break;
    }
    if (ParseCmdString(line, part)) add(part);
  }
  in.captions = text;
  CmdTraceText(P(), "caption", in.captions);
}

// ---------------------------------------------------------------- special values
void SetInstAttribute(const std::string& v, int& s, int other, const char* name) {
  int on = ParseCmdBool(v);
  s = other ? 0 : on;
  CmdTraceInt(P(), name, s);
}

void SetHorizMode(const std::string& v, int& s) {
  if (v.find('"') != std::string::npos) {
    std::string text;
    if (ParseCmdString(v, text, true)) {
      if (text.find('X') != std::string::npos)
        s = kHorizX;
      else if (text.find('Y') != std::string::npos)
        s = kHorizY;
      else if (text.find('T') != std::string::npos)
        s = kHorizTraverse;
    }
  } else {
    int n = ParseCmdInt(v);
    if (n >= 1 && n <= 3) s = n;
  }
  CmdTraceInt(P(), "horiz_mode", s);
}

void SetDataName(const CmdReader& rd, Info& in, const std::string& v) {
  std::string text;
  if (ParseCmdString(v, text)) {
    in.dat_infilename = text;
    // The HD name goes with the data name; another file has none.
    in.inf_infilename = UpperCopy(text).find(".DT1") != std::string::npos ? CompanionHdName(text) : "";
  }
  CmdTraceText(rd.program, "data file", in.dat_infilename);
  if (!in.inf_infilename.empty()) CmdTraceText(rd.program, "info file", in.inf_infilename);
}

void SetOutputName(const std::string& v, std::string& s, int& save, const char* name) {
  std::string text;
  if (ParseCmdString(v, text)) {
    s = text;
    save = s.empty() ? 0 : 1;
  }
  CmdTraceText(P(), name, s);
}

void SetDebug(const std::string& v) {
  RadscopeRun& run = RadscopeRunState();
  if (run.debug_fixed) return;
  FrameSetDebug(ParseCmdBool(v));
  run.debug_fixed = true;
}

void SetBatch(const std::string& v) {
  if (RadscopeRunState().batch_fixed) return;
  FrameSetBatch(ParseCmdBool(v));
}

bool IsDataType(int t) {
  switch (t) {
    case 1: case -1: case 2: case -2: case 3: case -3: case -5: case -6: case 4: case 8: return true;
    default: return false;
  }
}

#define KW(name, kind, ...) {name, [](CmdReader& rd, Info& in, std::string& v) { (void)rd; (void)in; (void)v; __VA_ARGS__; }, kind}
// The same with the range of numbers the keyword accepts.
#define KWR(name, kind, range, ...) \
  {name, [](CmdReader& rd, Info& in, std::string& v) { (void)rd; (void)in; (void)v; __VA_ARGS__; }, kind, range}

const CmdKeyword<Info> kDataKeywords[] = {
    KW("data_infilename", K::kString, SetDataName(rd, in, v)),
    KW("lbl_infilename", K::kString, SetName(rd, v, in.lbl_infilename, "lbl_infilename")),
    KW("mrk_infilename", K::kString, SetName(rd, v, in.mrk_infilename, "mrk_infilename")),
    KW("xyz_infilename", K::kString, SetName(rd, v, in.xyz_infilename, "xyz_infilename")),
    KW("next_cmd_filename", K::kString, SetName(rd, v, in.next_cmd_filename, "next_cmd_filename")),
    KW("other_format", K::kBool, if (ParseCmdBool(v)) in.input_format = 4; CmdTraceInt(P(), "input_format", in.input_format)),
    KW("file_header_bytes", K::kInt, SetInt(v, in.file_header_bytes, "file_header_bytes", kPositive)),
    KW("trace_header_bytes", K::kInt, SetInt(v, in.trace_header_bytes, "trace_header_bytes", kPositive)),
    KW("samples_per_trace", K::kInt, SetLong(v, in.total_samps, "samples_per_trace", kNonNegative)),
    KW("total_time", K::kReal, SetReal(v, in.total_time, "total_time", kPositive)),
    KW("input_datatype", K::kInt, { int t = ParseCmdInt(v); in.input_datatype = IsDataType(t) ? t : 0; CmdTraceInt(P(), "input_datatype", in.input_datatype); }),
    KW("max_data_val", K::kReal, SetReal(v, in.max_data_val, "max_data_val", kAny)),
    KW("min_data_val", K::kReal, SetReal(v, in.min_data_val, "min_data_val", kAny)),
    KW("row_by_row", K::kBool, SetSwitchOnOnly(v, in.row_by_row, "row_by_row")),
    KW("channel", K::kInt, { int n = ParseCmdInt(v); if (n > 0) in.channel = n - 1; CmdTraceInt(P(), "channel", in.channel); }),
    KW("first_trace", K::kInt, SetLong(v, in.first_trace, "first_trace", kNonNegative)),
    KW("last_trace", K::kInt, SetLong(v, in.last_trace, "last_trace", kNonNegative)),
    KW("skip_traces", K::kInt, SetLong(v, in.skip_traces, "skip_traces", kNonNegative)),
    KW("first_samp", K::kInt, SetLong(v, in.first_samp, "first_samp", kNonNegative)),
    KW("last_samp", K::kInt, SetLong(v, in.last_samp, "last_samp", kNonNegative)),
    KW("lock_first_samp", K::kBool, SetSwitch(v, in.lock_first_samp, "lock_first_samp")),
    KW("first_trace_time", K::kRealOrInvalid, SetRealOrInvalid(v, in.first_trace_time, "first_trace_time", kNonNegative)),
    KW("last_trace_time", K::kRealOrInvalid, SetRealOrInvalid(v, in.last_trace_time, "last_trace_time", kNonNegative)),
    KW("first_samp_time", K::kRealOrInvalid, SetRealOrInvalid(v, in.first_samp_time, "first_samp_time", kAny)),
    KW("last_samp_time", K::kRealOrInvalid, SetRealOrInvalid(v, in.last_samp_time, "last_samp_time", kAny)),
    KW("trace_per_sec", K::kRealOrInvalid, SetRealOrInvalid(v, in.trace_per_sec, "trace_per_sec", kNonNegative)),
    KW("num_bad", K::kInt, SetLong(v, in.num_bad, "num_bad", kNonNegative)),
    KW("bad_traces[]", K::kAny, ReadBadTraces(rd, in, v)),
    KWR("show_markers", K::kInt, CmdIntRange(-kMaxMarkerLength, kMaxMarkerLength),
        SetInt(v, in.show_markers, "show_markers", kAny)),
    KW("show_marker_width", K::kInt, SetInt(v, in.show_marker_width, "show_marker_width", kPositive)),
    KW("coord_mode", K::kInt, SetInt(v, in.coord_mode, "coord_mode", kPositive)),
    KW("horiz_mode", K::kAny, SetHorizMode(v, in.horiz_mode)),
    KW("horiz_start", K::kRealOrInvalid, SetRealOrInvalid(v, in.horiz_start, "horiz_start", kAny)),
    KW("horiz_stop", K::kRealOrInvalid, SetRealOrInvalid(v, in.horiz_stop, "horiz_stop", kAny)),
    KW("num_layers", K::kInt, SetNumLayers(in, v)),
    KW("layer_rdp[]", K::kAny, ReadLayerReals(rd, in, v, in.layer_rdp, in.num_layers, "layer_rdp")),
    KW("layer_mode[]", K::kAny, ReadLayerModes(rd, in, v)),
    KW("layer_val[]", K::kAny, ReadLayerReals(rd, in, v, in.layer_val, in.num_layers - 1, "layer_val")),
    // Tick marks come from the MRK and XYZ files or the file's positions;
    // these lists have no count of their own and are read as nothing.
    KW("tick_tracenum[]", K::kAny, {}),
    KW("tick_xyz[][]", K::kAny, {}),
    KW("range", K::kInt, SetInt(v, in.range, "range", kNonNegative)),
    KW("epc_threshold", K::kInt, SetInt(v, in.epc_threshold, "epc_threshold", [](int n) { return n >= 0 && n <= 255; })),
    KW("epc_contrast", K::kInt, SetInt(v, in.epc_contrast, "epc_contrast", [](int n) { return n >= 0 && n <= 255; })),
    KW("epc_gain", K::kRealOrInvalid, SetRealOrInvalid(v, in.epc_gain, "epc_gain", kPositive)),
    KW("epc_sign", K::kInt, { int n = ParseCmdInt(v); in.epc_sign = n > 0 ? 1 : n < 0 ? -1 : 0; CmdTraceInt(P(), "epc_sign", in.epc_sign); }),
    KW("change_gain", K::kBool, SetSwitchOnOnly(v, in.change_gain, "change_gain")),
    KW("num_gain_off", K::kInt, SetInt(v, in.num_gain_off, "num_gain_off", [](int n) { return n == 0 || n >= 2; })),
    KW("num_gain_on", K::kInt, SetInt(v, in.num_gain_on, "num_gain_on", [](int n) { return n == 0 || n >= 2; })),
    KW("gain_off[]", K::kAny, ReadGainList(rd, in.num_gain_off, in.gain_off, v, "gain_off")),
    KW("gain_on[]", K::kAny, ReadGainList(rd, in.num_gain_on, in.gain_on, v, "gain_on")),
    KW("background", K::kBool, SetSwitch(v, in.background, "background")),
    KW("abs_val", K::kBool, SetSwitch(v, in.abs_val, "abs_val")),
    KW("square", K::kBool, SetSwitch(v, in.square, "square")),
    KW("inst_amp", K::kBool, SetInstAttribute(v, in.inst_amp, in.inst_pow, "inst_amp")),
    KW("inst_pow", K::kBool, SetInstAttribute(v, in.inst_pow, in.inst_amp, "inst_pow")),
    KW("envelope", K::kBool, SetSwitch(v, in.envelope, "envelope")),
    KW("stretch", K::kInt, { in.stretch = std::clamp(ParseCmdInt(v), 0, 99); CmdTraceInt(P(), "stretch", in.stretch); }),
    KW("local_offset", K::kReal, SetReal(v, in.local_offset, "local_offset", [](double x) { return x >= 0 && x <= 127.5; })),
    KW("local_change", K::kReal, SetReal(v, in.local_change, "local_change", kAny)),
    KW("brightness", K::kInt, SetInt(v, in.brightness, "brightness", [](int n) { return n >= -128 && n <= 128; })),
    KW("negative", K::kBool, SetSwitch(v, in.negative, "negative")),
    KW("display_wiggle", K::kBool, SetSwitchOnOnly(v, in.display_wiggle, "display_wiggle")),
    KW("num_wiggles", K::kInt, SetInt(v, in.num_wiggles, "num_wiggles", kNonNegative)),
    KW("wiggle_traceval[]", K::kAny, ReadWiggles(rd, in, v)),
    KW("wiggle_color", K::kInt, { int n = ParseCmdInt(v); in.wiggle_color = (n < 0 || n > 255) ? -1 : n; CmdTraceInt(P(), "wiggle_color", in.wiggle_color); }),
    KW("wiggle_fill", K::kInt, SetInt(v, in.wiggle_fill, "wiggle_fill", kAny)),
    KW("wiggle_width", K::kReal, { double x = ParseCmdReal(v); if (Finite(x)) in.wiggle_width = std::clamp(x, 0.001, 100.0); CmdTraceReal(P(), "wiggle_width", in.wiggle_width); }),
    KW("wiggle_clip", K::kReal, { double x = ParseCmdReal(v); if (Finite(x)) in.wiggle_clip = std::clamp(x, 0.001, 100.0); CmdTraceReal(P(), "wiggle_clip", in.wiggle_clip); }),
    KW("plot_hyperbola", K::kBool, SetSwitch(v, in.plot_hyperbola, "plot_hyperbola")),
    KW("ant_sep", K::kReal, SetReal(v, in.ant_sep, "ant_sep", kNonNegative)),
    KW("obj_depth", K::kReal, SetReal(v, in.obj_depth, "obj_depth", kNonNegative)),
    KW("obj_radius", K::kReal, SetReal(v, in.obj_radius, "obj_radius", kNonNegative)),
    KW("obj_loc", K::kReal, SetReal(v, in.obj_loc, "obj_loc", kAny)),
    KW("hyp_vel", K::kReal, SetReal(v, in.hyp_vel, "hyp_vel", [](double x) { return x >= 0.01 && x <= 0.3; })),
    KW("hyp_color", K::kInt, SetInt(v, in.hyp_color, "hyp_color", [](int n) { return n >= 0 && n <= 255; })),
    KW("debug", K::kBool, SetDebug(v)),
    KW("batch", K::kBool, SetBatch(v)),
    KW("display_all", K::kBool, SetSwitch(v, in.display_all, "display_all")),
    KW("display_none", K::kBool, SetSwitch(v, in.display_none, "display_none")),
    // Page, overlay lines.
    KW("title", K::kString, SetText(v, in.title, kRadscopeTitleMax, "title")),
    KW("video_mode", K::kInt, SetInt(v, in.video_mode, "video_mode", kPositive)),
    KW("portrait", K::kBool, SetSwitch(v, in.portrait, "portrait")),
    KW("use_11x17", K::kBool, SetSwitch(v, in.use_11x17, "use_11x17")),
    KW("use_designjet750", K::kBool, SetSwitchOnOnly(v, in.use_designjet750, "use_designjet750")),
    KW("hp_x", K::kReal, SetReal(v, in.hp_x, "hp_x", kAny)),
    KW("hp_y", K::kReal, SetReal(v, in.hp_y, "hp_y", kAny)),
    KW("hp_xoff", K::kReal, SetReal(v, in.hp_xoff, "hp_xoff", kAny)),
    KW("hp_yoff", K::kReal, SetReal(v, in.hp_yoff, "hp_yoff", kAny)),
    KW("vx1", K::kReal, SetReal(v, in.vx1, "vx1", kNonNegative)),
    KW("vx2", K::kReal, SetReal(v, in.vx2, "vx2", kNonNegative)),
    KW("vy1", K::kReal, SetReal(v, in.vy1, "vy1", kNonNegative)),
    KW("vy2", K::kReal, SetReal(v, in.vy2, "vy2", kNonNegative)),
    KW("left", K::kRealOrInvalid, SetRealOrInvalid(v, in.left, "left", kAny)),
    KW("right", K::kRealOrInvalid, SetRealOrInvalid(v, in.right, "right", kAny)),
    KW("bottom", K::kRealOrInvalid, SetRealOrInvalid(v, in.bottom, "bottom", kAny)),
    KW("top", K::kRealOrInvalid, SetRealOrInvalid(v, in.top, "top", kAny)),
    KW("vert_exag", K::kRealOrInvalid, SetRealOrInvalid(v, in.vert_exag, "vert_exag", kPositive)),
    KW("pk_select_font", K::kString, { std::string t; if (ParseCmdString(v, t)) { t = t.substr(0, 11); for (char& c : t) c = char(std::tolower((unsigned char)c)); in.pk_select_font = t; } CmdTraceText(P(), "pk_select_font", in.pk_select_font); }),
    KW("eps_select_font", K::kString, { std::string t; if (ParseCmdString(v, t)) in.eps_select_font = t.substr(0, 51); CmdTraceText(P(), "eps_select_font", in.eps_select_font); }),
    KW("eps_outfilename", K::kString, SetOutputName(v, in.eps_outfilename, in.save_eps, "eps_outfilename")),
    KW("pcx_outfilename", K::kString, SetOutputName(v, in.pcx_outfilename, in.save_pcx, "pcx_outfilename")),
    KW("eps_copies", K::kInt, SetInt(v, in.eps_copies, "eps_copies", kPositive)),
    KW("caption", K::kString, ReadCaption(rd, in, v)),
    KW("caption_font_size", K::kInt, SetInt(v, in.caption_font_size, "caption_font_size", kPositive)),
    KW("caption_left_edge", K::kReal, SetReal(v, in.caption_left_edge, "caption_left_edge", kAny)),
    KW("caption_bottom_edge", K::kReal, SetReal(v, in.caption_bottom_edge, "caption_bottom_edge", kAny)),
    KW("caption_long_edge", K::kBool, SetSwitch(v, in.caption_long_edge, "caption_long_edge")),
    KW("pagenum", K::kString, SetText(v, in.pagenum, kRadscopePagenumMax, "pagenum")),
    KW("pagenum_font_size", K::kInt, SetInt(v, in.pagenum_font_size, "pagenum_font_size", kPositive)),
    KW("pagenum_left_edge", K::kReal, SetReal(v, in.pagenum_left_edge, "pagenum_left_edge", kAny)),
    KW("pagenum_bottom_edge", K::kReal, SetReal(v, in.pagenum_bottom_edge, "pagenum_bottom_edge", kAny)),
    KW("add_hlines", K::kBool, SetSwitchOnOnly(v, in.add_hlines, "add_hlines")),
    KW("hline_start", K::kReal, SetReal(v, in.hline_start, "hline_start", kAny)),
    KW("hline_int", K::kReal, SetReal(v, in.hline_int, "hline_int", kAny)),
    KW("hline_stop", K::kReal, SetReal(v, in.hline_stop, "hline_stop", kAny)),
    KW("hline_style", K::kInt, SetInt(v, in.hline_style, "hline_style", [](int n) { return n >= 0 && n <= 7; })),
    KW("add_vlines", K::kBool, SetSwitchOnOnly(v, in.add_vlines, "add_vlines")),
    KW("vline_start", K::kReal, SetReal(v, in.vline_start, "vline_start", kAny)),
    KW("vline_int", K::kReal, SetReal(v, in.vline_int, "vline_int", kAny)),
    KW("vline_stop", K::kReal, SetReal(v, in.vline_stop, "vline_stop", kAny)),
    KW("vline_style", K::kInt, SetInt(v, in.vline_style, "vline_style", [](int n) { return n >= 0 && n <= 7; })),
};
#undef KW
#undef KWR

// ---------------------------------------------------------------- axes
// The 17 keywords of one axis, for the side whose block is `Side`.
template <AxisInfo InfoStruct::*Side>
struct AxisKeywords {
  static AxisInfo& A(Info& in) { return in.*Side; }
  static void Title(CmdReader&, Info& in, std::string& v) { SetText(v, A(in).title, kRadscopeTitleMax, "axis title"); }
  static void TitleOffset(CmdReader&, Info& in, std::string& v) { SetReal(v, A(in).title_offset, "title_offset", kAny); }
  static void TitleSize(CmdReader&, Info& in, std::string& v) { SetReal(v, A(in).title_size, "title_size", kPositive); }
  static void Max(CmdReader&, Info& in, std::string& v) { SetRealOrInvalid(v, A(in).max, "max", kAny); }
  static void Min(CmdReader&, Info& in, std::string& v) { SetRealOrInvalid(v, A(in).min, "min", kAny); }
  static void TickShow(CmdReader&, Info& in, std::string& v) { SetSwitch(v, A(in).tick_show, "tick_show"); }
  static void TickStart(CmdReader&, Info& in, std::string& v) { SetRealOrInvalid(v, A(in).tick_start, "tick_start", kAny); }
  static void TickInt(CmdReader&, Info& in, std::string& v) { SetRealOrInvalid(v, A(in).tick_int, "tick_int", kAny); }
  static void TickNum(CmdReader&, Info& in, std::string& v) { SetInt(v, A(in).tick_num, "tick_num", kAny); }
  static void TickAno(CmdReader&, Info& in, std::string& v) { SetSwitch(v, A(in).tick_ano, "tick_ano"); }
  static void TickSkip(CmdReader&, Info& in, std::string& v) { SetInt(v, A(in).tick_skip, "tick_skip", kNonNegative); }
  static void TickMidSkip(CmdReader&, Info& in, std::string& v) { SetInt(v, A(in).tick_mid_skip, "tick_mid_skip", kAny); }
  static void TickAbsMin(CmdReader&, Info& in, std::string& v) { SetRealOrInvalid(v, A(in).tick_abs_min, "tick_abs_min", kAny); }
  static void TickAbsMax(CmdReader&, Info& in, std::string& v) { SetRealOrInvalid(v, A(in).tick_abs_max, "tick_abs_max", kAny); }
  static void AnoSize(CmdReader&, Info& in, std::string& v) { SetReal(v, A(in).ano_size, "ano_size", kPositive); }
  static void AnoLeft(CmdReader&, Info& in, std::string& v) {
    A(in).ano_left = std::clamp(ParseCmdInt(v), -6, 6);
    CmdTraceInt(P(), "ano_left", A(in).ano_left);
  }
  static void AnoRight(CmdReader&, Info& in, std::string& v) {
    A(in).ano_right = std::min(ParseCmdInt(v), 3);
    CmdTraceInt(P(), "ano_right", A(in).ano_right);
  }
};

struct AxisSuffix {
  const char* suffix;
  K kind;
  CmdRange range = {};
};
// Tick counts and skips: far more than an axis draws (so every count still
// takes one more without overflow).
constexpr CmdRange kTickCounts = CmdIntRange(-1000000, 1000000);
constexpr AxisSuffix kAxisSuffixes[17] = {
    {"title", K::kString},        {"title_offset", K::kReal},        {"title_size", K::kReal},
    {"max", K::kRealOrInvalid},   {"min", K::kRealOrInvalid},        {"tick_show", K::kBool},
    {"tick_start", K::kRealOrInvalid}, {"tick_int", K::kRealOrInvalid}, {"tick_num", K::kInt, kTickCounts},
    {"tick_ano", K::kBool},       {"tick_skip", K::kInt, kTickCounts}, {"tick_mid_skip", K::kInt, kTickCounts},
    {"tick_abs_min", K::kRealOrInvalid}, {"tick_abs_max", K::kRealOrInvalid}, {"ano_size", K::kReal},
    {"ano_left", K::kInt},        {"ano_right", K::kInt},
};

template <AxisInfo InfoStruct::*Side>
void AddAxis(const char* prefix, std::vector<std::string>& names, std::vector<Handler>& handlers,
             std::vector<K>& kinds, std::vector<CmdRange>& ranges) {
  using A = AxisKeywords<Side>;
  const Handler h[17] = {A::Title,     A::TitleOffset, A::TitleSize,  A::Max,        A::Min,      A::TickShow,
                         A::TickStart, A::TickInt,     A::TickNum,    A::TickAno,    A::TickSkip, A::TickMidSkip,
                         A::TickAbsMin, A::TickAbsMax, A::AnoSize,    A::AnoLeft,    A::AnoRight};
  for (int i = 0; i < 17; ++i) {
    names.push_back(std::string(prefix) + kAxisSuffixes[i].suffix);
    handlers.push_back(h[i]);
    kinds.push_back(kAxisSuffixes[i].kind);
    ranges.push_back(kAxisSuffixes[i].range);
  }
}

// The whole table, built once: the data and page keywords, then the four axes.
struct KeywordTableStore {
  std::vector<std::string> axis_names;
  std::vector<CmdKeyword<Info>> table;
  KeywordTableStore() {
    std::vector<Handler> h;
    std::vector<K> k;
    std::vector<CmdRange> r;
    AddAxis<&InfoStruct::laxis>("laxis_", axis_names, h, k, r);
    AddAxis<&InfoStruct::raxis>("raxis_", axis_names, h, k, r);
    AddAxis<&InfoStruct::taxis>("taxis_", axis_names, h, k, r);
    AddAxis<&InfoStruct::baxis>("baxis_", axis_names, h, k, r);
    table.assign(std::begin(kDataKeywords), std::end(kDataKeywords));
    for (size_t i = 0; i < h.size(); ++i) table.push_back({axis_names[i].c_str(), h[i], k[i], r[i]});
  }
};

const std::vector<CmdKeyword<Info>>& KeywordTable() {
  static const KeywordTableStore store;
  return store.table;
}

void TraceSetting(int, const std::string&, const std::string& value) { std::printf("cp = %s\n", value.c_str()); }

}  // namespace

size_t RadscopeKeywordCount() { return KeywordTable().size(); }

int GetCmdFileArgs(InfoStruct* InfoPtr) {
  Info& in = *InfoPtr;
  CmdReader reader;
  reader.frame = &ProgramFrame();
  reader.program = &kRadscopeProgram;
  std::string name = in.cmd_filename;
  if (!reader.Open(name)) return 2;
  // The data file this file names (not one an earlier file named).
  std::string before = in.dat_infilename;
  in.dat_infilename.clear();
  const auto& table = KeywordTable();
  RunCmdSettings<Info>(reader, std::span<const CmdKeyword<Info>>(table.data(), table.size()), in, TraceSetting);
  reader.Close();
  if (DebugMode()) FrameSetBatch(0);
  if (in.dat_infilename.empty()) {
    in.dat_infilename = before;
    return 3;
  }
  return 0;
}

std::vector<std::string> RadscopeKeywordNames() {
  std::vector<std::string> names;
  for (const auto& keyword : KeywordTable()) names.emplace_back(keyword.name);
  return names;
}
