// Speed of showing a full screen: put_image of a 1024 × 768 image in mode
// 261 followed by a refresh, frame after frame.  Headless the refresh is the
// conversion of the framebuffer through the colour registers (what every
// window refresh and screenshot starts with); with --window it is the
// window's refresh (run under a display, e.g. Xvfb).  Prints frames per
// second; display_bench.py runs it beside matplotlib.
//
// Usage: display_bench [frames] [--window]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pk_present.h"
#include "plotkit.h"
#include "vdev.h"

int main(int argc, char** argv) {
  int frames = 200;
  bool windowed = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0)
      windowed = true;
    else
      frames = std::max(1, std::atoi(argv[i]));
  }
  constexpr int kW = 1024, kH = 768;
  if (init_graphics(261, "CRT") != 261) return 2;
  unsigned char palette[768];
  for (int i = 0; i < 256; ++i) {
    palette[i * 3] = (unsigned char)i;
    palette[i * 3 + 1] = (unsigned char)(255 - i);
    palette[i * 3 + 2] = (unsigned char)(i * 5);
  }
  set_palette(palette);
  // Frames differ: each starts one column further into a wider image.
  const int kSpan = kW + 256;
  std::vector<unsigned char> image(size_t(kSpan) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kSpan; ++x) image[size_t(y) * kSpan + size_t(x)] = (unsigned char)((x * 7 + y * 3) ^ (x >> 3));
  std::vector<unsigned char*> rows(kH);
  std::vector<uint32_t> converted(size_t(kW) * kH);
  if (windowed) {
    PresentScreenNow();
    if (!DisplayWindowOpen()) {
      std::fprintf(stderr, "display_bench: no window\n");
      return 2;
    }
  }
  const auto t0 = std::chrono::steady_clock::now();
  uint64_t check = 0;
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < kH; ++y) rows[size_t(y)] = &image[size_t(y) * kSpan + size_t(f % 256)];
    put_image(rows.data(), 0, kW, 0, kH);
    if (windowed) {
      PresentScreenNow();
    } else {
      VDevFrameXrgb32(converted.data(), kW);
      check += converted[size_t(f) % converted.size()];
    }
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("frames %d\nseconds %.4f\nfps %.1f\nchecksum %llu\n", frames, s, frames / s, (unsigned long long)check);
  close_graphics();
  return 0;
}
