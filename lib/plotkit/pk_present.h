// The presenter: shows the virtual adapter's screen.  On a desktop (DISPLAY
// or WAYLAND_DISPLAY set, GPR_HEADLESS not set) it opens a window at the
// first wait for a key in a graphics mode and takes keys from it; without
// one the run is headless.  With GPR_SCREENSHOT=PREFIX every screen a key or
// line wait shows (and the last one at close_graphics) is written as
// PREFIX-0001.png, PREFIX-0002.png, ...
//
// PLOTKIT's device code calls the two hooks; the key bridge it registers
// with the platform does the rest.
#pragma once

#include <cstdint>
#include <string>

// End of every init_graphics: registers the key bridge; a new mode forgets
// a window the user closed in the mode before.
void PresentModeOpened();
// Start of close_graphics, while the graphics mode is still set, and its
// end, in text mode.
void PresentBeforeClose();
void PresentAfterClose();

// Writes the current screen (graphics modes only) as an 8-bit RGB PNG of
// the mode's size, under a temporary name renamed into place.  False when
// it cannot be written or in text mode.
bool WriteScreenPng(const std::string& path);

// Shows the screen now: in the window (opened first when one may be),
// nothing headless.  For tools that show frames without waiting for keys
// (the display benchmark).
void PresentScreenNow();

// What the presenter did in this run (for tests and tools).
bool DisplayWindowOpen();   // a window shows the screen now
bool DisplaySdlStarted();   // the video system was started for a window
int ScreenshotsWritten();

// The window size (4:3, as a monitor showed the mode) for a mode of w × h
// pixels: the 1024 × 768, 800 × 600 and 640 × 480 modes at 1:1, other
// heights stretched, modes narrower than 640 doubled.
void WindowSizeForMode(int w, int h, int& window_w, int& window_h);

// A key of the window as DOS codes with the BIOS shift flags.
struct DosKey {
  int count = 0;           // codes in `codes` (0: none)
  int codes[2] = {0, 0};
  uint8_t flags = 0;       // KeyShiftState's byte
  bool from_text = false;  // the character comes with the text event that follows
  bool interrupt = false;  // Ctrl-C: the program ends with status 3
};
// The shift flag byte of SDL key modifiers.
uint8_t DosShiftFlags(int sdl_mod);
// A key press (SDL key code and modifiers).
DosKey DosKeyForSdlKey(int sdl_keycode, int sdl_mod);
// A typed character (UTF-8 text of the text event); characters beyond 255
// give nothing.
DosKey DosKeyForText(const char* utf8, uint8_t flags);
