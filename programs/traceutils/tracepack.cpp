// TRACEPACK: the command line, then the shared shrinking run averaging each
// round.
#include "tracepack.h"

#include <cstdlib>

#include "traceutils_core.h"

namespace {

// Prints the usage box that a request for help, or too few arguments, answers with; the caller
// returns 1 after it when arguments are missing.
void TracepackUsage() {
  std::printf("\n");
  PrintUsageBox({"",
                 UsageRule(),
                 "   Usage: TRACEPACK in_filename out_filename start end stack [/d /b]",
                 kSuiteCreditLine,
                 "   This program reduces the size of GPR files by stacking traces.",
                 "     Recognized storage formats include: GSSI DZT, S&S DT1/HD, and SEG-Y.",
                 "",
                 "   Required command line arguments:",
                 "     in_filename  - The name of the input GPR data file.",
                 "     out_filename - The name of the output GPR data file.",
                 "     start        - The first trace to use from the file (indexed from 0).",
                 "                    If -1, then start with the first trace in the file.",
                 "     end          - The last trace to use from the file (indexed from 0).",
                 "                    If -1, then end with the last trace in the file.",
                 "     stack        - The number of traces to stack to construct a new trace.",
                 "                    Markers are preserved for DZT files.",
                 "                    Trace numbers are updated for DT1 and SGY files.",
                 "   Optional command line arguments (do not include brackets):",
                 "     /b - turn batch processing on (only channel 0 available for DZT files).",
                 "     /d - turn debugging on.",
                 "   Example: TRACEPACK file1.dzt file1st.dzt -1 -1 2",
                 "   Example: TRACEPACK file1.dt1 file1st.dt1 53 870 10 /b",
                 UsageVersionLine("1.08.09.01", "August 9, 2001", "10:21:06"),
                 "",
                 UsageRule()});
}

}  // namespace

int TracepackMain(int argc, char** argv) {
  // A value from AnswerUsageWords ends the run with that status before any argument is parsed.
  if (const auto end = AnswerUsageWords(argc, argv, TracepackUsage, 1, IsSlashSwitchWord)) return *end;
  // The input and output names and the three numbers are all required, so fewer than six words
  // prints the usage and fails with 1.
  if (argc < 6) {
    TracepackUsage();
    return 1;
  }
  const std::string in_name = argv[1], out_name = argv[2];
  int64_t start = 0, end = 0, stack = 0;
  // Each number must be a whole word; the first that is not reports its argument index and name
  // and ends the run with 1. A -1 for start or end is left as it is here and replaced later, when
  // the range is applied.
  if (!TuWholeArgument("TRACEPACK", 3, "START", argv[3], &start) ||
      !TuWholeArgument("TRACEPACK", 4, "END", argv[4], &end) ||
      !TuWholeArgument("TRACEPACK", 5, "STACK", argv[5], &stack))
    return 1;
  bool batch = false;
  // Switches are found as substrings of the upper-cased word, so "/d", "/D" and a joined "/D/B"
  // are all recognised.
  for (int a = 6; a < argc; ++a) {
    const std::string arg = UpperCopy(argv[a]);
    if (arg.find("/D") != std::string::npos) SetDebugMode(true);
    if (arg.find("/B") != std::string::npos) batch = true;
  }
  if (batch) SetBatchMode(true);

  TuInput in;
  auto announce = [&] {
    std::printf("Stacking file %s to %s ...", in_name.c_str(), out_name.c_str());
    std::fflush(stdout);
  };
  // TuShrinkFront takes start, end and stack by pointer and may change them, and it fills `in`;
  // any nonzero status is passed on as the exit code.
  int st = TuShrinkFront("TRACEPACK", in_name, out_name, batch, true, false, false, announce, &in, &start, &end,
                         &stack);
  if (st != 0) return st;

  // The history lines are built only after TuShrinkFront, so they record the range and stack
  // actually used rather than the typed ones.
  const std::string dated = TuDatedLine("TRACEPACK v. 1.00 (HALVERN-ZR)");
  TuShrinkJob job;
  job.program = "TRACEPACK";
  job.average = true;
  job.max_text = 399;
  job.dzt_lines = dated + FormatText("   file = %s  start = %d  end = %d  stack = %d\n", in_name.c_str(), int(start),
                                      int(end), int(stack));
  job.hd_lines = job.dzt_lines;
  // The SEG-Y history line is the same text without the spaces around each '='.
  job.segy_lines =
      dated + FormatText("   file=%s  start=%d  end=%d  stack=%d\n", in_name.c_str(), int(start), int(end), int(stack));
  job.hd_layout = SsHdLayout::kDoubleSpaced;
  // With `average` set, each round of `stack` traces becomes one averaged output trace.
  st = RunTuShrink(in, out_name, start, end, stack, job);
  if (st != 0) return st;
  std::printf("\nTRACEPACK finished.\n");
  return 0;
}
