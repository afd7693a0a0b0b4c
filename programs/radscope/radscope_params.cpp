// RADSCOPE's parameters: the program description, the usage text and the
// command-file reader.
#include "radscope_params.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "cmd_files.h"
#include "cmd_reader.h"
#include "platform.h"

// The program's description, filled field by field inside a lambda that is called once, so the
// object can stay const. The trace calls and the usage text read it through P().
const CmdProgram kRadscopeProgram = [] {
  CmdProgram p;
  p.name = "RADSCOPE";
  p.version = "2.11.06.01";
  p.revision_date = "November 6, 2001";
  p.revision_time = "15:49:40";
  p.log_name = "RADSCOPE.LOG";
  p.fallback_log_name = "C:\\RADSCOPE.LOG";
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

// Prints a blank line, then passes the usage lines to FramePrintUsage along with the description.
// The second usage line is the description's own credit text, not a literal.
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
// Gives the handlers below a pointer to the description for their trace calls, so no handler has
// to name the global itself.
const CmdProgram* P() { return &kRadscopeProgram; }

// ---------------------------------------------------------------- values
// The checks of the setters (lib/cmdframe's checked setters store a value
// only when it passes its check and is a finite number).
constexpr CmdRange kPositive = kCmdPositive;
// Passed to the checked setters. A value outside its range, or one that is not a finite number,
// leaves the field as it was.
constexpr CmdRange kNonNegative = kCmdNonNegative;
// Used by epc_threshold, epc_contrast and hyp_color.
constexpr CmdRange kColourIndex = CmdIntRange(0, 255);
// Both ends count, so 0 to 7 gives the line keywords eight styles.
constexpr CmdRange kLineStyle = CmdIntRange(0, 7);
// The range hyp_vel must fall in. Any other velocity is refused and the previous value stays.
constexpr CmdRange kVelocity{0.01, 0.3};

// A quoted text up to `max_len` characters; an empty text is ignored.
void SetText(const std::string& v, std::string& s, size_t max_len, const char* name) {
  // A failed parse or an empty quoted text keeps the earlier value, so "" can never clear a title.
  // A longer text is cut: with max_len 5, "abcdefg" becomes "abcde". The trace always shows the
  // value kept.
  std::string text;
  if (ParseCmdString(v, text) && !text.empty()) s = text.substr(0, max_len);
  CmdTraceText(P(), name, s);
}

// ---------------------------------------------------------------- lists
// Reads a list of `count` items; a short list drops the list and its count.
bool ReadList(CmdReader& rd, const std::string& v, int& count, std::vector<std::string>& items,
              const char* what) {
  // A zero or negative count reads no lines and returns false. Callers then clear their list.
  if (count <= 0) return false;
  // Saved before ReadCmdList moves the reader on. This way the short-list message points at the
  // keyword's own line, not at the line where reading stopped.
  const int list_line = rd.line_number;
  if (!ReadCmdList(rd, v, count, items)) {
    RefuseCmdShortList(rd, list_line, FormatText("num_%s = %d", what, count), items);
    if (DebugMode()) std::printf("\n%s_found < num_%s\n", what, what);
    // The count is zeroed together with the list, so the two never disagree after a short list.
    count = 0;
    return false;
  }
  return true;
}

// Reads the items as text through ReadList, then converts each one with `convert`. Any failure,
// including a zero count, leaves `list` empty.
template <class T, class Convert>
void ReadNumberList(CmdReader& rd, const std::string& v, int& count, std::vector<T>& list, const char* what,
                    Convert convert) {
  std::vector<std::string> items;
  // Clears the list on failure. This covers a count of zero or less as well as a short list.
  if (!ReadList(rd, v, count, items, what)) {
    list.clear();
    return;
  }
  list.clear();
  list.reserve(items.size());
  for (const auto& item : items) list.push_back(convert(item));
}

void ReadBadTraces(CmdReader& rd, Info& in, std::string& v) {
  // num_bad is a long, but the list reader counts in int, so the count is capped at INT_MAX first.
  // A negative count stays negative: nothing is read, bad_traces is cleared and num_bad is written
  // back unchanged. With num_bad 3 and only two items, both bad_traces and num_bad end up empty
  // and 0.
  int count = int(std::min<long>(in.num_bad, 0x7fffffff));
  ReadNumberList(rd, v, count, in.bad_traces, "bad", [](const std::string& s) { return long(ParseCmdInt(s)); });
  in.num_bad = count;
}

// Reads a list of `count` reals into `values`: a short list drops the list
// and its count (false); a refused one leaves both as they were (false).
// `count_setting` tells what the count asks for ("num_wiggles = 3").
bool ReadRealList(CmdReader& rd, const std::string& v, int& count, std::vector<double>& values, const char* what,
                  const std::string& count_setting) {
  // Three outcomes. Complete returns true. Short zeroes `count`, clears `values` and returns
  // false. Refused returns false and leaves both untouched. A caller tells the two false cases
  // apart by checking whether `count` is still positive.
  if (count <= 0) return false;
  switch (ReadCmdRealList(rd, v, count, values, count_setting)) {
    case CmdListRead::kComplete: return true;
    case CmdListRead::kShort:
      if (DebugMode()) std::printf("\n%s_found < num_%s\n", what, what);
      count = 0;
      values.clear();
      return false;
    // A refused list leaves both the count and the values as they were.
    case CmdListRead::kRefused: break;
  }
  return false;
}

void ReadGainList(CmdReader& rd, int& count, std::vector<double>& list, std::string& v, const char* what) {
  // A gain list needs at least two points. A count of 0 (no gain) reads nothing and keeps the old
  // list.
  if (count < 2) return;
  // The count setting named in messages reads, for example, "num_gain_on = 3".
  ReadRealList(rd, v, count, list, what, FormatText("num_%s = %d", what, count));
}

void ReadWiggles(CmdReader& rd, Info& in, std::string& v) {
  std::vector<double> positions;
  // False with num_wiggles still positive means the list was refused, so the old positions stay.
  // False with num_wiggles at 0 (no count, or a short list) falls through and clears
  // wiggle_traceval.
  if (!ReadRealList(rd, v, in.num_wiggles, positions, "wiggles", FormatText("num_wiggles = %d", in.num_wiggles)) &&
      in.num_wiggles > 0)
    return;  // refused
  in.wiggle_traceval.clear();
  // Each position becomes a pair whose second member starts at 0.0.
  for (double x : positions) in.wiggle_traceval.push_back({x, 0.0});
}

// The layer lists have num_layers entries from the moment num_layers is read.
void SetNumLayers(Info& in, const std::string& v) {
  // A count inside 0..kRadscopeMaxLayers resizes all three layer lists to n with their defaults:
  // depth 0.0, mode 0, value INVALID_VALUE. Any layer lists read earlier are therefore discarded,
  // so num_layers has to come before them. A count outside the range changes nothing.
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
  // Clears the count and all three lists together, so later steps never see lists of a different
  // length than num_layers.
  in.num_layers = 0;
  in.layer_rdp.clear();
  in.layer_mode.clear();
  in.layer_val.clear();
}

void ReadLayerReals(CmdReader& rd, Info& in, std::string& v, std::vector<double>& list, int count,
                    const char* what) {
  // layer_val passes num_layers - 1, so a model of one layer reads no values.
  if (count <= 0) return;
  std::vector<double> values;
  // When the count differs from num_layers, the message says so. With num_layers 3 and layer_val,
  // it reads "num_layers = 3 asks for 2 values".
  const std::string count_setting = count == in.num_layers
                                        ? FormatText("num_layers = %d", in.num_layers)
                                        : FormatText("num_layers = %d asks for %d values", in.num_layers, count);
  if (!ReadRealList(rd, v, count, values, what, count_setting)) {
    // Only a short list zeroes `count` in ReadRealList. A refused list leaves `count` positive and
    // keeps the layers.
    if (count == 0) DropLayers(in);  // a short list; a refused one leaves the layers
    return;
  }
  // Copies into the list SetNumLayers sized, stopping at the shorter of the two. With three
  // layers, layer_val reads two values, so its third entry stays INVALID_VALUE.
  for (size_t i = 0; i < values.size() && i < list.size(); ++i) list[i] = values[i];
}

// A layer mode: a number, or a quoted word holding D (1), else E (2), else
// I (3); 0 for a quoted word with none of these letters (skipped).
int LayerModeItem(const std::string& s) {
  // An item with no double quote is read as a number, whatever its value.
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
  // Without layers there are no modes to read, and the list lines are left alone.
  if (in.num_layers <= 0) return;
  std::vector<int> modes;
  std::vector<std::string> items;  // as written, for the message of a short list
  const int list_line = rd.line_number;
  // Takes items from one line until num_layers modes are held. Extra items on that line are
  // dropped.
  auto take = [&](std::string_view text) {
    for (auto& item : SplitCmdItems(text)) {
      if (int(modes.size()) >= in.num_layers) break;
      bool quoted = item.find('"') != std::string::npos;
      int m = LayerModeItem(item);
      // A quoted word naming no mode is skipped and not counted. An unquoted 0 is kept as a mode.
      if (quoted && m == 0) continue;
      modes.push_back(m);
      items.push_back(item);
    }
  };
  std::string first = v;
  take(TrimStr(first));
  std::string line;
  // Reads the following lines only until enough modes are held or the file ends.
  while (int(modes.size()) < in.num_layers && rd.NextLine(line)) {
    // A line holding '=' is the next setting. It is put back so the main reader handles it, and
    // the list ends there.
    if (line.find('=') != std::string::npos) {
      rd.UnreadLine(std::move(line));
      break;
    }
    // A line starting with ';' is a note. It is consumed but adds no items.
    if (TrimStr(line).starts_with(';')) continue;  // a note holds no items
    take(line);
  }
  // With too few modes, the message points at the keyword's line. The whole layer model is
  // dropped, not just the modes.
  if (int(modes.size()) < in.num_layers) {
    RefuseCmdShortList(rd, list_line, FormatText("num_layers = %d", in.num_layers), items);
    if (DebugMode()) std::printf("\nlayer_mode_found < num_layers\n");
    DropLayers(in);
    return;
  }
  // The modes replace the defaults only when the list is complete.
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
  // A missing or empty quoted text on the keyword's line ignores the caption. In that case no
  // following line is read here.
  if (!ParseCmdString(v, part) || part.empty()) return;
  std::string text;
  auto add = [&](std::string_view piece) {
    std::string s(piece);
    s += '\n';
    // The room left always fits, because `text` never grows past kRadscopeCaptionMax. With a
    // maximum of 10 and text "abc\n", the piece "defghij\n" is cut to "defghi", losing its line
    // feed. Every later piece then gets no room at all.
    size_t room = kRadscopeCaptionMax - text.size();
    if (s.size() > room) s.resize(room);
    text += s;
  };
  add(part);
  std::string line;
  while (rd.NextLine(line)) {
    size_t eq = line.find('=');
    size_t quote = line.find('"');
    // The caption ends at a line whose '=' comes before any quote, for example `title = "x"`. A
    // line such as `"a=b"` continues the caption because its quote comes first.
    if (eq != std::string::npos && (quote == std::string::npos || quote > eq)) {
      rd.UnreadLine(std::move(line));
      break;
    }
    // A continuation line that does not parse as a quoted text is consumed but adds nothing.
    if (ParseCmdString(line, part)) add(part);
  }
  // The caption replaces any caption read before.
  in.captions = text;
  CmdTraceText(P(), "caption", in.captions);
}

// ---------------------------------------------------------------- special values
void SetInstAttribute(const std::string& v, int& s, int other, const char* name) {
  // inst_amp and inst_pow exclude each other. While the other one is set, this one is forced to 0.
  // So with inst_pow on, "inst_amp = true" leaves inst_amp at 0, and the first one switched on
  // wins.
  int on = ParseCmdBool(v);
  s = other ? 0 : on;
  CmdTraceInt(P(), name, s);
}

void SetHorizMode(const std::string& v, int& s) {
  // A quoted word is tested for X, then Y, then T. A word with none of them, or one that fails to
  // parse, leaves the mode unchanged.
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
    // An unquoted number outside 1..3 is ignored.
    if (n >= 1 && n <= 3) s = n;
  }
  CmdTraceInt(P(), "horiz_mode", s);
}

void SetDataName(const CmdReader& rd, Info& in, const std::string& v) {
  std::string text;
  // A name holding a NUL is refused, and the earlier names stay.
  if (ParseCmdString(v, text) && !RefuseCmdNameWithNul(rd, text, "data_infilename")) {
    in.dat_infilename = text;
    // The HD name goes with the data name; another file has none.
    in.inf_infilename = UpperCopy(text).find(".DT1") != std::string::npos ? CompanionHdName(text) : "";
  }
  CmdTraceText(rd.program, "data file", in.dat_infilename);
  if (!in.inf_infilename.empty()) CmdTraceText(rd.program, "info file", in.inf_infilename);
}

// A refused or unparsable name changes neither the name nor its save flag.
void SetOutputName(const CmdReader& rd, const std::string& v, std::string& s, int& save, const char* name) {
  std::string text;
  if (ParseCmdString(v, text) && !RefuseCmdNameWithNul(rd, text, name)) {
    s = text;
    // The save flag follows the name, so an empty name switches saving off.
    save = s.empty() ? 0 : 1;
  }
  CmdTraceText(P(), name, s);
}

void SetDebug(const std::string& v) {
  RadscopeRun& run = RadscopeRunState();
  // Only the first debug keyword of the run counts. Once debug_fixed is set, later files and
  // override files cannot change it.
  if (run.debug_fixed) return;
  FrameSetDebug(ParseCmdBool(v));
  run.debug_fixed = true;
}

void SetBatch(const std::string& v) {
  // Unlike SetDebug, this never sets batch_fixed itself. Each batch keyword applies for as long as
  // that flag is clear.
  if (RadscopeRunState().batch_fixed) return;
  FrameSetBatch(ParseCmdBool(v));
}

// A gain count: 0 (none) or 2 points and more.
void SetGainCount(const CmdReader& rd, const std::string& v, int& count, const char* name) {
  const int n = ParseCmdInt(v);
  // A count of 1 or a negative count is refused with a warning, and the earlier count stays.
  if (n == 0 || n >= 2) count = n;
  else WarnCmdOutsideDomain(rd, v, K::kInt, " (it must be 0 or from 2 to 2147483647)");
  CmdTraceInt(P(), name, count);
}

// Builds one table entry whose handler is a lambda with no captures, so it converts to the plain
// Handler function pointer. The void casts quiet the unused parameters. The variadic tail lets a
// handler body contain commas and braces.
#define KW(name, kind, ...) {name, [](CmdReader& rd, Info& in, std::string& v) { (void)rd; (void)in; (void)v; __VA_ARGS__; }, kind}
// The same with the range of numbers the keyword accepts.
#define KWR(name, kind, range, ...) \
  {name, [](CmdReader& rd, Info& in, std::string& v) { (void)rd; (void)in; (void)v; __VA_ARGS__; }, kind, range}

// The data and page keywords, each with its value kind and, for KWR, its range. Some handlers
// change the value as they store it. channel is stored minus one. other_format only ever sets
// input_format to 4. epc_sign keeps just the sign. stretch is clamped to 0..99. A wiggle_color
// outside 0..255 becomes -1. pk_select_font is cut to 11 characters and lowered. eps_select_font
// is cut to 51 characters.
const CmdKeyword<Info> kDataKeywords[] = {
    KW("data_infilename", K::kString, SetDataName(rd, in, v)),
    KW("lbl_infilename", K::kString, SetCmdFileName(rd, v, in.lbl_infilename, std::string::npos, "lbl_infilename")),
    KW("mrk_infilename", K::kString, SetCmdFileName(rd, v, in.mrk_infilename, std::string::npos, "mrk_infilename")),
    KW("xyz_infilename", K::kString, SetCmdFileName(rd, v, in.xyz_infilename, std::string::npos, "xyz_infilename")),
    KW("next_cmd_filename", K::kString, SetCmdFileName(rd, v, in.next_cmd_filename, std::string::npos, "next_cmd_filename")),
    KW("other_format", K::kBool, if (ParseCmdBool(v)) in.input_format = 4; CmdTraceInt(P(), "input_format", in.input_format)),
    KW("file_header_bytes", K::kInt, SetCmdIntIf(rd, v, in.file_header_bytes, kPositive, "file_header_bytes")),
    KW("trace_header_bytes", K::kInt, SetCmdIntIf(rd, v, in.trace_header_bytes, kPositive, "trace_header_bytes")),
    KW("samples_per_trace", K::kInt, SetCmdLongIf(rd, v, in.total_samps, kNonNegative, "samples_per_trace")),
    KW("total_time", K::kReal, SetCmdRealIf(rd, v, in.total_time, kPositive, "total_time")),
    KW("input_datatype", K::kInt, in.input_datatype = ReadCmdSampleType(rd, v); CmdTraceInt(P(), "input_datatype", in.input_datatype)),
    KW("max_data_val", K::kReal, SetCmdRealIf(rd, v, in.max_data_val, kCmdAnyValue, "max_data_val")),
    KW("min_data_val", K::kReal, SetCmdRealIf(rd, v, in.min_data_val, kCmdAnyValue, "min_data_val")),
    KW("row_by_row", K::kBool, SetCmdSwitchOnOnly(rd, v, in.row_by_row, "row_by_row")),
    KWR("channel", K::kInt, CmdIntRange(1, INT_MAX), { in.channel = ParseCmdInt(v) - 1; CmdTraceInt(P(), "channel", in.channel); }),
    KW("first_trace", K::kInt, SetCmdLongIf(rd, v, in.first_trace, kNonNegative, "first_trace")),
    KW("last_trace", K::kInt, SetCmdLongIf(rd, v, in.last_trace, kNonNegative, "last_trace")),
    KW("skip_traces", K::kInt, SetCmdLongIf(rd, v, in.skip_traces, kNonNegative, "skip_traces")),
    KW("first_samp", K::kInt, SetCmdLongIf(rd, v, in.first_samp, kNonNegative, "first_samp")),
    KW("last_samp", K::kInt, SetCmdLongIf(rd, v, in.last_samp, kNonNegative, "last_samp")),
    KW("lock_first_samp", K::kBool, SetCmdSwitch(rd, v, in.lock_first_samp, "lock_first_samp")),
    KW("first_trace_time", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.first_trace_time, kNonNegative, "first_trace_time")),
    KW("last_trace_time", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.last_trace_time, kNonNegative, "last_trace_time")),
    KW("first_samp_time", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.first_samp_time, kCmdAnyValue, "first_samp_time")),
    KW("last_samp_time", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.last_samp_time, kCmdAnyValue, "last_samp_time")),
    KW("trace_per_sec", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.trace_per_sec, kNonNegative, "trace_per_sec")),
    KW("num_bad", K::kInt, SetCmdLongIf(rd, v, in.num_bad, kNonNegative, "num_bad")),
    KW("bad_traces[]", K::kAny, ReadBadTraces(rd, in, v)),
    KWR("show_markers", K::kInt, CmdIntRange(-kMaxMarkerLength, kMaxMarkerLength),
        SetCmdIntIf(rd, v, in.show_markers, kCmdAnyValue, "show_markers")),
    KW("show_marker_width", K::kInt, SetCmdIntIf(rd, v, in.show_marker_width, kPositive, "show_marker_width")),
    KW("coord_mode", K::kInt, SetCmdIntIf(rd, v, in.coord_mode, kPositive, "coord_mode")),
    KW("horiz_mode", K::kAny, SetHorizMode(v, in.horiz_mode)),
    KW("horiz_start", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.horiz_start, kCmdAnyValue, "horiz_start")),
    KW("horiz_stop", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.horiz_stop, kCmdAnyValue, "horiz_stop")),
    KWR("num_layers", K::kInt, CmdIntRange(0, kRadscopeMaxLayers), SetNumLayers(in, v)),
    KW("layer_rdp[]", K::kRealList, ReadLayerReals(rd, in, v, in.layer_rdp, in.num_layers, "layer_rdp")),
    KW("layer_mode[]", K::kAny, ReadLayerModes(rd, in, v)),
    KW("layer_val[]", K::kRealList, ReadLayerReals(rd, in, v, in.layer_val, in.num_layers - 1, "layer_val")),
    // Tick marks come from the MRK and XYZ files or the file's positions;
    // these lists have no count of their own and are read as nothing.
    KW("tick_tracenum[]", K::kAny, {}),
    KW("tick_xyz[][]", K::kAny, {}),
    KW("range", K::kInt, SetCmdIntIf(rd, v, in.range, kNonNegative, "range")),
    KW("epc_threshold", K::kInt, SetCmdIntIf(rd, v, in.epc_threshold, kColourIndex, "epc_threshold")),
    KW("epc_contrast", K::kInt, SetCmdIntIf(rd, v, in.epc_contrast, kColourIndex, "epc_contrast")),
    KW("epc_gain", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.epc_gain, kPositive, "epc_gain")),
    KW("epc_sign", K::kInt, { int n = ParseCmdInt(v); in.epc_sign = n > 0 ? 1 : n < 0 ? -1 : 0; CmdTraceInt(P(), "epc_sign", in.epc_sign); }),
    KW("change_gain", K::kBool, SetCmdSwitchOnOnly(rd, v, in.change_gain, "change_gain")),
    KW("num_gain_off", K::kInt, SetGainCount(rd, v, in.num_gain_off, "num_gain_off")),
    KW("num_gain_on", K::kInt, SetGainCount(rd, v, in.num_gain_on, "num_gain_on")),
    KW("gain_off[]", K::kRealList, ReadGainList(rd, in.num_gain_off, in.gain_off, v, "gain_off")),
    KW("gain_on[]", K::kRealList, ReadGainList(rd, in.num_gain_on, in.gain_on, v, "gain_on")),
    KW("background", K::kBool, SetCmdSwitch(rd, v, in.background, "background")),
    KW("abs_val", K::kBool, SetCmdSwitch(rd, v, in.abs_val, "abs_val")),
    KW("square", K::kBool, SetCmdSwitch(rd, v, in.square, "square")),
    KW("inst_amp", K::kBool, SetInstAttribute(v, in.inst_amp, in.inst_pow, "inst_amp")),
    KW("inst_pow", K::kBool, SetInstAttribute(v, in.inst_pow, in.inst_amp, "inst_pow")),
    KW("envelope", K::kBool, SetCmdSwitch(rd, v, in.envelope, "envelope")),
    KW("stretch", K::kInt, { in.stretch = std::clamp(ParseCmdInt(v), 0, 99); CmdTraceInt(P(), "stretch", in.stretch); }),
    KW("local_offset", K::kReal, SetCmdRealIf(rd, v, in.local_offset, CmdRange{0, 127.5}, "local_offset")),
    KW("local_change", K::kReal, SetCmdRealIf(rd, v, in.local_change, kCmdAnyValue, "local_change")),
    KW("brightness", K::kInt, SetCmdIntIf(rd, v, in.brightness, CmdIntRange(-128, 128), "brightness")),
    KW("negative", K::kBool, SetCmdSwitch(rd, v, in.negative, "negative")),
    KW("display_wiggle", K::kBool, SetCmdSwitchOnOnly(rd, v, in.display_wiggle, "display_wiggle")),
    KW("num_wiggles", K::kInt, SetCmdIntIf(rd, v, in.num_wiggles, kNonNegative, "num_wiggles")),
    KW("wiggle_traceval[]", K::kRealList, ReadWiggles(rd, in, v)),
    KW("wiggle_color", K::kInt, { int n = ParseCmdInt(v); in.wiggle_color = (n < 0 || n > 255) ? -1 : n; CmdTraceInt(P(), "wiggle_color", in.wiggle_color); }),
    KW("wiggle_fill", K::kInt, SetCmdIntIf(rd, v, in.wiggle_fill, kCmdAnyValue, "wiggle_fill")),
    KW("wiggle_width", K::kReal, { double x = ParseCmdReal(v); if (CmdFiniteReal(x)) in.wiggle_width = std::clamp(x, 0.001, 100.0); CmdTraceReal(P(), "wiggle_width", in.wiggle_width); }),
    KW("wiggle_clip", K::kReal, { double x = ParseCmdReal(v); if (CmdFiniteReal(x)) in.wiggle_clip = std::clamp(x, 0.001, 100.0); CmdTraceReal(P(), "wiggle_clip", in.wiggle_clip); }),
    KW("plot_hyperbola", K::kBool, SetCmdSwitch(rd, v, in.plot_hyperbola, "plot_hyperbola")),
    KW("ant_sep", K::kReal, SetCmdRealIf(rd, v, in.ant_sep, kNonNegative, "ant_sep")),
    KW("obj_depth", K::kReal, SetCmdRealIf(rd, v, in.obj_depth, kNonNegative, "obj_depth")),
    KW("obj_radius", K::kReal, SetCmdRealIf(rd, v, in.obj_radius, kNonNegative, "obj_radius")),
    KW("obj_loc", K::kReal, SetCmdRealIf(rd, v, in.obj_loc, kCmdAnyValue, "obj_loc")),
    KW("hyp_vel", K::kReal, SetCmdRealIf(rd, v, in.hyp_vel, kVelocity, "hyp_vel")),
    KW("hyp_color", K::kInt, SetCmdIntIf(rd, v, in.hyp_color, kColourIndex, "hyp_color")),
    KW("debug", K::kBool, SetDebug(v)),
    KW("batch", K::kBool, SetBatch(v)),
    KW("display_all", K::kBool, SetCmdSwitch(rd, v, in.display_all, "display_all")),
    KW("display_none", K::kBool, SetCmdSwitch(rd, v, in.display_none, "display_none")),
    // Page, overlay lines.
    KW("title", K::kString, SetText(v, in.title, kRadscopeTitleMax, "title")),
    KW("video_mode", K::kInt, SetCmdIntIf(rd, v, in.video_mode, kPositive, "video_mode")),
    KW("portrait", K::kBool, SetCmdSwitch(rd, v, in.portrait, "portrait")),
    KW("use_11x17", K::kBool, SetCmdSwitch(rd, v, in.use_11x17, "use_11x17")),
    KW("use_designjet750", K::kBool, SetCmdSwitchOnOnly(rd, v, in.use_designjet750, "use_designjet750")),
    KW("hp_x", K::kReal, SetCmdRealIf(rd, v, in.hp_x, kCmdAnyValue, "hp_x")),
    KW("hp_y", K::kReal, SetCmdRealIf(rd, v, in.hp_y, kCmdAnyValue, "hp_y")),
    KW("hp_xoff", K::kReal, SetCmdRealIf(rd, v, in.hp_xoff, kCmdAnyValue, "hp_xoff")),
    KW("hp_yoff", K::kReal, SetCmdRealIf(rd, v, in.hp_yoff, kCmdAnyValue, "hp_yoff")),
    KW("vx1", K::kReal, SetCmdRealIf(rd, v, in.vx1, kNonNegative, "vx1")),
    KW("vx2", K::kReal, SetCmdRealIf(rd, v, in.vx2, kNonNegative, "vx2")),
    KW("vy1", K::kReal, SetCmdRealIf(rd, v, in.vy1, kNonNegative, "vy1")),
    KW("vy2", K::kReal, SetCmdRealIf(rd, v, in.vy2, kNonNegative, "vy2")),
    KW("left", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.left, kCmdAnyValue, "left")),
    KW("right", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.right, kCmdAnyValue, "right")),
    KW("bottom", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.bottom, kCmdAnyValue, "bottom")),
    KW("top", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.top, kCmdAnyValue, "top")),
    KW("vert_exag", K::kRealOrInvalid, SetCmdRealOrInvalidIf(rd, v, in.vert_exag, kPositive, "vert_exag")),
    KW("pk_select_font", K::kString, { std::string t; if (ParseCmdString(v, t)) { t = t.substr(0, 11); for (char& c : t) c = char(std::tolower((unsigned char)c)); in.pk_select_font = t; } CmdTraceText(P(), "pk_select_font", in.pk_select_font); }),
    KW("eps_select_font", K::kString, { std::string t; if (ParseCmdString(v, t)) in.eps_select_font = t.substr(0, 51); CmdTraceText(P(), "eps_select_font", in.eps_select_font); }),
    KW("eps_outfilename", K::kString, SetOutputName(rd, v, in.eps_outfilename, in.save_eps, "eps_outfilename")),
    KW("pcx_outfilename", K::kString, SetOutputName(rd, v, in.pcx_outfilename, in.save_pcx, "pcx_outfilename")),
    KW("eps_copies", K::kInt, SetCmdIntIf(rd, v, in.eps_copies, kPositive, "eps_copies")),
    KW("caption", K::kString, ReadCaption(rd, in, v)),
    KW("caption_font_size", K::kInt, SetCmdIntIf(rd, v, in.caption_font_size, kPositive, "caption_font_size")),
    KW("caption_left_edge", K::kReal, SetCmdRealIf(rd, v, in.caption_left_edge, kCmdAnyValue, "caption_left_edge")),
    KW("caption_bottom_edge", K::kReal, SetCmdRealIf(rd, v, in.caption_bottom_edge, kCmdAnyValue, "caption_bottom_edge")),
    KW("caption_long_edge", K::kBool, SetCmdSwitch(rd, v, in.caption_long_edge, "caption_long_edge")),
    KW("pagenum", K::kString, SetText(v, in.pagenum, kRadscopePagenumMax, "pagenum")),
    KW("pagenum_font_size", K::kInt, SetCmdIntIf(rd, v, in.pagenum_font_size, kPositive, "pagenum_font_size")),
    KW("pagenum_left_edge", K::kReal, SetCmdRealIf(rd, v, in.pagenum_left_edge, kCmdAnyValue, "pagenum_left_edge")),
    KW("pagenum_bottom_edge", K::kReal, SetCmdRealIf(rd, v, in.pagenum_bottom_edge, kCmdAnyValue, "pagenum_bottom_edge")),
    KW("add_hlines", K::kBool, SetCmdSwitchOnOnly(rd, v, in.add_hlines, "add_hlines")),
    KW("hline_start", K::kReal, SetCmdRealIf(rd, v, in.hline_start, kCmdAnyValue, "hline_start")),
    KW("hline_int", K::kReal, SetCmdRealIf(rd, v, in.hline_int, kCmdAnyValue, "hline_int")),
    KW("hline_stop", K::kReal, SetCmdRealIf(rd, v, in.hline_stop, kCmdAnyValue, "hline_stop")),
    KW("hline_style", K::kInt, SetCmdIntIf(rd, v, in.hline_style, kLineStyle, "hline_style")),
    KW("add_vlines", K::kBool, SetCmdSwitchOnOnly(rd, v, in.add_vlines, "add_vlines")),
    KW("vline_start", K::kReal, SetCmdRealIf(rd, v, in.vline_start, kCmdAnyValue, "vline_start")),
    KW("vline_int", K::kReal, SetCmdRealIf(rd, v, in.vline_int, kCmdAnyValue, "vline_int")),
    KW("vline_stop", K::kReal, SetCmdRealIf(rd, v, in.vline_stop, kCmdAnyValue, "vline_stop")),
    KW("vline_style", K::kInt, SetCmdIntIf(rd, v, in.vline_style, kLineStyle, "vline_style")),
};
#undef KW
#undef KWR

// ---------------------------------------------------------------- axes
// The 17 keywords of one axis, for the side whose block is `Side`.
template <AxisInfo InfoStruct::*Side>
struct AxisKeywords {
  // Side is a pointer to one of InfoStruct's axis blocks. Each instantiation is a separate set of
  // static handlers writing only to that block, so they fit the same Handler type as the data
  // keywords.
  static AxisInfo& A(Info& in) { return in.*Side; }
  static void Title(CmdReader&, Info& in, std::string& v) { SetText(v, A(in).title, kRadscopeTitleMax, "axis title"); }
  static void TitleOffset(CmdReader& rd, Info& in, std::string& v) { SetCmdRealIf(rd, v, A(in).title_offset, kCmdAnyValue, "title_offset"); }
  static void TitleSize(CmdReader& rd, Info& in, std::string& v) { SetCmdRealIf(rd, v, A(in).title_size, kPositive, "title_size"); }
  static void Max(CmdReader& rd, Info& in, std::string& v) { SetCmdRealOrInvalidIf(rd, v, A(in).max, kCmdAnyValue, "max"); }
  static void Min(CmdReader& rd, Info& in, std::string& v) { SetCmdRealOrInvalidIf(rd, v, A(in).min, kCmdAnyValue, "min"); }
  static void TickShow(CmdReader& rd, Info& in, std::string& v) { SetCmdSwitch(rd, v, A(in).tick_show, "tick_show"); }
  static void TickStart(CmdReader& rd, Info& in, std::string& v) { SetCmdRealOrInvalidIf(rd, v, A(in).tick_start, kCmdAnyValue, "tick_start"); }
  static void TickInt(CmdReader& rd, Info& in, std::string& v) { SetCmdRealOrInvalidIf(rd, v, A(in).tick_int, kCmdAnyValue, "tick_int"); }
  static void TickNum(CmdReader& rd, Info& in, std::string& v) { SetCmdIntIf(rd, v, A(in).tick_num, kCmdAnyValue, "tick_num"); }
  static void TickAno(CmdReader& rd, Info& in, std::string& v) { SetCmdSwitch(rd, v, A(in).tick_ano, "tick_ano"); }
  static void TickSkip(CmdReader& rd, Info& in, std::string& v) { SetCmdIntIf(rd, v, A(in).tick_skip, kNonNegative, "tick_skip"); }
  static void TickMidSkip(CmdReader& rd, Info& in, std::string& v) { SetCmdIntIf(rd, v, A(in).tick_mid_skip, kCmdAnyValue, "tick_mid_skip"); }
  static void TickAbsMin(CmdReader& rd, Info& in, std::string& v) { SetCmdRealOrInvalidIf(rd, v, A(in).tick_abs_min, kCmdAnyValue, "tick_abs_min"); }
  static void TickAbsMax(CmdReader& rd, Info& in, std::string& v) { SetCmdRealOrInvalidIf(rd, v, A(in).tick_abs_max, kCmdAnyValue, "tick_abs_max"); }
  static void AnoSize(CmdReader& rd, Info& in, std::string& v) { SetCmdRealIf(rd, v, A(in).ano_size, kPositive, "ano_size"); }
  static void AnoLeft(CmdReader&, Info& in, std::string& v) {
    // ano_left is clamped to -6..6.
    A(in).ano_left = std::clamp(ParseCmdInt(v), -6, 6);
    CmdTraceInt(P(), "ano_left", A(in).ano_left);
  }
  static void AnoRight(CmdReader&, Info& in, std::string& v) {
    // ano_right is only capped at 3, with no lower bound.
    A(in).ano_right = std::min(ParseCmdInt(v), 3);
    CmdTraceInt(P(), "ano_right", A(in).ano_right);
  }
};

// The part of an axis keyword's name after its side prefix, with its kind and range. Entries
// without a range keep the default CmdRange.
struct AxisSuffix {
  const char* suffix;
  K kind;
  CmdRange range = {};
};
// Tick counts and skips: far more than an axis draws (so every count still
// takes one more without overflow).
constexpr CmdRange kTickCounts = CmdIntRange(-1000000, 1000000);
// The order must match the handler array in AddAxis. Index i pairs a suffix with h[i], so swapping
// one list without the other would attach names to the wrong fields.
constexpr AxisSuffix kAxisSuffixes[17] = {
    {"title", K::kString},        {"title_offset", K::kReal},        {"title_size", K::kReal},
    {"max", K::kRealOrInvalid},   {"min", K::kRealOrInvalid},        {"tick_show", K::kBool},
    {"tick_start", K::kRealOrInvalid}, {"tick_int", K::kRealOrInvalid}, {"tick_num", K::kInt, kTickCounts},
    {"tick_ano", K::kBool},       {"tick_skip", K::kInt, kTickCounts}, {"tick_mid_skip", K::kInt, kTickCounts},
    {"tick_abs_min", K::kRealOrInvalid}, {"tick_abs_max", K::kRealOrInvalid}, {"ano_size", K::kReal},
    {"ano_left", K::kInt},        {"ano_right", K::kInt},
};

// Appends 17 entries for one side to four parallel vectors. Entry i in each vector describes the
// same keyword.
template <AxisInfo InfoStruct::*Side>
void AddAxis(const char* prefix, std::vector<std::string>& names, std::vector<Handler>& handlers,
             std::vector<K>& kinds, std::vector<CmdRange>& ranges) {
  using A = AxisKeywords<Side>;
  const Handler h[17] = {A::Title,     A::TitleOffset, A::TitleSize,  A::Max,        A::Min,      A::TickShow,
                         A::TickStart, A::TickInt,     A::TickNum,    A::TickAno,    A::TickSkip, A::TickMidSkip,
                         A::TickAbsMin, A::TickAbsMax, A::AnoSize,    A::AnoLeft,    A::AnoRight};
  for (int i = 0; i < 17; ++i) {
    // The names are kept as std::string, because the table later holds pointers into them.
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
    // Four sides of 17 keywords each, which is 68 axis keywords, in the order left, right, top,
    // bottom.
    AddAxis<&InfoStruct::laxis>("laxis_", axis_names, h, k, r);
    AddAxis<&InfoStruct::raxis>("raxis_", axis_names, h, k, r);
    AddAxis<&InfoStruct::taxis>("taxis_", axis_names, h, k, r);
    AddAxis<&InfoStruct::baxis>("baxis_", axis_names, h, k, r);
    // The data and page keywords come first, the axis keywords after them.
    table.assign(std::begin(kDataKeywords), std::end(kDataKeywords));
    // Pointers are taken only after every name has been appended. A reallocation of axis_names
    // during AddAxis therefore cannot leave a pointer dangling.
    for (size_t i = 0; i < h.size(); ++i) table.push_back({axis_names[i].c_str(), h[i], k[i], r[i]});
  }
};

const std::vector<CmdKeyword<Info>>& KeywordTable() {
  // Built on the first call and kept for the rest of the run. C++ initialises a local static
  // exactly once, even with several threads.
  static const KeywordTableStore store;
  return store.table;
}

// Prints each setting's value as "cp = value", ignoring the line number and the keyword.
void TraceSetting(int, const std::string&, const std::string& value) { std::printf("cp = %s\n", value.c_str()); }

}  // namespace

// The data keywords plus the 68 axis keywords.
size_t RadscopeKeywordCount() { return KeywordTable().size(); }

int GetCmdFileArgs(InfoStruct* InfoPtr) {
  Info& in = *InfoPtr;
  CmdReader reader;
  reader.frame = &ProgramFrame();
  reader.program = &kRadscopeProgram;
  std::string name = in.cmd_filename;
  // A command file that cannot be opened returns 2 before any setting changes.
  if (!reader.Open(name)) return 2;
  // The data file this file names (not one an earlier file named).
  std::string before = in.dat_infilename;
  // Clearing the name makes it possible to tell afterwards whether this file set one. An earlier
  // file's name does not count.
  in.dat_infilename.clear();
  const auto& table = KeywordTable();
  RunCmdSettings<Info>(reader, std::span<const CmdKeyword<Info>>(table.data(), table.size()), in, TraceSetting);
  reader.Close();
  // Debug mode turns batch mode off after reading, overriding any batch keyword.
  if (DebugMode()) FrameSetBatch(0);
  if (in.dat_infilename.empty()) {
    // Without a data name in this file, the earlier name is restored and 3 is returned. Every
    // other setting this file made stays.
    in.dat_infilename = before;
    return 3;
  }
  return 0;
}

// Names in table order: the data keywords first, then the axis keywords.
std::vector<std::string> RadscopeKeywordNames() { return CmdKeywordNames<InfoStruct>(std::span<const CmdKeyword<InfoStruct>>(KeywordTable().data(), KeywordTable().size())); }
// Value kinds in the same order as the names, so index i of each list describes the same keyword.
std::vector<CmdValueKind> RadscopeKeywordKinds() { return CmdKeywordKinds<InfoStruct>(std::span<const CmdKeyword<InfoStruct>>(KeywordTable().data(), KeywordTable().size())); }
