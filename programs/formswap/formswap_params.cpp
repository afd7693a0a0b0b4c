// FORMSWAP's parameters: command line, command file, name checks, summary.
#include "formswap_params.h"

#include <climits>
#include <cstdio>
#include <span>

#include "gen_io.h"
#include "zr_util1.h"

// Program descriptor handed to the shared command-frame routines (trace, paging, usage, closing
// text), built once by an immediately invoked lambda so it can be a const object; at least one
// input file is required.
const CmdProgram kFormswapProgram = [] {
  CmdProgram p;
  p.name = "FORMSWAP";
  p.version = "2.08.15.01";
  p.revision_date = "August 15, 2001";
  p.revision_time = "13:10:31";
  p.page_erase_blanks = 34;
  p.params_erase_blanks = 42;
  p.file_erase_blanks = 28;
  p.work_erase_blanks = 64;
  p.esc_prompt_on_new_line = false;
  p.esc_erase_blanks = 57;
  p.closing_after_parameter_failure = false;
  p.finished_text = "FORMSWAP finished.  GPR data saved to disk.";
  p.debug_on_trace = "Debug mode active";
  p.trace_equals = " = ";
  p.least_input_files = 1;
  return p;
}();

// Indexed by the status that GetCmdFileArgs and GetParameters return: 1 to 3 come from reading the
// command file, 4 from too few arguments, 5 to 7 and 9 from name clashes, and 8 from an output
// name that selects no single convertible format.
const char* const GetParametersMsg[10] = {
    "GetParameters(): No errors.",
    "GetCmdFileArgs() ERROR: Unable to open input command file.",
    "GetCmdFileArgs() ERROR: Output file(s) not specified.",
    "GetCmdFileArgs() ERROR: Input file(s) not specified.",
    "GetParameters() ERROR: Insufficient command line arguments.",
    "GetParameters() ERROR: Input filename found in output list.",
    "GetParameters() ERROR: Input filename repeated in input list.",
    "GetParameters() ERROR: Output filename repeated in output list.",
    "GetParameters() ERROR: Output filename must select one of the formats DZT, DT1 or SGY.",
    "GetParameters() ERROR: Output filename is the command file or the log file.",
};

namespace {

using Params = FormswapParams;

// Thin wrappers that route trace output through the program descriptor, so every keyword is traced
// in one format.
void TraceInt(const char* keyword, int value) { CmdTraceInt(&kFormswapProgram, keyword, value); }
void TraceText(const char* keyword, const std::string& value) {
  CmdTraceText(&kFormswapProgram, keyword, value);
}

// A date field, its range given by its row, stored less `offset`.
void StoreDateField(const std::string& v, unsigned& field, int offset, const char* name) {
  // The value is already range-checked by the keyword's CmdIntRange, so subtracting the offset
  // never goes negative; for example, year 2001 with offset 1980 is stored as 21.
  field = unsigned(ParseCmdInt(v) - offset);
  TraceInt(name, int(field));
}

// ---------------------------------------------------------------- lists
void ReadGainList(CmdReader& rd, Params& p, std::string& value) {
  FormswapCmdValues& v = p.values;
  // A list only makes sense once a count above one has been read; a gain_pts[] line that comes
  // before num_gain_pts is therefore skipped here.
  if (v.num_gain_pts <= 1) return;
  std::vector<double> gains;
  // The reader asks for exactly num_gain_pts reals and reports whether the line was refused, came
  // up short, or was complete.
  switch (ReadCmdRealList(rd, value, v.num_gain_pts, gains, FormatText("num_gain_pts = %d", v.num_gain_pts))) {
    case CmdListRead::kRefused: return;  // the points stay as they were
    case CmdListRead::kShort:
      // A short list clears both the count and the points, so later code never pairs a count with
      // fewer values than it claims.
      v.gain_pts.clear();
      v.num_gain_pts = 0;
      if (DebugMode()) std::printf("\ngain points found < num_gain_pts\n");
      return;
    case CmdListRead::kComplete: break;
  }
  // The points are replaced only on a complete read; otherwise they keep their earlier contents.
  v.gain_pts = std::move(gains);
  if (DebugMode()) std::printf("gain_pts = %d values\n", int(v.gain_pts.size()));
}

// ---------------------------------------------------------------- text blocks
// The text between the first two double quotes of `s`; false when `s` lacks
// either quote.
bool QuotedPart(std::string_view s, std::string_view& part) {
  size_t a = s.find('"');
  if (a == std::string_view::npos) return false;
  size_t b = s.find('"', a + 1);
  if (b == std::string_view::npos) return false;
  // For the line `x = "abc" more`, a is 4 and b is 8, so part is abc; text after the second quote
  // is ignored.
  part = s.substr(a + 1, b - a - 1);
  return true;
}

// Collects the quoted texts of the keyword's own line and of the lines that
// follow, each followed by a line feed, up to kMaxTextBytes characters; a
// line whose text before "=" is a known keyword ends the block and is read
// as the next setting.
void ReadTextBlock(CmdReader& rd, const std::string& value, bool is_text, bool& has,
                   std::string& setting, const char* name) {
  // A value with no quote at all sets nothing and leaves the earlier setting and flag unchanged.
  size_t q1 = value.find('"');
  if (q1 == std::string::npos) return;
  size_t q2 = value.find('"', q1 + 1);
  bool closed = q2 != std::string::npos;
  // Empty quotes also leave the setting untouched rather than storing an empty block.
  if (closed && q2 == q1 + 1) return;  // empty quotes
  // For proc_hist the keyword line must carry a closed quote; for text, an unclosed quote lets the
  // block begin on the following lines instead.
  if (!is_text && !closed) return;
  std::string block;
  auto add = [&](std::string_view piece) {
    std::string s(piece);
    s += '\n';
    // Each piece, with its line feed, is cut to the room left, so the block never grows beyond
    // kMaxTextBytes; a piece that reaches the limit can lose its line feed.
    size_t room = size_t(kMaxTextBytes) - block.size();
    if (s.size() > room) s.resize(room);
    block += s;
  };
  if (closed) add(std::string_view(value).substr(q1 + 1, q2 - q1 - 1));
  std::string line;
  // Reading stops once the block is full, even if more quoted lines follow.
  while (block.size() < size_t(kMaxTextBytes) && rd.NextLine(line)) {
    if (rd.IsKnownKeyword(line)) {
      // The keyword line is pushed back so RunCmdSettings reads it as the next setting instead of
      // losing it.
      rd.UnreadLine(std::move(line));
      break;
    }
    std::string_view part;
    // Lines without a pair of quotes add nothing to the block, but they do not end it.
    if (QuotedPart(line, part)) add(part);
  }
  // `has` is set only when something was collected, so a keyword whose quotes yield no text leaves
  // the flag as it was.
  if (!block.empty()) {
    setting = std::move(block);
    has = true;
    TraceText(name, setting);
  } else if (DebugMode()) {
    std::printf("no %s\n", name);
  }
}

// Shorthand for the parsed command values inside the keyword handlers; it is undefined again right
// after the table.
#define VAL(field) p.values.field

using K = CmdValueKind;

// Each entry pairs a keyword with its handler, the kind of value it expects and, optionally, a
// range check applied before the handler runs; the leading shared entries cover debug, batch and
// the input/output lists.
constexpr CmdKeyword<Params> kKeywords[] = {
    CmdDebugKeyword<Params>(),
    CmdBatchKeyword<Params>(),
    CmdInputCountKeyword<Params>(),
    CmdInputListKeyword<Params>(),
    CmdOutputListKeyword<Params>(),
    {"channel", [](CmdReader&, Params& p, std::string& v) {
       // Channels are entered from 1 but stored zero-based; DisplayParameters adds the 1 back when
       // printing.
       VAL(channel) = ParseCmdInt(v) - 1;
       if (DebugMode()) std::printf("channel=%d\n", VAL(channel));
     }, K::kInt, CmdIntRange(1, INT_MAX)},
    {"other_format", [](CmdReader&, Params& p, std::string& v) {
       // Only a true value changes the format; false leaves whatever input_format already holds.
       if (ParseCmdBool(v)) VAL(input_format) = 4;
       if (DebugMode()) std::printf("input_format = %d\n", VAL(input_format));
     }, K::kBool},
    {"input_datatype", [](CmdReader& rd, Params& p, std::string& v) {
       VAL(input_datatype) = ReadCmdSampleType(rd, v);
       TraceInt("input_datatype", VAL(input_datatype));
     }, K::kInt},
    {"file_header_bytes", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdIntAbove(rd, v, VAL(file_header_bytes), 0, "file_header_bytes");
     }, K::kInt},
    {"trace_header_bytes", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdIntAbove(rd, v, VAL(trace_header_bytes), 0, "trace_header_bytes");
     }, K::kInt},
    {"in_samps_per_trace", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdIntInRange(rd, v, VAL(in_samps_per_trace), 1, kMaxSamplesPerTrace, "in_samps_per_trace");
     }, K::kInt},
    {"in_time_window", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdRealAbove(rd, v, VAL(in_time_window), "in_time_window");
     }, K::kReal},
    {"output_datatype", [](CmdReader& rd, Params& p, std::string& v) {
       VAL(output_datatype) = ReadCmdSampleType(rd, v);
       TraceInt("output_datatype", VAL(output_datatype));
     }, K::kInt},
    {"timezero_sample", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdIntAbove(rd, v, VAL(timezero_sample), 0, "timezero_sample");
     }, K::kInt},
    {"traces_per_sec", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdRealAbove(rd, v, VAL(traces_per_sec), "traces_per_sec");
     }, K::kReal},
    {"number_of_stacks", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdIntAbove(rd, v, VAL(number_of_stacks), 0, "number_of_stacks");
     }, K::kInt},
    {"nominal_frequency", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdIntAbove(rd, v, VAL(nominal_frequency), 0, "nominal_frequency");
     }, K::kInt},
    {"pulser_voltage", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdRealAbove(rd, v, VAL(pulser_voltage), "pulser_voltage");
     }, K::kReal},
    {"antenna_separation", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdRealAtLeast(rd, v, VAL(antenna_separation), "antenna_separation");
     }, K::kReal},
    {"antenna_name", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdString(rd, v, VAL(antenna_name), 15, true, "antenna_name");
     }, K::kString},
    {"traces_per_meter", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdRealAtLeast(rd, v, VAL(traces_per_meter), "traces_per_meter");
     }, K::kReal},
    {"meters_per_mark", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdRealAtLeast(rd, v, VAL(meters_per_mark), "meters_per_mark");
     }, K::kReal},
    {"starting_position", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdRealIf(rd, v, VAL(starting_position), kCmdAnyValue, "starting_position");
     }, K::kReal},
    {"final_position", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdRealIf(rd, v, VAL(final_position), kCmdAnyValue, "final_position");
     }, K::kReal},
    {"position_step_size", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdRealAtLeast(rd, v, VAL(position_step_size), "position_step_size");
     }, K::kReal},
    {"position_units", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdString(rd, v, VAL(position_units), 15, false, "position_units");
     }, K::kString},
    // The packed date holds years 1980-2107; a value outside a field's
    // range is refused with a warning like any other failed check.
    {"year_created", [](CmdReader&, Params& p, std::string& v) {
       // Only the year carries an offset; month 0 is accepted, and DisplayParameters then prints
       // no date at all.
       StoreDateField(v, VAL(time_date_created).year, 1980, "year_created");
     }, K::kInt, CmdIntRange(1980, 2107)},
    {"month_created", [](CmdReader&, Params& p, std::string& v) {
       StoreDateField(v, VAL(time_date_created).month, 0, "month_created");
     }, K::kInt, CmdIntRange(0, 12)},
    {"day_created", [](CmdReader&, Params& p, std::string& v) {
       StoreDateField(v, VAL(time_date_created).day, 0, "day_created");
     }, K::kInt, CmdIntRange(0, 31)},
    {"hour_created", [](CmdReader&, Params& p, std::string& v) {
       StoreDateField(v, VAL(time_date_created).hour, 0, "hour_created");
     }, K::kInt, CmdIntRange(0, 23)},
    {"minute_created", [](CmdReader&, Params& p, std::string& v) {
       StoreDateField(v, VAL(time_date_created).min, 0, "minute_created");
     }, K::kInt, CmdIntRange(0, 59)},
    {"num_gain_pts", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdIntAbove(rd, v, VAL(num_gain_pts), 1, "num_gain_pts");
     }, K::kInt},
    {"gain_pts[]", [](CmdReader& rd, Params& p, std::string& v) { ReadGainList(rd, p, v); }, K::kRealList},
    {"text", [](CmdReader& rd, Params& p, std::string& v) {
       ReadTextBlock(rd, v, true, VAL(has_text), VAL(text), "text");
     }},
    {"survey_mode", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdString(rd, v, VAL(survey_mode), 31, false, "survey_mode");
     }, K::kString},
    {"nominal_rdp", [](CmdReader&, Params& p, std::string& v) {
       VAL(nominal_rdp) = ParseCmdReal(v);
       if (DebugMode()) std::printf("nominal_RDP = %g\n", VAL(nominal_rdp));
     }, K::kReal, kCmdNonNegative},
    {"proc_hist", [](CmdReader& rd, Params& p, std::string& v) {
       ReadTextBlock(rd, v, false, VAL(has_proc_hist), VAL(proc_hist), "proc_hist");
     }},
    {"use_mark_file", [](CmdReader&, Params& p, std::string& v) {
       p.use_mark_file = ParseCmdBool(v);
       TraceInt("use_mark_file", p.use_mark_file);
     }, K::kBool},
    {"use_xyz_file", [](CmdReader&, Params& p, std::string& v) {
       p.use_xyz_file = ParseCmdBool(v);
       TraceInt("use_xyz_file", p.use_xyz_file);
     }, K::kBool},
};

#undef VAL

// Debug echo of each raw keyword/value pair as it is read; the leading int argument is not used.
void TraceSetting(int, const std::string& keyword, const std::string& value) {
  std::printf("cmdstr=%s ; cp = %s\n", keyword.c_str(), value.c_str());
}

// Negative codes name unsigned types and positive codes name signed ones; -5 and -6 share the
// wording of -2 and -3. An unknown code still ends the line with a line feed.
const char* TypeDescription(int type) {
  switch (type) {
    case 0: return "(use output format default)\n";
    case -1: return "(1-byte unsigned characters)\n";
    case 1: return "(1-byte signed characters)\n";
    case -2: case -5: return "(2-byte unsigned short integers)\n";
    case 2: return "(2-byte signed short integers)\n";
    case -3: case -6: return "(4-byte unsigned long integers)\n";
    case 3: return "(4-byte signed long integers)\n";
    case 4: return "(4-byte floating point real)\n";
    case 8: return "(8-byte floating point real)\n";
    default: return "\n";
  }
}

// Bit width shown for user-defined input, taken from the element byte count.
int BitsOfType(int type) { return 8 * DataElementBytes(type); }

const char* ShortMonth(unsigned month) {
  static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Months outside 1 to 12 yield an empty name rather than indexing past the table.
  return month >= 1 && month <= 12 ? names[month - 1] : "";
}

}  // namespace

OutputSelection SelectOutputs(const std::string& output_name) {
  // Only the last path component is examined, after either kind of slash, so a directory named
  // X.DZT selects nothing.
  size_t slash = output_name.find_last_of("/\\");
  std::string last = UpperCopy(slash == std::string::npos ? output_name : output_name.substr(slash + 1));
  // This is a substring match on the upper-cased name: data.dzt selects DZT, and A.DZT.DT1 selects
  // both DZT and DT1.
  auto has = [&](const char* ext) { return last.find(ext) != std::string::npos; };
  OutputSelection s;
  s.dzt = has(".DZT");
  s.dt1 = has(".DT1");
  s.sgy = has(".SGY");
  s.sg2 = has(".SG2");
  s.rd3 = has(".RD3");
  return s;
}

FormswapFileNames DeriveFileNames(const FormswapParams& params, int index) {
  FormswapFileNames n;
  const std::string& in = params.dat_infilename[size_t(index)];
  const std::string& out = params.dat_outfilename[size_t(index)];
  n.dat_infilename = in;
  if (params.use_mark_file) n.mrk_filename = ReplaceExtension(in, ".MRK");
  if (params.use_xyz_file) n.xyz_filename = ReplaceExtension(in, ".XYZ");
  // An input's header companion is looked for first; only an RD3 input without one falls back to a
  // .RAD file of the same stem.
  n.inf_infilename = CompanionHdName(in);
  if (n.inf_infilename.empty() && SelectOutputs(in).rd3) n.inf_infilename = ReplaceExtension(in, ".RAD");
  OutputSelection sel = SelectOutputs(out);
  if (sel.dzt) n.dzt_outfilename = out;
  if (sel.dt1) {
    n.dt1_outfilename = out;
    // A DT1 output also gets its HD header companion name; DZT and SEG-Y outputs get none.
    n.hd_outfilename = CompanionHdName(out);
  }
  if (sel.sgy) n.sgy_outfilename = out;
  return n;
}

int GetCmdFileArgs(FormswapParams* params) {
  Params& p = *params;
  CmdReader reader;
  reader.frame = &ProgramFrame();
  reader.program = &kFormswapProgram;
  // Status 1 when the command file cannot be opened, matching GetParametersMsg.
  if (!reader.Open(p.cmd_filename)) return 1;
  RunCmdSettings<Params>(reader, std::span<const CmdKeyword<Params>>(kKeywords), p, TraceSetting);
  reader.Close();
  // This catches a count with no matching list, for example num_gain_pts = 4 read after the
  // gain_pts[] line, which ReadGainList had skipped while the count was still unset.
  if (p.values.num_gain_pts > 1 && int(p.values.gain_pts.size()) != p.values.num_gain_pts) {
    p.values.num_gain_pts = 0;  // a count whose list never came
    p.values.gain_pts.clear();
  }
  // A missing output list is checked before a missing input list, so status 2 wins when both are
  // absent.
  if (CmdFileListMissing(p, false)) return 2;
  if (CmdFileListMissing(p, true)) return 3;
  return 0;
}

int GetParameters(int argc, char** argv, FormswapParams* params) {
  if (argc < 2) {
    PrintUsageMsg();
    return 4;
  }
  *params = FormswapParams{};
  params->cmd_filename = argv[1];
  int status = GetCmdFileArgs(params);
  // Command-file failures pass through with their own codes 1 to 3.
  if (status > 0) return status;
  const auto& outs = params->dat_outfilename;
  // An output, or the HD file written beside it, must never be an input or
  // an input's HD file, however the names are spelt.
  switch (CheckCmdFileNames(*params, true, FrameJobFiles(ProgramFrame(), params->cmd_filename))) {
    case CmdNameClash::kNone: break;
    case CmdNameClash::kInputInOutputs: return 5;
    case CmdNameClash::kInputRepeated: return 6;
    case CmdNameClash::kOutputRepeated: return 7;
    case CmdNameClash::kOutputIsJobFile: return 9;
  }
  // Each output is one file in one format: a name that selects none of the
  // convertible formats, several of them, or SG2/RD3 is refused here rather
  // than producing empty or interleaved files.
  for (const auto& out : outs) {
    OutputSelection s = SelectOutputs(out);
    // A name is refused unless Convertible() reports exactly one selected format and neither SG2
    // nor RD3 is present, so A.DZT.DT1 and B.SG2 both give status 8.
    if (s.Convertible() != 1 || s.sg2 || s.rd3) return 8;
  }
  return 0;
}

void DisplayParameters(FormswapParams* params) {
  const Params& p = *params;
  const FormswapCmdValues& v = p.values;
  const CmdFrame& f = ProgramFrame();
  FramePrintTitle(kFormswapProgram);
  // The page-line count starts at 4, for the title already printed, and FramePageLine advances it
  // after each line it is given.
  int lines = 4;
  std::printf("cmd_filename = %s\n", UpperCopy(p.cmd_filename).c_str());
  FramePageLine(f, lines);
  std::printf("input data files [%d]:\n", p.num_input_files);
  FramePageLine(f, lines);
  FramePrintNameColumns(f, p.dat_infilename, lines);
  std::printf("output data files [%d]:\n", p.num_input_files);
  FramePageLine(f, lines);
  FramePrintNameColumns(f, p.dat_outfilename, lines);
  auto line = [&](const char* fmt, auto... args) {
    // With no arguments the text goes through fputs, so a percent sign in it is never read as a
    // format directive.
    if constexpr (sizeof...(args) == 0) {
      std::fputs(fmt, stdout);
    } else {
      std::printf(fmt, args...);
    }
    FramePageLine(f, lines);
  };
  // The channel is printed one-based again, undoing the offset applied when it was read.
  line("For DZT files only: channel = %d \n", v.channel + 1);
  line("Marker files %s be used\n", p.use_mark_file ? "will" : "will not");
  line("XYZ files %s be used\n", p.use_xyz_file ? "will" : "will not");
  line("\n");
  ConsoleColour(kColourCyan);
  std::printf("USER INPUT FOR CONVERSIONS:");
  ConsoleResetColour();
  line("\n");
  // The byte, sample and time layout is shown only for the user-defined input format, because
  // other formats carry it in their own headers.
  if (v.input_format == USER_DEFINED) {
    line("file header bytes = %d       trace header bytes = %d\n", v.file_header_bytes,
         v.trace_header_bytes);
    line("samples per trace = %d       bits per sample = %d\n", v.in_samps_per_trace,
         BitsOfType(v.input_datatype));
    line("total time window = %g ns    timezero at sample %d\n", v.in_time_window, v.timezero_sample);
    line("Input data type = %d %s", v.input_datatype, TypeDescription(v.input_datatype));
  }
  if (v.output_datatype != 0)
    line("Requested output data type = %d %s", v.output_datatype, TypeDescription(v.output_datatype));
  if (v.traces_per_sec > 0) line("traces per sec = %g\n", v.traces_per_sec);
  if (v.number_of_stacks > 1) line("number of stacks = %d\n", v.number_of_stacks);
  if (v.nominal_frequency > 0) line("nominal frequency = %d\n", v.nominal_frequency);
  if (v.pulser_voltage > 0) line("pulser voltage = %g\n", v.pulser_voltage);
  if (v.antenna_separation > 0) line("antenna separation = %g\n", v.antenna_separation);
  if (!v.antenna_name.empty()) line("antenna name = %s\n", v.antenna_name.c_str());
  if (v.traces_per_meter > 0) line("traces per meter = %g\n", v.traces_per_meter);
  if (v.meters_per_mark > 0) line("meters_per_mark = %g\n", v.meters_per_mark);
  if (v.starting_position != 0) line("starting position = %g\n", v.starting_position);
  if (v.final_position != 0) line("final position = %g\n", v.final_position);
  if (v.position_step_size > 0) line("position step size = %g\n", v.position_step_size);
  if (!v.position_units.empty()) line("position units are in %s\n", v.position_units.c_str());
  const DztDateStruct& d = v.time_date_created;
  if (d.month != 0)
    line("create date = %s %d, %d at %02d:%02d:%02d\n", ShortMonth(d.month), int(d.day),
         int(d.year + 1980), int(d.hour), int(d.min), int(d.sec2 * 2));
  if (v.num_gain_pts > 1) {
    line("num_gain_pts = %d\n", v.num_gain_pts);
    line("Sample Number    Gain (db)\n");
    for (int k = 0; k < v.num_gain_pts; ++k) {
      // Gain points are spread evenly from sample 0 to the last sample: with 512 samples and 3
      // points they fall at 0, 255 and 511; the product is taken in long long so large counts
      // cannot overflow int.
      long long sample = (long long)k * (v.in_samps_per_trace - 1) / (v.num_gain_pts - 1);
      line("%8lld      %8.2f\n", sample, v.gain_pts[size_t(k)]);
    }
  }
  if (v.has_proc_hist) {
    // The reported size is one more than the stored text's length.
    line("size of processing history = %d bytes\n", int(v.proc_hist.size() + 1));
    std::printf("    processing history =\n%s\n", v.proc_hist.c_str());
    FramePageLine(f, lines);
  }
  if (v.has_text) {
    line("size of text = %d bytes\n", int(v.text.size() + 1));
    std::printf("    text =\n%s\n", v.text.c_str());
    FramePageLine(f, lines);
  }
  if (!v.survey_mode.empty()) line("survey_mode = %s\n", v.survey_mode.c_str());
  if (v.nominal_rdp > 0) line("nominal RDP = %g\n", v.nominal_rdp);
  // Debug mode is reported in preference to batch mode when both are set.
  if (DebugMode()) std::printf("In TESTing mode.\n");
  else if (BatchMode()) std::printf("In Batch processing mode.\n");
  std::fflush(stdout);
}

void PrintUsageMsg() {
  FramePrintUsage(kFormswapProgram,
                  {"  Usage: FORMSWAP cmd_filename", kFormswapProgram.credit,
                   "  This program converts radar data from one storage format to another.",
                   "  Required command line arguments:",
                   "     cmd_filename - name of a text keyword file that follows the \"CMD\" format.",
                   "  Look at \"examples/FORMSWAP.CMD\" and README.md for keyword file format, valid",
                   "    keywords, and documentation.",
                   "  Example call: FORMSWAP cfile1.cmd"});
}

// Expose the keyword table's names and value kinds, in table order, to code outside this file.
std::vector<std::string> FormswapKeywordNames() { return CmdKeywordNames<FormswapParams>(kKeywords); }
std::vector<CmdValueKind> FormswapKeywordKinds() { return CmdKeywordKinds<FormswapParams>(kKeywords); }
