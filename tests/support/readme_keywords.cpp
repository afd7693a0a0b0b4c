/*
 * Reads the keyword tables under a heading of README.md and holds them against a program's keyword
 * table. ReadKeywordSection scans from the heading to the next line starting with '#', finding the
 * Keyword and Program columns anew at each table header. KeywordDocumentationFaults checks the
 * Program cells, expands patterns and finds duplicates, then compares the listed names with the
 * table both ways. ExpectReadmeListsKeywords reports each fault as a gtest failure.
 */
#include "readme_keywords.h"

#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "testsupport.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower((unsigned char)c));
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// Trims only spaces, tabs and CR; an all-blank string gives "".
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The cells of a table row "| a | b |" (without the outer bars' empty ends).
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string body = Trim(row);
  if (!body.empty() && body.front() == '|') body.erase(0, 1);
  if (!body.empty() && body.back() == '|') body.pop_back();
  std::istringstream in(body);
  // "| a | b |" gives {"a", "b"}; "|a||b|" gives an empty middle cell.
  for (std::string cell; std::getline(in, cell, '|');) cells.push_back(Trim(cell));
  return cells;
}

bool IsTableRow(const std::string& line) { return !Trim(line).empty() && Trim(line).front() == '|'; }

// "|---|:--:|": the line under a table's header.
bool IsSeparatorRow(const std::string& line) {
  if (!IsTableRow(line)) return false;
  for (const std::string& cell : Cells(line))
    if (cell.empty() || cell.find_first_not_of("-: ") != std::string::npos) return false;
  return true;
}

// The texts between pairs of backquotes.
std::vector<std::string> Quoted(const std::string& cell) {
  std::vector<std::string> names;
  size_t at = 0;
  while (true) {
    const size_t open = cell.find('`', at);
    if (open == std::string::npos) break;
    const size_t close = cell.find('`', open + 1);
    // A last backquote without a partner is ignored; "`a` or `b`" gives {"a", "b"}.
    if (close == std::string::npos) break;
    names.push_back(cell.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  return names;
}

int ColumnOf(const std::vector<std::string>& header, const char* title) {
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == title) return int(i);
  return -1;
}

}  // namespace

KeywordSection ReadKeywordSection(const std::string& text, const std::string& heading) {
  KeywordSection section;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  size_t at = 0;
  while (at < lines.size() && Trim(lines[at]) != Trim(heading)) ++at;
  if (at == lines.size()) return section;
  section.found = true;

  int keyword_column = -1;
  int program_column = -1;
  // Ends at any line starting with '#', whatever its level; empty lines do not end the section.
  for (size_t i = at + 1; i < lines.size() && (lines[i].empty() || lines[i][0] != '#'); ++i) {
    const std::string where = "README.md line " + std::to_string(i + 1);
    if (!IsTableRow(lines[i]) || IsSeparatorRow(lines[i])) {
      // A line that is not a table row forgets the columns, so the next table needs its own
      // header.
      if (!IsTableRow(lines[i])) keyword_column = program_column = -1;  // a table ends
      continue;
    }
    const std::vector<std::string> cells = Cells(lines[i]);
    // A row counts as a header only when a separator row follows it.
    if (i + 1 < lines.size() && IsSeparatorRow(lines[i + 1])) {  // a header
      keyword_column = ColumnOf(cells, "Keyword");
      program_column = ColumnOf(cells, "Program");
      if (keyword_column < 0) section.problems.push_back(where + ": a table without a Keyword column");
      continue;
    }
    // Rows of a table without a Keyword column are skipped, since that table was already reported
    // once.
    if (keyword_column < 0) continue;
    if (size_t(keyword_column) >= cells.size() || (program_column >= 0 && size_t(program_column) >= cells.size())) {
      section.problems.push_back(where + ": a row with too few cells");
      continue;
    }
    const std::vector<std::string> names = Quoted(cells[size_t(keyword_column)]);
    if (names.empty()) section.problems.push_back(where + ": a row that names no keyword in backquotes");
    for (const std::string& name : names)
      section.keywords.push_back(
          {Lower(name), program_column >= 0 ? cells[size_t(program_column)] : std::string(), int(i + 1)});
  }
  return section;
}

std::vector<std::string> KeywordDocumentationFaults(const std::string& text, const std::string& heading,
                                                    const std::string& program,
                                                    const std::vector<std::string>& table,
                                                    const std::vector<KeywordPattern>& patterns) {
  std::vector<std::string> faults;
  const KeywordSection section = ReadKeywordSection(text, heading);
  // A missing section gives this single fault and nothing else.
  if (!section.found) return {program + ": README.md has no section \"" + heading + "\""};
  for (const std::string& problem : section.problems) faults.push_back(program + ": " + problem);

  // The names the section lists for this program, patterns expanded.
  std::map<std::string, int> documented;  // name -> README line
  // Padding with spaces matches a Program cell only as a whole word. Example: heading "###
  // WAVEWORK keywords" and cell "wavework" find " WAVEWORK ".
  const std::string heading_words = " " + Upper(heading) + " ";
  for (const DocumentedKeyword& k : section.keywords) {
    const std::string where = " (README.md line " + std::to_string(k.line) + ")";
    if (!k.program.empty() && k.program != "both") {
      if (heading_words.find(" " + Upper(k.program) + " ") == std::string::npos)
        faults.push_back(program + ": keyword `" + k.name + "` is listed for \"" + k.program +
                         "\", which is no program of the section" + where);
      // After the check, rows for other programs are skipped; the names compare in any letter
      // case, but "both" must be lower case.
      if (Upper(k.program) != Upper(program)) continue;
    }
    std::vector<std::string> names{k.name};
    for (const KeywordPattern& p : patterns)
      if (k.name.rfind(Lower(p.shown), 0) == 0) {
        names.clear();
        for (const std::string& prefix : p.meant) names.push_back(Lower(prefix) + k.name.substr(p.shown.size()));
      }
    for (const std::string& name : names)
      if (!documented.emplace(name, k.line).second)
        faults.push_back(program + ": keyword `" + name + "` is listed twice" + where);
  }

  std::set<std::string> known;
  for (const std::string& name : table) {
    known.insert(Lower(name));
    // Table names compare lower-cased, since documented names are stored that way.
    if (documented.count(Lower(name)) == 0)
      faults.push_back(program + ": keyword `" + name + "` of the table is not listed in \"" + heading + "\"");
  }
  for (const auto& [name, line] : documented)
    if (known.count(name) == 0)
      faults.push_back(program + ": keyword `" + name + "` is listed in \"" + heading +
                       "\" but the program does not know it (README.md line " + std::to_string(line) + ")");
  return faults;
}

std::string ReadmeText() { return ReadFileText(std::string(GPR_SOURCE_DIR) + "/README.md"); }

void ExpectReadmeListsKeywords(const std::string& heading, const std::string& program,
                               const std::vector<std::string>& table,
                               const std::vector<KeywordPattern>& patterns) {
  const std::string text = ReadmeText();
  EXPECT_FALSE(table.empty()) << program << ": the keyword table is empty";
  size_t listed = 0;
  for (const DocumentedKeyword& k : ReadKeywordSection(text, heading).keywords)
    if (k.program.empty() || k.program == "both" || k.program == program) ++listed;
  EXPECT_GT(listed, 0u) << program << ": \"" << heading << "\" lists no keyword";
  for (const std::string& fault : KeywordDocumentationFaults(text, heading, program, table, patterns))
    ADD_FAILURE() << fault;
}
