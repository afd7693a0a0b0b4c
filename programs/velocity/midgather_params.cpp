// MIDGATHER's parameters: command line, command file, checks and summary.
#include "midgather_params.h"

#include <cstdio>
#include <span>

#include "velocity_files.h"

// Describes MIDGATHER to the shared frame: its name, its version text and the log name and path
// that the frame and the command-file reader use.
const CmdProgram kMidgatherProgram = VelocityProgram("MIDGATHER", "1.01.23.02", "January 23, 2002", "14:34:41",
                                                       "MIDGATHER.LOG", "C:\\MIDGATHER.LOG");

// Indexed by the status that MidgGetParameters or MidgGetCmdFileArgs returns, so entry k is the
// message for status k, with 0 meaning success; the 19 entries cover statuses 0 to 18.
const char* const MidgGetParametersMsg[19] = {
    "MidgGetParameters(): No errors.",
    "MidgGetParameters() ERROR: Insufficient command line arguments.",
    "MidgGetCmdFileArgs() ERROR: Unable to open input command file.",
    "MidgGetCmdFileArgs() ERROR: Input file(s) not specified.",
    "MidgGetParameters() ERROR: Problem getting information about input data file.",
    "MidgGetParameters() ERROR: Storage format not GSSI DZT.",
    "MidgGetParameters() ERROR: Problem getting data from GSSI DZT file.",
    "MidgGetParameters() ERROR: Invalid channel selection for DZT file.",
    "MidgGetParameters() ERROR: All files must have the same number of traces.",
    "MidgGetParameters() ERROR: All files must have the same time window.",
    "MidgGetParameters() ERROR: All files must have the same number of samples/trace.",
    "MidgGetParameters() ERROR: GPR file storage format must be GSSI DZT.",
    "MidgGetParameters() ERROR: Not used.",
    "MidgGetParameters() ERROR: Value for ns_per_samp is invalid.",
    "MidgGetParameters() ERROR: There must be at least 3 input files.",
    "MidgGetParameters() ERROR: Velocities must be between 0.01 and 0.30 (m/ns).",
    "MidgGetParameters() ERROR: Mute value must be greater than 0.",
    "MidgGetParameters() ERROR: pos_step must not be 0.",
    "MidgGetParameters() ERROR: offset_incr must not be 0.",
};

namespace {

using Info = MidgInfo;
using K = CmdValueKind;

// The shared velocity keywords come first, then the seven of this program. Reading the command
// file and listing names and kinds all take this one table as a span, so all three follow the same
// order.
constexpr auto kKeywords = JoinKeywords(
    VelocitySharedKeywords<Info>(),
    std::array<CmdKeyword<Info>, 7>{{
        CmdInputCountKeyword<Info>(),
        CmdInputListKeyword<Info>(),
        {"offset_first", [](CmdReader& rd, Info& in, std::string& v) { SetCmdRealAtLeast(rd, v, in.offset_first, "offset_first"); }, K::kReal, kCmdRealRange},
        {"offset_incr", [](CmdReader& rd, Info& in, std::string& v) { SetCmdRealAbove(rd, v, in.offset_incr, "offset_incr"); }, K::kReal, kCmdRealRange},
        {"pos_start", [](CmdReader& rd, Info& in, std::string& v) { SetCmdRealAtLeast(rd, v, in.pos_start, "pos_start"); }, K::kReal},
        {"pos_step", [](CmdReader& rd, Info& in, std::string& v) { SetCmdRealAtLeast(rd, v, in.pos_step, "pos_step"); }, K::kReal},
        {"velocity", [](CmdReader& rd, Info& in, std::string& v) {
           // Only a velocity from 0.01 to 0.30 m/ns inclusive is taken here; MidgGetParameters
           // checks the same range again after the files are read.
           SetCmdRealIf(rd, v, in.velocity, [](double x) { return x >= 0.01 && x <= 0.30; }, "velocity");
         }, K::kReal},
    }});

// Echoes each setting's value as "cp = value", ignoring the index and keyword it is given.
void TraceSetting(int, const std::string&, const std::string& value) { std::printf("cp = %s\n", value.c_str()); }

}  // namespace

int MidgGetCmdFileArgs(MidgInfo* InfoPtr) {
  MidgInfo& in = *InfoPtr;
  CmdReader reader;
  reader.frame = &ProgramFrame();
  reader.program = &kMidgatherProgram;
  if (!reader.Open(in.cmd_filename)) return 2;
  RunCmdSettings<Info>(reader, std::span<const CmdKeyword<Info>>(kKeywords.data(), kKeywords.size()), in, TraceSetting);
  reader.Close();
  if (DebugMode()) FrameSetBatch(0);
  // Status 3 covers a listed file that is missing, or an empty list; an empty list gives 3 only
  // when count_disagreed is unset.
  if (CmdFileListMissing(in, true) || (in.dat_infilename.empty() && !in.count_disagreed)) return 3;
  return 0;
}

// Each of the three terms is rounded down to whole MB separately. For example, 3 files, 1000
// gathers and 512 samples give 3072000 / 1048576 = 2, plus 1024000 / 1048576 = 0, plus 6144000 /
// 1048576 = 5, for a total of 7.
uint64_t MidgNeedMb(const MidgInfo& in) {
  const uint64_t mb = 1048576, files = uint64_t(in.num_files), gathers = uint64_t(in.num_gathers);
  const uint64_t samps = uint64_t(in.num_samps), vgrids = uint64_t(in.num_vgrids);
  return files * gathers * samps * 2 / mb + gathers * samps * 2 / mb + vgrids * files * samps * 2 / mb;
}

// The checks run in a fixed order and the first one that fails decides the status. For example,
// with four files and offset_incr 0, the result is 18 even if mute is also 0. Every derived size
// is set before the checks that follow it.
int MidgGetParameters(int argc, char** argv, MidgInfo* InfoPtr) {
  if (argc < 2) {
    MidgPrintUsage();
    return 1;
  }
  MidgInfo& in = *InfoPtr;
  in = MidgInfo{};
  // Keeps at most the first 79 characters of the command-file name.
  in.cmd_filename = std::string(argv[1]).substr(0, 79);
  int status = MidgGetCmdFileArgs(InfoPtr);
  if (status != 0) return status;

  CmdFrame& f = ProgramFrame();
  // A refused setting ends the run before any file is read (the caller
  // reports it).
  if (FrameSettingRefused(f)) return 0;
  // The first file sets the layout; every later one must have the same.
  for (size_t i = 0; i < in.dat_infilename.size(); ++i) {
    VelocitySettings facts;
    // The first file's layout is written straight into `in`; each later file's goes into `facts`
    // and is only compared. A nonzero status from the reader is returned unchanged.
    if ((status = VelocityRecognise(f, in.dat_infilename[i], i == 0 ? &in : &facts)) != 0) return status;
    if (i == 0) continue;
    if (facts.total_traces != in.total_traces) return 8;
    if (facts.total_time != in.total_time) return 9;
    if (facts.total_samps != in.total_samps) return 10;
  }
  // The header is read from the first file only, for the chosen channel; the loop above has
  // already shown that the others match it in traces, time and samples.
  if ((status = VelocityReadHeader(f, in.dat_infilename[0], in.channel, &in)) != 0) return status;

  in.trace_first = 0;
  in.trace_last = in.total_traces - 1;
  in.trace_num = in.total_traces;
  // A first sample past the end of the trace is reset to 0 rather than refused.
  if (in.samp_first >= in.total_samps) in.samp_first = 0;
  // `!(ns_per_samp > 0.0)` also catches a NaN, which a plain `<= 0.0` test would let through.
  if (in.total_samps < 2 || in.ns_per_samp == INVALID_VALUE || !(in.ns_per_samp > 0.0)) return 13;
  if (in.pos_step == 0.0) return 17;
  // Every trace is used, so the span is total_traces - 1 steps. For example, 101 traces with
  // pos_step 0.5 and pos_start 10 give 100 * 0.5 + 10 = 60.
  in.pos_final = double(in.trace_last - in.trace_first) * in.pos_step + in.pos_start;
  // Fewer than three offsets are refused, so every gather has at least three traces.
  if (in.num_input_files <= 2) return 14;
  in.num_gathers = int(in.trace_num);
  in.num_samps = int(in.total_samps);
  // Two sets of gathers are held, one muted and one NMO-corrected, each with one gather per trace
  // position.
  in.num_vgrids = 2 * in.num_gathers;
  in.num_files = in.num_input_files;
  if (in.offset_incr == 0.0) return 18;
  // The last offset is one increment per file after the first. For example, 4 files, offset_first
  // 1.0 and offset_incr 0.2 give 3 * 0.2 + 1.0 = 1.6.
  in.offset_final = (in.num_files - 1) * in.offset_incr + in.offset_first;
  if (in.velocity < 0.01 || in.velocity > 0.30) return 15;
  if (in.mute <= 0.0) return 16;
  return 0;
}

void MidgPrintUsage() {
  FramePrintUsage(kMidgatherProgram,
                  {"  Usage: MIDGATHER cmd_filename", kMidgatherProgram.credit,
                   "  This program constructs a stacked CMP section from a series of DZT-formatted",
                   "    GPR data files. Each file must have the same number of traces. The first",
                   "    file has the smallest antenna seperation. Each successive file has a larger",
                   "    antenna seperation (uniform increment). A single velocity is used for the",
                   "    NMO correction. A mute can be applied. Results are stored to disk in a",
                   "    single DZT file. A text INF file is also written.",
                   "  Required command line arguments:",
                   "    cmd_filename - name of text file that follows the \"CMD\" format.",
                   "  Look at \"examples/MIDGATHER.CMD\" and README.md for keyword file format, valid",
                   "    keywords, and documentation.",
                   "  Example call: MIDGATHER vfile1.cmd"});
}

void MidgDisplayParameters(const MidgInfo* InfoPtr) {
  const MidgInfo& in = *InfoPtr;
  const CmdFrame& f = ProgramFrame();
  LocalTime t = CurrentLocalTime();
  ConsoleColour(kColourRed);
  std::printf("\nMIDGATHER version %s (run time: %02d:%02d:%02d on %s %d, %d)\n", kMidgatherProgram.version, t.hour,
              t.minute, t.second, MonthName(t.month), t.day, t.year);
  std::printf("%s\n", kMidgatherProgram.credit);
  ConsoleResetColour();
  int lines = 5;
  // Pauses after 21 counted lines, after 23 from the range-gain line on.
  int limit = 21;
  // Prints one line and counts it. When the count reaches `limit`, it waits through FramePageLine
  // and counts again from 0. Because the count starts at 5 for the heading, the first wait comes
  // after 16 parameter lines.
  auto line = [&](const char* fmt, auto... args) {
    std::printf(fmt, args...);
    if (++lines >= limit) {
      int pause_now = 20;
      FramePageLine(f, pause_now);
      lines = 0;
    }
  };
  line("cmd_filename = %s\n", UpperCopy(in.cmd_filename).c_str());
  line("input data files [%d]:\n", in.num_input_files);
  for (const std::string& l : VelocityNameLines(in.dat_infilename)) line("%s\n", l.c_str());
  line("dzt_outfilename = %s\n", UpperCopy(in.dzt_outfilename).c_str());
  line("inf_outfilename = %s\n", UpperCopy(in.inf_outfilename).c_str());
  line("traces/channel = %ld  samples/trace = %ld  time/trace = %g (ns)\n", in.total_traces, in.total_samps,
       in.total_time);
  line("ns_per_samp  = %g\n", in.ns_per_samp);
  line("channel     = %d    ant_freq   = %d MHz\n", in.channel, in.ant_freq);
  line("samp_first = %ld\n", in.samp_first);
  line("trace_first = %ld  trace_last = %ld  trace_num = %ld\n", in.trace_first, in.trace_last, in.trace_num);
  line("pos_start = %g  pos_final = %g  pos_step = %g\n", in.pos_start, in.pos_final, in.pos_step);
  line("offset_first = %g  offset_final = %g  offset_incr = %g\n", in.offset_first, in.offset_final, in.offset_incr);
  line("velocity = %g   mute = %g percent\n", in.velocity, in.mute);
  // From here on, pages run to 23 lines before a pause.
  limit = 23;
  line("Range Gain: num_on = %d [%g][%g] dB\n", in.rg_num_on, in.rg_on[0], in.rg_on[1]);
  const double mb = 1048576.0;
  line("%s\n", "Storage info:");
  line("stacked CMP section: num_traces=%d num_samps=%d size=%7.2f MB\n", in.num_gathers, in.num_samps,
       double(in.num_gathers) * in.num_samps * 2 / mb);
  line("CMP gathers: num_vgrids=%d num_files=%d num_samps=%d size=%7.2f MB\n", in.num_vgrids, in.num_files,
       in.num_samps, double(in.num_vgrids) * in.num_files * in.num_samps * 2 / mb);
  line("Input data: num_files=%d num_traces=%d num_samps=%d size=%7.2f MB\n", in.num_files, in.num_gathers,
       in.num_samps, double(in.num_files) * in.num_gathers * in.num_samps * 2 / mb);
  if (DebugMode()) std::printf("In TESTing mode.  No graphics\n");
  else if (BatchMode()) std::printf("In Batch processing mode.\n");
  std::fflush(stdout);
}

std::vector<std::string> MidgatherKeywordNames() { return CmdKeywordNames<MidgInfo>(std::span<const CmdKeyword<MidgInfo>>(kKeywords.data(), kKeywords.size())); }
std::vector<CmdValueKind> MidgatherKeywordKinds() { return CmdKeywordKinds<MidgInfo>(std::span<const CmdKeyword<MidgInfo>>(kKeywords.data(), kKeywords.size())); }

// Both outputs' keys are computed once, before the loop. Each input is then compared with both of
// them, and a single match makes the result true. The path cache is shared by every lookup and
// deleted before returning.
bool MidgOutputsClash(const std::vector<std::string>& inputs, const std::string& dzt_out,
                      const std::string& inf_out, CmdFileKeysFn keys_of) {
  PathLookupCache* cache = NewPathLookupCache();
  const SameFileKeys dzt_keys = keys_of(dzt_out, cache);
  const SameFileKeys inf_keys = keys_of(inf_out, cache);
  bool clash = false;
  for (const std::string& name : inputs) {
    const SameFileKeys keys = keys_of(name, cache);
    clash = clash || SameFileKeysMatch(keys, dzt_keys) || SameFileKeysMatch(keys, inf_keys);
  }
  DeletePathLookupCache(cache);
  return clash;
}
