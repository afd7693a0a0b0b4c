// Binary netpbm pictures ("P5" grey, "P6" colour, maximum 255) as Ghostscript,
// netpbm and ImageMagick write them, for checks that decode images with those tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A binary grey ("P5") or colour ("P6") picture of maximum 255, as
// Ghostscript's pgmraw and ppmraw devices, netpbm and ImageMagick write them.
struct PnmImage {
  int w = 0, h = 0, channels = 1;  // 1: grey, 3: RGB
  std::vector<uint8_t> data;       // w x h pixels of `channels` bytes, the top line first
  // The pixel's bytes (grey, or red, green, blue).
  const uint8_t* Pixel(int x, int y) const { return &data[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)]; }
  // The grey value, or the red of RGB.
  int At(int x, int y) const { return *Pixel(x, y); }
};

// Reads a P5 or P6 picture of maximum 255 (comment lines allowed in the
// header); false for anything else or a picture shorter than its size says.
bool ParsePnm(const std::string& bytes, PnmImage* image);
// The same for a P6 (colour) picture only.
bool ParsePpm(const std::string& bytes, PnmImage* image);
