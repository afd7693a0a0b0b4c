// The keyword references of README.md held against the programs' keyword
// tables.
//
// A program's keyword section is the text from its heading ("### WAVEWORK
// keywords") to the next heading.  Its tables list the keywords in their
// "Keyword" column, each name in backquotes (a row may name several); a
// table with a "Program" column says for which program of the section a row
// holds ("both" for every one).
#pragma once

#include <string>
#include <utility>
#include <vector>

// One keyword name a section lists.
struct DocumentedKeyword {
  std::string name;     // lower-cased, as the programs match keywords
  std::string program;  // the row's Program cell; empty without that column
  int line = 0;         // line of README.md, counted from 1
};

struct KeywordSection {
  bool found = false;                   // the heading was there
  std::vector<DocumentedKeyword> keywords;
  std::vector<std::string> problems;    // rows that could not be read
};

// The keywords listed in the section of `text` that starts at the line
// `heading` (trailing blanks ignored).
KeywordSection ReadKeywordSection(const std::string& text, const std::string& heading);

// A documented name pattern: a name starting with `shown` stands for the
// same name with each prefix of `meant` in its place (for example "laxis_"
// standing for "laxis_", "raxis_", "taxis_" and "baxis_").
struct KeywordPattern {
  std::string shown;
  std::vector<std::string> meant;
};

// What the section `heading` of `text` and `program`'s table disagree on,
// one message each naming the keyword and the program: a table keyword the
// section does not list, a listed keyword the table does not hold, a
// keyword listed twice, a Program cell that names no program of the heading
// nor "both", and the section's unreadable rows.  Names compare in any
// letter case.
std::vector<std::string> KeywordDocumentationFaults(const std::string& text, const std::string& heading,
                                                    const std::string& program,
                                                    const std::vector<std::string>& table,
                                                    const std::vector<KeywordPattern>& patterns = {});

// README.md of the source tree.
std::string ReadmeText();

// A test failure for each fault KeywordDocumentationFaults finds between
// README.md's section `heading` and `program`'s table, and one when the
// table or the section's list for the program is empty.
void ExpectReadmeListsKeywords(const std::string& heading, const std::string& program,
                               const std::vector<std::string>& table,
                               const std::vector<KeywordPattern>& patterns = {});
