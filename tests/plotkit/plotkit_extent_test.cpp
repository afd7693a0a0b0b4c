// label_extent: the box a label takes, measured before it is drawn, is the
// box of the ink the label then puts on the page, for the built-in font and
// both font files, every origin class, turned and sized; and the kept list
// of labels on the page follows drawing, clearing, panels and reopening.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "plotkit_font_fixture.h"

namespace {

struct ExtentCase {
  const char* font;
  int lorg;
  double angle, size, x, y;
  const char* text;
};
void PrintTo(const ExtentCase& c, std::ostream* os) { *os << c.font << " lorg " << c.lorg << " \"" << c.text << "\""; }

class LabelExtent : public PlotkitTest, public testing::WithParamInterface<ExtentCase> {
 protected:
  void TearDown() override {
    pk_record_labels(0);
    pk_select_font("pk");
    PlotkitTest::TearDown();
  }
};

TEST_P(LabelExtent, MeasuredBoxIsTheBoxOfTheInk) {
  const ExtentCase& c = GetParam();
  ArrayPage page(401, 301, 8);
  viewport(0, 133.3, 0, 100);
  window(0, 400, 0, 300);
  pk_select_font(c.font);
  lorg(c.lorg);
  ldir(c.angle);
  csize(c.size);
  pen(1);
  double box[4];
  ASSERT_EQ(label_extent(c.x, c.y, c.text, box), 1);
  EXPECT_EQ(page.Lit(), 0u) << "measuring draws nothing";
  pk_record_labels(1);
  label(c.x, c.y, c.text);
  ASSERT_EQ(pk_recorded_label_count(), 1);
  const PkLabelRecord& r = *pk_recorded_label(0);
  int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
  for (int y = 0; y < 301; ++y)
    for (int x = 0; x < 401; ++x)
      if (page.AtXY(x, y) != 0) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  ASSERT_GE(x1, 0) << "the label draws nothing";
  // The kept pixel box is the ink's box (pixels are truncated positions).
  EXPECT_NEAR(x0, r.x0, 1.0);
  EXPECT_NEAR(x1, r.x1, 1.0);
  EXPECT_NEAR(y0, r.y0, 1.0);
  EXPECT_NEAR(y1, r.y1, 1.0);
  // A user unit is about a pixel here (0.9975 across, 1 up).
  EXPECT_NEAR(box[0], r.x0, 1.0);
  EXPECT_NEAR(box[1], r.x1, 1.0);
  EXPECT_NEAR(box[2], r.y0, 1.0);
  EXPECT_NEAR(box[3], r.y1, 1.0);
}

// The kept cap height is the height of the ink of an upright "H" in the
// label's font and size, whatever the label's direction; in the built-in
// font a capital fills its cell, pk_csize x 2 % of the viewport's longer
// side (400 pixels here).
TEST_P(LabelExtent, KeptCapIsTheInkHeightOfAnUprightCapital) {
  const ExtentCase& c = GetParam();
  auto start = [&](int origin, double angle) {
    viewport(0, 133.3, 0, 100);
    window(0, 400, 0, 300);
    pk_select_font(c.font);
    lorg(origin);
    ldir(angle);
    csize(c.size);
    pen(1);
  };
  int ink = -1;
  {
    ArrayPage page(401, 301, 8);
    start(5, 0);
    label(200, 150, "H");
    int y0 = 1 << 20, y1 = -1;
    for (int y = 0; y < 301; ++y)
      for (int x = 0; x < 401; ++x)
        if (page.AtXY(x, y) != 0) y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GE(y1, 0) << "the capital draws nothing";
    ink = y1 - y0;
  }
  ArrayPage page(401, 301, 8);
  start(c.lorg, c.angle);
  pk_record_labels(1);
  label(c.x, c.y, c.text);
  ASSERT_EQ(pk_recorded_label_count(), 1);
  EXPECT_NEAR(pk_recorded_label(0)->cap, ink, 1.0);
  if (std::string(c.font) == "pk") {
    EXPECT_NEAR(pk_recorded_label(0)->cap, 8 * c.size, 0.01);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LabelExtent,
    testing::Values(ExtentCase{"pk", 3, 0, 1.5, 20, 250, "Built-in 123"},
                    ExtentCase{"pk", 5, std::numbers::pi / 2, 1, 200, 150, "Upwards"},
                    ExtentCase{"romtrplx", 5, 0, 2, 220, 180, "Triplex Title"},
                    ExtentCase{"romtrplx", 9, 0.4, 1, 380, 40, "right, turned"},
                    ExtentCase{"eqnsmplx", 1, 0.52, 1, 150, 90, "30 degrees"},
                    ExtentCase{"eqnsmplx", 8, -std::numbers::pi / 2, 0.8, 100, 250, "Down (m)"}));

// pk_legible_size: the smallest size to a hundredth at which a capital
// "H" stands kLegibleCapPixels high on the device, in the viewport in
// force and whatever units its window has; a larger size is kept, and the
// label settings are left as they were.
struct LegibleCase {
  const char* font;
  double size;
  double window_height;  // units of the window's height over the 301 rows
};
void PrintTo(const LegibleCase& c, std::ostream* os) {
  *os << c.font << " " << c.size << " over " << c.window_height << " units";
}

class LegibleSize : public PlotkitTest, public testing::WithParamInterface<LegibleCase> {
 protected:
  void TearDown() override {
    pk_select_font("pk");
    PlotkitTest::TearDown();
  }
};

// The height of a capital "H" at `size`, in pixels of the 401 x 301 page
// (a window of its pixels while measuring).
double CapPixelsAt(double size) {
  window(0, 400, 0, 300);
  csize(size);
  double box[4];
  EXPECT_EQ(label_extent(0, 0, "H", box), 1);
  return box[3] - box[2];
}

TEST_P(LegibleSize, CapitalsStandAtLeastTheLegibleHeight) {
  const LegibleCase& c = GetParam();
  ArrayPage page(401, 301, 8);
  viewport(0, 133.3, 0, 100);
  window(0, 4 * c.window_height / 3, 0, c.window_height);
  pk_select_font(c.font);
  ldir(0.5);
  csize(0.37);
  const double size = pk_legible_size(c.size);
  EXPECT_EQ(pk_csize, 0.37);
  EXPECT_EQ(pk_ldir_sin, std::sin(0.5));
  EXPECT_EQ(size, std::round(size * 100) / 100) << "to a hundredth";
  ldir(0);
  EXPECT_GE(size, c.size);
  EXPECT_GE(CapPixelsAt(size), kLegibleCapPixels - 1e-9);
  // Smaller by a hundredth would be under the height, unless the size
  // asked for was already legible.
  if (size > c.size) EXPECT_LT(CapPixelsAt(size - 0.01), kLegibleCapPixels);
  else EXPECT_GE(CapPixelsAt(c.size), kLegibleCapPixels);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, LegibleSize,
    testing::Values(LegibleCase{"pk", 0.5, 300}, LegibleCase{"pk", 0.5, 1}, LegibleCase{"romtrplx", 0.6, 300},
                    LegibleCase{"romtrplx", 0.6, 0.02}, LegibleCase{"eqnsmplx", 0.3, 300},
                    LegibleCase{"eqnsmplx", 2, 300}, LegibleCase{"pk", 1.5, 1}));


TEST_F(PlotkitTest, KeptLabelsFollowDrawingClearingAndReopening) {
  ArrayPage page(401, 301, 8);
  StartLabelPage();
  double box[4];
  EXPECT_EQ(label_extent(10, 10, "   ", box), 0) << "blanks have no strokes";
  pk_record_labels(1);
  label(10, 10, "low");
  label(10, 10, "low");  // drawn again in its place: one label
  label(10, 200, "high");
  ASSERT_EQ(pk_recorded_label_count(), 2);
  const PkLabelRecord* r = pk_recorded_label(0);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(label_extent(10, 10, "low", box), 1);
  EXPECT_EQ(std::string(r->text), "low");
  EXPECT_NEAR(r->x0, box[0], 1.0);
  EXPECT_NEAR(r->y1, box[3], 1.0);
  EXPECT_EQ(r->max_x, 400);
  EXPECT_EQ(r->max_y, 300);
  EXPECT_EQ(pk_recorded_label(2), nullptr);
  // Clearing the lower half takes the low label away.
  viewport(0, 133.3, 0, 50);
  clear_viewport();
  ASSERT_EQ(pk_recorded_label_count(), 1);
  EXPECT_EQ(std::string(pk_recorded_label(0)->text), "high");
  init_graphics(0, "ARRAY");
  EXPECT_EQ(pk_recorded_label_count(), 0) << "a device opened afresh shows no labels";
  pk_record_labels(0);
}

// What a clearing, a panel or more text leaves of two labels, "low" near
// the bottom and "high" near the top of the page: the labels still listed,
// and those listed as no longer readable (cut, covered by a panel, or
// drawn over another label).
struct HiddenCase {
  const char* name;
  void (*steps)();
  std::vector<std::string> listed;
  std::vector<std::string> hidden;  // "cut low", "covered low"
};
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

void LowerHalf() { viewport(0, 133.3, 0, 50); }
void ThroughLow() { viewport(0, 133.3, 0, 4.5); }
void WholePage() { viewport(0, 133.3, 0, 100); }
void DrawLow() {
  WholePage();
  window(0, 400, 0, 300);
  label(10, 10, "low");
}
// A label a few pixels up and right of "low", through its strokes.
void DrawOverLow() { label(14, 12, "lower"); }
// A label right of "low", a character cell apart.
void DrawBesideLow() {
  double box[4];
  label_extent(10, 10, "low", box);
  label(box[1] + (box[1] - box[0]) / 3 + 0.2, 10, "next");
}

class HiddenLabels : public PlotkitTest, public testing::WithParamInterface<HiddenCase> {
 protected:
  void TearDown() override {
    pk_record_labels(0);
    PlotkitTest::TearDown();
  }
};

TEST_P(HiddenLabels, ClearingAndPanelsLeaveTheRightLabelsReadable) {
  const HiddenCase& c = GetParam();
  ArrayPage page(401, 301, 8);
  StartLabelPage();
  pk_record_labels(1);
  label(10, 10, "low");
  label(10, 200, "high");
  c.steps();
  std::vector<std::string> listed, hidden;
  for (int i = 0; i < pk_recorded_label_count(); ++i) listed.push_back(pk_recorded_label(i)->text);
  for (int i = 0; i < pk_hidden_label_count(); ++i) {
    int cut = -1;
    const PkLabelRecord* r = pk_hidden_label(i, &cut);
    ASSERT_NE(r, nullptr);
    hidden.push_back(std::string(cut == 1 ? "cut " : cut == 0 ? "covered " : cut == 2 ? "over " : "? ") + r->text);
  }
  EXPECT_EQ(pk_hidden_label(pk_hidden_label_count(), nullptr), nullptr);
  EXPECT_EQ(listed, c.listed);
  EXPECT_EQ(hidden, c.hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HiddenLabels,
    testing::Values(
        HiddenCase{"ClearingTakesALabelAway", [] { LowerHalf(), clear_viewport(); }, {"high"}, {}},
        HiddenCase{"FramedClearingIsAPanelOverIt",
                   [] {
                     LowerHalf(), clear_viewport();
                     window(0, 1, 0, 1);
                     frame();
                   },
                   {"high"},
                   {"covered low"}},
        HiddenCase{"FrameRoundAnotherViewportIsNoPanel",
                   [] {
                     LowerHalf(), clear_viewport();
                     viewport(0, 133.3, 0, 60);
                     frame();
                   },
                   {"high"},
                   {}},
        HiddenCase{"FrameAfterNewTextIsNoPanel",
                   [] {
                     LowerHalf(), clear_viewport();
                     window(0, 1, 0, 1);
                     label(0.5, 0.5, "new");
                     frame();
                   },
                   {"high", "new"},
                   {}},
        HiddenCase{"PartlyClearedLabelIsCut", [] { ThroughLow(), clear_viewport(); }, {"low", "high"}, {"cut low"}},
        HiddenCase{"CutLabelDrawnAgainIsWhole",
                   [] {
                     ThroughLow(), clear_viewport();
                     DrawLow();
                   },
                   {"low", "high"},
                   {}},
        HiddenCase{"CutLabelClearedWholeIsGone",
                   [] {
                     ThroughLow(), clear_viewport();
                     LowerHalf(), clear_viewport();
                   },
                   {"high"},
                   {}},
        HiddenCase{"CoveredLabelDrawnAgainIsReadable",
                   [] {
                     LowerHalf(), clear_viewport();
                     window(0, 1, 0, 1);
                     frame();
                     DrawLow();
                   },
                   {"high", "low"},
                   {}},
        HiddenCase{"WholePageClearedForgetsWhatWasHidden",
                   [] {
                     LowerHalf(), clear_viewport();
                     window(0, 1, 0, 1);
                     frame();
                     viewport(-1, 135, -1, 101);  // past every edge of the page
                     clear_viewport();
                   },
                   {},
                   {}},
        HiddenCase{"LabelDrawnOverAnotherIsOver", DrawOverLow, {"low", "high", "lower"}, {"over lower"}},
        HiddenCase{"LabelDrawnOverTwiceIsListedOnce",
                   [] {
                     DrawOverLow();
                     DrawOverLow();
                   },
                   {"low", "high", "lower"},
                   {"over lower"}},
        HiddenCase{"SameLabelAgainInItsPlaceIsNotOver", DrawLow, {"low", "high"}, {}},
        HiddenCase{"LabelBesideAnotherIsNotOver", DrawBesideLow, {"low", "high", "next"}, {}},
        HiddenCase{"LabelOverAnotherClearedAwayIsGone",
                   [] {
                     DrawOverLow();
                     LowerHalf(), clear_viewport();
                   },
                   {"high"},
                   {}},
        HiddenCase{"DeviceOpenedAfreshForgetsWhatWasHidden",
                   [] {
                     ThroughLow(), clear_viewport();
                     init_graphics(0, "ARRAY");
                   },
                   {},
                   {}}),
    [](const testing::TestParamInfo<HiddenCase>& i) { return std::string(i.param.name); });

}  // namespace
