// The viewer's screen geometry shared by its drawing and its dialogues:
// viewport units for pixels, the data area's pixels and the cursor drawing.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>

#include "plotkit.h"
#include "scanlook_info.h"

// Viewport units that land on pixel `px` (the device maps units to pixels
// by truncation, so the middle of the pixel is given).
inline double PixelUnits(int px) { return (px + 0.5) * 100.0 / std::max(std::min(pk_max_x, pk_max_y), 1); }

// The whole screen as the viewport, its window in pixels.
inline void FullPixelWindow() {
  viewport(PixelUnits(0), PixelUnits(pk_max_x + 1), PixelUnits(0), PixelUnits(pk_max_y + 1));
  window(0, pk_max_x + 1, 0, pk_max_y + 1);
}

// The top pixel row of the gain and velocity panels, which take the band
// under the data area; the cursor read-out keeps above it.
// (17 % of the height, or more where four rows of legible text need it).
// Sets the full-screen pixel window.
int DialoguePanelTop();
// The top pixel row of the status lines' band at the bottom of the screen
// (12 % of the height, or more where the lines need it).  Sets the
// full-screen pixel window.
int StatusBandTop();

// The viewer's texts are at least PLOTKIT's legible size
// (pk_legible_size); where a text does not fit at that size it is
// shortened, never shrunk.
// The first of `forms` whose box, as `measure` gives it, `fits`; the last
// form cut from its end until it fits where none does (empty at worst).
template <class Measure, class Fits>
std::string FirstTextThatFits(std::initializer_list<std::string> forms, Measure measure, Fits fits) {
  for (const std::string& f : forms)
    if (fits(measure(f))) return f;
  std::string last = forms.size() > 0 ? *(forms.end() - 1) : std::string();
  while (!last.empty() && !fits(measure(last))) last.pop_back();
  return last;
}

// Where image pixels appear on the screen, as put_image places them.
struct DataPixelMap {
  int c0 = 0;     // image column at the data area's left pixel
  int x0 = 0;     // that pixel's x
  int r0 = 0;     // image row at the data area's top pixel
  int y_top = 0;  // that pixel's y (y up)
  int Y(int image_row) const { return y_top - (image_row - r0); }
};
DataPixelMap DataPixels(const ScanlookInfo& info);
// Puts the image pixels back where the cursors are.
void EraseCursors(const ScanlookInfo& info, const ScanImage& image);
// Cursors, cursor-scan panel, scan scale and status lines.
void DrawCursorParts(ScanlookInfo& info, const ScanImage& image);
// Erases the status lines' band (a dialogue panel takes their place).
void ClearStatusLines();
// The cursor read-out while a dialogue panel is open: where the panel
// would reach it, it is erased before the panel is drawn and drawn again
// above the panel afterwards; elsewhere both leave it alone.  A title
// line under the data area (320x240) stands in the panel's band: it is
// erased before the panel and drawn again when the screen is.
void ClearReadOutForPanel(const ScanlookInfo& info);
void DrawReadOutOverPanel(const ScanlookInfo& info);
// False where the read-out has no room above a dialogue panel at a legible
// size (the panel then shows it).
bool ReadOutOverPanelShown(const ScanlookInfo& info);
// The read-out on one line, "Cursor Sample  2"; without "Cursor" when not
// `named`.
std::string ReadOutText(const ScanlookInfo& info, bool named);
