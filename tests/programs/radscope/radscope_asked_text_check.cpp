// RADSCOPE's asked texts, end to end through the label log and the console:
// an axis that shows ticks and draws none (none falls in its range, its
// interval cannot be written, or it runs against the range) keeps its
// title and says why it has no ticks; a portrait page drawn on a wider
// screen is the same page as its PCX or EPS page (nothing past the page's
// edge, and the same texts kept or left out on every picture of a run); a
// long text is logged whole; no text is drawn flat (one that would be is
// left out and named); a label file's text past the page's edge is listed
// as cut and named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "label_log.h"
#include "testsupport.h"

namespace {

// A 97-character right axis title.
constexpr const char* kTitle97 =
    "R1: section rebar MHz deck 0.5 (a) x:y; 7 bridge 0.5 raw north ns B profile ns void road survey r";

struct AskedTextCase {
  const char* name;
  // Command files V1.CMD, V2.CMD, ...; the first runs.
  std::vector<std::string> files;
  // surveygen's arguments for each data file the command files read.
  std::vector<std::vector<std::string>> data;
  // Texts every picture of the run (the screen and the PCX page, as the
  // label log lists them) shows whole, each logged in full.
  std::vector<std::string> shown;
  // Lines (or their beginnings) the console must hold.
  std::vector<std::string> console;
  // Columns of the page when it is narrower than the screen (a portrait
  // page): no label lies beyond them on any picture.
  int page_columns = 0;
  // Other files of the run (a label file), name and text.
  std::vector<std::pair<std::string, std::string>> side_files = {};
  // Texts every picture lists as cut (past the page's edge).
  std::vector<std::string> cut = {};
};
void PrintTo(const AskedTextCase& c, std::ostream* os) { *os << c.name; }

// A viewport on a 1024 x 768 page whose bottom axis shows ticks and
// numbers over a range of a million, with `ticks` (keywords) and a title.
std::string MillionAxis(const std::string& ticks, const std::string& outputs = "pcx_outfilename = \"P.PCX\"\n") {
  return "batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\n" + outputs +
         "data_infilename = \"LINE.DZT\"\nvx1 = 20\nvx2 = 110\nvy1 = 30\nvy2 = 80\ntitle = \"Viewport title\"\n"
         "baxis_tick_show = \"TRUE\"\nbaxis_tick_ano = \"TRUE\"\n" +
         ticks + "baxis_min = 155.62\nbaxis_max = 1000155.623\nbaxis_title = \"Bottom title of the axis\"\n";
}

// A portrait 800 x 600 page of two viewports, the first with its right
// side on the page's right edge, with `outputs` (keywords).
std::vector<std::string> PortraitPage(const std::string& outputs) {
  return {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 259\nportrait = \"TRUE\"\n" + outputs +
              "data_infilename = \"LINE.SGY\"\nnext_cmd_filename = \"V2.CMD\"\nvx1 = 0\nvx2 = 75\nvy1 = 52.9\n"
              "vy2 = 100\ntitle = \"V1: north\"\nraxis_tick_show = \"TRUE\"\nraxis_tick_ano = \"TRUE\"\n"
              "raxis_tick_skip = 0\nraxis_tick_mid_skip = 4\nraxis_title = \"R1: north br\"\nraxis_title_size = 2.5\n",
          "data_infilename = \"LINE.DZT\"\nvx1 = 3.6\nvx2 = 73.3\nvy1 = 2.3\nvy2 = 50\ntitle = \"V2: 1.25 Line B\"\n"
          "baxis_tick_show = \"TRUE\"\nbaxis_tick_ano = \"TRUE\"\nbaxis_tick_num = 3\nbaxis_title = \"B2: site rebar\"\n"};
}

// A portrait 1024 x 768 page whose right side lies 1.5 units from the
// page's edge, on the screen, the EPS page and the PCX page.
std::string RightSideNearTheEdge(const std::string& title) {
  return "batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\nportrait = \"TRUE\"\n"
         "eps_outfilename = \"P.EPS\"\npcx_outfilename = \"P.PCX\"\ndata_infilename = \"LINE.DZT\"\n"
         "vx1 = 38.5\nvx2 = 73.5\nvy1 = 20\nvy2 = 80\ntitle = \"Title of viewport d1.5\"\n"
         "raxis_tick_show = \"TRUE\"\nraxis_tick_ano = \"TRUE\"\nraxis_title = \"" +
         title + "\"\n";
}

const std::vector<std::string> kDzt = {"--traces=400", "--samples=512", "LINE.DZT"};
const std::vector<std::string> kSegy = {"--format=segy", "--traces=400", "LINE.SGY"};

// The text a console line names as left out ("... \"TEXT\" of viewport N
// left out: ..."), or "" when the line names none.
std::string LeftOutText(const std::string& line) {
  const size_t left = line.find(" left out: ");
  const size_t close = line.rfind("\" of viewport ", left);
  const size_t open = close == std::string::npos ? close : line.find('"');
  if (left == std::string::npos || open == std::string::npos || open >= close) return "";
  return line.substr(open + 1, close - open - 1);
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a);
}

class RadscopeAskedTextCheck : public testing::TestWithParam<AskedTextCase> {};

TEST_P(RadscopeAskedTextCheck, ShownOnEveryPictureOrNamed) {
  const AskedTextCase& c = GetParam();
  TempDir dir;
  for (const std::vector<std::string>& args : c.data) {
    const RunResult gen = RunProgram("surveygen", args, dir.path);
    ASSERT_EQ(gen.status, 0) << gen.out << gen.err;
  }
  for (size_t i = 0; i < c.files.size(); ++i) WriteFileText(dir.File("V" + std::to_string(i + 1) + ".CMD"), c.files[i]);
  for (const auto& [name, text] : c.side_files) WriteFileText(dir.File(name), text);
  const RunResult r = RunProgram("radscope", {"V1.CMD"}, dir.path, "", {"GPR_LABEL_LOG=" + dir.File("labels.log")});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<LoggedScreen> screens = ParseLabelLog(ReadFileText(dir.File("labels.log")));
  ASSERT_FALSE(screens.empty());
  for (const std::string& line : c.console)
    EXPECT_NE(r.out.find(line), std::string::npos) << "not on the console: " << line << "\n" << r.out;
  // Console lines as the screen shows them: a carriage return starts one.
  std::vector<std::string> lines;
  {
    std::string line;
    for (char ch : r.out) {
      if (ch == '\n' || ch == '\r') {
        lines.push_back(line);
        line.clear();
      } else {
        line += ch;
      }
    }
    lines.push_back(line);
  }
  for (const LoggedScreen& s : screens) {
    if (s.labels.empty() && s.hidden.empty()) continue;
    for (const std::string& text : c.shown) {
      bool found = false;
      for (const LoggedLabel& l : s.labels) found = found || (l.text == text && l.hidden.empty());
      EXPECT_TRUE(found) << "\"" << text << "\" is not shown whole on picture " << s.name;
    }
    for (const std::string& text : c.cut)
      EXPECT_TRUE(std::any_of(s.hidden.begin(), s.hidden.end(),
                              [&](const LoggedLabel& h) { return h.text == text && h.hidden == "cut"; }))
          << "\"" << text << "\" is not listed as cut on picture " << s.name;
    // No text of two letters or figures is drawn flat (a column of dashes).
    for (const LoggedLabel& l : s.labels) {
      const auto signs = std::count_if(l.text.begin(), l.text.end(), [](char ch) { return std::isalnum((unsigned char)ch) != 0; });
      EXPECT_FALSE(signs >= 2 && (l.x1 - l.x0 < 0.5 || l.y1 - l.y0 < 0.5))
          << "\"" << l.text << "\" is drawn at no width or height on picture " << s.name;
    }
    // A text the console names as left out is on no picture of the run.
    for (const std::string& line : lines) {
      const std::string left_out = LeftOutText(line);
      if (left_out.empty()) continue;
      for (const LoggedLabel& l : s.labels)
        EXPECT_NE(Trim(l.text), left_out) << "picture " << s.name << " shows what the console leaves out: " << line;
    }
    if (c.page_columns > 0) {
      for (const LoggedLabel& l : s.labels)
        EXPECT_LE(l.x1, c.page_columns) << "\"" << l.text << "\" lies past the page's right edge on picture " << s.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RadscopeAskedTextCheck,
    testing::Values(
        // Ticks asked every 5,000,000 on an axis a million long: the
        // interval cannot be written, no tick is drawn; the title is (it
        // vanished with the ticks, nothing said).
        AskedTextCase{"IntervalTooLongForTheNumbers",
                      {MillionAxis("baxis_tick_int = 5000000\n")},
                      {kDzt},
                      {"Bottom title of the axis", "Viewport title"},
                      {"Bottom axis of viewport 1 draws no tick: its tick interval 5000000 has more than 6 integer "
                       "digits.\n"}},
        // One tick asked: its interval is the whole axis, a million.
        AskedTextCase{"OneTickOverAMillion",
                      {MillionAxis("baxis_tick_num = 1\n")},
                      {kDzt},
                      {"Bottom title of the axis"},
                      {"Bottom axis of viewport 1 draws no tick: its tick interval 1000000.003 has more than 6 integer "
                       "digits.\n"}},
        // Ticks that start past the axis's end: none falls in its range;
        // the title is drawn and the console says why there are no ticks.
        AskedTextCase{"TicksStartPastTheRange",
                      {MillionAxis("baxis_tick_int = 500000\nbaxis_tick_start = 2000000\n")},
                      {kDzt},
                      {"Bottom title of the axis"},
                      {"Bottom axis of viewport 1 draws no tick: no tick falls in its range 155.62 to 1000155.623 "
                       "(tick interval 500000).\n"}},
        // A portrait page on the screen alone: the right axis's numbers at
        // the page's right edge are left out and named, as on the PCX page
        // (they were drawn past the page's edge, unnamed).
        AskedTextCase{"PortraitOnTheScreenAlone",
                      PortraitPage(""),
                      {kSegy, kDzt},
                      {"V2: 1.25 Line B"},
                      {"Number \"50\" of the right axis of viewport 1 left out: it meets the edge of the page",
                       "Number \"0\" of the right axis of viewport 1 left out: it meets the edge of the page"},
                      450},
        AskedTextCase{"PortraitOnTheScreenAndPcx",
                      PortraitPage("pcx_outfilename = \"P.PCX\"\n"),
                      {kSegy, kDzt},
                      {"V2: 1.25 Line B"},
                      {"Number \"50\" of the right axis of viewport 1 left out: it meets the edge of the page"},
                      450},
        // The top axis's last number, set smaller to keep on the page and
        // so below the legible size, is drawn at the legible size: on the
        // screen the EPS page is drawn with it ran past the page's edge.
        AskedTextCase{"TopNumberEnlargedToTheLegibleSizeAtTheEdge",
                      {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 259\nportrait = \"TRUE\"\n"
                       "use_designjet750 = \"TRUE\"\nhp_x = 30.1\nhp_y = 26.6\nhp_xoff = 0.6\nhp_yoff = 0.2\n"
                       "eps_outfilename = \"P.EPS\"\npcx_outfilename = \"P.PCX\"\ndata_infilename = \"LINE.DZT\"\n"
                       "vx1 = 5.4\nvx2 = 73.4\nvy1 = 19\nvy2 = 89.5\ntaxis_tick_show = \"TRUE\"\ntaxis_tick_ano = \"TRUE\"\n"
                       "taxis_min = 0\ntaxis_max = 1000\ntitle = \"V1 bridge\"\n"},
                      {{"--traces=57", "--samples=128", "--seed=190", "LINE.DZT"}},
                      {"V1 bridge"},
                      {"Number \"1000\" of the top axis of viewport 1 left out: it meets the edge of the page"},
                      450},
        // The right axis title 1.5 units from the edge: the screen and the
        // PCX page lay it out alike (the screen left it out and said so,
        // the PCX page drew it).
        AskedTextCase{"RightTitleNearTheEdgeOnEveryPicture",
                      {RightSideNearTheEdge("Axis r 1.5")},
                      {kDzt},
                      {"Axis r 1.5", "Title of viewport d1.5"},
                      {"Number \"50\" of the right axis of viewport 1 left out"},
                      576},
        // A right axis near a portrait page's edge, numbers inwards: the
        // screen bounds its texts where the PCX page does (the screen drew
        // "0" a fraction of a pixel past the page's last column, which
        // left no room for "R3", named as left out and drawn on the PCX
        // page; the PCX page left "0" out).
        AskedTextCase{"RightAxisAtThePortraitEdgeAlike",
                      {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 259\nportrait = \"TRUE\"\n"
                       "eps_outfilename = \"P.EPS\"\npcx_outfilename = \"P.PCX\"\ndata_infilename = \"LINE.DZT\"\n"
                       "vx1 = 11.7\nvx2 = 73.3\nvy1 = 29.7\nvy2 = 42.6\nraxis_tick_show = -1\nraxis_tick_ano = \"TRUE\"\n"
                       "raxis_title = \"R3\"\ntitle = \"V3 Line\"\n"},
                      {{"--traces=217", "--samples=128", "--seed=187", "LINE.DZT"}},
                      {"R3", "V3 Line"},
                      {"Number \"0\" of the right axis of viewport 1 left out: it meets the edge of the page"},
                      450},
        // A 97-character right axis title is drawn and logged whole (the
        // log kept 95 characters of it).
        AskedTextCase{"LongRightTitleLoggedWhole",
                      {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\npcx_outfilename = \"P.PCX\"\n"
                       "data_infilename = \"LINE.DZT\"\nvx1 = 10\nvx2 = 100\nvy1 = 10\nvy2 = 90\ntitle = \"Line 7\"\n"
                       "raxis_title = \"" +
                       std::string(kTitle97) + "\"\n"},
                      {kDzt},
                      {kTitle97, "Line 7"},
                      {}},
        // Ticks every 10 on the time axis, which runs from 50 down to 0:
        // the interval steps away from the range, and the note says so (it
        // said no tick fell in the range, with the interval rounded to 20).
        AskedTextCase{"TickIntervalAgainstTheRange",
                      {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\npcx_outfilename = \"P.PCX\"\n"
                       "data_infilename = \"LINE.DZT\"\nvx1 = 20\nvx2 = 110\nvy1 = 20\nvy2 = 80\n"
                       "laxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\nlaxis_tick_int = 10\nlaxis_title = \"Time\"\n"},
                      {kDzt},
                      {"Time"},
                      {"Left axis of viewport 1 draws no tick: its tick interval 10 is positive and its range 50 to 0 "
                       "runs down.\n"}},
        // Left and top axes over a range of 1e-14: the left axis's title
        // and number would be drawn in one column of pixels (they were,
        // unnamed); they are left out and named.
        AskedTextCase{"AxisRangeOfNextToNothing",
                      {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\npcx_outfilename = \"P.PCX\"\n"
                       "data_infilename = \"LINE.DZT\"\nvx1 = 20\nvx2 = 115\nvy1 = 20\nvy2 = 80\ntitle = \"Viewport title\"\n"
                       "taxis_tick_show = \"TRUE\"\ntaxis_tick_ano = \"TRUE\"\ntaxis_min = 0\ntaxis_max = 1e-14\n"
                       "taxis_title = \"Top title\"\nlaxis_tick_show = \"TRUE\"\nlaxis_tick_ano = \"TRUE\"\nlaxis_min = 0\n"
                       "laxis_max = 1e-14\nlaxis_title = \"Left title\"\n"},
                      {kDzt},
                      {},
                      {"Number \"0\" of the left axis of viewport 1 left out: it would be drawn at no width.\n",
                       "Left axis title \"Left title\" of viewport 1 left out: it would be drawn at no width.\n"}},
        // A label file's texts past the page's right edge, one in part and
        // one wholly: each is listed as cut and named (they were logged as
        // drawn, and nothing was said).
        AskedTextCase{"LabelFileTextsPastThePageEdge",
                      {"batch = \"TRUE\"\ndisplay_none = \"TRUE\"\nvideo_mode = 261\npcx_outfilename = \"P.PCX\"\n"
                       "data_infilename = \"LINE.DZT\"\nvx1 = 20\nvx2 = 110\nvy1 = 20\nvy2 = 80\nlbl_infilename = \"A.LBL\"\n"},
                      {kDzt},
                      {"Inside the page"},
                      {"Label \"Partly past the edge\" of label file A.LBL cut: it lies partly off the page.\n",
                       "Label \"Beyond the page\" of label file A.LBL cut: it lies wholly off the page.\n"},
                      0,
                      {{"A.LBL", "viewport(0, 133.33, 0, 100); window(0, 133.33, 0, 100); csize(1.5); lorg(1);\n"
                                 "label(125, 50, \"Partly past the edge\");\nlabel(140, 30, \"Beyond the page\");\n"
                                 "label(40, 90, \"Inside the page\");\n"}},
                      {"Partly past the edge", "Beyond the page"}}),
    [](const testing::TestParamInfo<AskedTextCase>& i) { return std::string(i.param.name); });

}  // namespace
