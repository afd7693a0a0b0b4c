// SCANLOOK's help pages: the viewer's keys, the hyperbola dialogue's keys
// and the gain dialogue's keys.
#pragma once

#include <span>

#include "plotkit.h"

enum class ScanlookHelpPage { Viewer, Velocity, Gain };

// The lines of a page, title first, "Press any key to return" last.
std::span<const char* const> HelpPageLines(ScanlookHelpPage page);

// Shows a page over the screen and waits for a key: the screen is saved into
// `screen_copy` (1024-byte rows, `save_screen`), a text area is cleared and
// framed, the page drawn, and after the key the screen is restored exactly.
// Returns the key's first code (KEY_END_OF_INPUT at the end of input).
int ShowHelpPage(ScanlookHelpPage page, unsigned char** screen_copy);

// True in the modes whose screen can be saved and restored (1024, 56, 261):
// only there are help pages and the EPS picture offered.
bool ScreenCopyModeActive(int mode);

// Draws `text` at (x, y) as label() does, through PLOTKIT's placement
// rule: where it meets something drawn, it moves within `room` (x0, x1,
// y0, y1 in the window in force), then shrinks down to the legible size;
// a text left out is named in one line on the console.  Returns the
// placement's status; `placed` (when given) gets where and how big it
// was drawn.
int PlaceScanlookText(double x, double y, const char* text, const double room[4], PkPlacedText* placed = nullptr);
