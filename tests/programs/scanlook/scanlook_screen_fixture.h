// What the viewer tests share: the colours the data palette gives palette
// indexes on the screenshots, and their pixels as packed colours.
#pragma once

#include <cstdint>

#include "png_picture.h"

// Colour of a palette index under the data palette (6-bit registers).
inline uint32_t DataColour(int index) {
  static const int bright[7][3] = {{85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85},
                                   {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  auto spread = [](int c8) {
    const int c = c8 >> 2;
    return uint32_t((c << 2) | (c >> 4));
  };
  if (index < 249) return spread(index) << 16 | spread(index) << 8 | spread(index);
  const int* b = bright[index - 249];
  return spread(b[0]) << 16 | spread(b[1]) << 8 | spread(b[2]);
}


// A picture's pixel as 0xRRGGBB.
inline uint32_t Packed(const RgbPicture& pic, int x, int y) {
  const std::array<int, 3> c = pic.At(x, y);
  return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2]);
}
