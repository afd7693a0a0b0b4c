/*
 * Reads binary netpbm pictures token by token, skipping white space and '#' comments in the
 * header, then copies exactly w × h × channels sample bytes.
 */
#include "ppm_image.h"

#include <cctype>

bool ParsePnm(const std::string& bytes, PnmImage* image) {
  size_t at = 0;
  auto token = [&]() {
    std::string t;
    while (at < bytes.size()) {
      const char c = bytes[at];
      // '#' starts a comment only at the start of a token.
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
    // At most 9 digits, so std::stoi cannot overflow an int.
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = std::stoi(t);
    return true;
  };
  int maxval = 0;
  const std::string magic = token();
  if (magic != "P5" && magic != "P6") return false;
  image->channels = magic == "P6" ? 3 : 1;
  if (!number(&image->w) || !number(&image->h) || !number(&maxval) || maxval != 255) return false;
  ++at;  // the one white-space byte before the samples
  const size_t need = size_t(image->w) * size_t(image->h) * size_t(image->channels);
  // Example: a 2 × 2 P6 needs 12 bytes after the header; `at` passes the end when the header ends
  // the file.
  if (at > bytes.size() || bytes.size() - at < need) return false;
  image->data.assign(bytes.begin() + long(at), bytes.begin() + long(at + need));
  return true;
}

bool ParsePpm(const std::string& bytes, PnmImage* image) { return ParsePnm(bytes, image) && image->channels == 3; }
