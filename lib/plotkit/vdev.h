// The virtual display adapter that PLOTKIT draws into.  It stands for the
// PC graphics boards the programs were written for: a framebuffer in the
// format of the current mode, the colour registers (DAC) and the attribute
// map that turn colour indexes into colours, the 8514/A scissor that limits
// every write in that mode, and text mode, in which nothing is shown.
//
// Which boards the machine seems to have is told by an adapter profile: the
// first bytes of the video BIOS (where the chip signatures are looked for),
// whether the VESA BIOS sets modes, whether an ATI BIOS answers its mode
// query, whether an 8514/A answers its probe.  PLOTKIT asks only the
// profile; the presenter shows the framebuffer and watches the change
// counter to know when to show it again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Bytes of the video BIOS image searched for chip signatures.
inline constexpr size_t kVideoBiosBytes = 480;

// Offset of the ATI signature in the video BIOS, and the signature.
inline constexpr size_t kAtiSignatureOffset = 0x31;
inline constexpr std::string_view kAtiSignature = "761295520";

// Chip families that `detect_adapter` reports (values are its results).
enum class AdapterFamily : int {
  None = -1,
  GraphicsStation = 1,
  Ati = 2,
  Paradise = 3,
  Tseng = 4,
  SpeedStar = 5,
};

struct VideoAdapterProfile {
  std::array<uint8_t, kVideoBiosBytes> video_bios{};  // C000:0000 onwards
  bool vesa = true;              // the VESA BIOS sets its modes
  int vesa_granularity_kb = 64;  // window granularity the mode information gives
  bool ati_mode_query = false;   // the ATI BIOS answers its mode query
  bool has_8514 = false;         // an IBM 8514/A answers the register probe
  bool eight_planes_8514 = true; // the 8514/A has 8 bit planes (else 4)
};

// The profile of a plain VGA board with a VESA BIOS: no chip signature, no
// 8514/A, VESA modes succeed with 64 KB windows.
VideoAdapterProfile DefaultVideoAdapterProfile();
// Writes the signature bytes of `family` into the profile's BIOS image (the
// ATI one at its fixed offset, the others near the start), as that board's
// BIOS carries them.  The ATI mode query is switched on with the ATI family.
void AddAdapterSignature(VideoAdapterProfile& profile, AdapterFamily family);
// Copies `text` into the BIOS image at `offset` (cut at the image's end).
void PutVideoBiosText(VideoAdapterProfile& profile, size_t offset, std::string_view text);

// The profile a comma list of adapter names describes (the setting
// GPR_ADAPTER): "vga" (the BIOS modes only), "vesa" (a VESA BIOS),
// "tseng", "ati" (its BIOS answers the mode query), "ati-noquery" (it does
// not), "paradise", "speedstar", "gstation" (Hercules Graphics Station),
// "8514".  VGA is always there; an empty list means "vesa".  Names are
// compared ignoring case and blanks around them; each unknown name is added
// to `unknown` (when given) and otherwise ignored.
VideoAdapterProfile VideoAdapterProfileFromList(std::string_view list,
                                                std::vector<std::string>* unknown = nullptr);

// The profile in use: until one is set, the one GPR_ADAPTER describes
// (read once; unknown names are said once on standard error).
const VideoAdapterProfile& CurrentVideoAdapterProfile();
// Sets the profile in use (the display fills it from its settings; tests
// set their own).  Takes effect at the next opening of a mode.
void SetVideoAdapterProfile(const VideoAdapterProfile& profile);
// Back to the default profile (a VGA board with a VESA BIOS, whatever
// GPR_ADAPTER says).
void ResetVideoAdapterProfile();

// How the framebuffer holds one pixel.
enum class VideoPixelFormat : int {
  Index8,  // one byte, a colour index (16- and 4-colour modes keep the low 4 bits)
  Rgb15,   // 16-bit word: red bits 10-14, green 5-9, blue 0-4 (5 bits each)
  Rgb32,   // 32-bit word: blue bits 16-23, red 8-15, green 0-7
};

// The 8514/A scissor, in pixels with rows counted from the top.  Every
// write in mode 8514 outside it is dropped.
struct VideoScissor {
  int left = 0;
  int top = 0;
  int right = 1023;
  int bottom = 1023;
};

struct VideoDevice {
  int mode = 3;           // the mode set last (3: text mode)
  bool text_mode = true;  // text mode shows no framebuffer; its pixels are kept
  int width = 0;          // framebuffer size in pixels
  int height = 0;
  int colours = 0;        // colour count of the mode (16, 256, 32768, ...)
  VideoPixelFormat format = VideoPixelFormat::Index8;
  std::vector<uint8_t> framebuffer;  // rows from the top, width × bytes per pixel each

  std::array<uint8_t, 768> dac{};    // colour registers, red, green, blue per entry
  int dac_bits = 6;                  // 6 in VGA-style modes, 8 in Graphics Station and 16M modes
  std::array<uint8_t, 16> attribute{};  // 16-colour modes: index -> colour register

  bool scissor_active = false;  // true in mode 8514
  VideoScissor scissor;

  uint64_t changes = 0;  // counts every change of what the screen shows
};

// The one adapter of the process.
extern VideoDevice g_video_device;
inline VideoDevice& VDev() { return g_video_device; }
// Called after every change while set (the presenter sets it while a
// window shows the screen, to refresh it as drawing goes on).
extern void (*g_vdev_changed_hook)();
// Marks the screen as changed.
inline void VDevTouch() {
  ++VDev().changes;
  if (g_vdev_changed_hook != nullptr) g_vdev_changed_hook();
}

inline int VideoBytesPerPixel(VideoPixelFormat f) {
  return f == VideoPixelFormat::Index8 ? 1 : f == VideoPixelFormat::Rgb15 ? 2 : 4;
}

// Switches to a graphics mode of the given size and format.  The
// framebuffer is cleared unless `keep` is set and the kept pixels have the
// same size and format.
void VDevSetGraphicsMode(int mode, int width, int height, int colours, VideoPixelFormat format,
                         int dac_bits, bool keep);
// Switches to 80 × 25 text mode; the framebuffer's pixels are kept.
void VDevSetTextMode();

// The 8-bit red, green, blue shown for the framebuffer pixel at column x,
// row y from the top (black outside the framebuffer or in text mode).
void VDevPixelRgb(int x, int y, uint8_t rgb[3]);

// The whole framebuffer as the screen shows it, row by row from the top:
// 8-bit red, green, blue per pixel (`out` holds width × height × 3 bytes),
// or one 0x00RRGGBB word per pixel (`out32`, `pitch` words per row).
// 8-bit modes show DAC[i], 16- and 4-colour modes DAC[attribute[i & 15]];
// 6-bit registers are spread as (c << 2) | (c >> 4), 15-bit words as
// (v << 3) | (v >> 2) per component.  Nothing is written in text mode.
void VDevFrameRgb24(uint8_t* out);
void VDevFrameXrgb32(uint32_t* out32, size_t pitch);
