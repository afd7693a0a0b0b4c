// The viewer's actions on the program record and the image, without a
// screen: marks and their state, the reference spacing from two hand-set
// marks, the hyperbola's scan distance, and the state after re-reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanlook_info.h"
#include "scanlook_ops.h"
#include "scanlook_view.h"

namespace {

// A record and image of `scans` scans × `rows` rows, every data value `v`,
// the data area from column `left`, a zero band of `zero` rows.
struct Fixture {
  ScanlookInfo info;
  ScanImage image;
  Fixture(int scans, int rows, int v, int mid = 127, int left = 5, int zero = 3) {
    info.format = ScanFormat::Dzt;
    info.dzt_marks = DztMarkStyle::kSuite;
    info.num_scans = scans;
    info.data_left = left;
    info.zero_rows = zero;
    info.mid_value = mid;
    info.scale.displayed_rows = rows;
    info.scale.rows_per_sample = 1;
    info.scale.samples_per_row = 1;
    image.num_rows = zero + rows;
    image.num_cols = left + scans;
    image.block.assign(size_t(image.num_rows) * size_t(image.num_cols), 0);
    for (int r = 0; r < image.num_rows; ++r) {
      image.rows.push_back(&image.block[size_t(r) * size_t(image.num_cols)]);
      if (r >= zero)
        for (int c = left; c < image.num_cols; ++c) image.rows.back()[c] = (unsigned char)v;
    }
    image.marks.assign(size_t(image.num_cols), 0);
    image.new_to_old.resize(size_t(image.num_cols));
    for (int c = 0; c < image.num_cols; ++c) image.new_to_old[size_t(c)] = c;
    image.end_col = image.num_cols;
  }
  int At(int column, int data_row) const { return image.rows[size_t(info.zero_rows + data_row)][column]; }
  std::vector<int> Marks() const { return std::vector<int>(image.marks.begin(), image.marks.begin() + image.mark_count); }
};

struct BarCase {
  const char* name;
  int mid;
  int rows;
  int bar_last;  // last data row of the bar
};
class ScanlookMarkBar : public ::testing::TestWithParam<BarCase> {};
TEST_P(ScanlookMarkBar, AddPaintsZeroAndRemovePaintsMid) {
  const BarCase& c = GetParam();
  Fixture f(40, c.rows, c.mid == 7 ? 12 : 200, c.mid);
  const int col = 5 + 17;
  ASSERT_TRUE(AddMark(f.info, f.image, col));
  for (int r = 0; r < c.rows; ++r) EXPECT_EQ(f.At(col, r), r >= 2 && r <= c.bar_last ? 0 : (c.mid == 7 ? 12 : 200)) << r;
  EXPECT_FALSE(AddMark(f.info, f.image, col));  // listed already
  ASSERT_TRUE(RemoveMark(f.info, f.image, col));
  for (int r = 2; r <= c.bar_last; ++r) EXPECT_EQ(f.At(col, r), c.mid) << r;
  EXPECT_FALSE(RemoveMark(f.info, f.image, col));  // no longer listed
  EXPECT_EQ(f.image.mark_count, 0);
}
INSTANTIATE_TEST_SUITE_P(Modes, ScanlookMarkBar,
                         ::testing::Values(BarCase{"greys", 127, 100, 20}, BarCase{"sixteenColours", 7, 100, 20},
                                           BarCase{"clippedToTheRows", 127, 12, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanlookActions, MarksOutsideTheDataColumnsAreRefused) {
  Fixture f(40, 30, 100);
  EXPECT_FALSE(AddMark(f.info, f.image, 2));   // left of the data area
  f.image.end_col = 30;                        // a corrected image ends earlier
  EXPECT_FALSE(AddMark(f.info, f.image, 31));
  EXPECT_EQ(f.image.mark_count, 0);
  EXPECT_EQ(f.At(31, 5), 100);
}

TEST(ScanlookActions, TwoHandSetMarksGiveTheReferenceSpacing) {
  Fixture f(60, 30, 100);
  ASSERT_TRUE(AddMark(f.info, f.image, 40));
  EXPECT_EQ(f.image.mark_state, kMarksNone);
  ASSERT_TRUE(AddMark(f.info, f.image, 12));
  EXPECT_EQ(f.image.mark_state, kMarksReference);
  EXPECT_EQ(f.Marks(), (std::vector<int>{12, 40}));
  EXPECT_FALSE(LateralCorrection(f.info, f.image));
  EXPECT_EQ(f.info.mark_spacing, 28);
  EXPECT_EQ(f.image.mark_state, kMarksNone);
  // The hyperbola's metres per scan: the spacing over the reference.
  f.info.view.spacing = 1.4;
  EXPECT_DOUBLE_EQ(HyperbolaScanDistance(f.info, f.image), 0.05);
  // A third mark makes a correction pending; L then moves nothing it need not.
  ASSERT_TRUE(AddMark(f.info, f.image, 54));
  EXPECT_EQ(f.image.mark_state, kMarksPresent);
}

TEST(ScanlookActions, NearlyEveryScanMarkedSetsTheDztSpacing) {
  Fixture f(20, 30, 100);
  for (int k = 0; k < 20; ++k) f.image.marks[size_t(k)] = 5 + k;
  f.image.mark_count = 20;
  f.image.mark_state = kMarksPresent;
  EXPECT_FALSE(LateralCorrection(f.info, f.image));
  EXPECT_EQ(f.info.mark_spacing, 1);
  EXPECT_DOUBLE_EQ(f.info.view.spacing, 0.02);
  // A reference spacing below 2 leaves the spacing as the distance between scans.
  EXPECT_DOUBLE_EQ(HyperbolaScanDistance(f.info, f.image), 0.02);
}

struct SpacingCase {
  ScanFormat format;
  double interval;
  double spacing;
};
class ScanlookStartSpacing : public ::testing::TestWithParam<SpacingCase> {};
TEST_P(ScanlookStartSpacing, TraceIntervalOnlyWhenAtLeastOneCentimetre) {
  ScanlookInfo info;
  info.format = GetParam().format;
  info.trace_interval = GetParam().interval;
  EXPECT_DOUBLE_EQ(InitialHyperbolaSpacing(info), GetParam().spacing);
}
INSTANTIATE_TEST_SUITE_P(Formats, ScanlookStartSpacing,
                         ::testing::Values(SpacingCase{ScanFormat::PulseEkko, 0.05, 0.05},
                                           SpacingCase{ScanFormat::Segy, 0.01, 0.01},
                                           SpacingCase{ScanFormat::Ramac, 0.0, 1.0},     // time mode
                                           SpacingCase{ScanFormat::Ramac, 0.004, 1.0},   // seconds
                                           SpacingCase{ScanFormat::Dzt, 0.5, 1.0}));

// A reader that fills nothing and reports the marks it was given.
std::vector<int> g_reader_marks;
int MarksReader(ScanlookInfo&, ScanImage& image, bool) {
  for (size_t i = 0; i < g_reader_marks.size(); ++i) image.marks[i] = g_reader_marks[i];
  image.mark_count = int(g_reader_marks.size());
  return kReadOk;
}

TEST(ScanlookActions, RereadingClearsTheBackgroundAndRestoresTheMarkState) {
  Fixture f(30, 10, 100);
  f.info.view.background = true;
  f.image.mark_state = kMarksReference;
  g_reader_marks = {};
  ASSERT_EQ(RereadScanImage(f.info, f.image, MarksReader), kReadOk);
  EXPECT_FALSE(f.info.view.background);
  EXPECT_EQ(f.Marks(), (std::vector<int>{0}));  // the stand-in of a DZT file without marks
  EXPECT_EQ(f.image.mark_state, kMarksPresent);
  g_reader_marks = {8, 20};
  ASSERT_EQ(RereadScanImage(f.info, f.image, MarksReader), kReadOk);
  EXPECT_EQ(f.Marks(), (std::vector<int>{8, 20}));
  EXPECT_EQ(f.image.mark_state, kMarksNone);
  g_reader_marks = {8, 20, 29};
  ASSERT_EQ(RereadScanImage(f.info, f.image, MarksReader), kReadOk);
  EXPECT_EQ(f.image.mark_state, kMarksPresent);
}

TEST(ScanlookActions, BackgroundWorksOnDataColumnsOnly) {
  Fixture f(10, 4, 100);
  f.image.avgscan = {10, -10, 0, 50};
  f.image.end_col = 12;  // columns 12.. hold no data after a correction
  ToggleBackground(f.info, f.image);
  EXPECT_TRUE(f.info.view.background);
  EXPECT_EQ(f.At(5, 0), 90);
  EXPECT_EQ(f.At(11, 1), 110);
  EXPECT_EQ(f.At(12, 0), 100);
  EXPECT_EQ(f.image.rows[0][6], 0);  // the zero band stays
  ToggleBackground(f.info, f.image);
  EXPECT_EQ(f.At(5, 3), 100);
}

}  // namespace
