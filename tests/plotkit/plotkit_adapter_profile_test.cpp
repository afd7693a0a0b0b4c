// The adapter profiles the GPR_ADAPTER list describes: which family
// detect_adapter reports, what every mode of the table opens as, and where
// the probe lists of the two display programs land.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "plotkit_fixture.h"

namespace {

// Each group lists the mode numbers one board family opens as asked; the VGA group opens under
// every profile.
const std::vector<int> kVga = {16, 18, 19, 20};
const std::vector<int> kVesa = {257, 258, 259, 260, 261, 262, 272, 274, 275};
const std::vector<int> kTseng = {41, 46, 48, 55, 56};
const std::vector<int> kAti = {84, 85, 98, 99, 101};
const std::vector<int> kParadise = {88, 93, 95};
const std::vector<int> kSpeedStar = {88, 92, 93, 95, 96, 102, 103};
const std::vector<int> kStation = {384, 512, 640, 800, 1024, 6402};
const std::vector<int> kIbm8514 = {8514};

// Every mode number of the table.
const std::vector<int> kAllModes = {16,  18,  19,  20,  41,  46,  48,  55,  56,  84,   85,   88,   92,    93,
                                    95,  96,  98,  99,  101, 102, 103, 257, 258, 259,  260,  261,  262,   263,
                                    272, 274, 275, 384, 512, 640, 800, 1000, 1024, 6402, 8514, 102432};

// The probe lists of RADSCOPE and SCANLOOK.
const std::vector<int> kRadscopeProbe = {263, 261, 56, 1024, 8514, 259, 48, 800, 99, 46, 257, 640, 98, 95, 20};
const std::vector<int> kScanlookProbe = {56, 1024, 261, 8514, 48, 800, 99, 259, 46, 640, 98, 257, 18};

// One row per GPR_ADAPTER list: the family detect_adapter reports, the board groups that open on
// top of VGA, and the mode each probe list settles on.
struct ProfileCase {
  const char* name;
  const char* list;  // the GPR_ADAPTER value
  int family;        // detect_adapter
  std::vector<std::vector<int>> boards;  // the mode groups that open as asked
  bool ati_unanswered;                   // ATI modes end in text mode
  int radscope_probe, scanlook_probe;
};
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

const ProfileCase kProfiles[] = {
    {"Unset", "", -1, {kVesa}, false, 261, 261},
    {"Blanks", "  ", -1, {kVesa}, false, 261, 261},
    {"Vesa", "vesa", -1, {kVesa}, false, 261, 261},
    {"VgaAlone", "vga", -1, {}, false, 20, 18},
    {"Tseng", "vga,tseng", 4, {kTseng}, false, 56, 56},
    {"TsengWithVesa", "vesa,tseng", 4, {kVesa, kTseng}, false, 261, 56},
    {"NamesIgnoreCaseAndBlanks", " VGA , Tseng ", 4, {kTseng}, false, 56, 56},
    {"Ati", "vga,ati", 2, {kAti}, false, 99, 99},
    {"AtiWithoutModeQuery", "ati-noquery", 2, {}, true, 20, 18},
    {"Paradise", "paradise", 3, {kParadise}, false, 95, 18},
    {"SpeedStar", "speedstar", 5, {kSpeedStar}, false, 95, 18},
    {"TsengWinsOverSpeedStar", "tseng,speedstar", 4, {kTseng}, false, 56, 56},
    {"GraphicsStation", "vga,gstation", 1, {kStation}, false, 1024, 1024},
    {"Ibm8514", "vga,8514", -1, {kIbm8514}, false, 8514, 8514},
    {"UnknownNameIgnored", "vga,cga,tseng", 4, {kTseng}, false, 56, 56},
    {"Everything", "vesa,tseng,ati,paradise,speedstar,gstation,8514", 1,
     {kVesa, kStation, kIbm8514, kAti}, false, 261, 1024},
};

// What opening `mode` gives under the profile of case `c`.
int ExpectedMode(const ProfileCase& c, int mode) {
  // Starts from the VGA modes plus 102432, then adds every board group of the case; a mode outside
  // this set falls back to 18. For example, under "vga,tseng" mode 84 is not in the set and gives
  // 18.
  std::set<int> open(kVga.begin(), kVga.end());
  open.insert(102432);  // no test
  for (const auto& group : c.boards) open.insert(group.begin(), group.end());
  const bool vesa = std::find(c.boards.begin(), c.boards.end(), kVesa) != c.boards.end();
  const bool station = std::find(c.boards.begin(), c.boards.end(), kStation) != c.boards.end();
  // Mode 263 is absent from every group: it gives 3 when VESA is present, otherwise 18, and mode
  // 1000 gives 1024 only with the graphics station.
  if (mode == 263) return vesa ? 3 : 18;
  if (mode == 1000) return station ? 1024 : 18;
  // When the ATI board gives no answer, its modes give 3 rather than 18; this check comes before
  // the set lookup because those modes are not in the set.
  if (c.ati_unanswered && std::find(kAti.begin(), kAti.end(), mode) != kAti.end()) return 3;
  return open.count(mode) ? mode : 18;
}

// Tries each mode in turn and stops at the first result of 20 or more, returning that result or,
// failing that, the last one (0 for an empty list). Under "paradise", RADSCOPE's list reaches 95
// and stops there; SCANLOOK's list has no 95 and ends on 18.
int Probe(const std::vector<int>& list) {
  int got = 0;
  for (int m : list) {
    got = init_graphics(m, "CRT");
    if (got >= 20) break;
  }
  // Closing here keeps the probe from leaving a mode open for the next probe.
  close_graphics();
  return got;
}

class AdapterProfiles : public PlotkitTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(AdapterProfiles, DetectEveryModeAndBothProbeLists) {
  const ProfileCase& c = GetParam();
  std::vector<std::string> unknown;
  // Names the list does not recognise are collected into `unknown` and checked at the end.
  SetVideoAdapterProfile(VideoAdapterProfileFromList(c.list, &unknown));
  EXPECT_EQ(detect_adapter(), c.family);
  for (int mode : kAllModes) EXPECT_EQ(init_graphics(mode, "CRT"), ExpectedMode(c, mode)) << "mode " << mode;
  EXPECT_EQ(Probe(kRadscopeProbe), c.radscope_probe);
  EXPECT_EQ(Probe(kScanlookProbe), c.scanlook_probe);
  // Among these cases, only "vga,cga,tseng" holds an unrecognised name.
  EXPECT_EQ(unknown, std::string(c.name) == "UnknownNameIgnored" ? std::vector<std::string>{"cga"}
                                                                  : std::vector<std::string>{});
}

// Each instance takes the case's name, which PrintTo also prints.
INSTANTIATE_TEST_SUITE_P(Profiles, AdapterProfiles, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdapterProfileList, AtiSignatureSitsWhereTheAtiTestReadsIt) {
  const VideoAdapterProfile p = VideoAdapterProfileFromList("ati");
  // The nine bytes from offset 0x31 of the profile's video BIOS image must hold the signature
  // string.
  EXPECT_EQ(std::string(p.video_bios.begin() + 0x31, p.video_bios.begin() + 0x31 + 9), "761295520");
  EXPECT_TRUE(p.ati_mode_query);
  EXPECT_FALSE(VideoAdapterProfileFromList("ati-noquery").ati_mode_query);
  // Naming "ati" after "ati-noquery" turns the mode query back on.
  EXPECT_TRUE(VideoAdapterProfileFromList("ati-noquery,ati").ati_mode_query);
}

TEST(AdapterProfileList, EveryUnknownNameIsReportedOnce) {
  std::vector<std::string> unknown;
  // Blanks around names and the empty entry between two commas are skipped and not reported; "vga"
  // is known.
  VideoAdapterProfileFromList("hercules, vga,,ega", &unknown);
  EXPECT_EQ(unknown, (std::vector<std::string>{"hercules", "ega"}));
}

}  // namespace
