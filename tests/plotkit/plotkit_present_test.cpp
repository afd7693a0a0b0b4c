// The presenter: screenshots with the exact colours the screen shows, the
// moments they are taken, the headless decisions and the window's keys.
#include <png.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "child_process.h"
#include "pk_present.h"
#include "platform.h"
#include "png_picture.h"
#include "plotkit_fixture.h"
#include "testsupport.h"

#ifdef PLOTKIT_HAVE_SDL
#include <SDL.h>
#endif

namespace fs = std::filesystem;

namespace {

using Rgb = RgbPicture;
// Decodes a PNG file into an RgbPicture; the tests check its ok flag before reading pixels.
Rgb ReadPng(const std::string& path) { return ReadPngPicture(path); }

// Copies the top two bits into the low two, so that 63 becomes 255, 42 becomes 170 and 0 stays 0,
// matching how the screenshot widens a register.
int Six(int v6) { return (v6 << 2) | (v6 >> 4); }  // a 6-bit register as 8 bits

class ScreenshotPixels : public PlotkitTest {
 protected:
  // The process id in the name keeps concurrent test processes from writing the same file.
  std::string path = (fs::temp_directory_path() / ("pk_shot_" + std::to_string(::getpid()) + ".png")).string();
  // Removes the screenshot even when a test fails, before the base fixture's own teardown runs.
  void TearDown() override {
    fs::remove(path);
    PlotkitTest::TearDown();
  }
  // Writes the current screen as a PNG and reads it back, checking that the picture has the
  // device's width and height.
  Rgb Shoot() {
    EXPECT_TRUE(WriteScreenPng(path));
    Rgb r = ReadPng(path);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.w, VDev().width);
    EXPECT_EQ(r.h, VDev().height);
    return r;
  }
};

// Mode 261 is 1024 by 768 with 256 indices. A fixed seed makes the random palette and pixels
// repeatable, so any failing pixel can be reproduced.
TEST_F(ScreenshotPixels, Mode261ShowsEveryIndexThroughARandomPalette) {
  ASSERT_EQ(init_graphics(261, "CRT"), 261);
  std::mt19937 rng(5);
  unsigned char palette[768];
  for (auto& v : palette) v = (unsigned char)rng();
  set_palette(palette);
  auto& fb = VDev().framebuffer;
  for (auto& v : fb) v = uint8_t(rng());
  const Rgb r = Shoot();
  ASSERT_TRUE(r.ok);
  // Sampling every seventh row and third column still covers many indices without comparing all
  // 786432 pixels.
  for (int y = 0; y < 768; y += 7)
    for (int x = 0; x < 1024; x += 3) {
      // The framebuffer is one byte per pixel, row by row, 1024 bytes to a row.
      const int i = fb[size_t(y) * 1024 + size_t(x)];
      // Expected colour: the palette byte cut to six bits as the register holds it, then widened
      // back with Six.
      const std::array<int, 3> want = {Six(palette[i * 3] >> 2), Six(palette[i * 3 + 1] >> 2),
                                       Six(palette[i * 3 + 2] >> 2)};
      ASSERT_EQ(r.At(x, y), want) << x << "," << y << " index " << i;
    }
}

// In mode 18 a pixel's value selects an attribute entry, and that entry names the register whose
// colour is shown.
TEST_F(ScreenshotPixels, Mode18ShowsColoursThroughTheAttributeMap) {
  ASSERT_EQ(init_graphics(18, "CRT"), 18);
  auto& fb = VDev().framebuffer;
  for (size_t i = 0; i < fb.size(); ++i) fb[i] = uint8_t(i % 16);
  // EGA colour code: bits 0-2 primary blue, green, red (42), bits 3-5 secondary (21).
  auto ega = [](int code) {
    // Code 4 sets only the red primary bit, giving 42, then Six(42) = 170, so (170, 0, 0); code 63
    // sets every bit, giving 63 per channel and so 255.
    return std::array<int, 3>{Six(42 * (code >> 2 & 1) + 21 * (code >> 5 & 1)),
                              Six(42 * (code >> 1 & 1) + 21 * (code >> 4 & 1)),
                              Six(42 * (code & 1) + 21 * (code >> 3 & 1))};
  };
  signed char identity[16];
  for (int i = 0; i < 16; ++i) identity[i] = (signed char)i;
  // A second map whose entries point at scattered registers, all within 0..63.
  const signed char scanlook[16] = {0, 8, 40, 33, 49, 1, 35, 10, 34, 54, 38, 52, 60, 44, 37, 63};
  // Each map is tried in turn. The registers it names are written first, so the expected colour of
  // index x depends only on map[x].
  for (const signed char* map : std::vector<const signed char*>{identity, scanlook}) {
    // The registers the map points at hold the EGA colours of their numbers.
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) VDev().dac[size_t(map[i]) * 3 + size_t(c)] = uint8_t(ega(map[i])[size_t(c)] >> 2);
    // Selects, for each of the 16 pixel values, the register named by the map.
    set_ega_palette(map);
    const Rgb r = Shoot();
    ASSERT_TRUE(r.ok);
    // The framebuffer was filled with i % 16, so the first 16 pixels of row 0 hold values 0 to 15.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(r.At(x, 0), ega(map[x])) << "index " << x;
    // The last pixel's offset is 479 * 640 + 639 = 307199, and 307199 % 16 = 15, so it shows
    // map[15].
    EXPECT_EQ(r.At(639, 479), ega(map[(479 * 640 + 639) % 16]));
  }
  // These checks test the ega helper itself, so that a wrong helper cannot make the screen checks
  // agree with it.
  EXPECT_EQ(ega(63), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(ega(4), (std::array<int, 3>{170, 0, 0}));
}

// Mode 272 packs five bits each of red (bits 10-14), green (5-9) and blue (0-4) into a 16-bit
// word.
TEST_F(ScreenshotPixels, DirectColourModesSpreadTheirComponents) {
  std::mt19937 rng(9);
  ASSERT_EQ(init_graphics(272, "CRT"), 272);
  std::vector<uint16_t> words(640 * 480);
  for (auto& w : words) w = uint16_t(rng());
  words[0] = 0x7fff;  // white: 31 -> 255
  words[1] = 0x4210;  // 16 each: 132
  // Words are copied in host byte order, as the device reads them.
  std::memcpy(VDev().framebuffer.data(), words.data(), words.size() * 2);
  Rgb r = Shoot();
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.At(0, 0), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(r.At(1, 0), (std::array<int, 3>{132, 132, 132}));
  // Widens five bits to eight by repeating the top three bits below, e.g. 16 gives 128 | 4 = 132.
  auto five = [](int v) { return (v << 3) | (v >> 2); };
  for (size_t i = 0; i < words.size(); i += 97) {
    const int w = words[i];
    EXPECT_EQ(r.At(int(i % 640), int(i / 640)), (std::array<int, 3>{five(w >> 10 & 31), five(w >> 5 & 31), five(w & 31)}));
  }

  ASSERT_EQ(init_graphics(274, "CRT"), 274);
  std::vector<uint32_t> longs(640 * 480);
  for (auto& w : longs) w = uint32_t(rng());
  std::memcpy(VDev().framebuffer.data(), longs.data(), longs.size() * 4);
  r = Shoot();
  ASSERT_TRUE(r.ok);
  // Alpha bits 24-31, blue 16-23, red 8-15, green 0-7.
  for (size_t i = 0; i < longs.size(); i += 89) {
    const uint32_t w = longs[i];
    // The expected colour takes red from bits 8-15, green from bits 0-7 and blue from bits 16-23;
    // the top byte is not shown.
    EXPECT_EQ(r.At(int(i % 640), int(i / 640)),
              (std::array<int, 3>{int(w >> 8 & 255), int(w & 255), int(w >> 16 & 255)}));
  }
}

TEST_F(ScreenshotPixels, NothingIsWrittenInTextMode) {
  init_graphics(18, "CRT");
  close_graphics();
  // After close_graphics there is no screen to take, so the call fails and must not create the
  // file.
  EXPECT_FALSE(WriteScreenPng(path));
  EXPECT_FALSE(fs::exists(path));
}

// ------------------------------------------------ moments, through a child
std::string ProbeExe() { return GPR_PKPROBE; }

// A run of probe steps in a child process, with the keys fed to its standard input and the
// screenshots it must leave behind.
struct MomentCase {
  const char* name;
  std::vector<std::string> steps;
  std::string keys;            // piped
  // Empty when the run must take no screenshot at all.
  std::vector<int> colours;    // colour index at (0, 0) of each shot, in order
};
void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }

// Each case runs the probe in a separate process, so that its environment variable and counters
// start fresh.
class ScreenshotMoments : public ::testing::TestWithParam<MomentCase> {};

// Mode 19 with the default palette: index 1 blue, 2 green, 4 red.
std::array<int, 3> DefaultColour(int index) {
  // Indices outside these three map to black, so a case should use only 1, 2 or 4.
  switch (index) {
    case 1: return {0, 0, 170};
    case 2: return {0, 170, 0};
    case 4: return {170, 0, 0};
    default: return {0, 0, 0};
  }
}

TEST_P(ScreenshotMoments, ShotsAreNumberedThroughTheRun) {
  const MomentCase& c = GetParam();
  TempDir dir;
  const std::string prefix = dir.path + "/shot";
  // GPR_SCREENSHOT gives the file prefix; shots append a four-digit number counted from 1, e.g.
  // the first is shot-0001.png.
  ChildResult r = RunChild(ProbeExe(), c.steps, InputKind::kPipe, c.keys, {"GPR_SCREENSHOT=" + prefix});
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (size_t n = 0; n < c.colours.size(); ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "-%04zu.png", n + 1);
    const Rgb png = ReadPng(prefix + name);
    ASSERT_TRUE(png.ok) << "shot " << n + 1 << " missing";
    EXPECT_EQ(png.At(0, 0), DefaultColour(c.colours[n])) << "shot " << n + 1;
  }
  // The file after the last expected one must be absent, so an extra shot fails here even if every
  // expected one matched.
  char next[32];
  std::snprintf(next, sizeof next, "-%04zu.png", c.colours.size() + 1);
  EXPECT_FALSE(fs::exists(prefix + next)) << "one shot too many";
  // Counting every regular file also catches leftovers such as a half-written temporary.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir.path)) files += e.is_regular_file();
  EXPECT_EQ(files, c.colours.size());  // and no temporary left behind
}

// In the first case the Up escape sequence gives two codes: the first key step takes a shot, the
// second reads the second code and takes none, and the x takes the shot showing colour 2.
// NewModeCountsOn shows numbering continuing across a close and a new open, giving shot 3.
INSTANTIATE_TEST_SUITE_P(
    Moments, ScreenshotMoments,
    ::testing::Values(
        MomentCase{"EachKeyWaitButNotTheSecondCode",
                   {"open", "19", "fill", "1", "key", "key", "fill", "2", "key"}, "\033[Ax", {1, 2}},
        MomentCase{"EndOfInputAndCloseButNotTextMode",
                   {"open", "19", "fill", "1", "key", "fill", "4", "close", "key", "line"}, "", {1, 4}},
        MomentCase{"BatchModeWaitsAndLines",
                   {"batch", "open", "19", "fill", "2", "key", "line", "fill", "1", "close"}, "q", {2, 2, 1}},
        MomentCase{"LineWaitAndClose", {"open", "19", "fill", "4", "line", "close"}, "abc\n", {4, 4}},
        MomentCase{"PollsTakeNone", {"open", "19", "fill", "1", "poll", "poll"}, "x", {}},
        MomentCase{"ProbingWithoutDrawingTakesNone",
                   {"open", "263", "open", "261", "open", "56", "close"}, "", {}},
        MomentCase{"NewModeCountsOn",
                   {"open", "19", "fill", "1", "key", "close", "open", "19", "fill", "2", "key"}, "ab", {1, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A prefix in a folder that does not exist makes the first write fail. That is reported once, and
// both keys are still read as 97 and 98.
TEST(ScreenshotFailure, IsSaidOnceAndTheRunGoesOn) {
  ChildResult r = RunChild(ProbeExe(), {"open", "19", "key", "key", "state"}, InputKind::kPipe, "ab",
                           {"GPR_SCREENSHOT=/nonexistent-folder/shot"});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  // Only the first failing name appears, so a second shot attempt adds nothing to standard error.
  EXPECT_EQ(r.err, "GPR_SCREENSHOT: cannot write /nonexistent-folder/shot-0001.png\n");
  EXPECT_NE(r.out.find("key: 97/00\nkey: 98/00\n"), std::string::npos) << r.out;
}

// ------------------------------------------------ window or headless
struct HeadlessCase {
  const char* name;
  // Changes applied to the child's environment before it starts.
  EnvChanges env;
  std::vector<std::string> steps;
  std::string err;  // what standard error says
};
void PrintTo(const HeadlessCase& c, std::ostream* os) { *os << c.name; }

class HeadlessRuns : public ::testing::TestWithParam<HeadlessCase> {};

// A display that does not exist: a run that starts SDL for a window says
// so; one that never tries stays silent.
TEST_P(HeadlessRuns, NoWindowAndKeysFromTheInput) {
  // Each run must end with no window and no SDL started, as reported by the probe's state step.
  const HeadlessCase& c = GetParam();
  ChildResult r = RunChild(ProbeExe(), c.steps, InputKind::kPipe, "z", c.env);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("window: 0 sdl: 0"), std::string::npos) << r.out;
  if (c.err.empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // The first newline must be the last character, so the message is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
  // When the steps wait for a key, the piped z must arrive as code 122.
  if (std::find(c.steps.begin(), c.steps.end(), "key") != c.steps.end()) {
    EXPECT_NE(r.out.find("key: 122/00"), std::string::npos) << r.out;
  }
}

// A graphics mode, a key wait, then text mode, enough to tempt a window into opening.
const std::vector<std::string> kKeyWait = {"open", "261", "key", "close", "state"};
// Opening several modes with nothing drawn; none of these opens may start a window.
const std::vector<std::string> kProbing = {"open", "263", "open", "261", "open", "56", "open", "1024", "close", "state"};

INSTANTIATE_TEST_SUITE_P(
    Display, HeadlessRuns,
    ::testing::Values(
        HeadlessCase{"NoDisplayVariable", {"GPR_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY"}, kKeyWait, ""},
        HeadlessCase{"OffscreenDriver", {"GPR_HEADLESS", "DISPLAY=:4095", "SDL_VIDEODRIVER=offscreen"}, kKeyWait, ""},
        HeadlessCase{"DummyDriver", {"GPR_HEADLESS", "DISPLAY=:4095", "SDL_VIDEODRIVER=dummy"}, kKeyWait, ""},
        HeadlessCase{"HeadlessAsked", {"GPR_HEADLESS=1", "DISPLAY=:4095"}, kKeyWait, ""},
        HeadlessCase{"ProbingNeverStartsAWindow", {"GPR_HEADLESS", "DISPLAY=:4095"}, kProbing, ""},
        HeadlessCase{"TextModeWaitNeverStartsAWindow", {"GPR_HEADLESS", "DISPLAY=:4095"},
                     {"open", "261", "close", "key", "state"}, ""}
#ifdef PLOTKIT_HAVE_SDL
        ,
        HeadlessCase{"UnreachableDisplaySaysSoOnce", {"GPR_HEADLESS", "DISPLAY=:4095", "WAYLAND_DISPLAY", "XAUTHORITY=/dev/null"},
                     {"open", "261", "key", "key", "close", "state"}, "PLOTKIT: no window ("}
#endif
        ),
    [](const auto& info) { return std::string(info.param.name); });

// The adapter list is parsed once for the whole run: 56 is kept, 261 and 99 both fall back to 18,
// and the unknown name is reported a single time. Without the variable, 261 is granted.
TEST(AdapterSetting, GprAdapterIsReadOnceAndUnknownNamesAreSaidOnce) {
  ChildResult r = RunChild(ProbeExe(), {"open", "56", "open", "261", "open", "99"}, InputKind::kDevNull, "",
                           {"GPR_ADAPTER=vga,cga,tseng"});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "mode: 56\nmode: 18\nmode: 18\n");
  EXPECT_EQ(r.err, "GPR_ADAPTER: unknown adapter \"cga\" ignored\n");
  r = RunChild(ProbeExe(), {"open", "261"}, InputKind::kDevNull, "", {"GPR_ADAPTER"});
  EXPECT_EQ(r.out, "mode: 261\n");
  EXPECT_EQ(r.err, "");
}

// The window has the 4:3 shape a monitor would give. Widths below 640 are doubled and the height
// follows, e.g. 320 x 200 and 512 x 480 give 640 x 480 and 1024 x 768, and 1280 x 1024 gives 1280
// x 960.
TEST(WindowSize, FourToThreeAsAMonitorShowedTheMode) {
  struct Case {
    int w, h, ww, wh;
  };
  for (const Case& c : {Case{1024, 768, 1024, 768}, Case{800, 600, 800, 600}, Case{640, 480, 640, 480},
                        Case{640, 350, 640, 480}, Case{1280, 1024, 1280, 960}, Case{320, 200, 640, 480},
                        Case{320, 240, 640, 480}, Case{512, 384, 1024, 768}, Case{512, 480, 1024, 768},
                        Case{640, 400, 640, 480}}) {
    // Starting at zero makes a call that leaves an output unset fail the check.
    int ww = 0, wh = 0;
    WindowSizeForMode(c.w, c.h, ww, wh);
    EXPECT_EQ(ww, c.ww) << c.w << "x" << c.h;
    EXPECT_EQ(wh, c.wh) << c.w << "x" << c.h;
  }
}

#ifdef PLOTKIT_HAVE_SDL
// ------------------------------------------------ window keys
struct WindowKeyCase {
  const char* name;
  int sym;
  int mod;
  // Codes come in DOS form: 224 before an extended key, 0 before a function key or an unlocked
  // keypad key.
  std::vector<int> codes;  // empty: none (or the character comes as text)
  // Shift-state bits: right shift 0x01, left shift 0x02, ctrl 0x04, alt 0x08, num lock 0x20, caps
  // lock 0x40.
  int flags;
  // True when the key yields no codes here because its character arrives through a later text
  // event.
  bool from_text;
};
void PrintTo(const WindowKeyCase& c, std::ostream* os) { *os << c.name; }

class WindowKeys : public ::testing::TestWithParam<WindowKeyCase> {};

TEST_P(WindowKeys, GiveDosCodesAndTheFlagByte) {
  const WindowKeyCase& c = GetParam();
  const DosKey k = DosKeyForSdlKey(c.sym, c.mod);
  EXPECT_EQ(std::vector<int>(k.codes, k.codes + k.count), c.codes);
  EXPECT_EQ(k.flags, c.flags);
  EXPECT_EQ(k.from_text, c.from_text);
  // Only Ctrl+C sets interrupt, and none of these cases uses it.
  EXPECT_FALSE(k.interrupt);
}

// F5 doubles as Enter with the left-shift flag, Ctrl with a letter gives 1 to 26, a modifier
// pressed alone gives only its flag, and printable keys, including keypad digits with num lock,
// come as text.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowKeys,
    ::testing::Values(
        WindowKeyCase{"Enter", SDLK_RETURN, 0, {13}, 0, false},
        WindowKeyCase{"ShiftEnterLeft", SDLK_RETURN, KMOD_LSHIFT, {13}, 0x02, false},
        WindowKeyCase{"ShiftEnterRight", SDLK_RETURN, KMOD_RSHIFT, {13}, 0x01, false},
        WindowKeyCase{"KeypadEnter", SDLK_KP_ENTER, 0, {13}, 0, false},
        WindowKeyCase{"F5IsShiftEnter", SDLK_F5, 0, {13}, 0x02, false},
        WindowKeyCase{"Esc", SDLK_ESCAPE, 0, {27}, 0, false},
        WindowKeyCase{"Backspace", SDLK_BACKSPACE, 0, {8}, 0, false},
        WindowKeyCase{"Tab", SDLK_TAB, 0, {9}, 0, false},
        WindowKeyCase{"Left", SDLK_LEFT, 0, {224, 75}, 0, false},
        WindowKeyCase{"Right", SDLK_RIGHT, 0, {224, 77}, 0, false},
        WindowKeyCase{"Up", SDLK_UP, 0, {224, 72}, 0, false},
        WindowKeyCase{"Down", SDLK_DOWN, 0, {224, 80}, 0, false},
        WindowKeyCase{"Home", SDLK_HOME, 0, {224, 71}, 0, false},
        WindowKeyCase{"End", SDLK_END, 0, {224, 79}, 0, false},
        WindowKeyCase{"PgUp", SDLK_PAGEUP, 0, {224, 73}, 0, false},
        WindowKeyCase{"PgDn", SDLK_PAGEDOWN, 0, {224, 81}, 0, false},
        WindowKeyCase{"Ins", SDLK_INSERT, 0, {224, 82}, 0, false},
        WindowKeyCase{"Del", SDLK_DELETE, 0, {224, 83}, 0, false},
        WindowKeyCase{"CtrlLeft", SDLK_LEFT, KMOD_LCTRL, {224, 115}, 0x04, false},
        WindowKeyCase{"CtrlRight", SDLK_RIGHT, KMOD_RCTRL, {224, 116}, 0x04, false},
        WindowKeyCase{"CtrlUp", SDLK_UP, KMOD_LCTRL, {224, 141}, 0x04, false},
        WindowKeyCase{"CtrlDown", SDLK_DOWN, KMOD_LCTRL, {224, 145}, 0x04, false},
        WindowKeyCase{"CtrlHome", SDLK_HOME, KMOD_LCTRL, {224, 119}, 0x04, false},
        WindowKeyCase{"CtrlEnd", SDLK_END, KMOD_LCTRL, {224, 117}, 0x04, false},
        WindowKeyCase{"CtrlPgUp", SDLK_PAGEUP, KMOD_LCTRL, {224, 132}, 0x04, false},
        WindowKeyCase{"CtrlPgDn", SDLK_PAGEDOWN, KMOD_LCTRL, {224, 118}, 0x04, false},
        WindowKeyCase{"F1", SDLK_F1, 0, {0, 59}, 0, false},
        WindowKeyCase{"F2WithAlt", SDLK_F2, KMOD_LALT, {0, 60}, 0x08, false},
        WindowKeyCase{"F10", SDLK_F10, 0, {0, 68}, 0, false},
        WindowKeyCase{"KeypadFourWithoutNumLock", SDLK_KP_4, 0, {0, 75}, 0, false},
        WindowKeyCase{"KeypadFiveWithoutNumLock", SDLK_KP_5, 0, {0, 76}, 0, false},
        WindowKeyCase{"KeypadZeroWithoutNumLock", SDLK_KP_0, 0, {0, 82}, 0, false},
        WindowKeyCase{"KeypadDigitWithNumLockIsTyped", SDLK_KP_8, KMOD_NUM, {}, 0x20, true},
        WindowKeyCase{"CtrlA", SDLK_a, KMOD_LCTRL, {1}, 0x04, false},
        WindowKeyCase{"CtrlZ", SDLK_z, KMOD_RCTRL, {26}, 0x04, false},
        WindowKeyCase{"LetterIsTyped", SDLK_a, 0, {}, 0, true},
        WindowKeyCase{"ShiftLetterIsTyped", SDLK_a, KMOD_LSHIFT, {}, 0x02, true},
        WindowKeyCase{"CapsLockFlag", SDLK_a, KMOD_CAPS, {}, 0x40, true},
        WindowKeyCase{"ShiftAlone", SDLK_LSHIFT, KMOD_LSHIFT, {}, 0x02, false},
        WindowKeyCase{"CtrlAlone", SDLK_RCTRL, KMOD_RCTRL, {}, 0x04, false},
        WindowKeyCase{"AltAlone", SDLK_LALT, KMOD_LALT, {}, 0x08, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+C produces no code to read; it only raises the interrupt.
TEST(WindowKeys, CtrlCInterrupts) {
  const DosKey k = DosKeyForSdlKey(SDLK_c, KMOD_LCTRL);
  EXPECT_TRUE(k.interrupt);
  EXPECT_EQ(k.count, 0);
}

// Text is decoded from UTF-8, and a character is passed on only if its code fits in a byte: the
// two-byte sequence gives 233, while the three-byte one and the empty string give nothing.
TEST(WindowKeys, TypedCharactersAsTheyCame) {
  struct Case {
    const char* text;
    std::vector<int> codes;
  };
  for (const Case& c : {Case{"a", {97}}, Case{"A", {65}}, Case{"!", {33}}, Case{"\xc3\xa9", {233}},
                        Case{"\xe2\x82\xac", {}}, Case{"", {}}}) {
    // The flags passed in are carried over unchanged whenever a code is produced.
    const DosKey k = DosKeyForText(c.text, 0x02);
    EXPECT_EQ(std::vector<int>(k.codes, k.codes + k.count), c.codes) << c.text;
    if (k.count > 0) {
      EXPECT_EQ(k.flags, 0x02);
    }
  }
}
#endif

}  // namespace
