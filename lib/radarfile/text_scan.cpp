#include "text_scan.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {
constexpr int64_t kIntegerBound = 1000000000000000000LL;
}

std::optional<int64_t> ScanLeadingInteger(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Held at the bound before the step that would pass it, so the
    // product never leaves the 64-bit range however many digits follow.
    int digit = s[i] - '0';
    v = v > (kIntegerBound - digit) / 10 ? kIntegerBound : v * 10 + digit;
  }
  return negative ? -v : v;
}

std::optional<double> ScanLeadingNumber(std::string_view s, size_t* used) {
  std::string copy(s);
  char* end = nullptr;
  double v = std::strtod(copy.c_str(), &end);
  if (used != nullptr) *used = size_t(end - copy.c_str());
  if (end == copy.c_str() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> ScanLeadingInt(std::string_view s, bool* out_of_range) {
  std::optional<int64_t> v = ScanLeadingInteger(s);
  bool too_large = v && (*v > INT_MAX || *v < INT_MIN);
  if (out_of_range != nullptr) *out_of_range = too_large;
  if (!v || too_large) return std::nullopt;
  return int(*v);
}
