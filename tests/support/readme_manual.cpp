/*
 * Reads README.md as a list of lines and checks it against fixed rules for the manual. Small
 * parsers recognise headings, table rows and separators; TablesIn groups rows into Table records,
 * and SectionOf finds the lines a heading covers. Each public function takes the whole README
 * text, parses it again and returns its findings with README line numbers counted from 1. No state
 * is kept between calls.
 */
#include "readme_manual.h"

#include <cctype>
#include <set>
#include <sstream>

#include "testsupport.h"

namespace {

// Strips only spaces and tabs from both ends. An empty or all-blank string gives "", and "  | a
// |\t" gives "| a |".
std::string ManualTrim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Splits on any whitespace the stream skips, so runs of blanks give no empty words.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::istringstream in(s);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The cast through unsigned char keeps bytes above 127, such as those of UTF-8 text, from reaching
// toupper as negative values.
std::string ManualUpper(std::string s) {
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// The heading level of a line ("## X" is 2), or 0.
int HeadingLevel(const std::string& line) {
  // Counts the leading '#' marks. A heading needs at least one mark followed directly by a space,
  // so "##X" and a bare "##" both give 0.
  size_t n = 0;
  while (n < line.size() && line[n] == '#') ++n;
  return n > 0 && n < line.size() && line[n] == ' ' ? int(n) : 0;
}

// The first word of a heading, without the punctuation that may follow it
// ("## SPEEDFIT: velocity" -> "SPEEDFIT").
std::string HeadingName(const std::string& line) {
  // Reads the words after the '#' marks. For a line that is not a heading the level is 0, so the
  // whole line is used.
  const std::vector<std::string> words = Words(line.substr(size_t(HeadingLevel(line))));
  if (words.empty()) return "";
  std::string w = words[0];
  while (!w.empty() && std::ispunct((unsigned char)w.back())) w.pop_back();
  return w;
}

// Any line whose first non-blank character is '|' counts as a row, so indented table lines count
// too.
bool IsRow(const std::string& line) { return !ManualTrim(line).empty() && ManualTrim(line)[0] == '|'; }

// Drops the outer pipes first, so "| a | b |" gives {"a", "b"} and not empty cells at both ends.
std::vector<std::string> RowCells(const std::string& row) {
  std::string body = ManualTrim(row);
  if (!body.empty() && body.front() == '|') body.erase(0, 1);
  if (!body.empty() && body.back() == '|') body.pop_back();
  std::vector<std::string> cells;
  std::string cell;
  bool in_code = false;  // a '|' inside backquotes belongs to the cell
  for (char c : body) {
    // Each backquote toggles the state, so an unmatched backquote keeps every later pipe in the
    // current cell.
    if (c == '`') in_code = !in_code;
    if (c == '|' && !in_code) {
      cells.push_back(ManualTrim(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  // Once the outer pipe is gone, no pipe closes the last cell, so it is pushed here. An empty body
  // still gives one empty cell.
  cells.push_back(ManualTrim(cell));
  return cells;
}

// Every cell must be non-empty and made only of '-', ':' and spaces. "|---|:--:|" passes; "||" has
// an empty cell and fails.
bool IsSeparator(const std::string& line) {
  if (!IsRow(line)) return false;
  for (const std::string& c : RowCells(line))
    if (c.empty() || c.find_first_not_of("-: ") != std::string::npos) return false;
  return true;
}

struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> row_lines;  // counted from 1
};

// The tables among lines [first, last).
std::vector<Table> TablesIn(const std::vector<std::string>& lines, size_t first, size_t last) {
  std::vector<Table> tables;
  for (size_t i = first; i + 1 < last; ++i) {
    // A table starts only at a row that is followed by a separator and has no row just above it. A
    // separator-like line inside a table body therefore starts no second table.
    if (!IsRow(lines[i]) || !IsSeparator(lines[i + 1]) || (i > first && IsRow(lines[i - 1]))) continue;
    Table t;
    t.header = RowCells(lines[i]);
    size_t j = i + 2;
    for (; j < last && IsRow(lines[j]); ++j) {
      t.rows.push_back(RowCells(lines[j]));
      // j is 0-based, so README line j + 1 is stored. ProgramSectionFaults subtracts 2 from the
      // first body row's number to reach the header line.
      t.row_lines.push_back(int(j + 1));
    }
    tables.push_back(std::move(t));
    // The loop's ++i then moves on to j, the first line after the table.
    i = j - 1;
  }
  return tables;
}

// The lines [first, last) of the section of `name`; first == npos without one.
std::pair<size_t, size_t> SectionOf(const std::vector<std::string>& lines, const std::string& name) {
  // Only the first level-2 or level-3 heading with that name is used.
  for (size_t i = 0; i < lines.size(); ++i) {
    const int level = HeadingLevel(lines[i]);
    if ((level != 2 && level != 3) || HeadingName(lines[i]) != name) continue;
    size_t end = i + 1;
    while (end < lines.size() && !(HeadingLevel(lines[end]) > 0 && HeadingLevel(lines[end]) <= level)) ++end;
    return {i, end};
  }
  return {std::string::npos, 0};
}

bool IsWholeNumber(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit((unsigned char)c)) return false;
  // Allows at most nine digits, so "", "-1", "1.0" and "1234567890" are all rejected.
  return s.size() < 10;
}

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the two-byte "é" counts
  // as 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::vector<std::string> CiInstalledPackages(const std::string& ci_script) {
  const std::string key = "packages=\"";
  const size_t at = ci_script.find(key);
  // Uses only the first packages=" in the script. With no such key, or no closing quote, the
  // result is an empty list.
  if (at == std::string::npos) return {};
  const size_t end = ci_script.find('"', at + key.size());
  if (end == std::string::npos) return {};
  return Words(ci_script.substr(at + key.size(), end - at - key.size()));
}

std::vector<std::string> InstallLinePackages(const std::string& readme, std::vector<std::string>& faults) {
  std::vector<std::string> packages;
  int found = 0;
  const std::vector<std::string> lines = TextLines(readme);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> words = Words(lines[i]);
    size_t k = 0;
    if (k < words.size() && words[k] == "sudo") ++k;
    if (k + 1 >= words.size() || words[k] != "apt-get" || words[k + 1] != "install") continue;
    // Only the first matching line supplies packages; each later one adds a fault instead.
    if (++found > 1) {
      faults.push_back("README.md line " + std::to_string(i + 1) + ": a second install line");
      continue;
    }
    for (k += 2; k < words.size(); ++k)
      if (words[k][0] != '-') packages.push_back(words[k]);
  }
  if (found == 0) faults.push_back("README.md has no install line (apt-get install ...)");
  return packages;
}

std::vector<std::string> InstallLineFaults(const std::string& readme, const std::vector<std::string>& ci) {
  std::vector<std::string> faults;
  const std::vector<std::string> named = InstallLinePackages(readme, faults);
  const std::set<std::string> have(named.begin(), named.end());
  // Only CI packages missing from the README are reported. Extra packages on the README line are
  // not faulted.
  for (const std::string& p : ci)
    if (have.count(p) == 0) faults.push_back("the install line does not name " + p + ", which .ci/run installs");
  return faults;
}

std::vector<std::string> ProgramSectionFaults(const std::string& readme, const std::string& program) {
  // Headings carry the name in capitals, so "wavework" is looked for as WAVEWORK.
  const std::string name = ManualUpper(program);
  const std::vector<std::string> lines = TextLines(readme);
  const auto [first, last] = SectionOf(lines, name);
  if (first == std::string::npos) return {name + ": README.md has no section \"## " + name + "\""};
  std::vector<std::string> faults;
  bool statuses = false, reference = false;
  for (const Table& t : TablesIn(lines, first, last)) {
    const std::string head = t.header.empty() ? "" : t.header[0];
    // This is checked before the Status filter, so a Keyword or Argument table anywhere in the
    // span marks the reference as present.
    if (head == "Keyword" || head == "Argument") reference = true;
    if (head != "Status") continue;
    if (statuses) {
      faults.push_back(name + ": a second statuses table (README.md line " + std::to_string(t.row_lines[0] - 2) + ")");
      continue;
    }
    statuses = true;
    std::set<std::string> seen;
    for (size_t r = 0; r < t.rows.size(); ++r) {
      const std::string& status = t.rows[r][0];
      const std::string where = " (README.md line " + std::to_string(t.row_lines[r]) + ")";
      // A status that is not a whole number never enters `seen`, so each repeat of it is reported
      // as not a number rather than as listed twice.
      if (!IsWholeNumber(status))
        faults.push_back(name + ": the status \"" + status + "\" is no whole number" + where);
      else if (!seen.insert(status).second)
        faults.push_back(name + ": the status " + status + " is listed twice" + where);
    }
    // Runs only for the first statuses table, because later ones take the continue above.
    if (seen.count("0") == 0) faults.push_back(name + ": the statuses table has no status 0");
  }
  if (!statuses) faults.push_back(name + ": its section has no table of exit statuses (| Status | Meaning |)");
  if (!reference) faults.push_back(name + ": its section has no table of keywords or arguments");
  return faults;
}

std::vector<std::string> LongCellFaults(const std::string& text, size_t limit) {
  std::vector<std::string> faults;
  const std::vector<std::string> lines = TextLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsRow(lines[i])) continue;
    for (const std::string& cell : RowCells(lines[i])) {
      const size_t n = Utf8Length(cell);
      if (n > limit)
        faults.push_back("README.md line " + std::to_string(i + 1) + ": a cell of " + std::to_string(n) +
                         " characters (\"" + cell.substr(0, 40) + "...\")");
    }
  }
  return faults;
}

std::vector<NamedExample> NamedExamples(const std::string& readme, const std::vector<std::string>& programs) {
  std::vector<NamedExample> found;
  std::set<std::string> seen;
  std::set<std::string> names;
  for (const std::string& p : programs) names.insert(ManualUpper(p));
  const std::vector<std::string> lines = TextLines(readme);
  std::string program;  // of the section the line is in
  for (size_t i = 0; i < lines.size(); ++i) {
    const int level = HeadingLevel(lines[i]);
    // A level-2 heading ends any program section. A level-3 heading changes the program only when
    // it names one, so a ### subsection under ## WAVEWORK keeps "wavework".
    if (level == 2) program.clear();
    if (level == 2 || level == 3) {
      const std::string heading = HeadingName(lines[i]);
      if (names.count(heading) != 0) {
        program = heading;
        for (char& c : program) c = char(std::tolower((unsigned char)c));
      }
    }
    const std::string key = "examples/";
    for (size_t at = lines[i].find(key); at != std::string::npos; at = lines[i].find(key, at + 1)) {
      // Skips a match preceded by a letter, digit or '/', as in "myexamples/" or "docs/examples/".
      if (at > 0 && (std::isalnum((unsigned char)lines[i][at - 1]) || lines[i][at - 1] == '/')) continue;
      size_t end = at + key.size();
      // Only letters, digits, '_' and '.' are taken, so "see examples/A.CMD." first gives
      // "A.CMD."; the loop below then drops the final dot.
      while (end < lines[i].size() &&
             (std::isalnum((unsigned char)lines[i][end]) || lines[i][end] == '_' || lines[i][end] == '.'))
        ++end;
      std::string file = lines[i].substr(at + key.size(), end - at - key.size());
      while (!file.empty() && file.back() == '.') file.pop_back();  // the end of a sentence
      // Each file is kept once, at its first mention, so later mentions in other sections do not
      // change its program.
      if (file.empty() || !seen.insert(file).second) continue;
      found.push_back({file, program, int(i + 1)});
    }
  }
  return found;
}
