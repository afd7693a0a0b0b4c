// The presenter: PNG screenshots, the SDL2 window and its keys.
#include "pk_present.h"
#include "pk_state.h"

#include <png.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "platform.h"
#include "vdev.h"

#ifdef PLOTKIT_HAVE_SDL
#include <SDL.h>
#endif

namespace {

// ---------------------------------------------------------------- screenshots
int g_screenshots = 0;
// Set once the first failed screenshot has been reported, so a run whose screenshots keep failing
// prints the message only once.
bool g_screenshot_failed_said = false;

// Writes `w` × `h` pixels of three bytes each, rows top first. Any libpng failure returns false,
// and the struct is freed on that path too; the caller owns `fp` and closes it.
bool WritePngFile(FILE* fp, int w, int h, const uint8_t* rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports its errors by a long jump back here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, fp);
  // Level 1 trades file size for speed, since a shot may be taken at every wait.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, rgb + size_t(y) * size_t(w) * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The screenshot at a wait or at close_graphics, when GPR_SCREENSHOT asks.
void TakeScreenshot() {
  // With prefix "shot", the first shot is "shot-0001.png". The counter goes up before the write,
  // so a failed shot still uses up its number.
  const char* prefix = std::getenv("GPR_SCREENSHOT");
  if (prefix == nullptr || *prefix == '\0' || VDev().text_mode) return;
  char number[32];
  std::snprintf(number, sizeof number, "-%04d.png", ++g_screenshots);
  const std::string path = std::string(prefix) + number;
  // The label log is written under the same path as the picture, before the picture itself.
  PkLabelsLogged(path.c_str());
  if (!WriteScreenPng(path) && !g_screenshot_failed_said) {
    g_screenshot_failed_said = true;
    std::fprintf(stderr, "GPR_SCREENSHOT: cannot write %s\n", path.c_str());
  }
}

// The screen as last seen by the user: the change count when the mode was
// opened (a screen never drawn on is not shot at close_graphics).
uint64_t g_changes_at_opening = 0;

// ---------------------------------------------------------------- window
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// Compares in upper case, so "offscreen" and "Dummy" count as headless too.
bool IsHeadlessDriver(const char* name) {
  if (name == nullptr) return false;
  const std::string upper = UpperCopy(name);
  return upper == "OFFSCREEN" || upper == "DUMMY";
}

// A window may be tried: a display exists and nobody asked for none.
bool WindowWanted() {
  // GPR_HEADLESS wins over everything; an empty value counts as unset.
  if (EnvSet("GPR_HEADLESS")) return false;
  if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return false;
  return !IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"));
}

bool g_sdl_started = false;
bool g_window_refused = false; // SDL failed or was headless: never tried again
bool g_closed_in_mode = false; // the user closed the window; Esc until the next mode

// A key as the bridge hands it out: `count` (one or two) of `codes` are used, plus the shift flags
// at the time of the press.
struct QueuedKey {
  int count;
  int codes[2];
  uint8_t flags;
};
std::deque<QueuedKey> g_keys;
// Set by Ctrl-C typed in the window. BridgeNextKey reports it before any queued key, and
// OnScreenChanged raises SIGINT for it.
bool g_interrupt = false;

// A key with count 0 carries no codes and is dropped, for example a printable key whose character
// arrives later with the text event.
[[maybe_unused]] void QueueKey(const DosKey& k) {
  if (k.count > 0) g_keys.push_back({k.count, {k.codes[0], k.codes[1]}, k.flags});
}

#ifdef PLOTKIT_HAVE_SDL
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int g_tex_w = 0, g_tex_h = 0;
// No change count equals this, so the next PumpEvents always presents; HandleEvent sets it again
// on expose and resize.
uint64_t g_shown_changes = ~uint64_t(0);
double g_last_present = 0;
uint8_t g_text_flags = 0;  // flags of the key press whose character comes next
std::vector<uint32_t> g_pixels;

void DestroyWindow() {
  if (g_texture != nullptr) SDL_DestroyTexture(g_texture);
  if (g_renderer != nullptr) SDL_DestroyRenderer(g_renderer);
  if (g_window != nullptr) SDL_DestroyWindow(g_window);
  g_texture = nullptr;
  g_renderer = nullptr;
  g_window = nullptr;
  g_tex_w = g_tex_h = 0;
  // Drawing must stop calling OnScreenChanged once the window is gone.
  g_vdev_changed_hook = nullptr;
}

// Registered with atexit only once, when SDL first starts.
void ShutDownAtExit() {
  DestroyWindow();
  if (g_sdl_started) SDL_Quit();
  g_sdl_started = false;
}

// 5 × 7 capitals for the one-line notice of the blank window.
struct Glyph {
  // Each row keeps five columns in its low bits, the leftmost in bit 4; 31 fills a whole row.
  char c;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'T', {31, 4, 4, 4, 4, 4, 4}},      {'E', {31, 16, 16, 30, 16, 16, 31}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
    {'S', {15, 16, 16, 14, 1, 1, 30}},   {'H', {17, 17, 17, 31, 17, 17, 17}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'N', {17, 25, 21, 19, 17, 17, 17}}, {'A', {14, 17, 17, 31, 17, 17, 17}},
    {'L', {16, 16, 16, 16, 16, 16, 31}}, {':', {0, 4, 4, 0, 4, 4, 0}},
};
constexpr std::string_view kNotice = "TEXT MODE: SEE THE TERMINAL";

// Black, with the notice in grey letters of 2 × 2 pixels near the top left.
void DrawNotice(std::vector<uint32_t>& px, int w, int h) {
  // Each character takes a cell 6 × 2 = 12 pixels wide. A character missing from kGlyphs, such as
  // a space, leaves its cell blank, and pixels past `w` or `h` are clipped.
  std::fill(px.begin(), px.end(), 0u);
  const int scale = 2, x0 = 16, y0 = 16;
  for (size_t i = 0; i < kNotice.size(); ++i) {
    for (const Glyph& g : kGlyphs) {
      if (g.c != kNotice[i]) continue;
      for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c) {
          if (!(g.rows[r] >> (4 - c) & 1)) continue;
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) {
              const int x = x0 + int(i) * 6 * scale + c * scale + dx, y = y0 + r * scale + dy;
              if (x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = 0xc0c0c0u;
            }
        }
    }
  }
}

std::string WindowTitle() {
  const VideoDevice& d = VDev();
  std::string title = UpperCopy(program_invocation_short_name);
  if (d.text_mode) return title + " - text mode";
  return title + " - " + std::to_string(d.width) + " x " + std::to_string(d.height) + ", mode " +
         std::to_string(d.mode);
}

// Shows the framebuffer (or, in text mode, the notice), fitting the window
// to a new mode.
void Present() {
  if (g_window == nullptr) return;
  const VideoDevice& d = VDev();
  // Text mode shows the notice on a fixed 640 × 480 texture; a graphics mode uses its own size.
  const int w = d.text_mode ? 640 : d.width, h = d.text_mode ? 480 : d.height;
  // The texture and window are rebuilt only when the size changes. With a 320 × 200 mode the
  // window becomes 640 × 480, and the logical size makes SDL scale the texture to fit.
  if (w != g_tex_w || h != g_tex_h || g_texture == nullptr) {
    if (g_texture != nullptr) SDL_DestroyTexture(g_texture);
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    g_tex_w = w;
    g_tex_h = h;
    int ww = 640, wh = 480;
    if (!d.text_mode) WindowSizeForMode(w, h, ww, wh);
    SDL_SetWindowSize(g_window, ww, wh);
    SDL_RenderSetLogicalSize(g_renderer, ww, wh);
  }
  SDL_SetWindowTitle(g_window, WindowTitle().c_str());
  void* texels = nullptr;
  int pitch = 0;
  if (d.text_mode) {
    g_pixels.resize(size_t(w) * size_t(h));
    DrawNotice(g_pixels, w, h);
    // RGB888 takes four bytes per pixel, hence a row pitch of `w` * 4 here and `pitch` / 4 pixels
    // per row below.
    if (g_texture != nullptr) SDL_UpdateTexture(g_texture, nullptr, g_pixels.data(), w * 4);
  } else if (g_texture != nullptr && SDL_LockTexture(g_texture, nullptr, &texels, &pitch) == 0) {
    // Converted straight into the texture.
    VDevFrameXrgb32(static_cast<uint32_t*>(texels), size_t(pitch) / 4);
    SDL_UnlockTexture(g_texture);
  }
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  if (g_texture != nullptr) SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
  SDL_RenderPresent(g_renderer);
  // Records what is now on show, so PumpEvents presents again only after a further change.
  g_shown_changes = d.changes;
  g_last_present = MonotonicSeconds();
}

void CloseByUser() {
  DestroyWindow();
  // What the closing left queued (SDL's own quit event among it) belongs
  // to the window that is gone.
  SDL_PumpEvents();
  // The flush runs after DestroyWindow, so the quit and key events of the closing window never
  // reach HandleEvent.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // From here on the bridge reports a window, and every key read returns Esc until
  // PresentModeOpened opens a graphics mode.
  g_closed_in_mode = true;
  g_keys.clear();
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE)
        CloseByUser();
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        g_shown_changes = ~uint64_t(0);
      break;
    case SDL_KEYDOWN: {
      const DosKey k = DosKeyForSdlKey(e.key.keysym.sym, e.key.keysym.mod);
      if (k.interrupt) g_interrupt = true;
      // The flags are kept for the SDL_TEXTINPUT event that follows this key press, since that
      // event carries no modifiers of its own.
      if (k.from_text) g_text_flags = k.flags;
      QueueKey(k);
      break;
    }
    case SDL_TEXTINPUT:
      QueueKey(DosKeyForText(e.text.text, g_text_flags));
      break;
    default:
      break;
  }
}

// Handles the events that are there, waiting at most `seconds` for one.
void PumpEvents(double seconds) {
  if (g_window == nullptr) return;
  SDL_Event e;
  if (seconds > 0 && SDL_WaitEventTimeout(&e, int(seconds * 1000)) == 1) HandleEvent(e);
  while (g_window != nullptr && SDL_PollEvent(&e) == 1) HandleEvent(e);
  // Presents only when the device changed since the last showing, or after an expose or resize
  // reset the count.
  if (g_window != nullptr && g_shown_changes != VDev().changes) Present();
}

// Drawing goes on: show it at most 30 times a second.  Ctrl-C typed in the
// window meanwhile ends the program as on the terminal.
void OnScreenChanged() {
  // 1 / 30 s is about 33 ms. Changes that come sooner are skipped here, and the next PumpEvents
  // shows them.
  if (MonotonicSeconds() - g_last_present < 1.0 / 30) return;
  PumpEvents(0);
  Present();
  // Events are pumped first, so a Ctrl-C typed in the window since the last showing is seen here,
  // mid-drawing.
  if (g_interrupt) std::raise(SIGINT);
}

void OpenWindow() {
  // Any early return below leaves this set, so a failed or headless start is never tried again in
  // this run.
  g_window_refused = true;  // until the window is there
  if (!g_sdl_started) {
    // SDL installs no SIGINT handler of its own, so Ctrl-C on the terminal acts as without a
    // window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Only the display the environment names is tried (SDL would otherwise
    // go on to others, and settle silently on an invisible one).
    if (!EnvSet("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, EnvSet("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "PLOTKIT: no window (%s); the run goes on without one\n", SDL_GetError());
      return;
    }
    // SDL itself may have settled on an offscreen or dummy driver; the subsystem is shut again and
    // no window is made.
    if (IsHeadlessDriver(SDL_GetCurrentVideoDriver())) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return;
    }
    g_sdl_started = true;
    std::atexit(ShutDownAtExit);
  }
  int ww = 640, wh = 480;
  WindowSizeForMode(VDev().width, VDev().height, ww, wh);
  g_window = SDL_CreateWindow(WindowTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  // The renderer may make the window anew (for OpenGL), so it is shown
  // only once the renderer is there.
  if (g_window != nullptr) g_renderer = SDL_CreateRenderer(g_window, -1, 0);
  if (g_renderer == nullptr) {
    std::fprintf(stderr, "PLOTKIT: no window (%s); the run goes on without one\n", SDL_GetError());
    DestroyWindow();
    return;
  }
  g_window_refused = false;
  SDL_ShowWindow(g_window);
  SDL_RaiseWindow(g_window);
  SDL_StartTextInput();
  // From here on each change to the video device comes to OnScreenChanged.
  g_vdev_changed_hook = OnScreenChanged;
  Present();
}

bool WindowExists() { return g_window != nullptr; }
#else
bool WindowExists() { return false; }
void PumpEvents(double) {}
void OpenWindow() { g_window_refused = true; }
void Present() {}
#endif

// ---------------------------------------------------------------- key bridge
void OnWaitBegins(KeyWaitKind kind) {
  // A poll does not count as a wait, and a text-mode screen is neither shot nor given a window.
  if (kind != KeyWaitKind::Poll && !VDev().text_mode) {
    TakeScreenshot();
    if (!WindowExists() && !g_window_refused && !g_closed_in_mode && WindowWanted()) OpenWindow();
  }
  PumpEvents(0);
}

bool BridgeHasWindow() { return WindowExists() || g_closed_in_mode; }

// Order of answers: an interrupt (KEY_BRIDGE_INTERRUPT), then queued keys oldest first, then Esc
// for a window the user closed, otherwise 0. Events are pumped, waiting up to `seconds`, only when
// nothing is already pending.
int BridgeNextKey(double seconds, int codes[2], uint8_t* flags) {
  if (g_keys.empty() && !g_interrupt && !g_closed_in_mode) PumpEvents(seconds);
  if (g_interrupt) {
    g_interrupt = false;
    return KEY_BRIDGE_INTERRUPT;
  }
  if (!g_keys.empty()) {
    const QueuedKey k = g_keys.front();
    g_keys.pop_front();
    codes[0] = k.codes[0];
    codes[1] = k.codes[1];
    *flags = k.flags;
    return k.count;
  }
  if (g_closed_in_mode) {
    // Nothing waits on a screen nobody sees.
    codes[0] = KEY_ESC;
    *flags = 0;
    return 1;
  }
  return 0;
}

void BridgeDiscard() {
  PumpEvents(0);
  g_keys.clear();
}

// The presenter's answers to the key code: what to do when a wait begins, whether a window counts,
// the next key, and discarding pending keys.
const KeyBridge kBridge = {OnWaitBegins, BridgeHasWindow, BridgeNextKey, BridgeDiscard};

}  // namespace

bool WriteScreenPng(const std::string& path) {
  const VideoDevice& d = VDev();
  if (d.text_mode || d.width <= 0 || d.height <= 0) return false;
  // Reused between calls, so repeated screenshots do not allocate each time.
  static std::vector<uint8_t> rgb;
  rgb.resize(size_t(d.width) * size_t(d.height) * 3);
  VDevFrameRgb24(rgb.data());
  OutputFile out;
  if (!out.Open(path)) return false;
  if (!WritePngFile(out.Stream(), d.width, d.height, rgb.data())) return false;  // removed uncommitted
  // The file is committed only after the whole PNG has been written.
  return out.Commit();
}

void PresentModeOpened() {
  SetKeyBridge(&kBridge);
  // PresentBeforeClose compares against this count, so a mode opened and closed without drawing
  // gets no shot.
  g_changes_at_opening = VDev().changes;
  // Opening a text mode keeps a user's closing in force, so the next graphics mode still opens
  // with Esc answers.
  if (!VDev().text_mode) g_closed_in_mode = false;
}

void PresentBeforeClose() {
  if (VDev().text_mode) return;
  if (VDev().changes != g_changes_at_opening) TakeScreenshot();
}

void PresentAfterClose() { Present(); }

void PresentScreenNow() {
  if (!VDev().text_mode && !WindowExists() && !g_window_refused && !g_closed_in_mode && WindowWanted()) OpenWindow();
  PumpEvents(0);
}

bool DisplayWindowOpen() { return WindowExists(); }
bool DisplaySdlStarted() { return g_sdl_started; }
int ScreenshotsWritten() { return g_screenshots; }

void WindowSizeForMode(int w, int h, int& window_w, int& window_h) {
  if (w <= 0 || h <= 0) {
    window_w = 640;
    window_h = 480;
    return;
  }
  // Modes narrower than 640 are doubled, and the height always follows the width at 4:3: 320 × 200
  // gives 640 × 480, 1024 × 768 gives 1024 × 768.
  window_w = w < 640 ? 2 * w : w;
  window_h = window_w * 3 / 4;
}

#ifdef PLOTKIT_HAVE_SDL
uint8_t DosShiftFlags(int mod) {
  uint8_t f = 0;
  if (mod & KMOD_RSHIFT) f |= KEY_FLAG_RIGHT_SHIFT;
  if (mod & KMOD_LSHIFT) f |= KEY_FLAG_LEFT_SHIFT;
  if (mod & KMOD_CTRL) f |= KEY_FLAG_CTRL;
  if (mod & KMOD_ALT) f |= KEY_FLAG_ALT;
  if (mod & KMOD_NUM) f |= KEY_FLAG_NUM_LOCK;
  if (mod & KMOD_CAPS) f |= KEY_FLAG_CAPS_LOCK;
  return f;
}

namespace {

DosKey Codes(uint8_t flags, int first, int second = -1) {
  DosKey k;
  k.flags = flags;
  k.codes[0] = first;
  k.count = 1;
  if (second >= 0) {
    k.codes[1] = second;
    k.count = 2;
  }
  return k;
}

// The scan codes of the grey keys, and of the keypad keys without Num Lock.
struct ScanRow {
  int sym;
  int scan;
};
constexpr ScanRow kGreyKeys[] = {
    {SDLK_UP, 72},   {SDLK_DOWN, 80}, {SDLK_LEFT, 75},   {SDLK_RIGHT, 77},    {SDLK_HOME, 71},
    {SDLK_END, 79},  {SDLK_PAGEUP, 73}, {SDLK_PAGEDOWN, 81}, {SDLK_INSERT, 82}, {SDLK_DELETE, 83},
};
constexpr ScanRow kKeypadKeys[] = {
    {SDLK_KP_7, 71}, {SDLK_KP_8, 72}, {SDLK_KP_9, 73}, {SDLK_KP_4, 75}, {SDLK_KP_5, 76},      {SDLK_KP_6, 77},
    {SDLK_KP_1, 79}, {SDLK_KP_2, 80}, {SDLK_KP_3, 81}, {SDLK_KP_0, 82}, {SDLK_KP_PERIOD, 83},
};

}  // namespace

DosKey DosKeyForSdlKey(int sym, int mod) {
  const uint8_t flags = DosShiftFlags(mod);
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Codes(flags, KEY_ENTER);
    case SDLK_ESCAPE:
      return Codes(flags, KEY_ESC);
    case SDLK_BACKSPACE:
      return Codes(flags, 8);
    case SDLK_TAB:
      return Codes(flags, 9);
    case SDLK_F5:  // stands for Shift-Enter
      return Codes(uint8_t(flags | KEY_FLAG_LEFT_SHIFT), KEY_ENTER);
    default:
      break;
  }
  for (const ScanRow& r : kGreyKeys)
    if (r.sym == sym) return Codes(flags, 224, ctrl ? CtrlCursorScanCode(r.scan) : r.scan);
  // F1 gives 0 then 59, and F10 gives 0 then 68.
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return Codes(flags, 0, 59 + (sym - SDLK_F1));
  for (const ScanRow& r : kKeypadKeys)
    if (r.sym == sym) {
      // With Num Lock on, the keypad key sends no codes itself; its digit or point comes with the
      // text event instead.
      if (mod & KMOD_NUM) {
        DosKey k;
        k.flags = flags;
        k.from_text = true;
        return k;
      }
      return Codes(flags, 0, r.scan);
    }
  // Ctrl-A to Ctrl-Z give codes 1 to 26. Ctrl-C gives no code but sets the interrupt.
  if (ctrl && sym >= 'a' && sym <= 'z') {
    if (sym == 'c') {
      DosKey k;
      k.flags = flags;
      k.interrupt = true;
      return k;
    }
    return Codes(flags, sym - 'a' + 1);
  }
  DosKey k;
  k.flags = flags;
  // Characters come as typed (keyboard layout, Shift) with the text event.
  k.from_text = sym >= 32 && sym < 127;
  // Keys above 127 that are characters rather than scancode keys also wait for their text event.
  if (!k.from_text && sym > 127 && !(sym & SDLK_SCANCODE_MASK)) k.from_text = true;
  return k;
}

// Decodes one byte, or a two-byte UTF-8 sequence: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 233. Longer
// sequences leave code at -1, and the key is dropped by the range check below.
DosKey DosKeyForText(const char* utf8, uint8_t flags) {
  DosKey k;
  k.flags = flags;
  if (utf8 == nullptr || utf8[0] == '\0') return k;
  const unsigned char b0 = (unsigned char)utf8[0];
  int code = -1;
  if (b0 < 0x80) {
    code = b0;
  } else if ((b0 & 0xe0) == 0xc0 && ((unsigned char)utf8[1] & 0xc0) == 0x80) {
    code = ((b0 & 0x1f) << 6) | ((unsigned char)utf8[1] & 0x3f);
  }
  if (code < 32 || code > 255 || code == 127) return k;
  return Codes(flags, code);
}
#endif
