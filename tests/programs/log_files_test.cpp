// A log name that is there but is not a regular file (a FIFO, a folder, a
// link that points to nothing): every program that keeps a log says at
// once that it cannot write it and why, takes its second log name or keeps
// no log, never names a log it did not write, never waits on the FIFO, and
// leaves the thing under the log's name as it was.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "testsupport.h"

namespace {

struct LogProgram {
  const char* program;
  const char* log;       // in the current folder
  const char* fallback;  // tried when that cannot be written (on drive C:)
};

const LogProgram kLogPrograms[] = {
    {"wavework", "wavework_s.log", "c:\\wavework_s.log"}, {"radscope", "RADSCOPE.LOG", "C:\\RADSCOPE.LOG"},
    {"midgather", "MIDGATHER.LOG", "C:\\MIDGATHER.LOG"},  {"speedfit", "SPEEDFIT.LOG", "C:\\SPEEDFIT.LOG"},
    {"tracewarp", "tracewarp.log", "c:\\tracewarp.log"},  {"depthcut", "DEPTHCUT.LOG", "C:\\DEPTHCUT.LOG"},
};

enum class LogKind { kFifo, kFolder, kDanglingLink };
struct LogKindCase {
  const char* name;
  LogKind kind;
  const char* why;  // the reason the program gives
};
const LogKindCase kLogKinds[] = {
    {"Fifo", LogKind::kFifo, "it is a FIFO (named pipe)"},
    {"Folder", LogKind::kFolder, "it is a folder"},
    {"DanglingLink", LogKind::kDanglingLink, "it is a link that points to nothing"},
};

struct LogRun {
  LogProgram program;
  LogKindCase kind;
};
void PrintTo(const LogRun& r, std::ostream* os) { *os << r.program.program << r.kind.name; }

// Puts the odd thing under the log's name; the link points to a file of
// this folder that does not exist, which must not be made.
void MakeOddLog(const TempDir& dir, const LogRun& run) {
  const std::string path = dir.File(run.program.log);
  switch (run.kind.kind) {
    case LogKind::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case LogKind::kFolder: ASSERT_EQ(mkdir(path.c_str(), 0700), 0); break;
    case LogKind::kDanglingLink: ASSERT_EQ(symlink("made-through-the-link.log", path.c_str()), 0); break;
  }
}

void ExpectOddLogKept(const TempDir& dir, const LogRun& run) {
  struct stat st{};
  ASSERT_EQ(lstat(dir.File(run.program.log).c_str(), &st), 0);
  switch (run.kind.kind) {
    case LogKind::kFifo: EXPECT_TRUE(S_ISFIFO(st.st_mode)); break;
    case LogKind::kFolder: EXPECT_TRUE(S_ISDIR(st.st_mode)); break;
    case LogKind::kDanglingLink: EXPECT_TRUE(S_ISLNK(st.st_mode)); break;
  }
  EXPECT_FALSE(PathExists(dir.File("made-through-the-link.log"))) << "a log was made where the link points";
}

// A job that ends at the parameter step (no input named), after the log
// was opened and before anything else is written.
ChildResult RunLogProgram(const TempDir& dir, const LogRun& run, const std::string& drive_c) {
  WriteFileText(dir.File("job.cmd"), "batch = \"TRUE\"\n");
  return RunChild(ProgramBinDir() + "/" + run.program.program, {"job.cmd"}, InputKind::kDevNull, "",
                  {"GPR_DRIVE_C=" + drive_c}, 20, dir.path);
}

class OddLog : public ::testing::TestWithParam<LogRun> {};

TEST_P(OddLog, WithoutASecondLogIsToldAndNoLogIsNamed) {
  const LogRun& run = GetParam();
  TempDir dir;
  MakeOddLog(dir, run);
  const ChildResult r = RunLogProgram(dir, run, dir.File("no-such-drive"));
  ASSERT_FALSE(r.timed_out) << run.program.program << " waited on its log";
  EXPECT_LT(r.status, 128) << r.out << r.err;
  const std::string told = std::string("The log ") + run.program.log + " cannot be written: " + run.kind.why + ".\n";
  EXPECT_NE(r.out.find(told), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("This run keeps no log.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("contains messages"), std::string::npos) << r.out;
  ExpectOddLogKept(dir, run);
}

TEST_P(OddLog, WithASecondLogIsToldWhereTheMessagesGo) {
  const LogRun& run = GetParam();
  TempDir dir;
  MakeOddLog(dir, run);
  ASSERT_EQ(mkdir(dir.File("drive-c").c_str(), 0700), 0);
  const ChildResult r = RunLogProgram(dir, run, dir.File("drive-c"));
  ASSERT_FALSE(r.timed_out) << run.program.program << " waited on its log";
  const std::string told = std::string("The log ") + run.program.log + " cannot be written: " + run.kind.why +
                           ".\nMessages go to " + run.program.fallback + " instead.\n";
  EXPECT_NE(r.out.find(told), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string("File ") + run.program.fallback + " on disk contains messages."), std::string::npos)
      << r.out;
  // The second log says why the messages are there.
  const std::string second = ReadFileText(dir.File("drive-c") + "/" + (run.program.fallback + 3));
  EXPECT_NE(second.find(std::string("cannot be written: ") + run.kind.why + ".\r\n"), std::string::npos) << second;
  ExpectOddLogKept(dir, run);
}

std::vector<LogRun> LogRuns() {
  std::vector<LogRun> runs;
  for (const LogProgram& p : kLogPrograms)
    for (const LogKindCase& k : kLogKinds) runs.push_back({p, k});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Programs, OddLog, ::testing::ValuesIn(LogRuns()),
                         [](const ::testing::TestParamInfo<LogRun>& i) {
                           return std::string(i.param.program.program) + i.param.kind.name;
                         });

// A log that meets a full disk part-way (here: a file-size limit its older
// messages nearly reach): the closing line does not name it as holding the
// run's messages, it says the log could not be completed.
void PrintTo(const LogProgram& p, std::ostream* os) { *os << p.program; }
class LogFillsTheDisk : public ::testing::TestWithParam<LogProgram> {};

TEST_P(LogFillsTheDisk, IsNamedAsIncomplete) {
  const LogProgram& p = GetParam();
  TempDir dir;
  constexpr int64_t kLimit = 65536;
  WriteFileText(dir.File(p.log), std::string(size_t(kLimit - 40), 'x'));
  WriteFileText(dir.File("job.cmd"), "batch = \"TRUE\"\n");
  ChildControl control;
  control.file_size_limit = kLimit;
  const ChildResult r = RunChild(ProgramBinDir() + "/" + p.program, {"job.cmd"}, InputKind::kDevNull, "",
                                 {"GPR_DRIVE_C=" + dir.File("no-such-drive")}, 20, dir.path, control);
  ASSERT_FALSE(r.timed_out);
  EXPECT_LT(r.status, 128) << r.out << r.err;
  EXPECT_EQ(r.out.find("contains messages"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string("File ") + p.log +
                       " on disk holds only part of the messages: it could not be completed (is the disk full?)."),
            std::string::npos)
      << r.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, LogFillsTheDisk, ::testing::ValuesIn(kLogPrograms),
                         [](const ::testing::TestParamInfo<LogProgram>& i) { return std::string(i.param.program); });

}  // namespace
