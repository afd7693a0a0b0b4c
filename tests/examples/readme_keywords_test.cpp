// The reading of README's keyword sections that the programs' documentation
// tests rely on: which names a section lists, and every way a section and a
// keyword table can disagree.
#include "readme_keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kHead[] = "| Keyword | Value | Default | Meaning |\n|---|---|---|---|\n";
// With a Program column second, a row belongs to the program it names, and "both" counts for each
// program of the heading. Rows of the other program are left out, and a value such as "all" that
// names no program of the section is itself a fault.
const char kProgramHead[] = "| Keyword | Program | Value | Default | Meaning |\n|---|---|---|---|---|\n";

// The section's text, the heading to look for, the program's name as the heading writes it, the
// keywords the program's table knows, and the patterns that widen README names into table names.
struct DocCase {
  const char* name;
  std::string text;
  const char* heading;
  const char* program;
  // Order does not matter ("Agree" lists stack before debug) and neither does letter case
  // ("LetterCaseIgnored" matches PREPROCfft to `preprocFFT`).
  std::vector<std::string> table;
  std::vector<KeywordPattern> patterns;
  // Matched by substring, so a case may give only the distinctive part of a message and leave out
  // its program prefix or line.
  std::vector<std::string> faults;  // each a part of one fault, in any order
};

// Lets gtest show the case's name in failure output.
void PrintTo(const DocCase& c, std::ostream* os) { *os << c.name; }

// Each README name starting with laxis_ also stands for the raxis_, taxis_ and baxis_ names: in
// "PatternStandsForEverySide" two listed names cover eight table names.
const std::vector<KeywordPattern> kAxes = {{"laxis_", {"laxis_", "raxis_", "taxis_", "baxis_"}}};

const DocCase kDocCases[] = {
    {"Agree", std::string("### A keywords\n\n") + kHead + "| `debug` | yes/no | no | x |\n| `stack` | integer | 0 | `debug` too |\n",
     "### A keywords", "A", {"stack", "debug"}, {}, {}},
    {"TableKeywordNotListed", std::string("### A keywords\n") + kHead + "| `debug` | yes/no | no | x |\n",
     "### A keywords", "A", {"debug", "stack"}, {},
     {"A: keyword `stack` of the table is not listed in \"### A keywords\""}},
    {"ListedKeywordUnknown", std::string("### A keywords\n") + kHead + "| `debug` | yes/no | no | x |\n| `stak` | i | 0 | x |\n",
     "### A keywords", "A", {"debug"}, {},
     {"A: keyword `stak` is listed in \"### A keywords\" but the program does not know it (README.md line 5)"}},
    {"LetterCaseIgnored", std::string("### A keywords\n") + kHead + "| `preprocFFT` | yes/no | yes | x |\n",
     "### A keywords", "A", {"PREPROCfft"}, {}, {}},
    {"SeveralNamesInOneRow", std::string("### A keywords\n") + kHead + "| `x_first`, `x_last` | real | 0 | x |\n",
     "### A keywords", "A", {"x_first", "x_last", "x_columns"}, {},
     {"keyword `x_columns` of the table is not listed"}},
    {"OnlyNamesOfTheKeywordColumn", std::string("### A keywords\n") + kHead + "| `debug` | `\"INVALID_VALUE\"` | no | see `batch` |\n",
     "### A keywords", "A", {"debug"}, {}, {}},
    {"SectionEndsAtNextHeading",
     std::string("### A keywords\n") + kHead + "| `debug` | yes/no | no | x |\n\n### B keywords\n" + kHead + "| `stack` | i | 0 | x |\n",
     "### A keywords", "A", {"debug", "stack"}, {}, {"keyword `stack` of the table is not listed"}},
    {"SectionMissing", std::string("### B keywords\n") + kHead + "| `debug` | yes/no | no | x |\n",
     "### A keywords", "A", {"debug"}, {}, {"A: README.md has no section \"### A keywords\""}},
    {"ListedTwice", std::string("### A keywords\n") + kHead + "| `debug` | yes/no | no | x |\n| `debug` | yes/no | yes | y |\n",
     "### A keywords", "A", {"debug"}, {}, {"A: keyword `debug` is listed twice (README.md line 5)"}},
    {"RowWithoutKeyword", std::string("### A keywords\n") + kHead + "| `debug` | yes/no | no | x |\n| stack | i | 0 | x |\n",
     "### A keywords", "A", {"debug"}, {}, {"A: README.md line 5: a row that names no keyword in backquotes"}},
    {"ProgramColumnOtherProgramsRowsLeftOut",
     std::string("### SF and MG keywords\n") + kProgramHead +
         "| `debug` | both | yes/no | no | x |\n| `vel_num` | SF | i | 0 | x |\n| `velocity` | MG | r | 0 | x |\n",
     "### SF and MG keywords", "MG", {"debug", "velocity"}, {}, {}},
    {"ProgramColumnBothMissingInOneTable",
     std::string("### SF and MG keywords\n") + kProgramHead + "| `debug` | both | yes/no | no | x |\n| `vel_num` | SF | i | 0 | x |\n",
     "### SF and MG keywords", "SF", {"vel_num"}, {},
     {"SF: keyword `debug` is listed in \"### SF and MG keywords\" but the program does not know it"}},
    {"ProgramColumnOwnRowMissing",
     std::string("### SF and MG keywords\n") + kProgramHead + "| `debug` | both | yes/no | no | x |\n| `vel_num` | MG | i | 0 | x |\n",
     "### SF and MG keywords", "SF", {"debug", "vel_num"}, {},
     {"SF: keyword `vel_num` of the table is not listed"}},
    {"ProgramColumnNamesNoProgram",
     std::string("### SF and MG keywords\n") + kProgramHead + "| `debug` | all | yes/no | no | x |\n",
     "### SF and MG keywords", "SF", {"debug"}, {},
     {"SF: keyword `debug` is listed for \"all\", which is no program of the section (README.md line 4)",
      "SF: keyword `debug` of the table is not listed"}},
    {"PatternStandsForEverySide",
     std::string("### R keywords\n") + kHead + "| `title` | text | - | x |\n| `laxis_max`, `laxis_min` | real | - | x |\n",
     "### R keywords", "R",
     {"title", "laxis_max", "raxis_max", "taxis_max", "baxis_max", "laxis_min", "raxis_min", "taxis_min", "baxis_min"},
     kAxes, {}},
    {"PatternSideMissingFromTable",
     std::string("### R keywords\n") + kHead + "| `laxis_max` | real | - | x |\n",
     "### R keywords", "R", {"laxis_max", "raxis_max", "taxis_max"}, kAxes,
     {"R: keyword `baxis_max` is listed in \"### R keywords\" but the program does not know it (README.md line 4)"}},
    {"PatternSideMissingFromSection", std::string("### R keywords\n") + kHead + "| `title` | text | - | x |\n",
     "### R keywords", "R", {"title", "raxis_max"}, kAxes, {"R: keyword `raxis_max` of the table is not listed"}},
};

class KeywordDocumentation : public testing::TestWithParam<DocCase> {};

// The counts must agree, so an extra fault fails the case even when every expected text turns up.
// Each expected text only has to occur in some fault, and the count check keeps one fault from
// answering for two.
TEST_P(KeywordDocumentation, FindsExactlyTheFaultsOfTheSection) {
  const DocCase& c = GetParam();
  const std::vector<std::string> faults = KeywordDocumentationFaults(c.text, c.heading, c.program, c.table, c.patterns);
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_EQ(faults.size(), c.faults.size()) << "faults found:" << all;
  for (const std::string& expected : c.faults) {
    bool found = false;
    for (const std::string& f : faults) found = found || f.find(expected) != std::string::npos;
    EXPECT_TRUE(found) << "expected a fault with \"" << expected << "\"; found:" << all;
  }
}

// The case name becomes the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sections, KeywordDocumentation, testing::ValuesIn(kDocCases),
                         [](const testing::TestParamInfo<DocCase>& info) { return std::string(info.param.name); });

TEST(ReadKeywordSection, ListsNamesLowerCasedWithTheirProgramAndLine) {
  const std::string text = std::string("# Title\n\n### SF and MG keywords\n\nSome text `not_a_keyword`.\n\n") +
                           kProgramHead + "| `Rg_On[0]`, `rg_on[1]` | both | i | 0 | x |\n| `vel_num` | SF | i | 0 | x |\n";
  const KeywordSection s = ReadKeywordSection(text, "### SF and MG keywords");
  ASSERT_TRUE(s.found);
  EXPECT_TRUE(s.problems.empty());
  ASSERT_EQ(s.keywords.size(), 3u);
  EXPECT_EQ(s.keywords[0].name, "rg_on[0]");
  EXPECT_EQ(s.keywords[0].program, "both");
  EXPECT_EQ(s.keywords[0].line, 9);
  EXPECT_EQ(s.keywords[1].name, "rg_on[1]");
  EXPECT_EQ(s.keywords[2].name, "vel_num");
  EXPECT_EQ(s.keywords[2].program, "SF");
  EXPECT_EQ(s.keywords[2].line, 10);
}

TEST(ReadKeywordSection, ATableWithoutKeywordColumnIsAProblem) {
  const std::string text = "### A keywords\n| Name | Value |\n|---|---|\n| `debug` | yes/no |\n";
  const KeywordSection s = ReadKeywordSection(text, "### A keywords");
  ASSERT_TRUE(s.found);
  EXPECT_TRUE(s.keywords.empty());
  ASSERT_EQ(s.problems.size(), 1u);
  EXPECT_NE(s.problems[0].find("line 2: a table without a Keyword column"), std::string::npos) << s.problems[0];
}

}  // namespace
