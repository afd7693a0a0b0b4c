// A PNG picture (a screen the presenter wrote) read back by libpng as 8-bit
// RGB.  Header-only: the tests that include it link PLOTKIT, which brings
// libpng.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  bool ok = false;
  std::array<int, 3> At(int x, int y) const {
    const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
    return {px[i], px[i + 1], px[i + 2]};
  }
};

inline Rgb ReadPng(const std::string& path) {
  Rgb r;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return r;
  image.format = PNG_FORMAT_RGB;
  r.w = int(image.width);
  r.h = int(image.height);
  r.px.resize(PNG_IMAGE_SIZE(image));
  r.ok = png_image_finish_read(&image, nullptr, r.px.data(), 0, nullptr) != 0;
  return r;
}
