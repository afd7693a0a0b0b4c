// Binary PPM pictures ("P6", maximum 255) as netpbm and ImageMagick write
// them, for checks that decode images with those tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PpmImage {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // w x h RGB triples, the top line first
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3]; }
};

// Reads a P6 picture of maximum 255 (comment lines allowed in the header);
// false for anything else or a picture shorter than its size says.
bool ParsePpm(const std::string& bytes, PpmImage* image);

// A binary grey ("P5") or colour ("P6") picture of maximum 255, as
// Ghostscript's pgmraw and ppmraw devices write them.
struct PnmImage {
  int w = 0, h = 0, channels = 1;  // 1: grey, 3: RGB
  std::vector<uint8_t> data;       // w x h pixels of `channels` bytes, the top line first
  // The grey value, or the red of RGB.
  int At(int x, int y) const { return data[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)]; }
};

// Reads a P5 or P6 picture of maximum 255; false for anything else or a
// picture shorter than its size says.
bool ParsePnm(const std::string& bytes, PnmImage* image);
