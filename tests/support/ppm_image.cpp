#include "ppm_image.h"

#include <cctype>

bool ParsePpm(const std::string& bytes, PpmImage* image) {
  size_t at = 0;
  auto token = [&]() {
    std::string t;
    while (at < bytes.size()) {
      const char c = bytes[at];
      if (c == '#' && t.empty()) {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!t.empty()) break;
        ++at;
      } else {
        t += c;
        ++at;
      }
    }
    return t;
  };
  auto number = [&](int* out) {
    const std::string t = token();
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = std::stoi(t);
    return true;
  };
  int maxval = 0;
  if (token() != "P6" || !number(&image->w) || !number(&image->h) || !number(&maxval) || maxval != 255) return false;
  ++at;  // the one white-space byte before the samples
  const size_t need = size_t(image->w) * size_t(image->h) * 3;
  if (at > bytes.size() || bytes.size() - at < need) return false;
  image->rgb.assign(bytes.begin() + long(at), bytes.begin() + long(at + need));
  return true;
}
