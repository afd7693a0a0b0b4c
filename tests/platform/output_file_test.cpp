// The platform's output file: written under a temporary name beside its
// target, committed by rename, removed on failure, on a dropped output and
// when the program is interrupted.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <vector>

#include "child_process.h"
#include "held_runs.h"
#include "output_safety.h"
#include "platform.h"
#include "testsupport.h"

namespace {

std::string Probe() { return GPR_PLATFORMPROBE; }

bool WriteAndCommit(const std::string& name, const std::string& text) {
  OutputFile out;
  return out.Open(name) && out.Write(text.data(), text.size()) && out.Commit();
}

TEST(OutputFile, AppearsWholeAtCommitAndLeavesNoTemporary) {
  TempDir dir;
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("OUT.DAT")));
  EXPECT_EQ(out.temp_name, TemporaryOf(dir.path, "OUT.DAT"));
  EXPECT_TRUE(IsTemporaryName(out.temp_name.substr(dir.path.size() + 1), "OUT.DAT")) << out.temp_name;
  ASSERT_TRUE(out.Write("abc", 3));
  ASSERT_TRUE(out.Write("def", 3));
  EXPECT_FALSE(PathExists(dir.File("OUT.DAT")));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileText(dir.File("OUT.DAT")), "abcdef");
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 1u);
  EXPECT_FALSE(out.Commit());  // nothing open any more
}

TEST(OutputFile, DroppedOrDiscardedOutputIsRemoved) {
  TempDir dir;
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(dir.File("A.DAT")));
    out.Write("abc", 3);
  }
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("B.DAT")));
  out.Write("abc", 3);
  out.Discard();
  EXPECT_TRUE(ReadFolderFiles(dir.path).empty());
}

TEST(OutputFile, ExistingFileIsReplacedOnlyAtCommit) {
  TempDir dir;
  const std::string name = dir.File("OUT.DAT");
  WriteFileText(name, "old");
  ASSERT_EQ(chmod(name.c_str(), 0640), 0);
  {
    OutputFile out;
    ASSERT_TRUE(out.Open(name));
    ASSERT_TRUE(out.Write("new", 3));
    EXPECT_EQ(ReadFileText(name), "old");
    out.Discard();
    EXPECT_EQ(ReadFileText(name), "old");
  }
  OutputFile out;
  ASSERT_TRUE(out.Open(name));
  ASSERT_TRUE(out.Write("new", 3));
  EXPECT_EQ(ReadFileText(name), "old");
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileText(name), "new");
  struct stat st{};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the replaced file's permissions stay
}

// A file already bearing a name of the temporary's form (an input, say) is
// never opened: the temporary takes a name that does not exist yet.
TEST(OutputFile, TemporaryNeverTakesAnExistingName) {
  TempDir dir;
  const std::string name = dir.File("q.SGY");
  const std::string temp = dir.File(".q.SGY");
  WriteFileText(temp + ".part~", "an input");
  WriteFileText(temp + ".part1~", "another input");
  OutputFile out;
  ASSERT_TRUE(out.Open(name));
  EXPECT_EQ(out.temp_name, TemporaryOf(dir.path, "q.SGY"));
  ASSERT_TRUE(out.Write("result", 6));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileText(name), "result");
  EXPECT_EQ(ReadFileText(temp + ".part~"), "an input");
  EXPECT_EQ(ReadFileText(temp + ".part1~"), "another input");
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 3u);
}

TEST(OutputFile, LinkIsWrittenThroughAndStays) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  WriteFileText(dir.File("sub/REAL.DAT"), "old");
  ASSERT_EQ(symlink("sub/REAL.DAT", dir.File("LINK.DAT").c_str()), 0);
  ASSERT_EQ(symlink("sub/NEW.DAT", dir.File("DANGLING.DAT").c_str()), 0);  // points at nothing yet
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("LINK.DAT")));
  EXPECT_EQ(out.temp_name, TemporaryOf(dir.File("sub"), "REAL.DAT"));  // beside the link's target
  EXPECT_NE(out.temp_name, "");
  ASSERT_TRUE(out.Write("new", 3));
  ASSERT_TRUE(out.Commit());
  ASSERT_TRUE(WriteAndCommit(dir.File("DANGLING.DAT"), "made"));
  for (const char* link : {"LINK.DAT", "DANGLING.DAT"}) {
    struct stat st{};
    ASSERT_EQ(lstat(dir.File(link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " was replaced";
  }
  EXPECT_EQ(ReadFileText(dir.File("sub/REAL.DAT")), "new");
  EXPECT_EQ(ReadFileText(dir.File("sub/NEW.DAT")), "made");
  EXPECT_EQ(ReadFolderFiles(dir.File("sub")).size(), 2u);
}

TEST(OutputFile, LinkLoopIsRefused) {
  TempDir dir;
  ASSERT_EQ(symlink("B", dir.File("A").c_str()), 0);
  ASSERT_EQ(symlink("A", dir.File("B").c_str()), 0);
  OutputFile out;
  EXPECT_FALSE(out.Open(dir.File("A")));
  EXPECT_EQ(errno, ELOOP);
}

TEST(OutputFile, WhatCannotBeWrittenFailsToOpenAndCreatesNothing) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
  OutputFile out;
  EXPECT_FALSE(out.Open(dir.File("folder")));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(out.Open(dir.File("nowhere/OUT.DAT")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(out.Open("Q:\\UNMAPPED.DAT"));
  EXPECT_TRUE(ReadFolderFiles(dir.path).empty());
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(out.Write("x", 1));
}

// A printer device cannot be replaced by a file: it is written as it is.
TEST(OutputFile, PrinterDeviceIsWrittenDirectly) {
  OutputFile out;
  out.device_allowed = true;
  ASSERT_TRUE(out.Open("/dev/null"));
  EXPECT_TRUE(out.temp_name.empty());
  ASSERT_TRUE(out.Write("abc", 3));
  ASSERT_TRUE(out.Commit());
  struct stat st{};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Any other name that is there but is not a regular file is refused by what
// it is, before anything is opened, as an output and as a file to read:
// opening a FIFO would wait for a writer or reader, a device never ends.
struct NotAFileCase {
  const char* name;
  void (*make)(const std::string& path);
  int error;
};
void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }
const NotAFileCase kNotAFile[] = {
    {"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, EINVAL},
    {"LinkToDevZero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }, EINVAL},
    {"Folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }, EISDIR},
};
class NotAFile : public testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFile, IsNoOutputTarget) {
  TempDir dir;
  GetParam().make(dir.File("OUT.DAT"));
  ChildResult r = RunChild(Probe(), {"output", dir.File("OUT.DAT"), "10", "commit"}, InputKind::kDevNull, "", {}, 10);
  ASSERT_FALSE(r.timed_out) << "the output's open waited";
  EXPECT_EQ(r.status, 2);
  OutputFile out;
  errno = 0;
  EXPECT_FALSE(out.Open(dir.File("OUT.DAT")));
  EXPECT_EQ(errno, GetParam().error);
  EXPECT_TRUE(ReadFolderFiles(dir.path).empty());
}

TEST_P(NotAFile, IsNotOpenedToBeRead) {
  TempDir dir;
  GetParam().make(dir.File("IN.DAT"));
  ChildResult r = RunChild(Probe(), {"read", dir.File("IN.DAT")}, InputKind::kDevNull, "", {}, 10);
  ASSERT_FALSE(r.timed_out) << "the open waited";
  EXPECT_EQ(r.out, GetParam().error == EISDIR ? "refused: EISDIR\n" : "refused: EINVAL\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotAFile, testing::ValuesIn(kNotAFile),
                         [](const testing::TestParamInfo<NotAFileCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------ sets of outputs
// Every output of a set takes its name together; older files of those
// names are replaced and nothing is left beside them.
TEST(OutputSet, CommitsEveryOutputAndLeavesNothingElse) {
  TempDir dir;
  WriteFileText(dir.File("A.DAT"), "older a");
  WriteFileText(dir.File("B.DAT"), "older b");
  OutputFile a, b, c;
  ASSERT_TRUE(a.Open(dir.File("A.DAT")) && a.Write("new a", 5));
  ASSERT_TRUE(b.Open(dir.File("B.DAT")) && b.Write("new b", 5));
  ASSERT_TRUE(c.Open(dir.File("C.DAT")) && c.Write("new c", 5));
  ASSERT_TRUE(b.Finish());  // closed early, still waiting for the set
  EXPECT_EQ(ReadFileText(dir.File("B.DAT")), "older b");
  ASSERT_TRUE(CommitOutputs({&a, &b, &c}));
  const FolderFiles left = ReadFolderFiles(dir.path);
  EXPECT_EQ(left.size(), 3u);
  EXPECT_EQ(ReadFileText(dir.File("A.DAT")), "new a");
  EXPECT_EQ(ReadFileText(dir.File("B.DAT")), "new b");
  EXPECT_EQ(ReadFileText(dir.File("C.DAT")), "new c");
}

// A rename that fails after others succeeded (the second target became a
// folder with a file in it meanwhile) puts every older file back and
// removes every new one.
TEST(OutputSet, FailedRenamePutsTheOlderFilesBack) {
  TempDir dir;
  WriteFileText(dir.File("A.DAT"), "older a");
  WriteFileText(dir.File("C.DAT"), "older c");
  OutputFile a, b, c;
  ASSERT_TRUE(a.Open(dir.File("A.DAT")) && a.Write("new a", 5));
  ASSERT_TRUE(b.Open(dir.File("B.DAT")) && b.Write("new b", 5));
  ASSERT_TRUE(c.Open(dir.File("C.DAT")) && c.Write("new c", 5));
  ASSERT_EQ(mkdir(dir.File("B.DAT").c_str(), 0755), 0);
  WriteFileText(dir.File("B.DAT/inside"), "x");
  EXPECT_FALSE(CommitOutputs({&a, &b, &c}));
  const FolderFiles left = ReadFolderFiles(dir.path);
  EXPECT_EQ(left.size(), 2u);
  EXPECT_EQ(ReadFileText(dir.File("A.DAT")), "older a");
  EXPECT_EQ(ReadFileText(dir.File("C.DAT")), "older c");
  EXPECT_FALSE(a.IsOpen() || b.IsOpen() || c.IsOpen());
}

// The second output of a pair cannot be written whole (a file-size limit
// stands for the full disk): the first is not put in place either, its
// older file stays.
TEST(OutputSet, WriteFailureInOneOutputPlacesNone) {
  TempDir dir;
  WriteFileText(dir.File("A.DAT"), "older a");
  WriteFileText(dir.File("B.DAT"), "older b");
  ChildControl limit;
  limit.file_size_limit = 100000;
  ChildResult r = RunChild(Probe(), {"outputs", "A.DAT", "B.DAT", "300000"}, InputKind::kDevNull, "", {}, 20,
                           dir.path, limit);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "commit failed\n");
  EXPECT_EQ(ReadFileText(dir.File("A.DAT")), "older a");
  EXPECT_EQ(ReadFileText(dir.File("B.DAT")), "older b");
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 2u);
}

// A set may hold many temporaries at once (a slice per file): each is
// listed for the signal handler and all are put in place.
TEST(OutputSet, ManyOutputsAtOnce) {
  TempDir dir;
  std::vector<std::unique_ptr<OutputFile>> outs;
  std::vector<OutputFile*> set;
  for (int i = 0; i < 300; ++i) {
    outs.push_back(std::make_unique<OutputFile>());
    ASSERT_TRUE(outs.back()->Open(dir.File("S" + std::to_string(i))));
    ASSERT_TRUE(outs.back()->Write("s", 1));
    ASSERT_TRUE(outs.back()->Finish());
    set.push_back(outs.back().get());
  }
  ASSERT_TRUE(CommitOutputs(set));
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 300u);
}

// A shell's file-size limit (SIGXFSZ at its default action) is a write
// error to a program: it ends on its own, and its temporary is removed.
TEST(OutputFile, FileSizeLimitIsAWriteErrorNotASignal) {
  TempDir dir;
  ChildControl limit;
  limit.file_size_limit = 100000;
  limit.size_signal_ignored = false;
  ChildResult r = RunChild(Probe(), {"--install", "output", "OUT.DAT", "300000", "commit"}, InputKind::kDevNull, "",
                           {}, 20, dir.path, limit);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << "ended by signal " << r.status - 128;
  EXPECT_EQ(r.out, "commit failed\n");
  EXPECT_TRUE(ReadFolderFiles(dir.path).empty());
}

TEST(OutputFile, WriteFailureRemovesTheOutput) {
  TempDir dir;
  WriteFileText(dir.File("OUT.DAT"), "old");
  ChildControl limit;
  limit.file_size_limit = 100000;
  ChildResult r = RunChild(Probe(), {"output", "OUT.DAT", "300000", "commit"}, InputKind::kDevNull, "", {}, 20,
                           dir.path, limit);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "commit failed\n");
  EXPECT_EQ(ReadFileText(dir.File("OUT.DAT")), "old");
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 1u);
}

TEST(FileHandle, ClosesWhatItHoldsAndPassesItOn) {
  TempDir dir;
  FileHandle a{OpenFile(dir.File("x"), "wb")};
  ASSERT_TRUE(a);
  ASSERT_EQ(std::fputs("text", a.get()), 1);
  FileHandle b = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b.Close());
  EXPECT_FALSE(b);
  EXPECT_TRUE(b.Close());  // nothing open
  EXPECT_EQ(ReadFileText(dir.File("x")), "text");
}

// ------------------------------------------------ names as long as the system takes
// The last component of a path.
std::string NamePart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// True when `s` is whole UTF-8: no character cut.
bool WholeUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

struct LongNameCase {
  const char* name;
  std::string output;  // the target's name, 250 to 255 bytes
};
void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.name; }

class LongName : public testing::TestWithParam<LongNameCase> {};

// The temporary of a name that fits fits too: it is the name cut short
// enough for ".part~" (never inside a character), and the output takes its
// own name at commit.
TEST_P(LongName, HasATemporaryThatFitsAndIsWritten) {
  TempDir dir;
  const std::string& name = GetParam().output;
  ASSERT_LE(name.size(), 255u);
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File(name))) << std::strerror(errno);
  const std::string temp = NamePart(out.temp_name);
  EXPECT_LE(temp.size(), 255u);
  EXPECT_TRUE(WholeUtf8(temp)) << temp;
  EXPECT_EQ(temp.substr(temp.size() - 6), ".part~");
  ASSERT_TRUE(out.Write("data", 4) && out.Commit());
  EXPECT_EQ(ReadFileText(dir.File(name)), "data");
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 1u);
}

// Two such names alike in their first 249 bytes get temporaries of their
// own, and an older file of each is kept aside under a name that fits while
// the pair is put in place.
TEST_P(LongName, PairAlikeInTheirStartReplacesTheOlderFiles) {
  TempDir dir;
  const std::string a = GetParam().output;
  std::string b = a;
  b[b.size() - 5] = b[b.size() - 5] == 'B' ? 'C' : 'B';  // before the extension, past the cut
  WriteFileText(dir.File(a), "older a");
  WriteFileText(dir.File(b), "older b");
  OutputFile out_a, out_b;
  ASSERT_TRUE(out_a.Open(dir.File(a)) && out_a.Write("new a", 5));
  ASSERT_TRUE(out_b.Open(dir.File(b)) && out_b.Write("new b", 5));
  EXPECT_NE(out_a.temp_name, out_b.temp_name);
  ASSERT_TRUE(CommitOutputs({&out_a, &out_b}));
  EXPECT_EQ(ReadFileText(dir.File(a)), "new a");
  EXPECT_EQ(ReadFileText(dir.File(b)), "new b");
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LongName,
    testing::Values(LongNameCase{"Of250Bytes", std::string(246, 'N') + ".DZT"},
                    LongNameCase{"Of255Bytes", std::string(251, 'N') + ".DZT"},
                    // Two-byte letters: the cut for ".part~" falls inside one.
                    LongNameCase{"OfTwoByteLetters", "X" + [] {
                                   std::string s;
                                   for (int i = 0; i < 125; ++i) s += "\xC3\xA9";
                                   return s;
                                 }() + ".DZT"}),
    [](const testing::TestParamInfo<LongNameCase>& i) { return std::string(i.param.name); });

// Two runs at once: one writes a 255-byte name, the other an output named
// like the first one's temporary would be if it were a plain cut name.  The
// temporary is hidden and marked, so the second output never takes it and
// both land whole, each under its own name.
TEST(OutputFile, OutputNamedLikeAnotherRunsTemporaryLeavesBothWhole) {
  TempDir dir;
  const std::string long_name = std::string(251, 'N') + ".DZT";
  const std::string cut_name = long_name.substr(0, 249) + ".part~";
  OutputFile first;
  ASSERT_TRUE(first.Open(dir.File(long_name)) && first.Write("trace data", 10));
  EXPECT_NE(first.temp_name, dir.File(cut_name));
  ASSERT_TRUE(WriteAndCommit(dir.File(cut_name), "tick marks"));
  ASSERT_TRUE(first.Commit());
  EXPECT_EQ(ReadFileText(dir.File(long_name)), "trace data");
  EXPECT_EQ(ReadFileText(dir.File(cut_name)), "tick marks");
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 2u);
}

// Something else put under the temporary's name while the output was
// written: the commit fails, says so, and touches neither that file nor the
// target (an older file of the target's name stays as it was).
struct ReplacedCase {
  const char* name;
  bool in_a_set;
};
void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.name; }
class TemporaryReplaced : public testing::TestWithParam<ReplacedCase> {};

TEST_P(TemporaryReplaced, CommitFailsAndTouchesNothing) {
  TempDir dir;
  WriteFileText(dir.File("OUT.DZT"), "older output");
  OutputFile out, side;
  ASSERT_TRUE(out.Open(dir.File("OUT.DZT")) && out.Write("new output", 10));
  ASSERT_TRUE(side.Open(dir.File("OUT.MRK")) && side.Write("marks", 5));
  const std::string temp = out.temp_name;
  WriteFileText(dir.File("OTHER"), "another program's file");
  ASSERT_EQ(std::rename(dir.File("OTHER").c_str(), temp.c_str()), 0);
  testing::internal::CaptureStdout();
  const bool committed = GetParam().in_a_set ? CommitOutputs({&side, &out}) : out.Commit();
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(committed);
  EXPECT_EQ(errno, ESTALE);
  EXPECT_NE(said.find("was replaced or removed by another program"), std::string::npos) << said;
  EXPECT_EQ(ReadFileText(dir.File("OUT.DZT")), "older output");
  EXPECT_EQ(ReadFileText(temp), "another program's file");
  if (GetParam().in_a_set) {
    EXPECT_FALSE(PathExists(dir.File("OUT.MRK")));
  }
  side.Discard();
  out.Discard();
  EXPECT_EQ(ReadFileText(temp), "another program's file");  // never removed as if it were ours
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Commits, TemporaryReplaced,
                         testing::Values(ReplacedCase{"One", false}, ReplacedCase{"Set", true}),
                         [](const testing::TestParamInfo<ReplacedCase>& i) { return std::string(i.param.name); });

// Another program's file put under the temporary's name while the output
// is written is never removed as if it were the temporary, however the
// output ends: dropped, discarded, failed or cleared away by the signal
// handler's removal.
struct ForeignFileCase {
  const char* name;
  void (*end)(OutputFile& out);
};
void PrintTo(const ForeignFileCase& c, std::ostream* os) { *os << c.name; }
class ForeignFileUnderTheTemporarysName : public testing::TestWithParam<ForeignFileCase> {};

TEST_P(ForeignFileUnderTheTemporarysName, IsNeverRemoved) {
  TempDir dir;
  std::string temp;
  {
    auto out = std::make_unique<OutputFile>();
    ASSERT_TRUE(out->Open(dir.File("OUT.DZT")) && out->Write("new output", 10));
    temp = out->temp_name;
    WriteFileText(dir.File("OTHER"), "another run's output");
    ASSERT_EQ(std::rename(dir.File("OTHER").c_str(), temp.c_str()), 0);
    testing::internal::CaptureStdout();
    GetParam().end(*out);
    out.reset();
    testing::internal::GetCapturedStdout();
  }
  ASSERT_TRUE(PathExists(temp)) << "the other run's file was removed";
  EXPECT_EQ(ReadFileText(temp), "another run's output");
  EXPECT_FALSE(PathExists(dir.File("OUT.DZT")));
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ForeignFileUnderTheTemporarysName,
    testing::Values(ForeignFileCase{"Dropped", [](OutputFile&) {}},
                    ForeignFileCase{"Discarded", [](OutputFile& out) { out.Discard(); }},
                    ForeignFileCase{"FailedWrite",
                                    [](OutputFile& out) {
                                      out.write_failed = true;
                                      EXPECT_FALSE(out.Commit());
                                    }},
                    ForeignFileCase{"FailedFinish",
                                    [](OutputFile& out) {
                                      out.write_failed = true;
                                      EXPECT_FALSE(out.Finish());
                                    }},
                    ForeignFileCase{"RemovedOnSignal", [](OutputFile&) { RemoveUncommittedOutputs(); }}),
    [](const testing::TestParamInfo<ForeignFileCase>& i) { return std::string(i.param.name); });

// ------------------------------------------------ runs held between two steps of a commit
// A run of the probe held at a step of its commit (GPR_OUTPUT_HOLD): its
// FIFO and screen output live in a folder of their own, apart from the
// outputs.
struct HeldProbe {
  TempDir aside;
  HoldPoint hold{aside.File("hold")};
  BackgroundRun run;
  bool Start(const std::string& dir, const std::vector<std::string>& args, const char* step) {
    return run.Start(Probe(), args, dir, {hold.Env(step)}, aside.File("screen"));
  }
};

// The files of `dir` whose names are hidden (a temporary, a kept older
// file), as one text.
std::string HiddenFiles(const std::string& dir) {
  std::string names;
  for (const auto& [name, bytes] : ReadFolderFiles(dir))
    if (!name.empty() && name[0] == '.') names += name + " ";
  return names;
}

// Another tool's atomic writer puts its file in place of the output (its
// own temporary renamed) while the run stands just after its rename: the
// run has put its whole file there, reports success and never moves or
// removes the file that came after it.  The last rename stands.
struct AfterRenameCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> outputs;  // what the folder holds at the end
};
void PrintTo(const AfterRenameCase& c, std::ostream* os) { *os << c.name; }
class HeldAfterItsRename : public testing::TestWithParam<AfterRenameCase> {};

TEST_P(HeldAfterItsRename, LeavesALaterFileOfItsNameAlone) {
  const AfterRenameCase& c = GetParam();
  TempDir dir;
  WriteFileText(dir.File("OUT.DAT"), "older output");
  HeldProbe probe;
  ASSERT_TRUE(probe.Start(dir.path, c.args, "renamed"));
  ASSERT_TRUE(probe.hold.Reached(probe.run)) << "the run never stood after its rename: " << probe.run.Output();
  WriteFileText(probe.aside.File("theirs"), "another tool's output");
  ASSERT_EQ(std::rename(probe.aside.File("theirs").c_str(), dir.File("OUT.DAT").c_str()), 0);
  ASSERT_TRUE(probe.hold.ReleaseUntilEnd(probe.run));
  EXPECT_EQ(probe.run.status, 0);
  EXPECT_EQ(probe.run.Output(), "committed\n");
  EXPECT_EQ(ReadFileText(dir.File("OUT.DAT")), "another tool's output");
  EXPECT_EQ(HiddenFiles(dir.path), "");
  std::vector<std::string> left;
  for (const auto& [name, bytes] : ReadFolderFiles(dir.path)) left.push_back(name);
  EXPECT_EQ(left, c.outputs);
}

INSTANTIATE_TEST_SUITE_P(
    Commits, HeldAfterItsRename,
    testing::Values(AfterRenameCase{"One", {"output", "OUT.DAT", "10", "commit"}, {"OUT.DAT"}},
                    AfterRenameCase{"Set", {"outputs", "OUT.DAT", "SIDE.DAT", "20"}, {"OUT.DAT", "SIDE.DAT"}}),
    [](const testing::TestParamInfo<AfterRenameCase>& i) { return std::string(i.param.name); });

// Run A stands after the first rename of its set; run B, writing the same
// two names, finds the folder's lock taken and waits until A's set is in
// place whole.  The folder holds B's whole set at the end (the last one put
// in place), both runs succeed and nothing else is left.
TEST(OutputSet, SecondRunWaitsForTheFirstSetAndLeavesItsOwnWhole) {
  TempDir dir;
  WriteFileText(dir.File("A.DAT"), "older a");
  WriteFileText(dir.File("B.DAT"), "older b");
  HeldProbe first, second;
  ASSERT_TRUE(first.Start(dir.path, {"outputs", "A.DAT", "B.DAT", "100"}, "renamed"));
  ASSERT_TRUE(first.hold.Reached(first.run)) << first.run.Output();
  EXPECT_EQ(ReadFileText(dir.File("A.DAT")), "first of 100\n");  // half of the first set is in place
  ASSERT_TRUE(second.Start(dir.path, {"outputs", "A.DAT", "B.DAT", "200"}, "waiting"));
  const bool waited = second.hold.Reached(second.run);
  second.hold.Release();
  ASSERT_TRUE(first.hold.ReleaseUntilEnd(first.run));
  ASSERT_TRUE(second.hold.ReleaseUntilEnd(second.run));
  EXPECT_TRUE(waited) << "the second run put its set in place while the first stood between its renames";
  EXPECT_EQ(first.run.Output(), "committed\n");
  EXPECT_EQ(second.run.Output(), "committed\n");
  EXPECT_EQ(ReadFileText(dir.File("A.DAT")), "first of 200\n");
  EXPECT_EQ(ReadFileText(dir.File("B.DAT")), std::string(200, 'y'));
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 2u) << HiddenFiles(dir.path);
}

// A run waiting for another run's set can still be stopped with Ctrl-C: it
// ends with status 3 and removes its temporaries; the other run's set is
// put in place whole.
TEST(OutputSet, RunWaitingForAnotherSetIsInterrupted) {
  TempDir dir;
  HeldProbe first, second;
  ASSERT_TRUE(first.Start(dir.path, {"outputs", "A.DAT", "B.DAT", "100"}, "locked"));
  ASSERT_TRUE(first.hold.Reached(first.run)) << first.run.Output();
  ASSERT_TRUE(second.Start(dir.path, {"outputs", "A.DAT", "B.DAT", "200"}, "waiting"));
  ASSERT_TRUE(second.hold.Reached(second.run)) << second.run.Output();
  second.hold.Release();
  kill(second.run.pid, SIGINT);
  ASSERT_TRUE(second.run.Wait());
  EXPECT_EQ(second.run.status, 3);
  ASSERT_TRUE(first.hold.ReleaseUntilEnd(first.run));
  EXPECT_EQ(first.run.Output(), "committed\n");
  EXPECT_EQ(ReadFileText(dir.File("A.DAT")), "first of 100\n");
  EXPECT_EQ(ReadFileText(dir.File("B.DAT")), std::string(100, 'y'));
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 2u) << HiddenFiles(dir.path);
}

// Another program replaces the older file of a set's output just as the
// run comes to keep that older file aside: the file kept aside is the one
// its hidden name holds, and it is removed once the set is in place, so
// nothing is left beside the outputs.
TEST(OutputSet, OlderFileReplacedAsItIsKeptAsideLeavesNothingBehind) {
  TempDir dir;
  WriteFileText(dir.File("OUT.DAT"), "older output");
  HeldProbe probe;
  ASSERT_TRUE(probe.Start(dir.path, {"outputs", "OUT.DAT", "SIDE.DAT", "20"}, "keeping"));
  ASSERT_TRUE(probe.hold.Reached(probe.run)) << probe.run.Output();
  WriteFileText(probe.aside.File("theirs"), "another program's output");
  ASSERT_EQ(std::rename(probe.aside.File("theirs").c_str(), dir.File("OUT.DAT").c_str()), 0);
  ASSERT_TRUE(probe.hold.ReleaseUntilEnd(probe.run));
  EXPECT_EQ(probe.run.Output(), "committed\n");
  EXPECT_EQ(ReadFileText(dir.File("OUT.DAT")), "first of 20\n");
  EXPECT_EQ(HiddenFiles(dir.path), "");
  EXPECT_EQ(ReadFolderFiles(dir.path).size(), 2u);
}

// Outputs of one folder named by two paths take its lock once (a second
// lock of one's own would wait for ever).
TEST(OutputSet, OneFolderNamedTwoWaysIsLockedOnce) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  OutputFile a, b;
  ASSERT_TRUE(a.Open(dir.File("A.DAT")) && a.Write("a", 1));
  ASSERT_TRUE(b.Open(dir.File("sub/../B.DAT")) && b.Write("b", 1));
  ASSERT_TRUE(CommitOutputs({&a, &b}));
  EXPECT_EQ(ReadFileText(dir.File("A.DAT")), "a");
  EXPECT_EQ(ReadFileText(dir.File("B.DAT")), "b");
}

// Every temporary has a name of its own, drawn at random, so that no other
// run can know it beforehand: two outputs of one target at once, and
// outputs opened one after another, never share one.
TEST(OutputFile, TemporaryNamesAreDrawnAtRandom) {
  TempDir dir;
  std::set<std::string> names;
  OutputFile held;
  ASSERT_TRUE(held.Open(dir.File("OUT.DZT")));
  names.insert(held.temp_name);
  for (int i = 0; i < 20; ++i) {
    OutputFile out;
    ASSERT_TRUE(out.Open(dir.File("OUT.DZT")));
    EXPECT_TRUE(IsTemporaryName(out.temp_name.substr(dir.path.size() + 1), "OUT.DZT")) << out.temp_name;
    names.insert(out.temp_name);
  }
  EXPECT_EQ(names.size(), 21u);
}

TEST(OutputFile, NameTooLongIsRefusedAndSaidSo) {
  TempDir dir;
  const std::string name = std::string(252, 'N') + ".DZT";
  OutputFile out;
  EXPECT_FALSE(out.Open(dir.File(name)));
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_TRUE(ReadFolderFiles(dir.path).empty());
  EXPECT_EQ(NameTooLongText(dir.File(name)),
            "The name " + name + " is too long (256 bytes; at most 255 are taken).");
  EXPECT_EQ(NameTooLongText(dir.File(std::string(251, 'N') + ".DZT")), "");
  EXPECT_EQ(NameTooLongText(std::string(300, 'D') + "/OUT.DZT"),
            "The name " + std::string(300, 'D') + " is too long (300 bytes; at most 255 are taken).");
}

// ------------------------------------------------ logs
// A log is a regular file appended to, made when missing; anything else
// under its name is refused, saying what it is, without waiting on it and
// without making a file where a link points.
enum class LogThing { kNothing, kFile, kLinkToFile, kFifo, kFolder, kLinkToFolder, kDanglingLink, kLinkToFifo };
struct LogCase {
  const char* name;
  LogThing thing;
  const char* why;  // "" when the log is written
};
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class DosLog : public testing::TestWithParam<LogCase> {};

TEST_P(DosLog, IsARegularFileOrRefusedSayingWhy) {
  TempDir dir;
  const std::string log = dir.File("RUN.LOG"), file = dir.File("real.log");
  switch (GetParam().thing) {
    case LogThing::kNothing: break;
    case LogThing::kFile: WriteFileText(log, "older\r\n"); break;
    case LogThing::kLinkToFile:
      WriteFileText(file, "older\r\n");
      ASSERT_EQ(symlink("real.log", log.c_str()), 0);
      break;
    case LogThing::kFifo: ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); break;
    case LogThing::kFolder: ASSERT_EQ(mkdir(log.c_str(), 0700), 0); break;
    case LogThing::kLinkToFolder:
      ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
      ASSERT_EQ(symlink("real.log", log.c_str()), 0);
      break;
    case LogThing::kDanglingLink: ASSERT_EQ(symlink("real.log", log.c_str()), 0); break;
    case LogThing::kLinkToFifo:
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
      ASSERT_EQ(symlink("real.log", log.c_str()), 0);
      break;
  }
  DosTextFile f;
  std::string why;
  const bool opened = f.OpenLog(log, why);
  EXPECT_EQ(why, GetParam().why);
  if (*GetParam().why != '\0') {
    EXPECT_FALSE(opened);
    if (GetParam().thing == LogThing::kDanglingLink) {
      EXPECT_FALSE(PathExists(file)) << "made where the link points";
    }
    return;
  }
  ASSERT_TRUE(opened);
  f.Write("line\n");
  ASSERT_TRUE(f.Close());
  const std::string written = GetParam().thing == LogThing::kLinkToFile ? file : log;
  EXPECT_EQ(ReadFileText(written), std::string(GetParam().thing == LogThing::kNothing ? "" : "older\r\n") + "line\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DosLog,
    testing::Values(LogCase{"Missing", LogThing::kNothing, ""}, LogCase{"File", LogThing::kFile, ""},
                    LogCase{"LinkToAFile", LogThing::kLinkToFile, ""},
                    LogCase{"Fifo", LogThing::kFifo, "it is a FIFO (named pipe)"},
                    LogCase{"Folder", LogThing::kFolder, "it is a folder"},
                    LogCase{"LinkToAFolder", LogThing::kLinkToFolder, "it is a link to a folder"},
                    LogCase{"DanglingLink", LogThing::kDanglingLink, "it is a link that points to nothing"},
                    LogCase{"LinkToAFifo", LogThing::kLinkToFifo, "it is a link to a FIFO (named pipe)"}),
    [](const testing::TestParamInfo<LogCase>& i) { return std::string(i.param.name); });

TEST(DosLog, InAFolderThatIsNotThereSaysSo) {
  TempDir dir;
  DosTextFile f;
  std::string why;
  EXPECT_FALSE(f.OpenLog(dir.File("gone/RUN.LOG"), why));
  EXPECT_EQ(why, "its folder does not exist");
}

// ------------------------------------------------ interrupted programs
struct SignalCase {
  const char* name;
  int sig;
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class OutputFileOnSignal : public testing::TestWithParam<SignalCase> {};

// The handler removes the uncommitted temporary; an output committed
// before stays.
TEST_P(OutputFileOnSignal, TemporaryIsRemovedAndTheProgramEndsWithStatus3) {
  TempDir dir;
  bool sent = false;
  ChildControl control;
  control.while_running = [&](pid_t pid) {
    if (!sent && !TemporaryOf(dir.path, "OUT.DAT").empty()) {
      kill(pid, GetParam().sig);
      sent = true;
    }
  };
  ChildResult r = RunChild(Probe(), {"output", "OUT.DAT", "1000", "wait"}, InputKind::kPipeHeldOpen, "", {}, 20,
                           dir.path, control);
  ASSERT_TRUE(sent);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 3);
  FolderFiles left = ReadFolderFiles(dir.path);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.begin()->first, "KEPT");
}

// Every signal whose default action would end the program: the user's
// signals, the timers', a CPU-time limit's, and the real-time ones.
INSTANTIATE_TEST_SUITE_P(Signals, OutputFileOnSignal,
                         testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                                         SignalCase{"HangUp", SIGHUP}, SignalCase{"BrokenPipe", SIGPIPE},
                                         SignalCase{"User1", SIGUSR1}, SignalCase{"User2", SIGUSR2},
                                         SignalCase{"Alarm", SIGALRM},
                                         SignalCase{"VirtualAlarm", SIGVTALRM}, SignalCase{"Profiling", SIGPROF},
                                         SignalCase{"CpuTimeLimit", SIGXCPU}, SignalCase{"InputOutput", SIGIO},
                                         SignalCase{"PowerFailure", SIGPWR}, SignalCase{"StackFault", SIGSTKFLT},
                                         SignalCase{"RealTimeFirst", SIGRTMIN}, SignalCase{"RealTimeLast", SIGRTMAX}),
                         [](const testing::TestParamInfo<SignalCase>& i) { return std::string(i.param.name); });

TEST(OutputFile, FailedAssertionRemovesTheTemporary) {
  TempDir dir;
  ChildResult r = RunChild(Probe(), {"output", "OUT.DAT", "1000", "assert"}, InputKind::kDevNull, "", {}, 20,
                           dir.path);
  EXPECT_EQ(r.status, 70);  // a failed assertion's own status
  EXPECT_NE(r.err.find("Assertion failed"), std::string::npos);
  EXPECT_TRUE(ReadFolderFiles(dir.path).empty());
}

}  // namespace
