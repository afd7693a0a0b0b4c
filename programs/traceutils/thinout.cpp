// THINOUT: the command line, then the shared shrinking run keeping the first
// trace of each round.
#include "thinout.h"

#include <cstdlib>

#include "traceutils_core.h"

namespace {

// Shown for a usage word, or when there are fewer than four arguments.
void ThinoutUsage() {
  std::printf("\n");
  PrintUsageBox({"",
                 UsageRule(),
                 "   Usage: THINOUT in_filename out_filename start end [skip /d /b]",
                 "     This program reduces the size of GPR files.",
                 "     Recognized storage formats include: GSSI DZT, S&S DT1/HD, and SEG-Y.",
                 "",
                 "   Required command line arguments:",
                 "     in_filename  - The name of the input GPR data file.",
                 "     out_filename - The name of the output GPR data file.",
                 "     start        - The first trace to use from the file (indexed from 0).",
                 "                    If -1, then start with the first trace in the file.",
                 "     end          - The last trace to use from the file (indexed from 0).",
                 "                    If -1, then end with the last trace in the file.",
                 "   Optional command line arguments (do not include brackets):",
                 "     skip         - The number of traces to skip for every one saved.",
                 "                    Markers are preserved for DZT files.",
                 "                    Trace numbers are updated for DT1 and SGY files.",
                 "     /d - turn debugging on.",
                 "     /b - turn batch processing on (only channel 0 available for DZT files).",
                 "   Example: THINOUT file1.dzt file1thin.dzt -1 -1 2",
                 "   Example: THINOUT file1.dzt file1part.dzt 53 870",
                 FormatText(" Version 1.00 - Last Revision Date: %s at %s", __DATE__, __TIME__),
                 "",
                 UsageRule()});
}

}  // namespace

int ThinoutMain(int argc, char** argv) {
  // Slash switches are let through so they are not taken as usage words.
  if (const auto end = AnswerUsageWords(argc, argv, ThinoutUsage, 1, IsSlashSwitchWord)) return *end;
  if (argc < 5) {
    ThinoutUsage();
    return 1;
  }
  const std::string in_name = argv[1], out_name = argv[2];
  int64_t given_start = 0, given_end = 0;
  // Start and end must be whole numbers; a bad value ends with status 1.
  if (!TuWholeArgument("THINOUT", 3, "START", argv[3], &given_start) ||
      !TuWholeArgument("THINOUT", 4, "END", argv[4], &given_end))
    return 1;
  int64_t skip = 0;
  bool batch = false;
  // Every word after the fourth is checked for /D and /B anywhere in it, and may also carry a skip
  // number.
  for (int a = 5; a < argc; ++a) {
    const std::string arg = UpperCopy(argv[a]);
    if (arg.find("/D") != std::string::npos) SetDebugMode(true);
    if (arg.find("/B") != std::string::npos) batch = true;
    // A word starting with a digit gives skip; a switch may follow it ("2/b").
    const std::string number = std::string(argv[a]).substr(0, arg.find('/'));
    // The number is the text before the first '/', so "2/b" gives "2". A word not starting with a
    // digit leaves skip unchanged, and a later number replaces an earlier one.
    if (arg[0] >= '0' && arg[0] <= '9' && !TuWholeArgument("THINOUT", a, "SKIP", number.c_str(), &skip)) return 1;
  }
  // Batch mode is set only after every word has been read.
  if (batch) SetBatchMode(true);

  TuInput in;
  // TuShrinkFront may adjust start, end and skip; given_start and given_end keep the typed values
  // for the announcement.
  int64_t start = given_start, end = given_end;
  auto announce = [&] {
    std::printf("start = %d  end = %d  skip = %d\n", int(given_start), int(given_end), int(skip));
    std::printf("Condensing file %s to %s ...", in_name.c_str(), out_name.c_str());
    std::fflush(stdout);
  };
  // Any nonzero status from the front checks ends the run with that status.
  int st = TuShrinkFront("THINOUT", in_name, out_name, batch, false, true, true, announce, &in, &start, &end, &skip);
  if (st != 0) return st;

  TuShrinkJob job;
  job.program = "THINOUT";
  job.average = false;
  job.max_text = 599;
  // Each format gets its own history text, built from the adjusted start, end and skip values.
  job.dzt_lines = TuDatedLine("THINOUT v.1.00 (HALVERN-ZR)") +
                   FormatText("  file=%s start=%d end=%d skip=%d\n", in_name.c_str(), int(start), int(end), int(skip));
  job.hd_lines = TuDatedLine("THINOUT v. 1.00 (HALVERN-ZR)") +
                  FormatText("   file = %s  start = %d  end = %d  skip = %d\n", in_name.c_str(), int(start), int(end),
                             int(skip));
  job.segy_lines = TuDatedLine("THINOUT v. 1.00 (HALVERN-ZR)") +
                    FormatText("   file=%s  start=%d  end=%d  skip=%d\n", in_name.c_str(), int(start), int(end),
                               int(skip));
  job.hd_layout = SsHdLayout::kLabelled;
  // The step passed is skip + 1, so a skip of 2 keeps every third trace.
  st = RunTuShrink(in, out_name, start, end, skip + 1, job);
  if (st != 0) return st;
  std::printf("\nTHINOUT finished\n");
  return 0;
}
