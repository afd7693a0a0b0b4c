// The keyword command-file engine shared by every keyword-driven program.
//
// A command file holds lines "keyword = value".  The engine finds the file,
// reads it line by line (whole lines, whatever their length), splits each
// setting line into a lower-cased keyword and a value with its comment cut,
// looks the keyword up in the program's table and runs the program's
// handler.  Handlers read their values with the Parse* helpers below; list
// keywords read their items with ReadCmdList, which may continue over the
// following lines and hands back a setting line that ends a list early.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform.h"

struct CmdFrame;
struct CmdProgram;

// A real-valued setting that was not given.
constexpr double INVALID_VALUE = 1e19;
// Longest keyword text the tables hold; a longer text before "=" is unknown.
constexpr size_t kMaxCmdKeywordLength = 31;

// ---------------------------------------------------------------- values
// Decimal integer: leading white space, an optional sign, digits; reading
// stops at the first other character; no digits gives 0; values beyond the
// int range saturate.
int ParseCmdInt(std::string_view value);
// Decimal real with optional sign, fraction and exponent (C locale, no
// "nan", "inf" or hex); same stopping rule; no digits gives 0.
double ParseCmdReal(std::string_view value);
// Boolean: a quoted word is TRUE (1) when its upper-cased text up to the
// closing quote contains "TRUE", else FALSE (also without a closing quote);
// an unquoted value is an integer and any non-zero number is TRUE.
int ParseCmdBool(std::string_view value);
// Quoted string: the text between the first and the second double quote.
// False (and `out` untouched) when the value lacks either quote.
// `upper` upper-cases the text (settings that hold file names).
bool ParseCmdString(std::string_view value, std::string& out, bool upper = false);
// Real setting with a not-given state: an unquoted value is read as a real;
// a quoted value whose text contains "INVALID_VALUE" sets INVALID_VALUE;
// any other quoted value leaves the setting as it was.
void ParseCmdRealOrInvalid(std::string_view value, double& setting);

// Cuts a comment from a value: only the first ';' is looked at, and it starts
// a comment when the value holds a pair of double quotes and the ';' lies
// before the first or after the second of them.
void CutCmdComment(std::string& value);

// Splits a line of list items at blanks (tabs do not separate items).
std::vector<std::string> SplitCmdItems(std::string_view line);

// ---------------------------------------------------------------- the file
// Opens a command file for reading.  Tried in order: the name as given;
// for a name whose last component has no '.', the name with "." and then
// with ".cmd" appended; otherwise the name cut at the first '.' of its last
// component with ".cmd" appended.  `name` keeps the last form tried.  Null
// when no form opens; a form there that is not a regular file ends it unopened.
FILE* OpenCmdFile(std::string& name);

// Splits a setting line at its first "=": `keyword` trimmed and lower-cased,
// `value` with its comment cut and trimmed.  False for a line without "=".
bool SplitCmdSetting(std::string_view line, std::string& keyword, std::string& value);

// What a keyword's value is read as; the engine warns about a value that
// cannot be read so (its handler then runs as always, and takes 0, FALSE
// or leaves the setting, as the Parse* helpers do).
enum class CmdValueKind {
  kAny,            // not checked (lists of names or integers, text blocks)
  kInt,            // ParseCmdInt: needs a digit after blanks and a sign
  kReal,           // ParseCmdReal: the same
  kBool,           // ParseCmdBool: a quoted word, or a number
  kString,         // ParseCmdString: a text in double quotes
  kRealOrInvalid,  // ParseCmdRealOrInvalid: a number or a quoted word
  kRealList,       // a list of reals: its handler reads it with ReadCmdRealList
};
// True when `value` can be read as `kind`.
bool CmdValueReadable(std::string_view value, CmdValueKind kind);
// The kind's name as the keyword listings print it ("int", "real", ...).
const char* CmdValueKindName(CmdValueKind kind);
// True for the kinds whose numbers are reals (kReal, kRealOrInvalid and the
// items of kRealList).
bool IsCmdRealKind(CmdValueKind kind);

// Largest magnitude of every real a command file gives: positions, times
// and scales this large still leave room for the programs' sums, products
// and conversions to 64-bit counts.
constexpr double kCmdRealLimit = 1e15;

// The values a numeric keyword (kInt, kReal, the number of a
// kRealOrInvalid, an item of a kRealList) can mean, both ends included.  A
// real must also lie within kCmdRealLimit, an integer within the int range,
// whatever its row says.  A number outside it, a real written as "nan" or
// "inf", or a number written with more than one sign is refused: the
// engine warns (naming the range) and the setting keeps its value.
struct CmdRange {
  double lo = -DBL_MAX;
  double hi = DBL_MAX;
  bool lo_open = false;  // `lo` itself is outside (a number must be greater)
  // True when `x` lies inside (the checked setters take a range as their
  // check: a number outside it is refused with a warning naming the range).
  constexpr bool operator()(double x) const { return (lo_open ? x > lo : x >= lo) && x <= hi; }
};
// Positions, times and scales that a program's arithmetic carries (the
// range every real has when its row gives none).
constexpr CmdRange kCmdRealRange{-kCmdRealLimit, kCmdRealLimit};
// Integers from `lo` to `hi`.
constexpr CmdRange CmdIntRange(int lo, int hi) { return {double(lo), double(hi)}; }
// Numbers of `lo` or more, and numbers greater than `lo`.
constexpr CmdRange CmdAtLeast(double lo) { return {lo, DBL_MAX}; }
constexpr CmdRange CmdAbove(double lo) { return {lo, DBL_MAX, true}; }
// The domains most keywords have: 0 or more, greater than 0.
constexpr CmdRange kCmdNonNegative = CmdAtLeast(0);
constexpr CmdRange kCmdPositive = CmdAbove(0);

// The range a number of `kind` is checked against: a real's row range
// narrowed to kCmdRealRange, an integer's to the int range; the row's own
// range for the other kinds.
CmdRange CmdCheckedRange(CmdValueKind kind, const CmdRange& range);
// True when `value` is a number written with more than one sign ("--1",
// "+-2.5"): C's number readers take it for 0, which is not what was meant,
// so a numeric keyword refuses it and keeps its setting.
bool CmdValueHasExtraSign(std::string_view value);

// True when a readable numeric `value` of `kind` lies inside `range`
// (always true for the other kinds and for quoted words).
bool CmdValueInRange(std::string_view value, CmdValueKind kind, const CmdRange& range);
// True when `value` is a word that C's number readers take for a real that
// is not finite: blanks, a sign, then "inf" or "nan" in any letter case.
bool CmdValueNamesNonFinite(std::string_view value);

// One command file being read.
struct CmdReader {
  FileHandle file;
  CmdFrame* frame = nullptr;            // the program's frame (its log); may be null
  const CmdProgram* program = nullptr;  // the program (trace style, counts); may be null
  std::string name;           // the command file's name as opened
  int line_number = 0;        // of the line handed out last
  bool keep_line = false;     // `kept` is the next line to parse
  std::string kept;
  int kept_number = 0;
  std::span<const char* const> names;  // the keywords of the table being run
  // The setting whose handler runs: its keyword as written (lower case),
  // the kind and the range of its row (ReadCmdRealList checks items by them).
  std::string keyword;
  CmdValueKind kind = CmdValueKind::kAny;
  CmdRange range{};

  CmdReader() = default;
  CmdReader(const CmdReader&) = delete;
  CmdReader& operator=(const CmdReader&) = delete;
  ~CmdReader();

  bool Open(std::string& name);  // OpenCmdFile; false when it fails
  void Close();
  // The next raw line (the kept one first).  False at the end of the file.
  bool NextLine(std::string& line);
  // Hands `line` (the last one read) back: it is the next line read again.
  void UnreadLine(std::string line);
  // The next setting line (SplitCmdSetting).  Lines without "=" are
  // skipped.  False at the end.
  bool NextSetting(std::string& keyword, std::string& value);
  // True when `line` is a setting whose keyword is in the table being run:
  // a text block that reads on over the following lines stops there.
  bool IsKnownKeyword(std::string_view line) const;
  // A warning about the current line: "WARNING: <file> line <n>: <text>",
  // on the console and in the program's log; NUL bytes of `text` (from a
  // value it repeats) are left out.
  void Warn(const std::string& text) const;
  // The same about line `line`.
  void WarnAt(int line, const std::string& text) const;
  // A whole message line, on the console and in the program's log.
  void Say(const std::string& line) const;
  // Bytes read so far; reading stops at kMaxCmdFileBytes.
  uint64_t bytes_read = 0;
};

// Largest command file (or file a command file names) that is read.
constexpr uint64_t kMaxCmdFileBytes = 16u << 20;

// Why a command file cannot be read, or null when it can: only regular
// files of at most kMaxCmdFileBytes are read (an endless device or a huge
// file would grow memory without bound).
const char* CmdFileRefusal(const std::string& name);

// Reads up to `count` items: first from `first` (the list keyword's value),
// then from the following lines.  Blank lines are skipped; items beyond the
// count on a line are ignored; a line holding "=" ends the list and is kept
// for the next setting; the end of the file ends it too.  Returns true when
// `count` items were read.  Storage grows with the items actually found, so
// a huge count in the file takes no memory by itself.  With `listed`, the
// list is read to its end (the items beyond the count are counted, not
// kept; once the count is reached a line starting with ';' is a note) and
// `listed` receives the number of items it holds.  A line starting with
// ';' is a note and holds no items.  With `lines`, the line of each item kept.
bool ReadCmdList(CmdReader& reader, std::string_view first, int count,
                 std::vector<std::string>& items, int* listed = nullptr, std::vector<int>* lines = nullptr);

// How a list of reals was read.
enum class CmdListRead {
  kComplete,  // `count` items, each taken
  kShort,     // fewer items than `count`
  kRefused,   // an item is a number the keyword cannot mean: a warning
              // named it, and the list is to leave its setting as it was
};
// Reads a list of `count` reals (ReadCmdList) for the setting being handled
// (reader.keyword, reader.range).  Each item is checked as a single value of
// the keyword would be: a number outside the range, beyond kCmdRealLimit or
// written as "nan" or "inf" refuses the whole list with a warning naming the
// file, the item's line and the keyword; an item that is no number is read
// as 0 with a warning (and refuses the list when 0 is outside the range).
// `values` is filled only when the list is complete.  A short list is the
// run's parameter error (RefuseCmdShortList with `count_setting`).
CmdListRead ReadCmdRealList(CmdReader& reader, std::string_view first, int count, std::vector<double>& values,
                            const std::string& count_setting);

// A list of the setting being handled (reader.keyword) that holds fewer items
// than its count: the run's parameter error (FrameRefuseSetting, or an
// ERROR line without a frame) "ERROR: <file> line <line>: <count_setting>,
// but <list> holds <n> items: <the items>" (at most ten of them shown, or
// "holds nothing").  `count_setting` tells what the count asks for, as
// "num_gain_on = 3".
void RefuseCmdShortList(const CmdReader& reader, int line, const std::string& count_setting,
                        const std::vector<std::string>& items);

// A keyword of a program's table, its handler and the kind of value it reads.
template <class Record>
struct CmdKeyword {
  const char* name;  // lower case
  void (*handle)(CmdReader& reader, Record& record, std::string& value);
  CmdValueKind kind = CmdValueKind::kAny;
  CmdRange range{};  // the numbers the keyword accepts
};

// The names of a keyword table, in its order.
template <class Record>
std::vector<std::string> CmdKeywordNames(std::span<const CmdKeyword<Record>> table) {
  std::vector<std::string> names;
  names.reserve(table.size());
  for (const auto& k : table) names.emplace_back(k.name);
  return names;
}
// The kinds of a keyword table's values, in its order.
template <class Record>
std::vector<CmdValueKind> CmdKeywordKinds(std::span<const CmdKeyword<Record>> table) {
  std::vector<CmdValueKind> kinds;
  kinds.reserve(table.size());
  for (const auto& k : table) kinds.push_back(k.kind);
  return kinds;
}

// Position of `keyword` (already lower-cased) in a list of lower-case
// names, or -1.  A keyword longer than kMaxCmdKeywordLength is unknown.
int FindCmdKeyword(std::string_view keyword, std::span<const char* const> names);

// Optional debug trace of each recognised setting: called with the table
// position, the keyword and the value; the engine then waits for a key
// (unless in batch mode).
using CmdTraceFn = void (*)(int found, const std::string& keyword, const std::string& value);

// The engine's part of one setting, before the handler runs: warns about an
// unknown keyword (returns false: the setting is skipped), a value that
// cannot be read (returns true: the handler runs as it always did) or a
// number the keyword cannot mean (outside its checked range, or a real
// written as "nan" or "inf"; returns false: the setting keeps its value),
// and shows the debug trace.
bool CheckCmdSetting(CmdReader& reader, int found, const std::string& keyword,
                     std::string& value, CmdValueKind kind, CmdTraceFn trace,
                     const CmdRange& range = {});

// Reads every setting of an open command file and runs the handlers.  A
// handler may open and run another command file with its own reader.
template <class Record>
void RunCmdSettings(CmdReader& reader, std::span<const CmdKeyword<Record>> table, Record& record,
                    CmdTraceFn trace = nullptr) {
  std::vector<const char*> names;
  names.reserve(table.size());
  for (const auto& k : table) names.push_back(k.name);
  reader.names = names;
  std::string keyword, value;
  while (reader.NextSetting(keyword, value)) {
    int found = FindCmdKeyword(keyword, names);
    CmdValueKind kind = found >= 0 ? table[size_t(found)].kind : CmdValueKind::kAny;
    CmdRange range = found >= 0 ? table[size_t(found)].range : CmdRange{};
    if (!CheckCmdSetting(reader, found, keyword, value, kind, trace, range)) continue;
    reader.keyword = keyword;
    reader.kind = kind;
    reader.range = range;
    table[size_t(found)].handle(reader, record, value);
  }
  reader.names = {};
  reader.keyword.clear();
}

// Debug traces of a setting as the program prints them: the keyword, the
// program's separator (CmdProgram::trace_equals) and the value.  Nothing
// unless in debug mode.
// `program` may be null (then "="); a null `keyword` traces nothing.
void CmdTraceInt(const CmdProgram* program, const char* keyword, int value);
void CmdTraceReal(const CmdProgram* program, const char* keyword, double value);
void CmdTraceText(const CmdProgram* program, const char* keyword, const std::string& value);

// Typed setters for handlers: each reads the value, stores it in `setting`
// when it passes the setter's check (else the setting keeps its value) and
// traces the setting in debug mode under `keyword`.
// An integer greater than `above`.
void SetCmdIntAbove(const CmdReader& reader, std::string_view value, int& setting, int above,
                    const char* keyword);
// An integer from `lo` to `hi`.
void SetCmdIntInRange(const CmdReader& reader, std::string_view value, int& setting, int lo, int hi,
                      const char* keyword);
// A real greater than 0.
void SetCmdRealAbove(const CmdReader& reader, std::string_view value, double& setting, const char* keyword);
// A real of 0 or more.
void SetCmdRealAtLeast(const CmdReader& reader, std::string_view value, double& setting,
                       const char* keyword);
// A quoted text, cut to `max_len` characters, upper-cased when `upper`.
void SetCmdString(const CmdReader& reader, std::string_view value, std::string& setting, size_t max_len,
                  bool upper, const char* keyword);

// The checked setters every program's handlers use: each reads the value,
// stores it when `ok` accepts it (else the setting keeps its value) and
// traces the setting in debug mode under `keyword` (no trace when `keyword`
// is null).  A real must also be finite: the reader saturates numbers
// beyond the double range at its largest value, which is no finite number.
bool CmdFiniteReal(double x);

//
// A number `ok` refuses is named in a warning (file, line, keyword and, when
// `ok` is a CmdRange, the range), so no value is dropped without a word;
// a number equal to the setting (a default written out, such as 0 for "not
// given") changes nothing and is let pass.

// " (it must lie from <lo> to <hi>)" or " (it must be greater than <lo> and
// at most <hi>)": the range a number of `kind` is checked against.
std::string CmdRangeText(CmdValueKind kind, const CmdRange& range);
// Warns that the number `value` of the setting being handled (the reader's
// keyword, else `keyword`) lies outside `domain` (a CmdRangeText, or empty
// when the domain has no range to name); nothing for a value that holds no
// number of `kind` (the engine named it) or a quoted word.
void WarnCmdOutsideDomain(const CmdReader& reader, std::string_view value, CmdValueKind kind,
                          const std::string& domain, const char* keyword = nullptr);
// The same, the domain given as the setter's check.
template <class Check>
void WarnCmdRefused(const CmdReader& reader, std::string_view value, CmdValueKind kind, const Check& ok,
                    const char* keyword) {
  if constexpr (std::is_same_v<Check, CmdRange>)
    WarnCmdOutsideDomain(reader, value, kind, CmdRangeText(kind, ok), keyword);
  else
    WarnCmdOutsideDomain(reader, value, kind, std::string(), keyword);
}

template <class Check>
void SetCmdIntIf(const CmdReader& reader, std::string_view value, int& setting, Check ok, const char* keyword) {
  const int n = ParseCmdInt(value);
  if (ok(n)) setting = n;
  else if (n != setting) WarnCmdRefused(reader, value, CmdValueKind::kInt, ok, keyword);
  if (keyword != nullptr) CmdTraceInt(reader.program, keyword, setting);
}
// The same for a long setting (read and traced as an int).
template <class Check>
void SetCmdLongIf(const CmdReader& reader, std::string_view value, long& setting, Check ok, const char* keyword) {
  const int n = ParseCmdInt(value);
  if (ok(n)) setting = n;
  else if (n != setting) WarnCmdRefused(reader, value, CmdValueKind::kInt, ok, keyword);
  if (keyword != nullptr) CmdTraceInt(reader.program, keyword, int(setting));
}
template <class Check>
void SetCmdRealIf(const CmdReader& reader, std::string_view value, double& setting, Check ok, const char* keyword) {
  const double x = ParseCmdReal(value);
  if (CmdFiniteReal(x) && ok(x)) setting = x;
  else if (x != setting) WarnCmdRefused(reader, value, CmdValueKind::kReal, ok, keyword);
  if (keyword != nullptr) CmdTraceReal(reader.program, keyword, setting);
}
// A number, or a quoted word holding INVALID_VALUE (not given, always taken).
template <class Check>
void SetCmdRealOrInvalidIf(const CmdReader& reader, std::string_view value, double& setting, Check ok,
                           const char* keyword) {
  double x = setting;
  ParseCmdRealOrInvalid(value, x);
  if (x == INVALID_VALUE || (CmdFiniteReal(x) && ok(x))) setting = x;
  else if (x != setting) WarnCmdRefused(reader, value, CmdValueKind::kReal, ok, keyword);
  if (keyword != nullptr) CmdTraceReal(reader.program, keyword, setting);
}
// Any value is accepted.
constexpr auto kCmdAnyValue = [](auto) { return true; };
// A yes/no switch (ParseCmdBool).
void SetCmdSwitch(const CmdReader& reader, std::string_view value, int& setting, const char* keyword);
// A switch that FALSE cannot turn off once it is on.
void SetCmdSwitchOnOnly(const CmdReader& reader, std::string_view value, int& setting, const char* keyword);

// A code given as an integer or as a quoted word: the word's upper-cased
// text is searched for each entry's word in turn and the first found gives
// its code (none gives `fallback`); the code is kept when it lies from `lo`
// to `hi`.
struct CmdWordCode {
  const char* word;
  int code;
};
void SetCmdCoded(const CmdReader& reader, std::string_view value, int& setting, std::span<const CmdWordCode> words,
                 int fallback, int lo, int hi, const char* keyword);
