// The viewer's files from the program itself: the scan dump of DZT data
// (any channel), refused for 8-bit data, and an EPS picture whose name is
// the data file's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "fixtures.h"
#include "output_safety.h"
#include "platform.h"
#include "testsupport.h"

namespace {

ChildResult RunScanlook(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys) {
  return RunChild(std::string(GPR_BIN_DIR) + "/scanlook", args, InputKind::kPipe, keys, {"GPR_HEADLESS=1"}, 60,
                  dir.path);
}

struct DumpCase {
  const char* name;
  int channels;
  int channel;  // 1-based, as the dataset question asks
  int traces;
};
void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.name; }

class ScanlookDumpRun : public ::testing::TestWithParam<DumpCase> {};
TEST_P(ScanlookDumpRun, DumpHoldsTheShownScansOfTheChosenChannelAsInTheFile) {
  const DumpCase& c = GetParam();
  TempDir dir;
  DztFixture shape;
  shape.channels = c.channels;
  shape.samples = 128;
  shape.traces = c.traces;
  const std::vector<uint8_t> file = MakeDztFile(shape);
  WriteFileBytes(dir.File("line.dzt"), file);
  const std::string dataset = c.channels > 1 ? std::to_string(c.channel) + "\n" : "";
  const ChildResult r = RunScanlook(dir, {"line.dzt", "-g261"}, dataset + " d\033");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Every shown scan but the last (the data area shows at most 716 scans).
  const int shown = std::min(c.traces, 716);
  std::vector<uint8_t> want;
  const size_t block = 2 * size_t(shape.samples);
  for (int t = 0; t + 1 < shown; ++t) {
    const size_t at = size_t(c.channels) * 1024 + (size_t(t) * size_t(c.channels) + size_t(c.channel - 1)) * block;
    want.insert(want.end(), file.begin() + long(at), file.begin() + long(at + block));
  }
  EXPECT_EQ(ReadFileBytes(dir.File("scanlk.dmp")), want);
}
INSTANTIATE_TEST_SUITE_P(Files, ScanlookDumpRun,
                         ::testing::Values(DumpCase{"oneChannel", 1, 1, 60}, DumpCase{"secondOfTwo", 2, 2, 40},
                                           DumpCase{"widerThanTheScreen", 1, 1, 900}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanlookViewRun, DumpIsNotOfferedForEightBitData) {
  TempDir dir;
  DztFixture shape;
  shape.bits = 8;
  shape.samples = 128;
  shape.traces = 30;
  WriteFileBytes(dir.File("line.dzt"), MakeDztFile(shape));
  const ChildResult r = RunScanlook(dir, {"line.dzt", "-g261"}, " d\033");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_FALSE(PathExists(dir.File("scanlk.dmp")));
}

TEST(ScanlookViewRun, EpsPictureNamedLikeTheDataFileIsRefused) {
  TempDir dir;
  // A raw file called x.eps, read through the user-defined layout (16-bit,
  // 512 samples): its EPS picture would replace it.
  std::vector<uint8_t> raw(512 * 2 * 20);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 13);
  WriteFileBytes(dir.File("x.eps"), raw);
  const FolderFiles before = ReadFolderFiles(dir.path);
  const ChildResult r = RunScanlook(dir, {"x.eps", "-g261"}, "y\n\r p \033");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path), {"gpdebug.txt"}), "");
}

}  // namespace
