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
