// Reading numbers at the start of a piece of text, as the side-file and
// header-card readers need: leading blanks skipped, then an optional sign
// and digits (or a decimal number), the rest of the text ignored.  Unlike
// atoi and atof they tell "no number" apart from zero and never overflow.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include <optional>
#include <string_view>

// The leading integer of `s` (white space, an optional sign, digits).
// Empty when no digit follows.  Values beyond +-1e18 are held at that bound,
// so a caller's range test always sees them as out of range.
std::optional<int64_t> ScanLeadingInteger(std::string_view s);

// The leading decimal number of `s` as strtod reads it (white space first).
// Empty when there is none or it is not finite.  `used` (when given)
// receives the number of characters read, white space included.
std::optional<double> ScanLeadingNumber(std::string_view s, size_t* used = nullptr);

// The leading integer of `s` when it fits in an int.  `out_of_range` (when
// given) tells a number too large from no number at all.
std::optional<int> ScanLeadingInt(std::string_view s, bool* out_of_range = nullptr);

// A whole word of a side file (a value of an XYZ, XYZP or MRK file) read
// as a number: the word must be a number throughout, written in decimals
// (an optional sign, digits with an optional point, an optional exponent),
// and finite.  Empty for anything else: "nan", "inf", "1e309", "abc", "2,5".
std::optional<double> ScanFiniteWord(std::string_view word);
// A whole word read as a whole number from `lo` to `hi` (an optional sign
// and digits only).  Empty for anything else: "20.9", "20abc", "1e3".
std::optional<int64_t> ScanWholeWord(std::string_view word, int64_t lo, int64_t hi);

// ---------------------------------------------------------------- header text lines
// The viewer's reading of the "KEY = value" text headers (HD and .rad
// files): lines without their trailing carriage returns, each cut to
// `limit` characters (the rest of a long line is dropped, not read as a
// further line).

constexpr size_t kHeaderLineLimit = 79;
bool ReadHeaderLine(FILE* fp, std::string& line, size_t limit = kHeaderLineLimit);
// Lines the header readers pass over: empty, one blank, starting with two
// blanks, or starting with "/*".
bool IsSkippedHeaderLine(const std::string& line);
// The words of a line split at any of `seps` (empty words dropped).
std::vector<std::string> SplitHeaderWords(const std::string& line, const char* seps);
// A header value as a whole number held inside int (strtod, then clamped;
// 0 for a value that is not finite).
int HeaderIntValue(const char* text);
// A header value as strtoll reads it, and the same held inside int.
int64_t HeaderLongValue(const char* text);
int64_t HeaderLongValueInInt(const char* text);
// Appends `text` to `out` while `out` holds fewer than `max` characters.
void AppendLimited(std::string& out, std::string_view text, size_t max);
