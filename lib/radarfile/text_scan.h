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

// The refusal of a number word, the same for every text that states one (a
// side file, a header text, a command line): "<where>: the <what> <word>
// <reason>", without a closing full stop.  The word is shown as written,
// an empty one as "" and bytes below 0x20 (a tab aside) or 0x7F as \xNN.
std::string NumberFaultText(std::string_view where, std::string_view what, std::string_view word,
                            std::string_view reason);
// The first blank-delimited word of `text` (blanks and tabs before it
// passed over); empty when there is none.
std::string_view FirstWord(std::string_view text);

// ---------------------------------------------------------------- numbers of header texts
// A number a "KEY = value" text header states (an HD file, a .rad file)
// that is no finite number: its line (counted from 1), the key and the
// word as written.  The readers keep such a value out of the record (the
// field keeps what it had) and list the fault for the caller to name.
struct HeaderNumberFault {
  long line = 0;
  std::string key;
  std::string word;
};
// The number a header value states: its first word read as a side file's
// number is (a finite decimal number written whole), or with `leading` the
// finite number the word starts with (an antenna name "250MHz").  Empty for
// anything else, which is added to `faults` (when given) under `line` and
// `key`.
std::optional<double> ReadHeaderNumber(std::string_view value, long line, std::string_view key,
                                       std::vector<HeaderNumberFault>* faults, bool leading = false);
// "LINE.HD line 7: the TOTAL TIME WINDOW nan is no finite number"
// (without a closing full stop).
std::string HeaderNumberFaultText(const std::string& filename, const HeaderNumberFault& fault);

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
// Appends `text` to `out` while `out` holds fewer than `max` characters.
void AppendLimited(std::string& out, std::string_view text, size_t max);
