// A small program the display tests run as a child process.  Its arguments
// are steps, done in order:
//   open N     init_graphics(N, "CRT")
//   fill C     every pixel of the screen in colour C (clear_viewport, then
//              a filled rectangle)
//   picture    the window test's picture: pixel (x, y) from the top has
//              index (x + 3y) & 255, palette entry i is (i, 255 - i, 4i)
//   key        ReadKey; prints "key: CODE/FLAGS" (flags in hex)
//   keys       ReadKey until Esc or the end of input, printing each code
//   line       ReadLineInput; prints "line: TEXT" or "line end"
//   poll       KeyAvailable; prints "poll: 0|1"
//   batch      batch mode on
//   close      close_graphics
//   state      prints "window: W sdl: S shots: N"
//   ready      prints "ready" (the window test waits for it)
//   built      prints "sdl-built: 1" when the library has the window, else 0
//   viewport X0 X1 Y0 Y1   that viewport, with a window of 0..100 both ways
//   frame      frame()
//   reserve K X0 X1 Y0 Y1  pk_reserve(K, ...) in the window in force
//   clear      clear_viewport
//   label X Y TEXT         label(X, Y, TEXT)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pk_present.h"
#include "platform.h"
#include "plotkit.h"
#include "vdev.h"

namespace {

void PrintKey(int k) {
  std::printf("key: %d/%02X\n", k, unsigned(KeyShiftState()));
  std::fflush(stdout);
}

void Fill(int colour) {
  pen(colour);
  clear_viewport();
  window(0, 1, 0, 1);
  fill();
  rectangle(0, 0, 1, 1);
  unfill();
  VideoDevice& d = VDev();
  // Every pixel, whatever the rectangle's edges.
  if (d.format == VideoPixelFormat::Index8) std::fill(d.framebuffer.begin(), d.framebuffer.end(), uint8_t(colour));
  VDevTouch();
}

void Picture() {
  unsigned char rgb[768];
  for (int i = 0; i < 256; ++i) {
    rgb[i * 3] = (unsigned char)i;
    rgb[i * 3 + 1] = (unsigned char)(255 - i);
    rgb[i * 3 + 2] = (unsigned char)(4 * i);
  }
  set_palette(rgb);
  VideoDevice& d = VDev();
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) d.framebuffer[size_t(y) * size_t(d.width) + size_t(x)] = uint8_t(x + 3 * y);
  VDevTouch();
}

}  // namespace

// In the sanitizer build: what the system's display libraries keep for the
// life of the process (D-Bus, X11, SDL's video start-up) is not ours to
// free; leaks of the suite's own code are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libSDL2\nleak:libxcb\nleak:libGLX\nleak:libEGL\n"
         "leak:libGL\nleak:swrast_dri\nleak:libLLVM\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "open" && i + 1 < argc) {
      std::printf("mode: %d\n", init_graphics(std::atoi(argv[++i]), "CRT"));
    } else if (step == "fill" && i + 1 < argc) {
      Fill(std::atoi(argv[++i]));
    } else if (step == "picture") {
      Picture();
    } else if (step == "key") {
      PrintKey(ReadKey());
    } else if (step == "keys") {
      for (;;) {
        const int k = ReadKey();
        PrintKey(k);
        if (k == KEY_ESC || k == KEY_END_OF_INPUT) break;
      }
    } else if (step == "line") {
      std::string line;
      if (ReadLineInput(line))
        std::printf("line: %s\n", line.c_str());
      else
        std::printf("line end\n");
    } else if (step == "poll") {
      std::printf("poll: %d\n", KeyAvailable() ? 1 : 0);
    } else if (step == "batch") {
      SetBatchMode(true);
    } else if (step == "close") {
      close_graphics();
    } else if (step == "state") {
      std::printf("window: %d sdl: %d shots: %d\n", DisplayWindowOpen() ? 1 : 0, DisplaySdlStarted() ? 1 : 0,
                  ScreenshotsWritten());
    } else if (step == "built") {
#ifdef PLOTKIT_HAVE_SDL
      std::printf("sdl-built: 1\n");
#else
      std::printf("sdl-built: 0\n");
#endif
    } else if (step == "viewport" && i + 4 < argc) {
      const double x0 = std::atof(argv[i + 1]), x1 = std::atof(argv[i + 2]);
      const double y0 = std::atof(argv[i + 3]), y1 = std::atof(argv[i + 4]);
      i += 4;
      viewport(x0, x1, y0, y1);
      window(0, 100, 0, 100);
    } else if (step == "frame") {
      frame();
    } else if (step == "reserve" && i + 5 < argc) {
      pk_reserve(std::atoi(argv[i + 1]), std::atof(argv[i + 2]), std::atof(argv[i + 3]), std::atof(argv[i + 4]),
                 std::atof(argv[i + 5]));
      i += 5;
    } else if (step == "clear") {
      clear_viewport();
    } else if (step == "label" && i + 3 < argc) {
      label(std::atof(argv[i + 1]), std::atof(argv[i + 2]), argv[i + 3]);
      i += 3;
    } else if (step == "ready") {
      std::printf("ready\n");
    } else {
      std::fprintf(stderr, "pkprobe: unknown step %s\n", step.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
  return 0;
}
