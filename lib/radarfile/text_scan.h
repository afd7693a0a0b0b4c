// Reading numbers at the start of a piece of text, as the side-file and
// header-card readers need: leading blanks skipped, then an optional sign
// and digits (or a decimal number), the rest of the text ignored.  Unlike
// atoi and atof they tell "no number" apart from zero and never overflow.
#pragma once

#include <cstdint>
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
