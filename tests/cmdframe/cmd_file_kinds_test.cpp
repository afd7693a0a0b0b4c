// Every keyword program given a command file that is not a regular file of
// at most 16 MB (an endless device, a FIFO no one writes to, a file of
// 17 MB): refused by name with the reason, at once, and the run fails.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "child_process.h"
#include "testsupport.h"
#include "unreadable_files.h"

namespace {

const char* const kKeywordPrograms[] = {"wavework", "formswap", "radscope", "tracewarp",
                                        "depthcut", "speedfit", "midgather", "gridfill"};

using KindRun = std::tuple<const char*, UnreadableFile>;

class CmdFileKindTest : public testing::TestWithParam<KindRun> {};

TEST_P(CmdFileKindTest, IsRefusedWithItsReasonWithoutWaiting) {
  const auto& [program, kind] = GetParam();
  TempDir dir;
  ASSERT_TRUE(MakeUnreadableFile(kind, dir.File("job.cmd")));
  const ChildResult r =
      RunChild(std::string(GPR_BIN_DIR) + "/" + program, {"job.cmd"}, InputKind::kPipe, "", {}, 30, dir.path);
  ASSERT_FALSE(r.timed_out) << program << " waited on the command file";
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(std::string("WARNING: job.cmd is not read: ") + kind.reason + ".\n"), std::string::npos)
      << r.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, CmdFileKindTest,
                         testing::Combine(testing::ValuesIn(kKeywordPrograms), testing::ValuesIn(kUnreadableFiles)),
                         [](const testing::TestParamInfo<KindRun>& i) {
                           return std::string(std::get<0>(i.param)) + std::get<1>(i.param).name;
                         });

}  // namespace
