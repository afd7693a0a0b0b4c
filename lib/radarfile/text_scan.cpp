/*
 * Reads numbers and words out of side-file values and "KEY = value" header texts, and words the
 * message for a number that cannot be read. ScanLeadingInteger is the base of ScanWholeWord and
 * ScanLeadingInt. ScanLeadingNumber (strtod) is the base of ScanFiniteWord, and through it of
 * ReadHeaderNumber. ReadHeaderNumber reads only the FirstWord of a value and records each failure
 * as a HeaderNumberFault, which HeaderNumberFaultText later turns into text through
 * NumberFaultText. The header-line helpers read, skip, split and cap lines; no state is shared
 * between calls.
 */
#include "text_scan.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform.h"

namespace {
// Well below the 64-bit limit, so the held value can be negated and multiplied by ten-plus-digit
// tests without overflow.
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
    // Example: at v = 1e17 a digit 0 gives exactly 1e18; a further digit 5 compares against (1e18
    // - 5) / 10 = 99999999999999999, which v exceeds, so v stays 1e18.
    v = v > (kIntegerBound - digit) / 10 ? kIntegerBound : v * 10 + digit;
  }
  // Negation cannot overflow, since v never exceeds 1e18.
  return negative ? -v : v;
}

std::optional<double> ScanLeadingNumber(std::string_view s, size_t* used) {
  // strtod needs a terminating NUL, which a string_view need not end with.
  std::string copy(s);
  char* end = nullptr;
  double v = std::strtod(copy.c_str(), &end);
  // Set even on failure: 0 when nothing was read.
  if (used != nullptr) *used = size_t(end - copy.c_str());
  if (end == copy.c_str() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> ScanFiniteWord(std::string_view word) {
  // Letters are refused here, so strtod's "inf", "nan" and hexadecimal forms never reach it;
  // "1e309" passes but is refused as infinite.
  if (word.empty() || word.find_first_not_of("0123456789+-.eE") != std::string_view::npos) return std::nullopt;
  size_t used = 0;
  const std::optional<double> v = ScanLeadingNumber(word, &used);
  // "1.2.3" fails here: strtod stops after "1.2", so used is 3, not 5.
  if (!v || used != word.size()) return std::nullopt;
  return v;
}

std::optional<int64_t> ScanWholeWord(std::string_view word, int64_t lo, int64_t hi) {
  const size_t digits = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  // Leading blanks and a bare sign fail here, unlike in ScanLeadingInteger.
  if (word.size() <= digits || word.find_first_not_of("0123456789", digits) != std::string_view::npos)
    return std::nullopt;
  const std::optional<int64_t> v = ScanLeadingInteger(word);
  // A value held at 1e18 is refused whenever hi is below that bound.
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

std::string NumberFaultText(std::string_view where, std::string_view what, std::string_view word,
                            std::string_view reason) {
  std::string shown;
  if (word.empty()) shown = "\"\"";
  for (const char c : word) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\t') || b == 0x7F)
      shown += FormatText("\\x%02X", unsigned(b));
    else
      shown.push_back(c);
  }
  std::string text(where);
  text.append(": the ").append(what).append(" ").append(shown).append(" ").append(reason);
  return text;
}

std::optional<double> ReadHeaderNumber(std::string_view value, long line, std::string_view key,
                                       std::vector<HeaderNumberFault>* faults, bool leading) {
  const std::string_view word = FirstWord(value);
  const std::optional<double> v = leading ? ScanLeadingNumber(word) : ScanFiniteWord(word);
  if (!v && faults != nullptr) faults->push_back(HeaderNumberFault{line, std::string(key), std::string(word)});
  return v;
}

std::string HeaderNumberFaultText(const std::string& filename, const HeaderNumberFault& fault) {
  return NumberFaultText(filename + " line " + std::to_string(fault.line), fault.key, fault.word,
                         "is no finite number");
}

std::string_view FirstWord(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_first_of(" \t", start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::optional<int> ScanLeadingInt(std::string_view s, bool* out_of_range) {
  std::optional<int64_t> v = ScanLeadingInteger(s);
  bool too_large = v && (*v > INT_MAX || *v < INT_MIN);
  // False both for a fitting number and for no number at all.
  if (out_of_range != nullptr) *out_of_range = too_large;
  if (!v || too_large) return std::nullopt;
  return int(*v);
}

bool ReadHeaderLine(FILE* fp, std::string& line, size_t limit) {
  if (!ReadTextLine(fp, line)) return false;
  while (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > limit) line.resize(limit);
  return true;
}

bool IsSkippedHeaderLine(const std::string& line) {
  // compare on a shorter line compares only what exists, so "/" alone is not skipped.
  return line.empty() || line == " " || line.compare(0, 2, "  ") == 0 || line.compare(0, 2, "/*") == 0;
}

std::vector<std::string> SplitHeaderWords(const std::string& line, const char* seps) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    // A NUL byte in the line matches the terminator of seps, so it also splits words.
    if (std::strchr(seps, c) != nullptr) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

void AppendLimited(std::string& out, std::string_view text, size_t max) {
  if (out.size() >= max) return;
  // Example: out of length 5, max 8 and text "abcdef" append "abc".
  out.append(text.substr(0, max - out.size()));
}
