// The keyword command-file engine.
#include "cmd_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cmath>

#include "cmd_frame.h"

namespace {

// The six characters the C locale counts as white space, tested directly so the result does not
// depend on the locale in force.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips white space and reads an optional sign; returns the position after it.
size_t SkipSpaceAndSign(std::string_view v, bool& negative) {
  // Only one sign is taken. A second sign stays at the returned position, which is what
  // CmdValueHasExtraSign looks for.
  size_t i = 0;
  while (i < v.size() && IsSpace(v[i])) ++i;
  negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) {
    negative = v[i] == '-';
    ++i;
  }
  return i;
}

// The text between the first double quote and the next one (to the end of
// the value when the closing quote is missing); `closed` tells which.
std::string_view QuotedText(std::string_view v, bool& closed) {
  // With no quote at all, the result is an empty view and `closed` is false. With only an opening
  // quote, the rest of the value is returned: for `"abc`, the result is abc with closed false.
  size_t q1 = v.find('"');
  if (q1 == std::string_view::npos) {
    closed = false;
    return {};
  }
  size_t q2 = v.find('"', q1 + 1);
  closed = q2 != std::string_view::npos;
  return v.substr(q1 + 1, closed ? q2 - q1 - 1 : std::string_view::npos);
}

}  // namespace

// Reads the leading digits only and stops at the first other character. For example, "12abc" gives
// 12 and "abc" gives 0. Values beyond the int range saturate rather than wrap.
int ParseCmdInt(std::string_view v) {
  bool negative = false;
  size_t i = SkipSpaceAndSign(v, negative);
  int64_t value = 0;
  bool saturated = false;
  for (; i < v.size() && IsDigit(v[i]); ++i) {
    if (saturated) continue;
    value = value * 10 + (v[i] - '0');
    // The limit is INT_MAX + 1 so that "-2147483648" is not saturated. It negates to exactly
    // INT_MIN and passes the later checks. "2147483648" also gets past here, but is caught as
    // above INT_MAX and gives INT_MAX. Once saturated, further digits are skipped, so the int64
    // never overflows.
    if (value > int64_t(INT_MAX) + 1) saturated = true;
  }
  if (negative) value = -value;
  if (saturated || value > INT_MAX) return negative ? INT_MIN : INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return int(value);
}

// Scans the longest prefix of the form digits[.digits][e[sign]digits]; at least one mantissa digit
// is needed. The exponent counts only when a digit follows it. So "1.5e3x" gives 1500, "1e" gives
// 1, ".5" gives 0.5, and "." gives 0. The sign is applied at the end because from_chars starts
// after it.
double ParseCmdReal(std::string_view v) {
  bool negative = false;
  size_t start = SkipSpaceAndSign(v, negative);
  size_t i = start;
  size_t digits = 0;
  while (i < v.size() && IsDigit(v[i])) ++i, ++digits;
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && IsDigit(v[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  size_t end = i;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    size_t j = i + 1;
    if (j < v.size() && (v[j] == '+' || v[j] == '-')) ++j;
    if (j < v.size() && IsDigit(v[j])) {
      while (j < v.size() && IsDigit(v[j])) ++j;
      end = j;
    }
  }
  double value = 0.0;
  // from_chars is handed exactly the scanned span. A result that stops short of `end` therefore
  // means the span was not fully read, and it is treated as 0 below.
  auto [ptr, ec] = std::from_chars(v.data() + start, v.data() + end, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Overflow saturates at the largest finite value; underflow gives 0.
    size_t e = v.substr(start, end - start).find_first_of("eE");
    // Which way the range was left is judged by the exponent's sign. "1e400" gives DBL_MAX and
    // "1e-400" gives 0. A span with no exponent can only overflow. Reading one past the 'e' is
    // within the span, because the exponent is kept only when a digit follows it.
    bool big = e == std::string_view::npos || v[start + e + 1] != '-';
    value = big ? DBL_MAX : 0.0;
  } else if (ec != std::errc() || ptr != v.data() + end) {
    value = 0.0;
  }
  return negative ? -value : value;
}

// Unquoted values are numbers: any nonzero integer gives 1. Quoted values give 1 when TRUE appears
// anywhere in the text, in any case. An unclosed quote gives 0.
int ParseCmdBool(std::string_view v) {
  if (v.find('"') == std::string_view::npos) return ParseCmdInt(v) != 0 ? 1 : 0;
  bool closed = false;
  std::string_view text = QuotedText(v, closed);
  if (!closed) return 0;
  return UpperCopy(text).find("TRUE") != std::string::npos ? 1 : 0;
}

// With an unclosed quote, `out` is left untouched and false is returned. Text outside the first
// pair of quotes is dropped.
bool ParseCmdString(std::string_view v, std::string& out, bool upper) {
  bool closed = false;
  std::string_view text = QuotedText(v, closed);
  if (!closed) return false;
  out = upper ? UpperCopy(text) : std::string(text);
  return true;
}

// A quoted value changes the setting only when its text holds INVALID_VALUE, matched as written
// without upper-casing. Any other quoted text leaves the setting as it was.
void ParseCmdRealOrInvalid(std::string_view v, double& setting) {
  if (v.find('"') == std::string_view::npos) {
    setting = ParseCmdReal(v);
    return;
  }
  bool closed = false;
  if (QuotedText(v, closed).find("INVALID_VALUE") != std::string_view::npos) setting = INVALID_VALUE;
}

// A ';' is cut only when the value has a closed pair of quotes and the first ';' lies outside that
// first pair. So `"x" ;note` becomes `"x" `. A value without quotes keeps its ';' text, and the
// number readers above stop before it anyway.
void CutCmdComment(std::string& value) {
  size_t semi = value.find(';');
  if (semi == std::string::npos) return;
  size_t q1 = value.find('"');
  if (q1 == std::string::npos) return;
  size_t q2 = value.find('"', q1 + 1);
  if (q2 == std::string::npos) return;
  if (semi < q1 || semi > q2) value.erase(semi);
}

// Only the space character separates items; tabs stay inside an item. Runs of spaces give no empty
// items, so "a  b" gives a and b.
std::vector<std::string> SplitCmdItems(std::string_view line) {
  std::vector<std::string> items;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) items.emplace_back(line.substr(start, i - start));
  }
  return items;
}

namespace {

// Opens one form of a command file's name.  A name that is there but is not
// a regular file is not opened (opening a FIFO waits for a writer that may
// never come); `taken` then ends the search at that name.
FILE* OpenCmdForm(const std::string& name, bool& taken) {
  taken = PathExists(name) && !IsRegularFile(name);
  return taken ? nullptr : OpenFile(name, "r");
}

}  // namespace

// Forms are tried in order, and the first that opens, or that is taken by a non-regular file, ends
// the search. For "job" the order is job, job., job.cmd. For "job.txt" it is job.txt, then
// job.cmd. `name` is left holding the last form tried, so the caller can name it.
FILE* OpenCmdFile(std::string& name) {
  bool taken = false;
  if (FILE* fp = OpenCmdForm(name, taken); fp != nullptr || taken) return fp;
  if (FirstDotOfLastComponent(name) == std::string::npos) {
    name += ".";
    if (FILE* fp = OpenCmdForm(name, taken); fp != nullptr || taken) return fp;
    name += "cmd";
    return OpenCmdForm(name, taken);
  }
  name = ReplaceExtension(name, ".cmd");
  return OpenCmdForm(name, taken);
}

// The split is at the first '=', so the value itself may hold further '=' signs. The keyword is
// lower-cased here because FindCmdKeyword lower-cases only the table's names. A line without '='
// returns false and leaves both outputs as they were.
bool SplitCmdSetting(std::string_view line, std::string& keyword, std::string& value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  keyword = std::string(line.substr(0, eq));
  TrimPrintable(keyword);
  for (char& c : keyword) c = char(std::tolower((unsigned char)c));
  value = std::string(line.substr(eq + 1));
  CutCmdComment(value);
  TrimStr(value);
  return true;
}

namespace {

// A number starts here: blanks, an optional sign, then a digit (or, for a
// real, a point and a digit).
bool StartsWithNumber(std::string_view v, bool real) {
  bool negative = false;
  size_t i = SkipSpaceAndSign(v, negative);
  if (i < v.size() && IsDigit(v[i])) return true;
  return real && i + 1 < v.size() && v[i] == '.' && IsDigit(v[i + 1]);
}

bool HasClosedQuotes(std::string_view v) {
  bool closed = false;
  QuotedText(v, closed);
  return closed;
}

}  // namespace

// kRealList is always readable here because its items are checked one by one later, by
// ReadCmdRealList. Bool and real-or-invalid values are judged by their quotes when they have any,
// and otherwise as numbers.
bool CmdValueReadable(std::string_view value, CmdValueKind kind) {
  switch (kind) {
    case CmdValueKind::kAny:
    case CmdValueKind::kRealList: return true;
    case CmdValueKind::kInt: return StartsWithNumber(value, false);
    case CmdValueKind::kReal: return StartsWithNumber(value, true);
    case CmdValueKind::kBool:
      return value.find('"') != std::string_view::npos ? HasClosedQuotes(value) : StartsWithNumber(value, false);
    case CmdValueKind::kString: return HasClosedQuotes(value);
    case CmdValueKind::kRealOrInvalid:
      return value.find('"') != std::string_view::npos ? HasClosedQuotes(value) : StartsWithNumber(value, true);
  }
  // Reached only for a kind outside the listed values; such a kind counts as readable.
  return true;
}

namespace {

// The integer a kInt value holds, false when its digits go beyond the int
// range.
bool CmdIntValue(std::string_view v, int64_t& out) {
  // Unlike ParseCmdInt, this refuses instead of saturating. "2147483648" gives false, while
  // "-2147483648" gives true with INT_MIN.
  bool negative = false;
  size_t i = SkipSpaceAndSign(v, negative);
  int64_t value = 0;
  for (; i < v.size() && IsDigit(v[i]); ++i) {
    value = value * 10 + (v[i] - '0');
    if (value > int64_t(INT_MAX) + 1) return false;
  }
  out = negative ? -value : value;
  return out >= INT_MIN && out <= INT_MAX;
}

}  // namespace

const char* CmdValueKindName(CmdValueKind kind) {
  switch (kind) {
    case CmdValueKind::kAny: return "any";
    case CmdValueKind::kInt: return "int";
    case CmdValueKind::kReal: return "real";
    case CmdValueKind::kBool: return "bool";
    case CmdValueKind::kString: return "string";
    case CmdValueKind::kRealOrInvalid: return "real_or_invalid";
    case CmdValueKind::kRealList: return "real_list";
  }
  return "any";
}

bool IsCmdRealKind(CmdValueKind kind) {
  return kind == CmdValueKind::kReal || kind == CmdValueKind::kRealOrInvalid || kind == CmdValueKind::kRealList;
}

// Clamps the row's range to what the kind can hold. The row's lower bound, and whether it is open,
// is kept only when it does not lie below the kind's limit. The upper bound is the smaller of the
// two. Example: kInt with a row of -1e20..5 checks INT_MIN..5, closed.
CmdRange CmdCheckedRange(CmdValueKind kind, const CmdRange& range) {
  const CmdRange limits = IsCmdRealKind(kind)          ? kCmdRealRange
                          : kind == CmdValueKind::kInt ? CmdIntRange(INT_MIN, INT_MAX)
                                                       : CmdRange{};
  const bool row_lo = range.lo >= limits.lo;
  return {row_lo ? range.lo : limits.lo, std::min(range.hi, limits.hi), row_lo && range.lo_open};
}

// True for a sign followed by more signs and then a digit or a point and a digit. "+-5" and "
// --.5" give true; "-5" and "+-x" give false. When only blanks were skipped, value[i-1] is a blank
// and the answer is false.
bool CmdValueHasExtraSign(std::string_view value) {
  bool negative = false;
  size_t i = SkipSpaceAndSign(value, negative);
  if (i == 0 || (value[i - 1] != '+' && value[i - 1] != '-')) return false;
  if (i >= value.size() || (value[i] != '+' && value[i] != '-')) return false;
  while (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
  return i < value.size() && (IsDigit(value[i]) || (value[i] == '.' && i + 1 < value.size() && IsDigit(value[i + 1])));
}

// Compares the three characters after an optional sign, in any case. So "inf", "-Infinity" and
// "NaN" all match. The size test cannot wrap because the skip never passes the end.
bool CmdValueNamesNonFinite(std::string_view value) {
  bool negative = false;
  const size_t i = SkipSpaceAndSign(value, negative);
  if (value.size() - i < 3) return false;
  const std::string word = UpperCopy(value.substr(i, 3));
  return word == "INF" || word == "NAN";
}

// Integers are judged by their exact value; digits beyond the int range are out of range. A quoted
// real-or-invalid value is the INVALID_VALUE word, not a number, so it passes. Kinds not listed
// have no range.
bool CmdValueInRange(std::string_view value, CmdValueKind kind, const CmdRange& range) {
  switch (kind) {
    case CmdValueKind::kInt: {
      int64_t n = 0;
      return CmdIntValue(value, n) && range(double(n));
    }
    case CmdValueKind::kRealOrInvalid:
      if (value.find('"') != std::string_view::npos) return true;
      [[fallthrough]];
    case CmdValueKind::kReal:
    case CmdValueKind::kRealList: {
      // A number beyond the double range reads as the largest double,
      // which no checked range holds.
      const CmdRange checked = CmdCheckedRange(kind, range);
      const double x = ParseCmdReal(value);
      return checked(x);
    }
    default: return true;
  }
}

// Checked in this order: kind of file, readable size, then the size limit. The message quotes 16
// MB for that limit.
const char* CmdFileRefusal(const std::string& name) {
  if (!IsRegularFile(name)) return "it is not a regular file";
  const int64_t size = FileSize(name);
  if (size < 0) return "its size cannot be read";
  if (uint64_t(size) > kMaxCmdFileBytes) return "it is larger than 16 MB";
  return nullptr;
}

CmdReader::~CmdReader() { Close(); }

// Close() first drops any line pushed back from an earlier file. OpenCmdFile may change
// `file_name` to the form it tried last.
bool CmdReader::Open(std::string& file_name) {
  Close();
  const std::string given = file_name;
  file.reset(OpenCmdFile(file_name));
  // A form that exists is refused even if it opened, when it is not a regular file or is too big;
  // it is then closed here. A form that does not exist falls through to the error below.
  const char* refusal = PathExists(file_name) ? CmdFileRefusal(file_name) : nullptr;
  if (refusal != nullptr) {
    file.Close();
    Say("WARNING: " + file_name + " is not read: " + refusal + ".\n");
    return false;
  }
  if (!file) {
    // Named with the reason the system gives for the name as given (the
    // other forms tried are named too), on a line of its own.
    errno = 0;
    // The given name is opened again only so that errno holds the system's reason. errno is
    // cleared first, so a stale value is never reported.
    FileHandle again(OpenFile(given, "r"));
    const int err = errno;
    std::string line = "ERROR: the command file " + given + " cannot be opened: " +
                       (err == ENOENT ? std::string("there is no such file") : WhyNotWritable(given, err));
    if (file_name != given) line += " (nor can " + file_name + ")";
    Say(line + ".\n");
    return false;
  }
  name = file_name;
  // The byte budget NextLine enforces starts again for each file.
  bytes_read = 0;
  return true;
}

void CmdReader::Close() {
  file.Close();
  keep_line = false;
  kept.clear();
}

// A pushed-back line is served first, together with the line number it had. Reading otherwise
// stops at end of file, or once the bytes read reach kMaxCmdFileBytes. Each line counts its length
// plus one for its line end.
bool CmdReader::NextLine(std::string& line) {
  if (keep_line) {
    keep_line = false;
    line = std::move(kept);
    kept.clear();
    line_number = kept_number;
    return true;
  }
  if (!file || bytes_read >= kMaxCmdFileBytes || !ReadTextLine(file.get(), line)) return false;
  bytes_read += line.size() + 1;
  ++line_number;
  return true;
}

// One line is held at most; a second call replaces it. The current line number is kept so NextLine
// can give it back with the line.
void CmdReader::UnreadLine(std::string line) {
  kept = std::move(line);
  kept_number = line_number;
  keep_line = true;
}

// Lines without '=' (blank lines, notes, stray list items) are passed over silently.
bool CmdReader::NextSetting(std::string& keyword, std::string& value) {
  std::string line;
  while (NextLine(line)) {
    if (SplitCmdSetting(line, keyword, value)) return true;
  }
  return false;
}

bool CmdReader::IsKnownKeyword(std::string_view line) const {
  std::string keyword, value;
  return SplitCmdSetting(line, keyword, value) && FindCmdKeyword(keyword, names) >= 0;
}

void CmdReader::Warn(const std::string& text) const { WarnAt(line_number, text); }

void CmdReader::WarnAt(int line, const std::string& text) const {
  // A warning repeats the keyword or value it is about; a NUL byte in them
  // is left out (it would end the console's line there and is no text for
  // the log).  Every other byte is repeated as written.
  std::string shown = text;
  std::erase(shown, '\0');
  Say("WARNING: " + name + " line " + std::to_string(line) + ": " + shown + "\n");
}

// With a frame set, the text goes through FrameWarning, which erases any progress text and also
// logs it. Without a frame, it is printed on stdout after the console's open line is ended.
void CmdReader::Say(const std::string& line) const {
  if (frame != nullptr) {
    FrameWarning(*frame, line);
  } else {
    ConsoleEndOpenLine();
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }
}

namespace {

// "the value "<value>" of <keyword>[ (item <n>)] cannot be read".
std::string CannotBeRead(std::string_view value, const std::string& keyword, int item) {
  std::string text = "the value \"" + std::string(value) + "\" of " + keyword;
  if (item > 0) text += " (item " + std::to_string(item) + ")";
  return text + " cannot be read";
}

// A number the keyword cannot mean: a real written as "nan" or "inf", a
// number written with more than one sign, or a readable number outside the
// checked range.
bool RefusedNumber(std::string_view value, CmdValueKind kind, const CmdRange& range, bool readable) {
  // The "nan"/"inf" and extra-sign tests apply only to unquoted values. The range test applies
  // only to values that are readable.
  const bool unquoted = value.find('"') == std::string_view::npos;
  if (IsCmdRealKind(kind) && unquoted && CmdValueNamesNonFinite(value)) return true;
  if ((IsCmdRealKind(kind) || kind == CmdValueKind::kInt) && unquoted && CmdValueHasExtraSign(value)) return true;
  return readable && !CmdValueInRange(value, kind, range);
}

}  // namespace

// Limits are printed with %.15g. An int range of 1..INT_MAX gives " (it must lie from 1 to
// 2147483647)". An open lower bound of 0 gives "be greater than 0 and at most ...".
std::string CmdRangeText(CmdValueKind kind, const CmdRange& range) {
  const CmdRange checked = CmdCheckedRange(kind, range);
  char limits[96];
  if (checked.lo_open)
    std::snprintf(limits, sizeof limits, "be greater than %.15g and at most %.15g", checked.lo, checked.hi);
  else
    std::snprintf(limits, sizeof limits, "lie from %.15g to %.15g", checked.lo, checked.hi);
  return std::string(" (it must ") + limits + ")";
}

void WarnCmdOutsideDomain(const CmdReader& reader, std::string_view value, CmdValueKind kind,
                          const std::string& domain, const char* keyword) {
  // A word that holds no number was named when it was read as 0, and a
  // quoted word gives no number at all.
  if (value.find('"') != std::string_view::npos || !CmdValueReadable(value, kind)) return;
  // The reader's current keyword is preferred, then the one passed in, then "the setting".
  const std::string name = !reader.keyword.empty() ? reader.keyword : keyword != nullptr ? keyword : "the setting";
  if (domain.empty())
    reader.Warn(CannotBeRead(value, name, 0) + " (" + name + " does not take it); it is ignored.");
  else
    reader.Warn(CannotBeRead(value, name, 0) + domain + "; it is ignored.");
}

// Returns true when the handler should go on to read the value. The order is: unknown keyword,
// refused number, unreadable number whose 0 the range leaves out, then an accepted but unreadable
// value. Example: kInt with range 1..10 refuses "12" with " (it must lie from 1 to 10)". It
// refuses "abc" because 0 lies outside. With range 0..10, "abc" is accepted and warned as read as
// 0.
bool CheckCmdSetting(CmdReader& reader, int found, const std::string& keyword,
                     std::string& value, CmdValueKind kind, CmdTraceFn trace,
                     const CmdRange& range) {
  if (found < 0) {
    reader.Warn("unknown keyword \"" + keyword + "\" is ignored.");
    return false;
  }
  const bool readable = CmdValueReadable(value, kind);
  // A list's items are checked one by one as its handler reads them.
  if (kind != CmdValueKind::kRealList && RefusedNumber(value, kind, range, readable)) {
    reader.Warn(CannotBeRead(value, keyword, 0) + CmdRangeText(kind, range) + "; it is ignored.");
    return false;
  }
  // A value that holds no number reads as 0, which a keyword whose range
  // leaves 0 out cannot mean either.
  const bool numeric = IsCmdRealKind(kind) || kind == CmdValueKind::kInt;
  if (!readable && numeric && value.find('"') == std::string::npos && !CmdCheckedRange(kind, range)(0.0)) {
    reader.Warn(CannotBeRead(value, keyword, 0) + CmdRangeText(kind, range) + "; it is ignored.");
    return false;
  }
  if (!readable) {
    const char* taken = kind == CmdValueKind::kBool     ? "it is read as FALSE."
                        : kind == CmdValueKind::kString ? "it is ignored."
                                                        : "it is read as 0.";
    reader.Warn(CannotBeRead(value, keyword, 0) + "; " + taken);
  }
  // Only in debug mode: the trace is shown and DebugPause waits. By the frame's rules, no key is
  // read once batch mode is on.
  if (DebugMode() && trace) {
    trace(found, keyword, value);
    DebugPause();
  }
  return true;
}

namespace {
// Falls back to "=" when there is no program or it gives no text.
const char* TraceEquals(const CmdProgram* program) {
  if (program != nullptr && program->trace_equals) return program->trace_equals;
  return "=";
}
}  // namespace

// These traces print only in debug mode; a null keyword silences them.
void CmdTraceInt(const CmdProgram* program, const char* keyword, int value) {
  if (DebugMode() && keyword != nullptr) std::printf("%s%s%d\n", keyword, TraceEquals(program), value);
}

void CmdTraceReal(const CmdProgram* program, const char* keyword, double value) {
  if (DebugMode() && keyword != nullptr) std::printf("%s%s%g\n", keyword, TraceEquals(program), value);
}

void CmdTraceText(const CmdProgram* program, const char* keyword, const std::string& value) {
  if (DebugMode() && keyword != nullptr) std::printf("%s%s%s\n", keyword, TraceEquals(program), value.c_str());
}

// Items are taken from the rest of the keyword's line, then from the following lines. Reading
// stops when `count` items are held, or, when `listed` is wanted, only at a line with '=' or at
// end of file. A line with '=' is pushed back so the next setting is not lost. Returns true only
// with exactly `count` items. Example: count 3 with "1 2", then "3 4", then "x=5" keeps 1 2 3,
// sets listed to 4, and leaves x=5 unread.
bool ReadCmdList(CmdReader& reader, std::string_view first, int count,
                 std::vector<std::string>& items, int* listed, std::vector<int>* lines) {
  items.clear();
  if (lines != nullptr) lines->clear();
  if (listed != nullptr) *listed = 0;
  if (count <= 0) return false;
  int beyond = 0;
  auto take = [&](std::string_view text) {
    for (auto& item : SplitCmdItems(text)) {
      if (int(items.size()) < count) {
        items.push_back(std::move(item));
        // Items from the first text get the keyword's own line number, since no line has been read
        // yet.
        if (lines != nullptr) lines->push_back(reader.line_number);
      } else if (beyond < INT_MAX - count) {
        ++beyond;
      }
    }
  };
  std::string first_text(first);
  take(TrimStr(first_text));
  std::string line;
  while ((listed != nullptr || int(items.size()) < count) && reader.NextLine(line)) {
    if (line.find('=') != std::string::npos) {
      reader.UnreadLine(std::move(line));
      break;
    }
    // A note on a line of its own holds no items.
    if (TrimStr(line).starts_with(';')) continue;
    take(line);
  }
  if (listed != nullptr) *listed = int(items.size()) + beyond;
  return int(items.size()) == count;
}

// Up to ten items are shown, then "..."; an empty list is shown as "nothing". With a frame, the
// text is recorded as a refused setting, so the program's parameter step fails. Without one, it is
// only printed.
void RefuseCmdShortList(const CmdReader& reader, int line, const std::string& count_setting,
                        const std::vector<std::string>& items) {
  std::string held = items.empty() ? "nothing" : FormatText("%zu item%s:", items.size(), items.size() == 1 ? "" : "s");
  constexpr size_t kShown = 10;
  for (size_t i = 0; i < items.size() && i < kShown; ++i) held += " " + items[i];
  if (items.size() > kShown) held += " ...";
  std::string text = count_setting + ", but " + reader.keyword + " holds " + held;
  std::erase(text, '\0');
  if (reader.frame != nullptr)
    FrameRefuseSetting(*reader.frame, reader.name, line, text);
  else
    reader.Say("ERROR: " + reader.name + " line " + std::to_string(line) + ": " + text + "\n");
}

// The keyword's line is taken before the list is read, so a short-list refusal names where the
// list began. Any refused item drops the whole list. `values` is replaced only when every item
// passed.
CmdListRead ReadCmdRealList(CmdReader& reader, std::string_view first, int count, std::vector<double>& values,
                            const std::string& count_setting) {
  std::vector<std::string> items;
  std::vector<int> lines;
  const int list_line = reader.line_number;
  if (!ReadCmdList(reader, first, count, items, nullptr, &lines)) {
    RefuseCmdShortList(reader, list_line, count_setting, items);
    return CmdListRead::kShort;
  }
  constexpr CmdValueKind kItem = CmdValueKind::kRealList;
  std::vector<double> read;
  read.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    // Readability is tested as kReal because kRealList counts every value as readable.
    const bool readable = CmdValueReadable(item, CmdValueKind::kReal);
    if (RefusedNumber(item, kItem, reader.range, readable)) {
      reader.WarnAt(lines[i], CannotBeRead(item, reader.keyword, int(i) + 1) + CmdRangeText(kItem, reader.range) +
                                  "; the list is ignored.");
      return CmdListRead::kRefused;
    }
    // An item that holds no number reads as 0, unless the keyword cannot mean 0.
    if (!readable && !CmdCheckedRange(kItem, reader.range)(0.0)) {
      reader.WarnAt(lines[i], CannotBeRead(item, reader.keyword, int(i) + 1) + CmdRangeText(kItem, reader.range) +
                                  "; the list is ignored.");
      return CmdListRead::kRefused;
    }
    if (!readable) reader.WarnAt(lines[i], CannotBeRead(item, reader.keyword, int(i) + 1) + "; it is read as 0.");
    read.push_back(ParseCmdReal(item));
  }
  values = std::move(read);
  return CmdListRead::kComplete;
}

// `keyword` is expected in lower case, as SplitCmdSetting leaves it. Only the table's names are
// lower-cased, one character at a time. An empty keyword, or one over kMaxCmdKeywordLength,
// matches nothing. The first match's index is returned, or -1.
int FindCmdKeyword(std::string_view keyword, std::span<const char* const> names) {
  if (keyword.empty() || keyword.size() > kMaxCmdKeywordLength) return -1;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string_view name = names[i];
    if (name.size() != keyword.size()) continue;
    bool equal = true;
    for (size_t k = 0; k < name.size() && equal; ++k)
      equal = std::tolower((unsigned char)name[k]) == (unsigned char)keyword[k];
    if (equal) return int(i);
  }
  return -1;
}

// above + 1 is guarded so that above == INT_MAX cannot overflow; that case allows only INT_MAX
// itself. For example, above 0 allows 1..INT_MAX.
void SetCmdIntAbove(const CmdReader& reader, std::string_view value, int& setting, int above,
                    const char* keyword) {
  SetCmdIntIf(reader, value, setting, CmdIntRange(above == INT_MAX ? INT_MAX : above + 1, INT_MAX), keyword);
}

void SetCmdIntInRange(const CmdReader& reader, std::string_view value, int& setting, int lo, int hi,
                      const char* keyword) {
  SetCmdIntIf(reader, value, setting, CmdIntRange(lo, hi), keyword);
}

void SetCmdRealAbove(const CmdReader& reader, std::string_view value, double& setting, const char* keyword) {
  SetCmdRealIf(reader, value, setting, kCmdPositive, keyword);
}

void SetCmdRealAtLeast(const CmdReader& reader, std::string_view value, double& setting,
                       const char* keyword) {
  SetCmdRealIf(reader, value, setting, kCmdNonNegative, keyword);
}

// An unclosed quote leaves the setting as it was. The text is cut to max_len bytes. The trace
// shows the setting as it stands afterwards, old or new.
void SetCmdString(const CmdReader& reader, std::string_view value, std::string& setting, size_t max_len,
                  bool upper, const char* keyword) {
  std::string s;
  if (ParseCmdString(value, s, upper)) setting = s.substr(0, max_len);
  CmdTraceText(reader.program, keyword, setting);
}

// DBL_MAX is excluded too, because ParseCmdReal gives it for a number that overflowed.
bool CmdFiniteReal(double x) { return std::isfinite(x) && std::fabs(x) < DBL_MAX; }

// Every value sets 0 or 1; a value that cannot be read gives 0.
void SetCmdSwitch(const CmdReader& reader, std::string_view value, int& setting, const char* keyword) {
  setting = ParseCmdBool(value);
  if (keyword != nullptr) CmdTraceInt(reader.program, keyword, setting);
}

// Only turns the switch on; a false value leaves an earlier setting in place.
void SetCmdSwitchOnOnly(const CmdReader& reader, std::string_view value, int& setting, const char* keyword) {
  if (ParseCmdBool(value)) setting = 1;
  if (keyword != nullptr) CmdTraceInt(reader.program, keyword, setting);
}

// Quoted text is upper-cased, and the first table entry whose word appears anywhere in it wins, so
// entries are tried in table order. With no match, `fallback` is used. Unquoted values are read as
// integers.
void SetCmdCoded(const CmdReader& reader, std::string_view value, int& setting, std::span<const CmdWordCode> words,
                 int fallback, int lo, int hi, const char* keyword) {
  int n = fallback;
  if (value.find('"') != std::string_view::npos) {
    std::string text;
    ParseCmdString(value, text, true);
    for (const CmdWordCode& w : words) {
      if (text.find(w.word) != std::string::npos) {
        n = w.code;
        break;
      }
    }
  } else {
    n = ParseCmdInt(value);
  }
  if (n >= lo && n <= hi) setting = n;
  else if (n != setting) WarnCmdOutsideDomain(reader, value, CmdValueKind::kInt, CmdRangeText(CmdValueKind::kInt, CmdIntRange(lo, hi)),
                            keyword);
  if (keyword != nullptr) CmdTraceInt(reader.program, keyword, setting);
}
