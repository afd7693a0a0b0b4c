// SPEEDFIT's parameters: command line, command file, checks and summary.
#include "speedfit_params.h"

#include <climits>
#include <cstdio>
#include <span>

#include "velocity_files.h"

// The program's name, version and revision stamp with a main and a fallback log name;
// VelocityProgram adds the end-of-log lines and console behaviour shared by the velocity programs.
const CmdProgram kSpeedfitProgram = VelocityProgram("SPEEDFIT", "1.04.12.01", "April 12, 2001", "15:04:58",
                                                      "SPEEDFIT.LOG", "C:\\SPEEDFIT.LOG");

// Indexed by the status SpfitGetParameters returns, 0 meaning no error: entries 2 and 3 come from
// SpfitGetCmdFileArgs, 4 to 7 from reading the input's layout and channel header, and 13 to 16
// from the final checks of the settings.
const char* const SpfitGetParametersMsg[17] = {
    "SpfitGetParameters(): No errors.",
    "SpfitGetParameters() ERROR: Insufficient command line arguments.",
    "SpfitGetCmdFileArgs() ERROR: Unable to open input command file.",
    "SpfitGetCmdFileArgs() ERROR: Input file(s) not specified.",
    "SpfitGetParameters() ERROR: Problem getting information about input data file.",
    "SpfitGetParameters() ERROR: Storage format not GSSI DZT.",
    "SpfitGetParameters() ERROR: Problem getting data from GSSI DZT file.",
    "SpfitGetParameters() ERROR: Invalid channel selection for DZT file.",
    "SpfitGetParameters() ERROR: Problem getting info from S&S HD file.",
    "SpfitGetParameters() ERROR: Problem getting info from SGY file.",
    "SpfitGetParameters() ERROR: Problem getting info from user-defined storage-format file.",
    "SpfitGetParameters() ERROR: No recognizable data/info input files specified.",
    "SpfitGetParameters() ERROR: Max and min values must be given for floating point data.",
    "SpfitGetParameters() ERROR: Value for ns_per_samp is invalid.",
    "SpfitGetParameters() ERROR: Value for vel_num is less than 1.",
    "SpfitGetParameters() ERROR: Velocities must be between 0.01 and 0.30 (m/ns).",
    "SpfitGetParameters() ERROR: Mute value must be greater than 0.",
};

namespace {

// Velocities of one analysis: each is a panel of the output file, whose
// scan count a DZT header holds in 16 bits.
constexpr int kSpfitMaxVelocities = 65535;

using Info = SpfitInfo;
using K = CmdValueKind;

// Zero is accepted, so trace_first may name the file's first trace.
constexpr auto kAtLeast0 = [](int n) { return n >= 0; };
// Inclusive bounds in m/ns; SpfitGetParameters checks vel_start and the derived vel_final against
// the same limits.
constexpr auto kVelocity = [](double x) { return x >= 0.01 && x <= 0.30; };

// The shared velocity keywords come first, then these eight; this joined order is what
// SpeedfitKeywordNames and SpeedfitKeywordKinds report, and vel_num's range stops at
// kSpfitMaxVelocities so every panel fits the output header.
constexpr auto kKeywords = JoinKeywords(
    VelocitySharedKeywords<Info>(),
    std::array<CmdKeyword<Info>, 8>{{
        {"dzt_infilename", [](CmdReader& rd, Info& in, std::string& v) {
           SetCmdFileName(rd, v, in.dzt_infilename, 79, "dzt_infilename");
         }, K::kString},
        {"trace_first", [](CmdReader& rd, Info& in, std::string& v) { SetCmdLongIf(rd, v, in.trace_first, kAtLeast0, "trace_first"); }, K::kInt},
        {"trace_last", [](CmdReader& rd, Info& in, std::string& v) {
           // Only positive values are taken; SpfitGetParameters later reads a trace_last of 0 as
           // the file's last trace.
           SetCmdLongIf(rd, v, in.trace_last, [](int n) { return n > 0; }, "trace_last");
         }, K::kInt},
        {"pos_start", [](CmdReader& rd, Info& in, std::string& v) { SetCmdRealAtLeast(rd, v, in.pos_start, "pos_start"); }, K::kReal, kCmdRealRange},
        {"pos_step", [](CmdReader& rd, Info& in, std::string& v) { SetCmdRealAtLeast(rd, v, in.pos_step, "pos_step"); }, K::kReal, kCmdRealRange},
        {"vel_start", [](CmdReader& rd, Info& in, std::string& v) { SetCmdRealIf(rd, v, in.vel_start, kVelocity, "vel_start"); }, K::kReal},
        {"vel_step", [](CmdReader& rd, Info& in, std::string& v) { SetCmdRealAbove(rd, v, in.vel_step, "vel_step"); }, K::kReal},
        {"vel_num", [](CmdReader& rd, Info& in, std::string& v) { SetCmdIntAbove(rd, v, in.vel_num, 0, "vel_num"); }, K::kInt,
         CmdIntRange(INT_MIN, kSpfitMaxVelocities)},
    }});

// Passed to RunCmdSettings as its tracing callback; it ignores the index and key and prints only
// the value.
void TraceSetting(int, const std::string&, const std::string& value) { std::printf("cp = %s\n", value.c_str()); }

}  // namespace

// Reads the command file named by cmd_filename through the keyword table; returns 2 when the file
// cannot be opened, 3 when no input file is named, else 0, leaving refused settings for the caller
// to detect.
int SpfitGetCmdFileArgs(SpfitInfo* InfoPtr) {
  SpfitInfo& in = *InfoPtr;
  CmdReader reader;
  reader.frame = &ProgramFrame();
  reader.program = &kSpeedfitProgram;
  if (!reader.Open(in.cmd_filename)) return 2;
  RunCmdSettings<Info>(reader, std::span<const CmdKeyword<Info>>(kKeywords.data(), kKeywords.size()), in, TraceSetting);
  reader.Close();
  if (DebugMode()) FrameSetBatch(0);
  if (in.dzt_infilename.empty()) return 3;
  return 0;
}

// Negative counts are taken as zero, so a bad count gives 0 rather than a huge unsigned product;
// 100 traces of 512 samples with vel_num 10 give 100 x 512 x 2 x 12 = 1,228,800 bytes, 2 being the
// bytes of a 16-bit sample.
uint64_t SpfitGridBytes(const SpfitInfo& in) {
  return uint64_t(in.trace_num > 0 ? in.trace_num : 0) * uint64_t(in.total_samps > 0 ? in.total_samps : 0) * 2 *
         uint64_t(in.vel_num + 2 > 0 ? in.vel_num + 2 : 0);
}

// Refills the info from scratch: command file, input layout, channel header, then trace range and
// derived sizes; a status above 0 indexes SpfitGetParametersMsg, and a refused setting returns 0
// early with the input unread.
int SpfitGetParameters(int argc, char** argv, SpfitInfo* InfoPtr) {
  if (argc < 2) {
    SpfitPrintUsage();
    return 1;
  }
  SpfitInfo& in = *InfoPtr;
  in = SpfitInfo{};
  in.cmd_filename = std::string(argv[1]).substr(0, 79);
  int status = SpfitGetCmdFileArgs(InfoPtr);
  if (status != 0) return status;

  CmdFrame& f = ProgramFrame();
  // A refused setting ends the run before any file is read (the caller
  // reports it).
  if (FrameSettingRefused(f)) return 0;
  // Status 4 or 5 when the layout cannot be read or is not DZT, 6 or 7 from the channel header,
  // whose sample count and interval replace the layout's.
  if ((status = VelocityRecognise(f, in.dzt_infilename, &in)) != 0) return status;
  if ((status = VelocityReadHeader(f, in.dzt_infilename, in.channel, &in)) != 0) return status;

  // Out-of-range picks fall back to the whole file: with 120 traces, trace_first 130 becomes 0,
  // and a trace_last of 0 or past 119 becomes 119, giving trace_num 120.
  if (in.trace_first >= in.total_traces || in.trace_first < 0) in.trace_first = 0;
  if (in.trace_last == 0 || in.trace_last < in.trace_first || in.trace_last >= in.total_traces)
    in.trace_last = in.total_traces - 1;
  in.trace_num = in.trace_last - in.trace_first + 1;
  // A T0 sample past the trace end resets to 0.
  if (in.samp_first >= in.total_samps) in.samp_first = 0;

  // Status 13 needs at least two samples and a positive interval; the negated comparison also
  // rejects a NaN interval.
  if (in.total_samps < 2 || in.ns_per_samp == INVALID_VALUE || !(in.ns_per_samp > 0.0)) return 13;
  // Offset of the last trace: traces 10 to 33 with pos_step 0.1 and pos_start 0.5 give 23 x 0.1 +
  // 0.5 = 2.8.
  in.pos_final = double(in.trace_last - in.trace_first) * in.pos_step + in.pos_start;
  if (in.vel_num < 1) return 14;
  // One grid for the gather, one for its copy, and one per velocity's NMO; GetDataAsGrid16u sizes
  // its storage from these counts, and the spectrum gets one row per velocity.
  in.num_grids = in.vel_num + 2;
  in.num_traces = int(in.trace_num);
  in.num_samps = int(in.total_samps);
  in.num_spectrum_rows = in.vel_num;
  // Last velocity of the series: vel_num 11, vel_step 0.01 and vel_start 0.05 give 0.15 m/ns.
  in.vel_final = (in.vel_num - 1) * in.vel_step + in.vel_start;
  // Both ends must lie in 0.01 to 0.30 m/ns, so a step that carries the series past either bound
  // fails with 15.
  if (in.vel_start < 0.01 || in.vel_start > 0.30 || in.vel_final < 0.01 || in.vel_final > 0.30) return 15;
  if (in.mute <= 0.0) return 16;
  return 0;
}

void SpfitPrintUsage() {
  FramePrintUsage(kSpeedfitProgram,
                  {"  Usage: SPEEDFIT cmd_filename", kSpeedfitProgram.credit,
                   "  This program performs constant velocity NMO corrections and calculates the",
                   "    velocity spectrum for a single GPR CMP file. The results are stored to ",
                   "    disk in a single DZT file. A text INF file is also written.",
                   "    Only DZT files can be read in.",
                   "  Required command line arguments:",
                   "    cmd_filename - name of text file that follows the \"CMD\" format.",
                   "  Look at \"examples/SPEEDFIT.CMD\" and README.md for keyword file format, valid",
                   "    keywords, and documentation.",
                   "  Example call: SPEEDFIT vfile1.cmd"});
}

// Console summary shown before the work starts; the version line is red, num_nmos repeats vel_num,
// and the size is SpfitGridBytes.
void SpfitDisplayParameters(const SpfitInfo* InfoPtr) {
  const SpfitInfo& in = *InfoPtr;
  LocalTime t = CurrentLocalTime();
  ConsoleColour(kColourRed);
  std::printf("\nSPEEDFIT version %s (run time: %02d:%02d:%02d on %s %d, %d)\n", kSpeedfitProgram.version, t.hour,
              t.minute, t.second, MonthName(t.month), t.day, t.year);
  std::printf("%s\n", kSpeedfitProgram.credit);
  ConsoleResetColour();
  std::printf("cmd_filename          = %s\n", UpperCopy(in.cmd_filename).c_str());
  std::printf("dzt_infilename        = %s\n", UpperCopy(in.dzt_infilename).c_str());
  std::printf("dzt_outfilename       = %s\n", UpperCopy(in.dzt_outfilename).c_str());
  std::printf("inf_outfilename       = %s\n", UpperCopy(in.inf_outfilename).c_str());
  std::printf("traces/channel = %ld  samples/trace = %ld  time/trace = %g (ns)\n", in.total_traces, in.total_samps,
              in.total_time);
  std::printf("ns_per_samp  = %g\n", in.ns_per_samp);
  std::printf("channel     = %d    ant_freq   = %d MHz\n", in.channel, in.ant_freq);
  std::printf("samp_first = %ld\n", in.samp_first);
  std::printf("trace_first = %ld  trace_last = %ld  trace_num = %ld\n", in.trace_first, in.trace_last, in.trace_num);
  std::printf("pos_start = %g  pos_final = %g  pos_step = %g\n", in.pos_start, in.pos_final, in.pos_step);
  std::printf("vel_start = %g  vel_final= %g  vel_step = %g  vel_num = %d\n", in.vel_start, in.vel_final,
              in.vel_step, in.vel_num);
  std::printf("mute = %g percent  num_nmos = %d\n", in.mute, in.vel_num);
  std::printf("Range Gain: num_on = %d [%g][%g] dB\n", in.rg_num_on, in.rg_on[0], in.rg_on[1]);
  std::printf("Grid info: num_grids=%d num_traces=%d num_samps=%d size=%llu bytes\n", in.num_grids, in.num_traces,
              in.num_samps, (unsigned long long)SpfitGridBytes(in));
  if (DebugMode()) std::printf("In TESTing mode.  No graphics\n");
  else if (BatchMode()) std::printf("In Batch processing mode.\n");
  std::fflush(stdout);
}

// Both lists come from the same table, so names and kinds line up index by index.
std::vector<std::string> SpeedfitKeywordNames() { return CmdKeywordNames<SpfitInfo>(std::span<const CmdKeyword<SpfitInfo>>(kKeywords.data(), kKeywords.size())); }
std::vector<CmdValueKind> SpeedfitKeywordKinds() { return CmdKeywordKinds<SpfitInfo>(std::span<const CmdKeyword<SpfitInfo>>(kKeywords.data(), kKeywords.size())); }
