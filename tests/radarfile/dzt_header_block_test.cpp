// The header block reader: what each option refuses, and that the default
// options read the headers whatever they say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dzt_io.h"
#include "fixtures.h"
#include "platform.h"
#include "testsupport.h"

namespace {

// One table row: the fixture to build, how much of it to keep, the options to read it with, and
// the expected status; num_hdrs and header_bytes are only checked when the status is 0.
struct BlockCase {
  const char* name;
  DztFixture file;
  size_t cut = 0;  // bytes left of the file (0: all)
  int max_headers = 4;
  bool strict = false;
  int status = 0;
  int num_hdrs = 0;      // when status is 0
  int header_bytes = 0;  // as the zero tail tells
};

// Builds a fixture with n channels whose headers are header_bytes long; every other field keeps
// its DztFixture default.
DztFixture Channels(int n, int header_bytes = 1024) {
  DztFixture f;
  f.channels = n;
  f.header_bytes = header_bytes;
  return f;
}

DztFixture BadChecksum() {
  DztFixture f = Channels(2);
  f.valid_checksum = false;
  return f;
}

// Changes only the first header's tag; a strict read refuses it with status 4, as the
// WrongFirstTagNotEditable row expects.
DztFixture WrongFirstTag() {
  DztFixture f;
  f.first_tag = 0x0AFF;
  return f;
}

class DztHeaderBlockCases : public ::testing::TestWithParam<BlockCase> {};

TEST_P(DztHeaderBlockCases, StatusHeadersAndSize) {
  const BlockCase& c = GetParam();
  TempDir dir;
  std::vector<uint8_t> bytes = MakeDztFile(c.file);
  // A cut of 0 keeps the whole file. A cut of 1000 leaves less than one 1024-byte header (status
  // 2), and 1500 ends inside the second header (status 3).
  if (c.cut > 0) bytes.resize(c.cut);
  WriteFileBytes(dir.File("in.dzt"), bytes);
  FileHandle fp(OpenFile(dir.File("in.dzt"), "rb"));
  ASSERT_TRUE(fp);
  DztHeaderOptions options;
  options.max_headers = c.max_headers;
  // A single flag sets both options, so strict rows refuse a wrong tag (4), a bad checksum (5) or
  // 512-byte headers (6).
  options.strict_ids = options.exact_1024 = c.strict;
  DztHeaderBlock block;
  EXPECT_EQ(ReadDztHeaderBlock(fp.get(), options, &block), c.status);
  // On a failing status the block's contents are not compared.
  if (c.status != 0) return;
  EXPECT_EQ(block.num_hdrs, c.num_hdrs);
  EXPECT_EQ(block.header_bytes, c.header_bytes);
  EXPECT_EQ(block.file_size, int64_t(bytes.size()));
  for (int i = 0; i < block.num_hdrs; ++i) {
    const DztHdr want = MakeDztHeader(c.file, i);
    // Only the declared header size is compared, so a 512-byte header is checked on its 512 bytes
    // alone.
    const size_t size = size_t(c.header_bytes == 512 ? 512 : 1024);
    EXPECT_TRUE(std::equal(want.data(), want.data() + size, block.hdrs[size_t(i)].data())) << "header " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    DztIo, DztHeaderBlockCases,
    ::testing::Values(BlockCase{"TwoChannelsEditable", Channels(2), 0, 4, true, 0, 2, 1024},
                      BlockCase{"FourChannelsFirstOnly", Channels(4), 0, 1, false, 0, 1, 1024},
                      BlockCase{"OldHeadersReadAt512", Channels(2, 512), 0, 4, false, 0, 2, 512},
                      BlockCase{"OldHeadersNotEditable", Channels(2, 512), 0, 4, true, 6, 0, 0},
                      BlockCase{"BadChecksumRead", BadChecksum(), 0, 4, false, 0, 2, 1024},
                      BlockCase{"BadChecksumNotEditable", BadChecksum(), 0, 4, true, 5, 0, 0},
                      BlockCase{"WrongFirstTagNotEditable", WrongFirstTag(), 0, 4, true, 4, 0, 0},
                      BlockCase{"NoWholeFirstHeader", Channels(1), 1000, 4, false, 2, 0, 0},
                      BlockCase{"SecondHeaderCutShort", Channels(2), 1500, 4, false, 3, 0, 0},
                      BlockCase{"CutBlockHasNoZeroTail", Channels(2), 1500, 4, true, 7, 0, 0}),
    [](const ::testing::TestParamInfo<BlockCase>& i) { return std::string(i.param.name); });

// A null file pointer gives status 1.
TEST(DztIo, HeaderBlockRefusesNullArguments) {
  DztHeaderBlock block;
  EXPECT_EQ(ReadDztHeaderBlock(nullptr, DztHeaderOptions{}, &block), 1);
}

}  // namespace
