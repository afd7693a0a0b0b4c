// Every writer of the suite given an output it cannot write — a folder, a
// FIFO, /dev/null, a name in a missing folder, a read-only folder holding a
// writable file, another user's file in a shared sticky folder — refuses it
// before any work, on one line that names the file and the reason, leaves
// no file and changes none.  A working folder deeper than a path can name
// writes its outputs as any other.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "example_commands.h"
#include "output_safety.h"
#include "testsupport.h"

namespace {

std::string OddQuoted(const std::string& s) { return "\"" + s + "\""; }

// The folder part of `out` ("" for none) and its last component.
std::string OddFolderPart(const std::string& out) {
  const size_t slash = out.rfind('/');
  return slash == std::string::npos ? std::string() : out.substr(0, slash);
}
std::string OddFilePart(const std::string& out) {
  const size_t slash = out.rfind('/');
  return slash == std::string::npos ? out : out.substr(slash + 1);
}

// A writer run in a folder holding LINE.DZT, B.DZT and C.DZT (positioned
// lines with MRK and XYZ files), CMP.DZT (a gather) and STATIONS.XYZ.  `in`
// is the prefix of the inputs' names (empty, or the folder they are in).
struct OddWriter {
  const char* name;
  const char* program;
  // The output's name as given (`stem`: an extension the program adds).
  const char* out;
  const char* written;  // the file the writer makes for `out`
  std::function<std::vector<std::string>(const std::string& in, const std::string& out)> args;
  std::function<std::string(const std::string& in, const std::string& out)> job;
  const char* work_text;  // printed only once the work has begun
  bool named_freely = true;  // false: no folder can be named (DEPTHCUT: out_directory)
  bool takes_device = true;  // false: a name the program adds an extension to, or that must name a format
};

std::vector<std::string> OddJobArgs(const std::string& in, const std::string&) { return {in + "job.cmd"}; }

const std::vector<OddWriter>& OddWriters() {
  static const std::vector<OddWriter> writers = {
      {"Flipline", "flipline", "OUT.DZT", "OUT.DZT",
       [](const std::string& in, const std::string& out) { return std::vector<std::string>{in + "LINE.DZT", out}; },
       nullptr, "Reversing scan order"},
      {"Thinout", "thinout", "OUT.DZT", "OUT.DZT",
       [](const std::string& in, const std::string& out) {
         return std::vector<std::string>{in + "LINE.DZT", out, "-1", "-1", "2"};
       },
       nullptr, "THINOUT finished"},
      {"Tracepack", "tracepack", "OUT.DZT", "OUT.DZT",
       [](const std::string& in, const std::string& out) {
         return std::vector<std::string>{in + "LINE.DZT", out, "-1", "-1", "2"};
       },
       nullptr, "TRACEPACK finished"},
      {"Tracemix", "tracemix", "OUT.DZT", "OUT.DZT",
       [](const std::string& in, const std::string& out) {
         return std::vector<std::string>{in + "LINE.DZT", in + "B.DZT", out};
       },
       nullptr, "Subtracting file"},
      {"Wavework", "wavework", "OUT.DZT", "OUT.DZT", OddJobArgs,
       [](const std::string& in, const std::string& out) {
         return ExampleCommands("WAVEWORK.CMD", {{"num_input_files", "1"},
                                                 {"input_filelist[]", in + "LINE.DZT"},
                                                 {"output_filelist[]", out}});
       },
       "Getting file"},
      {"Formswap", "formswap", "OUT.SGY", "OUT.SGY", OddJobArgs,
       [](const std::string& in, const std::string& out) {
         return ExampleCommands("FORMSWAP.CMD", {{"num_input_files", "1"},
                                                 {"input_filelist[]", in + "LINE.DZT"},
                                                 {"output_filelist[]", out}});
       },
       "Getting Information", true, false},
      {"Tracewarp", "tracewarp", "OUT.DZT", "OUT.DZT", OddJobArgs,
       [](const std::string& in, const std::string& out) {
         return ExampleCommands("TRACEWARP.CMD", {{"dat_infilename", OddQuoted(in + "LINE.DZT")},
                                                  {"mrk_infilename", OddQuoted(in + "LINE.MRK")},
                                                  {"xyz_infilename", OddQuoted(in + "LINE.XYZ")},
                                                  {"dat_outfilename", OddQuoted(out)},
                                                  {"spatial_stop", "2"}});
       },
       "Getting Data"},
      {"Speedfit", "speedfit", "OUT.DZT", "OUT.DZT", OddJobArgs,
       [](const std::string& in, const std::string& out) {
         return ExampleCommands("SPEEDFIT.CMD", {{"dzt_infilename", OddQuoted(in + "CMP.DZT")},
                                                 {"dzt_outfilename", OddQuoted(out)}});
       },
       "Getting Data", true, false},
      {"Midgather", "midgather", "OUT.DZT", "OUT.DZT", OddJobArgs,
       [](const std::string& in, const std::string& out) {
         return ExampleCommands("MIDGATHER.CMD",
                                {{"num_input_files", "3"},
                                 {"input_filelist[]", in + "LINE.DZT " + in + "B.DZT " + in + "C.DZT"},
                                 {"dzt_outfilename", OddQuoted(out)}});
       },
       "Getting Data", true, false},
      {"Depthcut", "depthcut", "OUT", "OUT.T3D", OddJobArgs,
       [](const std::string& in, const std::string& out) {
         return ExampleCommands("DEPTHCUT.CMD", {{"num_input_files", "2"},
                                                 {"input_filelist[]", in + "LINE.DZT " + in + "B.DZT"},
                                                 {"out_directory", OddQuoted(OddFolderPart(out))},
                                                 {"txt_outfilename", OddQuoted("")},
                                                 {"pcx_outfilename", OddQuoted("")},
                                                 {"t3d_outfilename", OddQuoted(OddFilePart(out))},
                                                 {"sld_outfilename", OddQuoted("")},
                                                 {"inf_outfilename", OddQuoted("")},
                                                 {"y_first", "-0.5"},
                                                 {"y_last", "1.5"},
                                                 {"y_rows", "2"},
                                                 {"z_layers", "4"}});
       },
       "Generating Slices", false, false},
      {"Markfind", "markfind", "OUT.MRK", "OUT.MRK",
       [](const std::string& in, const std::string& out) {
         return std::vector<std::string>{in + "LINE.DZT", "10", out};
       },
       nullptr, "is finding tick marks", true, false},
      {"Gridfill", "gridfill", "OUT.XYZ", "OUT.XYZ", OddJobArgs,
       [](const std::string& in, const std::string& out) {
         return ExampleCommands("GRIDFILL.CMD", {{"xyz_infilename", OddQuoted(in + "STATIONS.XYZ")},
                                                 {"xyz_outfilename", OddQuoted(out)}});
       },
       "Interpolating"},
      {"Pathgen", "pathgen", "OUT.XYZ", "OUT.XYZ",
       [](const std::string&, const std::string& out) {
         return std::vector<std::string>{out, "5", "0", "1", "0", "0", "0"};
       },
       nullptr, nullptr},
      {"Tickgen", "tickgen", "OUT.MRK", "OUT.MRK",
       [](const std::string&, const std::string& out) { return std::vector<std::string>{"0", "1", "5", out}; }, nullptr,
       nullptr},
      {"Radscope", "radscope", "OUT.EPS", "OUT.EPS", OddJobArgs,
       [](const std::string& in, const std::string& out) {
         return ExampleCommands("RADSCOPE.CMD", {{"data_infilename", OddQuoted(in + "LINE.DZT")},
                                                 {"eps_outfilename", OddQuoted(out)},
                                                 {"pcx_outfilename", OddQuoted("")},
                                                 {"next_cmd_filename", OddQuoted("")}});
       },
       "retreiving data"},
      {"Surveygen", "surveygen", "OUT.DZT", "OUT.DZT",
       [](const std::string&, const std::string& out) {
         return std::vector<std::string>{"--traces=20", "--samples=64", out};
       },
       nullptr, nullptr},
  };
  return writers;
}

// The inputs every writer reads, in `dir`.
void WriteOddInputs(const std::string& dir) {
  auto make = [&](const std::vector<std::string>& args) {
    const RunResult r = RunProgram("surveygen", args, dir);
    ASSERT_EQ(r.status, 0) << r.out;
  };
  make({"--traces=120", "--samples=64", "--ticks=40", "--mrk=LINE.MRK", "--xyz=LINE.XYZ", "LINE.DZT"});
  make({"--traces=120", "--samples=64", "--ticks=40", "--site-y=1", "--mrk=B.MRK", "--xyz=B.XYZ", "B.DZT"});
  make({"--traces=120", "--samples=64", "--ticks=40", "--site-y=2", "--mrk=C.MRK", "--xyz=C.XYZ", "C.DZT"});
  make({"--cmp", "--traces=40", "--samples=128", "CMP.DZT"});
  WriteFileText(dir + "/STATIONS.XYZ", "3\n0 0 100\n100 0 101\n200 0 102\n");
}

// Runs the writer in `dir` (its command file written there first).
ChildResult RunOddWriter(const OddWriter& w, const std::string& dir, const std::string& in, const std::string& out,
                         const ChildControl& control = {}) {
  if (w.job) WriteFileText(dir + "/job.cmd", w.job(in, out));
  return RunChild(ProgramBinDir() + "/" + w.program, w.args(in, out), InputKind::kDevNull, "", {}, 60, dir, control);
}

// The line of `text` that holds `part` (without its line end), or "".
std::string LineHolding(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  if (at == std::string::npos) return "";
  const size_t start = text.rfind('\n', at);
  const size_t end = text.find('\n', at);
  return text.substr(start == std::string::npos ? 0 : start + 1, (end == std::string::npos ? text.size() : end) -
                                                                     (start == std::string::npos ? 0 : start + 1));
}

// The odd outputs.
enum class Odd { kFolder, kFifo, kDevNull, kMissingFolder, kReadOnlyFolder, kStickyFolder };
struct OddKind {
  const char* name;
  Odd odd;
  const char* reason;  // the reason the refusal gives
};

struct OddRun {
  OddWriter writer;
  OddKind kind;
};
void PrintTo(const OddRun& r, std::ostream* os) { *os << r.writer.name << r.kind.name; }

// A user the tests may run a program as, other than the owner of a file.
constexpr int kOtherUser = 65534, kFileOwner = 65533;

class OddOutput : public testing::TestWithParam<OddRun> {};

TEST_P(OddOutput, IsRefusedBeforeTheWorkNamingTheFileAndWhy) {
  const OddWriter& w = GetParam().writer;
  const OddKind& kind = GetParam().kind;
  const bool root = geteuid() == 0;
  if (kind.odd == Odd::kStickyFolder && !root) GTEST_SKIP() << "another user's file needs root to make";
  TempDir dir;
  WriteOddInputs(dir.path);
  ChildControl control;
  std::string out = w.out, odd_dir;  // the output as given, the folder that holds it
  switch (kind.odd) {
    case Odd::kFolder: ASSERT_EQ(mkdir(dir.File(w.written).c_str(), 0755), 0); break;
    case Odd::kFifo: ASSERT_EQ(mkfifo(dir.File(w.written).c_str(), 0644), 0); break;
    case Odd::kDevNull: out = "/dev/null"; break;
    case Odd::kMissingFolder: out = std::string("NOPE/") + w.out; break;
    case Odd::kReadOnlyFolder:
    case Odd::kStickyFolder: {
      odd_dir = kind.odd == Odd::kStickyFolder ? "SHARED" : "RO";
      out = odd_dir + "/" + w.out;
      const std::string folder = dir.File(odd_dir);
      ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
      WriteFileText(folder + "/" + w.written, "an older file\n");
      ASSERT_EQ(chmod((folder + "/" + w.written).c_str(), 0666), 0);
      if (kind.odd == Odd::kStickyFolder) {
        ASSERT_EQ(chown((folder + "/" + w.written).c_str(), kFileOwner, kFileOwner), 0);
        ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
      } else {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
      }
      // The run's own folder takes its logs; the program runs as a user who
      // owns neither the folder nor the older file.
      if (root) {
        ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
        control.run_as_uid = kOtherUser;
      }
      break;
    }
  }
  if (w.job) WriteFileText(dir.File("job.cmd"), w.job("", out));
  const FolderFiles before = ReadFolderFiles(dir.path);
  const FolderFiles odd_before = odd_dir.empty() ? FolderFiles{} : ReadFolderFiles(dir.File(odd_dir));
  const ChildResult r = RunOddWriter(w, dir.path, "", out, control);
  ASSERT_FALSE(r.timed_out) << r.out;
  const std::string said = r.out + r.err;
  EXPECT_NE(r.status, 0) << said;
  EXPECT_LT(r.status, 128) << said;
  // One line names the file and the reason (DEPTHCUT's outputs of a
  // folder: the first of them it checks).
  const std::string reason = std::string(" cannot be written: ") + kind.reason;
  const std::string line = LineHolding(said, reason);
  const std::string file = w.named_freely ? out : OddFolderPart(out).empty() ? w.written : OddFolderPart(out) + "/";
  EXPECT_NE(line.find(w.named_freely ? out + reason : file), std::string::npos) << "wanted: " << file << reason << "\n"
                                                                                  << said;
  EXPECT_EQ(said.find("Unknown access error."), std::string::npos) << said;
  if (w.work_text != nullptr) {
    EXPECT_EQ(said.find(w.work_text), std::string::npos) << "the work was done\n" << said;
  }
  // Nothing written, nothing changed, the odd output as it was.
  std::set<std::string> logs;
  for (const auto& [name, bytes] : ReadFolderFiles(dir.path))
    if (name.find(".LOG") != std::string::npos || name.find(".log") != std::string::npos) logs.insert(name);
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path), logs), "");
  if (!odd_dir.empty()) {
    EXPECT_EQ(FolderChanges(odd_before, ReadFolderFiles(dir.File(odd_dir))), "");
  }
  struct stat st{};
  if (kind.odd == Odd::kFolder) {
    EXPECT_TRUE(stat(dir.File(w.written).c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  }
  if (kind.odd == Odd::kFifo) {
    EXPECT_TRUE(lstat(dir.File(w.written).c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  }
  if (kind.odd == Odd::kMissingFolder) {
    EXPECT_NE(stat(dir.File("NOPE").c_str(), &st), 0) << "the folder was made";
  }
}

std::vector<OddRun> OddRuns() {
  const std::vector<OddKind> kinds = {
      {"Folder", Odd::kFolder, "it is a folder."},
      {"Fifo", Odd::kFifo, "it is a FIFO (named pipe)."},
      {"DevNull", Odd::kDevNull, "it is a device."},
      {"MissingFolder", Odd::kMissingFolder, "the folder NOPE does not exist."},
      {"ReadOnlyFolder", Odd::kReadOnlyFolder, "the folder RO may not be written."},
      {"StickyFolder", Odd::kStickyFolder, "it belongs to another user"},
  };
  std::vector<OddRun> runs;
  for (const OddWriter& w : OddWriters())
    for (const OddKind& k : kinds)
      if ((w.named_freely || k.odd != Odd::kMissingFolder) && (w.takes_device || k.odd != Odd::kDevNull))
        runs.push_back({w, k});
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Writers, OddOutput, testing::ValuesIn(OddRuns()),
                         [](const testing::TestParamInfo<OddRun>& i) {
                           return std::string(i.param.writer.name) + i.param.kind.name;
                         });

// A chain of folders below `base` deeper than PATH_MAX, made and removed
// through open folders (no path names it whole).
struct DeepFolder {
  std::vector<std::string> steps;
  std::string base;
  explicit DeepFolder(const std::string& base_path) : base(base_path) {
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 20 && fd >= 0; ++i) {
      steps.push_back(std::string(250, char('a' + i)));
      mkdirat(fd, steps.back().c_str(), 0755);
      const int next = openat(fd, steps.back().c_str(), O_RDONLY | O_DIRECTORY);
      close(fd);
      fd = next;
    }
    if (fd >= 0) close(fd);
  }
  // The folder at the bottom, open (the caller closes it).
  int Open() const {
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY);
    for (const std::string& s : steps) {
      const int next = openat(fd, s.c_str(), O_RDONLY | O_DIRECTORY);
      close(fd);
      fd = next;
    }
    return fd;
  }
  ~DeepFolder() { RemoveBelow(open(base.c_str(), O_RDONLY | O_DIRECTORY), 0); }
  void RemoveBelow(int fd, size_t depth) {
    if (fd < 0 || depth >= steps.size()) {
      if (fd >= 0) close(fd);
      return;
    }
    const int next = openat(fd, steps[depth].c_str(), O_RDONLY | O_DIRECTORY);
    if (next >= 0) {
      // every file of the level, then the folder below it
      if (DIR* d = fdopendir(dup(next))) {
        while (dirent* e = readdir(d))
          if (e->d_type != DT_DIR) unlinkat(next, e->d_name, 0);
        closedir(d);
      }
      RemoveBelow(next, depth + 1);
    }
    unlinkat(fd, steps[depth].c_str(), AT_REMOVEDIR);
    close(fd);
  }
};

class DeepWorkingFolder : public testing::TestWithParam<OddWriter> {};
void PrintTo(const OddWriter& w, std::ostream* os) { *os << w.name; }

TEST_P(DeepWorkingFolder, WritesTheOutputAsAnyOther) {
  const OddWriter& w = GetParam();
  TempDir dir;
  WriteOddInputs(dir.path);
  DeepFolder deep(dir.path);
  ASSERT_EQ(deep.steps.size(), 20u);
  ChildControl control;
  control.cwd_below = deep.steps;
  // The inputs and the command file are named from the top folder.
  const std::string in = dir.path + "/";
  const ChildResult r = RunOddWriter(w, dir.path, in, w.out, control);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Unknown access error."), std::string::npos) << r.out;
  if (w.work_text != nullptr) {
    EXPECT_NE(r.out.find(w.work_text), std::string::npos) << r.out;
  }
  const int fd = deep.Open();
  ASSERT_GE(fd, 0);
  struct stat st{};
  EXPECT_EQ(fstatat(fd, w.written, &st, 0), 0) << w.written << " not written\n" << r.out;
  EXPECT_GT(st.st_size, 0);
  close(fd);
}

INSTANTIATE_TEST_SUITE_P(Writers, DeepWorkingFolder, testing::ValuesIn(OddWriters()),
                         [](const testing::TestParamInfo<OddWriter>& i) { return std::string(i.param.name); });

}  // namespace
