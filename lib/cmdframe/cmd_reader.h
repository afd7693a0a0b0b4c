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

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

struct CmdFrame;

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
// component with ".cmd" appended.  `name` keeps the last form tried.
// Null when no form opens.
FILE* OpenCmdFile(std::string& name);

// One command file being read.
struct CmdReader {
  FileHandle file;
  CmdFrame* frame = nullptr;  // the program's frame (debug flag, log); may be null
  bool keep_line = false;     // `kept` is the next line to parse
  std::string kept;

  CmdReader() = default;
  CmdReader(const CmdReader&) = delete;
  CmdReader& operator=(const CmdReader&) = delete;
  ~CmdReader();

  bool Open(std::string& name);  // OpenCmdFile; false when it fails
  void Close();
  // The next raw line (the kept one first).  False at the end of the file.
  bool NextLine(std::string& line);
  // The next setting line: `keyword` trimmed and lower-cased, `value` with its
  // comment cut and trimmed.  Lines without "=" are skipped.  False at the end.
  bool NextSetting(std::string& keyword, std::string& value);
  bool Debug() const;
};

// Reads up to `count` items: first from `first` (the list keyword's value),
// then from the following lines.  Blank lines are skipped; items beyond the
// count on a line are ignored; a line holding "=" ends the list and is kept
// for the next setting; the end of the file ends it too.  Returns true when
// `count` items were read.  Storage grows with the items actually found, so
// a huge count in the file takes no memory by itself.
bool ReadCmdList(CmdReader& reader, std::string_view first, int count,
                 std::vector<std::string>& items);

// A keyword of a program's table and its handler.
template <class Record>
struct CmdKeyword {
  const char* name;  // lower case
  void (*handle)(CmdReader& reader, Record& record, std::string& value);
};

// Position of `keyword` (already lower-cased) in a list of lower-case
// names, or -1.  A keyword longer than kMaxCmdKeywordLength is unknown.
int FindCmdKeyword(std::string_view keyword, std::span<const char* const> names);

// Optional debug trace of each recognised setting: called with the table
// position, the keyword and the value; the engine then waits for a key
// (unless in batch mode).
using CmdTraceFn = void (*)(int found, const std::string& keyword, const std::string& value);

// Reads every setting of an open command file and runs the handlers.
template <class Record>
void RunCmdSettings(CmdReader& reader, std::span<const CmdKeyword<Record>> table, Record& record,
                    CmdTraceFn trace = nullptr) {
  std::vector<const char*> names;
  names.reserve(table.size());
  for (const auto& k : table) names.push_back(k.name);
  std::string keyword, value;
  while (reader.NextSetting(keyword, value)) {
    int found = FindCmdKeyword(keyword, names);
    if (found < 0) continue;
    if (reader.Debug() && trace) {
      trace(found, keyword, value);
      DebugPause();
    }
    table[size_t(found)].handle(reader, record, value);
  }
}
