// SCANLOOK's texts read as a user reads them, at every kind of screen down
// to 320 x 200: the file's name as the disk spells it and the date whole,
// in the summary and over the data; time-axis numbers that do not fit their
// rows thinned to every n-th tick, never set beside another number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "label_log.h"
#include "platform.h"
#include "testsupport.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs SCANLOOK in `dir` at `mode` on `args` with the summary's key and
// Esc, and gives its console text and the screens its label log lists.
struct Shown {
  RunResult run;
  std::vector<LoggedScreen> screens;
};
Shown ShowAt(const TempDir& dir, int mode, std::vector<std::string> args) {
  args.insert(args.begin() + 1, "-g" + std::to_string(mode));
  Shown s;
  s.run = RunProgram("scanlook", args, dir.path, " \033",
                     {"GPR_HEADLESS=1", "GPR_SCREENSHOT=" + dir.File("s"), "GPR_LABEL_LOG=" + dir.File("labels.log")});
  s.screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  return s;
}

// The viewer's first screen: the first one the log lists with texts on it.
const LoggedScreen* Viewer(const Shown& s) {
  for (const LoggedScreen& screen : s.screens)
    if (!screen.labels.empty()) return &screen;
  return nullptr;
}

// ---------------------------------------------------------------- name and date
// A 16-bit SEG-Y line whose second card holds the date as the suite writes
// it, with four digits of the year.
void WriteSegyLine(const TempDir& dir) {
  std::vector<uint8_t> bytes = MakeSegyFile(SegyFixture{false, 3, 256, 235, 120});
  const std::string card = "C 2 10/04/2017  (DD/MM/YY)";
  std::copy(card.begin(), card.end(), bytes.begin() + 80);
  for (int t = 0; t < 120; ++t) PutLeI32(&bytes[3600 + size_t(t) * (240 + 512) + 72], 500 * t);
  WriteFileBytes(dir.File("LINE.SGY"), bytes);
}

// A DT1 named in capitals on the disk, opened by the name without its
// extension, as the user types it.
void WriteDt1Line(const TempDir& dir) {
  Dt1Fixture f;
  f.traces = 120;
  f.samples = 256;
  f.time_window_ns = 60;
  WriteDt1Files(dir.File("XLINE07.DT1"), f, ".HD");
}

struct TitleCase {
  const char* name;
  int mode;
  bool segy;
  const char* console;  // a line of the summary
  const char* shown;    // a text one of the screen's labels holds
  const char* not_shown;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class ScanlookTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(ScanlookTitle, ShowsTheNameAsOnDiskAndTheDateWhole) {
  const TitleCase& c = GetParam();
  TempDir dir;
  if (c.segy) WriteSegyLine(dir);
  else WriteDt1Line(dir);
  const Shown s = ShowAt(dir, c.mode, c.segy ? std::vector<std::string>{"LINE.SGY", "-y"}
                                             : std::vector<std::string>{"xline07"});
  ASSERT_EQ(s.run.status, 0) << s.run.out;
  EXPECT_TRUE(Has(s.run.out, c.console)) << s.run.out;
  ASSERT_NE(Viewer(s), nullptr) << "no screen with texts";
  const LoggedScreen& viewer = *Viewer(s);
  EXPECT_TRUE(std::any_of(viewer.labels.begin(), viewer.labels.end(),
                          [&](const LoggedLabel& l) { return Has(l.text, c.shown); }))
      << viewer.name << " shows no label holding " << c.shown;
  for (const LoggedLabel& l : viewer.labels) EXPECT_FALSE(Has(l.text, c.not_shown)) << l.text;
  // Whole and on the screen, clear of every other text.
  EXPECT_EQ(LabelFaults(viewer), "");
  // Not shortened, nor named as set smaller or left out.
  std::istringstream lines(s.run.out);
  for (std::string line; std::getline(lines, line);)
    if (Has(line, "left out:") || Has(line, "of its size:")) {
      EXPECT_FALSE(Has(line, c.shown)) << line;
    }
}

std::vector<TitleCase> TitleCases() {
  std::vector<TitleCase> cases;
  const std::pair<int, const char*> modes[] = {{19, "Mode19"}, {20, "Mode20"}, {18, "Mode18"}, {261, "Mode261"}};
  static std::vector<std::string> names;
  names.reserve(8);
  for (const auto& [mode, mode_name] : modes) {
    names.push_back(std::string("SegyDate") + mode_name);
    cases.push_back({names.back().c_str(), mode, true, "Acquired on: 10/04/2017     Antenna frequency:", "10/04/2017",
                     "10/04/20 "});
    names.push_back(std::string("Dt1Name") + mode_name);
    cases.push_back({names.back().c_str(), mode, false, "========= XLINE07.DT1 ==========\n", "XLINE07.DT1",
                     "xline07"});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScanlookTitle, testing::ValuesIn(TitleCases()),
                         [](const testing::TestParamInfo<TitleCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- time axis
struct AxisCase {
  const char* name;
  int mode;
  int samples, window_ns;
  // The numbers the console names as left out, and no other: every odd
  // multiple of 20 on a 340 ns line at 320 x 200 and 320 x 240 and on a
  // 300 ns line of 256 samples at both, where every second tick keeps its
  // number.
  std::vector<std::string> named;
};
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

bool IsNumber(const std::string& t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char ch) { return (ch >= '0' && ch <= '9') || ch == '-'; });
}

class ScanlookTimeAxis : public testing::TestWithParam<AxisCase> {};

// The numbers left of the data area stand each at its own tick, right
// against the axis, one over the other with a blank row between: none is
// moved sideways beside another, where "20" beside "0" would read "200".
// 0 keeps its number, the numbers shown step evenly, and every number left
// out is named.
TEST_P(ScanlookTimeAxis, NumbersStandAtTheirTicksApartOrAreLeftOutAndNamed) {
  const AxisCase& c = GetParam();
  TempDir dir;
  Dt1Fixture f;
  f.traces = 300;
  f.samples = c.samples;
  f.time_window_ns = c.window_ns;
  WriteDt1Files(dir.File("SL.DT1"), f, ".HD");
  const Shown s = ShowAt(dir, c.mode, {"SL.DT1"});
  ASSERT_EQ(s.run.status, 0) << s.run.out;
  ASSERT_NE(Viewer(s), nullptr) << "no screen with texts";
  const LoggedScreen& viewer = *Viewer(s);
  const auto data = std::find_if(viewer.shapes.begin(), viewer.shapes.end(),
                                 [](const LoggedShape& sh) { return sh.kind == "data"; });
  ASSERT_NE(data, viewer.shapes.end()) << viewer.name;
  std::vector<LoggedLabel> numbers;
  for (const LoggedLabel& l : viewer.labels)
    if (IsNumber(l.text) && l.x1 < data->x0) numbers.push_back(l);
  ASSERT_GE(numbers.size(), 3u) << viewer.name;
  std::sort(numbers.begin(), numbers.end(), [](const LoggedLabel& a, const LoggedLabel& b) { return a.y0 > b.y0; });
  EXPECT_EQ(numbers.front().text, "0");
  for (size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_NEAR(numbers[i].x1, numbers.front().x1, 0.5) << "\"" << numbers[i].text << "\" is moved sideways";
    if (i == 0) continue;
    // Strokes land on the pixel rows their points fall in: a blank row
    // between the row the lower box ends in and the one the upper starts in.
    EXPECT_GE(std::floor(numbers[i - 1].y0) - std::floor(numbers[i].y1), 2.0)
        << "\"" << numbers[i].text << "\" meets \"" << numbers[i - 1].text << "\" above it (" << numbers[i].y1
        << " under " << numbers[i - 1].y0 << ")";
    if (i >= 2) {
      EXPECT_EQ(std::stol(numbers[i].text) - std::stol(numbers[i - 1].text),
                std::stol(numbers[i - 1].text) - std::stol(numbers[i - 2].text))
          << "the numbers shown do not step evenly";
    }
  }
  EXPECT_EQ(LabelFaults(viewer), "");
  for (const std::string& n : c.named)
    EXPECT_TRUE(Has(s.run.out, "\"" + n + "\" left out: it meets the time axis's numbers")) << n << "\n" << s.run.out;
  // No other number is named (the axis's title may be).
  std::istringstream lines(s.run.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t end = line.find("\" left out: it meets the time axis's numbers");
    if (line.empty() || line[0] != '"' || end == std::string::npos) continue;
    const std::string text = line.substr(1, end - 1);
    if (IsNumber(text)) {
      EXPECT_NE(std::find(c.named.begin(), c.named.end(), text), c.named.end()) << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScanlookTimeAxis,
    testing::Values(AxisCase{"Line340nsMode19", 19, 425, 340, {"20", "60", "100", "140", "180", "220", "260", "300"}},
                    AxisCase{"Line340nsMode20", 20, 425, 340, {"20", "60", "100", "140", "180", "220", "260", "300"}},
                    AxisCase{"Line300nsMode19", 19, 256, 300, {"20", "60", "100", "140", "180", "220", "260"}},
                    AxisCase{"Line300nsMode20", 20, 256, 300, {"20", "60", "100", "140", "180", "220", "260"}},
                    AxisCase{"Line340nsMode18", 18, 425, 340, {}},
                    AxisCase{"Line340nsMode261", 261, 425, 340, {}},
                    AxisCase{"Line60nsMode19", 19, 256, 60, {}}),
    [](const testing::TestParamInfo<AxisCase>& i) { return std::string(i.param.name); });

}  // namespace
