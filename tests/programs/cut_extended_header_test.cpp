// A current unit's 32-bit DZT cut inside its 128 KiB extended header
// (`head -c 2100 LINE.DZT`): its bytes after the first header are header
// bytes, not scans.  Every program refuses the file as one whose header
// cannot be read, writes nothing and never reads those bytes as an older
// file's unsigned scans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "example_commands.h"
#include "fixtures.h"
#include "output_safety.h"
#include "testsupport.h"

namespace cut_extended_header {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char kShortRead[] = "ReadOneDztHeader() ERROR: Short count from fread().";

// CUT.DZT: the first 2100 bytes of a line of 64-sample scans, four scans'
// worth of bytes after the 1024-byte header.
void WriteCutLine(const TempDir& d, const std::string& job) {
  std::vector<uint8_t> file = MakeDztFile(CurrentUnitDzt32(64, 20, {-2.0f, 10.0f, 24.0f}));
  file.resize(2100);
  WriteFileBytes(d.File("CUT.DZT"), file);
  if (!job.empty()) WriteFileText(d.File("job.cmd"), job);
}

struct CutRun {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::string job;
  int status;
  std::string text;
};
void PrintTo(const CutRun& c, std::ostream* os) { *os << c.name; }

class CutInsideTheExtendedHeader : public testing::TestWithParam<CutRun> {};

TEST_P(CutInsideTheExtendedHeader, IsRefusedAsAHeaderErrorAndNothingIsWritten) {
  const CutRun& c = GetParam();
  TempDir d;
  WriteCutLine(d, c.job);
  const FolderFiles before = ReadFolderFiles(d.path);
  const RunResult r = RunProgram(c.program, c.args, d.path, "", {"GPR_FIXED_TIME=1"});
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_TRUE(Contains(r.out, c.text)) << r.out << r.err;
  // Never taken as an older file's unsigned samples after the header.
  EXPECT_FALSE(Contains(r.out, "unsigned")) << r.out;
  const FolderFiles after = ReadFolderFiles(d.path);
  for (const auto& [name, bytes] : after)
    if (!before.count(name) && UpperCopy(name).find(".LOG") == std::string::npos && name != "gpdebug.txt")
      ADD_FAILURE() << "written: " << name;
}

std::vector<CutRun> CutRuns() {
  const std::vector<std::string> cmd = {"job.cmd"};
  return {
      {"Probefile", "probefile", {"CUT.DZT"}, "", 2, kShortRead},
      {"Flipline", "flipline", {"CUT.DZT", "OUT.DZT"}, "", 6, kShortRead},
      {"Thinout", "thinout", {"CUT.DZT", "OUT.DZT", "-1", "-1", "1", "/b"}, "", 3, kShortRead},
      {"Tracepack", "tracepack", {"CUT.DZT", "OUT.DZT", "-1", "-1", "2", "/b"}, "", 3, kShortRead},
      {"Headshow", "headshow", {"CUT.DZT"}, "", 4, kShortRead},
      {"Markfind", "markfind", {"CUT.DZT", "10", "OUT.MRK"}, "", 2, "ERROR: short count from fread() of file CUT.DZT"},
      {"FormswapToSegy", "formswap", cmd,
       ExampleCommands("FORMSWAP.CMD",
                       {{"num_input_files", "1"}, {"input_filelist[]", "CUT.DZT"}, {"output_filelist[]", "OUT.SGY"}}),
       2, kShortRead},
  };
}

INSTANTIATE_TEST_SUITE_P(Programs, CutInsideTheExtendedHeader, testing::ValuesIn(CutRuns()),
                         [](const testing::TestParamInfo<CutRun>& i) { return std::string(i.param.name); });

}  // namespace cut_extended_header
