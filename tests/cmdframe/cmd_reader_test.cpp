// The command-file engine: value kinds, comments, lists, keyword lookup, file finding.
#include "cmd_reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

// ---------------------------------------------------------------- value kinds
enum class Kind { Int, Real, Bool, RealOrInvalid, String, UpperString };

// expected is used by the numeric kinds; expected_text by the string kinds, where nullptr means
// the value must be refused and the setting left as "unchanged".
struct ValueCase {
  const char* name;
  Kind kind;
  const char* value;
  double expected;             // numeric kinds
  const char* expected_text;   // string kinds; nullptr: setting unchanged
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class CmdValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(CmdValueTest, ReadsTheValueByItsKind) {
  const ValueCase& c = GetParam();
  switch (c.kind) {
    case Kind::Int: EXPECT_EQ(ParseCmdInt(c.value), int(c.expected)); break;
    case Kind::Real: EXPECT_DOUBLE_EQ(ParseCmdReal(c.value), c.expected); break;
    case Kind::Bool: EXPECT_EQ(ParseCmdBool(c.value), int(c.expected)); break;
    // The setting starts at 5.0 so a refused value shows up as 5.0 instead of a value read.
    case Kind::RealOrInvalid: {
      double setting = 5.0;
      ParseCmdRealOrInvalid(c.value, setting);
      EXPECT_DOUBLE_EQ(setting, c.expected);
      break;
    }
    case Kind::String:
    case Kind::UpperString: {
      std::string setting = "unchanged";
      // The third argument upper-cases the text taken; the return value says whether anything was
      // taken.
      bool taken = ParseCmdString(c.value, setting, c.kind == Kind::UpperString);
      EXPECT_EQ(taken, c.expected_text != nullptr);
      EXPECT_EQ(setting, c.expected_text ? c.expected_text : "unchanged");
      break;
    }
  }
}

// Integers skip leading blanks, take one sign, stop at the first other character and saturate at
// INT_MIN/INT_MAX; "0x1F" stops at the x and gives 0. Reals take no nan, inf or hex, overflow to
// DBL_MAX and underflow to 0. A quoted bool is true when TRUE appears anywhere inside the quotes
// in any case; an unquoted bool is any non-zero number. INVALID_VALUE must be quoted and
// upper-case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CmdValueTest,
    testing::Values(
        ValueCase{"IntPlain", Kind::Int, "42", 42, nullptr},
        ValueCase{"IntStopsAtOtherChar", Kind::Int, "  -7x9", -7, nullptr},
        ValueCase{"IntPlusSign", Kind::Int, "+5", 5, nullptr},
        ValueCase{"IntNoDigitsIsZero", Kind::Int, "abc", 0, nullptr},
        ValueCase{"IntSaturatesHigh", Kind::Int, "99999999999999999999", INT_MAX, nullptr},
        ValueCase{"IntSaturatesLow", Kind::Int, "-99999999999", INT_MIN, nullptr},
        ValueCase{"IntNoHex", Kind::Int, "0x1F", 0, nullptr},
        ValueCase{"IntStopsAtComment", Kind::Int, "3 ; three", 3, nullptr},
        ValueCase{"RealExponent", Kind::Real, "1.5e3", 1500.0, nullptr},
        ValueCase{"RealLeadingDot", Kind::Real, "-.5", -0.5, nullptr},
        ValueCase{"RealSignedExponentThenText", Kind::Real, "2.5e+2x", 250.0, nullptr},
        ValueCase{"RealBareExponentLetterStops", Kind::Real, "1e", 1.0, nullptr},
        ValueCase{"RealNoNan", Kind::Real, "nan", 0.0, nullptr},
        ValueCase{"RealNoInf", Kind::Real, "-inf", 0.0, nullptr},
        ValueCase{"RealNoHex", Kind::Real, "0x10", 0.0, nullptr},
        ValueCase{"RealOverflowSaturates", Kind::Real, "1e999", DBL_MAX, nullptr},
        ValueCase{"RealUnderflowIsZero", Kind::Real, "1e-999", 0.0, nullptr},
        ValueCase{"BoolQuotedTrue", Kind::Bool, "\"TRUE\"", 1, nullptr},
        ValueCase{"BoolQuotedTrueAnyCase", Kind::Bool, "\"xTrUey\"", 1, nullptr},
        ValueCase{"BoolQuotedFalse", Kind::Bool, "\"FALSE\"", 0, nullptr},
        ValueCase{"BoolQuotedOtherWord", Kind::Bool, "\"yes\"", 0, nullptr},
        ValueCase{"BoolMissingClosingQuote", Kind::Bool, "\"TRUE", 0, nullptr},
        ValueCase{"BoolTrueAfterClosingQuoteDoesNotCount", Kind::Bool, "\"no\" TRUE", 0, nullptr},
        ValueCase{"BoolZero", Kind::Bool, "0", 0, nullptr},
        ValueCase{"BoolNonZeroNumber", Kind::Bool, "-3", 1, nullptr},
        ValueCase{"InvalidQuoted", Kind::RealOrInvalid, "\"INVALID_VALUE\"", INVALID_VALUE, nullptr},
        ValueCase{"InvalidOtherQuotedKeeps", Kind::RealOrInvalid, "\"invalid_value\"", 5.0, nullptr},
        ValueCase{"InvalidUnquotedNumber", Kind::RealOrInvalid, "2.5", 2.5, nullptr},
        ValueCase{"StringBetweenQuotes", Kind::String, "\"Line 1.dzt\" rest", 0, "Line 1.dzt"},
        ValueCase{"StringFileNameUpperCased", Kind::UpperString, "\"a/line.dzt\"", 0, "A/LINE.DZT"},
        ValueCase{"StringWithoutClosingQuoteKeeps", Kind::String, "\"open", 0, nullptr},
        ValueCase{"StringWithoutQuotesKeeps", Kind::String, "plain", 0, nullptr}),
    [](const testing::TestParamInfo<ValueCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- comments
TEST(CmdCommentTest, CutsOnlyAFirstSemicolonOutsideTheQuotes) {
  // A cut happens only when the value has a pair of quotes and the first ';' lies outside them:
  // "\"a;b\" ; note" is kept whole, and "; note \"q\"" loses everything.
  struct Case { const char* value; const char* expected; };
  const Case cases[] = {
      {"\"ab\" ; note", "\"ab\" "},
      {"\"a;b\" ; note", "\"a;b\" ; note"},  // first ';' inside: nothing is cut
      {"; note \"q\"", ""},
      {"3 ; note", "3 ; note"},              // no quotes: the ';' stays
      {"\"open ; note", "\"open ; note"},    // no pair of quotes
  };
  for (const auto& c : cases) {
    std::string v = c.value;
    CutCmdComment(v);
    EXPECT_EQ(v, c.expected) << c.value;
  }
}

// ---------------------------------------------------------------- whole files
struct Record {
  int int_val = -1;
  double real_val = -1.0;
  int flag = 0;
  double amp = INVALID_VALUE;
  std::string name = "none";
  int num_items = 0;
  std::vector<std::string> items;
  int long_hits = 0;
};

constexpr CmdKeyword<Record> kTable[] = {
    {"int_val", [](CmdReader&, Record& r, std::string& v) { r.int_val = ParseCmdInt(v); }},
    {"real_val", [](CmdReader&, Record& r, std::string& v) { r.real_val = ParseCmdReal(v); }},
    {"flag", [](CmdReader&, Record& r, std::string& v) { r.flag = ParseCmdBool(v); }},
    {"amp", [](CmdReader&, Record& r, std::string& v) { ParseCmdRealOrInvalid(v, r.amp); }},
    {"name", [](CmdReader&, Record& r, std::string& v) { ParseCmdString(v, r.name, true); }},
    {"num_items", [](CmdReader&, Record& r, std::string& v) { r.num_items = ParseCmdInt(v); }},
    {"items[]", [](CmdReader& rd, Record& r, std::string& v) {
       // A list given before its count is positive is skipped; its items are not read here.
       if (r.num_items <= 0) return;
       // A list that cannot be read in full is dropped and its count set to 0, so no partial list
       // survives.
       if (!ReadCmdList(rd, v, r.num_items, r.items)) {
         r.items.clear();
         r.num_items = 0;
       }
     }},
    {"a_keyword_of_exactly_31_chars_x", [](CmdReader&, Record& r, std::string&) { ++r.long_hits; }},
};

// Writes text to a temporary command file, opens it and runs kTable over it into a fresh Record.
Record ReadText(const std::string& text) {
  TempDir dir;
  std::string path = dir.File("t.cmd");
  WriteFileText(path, text);
  Record r;
  CmdReader reader;
  EXPECT_TRUE(reader.Open(path));
  RunCmdSettings<Record>(reader, kTable, r);
  return r;
}

TEST(CmdFileTest, KeywordsMatchInAnyCaseWithBlanksAndUnknownOnesAreSkipped) {
  // Leading blanks, mixed case, blanks around '=', an unknown keyword, a line with no '=' and a
  // trailing carriage return are all handled without stopping the run.
  Record r = ReadText("  INT_Val   = 3\nbogus = 7\nno equals sign here\nReal_Val=2.5\r\n");
  EXPECT_EQ(r.int_val, 3);
  EXPECT_DOUBLE_EQ(r.real_val, 2.5);
}

TEST(CmdFileTest, QuotedValuesKeepTheirTextAndLoseTheirComment) {
  // The ';' inside the quotes stays in the name, which is also upper-cased; the note after each
  // closing quote is cut.
  Record r = ReadText("flag = \"True\" ; switched on\nname = \"x;y.dzt\" ; file\namp = \"INVALID_VALUE\" ; reset\n");
  EXPECT_EQ(r.flag, 1);
  EXPECT_EQ(r.name, "X;Y.DZT");
  EXPECT_EQ(r.amp, INVALID_VALUE);
}

TEST(CmdFileTest, KeywordLongerThanTheLimitIsUnknownNotTruncated) {
  // The second keyword has 32 characters; it does not match the 31-character row by its first 31
  // characters, so the row runs once.
  Record r = ReadText("a_keyword_of_exactly_31_chars_x = 1\na_keyword_of_exactly_31_chars_xy = 1\n");
  EXPECT_EQ(r.long_hits, 1);
}

// count_after is num_items after reading; int_val_after shows whether the line after the list was
// still read as a setting.
struct ListCase {
  const char* name;
  const char* text;
  std::vector<std::string> items;
  int count_after;
  int int_val_after;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class CmdListTest : public testing::TestWithParam<ListCase> {};

TEST_P(CmdListTest, ReadsItemsOverLines) {
  const ListCase& c = GetParam();
  Record r = ReadText(c.text);
  EXPECT_EQ(r.items, c.items);
  EXPECT_EQ(r.num_items, c.count_after);
  EXPECT_EQ(r.int_val, c.int_val_after);
}

std::string LongListText() {
  std::string t = "num_items = 60\nitems[] =";
  for (int i = 0; i < 60; ++i) t += " item_number_" + std::to_string(i);
  return t + "\nint_val = 1\n";
}
std::vector<std::string> LongListItems() {
  std::vector<std::string> v;
  for (int i = 0; i < 60; ++i) v.push_back("item_number_" + std::to_string(i));
  return v;
}

// A list ends at end of file or at a line starting with a known keyword, which is then applied; a
// short list is dropped with count 0. Only blanks separate items, so a tab stays inside an item,
// and items beyond the count are not taken.
INSTANTIATE_TEST_SUITE_P(
    Lists, CmdListTest,
    testing::Values(
        ListCase{"OverSeveralLines", "num_items = 3\nitems[] = a\n\n  b   c\nint_val = 4\n", {"a", "b", "c"}, 3, 4},
        ListCase{"OnePerLineAfterKeyword", "num_items = 3\nitems[]=\nA.DZT\nB.DZT\nC.DZT\n", {"A.DZT", "B.DZT", "C.DZT"}, 3, -1},
        ListCase{"ShortListDroppedNextSettingApplied", "num_items = 3\nitems[] = a\nb\nint_val = 9\n", {}, 0, 9},
        ListCase{"EndOfFileEndsList", "num_items = 3\nitems[] = a b", {}, 0, -1},
        ListCase{"ListBeforeCountIgnored", "items[] = a b\nnum_items = 2\n", {}, 2, -1},
        ListCase{"ItemsBeyondCountIgnored", "num_items = 2\nitems[] = a b c\nint_val = 5\n", {"a", "b"}, 2, 5},
        ListCase{"TabsDoNotSeparate", "num_items = 2\nitems[] = a\tb c\n", {"a\tb", "c"}, 2, -1},
        // A note line is no part of a list, before its count is reached too.
        ListCase{"NoteLineInsideListHoldsNoItems", "num_items = 3\nitems[] = a\n; note\n  ;more\nb c\n", {"a", "b", "c"},
                 3, -1}),
    [](const testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

TEST(CmdListSizeTest, LongLineIsReadWhole) {
  Record r = ReadText(LongListText());
  EXPECT_EQ(r.items, LongListItems());
  EXPECT_EQ(r.int_val, 1);
}

// A count of two billion with two items is just a short list: dropped, count reset to 0.
TEST(CmdListSizeTest, HugeCountTakesNoMemoryByItself) {
  Record r = ReadText("num_items = 2000000000\nitems[] = a b\n");
  EXPECT_TRUE(r.items.empty());
  EXPECT_EQ(r.num_items, 0);
}

// ---------------------------------------------------------------- finding the file
TEST(CmdFileFindTest, TriesTheExtensionFixUps) {
  // Open may rewrite the name it is given: cut at the first dot of the file's own name and given
  // ".cmd", matched in any letter case on disk, so PARAMS.CMD is found as "PARAMS.cmd". A failed
  // open still leaves the rewritten name.
  TempDir dir;
  std::string sub = dir.File("d.v2");
  std::filesystem::create_directory(sub);
  WriteFileText(dir.File("PARAMS.CMD"), "int_val = 1\n");
  WriteFileText(dir.File("conv.cmd"), "int_val = 2\n");
  WriteFileText(dir.File("exact.txt"), "int_val = 3\n");
  WriteFileText(sub + "/RUN.cmd", "int_val = 4\n");
  struct Case { std::string given; std::string name_after; int int_val; };
  const Case cases[] = {
      {dir.File("PARAMS"), dir.File("PARAMS.cmd"), 1},       // third attempt, any letter case
      {dir.File("PARAMS.TXT"), dir.File("PARAMS.cmd"), 1},   // cut at the dot
      {dir.File("conv.x.y"), dir.File("conv.cmd"), 2},       // cut at the first dot
      {dir.File("exact.txt"), dir.File("exact.txt"), 3},     // found as given
      {sub + "/RUN", sub + "/RUN.cmd", 4},                   // dots of folders do not count
      {dir.File("missing"), dir.File("missing.cmd"), -1},
  };
  for (const auto& c : cases) {
    std::string name = c.given;
    CmdReader reader;
    bool opened = reader.Open(name);
    // A case opens exactly when it expects an int_val from the file.
    EXPECT_EQ(opened, c.int_val >= 0) << c.given;
    EXPECT_EQ(name, c.name_after) << c.given;
    Record r;
    if (opened) RunCmdSettings<Record>(reader, kTable, r);
    EXPECT_EQ(r.int_val, c.int_val) << c.given;
  }
}

// ---------------------------------------------------------------- warnings
struct ReadableCase {
  // The kind a row declares, a raw value, and whether that value can be read as the kind.
  CmdValueKind kind;
  const char* value;
  bool readable;
};

// An integer needs a digit after its sign ("-" and "" fail, "+7x" passes); a real needs a digit
// ("." and "e3" fail); a bool needs a closed pair of quotes or a number; a string needs quotes;
// kAny takes anything.
TEST(CmdWarningTest, ValuesThatCannotBeReadAsTheirKind) {
  using K = CmdValueKind;
  const ReadableCase cases[] = {
      {K::kInt, "12", true},          {K::kInt, " -3 ; note", true}, {K::kInt, "+7x", true},
      {K::kInt, "TRUE", false},       {K::kInt, "", false},          {K::kInt, "-", false},
      {K::kReal, ".5", true},         {K::kReal, "-2e3", true},      {K::kReal, "e3", false},
      {K::kReal, ".", false},         {K::kBool, "\"TRUE\"", true},  {K::kBool, "1", true},
      {K::kBool, "TRUE", false},      {K::kBool, "\"TRUE", false},   {K::kString, "\"a.dzt\"", true},
      {K::kString, "a.dzt", false},   {K::kRealOrInvalid, "\"INVALID_VALUE\"", true},
      {K::kRealOrInvalid, "3.5", true}, {K::kRealOrInvalid, "none", false}, {K::kAny, "anything", true},
  };
  for (const auto& c : cases) EXPECT_EQ(CmdValueReadable(c.value, c.kind), c.readable) << c.value;
}

struct Counts {
  int a = 0, b = 0;
};
// The "b" row declares no value kind, and its handler reads further lines on its own.
constexpr CmdKeyword<Counts> kWarnTable[] = {
    {"a", [](CmdReader&, Counts& c, std::string& v) { c.a += ParseCmdInt(v); }, CmdValueKind::kInt},
    // Reads the following lines as a block up to the next known keyword.
    {"b", [](CmdReader& rd, Counts& c, std::string&) {
       std::string line;
       // The handler consumes lines until one starts with a known keyword; UnreadLine hands that
       // line back so RunCmdSettings reads it next as a setting.
       while (rd.NextLine(line)) {
         if (rd.IsKnownKeyword(line)) {
           rd.UnreadLine(std::move(line));
           break;
         }
         ++c.b;
       }
     }},
};

// Each unknown keyword or unreadable value gets one line naming the file and
// the line (kept lines keep their numbers); the handler still runs.
TEST(CmdWarningTest, WarningLinesNameFileLineAndKeyword) {
  TempDir dir;
  std::string path = dir.File("w.cmd");
  WriteFileText(path, "a = 2\nb = block\nnot = known inside the block\nx\na = one\nzz = 1\na = 3\n");
  CmdReader reader;
  ASSERT_TRUE(reader.Open(path));
  Counts c;
  testing::internal::CaptureStdout();
  RunCmdSettings<Counts>(reader, kWarnTable, c);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(c.a, 5);
  EXPECT_EQ(c.b, 2);  // the block ends at line 5, which is read again as a setting
  EXPECT_EQ(out, "WARNING: " + path + " line 5: the value \"one\" of a cannot be read; it is read as 0.\n" +
                     "WARNING: " + path + " line 6: unknown keyword \"zz\" is ignored.\n");
}

// Numbers outside a keyword's range (and reals beyond the double range,
// integers beyond the int range) are unreadable: a warning names the file,
// the line and the keyword, and the setting keeps its value.
struct Bounded {
  // Defaults no case expects from reading, so a refused value is seen as the default kept.
  int count = 7;
  double pos = 1.5;
  double limit = INVALID_VALUE;
};
// count accepts -5 to 100, pos the general real range, and limit 0 to 10 or the quoted
// INVALID_VALUE.
constexpr CmdKeyword<Bounded> kBoundedTable[] = {
    {"count", [](CmdReader&, Bounded& b, std::string& v) { b.count = ParseCmdInt(v); }, CmdValueKind::kInt,
     CmdIntRange(-5, 100)},
    {"pos", [](CmdReader&, Bounded& b, std::string& v) { b.pos = ParseCmdReal(v); }, CmdValueKind::kReal,
     kCmdRealRange},
    {"limit", [](CmdReader&, Bounded& b, std::string& v) { ParseCmdRealOrInvalid(v, b.limit); },
     CmdValueKind::kRealOrInvalid, CmdRange{0.0, 10.0}},
};

struct BoundedCase {
  const char* text;
  int count;
  double pos;
  double limit;
  bool warned;
};

TEST(CmdRangeTest, OutOfRangeNumbersAreIgnoredWithAWarning) {
  // Range ends are inclusive: 100 and -5 are taken, 101 is not. Values beyond int or double, or
  // outside the row's range, keep the defaults and warn. The quoted INVALID_VALUE is taken for
  // limit although its range is 0 to 10.
  const BoundedCase cases[] = {
      {"count = 100\n", 100, 1.5, INVALID_VALUE, false},
      {"count = -5\n", -5, 1.5, INVALID_VALUE, false},
      {"count = 101\n", 7, 1.5, INVALID_VALUE, true},
      {"count = -2147483648\n", 7, 1.5, INVALID_VALUE, true},
      {"count = 4294967296\n", 7, 1.5, INVALID_VALUE, true},
      {"count = 99999999999999999999999\n", 7, 1.5, INVALID_VALUE, true},
      {"pos = -1e15\n", 7, -1e15, INVALID_VALUE, false},
      {"pos = 1e308\n", 7, 1.5, INVALID_VALUE, true},
      {"pos = -1e308\n", 7, 1.5, INVALID_VALUE, true},
      {"pos = 1e400\n", 7, 1.5, INVALID_VALUE, true},
      {"limit = 10\n", 7, 1.5, 10.0, false},
      {"limit = 10.5\n", 7, 1.5, INVALID_VALUE, true},
      {"limit = \"INVALID_VALUE\"\n", 7, 1.5, INVALID_VALUE, false},
  };
  for (const BoundedCase& c : cases) {
    // A fresh folder and record per case, so one case's file or setting cannot affect the next.
    TempDir dir;
    std::string path = dir.File("r.cmd");
    WriteFileText(path, c.text);
    CmdReader reader;
    ASSERT_TRUE(reader.Open(path));
    Bounded b;
    testing::internal::CaptureStdout();
    RunCmdSettings<Bounded>(reader, kBoundedTable, b);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(b.count, c.count) << c.text;
    EXPECT_EQ(b.pos, c.pos) << c.text;
    EXPECT_EQ(b.limit, c.limit) << c.text;
    if (c.warned) {
      // The keyword is the case text up to its first blank, which the warning must name.
      const std::string keyword = std::string(c.text).substr(0, std::string(c.text).find(' '));
      // rfind at position 0 checks that the output starts with this text.
      EXPECT_EQ(out.rfind("WARNING: " + path + " line 1: the value \"", 0), 0u) << out;
      EXPECT_NE(out.find(" of " + keyword + " cannot be read (it must lie from "), std::string::npos) << out;
    } else {
      EXPECT_EQ(out, "") << c.text;
    }
  }
}

// Runs `table` over a command file holding `text`, into `record`: what the
// engine printed, and the file's name in `path`.
template <class Record, size_t N>
std::string RunSettingsOf(const std::string& text, const CmdKeyword<Record> (&table)[N], Record& record,
                          std::string& path) {
  // path is set before the file is written so the caller can build the expected warning lines from
  // it.
  TempDir dir;
  path = dir.File("job.cmd");
  WriteFileText(path, text);
  CmdReader reader;
  EXPECT_TRUE(reader.Open(path));
  testing::internal::CaptureStdout();
  RunCmdSettings<Record>(reader, table, record);
  return testing::internal::GetCapturedStdout();
}

// Every real a command file gives lies within kCmdRealLimit and is a
// finite number, whatever its row says: 1e300, nan or inf for a real
// keyword (a row with no range of its own included) or for the number of a
// "real or INVALID_VALUE" keyword is refused with a warning naming the file,
// the line and the keyword, and the setting keeps its value.  Integers read
// nan as before (no number: read as 0).
struct Reals {
  // Defaults no case sets, so a refused value is seen as the default kept.
  double plain = 1.5;     // a real row with no range of its own
  double narrow = 2.5;    // a real row from 0 to 10
  double given = 5.0;     // a real or INVALID_VALUE
  int count = 7;
};
// plain relies on the real limit alone, narrow adds 0 to 10, given accepts a real or the quoted
// INVALID_VALUE, and count is an integer with no range of its own.
constexpr CmdKeyword<Reals> kRealsTable[] = {
    {"plain", [](CmdReader&, Reals& r, std::string& v) { r.plain = ParseCmdReal(v); }, CmdValueKind::kReal},
    {"narrow", [](CmdReader&, Reals& r, std::string& v) { r.narrow = ParseCmdReal(v); }, CmdValueKind::kReal,
     CmdRange{0.0, 10.0}},
    {"given", [](CmdReader&, Reals& r, std::string& v) { ParseCmdRealOrInvalid(v, r.given); },
     CmdValueKind::kRealOrInvalid},
    {"count", [](CmdReader&, Reals& r, std::string& v) { r.count = ParseCmdInt(v); }, CmdValueKind::kInt},
};

struct RealCase {
  const char* text;
  double plain, narrow, given;
  int count;
  const char* warning;  // after "WARNING: <file> line 1: "; nullptr: none
};
void PrintTo(const RealCase& c, std::ostream* os) { *os << c.text; }

class CmdRealLimitTest : public testing::TestWithParam<RealCase> {};

// Each case sets at most one keyword; all the other fields must keep their defaults.
TEST_P(CmdRealLimitTest, RefusesRealsNoSettingTakesAndKeepsTheSetting) {
  const RealCase& c = GetParam();
  Reals r;
  std::string path;
  const std::string out = RunSettingsOf(c.text, kRealsTable, r, path);
  EXPECT_EQ(r.plain, c.plain);
  EXPECT_EQ(r.narrow, c.narrow);
  EXPECT_EQ(r.given, c.given);
  EXPECT_EQ(r.count, c.count);
  EXPECT_EQ(out, c.warning ? "WARNING: " + path + " line 1: " + c.warning + "\n" : "");
}

// The real limit of ±1e15 appears in the messages as "-1e+15 to 1e+15".
#define LIMIT_TEXT "(it must lie from -1e+15 to 1e+15); it is ignored."
// 1e15 itself is taken and 1.0000001e15 is not. Every spelling of nan and inf is refused and the
// setting kept, while a word that is no number ("none") is read as 0 with a warning. narrow's
// refusal names its own range, not the general limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CmdRealLimitTest,
    testing::Values(
        RealCase{"plain = 1e15\n", 1e15, 2.5, 5, 7, nullptr},
        RealCase{"plain = -1e15\n", -1e15, 2.5, 5, 7, nullptr},
        RealCase{"plain = 1e300\n", 1.5, 2.5, 5, 7, "the value \"1e300\" of plain cannot be read " LIMIT_TEXT},
        RealCase{"plain = -1e300\n", 1.5, 2.5, 5, 7, "the value \"-1e300\" of plain cannot be read " LIMIT_TEXT},
        RealCase{"plain = 1.0000001e15\n", 1.5, 2.5, 5, 7,
                 "the value \"1.0000001e15\" of plain cannot be read " LIMIT_TEXT},
        RealCase{"plain = nan\n", 1.5, 2.5, 5, 7, "the value \"nan\" of plain cannot be read " LIMIT_TEXT},
        RealCase{"plain = inf\n", 1.5, 2.5, 5, 7, "the value \"inf\" of plain cannot be read " LIMIT_TEXT},
        RealCase{"plain = -Infinity\n", 1.5, 2.5, 5, 7, "the value \"-Infinity\" of plain cannot be read " LIMIT_TEXT},
        RealCase{"plain = +NaN\n", 1.5, 2.5, 5, 7, "the value \"+NaN\" of plain cannot be read " LIMIT_TEXT},
        RealCase{"plain = none\n", 0, 2.5, 5, 7, "the value \"none\" of plain cannot be read; it is read as 0."},
        RealCase{"narrow = 10\n", 1.5, 10, 5, 7, nullptr},
        RealCase{"narrow = inf\n", 1.5, 2.5, 5, 7,
                 "the value \"inf\" of narrow cannot be read (it must lie from 0 to 10); it is ignored."},
        RealCase{"given = 1e300\n", 1.5, 2.5, 5, 7, "the value \"1e300\" of given cannot be read " LIMIT_TEXT},
        RealCase{"given = nan\n", 1.5, 2.5, 5, 7, "the value \"nan\" of given cannot be read " LIMIT_TEXT},
        RealCase{"given = \"INVALID_VALUE\"\n", 1.5, 2.5, INVALID_VALUE, 7, nullptr},
        RealCase{"given = -3\n", 1.5, 2.5, -3, 7, nullptr},
        RealCase{"count = nan\n", 1.5, 2.5, 5, 0, "the value \"nan\" of count cannot be read; it is read as 0."}));

// An integer keyword whose row gives no range of its own is refused beyond
// the int range, and the warning names that range (not the reals' one); a
// number written with more than one sign means no number the user wrote
// (C's readers take it for 0): every numeric keyword refuses it and keeps
// its setting.
#define INT_TEXT "(it must lie from -2147483648 to 2147483647); it is ignored."
// -2147483647 - 1 is written so that no literal 2147483648 (too large for int) has to be negated.
// Any doubled sign is refused with the range message and the setting kept, but "-x", a sign with
// no digits, is read as 0.
INSTANTIATE_TEST_SUITE_P(
    IntegersAndSigns, CmdRealLimitTest,
    testing::Values(
        RealCase{"count = 2147483647\n", 1.5, 2.5, 5, 2147483647, nullptr},
        RealCase{"count = -2147483648\n", 1.5, 2.5, 5, -2147483647 - 1, nullptr},
        RealCase{"count = 2147483648\n", 1.5, 2.5, 5, 7, "the value \"2147483648\" of count cannot be read " INT_TEXT},
        RealCase{"count = -2147483649\n", 1.5, 2.5, 5, 7,
                 "the value \"-2147483649\" of count cannot be read " INT_TEXT},
        RealCase{"count = 99999999999999999999\n", 1.5, 2.5, 5, 7,
                 "the value \"99999999999999999999\" of count cannot be read " INT_TEXT},
        RealCase{"count = --1\n", 1.5, 2.5, 5, 7, "the value \"--1\" of count cannot be read " INT_TEXT},
        RealCase{"count = +-3\n", 1.5, 2.5, 5, 7, "the value \"+-3\" of count cannot be read " INT_TEXT},
        RealCase{"count = -3\n", 1.5, 2.5, 5, -3, nullptr},
        RealCase{"count = -x\n", 1.5, 2.5, 5, 0, "the value \"-x\" of count cannot be read; it is read as 0."},
        RealCase{"plain = --1\n", 1.5, 2.5, 5, 7, "the value \"--1\" of plain cannot be read " LIMIT_TEXT},
        RealCase{"plain = -+.5\n", 1.5, 2.5, 5, 7, "the value \"-+.5\" of plain cannot be read " LIMIT_TEXT},
        RealCase{"plain = -.5\n", -0.5, 2.5, 5, 7, nullptr},
        RealCase{"narrow = ++4\n", 1.5, 2.5, 5, 7,
                 "the value \"++4\" of narrow cannot be read (it must lie from 0 to 10); it is ignored."},
        RealCase{"given = --2.5\n", 1.5, 2.5, 5, 7, "the value \"--2.5\" of given cannot be read " LIMIT_TEXT}));
#undef INT_TEXT
#undef LIMIT_TEXT

// A list of reals is read item by item as a single value would be: an item
// no setting takes refuses the whole list, with a warning that names the
// file, the item's own line and the keyword, and leaves the values as they
// were; an item that is no number is read as 0 with a warning.
struct RealList {
  // values starts as {-9} and read as kShort, so a refused or short list is seen to leave both as
  // they were.
  int count = 0;
  std::vector<double> values{-9.0};
  CmdListRead read = CmdListRead::kShort;
  int after = 0;  // the setting after the list
};
// The last argument of ReadCmdRealList is the count's own text, quoted in the short-list error.
// part[] limits items to 0 to 100, pos[] to positive values up to the real limit.
constexpr CmdKeyword<RealList> kRealListTable[] = {
    {"count", [](CmdReader&, RealList& r, std::string& v) { r.count = ParseCmdInt(v); }, CmdValueKind::kInt},
    {"list[]", [](CmdReader& rd, RealList& r, std::string& v) { r.read = ReadCmdRealList(rd, v, r.count, r.values, "count = " + std::to_string(r.count)); },
     CmdValueKind::kRealList},
    {"part[]", [](CmdReader& rd, RealList& r, std::string& v) { r.read = ReadCmdRealList(rd, v, r.count, r.values, "count = " + std::to_string(r.count)); },
     CmdValueKind::kRealList, CmdRange{0.0, 100.0}},
    {"pos[]", [](CmdReader& rd, RealList& r, std::string& v) { r.read = ReadCmdRealList(rd, v, r.count, r.values, "count = " + std::to_string(r.count)); },
     CmdValueKind::kRealList, kCmdPositive},
    {"after", [](CmdReader&, RealList& r, std::string& v) { r.after = ParseCmdInt(v); }, CmdValueKind::kInt},
};

struct RealListCase {
  const char* name;
  const char* text;
  CmdListRead read;
  std::vector<double> values;
  // kind is the message's first word: WARNING for refused items, ERROR for a short list.
  const char* warning;  // after "<kind>: <file> "; nullptr: none
  const char* kind = "WARNING";
};
void PrintTo(const RealListCase& c, std::ostream* os) { *os << c.name; }

class CmdRealListTest : public testing::TestWithParam<RealListCase> {};

TEST_P(CmdRealListTest, ChecksEachItemAsASingleValue) {
  const RealListCase& c = GetParam();
  RealList r;
  std::string path;
  const std::string out = RunSettingsOf(c.text, kRealListTable, r, path);
  EXPECT_EQ(r.read, c.read);
  EXPECT_EQ(r.values, c.values);
  // Every case ends with "after = 4", so a refused or short list never swallows the setting that
  // follows it.
  EXPECT_EQ(r.after, 4);  // the line after the list is read as a setting
  EXPECT_EQ(out, c.warning ? std::string(c.kind) + ": " + path + " " + c.warning + "\n" : "");
}

#define LIST_REFUSED "(it must lie from -1e+15 to 1e+15); the list is ignored."
INSTANTIATE_TEST_SUITE_P(
    Cases, CmdRealListTest,
    testing::Values(
        RealListCase{"Complete", "count = 3\nlist[] = 1 -2.5 1e15\nafter = 4\n", CmdListRead::kComplete, {1, -2.5, 1e15},
                     nullptr},
        RealListCase{"NotANumber", "count = 5\nlist[] = nan inf -inf 1 0\nafter = 4\n", CmdListRead::kRefused, {-9},
                     "line 2: the value \"nan\" of list[] (item 1) cannot be read " LIST_REFUSED},
        RealListCase{"InfiniteInTheMiddle", "count = 3\nlist[] = 1 inf 3\nafter = 4\n", CmdListRead::kRefused, {-9},
                     "line 2: the value \"inf\" of list[] (item 2) cannot be read " LIST_REFUSED},
        RealListCase{"HugeOnALaterLine", "count = 4\nlist[] = 1 2\n\n3 1e300\nafter = 4\n", CmdListRead::kRefused,
                     {-9}, "line 4: the value \"1e300\" of list[] (item 4) cannot be read " LIST_REFUSED},
        RealListCase{"HugeNegative", "count = 2\nlist[] = -1e300 2\nafter = 4\n", CmdListRead::kRefused, {-9},
                     "line 2: the value \"-1e300\" of list[] (item 1) cannot be read " LIST_REFUSED},
        RealListCase{"OutsideTheRowsRange", "count = 2\npart[] = 5 200\nafter = 4\n", CmdListRead::kRefused, {-9},
                     "line 2: the value \"200\" of part[] (item 2) cannot be read (it must lie from 0 to 100); the list "
                     "is ignored."},
        RealListCase{"NoNumberReadsAsZero", "count = 3\nlist[] = 1 x 3\nafter = 4\n", CmdListRead::kComplete, {1, 0, 3},
                     "line 2: the value \"x\" of list[] (item 2) cannot be read; it is read as 0."},
        RealListCase{"NoNumberWhereZeroIsOutside", "count = 2\npos[] = 1 x\nafter = 4\n", CmdListRead::kRefused, {-9},
                     "line 2: the value \"x\" of pos[] (item 2) cannot be read (it must be greater than 0 and at most "
                     "1e+15); the list is ignored."},
        // A short list is the run's error, naming the count and what the
        // list holds; the note lines after it are not taken as items.
        RealListCase{"Short", "count = 3\nlist[] = 1 2\nafter = 4\n", CmdListRead::kShort, {-9},
                     "line 2: count = 3, but list[] holds 2 items: 1 2", "ERROR"},
        RealListCase{"ShortBeforeNotes", "count = 3\nlist[] = 7\n; the third\n;\n2\nafter = 4\n", CmdListRead::kShort,
                     {-9}, "line 2: count = 3, but list[] holds 2 items: 7 2", "ERROR"},
        RealListCase{"EmptyList", "count = 2\nlist[] =\nafter = 4\n", CmdListRead::kShort, {-9},
                     "line 2: count = 2, but list[] holds nothing", "ERROR"}),
    [](const testing::TestParamInfo<RealListCase>& i) { return std::string(i.param.name); });
#undef LIST_REFUSED

// Only regular files are read as command files: a device would never end.
TEST(CmdFileRefusalTest, DevicesAndFoldersAreNotRead) {
  // CmdFileRefusal returns no reason for a regular file and a reason for a device or a folder;
  // Open prints that reason as a warning and fails.
  TempDir dir;
  WriteFileText(dir.File("ok.cmd"), "a = 1\n");
  EXPECT_EQ(CmdFileRefusal(dir.File("ok.cmd")), nullptr);
  EXPECT_NE(CmdFileRefusal("/dev/zero"), nullptr);
  EXPECT_NE(CmdFileRefusal(dir.path), nullptr);
  CmdReader reader;
  std::string name = "/dev/zero";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(reader.Open(name));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "WARNING: /dev/zero is not read: it is not a regular file.\n");
}

TEST(CmdFileRefusalTest, FilesBeyondTheBoundAreNotRead) {
  TempDir dir;
  const std::string path = dir.File("big.cmd");
  {
    FileHandle f(OpenFile(path, "wb"));
    ASSERT_TRUE(f);
    // Seeking to the bound and writing one byte makes the file one byte longer than
    // kMaxCmdFileBytes without writing every byte.
    ASSERT_EQ(std::fseek(f.get(), long(kMaxCmdFileBytes), SEEK_SET), 0);
    ASSERT_EQ(std::fputc('\n', f.get()), '\n');
  }
  EXPECT_STREQ(CmdFileRefusal(path), "it is larger than 16 MB");
}

// A handler may read another command file with the same table (chained
// command files): the outer file then goes on where it was, and warnings
// name the file and line they come from.
struct Chain {
  // folder is prefixed to the chained name, which the command file gives relative to it.
  int a = 0;
  std::string folder;
};
extern const CmdKeyword<Chain> kChainTable[2];
// The next_file handler runs RunCmdSettings with this same table, so the table is named in its own
// initializer.
const CmdKeyword<Chain> kChainTable[2] = {
    {"a", [](CmdReader&, Chain& c, std::string& v) { c.a += ParseCmdInt(v); }, CmdValueKind::kInt},
    {"next_file", [](CmdReader&, Chain& c, std::string& v) {
       std::string name;
       // An unquoted or unclosed value names no file, and the handler does nothing.
       if (!ParseCmdString(v, name)) return;
       name = c.folder + "/" + name;
       CmdReader nested;
       // The nested reader keeps its own file name and line count, so its warnings name inner.cmd
       // and not the outer file.
       if (nested.Open(name)) RunCmdSettings<Chain>(nested, kChainTable, c);
     }, CmdValueKind::kString},
};

TEST(CmdChainTest, AHandlerCanRunAnotherFileWithTheSameTable) {
  TempDir dir;
  WriteFileText(dir.File("outer.cmd"), "a = 1\nnext_file = \"inner.cmd\"\nbad = 1\na = 100\n");
  WriteFileText(dir.File("inner.cmd"), "a = 10\noops = 2\n");
  CmdReader reader;
  std::string name = dir.File("outer.cmd");
  ASSERT_TRUE(reader.Open(name));
  Chain c;
  c.folder = dir.path;
  testing::internal::CaptureStdout();
  RunCmdSettings<Chain>(reader, kChainTable, c);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(c.a, 111);
  EXPECT_EQ(out, "WARNING: " + dir.File("inner.cmd") + " line 2: unknown keyword \"oops\" is ignored.\n" +
                     "WARNING: " + dir.File("outer.cmd") + " line 3: unknown keyword \"bad\" is ignored.\n");
}

// ---------------------------------------------------------------- checked setters
// Each setter keeps the setting unless its check accepts the value; reals
// must also be finite numbers.
struct SetterCase {
  // what picks the setter under test, before is the setting's starting value, expected its value
  // afterwards.
  const char* what;
  std::string value;
  double before;
  double expected;
};

class CmdCheckedSetterTest : public testing::TestWithParam<SetterCase> {};

// The value is cut to 20 characters so a long value keeps the printed case name short.
void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.what << " \"" << c.value.substr(0, 20) << "\""; }

TEST_P(CmdCheckedSetterTest, StoresOnlyWhatTheCheckAccepts) {
  const SetterCase& c = GetParam();
  CmdReader reader;
  const std::string what = c.what;
  if (what == "int 0..255") {
    int setting = int(c.before);
    SetCmdIntIf(reader, c.value, setting, [](int n) { return n >= 0 && n <= 255; }, "k");
    EXPECT_EQ(setting, int(c.expected));
  } else if (what == "long >= 0") {
    long setting = long(c.before);
    // The check takes an int, so the largest accepted long here is 2147483647; no keyword is
    // given.
    SetCmdLongIf(reader, c.value, setting, [](int n) { return n >= 0; }, nullptr);
    EXPECT_EQ(setting, long(c.expected));
  } else if (what == "real > 0") {
    double setting = c.before;
    SetCmdRealIf(reader, c.value, setting, [](double x) { return x > 0; }, "k");
    EXPECT_EQ(setting, c.expected);
  } else if (what == "real any") {
    double setting = c.before;
    // kCmdAnyValue accepts every value, yet "-1e999" is still refused because it is not finite.
    SetCmdRealIf(reader, c.value, setting, kCmdAnyValue, "k");
    EXPECT_EQ(setting, c.expected);
  } else if (what == "real or invalid >= 0") {
    double setting = c.before;
    SetCmdRealOrInvalidIf(reader, c.value, setting, [](double x) { return x >= 0; }, "k");
    EXPECT_EQ(setting, c.expected);
  } else if (what == "switch") {
    int setting = int(c.before);
    SetCmdSwitch(reader, c.value, setting, "k");
    EXPECT_EQ(setting, int(c.expected));
  } else if (what == "switch on only") {
    int setting = int(c.before);
    SetCmdSwitchOnOnly(reader, c.value, setting, "k");
    EXPECT_EQ(setting, int(c.expected));
  } else {
    FAIL() << "no setter for " << what;
  }
}

// A switch sets 0 or 1 from its value, while a switch-on-only setter can turn a setting on ("-1"
// gives 1) but never off ("FALSE" leaves 1). A real-or-invalid setter also replaces INVALID_VALUE
// with a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, CmdCheckedSetterTest,
    testing::Values(SetterCase{"int 0..255", "200", 7, 200}, SetterCase{"int 0..255", "256", 7, 7},
                    SetterCase{"int 0..255", "-1", 7, 7}, SetterCase{"int 0..255", "99999999999", 7, 7},
                    SetterCase{"long >= 0", "2147483647", 3, 2147483647.0}, SetterCase{"long >= 0", "-5", 3, 3},
                    SetterCase{"real > 0", "2.5", 1, 2.5}, SetterCase{"real > 0", "0", 1, 1},
                    SetterCase{"real > 0", "1e999", 1, 1}, SetterCase{"real any", "-1e999", 4, 4},
                    SetterCase{"real any", "-3", 4, -3},
                    SetterCase{"real or invalid >= 0", "\"INVALID_VALUE\"", 2, INVALID_VALUE},
                    SetterCase{"real or invalid >= 0", "-2", 2, 2}, SetterCase{"real or invalid >= 0", "1e999", 2, 2},
                    SetterCase{"real or invalid >= 0", "\"other\"", 2, 2},
                    SetterCase{"real or invalid >= 0", "6", INVALID_VALUE, 6}, SetterCase{"switch", "\"FALSE\"", 1, 0},
                    SetterCase{"switch", "\"true\"", 0, 1}, SetterCase{"switch on only", "\"FALSE\"", 1, 1},
                    SetterCase{"switch on only", "-1", 0, 1}));

struct CodedCase {
  std::string value;
  int expected;
};

class CmdCodedSetterTest : public testing::TestWithParam<CodedCase> {};

// With these arguments, the cases show a number from 0 to 2 taken as it is, a number outside that
// range keeping 5, and text naming no known word giving 1. "abs none" gives NONE's 0: the word
// listed first in kWords wins, not the one first in the text.
TEST_P(CmdCodedSetterTest, TakesANumberOrTheFirstWordFound) {
  constexpr CmdWordCode kWords[] = {{"NONE", 0}, {"ABS", 1}, {"SQUARE", 2}};
  CmdReader reader;
  int setting = 5;
  SetCmdCoded(reader, GetParam().value, setting, kWords, 1, 0, 2, "k");
  EXPECT_EQ(setting, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CmdCodedSetterTest,
                         testing::Values(CodedCase{"\"square\"", 2}, CodedCase{"\"abs none\"", 0},
                                         CodedCase{"\"other\"", 1}, CodedCase{"\"unclosed", 1}, CodedCase{"2", 2},
                                         CodedCase{"3", 5}, CodedCase{"-1", 5}));

TEST(CmdKeywordNamesTest, ListsATableInItsOrder) {
  const CmdKeyword<Record> table[] = {
      {"alpha", [](CmdReader&, Record&, std::string&) {}},
      {"beta[]", [](CmdReader&, Record&, std::string&) {}},
  };
  // Names come back in table order, with "[]" kept as part of the name.
  EXPECT_EQ(CmdKeywordNames<Record>(table), (std::vector<std::string>{"alpha", "beta[]"}));
}

}  // namespace

// In debug mode a setter traces its keyword and value; a setter given no
// keyword (the program traces in words of its own) prints nothing.
TEST(CmdTraceTest, SettersTraceOnlyANamedKeyword) {
  struct Case {
    const char* keyword;
    std::string expected;
  };
  // A named keyword traces as "keyword=value" with the quotes stripped; a null keyword traces
  // nothing.
  const Case cases[] = {{"data", "data=LINE.DZT\n"}, {nullptr, ""}};
  for (const Case& c : cases) {
    CmdReader reader;
    std::string name;
    int count = 0;
    SetDebugMode(true);
    testing::internal::CaptureStdout();
    SetCmdString(reader, "\"LINE.DZT\"", name, 79, false, c.keyword);
    SetCmdIntIf(reader, "3", count, [](int n) { return n > 0; }, c.keyword == nullptr ? nullptr : "count");
    const std::string out = testing::internal::GetCapturedStdout();
    // Debug mode is global and is switched off again right after the capture, before the checks.
    SetDebugMode(false);
    EXPECT_EQ(name, "LINE.DZT");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out, c.expected + (c.keyword == nullptr ? "" : "count=3\n"));
  }
}
