// The shapes PLOTKIT keeps beside its labels (frames, tick marks, data
// areas): where they lie in pixels, how they live and die with the screen,
// how the label log lists them, and how the log's reader finds a label
// over one of them.
#include <algorithm>
#include <array>
#include <numbers>
#include <string>
#include <vector>

#include "child_process.h"
#include "label_log.h"
#include "plotkit_fixture.h"
#include "testsupport.h"

namespace {

// A 401 x 301 page, viewport 10-60 both ways with a window of 0-100.
void LeftViewport() {
  viewport(10, 60, 10, 60);
  window(0, 100, 0, 100);
}
// A viewport right of it, 70-120 across.
void RightViewport() {
  viewport(70, 120, 10, 60);
  window(0, 100, 0, 100);
}

std::vector<std::string> KeptKinds() {
  std::vector<std::string> kinds;
  for (int i = 0; i < pk_recorded_shape_count(); ++i) {
    const int k = pk_recorded_shape(i)->kind;
    kinds.push_back(k == PK_SHAPE_FRAME  ? "frame"
                    : k == PK_SHAPE_TICK ? "tick"
                    : k == PK_SHAPE_DATA ? "data"
                    : k == PK_SHAPE_LINE ? "line"
                                         : "?");
  }
  return kinds;
}

class KeptShapes : public PlotkitTest {
 protected:
  void TearDown() override {
    pk_record_labels(0);
    PlotkitTest::TearDown();
  }
};

TEST_F(KeptShapes, FrameAndReservedShapesLieWhereTheyAreDrawn) {
  ArrayPage page(401, 301, 8);
  pk_record_labels(1);
  LeftViewport();
  frame();
  // A tick under the frame at x = 50, three units long, and the data area.
  pk_reserve(PK_SHAPE_TICK, 50, 50, -3, 0);
  pk_reserve(PK_SHAPE_DATA, 0, 100, 0, 100);
  ASSERT_EQ(pk_recorded_shape_count(), 3);
  EXPECT_EQ(pk_recorded_shape(3), nullptr);
  EXPECT_EQ(pk_recorded_shape(-1), nullptr);
  const double ppu = 300 / 100.0;  // pixels per page unit on a 401 x 301 page
  const PkShapeRecord& f = *pk_recorded_shape(0);
  EXPECT_EQ(f.kind, PK_SHAPE_FRAME);
  EXPECT_NEAR(f.x0, 10 * ppu, 1.0);
  EXPECT_NEAR(f.x1, 60 * ppu, 1.0);
  EXPECT_NEAR(f.y0, 10 * ppu, 1.0);
  EXPECT_NEAR(f.y1, 60 * ppu, 1.0);
  EXPECT_EQ(f.max_x, 400);
  EXPECT_EQ(f.max_y, 300);
  const PkShapeRecord& t = *pk_recorded_shape(1);
  EXPECT_EQ(t.kind, PK_SHAPE_TICK);
  EXPECT_NEAR(t.x0, 35 * ppu, 1.0);
  EXPECT_DOUBLE_EQ(t.x0, t.x1);
  EXPECT_NEAR(t.y1, f.y0, 0.01);
  EXPECT_NEAR(t.y0, f.y0 - 0.03 * (f.y1 - f.y0), 0.01);
  const PkShapeRecord& d = *pk_recorded_shape(2);
  EXPECT_EQ(d.kind, PK_SHAPE_DATA);
  EXPECT_DOUBLE_EQ(d.x0, f.x0);
  EXPECT_DOUBLE_EQ(d.y1, f.y1);
}

// What drawing, clearing, reopening and the screen copies leave of the
// shapes kept on the page.
struct ShapeLifeCase {
  const char* name;
  void (*steps)();
  std::vector<std::string> kept;
};
void PrintTo(const ShapeLifeCase& c, std::ostream* os) { *os << c.name; }

class ShapeLife : public KeptShapes, public testing::WithParamInterface<ShapeLifeCase> {};

TEST_P(ShapeLife, ShapesLiveAndDieWithTheScreen) {
  const ShapeLifeCase& c = GetParam();
  ArrayPage page(401, 301, 8);
  pk_record_labels(1);
  c.steps();
  EXPECT_EQ(KeptKinds(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ShapeLife,
    testing::Values(
        ShapeLifeCase{"EveryFrameIsKept", [] { LeftViewport(), frame(), RightViewport(), frame(); }, {"frame", "frame"}},
        ShapeLifeCase{"TheSameShapeTwiceIsOne",
                      [] {
                        LeftViewport(), frame(), frame();
                        pk_reserve(PK_SHAPE_TICK, 5, 5, 0, -2), pk_reserve(PK_SHAPE_TICK, 5, 5, 0, -2);
                      },
                      {"frame", "tick"}},
        ShapeLifeCase{"UnknownKindsAreNotKept",
                      [] { LeftViewport(), pk_reserve(0, 0, 1, 0, 1), pk_reserve(4, 0, 1, 0, 1); },
                      {}},
        ShapeLifeCase{"ClearingAViewportTakesWhatLiesWhollyInIt",
                      [] {
                        LeftViewport(), frame(), pk_reserve(PK_SHAPE_DATA, 0, 100, 0, 100);
                        RightViewport(), frame();
                        LeftViewport(), clear_viewport();
                      },
                      {"frame"}},
        ShapeLifeCase{"APartClearedLeavesThePiecesOfItsSides",
                      [] {
                        LeftViewport(), frame();
                        viewport(0, 30, 0, 30), clear_viewport();
                      },
                      {"line", "line", "line", "line"}},
        ShapeLifeCase{"AClearingBesideItLeavesItWhole",
                      [] {
                        LeftViewport(), frame();
                        RightViewport(), clear_viewport();
                      },
                      {"frame"}},
        ShapeLifeCase{"AnImageOverItTakesIt",
                      [] {
                        static std::vector<unsigned char> row(401, 7);
                        static std::vector<unsigned char*> rows(301, row.data());
                        LeftViewport(), frame();
                        viewport(0, 133.3, 0, 100), put_image(rows.data(), 0, 400, 0, 300);
                      },
                      {}},
        ShapeLifeCase{"OpeningTheDeviceEmptiesTheList",
                      [] {
                        LeftViewport(), frame(), pk_reserve(PK_SHAPE_TICK, 5, 5, 0, -2);
                        init_graphics(0, "ARRAY");
                      },
                      {}},
        ShapeLifeCase{"StartingTheRecordAfreshEmptiesTheList",
                      [] { LeftViewport(), frame(), pk_record_labels(1); },
                      {}}),
    [](const testing::TestParamInfo<ShapeLifeCase>& i) { return std::string(i.param.name); });

// What a clearing over part of a shape leaves of it: the boxes of the
// pieces still drawn (pixels, y up, each within a pixel).  On the 401 x 301
// page the left viewport's frame stands at pixels 30 and 180 both ways.
struct PieceCase {
  const char* name;
  void (*steps)();
  std::vector<std::pair<std::string, std::array<double, 4>>> kept;  // kind, x0 y0 x1 y1
};
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class ShapePieces : public KeptShapes, public testing::WithParamInterface<PieceCase> {};

TEST_P(ShapePieces, AClearingLeavesThePiecesStillDrawn) {
  const PieceCase& c = GetParam();
  ArrayPage page(401, 301, 8);
  pk_record_labels(1);
  c.steps();
  ASSERT_EQ(KeptKinds().size(), c.kept.size());
  for (size_t i = 0; i < c.kept.size(); ++i) {
    const PkShapeRecord& s = *pk_recorded_shape(int(i));
    EXPECT_EQ(KeptKinds()[i], c.kept[i].first) << "piece " << i;
    const std::array<double, 4> got = {s.x0, s.y0, s.x1, s.y1};
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.kept[i].second[k], 1.0) << "piece " << i << ", value " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ShapePieces,
    testing::Values(
        // Pixels 0..89 both ways cleared: the left side above row 89, the
        // bottom side right of column 89, the other two sides whole.
        PieceCase{"AFrameCutAtACorner",
                  [] {
                    LeftViewport(), frame();
                    viewport(0, 30, 0, 30), clear_viewport();
                  },
                  {{"line", {30, 90, 30, 180}},
                   {"line", {180, 30, 180, 180}},
                   {"line", {90, 30, 180, 30}},
                   {"line", {30, 180, 180, 180}}}},
        // Columns 60..119 cleared from bottom to top: a data area stays
        // whole, as a text keeps clear of it.
        PieceCase{"ADataAreaCutAcrossStaysWhole",
                  [] {
                    LeftViewport(), pk_reserve(PK_SHAPE_DATA, 0, 100, 0, 100);
                    viewport(20, 40, 0, 100), clear_viewport();
                  },
                  {{"data", {30, 30, 180, 180}}}},
        // A tick under the frame, its lower end cleared: it stays whole.
        PieceCase{"ATickCutAtOneEndStaysWhole",
                  [] {
                    LeftViewport(), pk_reserve(PK_SHAPE_TICK, 50, 50, -10, 0);
                    viewport(0, 133.3, 0, 8), clear_viewport();
                  },
                  {{"tick", {105, 15, 105, 30}}}},
        // A clearing that reaches only the frame's corner pixel from
        // outside leaves its sides whole.
        PieceCase{"AClearingUpToTheFrameLeavesItWhole",
                  [] {
                    LeftViewport(), frame();
                    viewport(0, 10, 0, 10), clear_viewport();
                  },
                  {{"frame", {30, 30, 180, 180}}}},
        // A piece cleared again loses what the new clearing takes.
        PieceCase{"APieceCutAgain",
                  [] {
                    LeftViewport(), frame();
                    viewport(0, 30, 0, 30), clear_viewport();
                    viewport(0, 133.3, 0, 40), clear_viewport();
                  },
                  {{"line", {30, 121, 30, 180}},
                   {"line", {180, 121, 180, 180}},
                   {"line", {30, 180, 180, 180}}}}),
    [](const testing::TestParamInfo<PieceCase>& i) { return std::string(i.param.name); });

// A box over a screen saved to be restored (a help page): the texts and
// frames it covers in part are not shown while it stands, what is left of
// a frame or a data area is kept as its pieces, and restore_screen brings
// back the screen as it was, every text, the whole frame and data area.
TEST_F(KeptShapes, ABoxOverASavedScreenShowsNoTextItCovers) {
  init_graphics(261, "CRT");
  pk_record_labels(1);
  viewport(10, 60, 10, 60);
  window(0, 100, 0, 100);
  frame();
  pk_reserve(PK_SHAPE_DATA, 0, 100, 0, 100);
  csize(3);
  label(5, 50, "Partly under the box");
  label(5, 95, "Beside the box");
  unsigned char** rows = alloc_rows(768, 1024);
  ASSERT_NE(rows, nullptr);
  save_screen(rows);
  viewport(30, 90, 0, 55);
  clear_viewport();
  window(0, 1, 0, 1);
  frame();
  std::vector<std::string> listed;
  for (int i = 0; i < pk_recorded_label_count(); ++i) listed.push_back(pk_recorded_label(i)->text);
  EXPECT_EQ(listed, std::vector<std::string>{"Beside the box"});
  EXPECT_EQ(pk_hidden_label_count(), 0) << "no text cut or covered: the screen comes back";
  EXPECT_EQ(KeptKinds(), (std::vector<std::string>{"line", "line", "line", "line", "data", "data", "frame"}));
  restore_screen(rows);
  listed.clear();
  for (int i = 0; i < pk_recorded_label_count(); ++i) listed.push_back(pk_recorded_label(i)->text);
  EXPECT_EQ(listed, (std::vector<std::string>{"Partly under the box", "Beside the box"}));
  EXPECT_EQ(KeptKinds(), (std::vector<std::string>{"frame", "data"}));
  free_rows(rows, 768);
}

// The label log of a screen: a frame, a tick and a data area of one
// viewport, a label under it, and a second viewport framed and then
// cleared away.  The shapes are listed under the screen's line, the label
// alone read as a label.
TEST(ShapeLog, ShapesAreListedUnderTheirScreen) {
  TempDir dir;
  const std::string log = dir.File("labels.log");
  const ChildResult r =
      RunChild(GPR_PKPROBE,
               {"open", "257", "viewport", "10", "60", "10", "60", "frame", "reserve", "2", "50", "50", "-3", "0",
                "reserve", "3", "0", "100", "0", "100", "label", "20", "-20", "Under", "viewport", "70", "120", "10",
                "60", "frame", "clear", "close"},
               InputKind::kDevNull, "", {"GPR_LABEL_LOG=" + log});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string text = ReadFileText(log);
  const std::vector<LoggedScreen> screens = ParseLabelLog(text);
  ASSERT_EQ(screens.size(), 1u) << text;
  const LoggedScreen& s = screens[0];
  ASSERT_EQ(s.labels.size(), 1u) << text;
  EXPECT_EQ(s.labels[0].text, "Under");
  ASSERT_EQ(s.shapes.size(), 3u) << text;
  // 640 x 480: 4.79 pixels a page unit.
  const double ppu = 4.79;
  EXPECT_EQ(s.shapes[0].kind, "frame");
  EXPECT_NEAR(s.shapes[0].x0, 10 * ppu, 1.0);
  EXPECT_NEAR(s.shapes[0].y0, 10 * ppu, 1.0);
  EXPECT_NEAR(s.shapes[0].x1, 60 * ppu, 1.0);
  EXPECT_NEAR(s.shapes[0].y1, 60 * ppu, 1.0);
  EXPECT_EQ(s.shapes[0].max_x, 639);
  EXPECT_EQ(s.shapes[0].max_y, 479);
  EXPECT_EQ(s.shapes[1].kind, "tick");
  EXPECT_NEAR(s.shapes[1].x0, 35 * ppu, 1.0);
  EXPECT_NEAR(s.shapes[1].y1, 10 * ppu, 1.0);
  EXPECT_EQ(s.shapes[2].kind, "data");
  EXPECT_NEAR(s.shapes[2].x1, 60 * ppu, 1.0);
  // Each shape line reads "shape KIND x0 y0 x1 y1 max_x max_y".
  EXPECT_NE(text.find("\nshape frame "), std::string::npos) << text;
  EXPECT_NE(text.find("\nshape tick "), std::string::npos) << text;
  EXPECT_NE(text.find("\nshape data "), std::string::npos) << text;
  EXPECT_EQ(ShapeFaults(s), "") << "the label lies clear of every shape";
}

// The log reader's check: a label over a frame's side, a tick mark or a
// data area is a fault; one inside a frame, or touching a shape, is not.
struct ShapeFaultCase {
  const char* name;
  const char* shape;  // the shape's line
  const char* label;  // the label's line
  bool fault;
};
void PrintTo(const ShapeFaultCase& c, std::ostream* os) { *os << c.name; }

class ShapeFaultCheck : public testing::TestWithParam<ShapeFaultCase> {};

TEST_P(ShapeFaultCheck, FindsLabelsOverShapes) {
  const ShapeFaultCase& c = GetParam();
  const std::vector<LoggedScreen> s =
      ParseLabelLog(std::string("screen page 1\n") + c.label + "\n" + c.shape + "\n");
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(s[0].labels.size(), 1u);
  ASSERT_EQ(s[0].shapes.size(), 1u);
  EXPECT_EQ(ShapeFaults(s[0]).empty(), !c.fault) << ShapeFaults(s[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeFaultCheck,
    testing::Values(
        ShapeFaultCase{"InsideAFrame", "shape frame 100 100 300 200 639 479", "120 120 180 130 639 479 8 in", false},
        ShapeFaultCase{"OverAFramesLeftSide", "shape frame 100 100 300 200 639 479", "90 120 110 130 639 479 8 x",
                       true},
        ShapeFaultCase{"OverAFramesTopSide", "shape frame 100 100 300 200 639 479", "150 195 180 205 639 479 8 x",
                       true},
        ShapeFaultCase{"TouchingAFramesTopSide", "shape frame 100 100 300 200 639 479",
                       "150 200 180 210 639 479 8 x", false},
        ShapeFaultCase{"BesideAFrameSideButBelowIt", "shape frame 100 100 300 200 639 479",
                       "90 80 110 95 639 479 8 x", false},
        ShapeFaultCase{"ThroughATick", "shape tick 150 90 150 100 639 479", "140 85 160 95 639 479 8 x", true},
        ShapeFaultCase{"TouchingATicksEnd", "shape tick 150 90 150 100 639 479", "140 80 160 90 639 479 8 x", false},
        ShapeFaultCase{"OverADataArea", "shape data 100 100 300 200 639 479", "120 120 180 130 639 479 8 x", true},
        ShapeFaultCase{"BesideADataArea", "shape data 100 100 300 200 639 479", "301 120 340 130 639 479 8 x",
                       false}),
    [](const testing::TestParamInfo<ShapeFaultCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------- placing
// pk_place_label on a 401 x 301 page, the whole page as the viewport with a
// window of its pixels, built-in font from the lower left at size 2 (capitals
// of 12 pixels): "Text" asked at (100, 100), with an obstacle set up before.
struct PlaceCase {
  const char* name;
  void (*setup)();
  // The room (x0, x1, y0, y1) the text's box may take; empty: where asked.
  std::vector<double> room;
  int status;
  // Expected: moved up (dy > 0), moved sideways (dx != 0), a size below 2.
  bool up, sideways, smaller;
  const char* met;  // what the place asked meets ("" nothing)
  // The ways it may move and how far (PkPlaceRule's `moves` and `reach`).
  int moves = PK_MOVES_ANY_WAY;
  double reach = 0;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

void StartPlacePage() { StartLabelPage(2); }

// A frame whose bottom side runs through the place asked, at row 104.
void FrameSideThroughText() {
  viewport(0, 133.3, 0, 100);
  window(0, 400, 0, 300);
  pk_reserve(PK_SHAPE_FRAME, 50, 300, 104, 250);
}

class PlaceLabel : public KeptShapes, public testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceLabel, TextMovesShrinksOrIsLeftOutAsTheRoomAllows) {
  const PlaceCase& c = GetParam();
  ArrayPage page(401, 301, 8);
  StartPlacePage();
  pk_record_labels(1);
  double asked[4];
  ASSERT_EQ(label_extent(100, 100, "Text", asked), 1);
  c.setup();
  StartPlacePage();
  const int before = pk_recorded_label_count();
  PkPlaceRule rule{};
  const std::vector<double> room = c.room.empty() ? std::vector<double>{asked[0], asked[1], asked[2], asked[3]} : c.room;
  std::copy(room.begin(), room.end(), rule.room);
  rule.gap = 2;
  rule.moves = c.moves;
  rule.reach = c.reach;
  PkPlacedText placed{};
  EXPECT_EQ(pk_place_label(100, 100, "Text", &rule, &placed), c.status);
  EXPECT_EQ(placed.status, c.status);
  EXPECT_EQ(std::string(placed.met), c.met);
  EXPECT_DOUBLE_EQ(pk_csize, 2) << "the size in force is left as it was";
  if (c.status == PK_LEFT_OUT) {
    EXPECT_EQ(pk_recorded_label_count(), before) << "nothing drawn";
    return;
  }
  ASSERT_EQ(pk_recorded_label_count(), before + 1);
  const PkLabelRecord& r = *pk_recorded_label(before);
  EXPECT_EQ(placed.y > 100, c.up);
  EXPECT_EQ(placed.x != 100, c.sideways);
  EXPECT_EQ(placed.size < 2, c.smaller);
  if (c.moves == PK_MOVES_ALONG_X) {
    EXPECT_EQ(placed.y, 100) << "moved along x only";
  }
  if (c.moves == PK_MOVES_ALONG_Y) {
    EXPECT_EQ(placed.x, 100) << "moved along y only";
  }
  if (c.reach > 0) {
    EXPECT_LE(std::fabs(placed.x - 100) * 399.0 / 400, c.reach + 1e-9);
    EXPECT_LE(std::fabs(placed.y - 100), c.reach + 1e-9);
  }
  EXPECT_GE(r.cap, kLegibleCapPixels - 0.01) << "never below the legible size on a page";
  // Where it lies, nothing else does, and it stays inside its room.
  for (int i = 0; i < before; ++i) {
    const PkLabelRecord& o = *pk_recorded_label(i);
    EXPECT_FALSE(r.x0 < o.x1 - 0.5 && o.x0 < r.x1 - 0.5 && r.y0 < o.y1 - 0.5 && o.y0 < r.y1 - 0.5) << o.text;
  }
  auto meets = [&](double x0, double x1, double y0, double y1) {
    return r.x0 < x1 - 0.5 && x0 < r.x1 - 0.5 && r.y0 < y1 - 0.5 && y0 < r.y1 - 0.5;
  };
  // A pixel at least between it and a frame's side or a data area.
  auto within_a_pixel = [&](double x0, double x1, double y0, double y1) {
    return std::max(x0 - r.x1, r.x0 - x1) < 1 - 1e-6 && std::max(y0 - r.y1, r.y0 - y1) < 1 - 1e-6;
  };
  for (int i = 0; i < pk_recorded_shape_count(); ++i) {
    const PkShapeRecord& s = *pk_recorded_shape(i);
    if (s.kind == PK_SHAPE_FRAME)  // its sides
      EXPECT_FALSE(within_a_pixel(s.x0, s.x0, s.y0, s.y1) || within_a_pixel(s.x1, s.x1, s.y0, s.y1) ||
                   within_a_pixel(s.x0, s.x1, s.y0, s.y0) || within_a_pixel(s.x0, s.x1, s.y1, s.y1));
    else if (s.kind == PK_SHAPE_DATA)
      EXPECT_FALSE(within_a_pixel(s.x0, s.x1, s.y0, s.y1));
    else
      EXPECT_FALSE(meets(s.x0, s.x1, s.y0, s.y1)) << s.kind;
  }
  // The room in pixels: the window's 400 units span 399 of them.
  const double px = 399.0 / 400;
  EXPECT_GE(r.x0, std::min(room[0], asked[0]) * px - 0.01);
  EXPECT_LE(r.x1, std::max(room[1], asked[1]) * px + 0.01);
  EXPECT_GE(r.y0, std::min(room[2], asked[2]) - 0.01);
  EXPECT_LE(r.y1, std::max(room[3], asked[3]) + 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceLabel,
    testing::Values(
        PlaceCase{"NothingInTheWayIsPlacedAsAsked", [] {}, {}, PK_PLACED, false, false, false, ""},
        PlaceCase{"ALabelBelowMovesItUp", [] { label(95, 95, "Under"); }, {0, 400, 100, 300}, PK_MOVED, true, false,
                  false, "label \"Under\""},
        PlaceCase{"ATickThroughItMovesItSideways",
                  [] { pk_reserve(PK_SHAPE_TICK, 110, 110, 90, 120); },
                  {0, 400, 90, 120},
                  PK_MOVED, false, true, false, "a tick mark"},
        PlaceCase{"AFrameSideMovesIt",
                  FrameSideThroughText,
                  {0, 400, 80, 140},
                  PK_MOVED, true, false, false, "a frame"},
        PlaceCase{"AFrameSideClearedWhereItIsIsNoObstacle",
                  [] { FrameSideThroughText(), viewport(30, 55, 30, 40), clear_viewport(); },
                  {0, 400, 80, 140},
                  PK_PLACED, false, false, false, ""},
        PlaceCase{"WhatIsLeftOfAFrameSideStillMovesIt",
                  [] { FrameSideThroughText(), viewport(80, 100, 30, 40), clear_viewport(); },
                  {0, 400, 80, 140},
                  PK_MOVED, true, false, false, "a frame"},
        PlaceCase{"DataOverItWithNoRoomAroundIsLeftOut",
                  [] { pk_reserve(PK_SHAPE_DATA, 90, 200, 90, 130); },
                  {95, 150, 95, 120},
                  PK_LEFT_OUT, false, false, false, "the data area"},
        PlaceCase{"ALowRoomSetsItSmaller",
                  [] {
                    pk_reserve(PK_SHAPE_DATA, 0, 400, 0, 98);
                    pk_reserve(PK_SHAPE_DATA, 0, 400, 110, 300);
                  },
                  {0, 400, 98, 110},
                  PK_SHRUNK, false, false, true, "the data area"},
        PlaceCase{"AFrameSideUnderAPixelBelowMovesItUp",
                  [] { pk_reserve(PK_SHAPE_FRAME, 50, 300, 20, 99.5); },
                  {0, 400, 80, 140},
                  PK_MOVED, true, false, false, "a frame"},
        PlaceCase{"AFrameSideAPixelBelowLeavesItInPlace",
                  [] { pk_reserve(PK_SHAPE_FRAME, 50, 300, 20, 99); },
                  {0, 400, 80, 140},
                  PK_PLACED, false, false, false, ""},
        PlaceCase{"ADataAreaUnderAPixelLeftMovesItRight",
                  [] { pk_reserve(PK_SHAPE_DATA, 0, 99.8, 0, 300); },
                  {0, 400, 100, 100},
                  PK_MOVED, false, true, false, "the data area"},
        PlaceCase{"ATickThroughItAlongYOnlyLeavesItOut",
                  [] { pk_reserve(PK_SHAPE_TICK, 110, 110, 90, 120); },
                  {0, 400, 90, 120},
                  PK_LEFT_OUT, false, false, false, "a tick mark", PK_MOVES_ALONG_Y},
        PlaceCase{"ATickThroughItAlongXOnlyMovesItSideways",
                  [] { pk_reserve(PK_SHAPE_TICK, 110, 110, 90, 120); },
                  {0, 400, 90, 120},
                  PK_MOVED, false, true, false, "a tick mark", PK_MOVES_ALONG_X},
        PlaceCase{"ALabelBelowBeyondItsReachLeavesItOut", [] { label(95, 95, "Under"); }, {0, 400, 100, 300},
                  PK_LEFT_OUT, false, false, false, "label \"Under\"", PK_MOVES_ANY_WAY, 3},
        PlaceCase{"ALabelBelowWithinItsReachMovesItUp", [] { label(95, 95, "Under"); }, {0, 400, 100, 300},
                  PK_MOVED, true, false, false, "label \"Under\"", PK_MOVES_ANY_WAY, 20}),
    [](const testing::TestParamInfo<PlaceCase>& i) { return std::string(i.param.name); });

// A text placed as asked draws exactly the pixels label() draws.
TEST_F(KeptShapes, TextPlacedAsAskedDrawsAsLabelDoes) {
  ArrayPage a(401, 301, 8);
  StartPlacePage();
  label(100, 100, "Same 0.5");
  const std::vector<uint8_t> by_label = a.bytes8;
  std::fill(a.bytes8.begin(), a.bytes8.end(), uint8_t(0));
  init_graphics(0, "ARRAY");
  StartPlacePage();
  PkPlaceRule rule{};
  rule.room[1] = 400, rule.room[3] = 300;
  EXPECT_EQ(pk_place_label(100, 100, "Same 0.5", &rule, nullptr), PK_PLACED);
  EXPECT_EQ(a.bytes8, by_label);
}

// A window of next to no width away from 0 (an axis range of 1e-13 at 100)
// squeezes every text into one column of pixels, its strokes' offsets lost
// to rounding: the text is left out and said to be flat, and nothing is
// drawn; in an ordinary window the same text is placed as asked.
TEST_F(KeptShapes, TextDrawnAtNoWidthIsLeftOut) {
  ArrayPage page(401, 301, 8);
  StartPlacePage();
  pk_record_labels(1);
  PkPlaceRule rule{};
  rule.room[0] = 100, rule.room[1] = 100 + 1e-13, rule.room[3] = 300;
  PkPlacedText placed{};
  viewport(0, 133.3, 0, 100);
  window(100, 100 + 1e-13, 0, 300);
  EXPECT_EQ(pk_place_label(100, 100, "Left title", &rule, &placed), PK_LEFT_OUT);
  EXPECT_EQ(placed.flat, 1);
  EXPECT_EQ(pk_recorded_label_count(), 0) << "nothing drawn";
  StartPlacePage();
  rule.room[0] = 0, rule.room[1] = 400;
  EXPECT_EQ(pk_place_label(100, 100, "Left title", &rule, &placed), PK_PLACED);
  EXPECT_EQ(placed.flat, 0);
  EXPECT_EQ(pk_recorded_label_count(), 1);
}

// A label drawn past the page's edge, wholly or in part, is cut there: it
// is listed as cut (and so logged), one within the page is not.
TEST_F(KeptShapes, LabelPastThePageEdgeIsListedAsCut) {
  ArrayPage page(401, 301, 8);
  StartPlacePage();
  pk_record_labels(1);
  label(100, 100, "Inside");
  EXPECT_EQ(pk_hidden_label_count(), 0);
  label(390, 100, "Partly past the edge");
  label(100, 320, "Above the page");
  ASSERT_EQ(pk_hidden_label_count(), 2);
  for (int i = 0; i < 2; ++i) {
    int how = -1;
    const PkLabelRecord* l = pk_hidden_label(i, &how);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(how, 1) << l->text;
  }
  EXPECT_EQ(pk_hidden_label(0, nullptr)->text, "Partly past the edge");
  EXPECT_EQ(pk_hidden_label(1, nullptr)->text, "Above the page");
}

// Off the page's right edge, a text comes back onto it; wider than the
// page even at the legible size, it is left out.
TEST_F(KeptShapes, TextOffThePageMovesOnOrIsLeftOut) {
  ArrayPage page(401, 301, 8);
  StartPlacePage();
  PkPlaceRule rule{};
  rule.room[1] = 400, rule.room[3] = 300;
  rule.gap = 1;
  PkPlacedText placed{};
  EXPECT_EQ(pk_place_label(380, 100, "Edge", &rule, &placed), PK_MOVED);
  EXPECT_EQ(std::string(placed.met), "the edge of the page");
  EXPECT_LT(placed.x, 380);
  EXPECT_EQ(pk_place_label(0, 200, "A text far wider than the page it is asked on, whatever its size", &rule,
                           &placed),
            PK_LEFT_OUT);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- clearance
// Two texts side by side on the 401 x 301 page of the cases above, at size
// 2 in the built-in font (a character cell of 16 window units: 2 % of the
// 400 units across, twice over): "10" drawn first, then "20" asked a given
// distance from it with no room to move, so that it keeps the place asked,
// is set smaller or is left out.
struct ClearanceCase {
  const char* name;
  bool first_upright;   // "10" turned a quarter left
  bool second_upright;  // "20" likewise
  // How "20" stands from "10": beside it along x (level texts, or a level
  // one beside a turned one), or above it along y (upright texts); `across`
  // moves it off the line of "10" by that many pixels more than its height.
  bool above;
  double across;
  // The distance asked between the boxes, in pixels: `halves` half
  // characters plus `pixels`.
  double halves, pixels;
  bool placed_as_asked;
};
void PrintTo(const ClearanceCase& c, std::ostream* os) { *os << c.name; }

class PlaceBeside : public KeptShapes, public testing::WithParamInterface<ClearanceCase> {};

TEST_P(PlaceBeside, TextsKeepTheirClearanceOrTheSecondGivesWay) {
  const ClearanceCase& c = GetParam();
  ArrayPage page(401, 301, 8);
  StartPlacePage();
  pk_record_labels(1);
  // Window units to pixels: 400 units span 399 pixels across, 300 span 300.
  const double kx = 399.0 / 400, ky = 1;
  if (c.first_upright) ldir(std::numbers::pi / 2);
  label(150, 120, "10");
  ldir(0);
  ASSERT_EQ(pk_recorded_label_count(), 1);
  const PkLabelRecord first = *pk_recorded_label(0);
  EXPECT_NEAR(first.ch, 16 * (c.first_upright ? ky : kx), 0.01) << "a character cell along its line, in pixels";
  EXPECT_NEAR(first.dir, c.first_upright ? 90 : 0, 1e-9);
  if (c.second_upright) ldir(std::numbers::pi / 2);
  double at_zero[4];
  ASSERT_EQ(label_extent(0, 0, "20", at_zero), 1);
  const double half = std::min(first.ch, 16 * (c.second_upright ? ky : kx)) / 2;
  const double apart = c.halves * half + c.pixels;
  // The point that puts the box of "20" `apart` pixels right of (or above)
  // the box of "10", on its line or `across` pixels off it.
  double x = 0, y = 0;
  if (c.above) {
    y = (first.y1 + apart) / ky - at_zero[2];
    x = (c.across > 0 ? first.x1 + c.across : first.x0) / kx - at_zero[0];
  } else {
    x = (first.x1 + apart) / kx - at_zero[0];
    y = (c.across > 0 ? first.y1 + c.across : first.y0) / ky - at_zero[2];
  }
  double asked[4];
  ASSERT_EQ(label_extent(x, y, "20", asked), 1);
  PkPlaceRule rule{};
  std::copy(asked, asked + 4, rule.room);
  rule.gap = 1;
  PkPlacedText placed{};
  const int status = pk_place_label(x, y, "20", &rule, &placed);
  ldir(0);
  if (c.placed_as_asked) {
    EXPECT_EQ(status, PK_PLACED) << "met " << placed.met;
    EXPECT_STREQ(placed.met, "");
  } else {
    EXPECT_NE(status, PK_PLACED);
    EXPECT_STREQ(placed.met, "label \"10\"");
  }
  if (status == PK_LEFT_OUT) return;
  ASSERT_EQ(pk_recorded_label_count(), 2);
  // Wherever and however large it is drawn, it keeps its clearance.
  const PkLabelRecord& second = *pk_recorded_label(1);
  const double gx = std::max(second.x0 - first.x1, first.x0 - second.x1);
  const double gy = std::max(second.y0 - first.y1, first.y0 - second.y1);
  if (c.first_upright == c.second_upright && (c.first_upright ? gx : gy) < -0.5) {  // on one line
    EXPECT_GE(c.first_upright ? gy : gx, std::min(first.ch, second.ch) / 2 - 1e-6);
  } else {  // turned against each other, or on neighbouring lines
    EXPECT_GE(std::max(gx, gy), 1 - 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceBeside,
    testing::Values(
        ClearanceCase{"LevelTextsOnALineTouching", false, false, false, 0, 0, 0, false},
        ClearanceCase{"LevelTextsOnALineUnderHalfACharacterApart", false, false, false, 0, 0.9, 0, false},
        ClearanceCase{"LevelTextsOnALineHalfACharacterApart", false, false, false, 0, 1, 0, true},
        ClearanceCase{"LevelTextsOnALineMoreThanHalfACharacterApart", false, false, false, 0, 1.2, 0, true},
        ClearanceCase{"UprightTextsOnALineUnderHalfACharacterApart", true, true, true, 0, 0.9, 0, false},
        ClearanceCase{"UprightTextsOnALineHalfACharacterApart", true, true, true, 0, 1, 0, true},
        ClearanceCase{"LevelTextsOnTwoLinesTouching", false, false, true, 0, 0, 0, false},
        ClearanceCase{"LevelTextsOnTwoLinesUnderAPixelApart", false, false, true, 0, 0, 0.9, false},
        ClearanceCase{"LevelTextsOnTwoLinesAPixelApart", false, false, true, 0, 0, 1, true},
        ClearanceCase{"UprightTextsOnTwoColumnsUnderAPixelApart", true, true, false, 0, 0, 0.9, false},
        ClearanceCase{"UprightTextsOnTwoColumnsAPixelApart", true, true, false, 0, 0, 1, true},
        ClearanceCase{"LevelTextsOffEachOthersLineCloseBeside", false, false, false, 1, 0, 0.5, true},
        ClearanceCase{"TurnedBesideLevelTouching", true, false, false, 0, 0, 0, false},
        ClearanceCase{"TurnedBesideLevelUnderAPixelApart", true, false, false, 0, 0, 0.9, false},
        ClearanceCase{"TurnedBesideLevelAPixelApart", true, false, false, 0, 0, 1, true},
        ClearanceCase{"LevelAboveTurnedAPixelApart", true, false, true, 0, 0, 1, true},
        ClearanceCase{"LevelAboveTurnedTouching", true, false, true, 0, 0, 0, false}),
    [](const testing::TestParamInfo<ClearanceCase>& i) { return std::string(i.param.name); });

}  // namespace
