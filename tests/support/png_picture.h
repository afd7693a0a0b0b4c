// Screen pictures (PNG files) read back as 8-bit RGB, for the display tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct RgbPicture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // rows from the top, red, green, blue per pixel
  bool ok = false;          // false when the file could not be read
  std::array<int, 3> At(int x, int y) const {
    const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
    return {px[i], px[i + 1], px[i + 2]};
  }
};

RgbPicture ReadPngPicture(const std::string& path);
