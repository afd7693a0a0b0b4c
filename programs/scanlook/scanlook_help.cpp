// SCANLOOK's help pages (see scanlook_help.h).
#include "scanlook_help.h"

#include <cstdio>
#include <iterator>

#include "platform.h"
#include "plotkit.h"
#include "scanlook_view.h"

namespace {

// The first and last lines of each page are drawn centred and the others start at the left.
constexpr const char* kViewerPage[] = {
    "Field Data Profile Viewing",
    "The following keys are active:",
    "ARROW keys move cursors, ",
    "Num-Lock ARROW keys (4,6,8,2) jump cursors,",
    "0 key sets time zero at current time cursor position,",
    "B key removes or replaces average background trace,",
    "L key does lateral correction given SIR10 marks in data",
    "D key dumps data on screen to a binary file of 16bit ints",
    "A and R add and remove SIR10 marks for lateral correction",
    "G allows time-variable gain to be applied",
    "V key starts interactive hyperbola matching velocity info,",
    "S and T display sample# or time of horizontal cursor,",
    "P creates a hardcopy EPS image file,",
    "F2 scrolls through various color palettes.",
    "Press any key to return",
};

constexpr const char* kVelocityPage[] = {
    "Velocity Estimation",
    "Rel.Perm. = relative permittivity of the ground",
    "Target Radius(m) = radius of the buried object",
    "Sou-Rec Offset(m) = distance between source and receiver",
    "Spacing(m) = distance between scans",
    "TAB or RIGHT/LEFT arrow selects the active parameter,",
    "HOME/UP/PG-UP add 1.0/0.1/0.01, END/DN/PG-DN subtract them,",
    "CTRL-Arrow keys move the cursors and the curve with them,",
    "P creates a hardcopy EPS image file, ESC quits.",
    "HINT: Turn off Num-Lock",
    "Put the cursor intersection on the apex of a diffraction",
    "hyperbola from a buried object, then change the relative",
    "permittivity until the curve matches the hyperbola's flanks.",
    "The permittivity found is the average of the ground above",
    "the object, and Cursor Depth shows the object's depth.",
    "Press any key to return",
};

constexpr const char* kGainPage[] = {
    "Gain Function",
    "Gain=M*time(ns)^^E",
    "TAB or RIGHT/LEFT arrow switches between M and E,",
    "HOME/UP/PG-UP add 1.0/0.1/0.01, END/DN/PG-DN subtract them,",
    "ENTER applies the gain, ESC cancels.",
    "The gain is cumulative and non-reversible: each ENTER",
    "multiplies the data again.  Shift-Enter in the viewer",
    "re-reads the data from the file to undo it.",
    "Press any key to return",
};

}  // namespace

// Any value other than Velocity or Gain falls through the switch to the viewer page.
std::span<const char* const> HelpPageLines(ScanlookHelpPage page) {
  switch (page) {
    case ScanlookHelpPage::Velocity: return kVelocityPage;
    case ScanlookHelpPage::Gain: return kGainPage;
    case ScanlookHelpPage::Viewer: break;
  }
  return kViewerPage;
}

int PlaceScanlookText(double x, double y, const char* text, const double room[4], PkPlacedText* placed) {
  // The size asked for is read before placement, which may shrink the text, so that the console
  // note can compare the two.
  const double asked = pk_csize;
  const PkPlacedText where = PlaceInRoom(x, y, text, room);
  // Only texts left out are reported. The flush makes the note appear at once while the screen is
  // in graphics mode.
  if (where.status == PK_LEFT_OUT) {
    std::printf("SCANLOOK: %s\n", ScreenTextNote(text, where, asked).c_str());
    std::fflush(stdout);
  }
  if (placed != nullptr) *placed = where;
  return where.status;
}

bool ScreenCopyModeActive(int mode) { return mode == 1024 || mode == 56 || mode == 261; }

int ShowHelpPage(ScanlookHelpPage page, unsigned char** screen_copy) {
  // Saved before anything is drawn, so that the restore after the key brings back the screen as it
  // was.
  save_screen(screen_copy);
  const double aspect = (pk_max_x + 1.0) / (pk_max_y + 1.0);
  const std::span<const char* const> lines = HelpPageLines(page);
  // The viewport's x is in hundredths of the shorter side, so multiplying by the aspect makes the
  // box span 8 % to 92 % of the width. On 1024 × 768 that is x 10.67 to 122.67.
  viewport(8 * aspect, 92 * aspect, 8, 92);
  window(0, 100, 0, 100);
  clear_viewport();
  pen(pk_max_color);
  frame();
  pk_select_font("pk");
  csize(0.75);
  lorg(2);
  // Lines are spaced evenly down 90 units. The viewer page's 15 lines give a step of 90 / 16 =
  // 5.625, so the first line sits at 89.375 and the last at 10.625.
  const double step = 90.0 / double(lines.size() + 1);
  double y = 95 - step;
  // Each line keeps to its own band inside the frame: a line wider than
  // the box moves left and then shrinks until it fits.
  for (size_t i = 0; i < lines.size(); ++i, y -= step) {
    const bool centred = i == 0 || i + 1 == lines.size();
    lorg(centred ? 5 : 2);
    // Each line may move only within its own band, one step tall and almost the full width, so it
    // cannot spill onto its neighbours.
    const double room[4] = {0.5, 99.5, y - step / 2, y + step / 2};
    // Centred lines are anchored at the middle (lorg 5 at x 50), the others at their left end
    // (lorg 2 at x 5).
    PlaceScanlookText(centred ? 50 : 5, y, lines[i], room);
  }
  int key = ReadKey();
  // A 0 or 224 code starts a two-code key. Its second code is read here, so it does not reach the
  // caller's next read; only end of input replaces the returned first code.
  if (key == 0 || key == 224) {
    if (ReadKey() == KEY_END_OF_INPUT) key = KEY_END_OF_INPUT;
  }
  restore_screen(screen_copy);
  return key;
}
