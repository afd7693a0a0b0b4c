// SCANLOOK's EPS picture bytes and names, the scans the D key dumps, and
// the debug file's closing lines.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "scanlook_dump.h"
#include "scanlook_ops.h"
#include "testsupport.h"

namespace {

// Holds a zeroed kEpsWidth × kEpsHeight block of palette indexes and one pointer per screen line
// into it, which is the form WriteEpsImage reads through rows.data().
struct Screen {
  std::vector<unsigned char> bytes = std::vector<unsigned char>(size_t(kEpsWidth) * kEpsHeight);
  std::vector<unsigned char*> rows;
  Screen() {
    for (int y = 0; y < kEpsHeight; ++y) rows.push_back(&bytes[size_t(y) * kEpsWidth]);
  }
};

// The exact header expected, with 11 line ends; the 432 × 324 point scale matches the bounding box
// from 108,360 to 540,684, and the matrix's -768 and 768 make the first data row the top of the
// picture.
const char kHead[] =
    "%!PS-Adobe-2.0 EPSF-1.2\n%%Creator: SCANLOOK \n%%BoundingBox: 108 360 540 684\n%%EndComments\n"
    "gsave\ngsave\n108 360 translate\n432 324 scale\n/picstr 1024 string def\n1024 768 8 "
    "[1024 0 0 -768 0 768]\n{currentfile picstr readhexstring pop} image\n";
// The leading newline closes the last line of hex values, so the trailer adds 5 line ends in all.
const char kTrailer[] = "\ngrestore\nshowpage\ngrestore\n%%Trailer\n";

// Uses EXPECT rather than ASSERT because the helper returns a value; a failed write then shows up
// as a short or empty text in the caller's checks.
std::string WriteEps(const TempDir& dir, const Screen& s) {
  OutputFile out;
  EXPECT_TRUE(out.Open(dir.File("screen.eps")));
  EXPECT_TRUE(WriteEpsImage(out, s.rows.data()));
  EXPECT_TRUE(out.Commit());
  return ReadFileText(dir.File("screen.eps"));
}

// The hex values of the image part, line ends checked on the way.
std::vector<int> ImageValues(const std::string& eps) {
  // sizeof counts the terminating NUL, so subtracting 1 puts begin on the first hex digit and end
  // on the trailer's leading newline.
  const size_t begin = sizeof kHead - 1;
  const size_t end = eps.size() - (sizeof kTrailer - 1);
  std::vector<int> values;
  size_t on_line = 0;
  // Reads two hex digits per value and requires exactly 39 values before each newline; the final
  // line of 36 values ends at the trailer's newline, which lies outside [begin, end) and so is not
  // checked.
  for (size_t i = begin; i < end;) {
    if (eps[i] == '\n') {
      EXPECT_EQ(on_line, 39u) << "line end after " << on_line << " values at byte " << i;
      on_line = 0;
      ++i;
      continue;
    }
    values.push_back(std::stoi(eps.substr(i, 2), nullptr, 16));
    ++on_line;
    i += 2;
  }
  return values;
}

// Each value is 255 minus the palette index, so index 0 is written as FF.
TEST(ScanlookEps, AllZeroScreenGivesOnlyFF) {
  TempDir dir;
  Screen s;
  const std::string eps = WriteEps(dir, s);
  ASSERT_GT(eps.size(), sizeof kHead);
  EXPECT_EQ(eps.substr(0, sizeof kHead - 1), kHead);
  EXPECT_EQ(eps.substr(eps.size() - (sizeof kTrailer - 1)), kTrailer);
  const std::vector<int> v = ImageValues(eps);
  ASSERT_EQ(v.size(), 786432u);
  for (int x : v) ASSERT_EQ(x, 0xFF);
  // 11 lines of head, 786,432 values in 20,164 full lines of 39 and one
  // of 36 that the trailer's first line end closes, 5 trailer line ends.
  EXPECT_EQ(std::count(eps.begin(), eps.end(), '\n'), 11 + 20164 + 5);
}

// The pattern varies along both axes, so a transposed or flipped order would not match; for
// example x=1, y=0 gives index 7, written as 248.
TEST(ScanlookEps, ValuesAreInvertedIndexesRowByRowFromTheTop) {
  TempDir dir;
  Screen s;
  for (int y = 0; y < kEpsHeight; ++y)
    for (int x = 0; x < kEpsWidth; ++x) s.rows[size_t(y)][x] = (unsigned char)((x * 7 + y * 3) & 255);
  const std::vector<int> v = ImageValues(WriteEps(dir, s));
  ASSERT_EQ(v.size(), 786432u);
  for (int y = 0; y < kEpsHeight; ++y)
    for (int x = 0; x < kEpsWidth; ++x)
      ASSERT_EQ(v[size_t(y) * kEpsWidth + size_t(x)], 255 - ((x * 7 + y * 3) & 255)) << x << "," << y;
}

struct NameCase {
  const char* data;
  const char* eps;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.data << '"'; }
class ScanlookEpsName : public ::testing::TestWithParam<NameCase> {};
// The drop starts at the first dot after the last / or \, so everything after it, including "
// Dataset 2 of 3", goes; dots in folder names stay, a name without a dot gets ".eps" appended, and
// an empty name gives "scanlook.eps".
TEST_P(ScanlookEpsName, ReplacesWhatFollowsTheFirstDotOfTheLastComponent) {
  EXPECT_EQ(EpsDumpName(GetParam().data), GetParam().eps);
}
INSTANTIATE_TEST_SUITE_P(Names, ScanlookEpsName,
                         ::testing::Values(NameCase{"", "scanlook.eps"}, NameCase{"LINE1.DZT", "LINE1.eps"},
                                           NameCase{"LINE1.DZT  Dataset 2 of 3", "LINE1.eps"},
                                           NameCase{"../survey.v2/line7.dt1", "../survey.v2/line7.eps"},
                                           NameCase{"data.old\\grid.b.rd3", "data.old\\grid.eps"},
                                           NameCase{"raw/profile", "raw/profile.eps"}));

// ---------------------------------------------------------------- scan dump
TEST(ScanlookScanDump, UnscrolledViewDumpsAllButTheLastShownScan) {
  const int left = 40, scans = 800;
  std::vector<int> map(size_t(left + scans));
  std::iota(map.begin(), map.end(), 0);
  // With the identity map and 800 shown scans from column 40, scans 0..798 come back, one fewer
  // than shown.
  const std::vector<int> got = ShownDumpScans(map, left, 0, 0, scans, left + scans);
  ASSERT_EQ(got.size(), 799u);
  for (int k = 0; k < 799; ++k) ASSERT_EQ(got[size_t(k)], k);
}

TEST(ScanlookScanDump, CorrectedAndScrolledViewDumpsWhatIsOnScreen) {
  // Scans 100..159 read into columns 20..79; marks at 20, 30, 50 with the
  // long interval halved, then the view scrolled by 5 scans.
  const int left = 20, first = 100, end = 80;
  std::vector<int> map(static_cast<size_t>(end));
  std::iota(map.begin(), map.end(), 0);
  std::vector<unsigned char> row(static_cast<size_t>(end));
  unsigned char* rows[1] = {row.data()};
  const std::vector<int> marks = {20, 30, 50};
  // The marks leave intervals of 10 and 20 columns, and the plan halves the 20-column interval by
  // keeping every other column.
  const LateralPlan plan = PlanLateralCorrection(marks, end, 32767, false, 60, nullptr);
  ApplyLateralPlan(plan, rows, 1, end, map);
  const int view_first = first + 5, shown = 30;
  // view_first - first = 5 puts the first shown column at left + 5 = 25, and each column is turned
  // back into a scan number as map value - left + first.
  const std::vector<int> got = ShownDumpScans(map, left, view_first, first, shown, plan.new_end);
  // Shown columns 25..54: 25..29 unmoved, then 30, 32, ..., 48, then 50..
  std::vector<int> want;
  for (int c = 25; c < 30; ++c) want.push_back(c - left + first);
  for (int c = 30; c < 50; c += 2) want.push_back(c - left + first);
  // Later columns follow on without gaps until shown - 1 = 29 scans are listed.
  for (int c = 50; int(want.size()) < shown - 1; ++c) want.push_back(c - left + first);
  EXPECT_EQ(got, want);
}

TEST(ScanlookScanDump, ColumnsPastTheImageEndAreNotDumped) {
  std::vector<int> map(50);
  std::iota(map.begin(), map.end(), 0);
  // End column 25 limits the dump to columns 10..24, 15 scans, which is below the 39 that 40 shown
  // scans would give.
  EXPECT_EQ(ShownDumpScans(map, 10, 0, 0, 40, 25).size(), 15u);
}

TEST(ScanlookScanDump, CopiesTheChannelSamplesOfEachScan) {
  TempDir dir;
  // Two channels of 4 samples after a 2048-byte header; channel 2 wanted.
  std::vector<uint8_t> file(2048);
  for (int scan = 0; scan < 5; ++scan)
    for (int ch = 0; ch < 2; ++ch)
      for (int s = 0; s < 4; ++s) {
        // Each 16-bit little-endian sample encodes its scan, channel and position; scan 3, channel
        // 1, sample 2 gives 312, stored as bytes 0x38 then 0x01.
        const int v = scan * 100 + ch * 10 + s;
        file.push_back(uint8_t(v & 255));
        file.push_back(uint8_t(v >> 8));
      }
  WriteFileBytes(dir.File("two.dzt"), file);
  FileHandle data(std::fopen(dir.File("two.dzt").c_str(), "rb"));
  ASSERT_TRUE(data);
  // The file above has a 2048-byte header, 16 bytes per scan, its second channel 8 bytes into each
  // scan, and 4 samples per channel.
  const ScanDumpLayout layout{2048, 16, 8, 4};
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("scanlk.dmp")));
  // Scans are copied in the list's order, 3 before 1, not in file order.
  const std::vector<int> scans = {3, 1};
  int failed = -1;
  ASSERT_EQ(CopyDumpScans(dir.File("two.dzt").c_str(), layout, scans, out, &failed), 0);
  ASSERT_TRUE(out.Commit());
  std::vector<uint8_t> want;
  for (int scan : scans)
    for (int s = 0; s < 4; ++s) {
      const int v = scan * 100 + 10 + s;
      want.push_back(uint8_t(v & 255));
      want.push_back(uint8_t(v >> 8));
    }
  EXPECT_EQ(ReadFileBytes(dir.File("scanlk.dmp")), want);

  // A scan past the file's end is reported by number.
  OutputFile more;
  ASSERT_TRUE(more.Open(dir.File("more.dmp")));
  const std::vector<int> past = {4, 5};
  // The file holds scans 0..4, so scan 5 is past its end; the call returns 1 and sets failed to
  // that scan number.
  EXPECT_EQ(CopyDumpScans(dir.File("two.dzt").c_str(), layout, past, more, &failed), 1);
  EXPECT_EQ(failed, 5);
}

TEST(ScanlookDebugFile, EndListsTheShownColumnsOnly) {
  std::vector<int> map = {0, 1, 2, 3, 5, 7, 8, 9};
  // Lists count entries of the map starting at first; map values may skip numbers, as 3 is
  // followed by 5.
  EXPECT_EQ(DebugFileEnd(120, map, 2, 4), "num_scans=120\nn2o[2] = 2\nn2o[3] = 3\nn2o[4] = 5\nn2o[5] = 7\n");
  // Never past the map's end.
  EXPECT_EQ(DebugFileEnd(8, map, 6, 5), "num_scans=8\nn2o[6] = 8\nn2o[7] = 9\n");
}

}  // namespace
