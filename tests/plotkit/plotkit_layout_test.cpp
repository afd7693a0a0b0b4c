// The shapes PLOTKIT keeps beside its labels (frames, tick marks, data
// areas): where they lie in pixels, how they live and die with the screen,
// how the label log lists them, and how the log's reader finds a label
// over one of them.
#include <algorithm>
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
    kinds.push_back(k == PK_SHAPE_FRAME ? "frame" : k == PK_SHAPE_TICK ? "tick" : k == PK_SHAPE_DATA ? "data" : "?");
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
        ShapeLifeCase{"APartClearedStays",
                      [] {
                        LeftViewport(), frame();
                        viewport(0, 30, 0, 30), clear_viewport();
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
