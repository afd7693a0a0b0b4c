// Output names as long as Linux takes them (up to 255 bytes a name): every
// writer writes them, its temporary under a shortened name of its own, and
// leaves nothing else behind; a name one byte longer is refused with a
// message that says the name is too long.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "example_commands.h"
#include "output_safety.h"
#include "testsupport.h"

namespace {

// A writer of the suite, run in a folder holding LINE.DZT (tick marks every
// 40 scans), B.DZT (the same) and STATIONS.XYZ.
struct LongNameWriter {
  // Instance-name prefix: joined with the length, as in "Flipline255", for the long-name suite,
  // and used alone for the too-long suite.
  const char* name;
  // File name of the program's binary, looked up under ProgramBinDir().
  const char* program;
  const char* ext;  // the output's extension, part of its length
  // The arguments that write `out`; a program that reads a command file
  // gets it from `job` as job.cmd.
  std::function<std::vector<std::string>(const std::string& out)> args;
  // Null for writers that take everything on the command line; when set, PrepareLongNameRun writes
  // its text to job.cmd and `args` then name only job.cmd.
  std::function<std::string(const std::string& out)> job;
};

// GRIDFILL and RADSCOPE settings take names in double quotes, while the file-list settings of
// FORMSWAP and WAVEWORK below take them bare.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

const std::vector<LongNameWriter>& LongNameWriters() {
  // Built once, on first call; both suites draw their parameters from this one list of eleven
  // writers.
  static const std::vector<LongNameWriter> writers = {
      {"Flipline", "flipline", ".DZT", [](const std::string& out) { return std::vector<std::string>{"LINE.DZT", out}; }, nullptr},
      {"Thinout", "thinout", ".DZT",
       [](const std::string& out) { return std::vector<std::string>{"LINE.DZT", out, "-1", "-1", "2"}; }, nullptr},
      {"Tracepack", "tracepack", ".DZT",
       [](const std::string& out) { return std::vector<std::string>{"LINE.DZT", out, "-1", "-1", "2"}; }, nullptr},
      {"Tracemix", "tracemix", ".DZT",
       [](const std::string& out) { return std::vector<std::string>{"LINE.DZT", "B.DZT", out}; }, nullptr},
      {"Formswap", "formswap", ".SGY", [](const std::string&) { return std::vector<std::string>{"job.cmd"}; },
       [](const std::string& out) {
         // The long name goes into output_filelist[] unquoted, as the list's only item.
         return ExampleCommands("FORMSWAP.CMD",
                                {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DZT"}, {"output_filelist[]", out}});
       }},
      {"Wavework", "wavework", ".DZT", [](const std::string&) { return std::vector<std::string>{"job.cmd"}; },
       [](const std::string& out) {
         return ExampleCommands("WAVEWORK.CMD",
                                {{"num_input_files", "1"}, {"input_filelist[]", "LINE.DZT"}, {"output_filelist[]", out}});
       }},
      {"Markfind", "markfind", ".MRK",
       [](const std::string& out) { return std::vector<std::string>{"LINE.DZT", "10", out}; }, nullptr},
      {"Tickgen", "tickgen", ".MRK", [](const std::string& out) { return std::vector<std::string>{"0", "1", "5", out}; },
       nullptr},
      {"Pathgen", "pathgen", ".XYZ",
       [](const std::string& out) { return std::vector<std::string>{out, "5", "0", "1", "0", "0", "0"}; }, nullptr},
      {"Gridfill", "gridfill", ".XYZ", [](const std::string&) { return std::vector<std::string>{"job.cmd"}; },
       [](const std::string& out) {
         return ExampleCommands("GRIDFILL.CMD", {{"xyz_infilename", Quoted("STATIONS.XYZ")}, {"xyz_outfilename", Quoted(out)}});
       }},
      {"Radscope", "radscope", ".EPS", [](const std::string&) { return std::vector<std::string>{"job.cmd"}; },
       [](const std::string& out) {
         // The PCX and next-command names are empty quoted strings, so `out` is the only output
         // name this job gives.
         return ExampleCommands("RADSCOPE.CMD", {{"data_infilename", Quoted("LINE.DZT")},
                                                 {"eps_outfilename", Quoted(out)},
                                                 {"pcx_outfilename", Quoted("")},
                                                 {"next_cmd_filename", Quoted("")}});
       }},
  };
  return writers;
}

// Pairs a writer, held by value, with the length in bytes that its output's name must have.
struct LongNameRun {
  LongNameWriter writer;
  size_t length;  // bytes of the output's name
};
// Lets gtest show a parameter as, for example, "Thinout250" instead of its raw bytes.
void PrintTo(const LongNameRun& r, std::ostream* os) { *os << r.writer.name << r.length; }

class LongOutputName : public ::testing::TestWithParam<LongNameRun> {};

// The folder with the inputs, and `length` bytes of name ending in `ext`.
std::string PrepareLongNameRun(const TempDir& dir, const LongNameWriter& w, size_t length) {
  // A LINE.DZT of 120 traces of 64 samples with a tick every 40; a failure here is reported, but
  // the test still goes on.
  const RunResult made = RunProgram("surveygen", {"--traces=120", "--samples=64", "--ticks=40", "LINE.DZT"}, dir.path);
  EXPECT_EQ(made.status, 0) << made.out;
  // B.DZT is a byte-for-byte copy, so TRACEMIX gets two lines of the same shape.
  WriteFileBytes(dir.File("B.DZT"), ReadFileBytes(dir.File("LINE.DZT")));
  WriteFileText(dir.File("STATIONS.XYZ"), "3\n0 0 100\n100 0 101\n200 0 102\n");
  // For example, a length of 255 and ".DZT" (4 bytes) give 251 'N's followed by ".DZT"; 256 gives
  // 252 'N's. The length must be at least the extension's size.
  const std::string out = std::string(length - std::string(w.ext).size(), 'N') + w.ext;
  if (w.job) WriteFileText(dir.File("job.cmd"), w.job(out));
  return out;
}

ChildResult RunLongNameWriter(const TempDir& dir, const LongNameWriter& w, const std::string& out) {
  // Stdin is /dev/null, no extra environment is given, the limit is 60 seconds, and the program
  // runs in the test folder.
  return RunChild(ProgramBinDir() + "/" + w.program, w.args(out), InputKind::kDevNull, "", {}, 60, dir.path);
}

// The files a run added other than `out` and the program's log.
std::string LeftBehind(const FolderFiles& before, const std::string& dir, const std::string& out) {
  std::string left;
  // A name counts as left behind when it was not there before, is not `out`, and holds neither
  // ".LOG" nor ".log" anywhere in it.
  for (const auto& [name, bytes] : ReadFolderFiles(dir))
    if (!before.count(name) && name != out && name.find(".LOG") == std::string::npos &&
        name.find(".log") == std::string::npos)
      left += name + "\n";
  return left;
}

TEST_P(LongOutputName, ThatTheSystemTakesIsWrittenAndNothingElseIsLeft) {
  const LongNameWriter& w = GetParam().writer;
  TempDir dir;
  const std::string out = PrepareLongNameRun(dir, w, GetParam().length);
  // Taken after the inputs and job.cmd are written, so that they do not count as left behind.
  const FolderFiles before = ReadFolderFiles(dir.path);
  const ChildResult r = RunLongNameWriter(dir, w, out);
  // A run that timed out has no meaningful status or files, so the test stops here.
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.out;
  // A non-empty read shows that the file exists and holds data; the message gives the name's
  // length.
  EXPECT_FALSE(ReadFileBytes(dir.File(out)).empty()) << out.size() << " bytes of name not written\n" << r.out;
  // An empty list means that the run added nothing besides `out` and its log.
  EXPECT_EQ(LeftBehind(before, dir.path, out), "");
}

std::vector<LongNameRun> LongNameRuns() {
  std::vector<LongNameRun> runs;
  for (const LongNameWriter& w : LongNameWriters())
    for (size_t length : {250u, 255u}) runs.push_back({w, length});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Writers, LongOutputName, ::testing::ValuesIn(LongNameRuns()),
                         [](const ::testing::TestParamInfo<LongNameRun>& i) {
                           // Only letters and digits, as gtest requires of parameter names.
                           return std::string(i.param.writer.name) + std::to_string(i.param.length);
                         });

class TooLongOutputName : public ::testing::TestWithParam<LongNameWriter> {};
// The overload gtest uses to show a TooLongOutputName parameter: the writer's name alone.
void PrintTo(const LongNameWriter& w, std::ostream* os) { *os << w.name; }

TEST_P(TooLongOutputName, IsRefusedSayingSoAndNothingIsLeft) {
  const LongNameWriter& w = GetParam();
  TempDir dir;
  // 256 bytes, one more than Linux's NAME_MAX of 255 for a single name.
  const std::string out = PrepareLongNameRun(dir, w, 256);
  const FolderFiles before = ReadFolderFiles(dir.path);
  const ChildResult r = RunLongNameWriter(dir, w, out);
  ASSERT_FALSE(r.timed_out);
  EXPECT_NE(r.status, 0) << r.out;
  // The message must give both the length that was given and the limit.
  EXPECT_NE(r.out.find("is too long (256 bytes; at most 255 are taken)"), std::string::npos) << r.out;
  // An empty `out` means that no name at all may be added apart from logs, since the refused name
  // must not appear either.
  EXPECT_EQ(LeftBehind(before, dir.path, ""), "");
}

INSTANTIATE_TEST_SUITE_P(Writers, TooLongOutputName, ::testing::ValuesIn(LongNameWriters()),
                         [](const ::testing::TestParamInfo<LongNameWriter>& i) { return std::string(i.param.name); });

}  // namespace
