// README.md read as the users' manual and checked mechanically: the install
// line against what CI installs, one section per program with its exit
// statuses and its keyword or argument table, table cells short enough to
// read, and the example command files it names.
//
// A section is a heading (## or ###) whose first word is the program's name
// in capitals ("## WAVEWORK", "### SURVEYGEN"), with everything up to the next
// heading of its level or above.  A table is a run of lines starting with '|'
// whose second line is the separator ("|---|---|").
#pragma once

#include <string>
#include <vector>

// The packages `.ci/run` installs: the words of its `packages="..."` list.
std::vector<std::string> CiInstalledPackages(const std::string& ci_script);

// The packages the README's install line names: the words after "install" on
// the one line that runs `apt-get install`, options (words starting with '-')
// left out.  `faults` gets a message when there is no such line or more than
// one.
std::vector<std::string> InstallLinePackages(const std::string& readme, std::vector<std::string>& faults);

// One message for each package of `ci` that the install line of `readme`
// does not name (and for a missing or repeated install line).
std::vector<std::string> InstallLineFaults(const std::string& readme, const std::vector<std::string>& ci);

// What the section of `program` (lower-case executable name) lacks: the
// section itself, a table headed "Status" whose rows each start with a
// distinct whole number, 0 among them, and a table headed "Keyword" or
// "Argument".  A section's tables include those of its subsections.
std::vector<std::string> ProgramSectionFaults(const std::string& readme, const std::string& program);

// Every table cell of `text` longer than `limit` characters (a UTF-8
// character counting as one), named with its line.
std::vector<std::string> LongCellFaults(const std::string& text, size_t limit);

// An example command file the README names, and the program whose section
// names it (lower-case; empty outside any program's section).
struct NamedExample {
  std::string file;     // "WAVEWORK.CMD", as written after "examples/"
  std::string program;  // "wavework"
  int line = 0;         // of its first mention
};
// The files named as `examples/NAME` anywhere in `readme`, each once, with
// the program of the section it is first named in.
std::vector<NamedExample> NamedExamples(const std::string& readme, const std::vector<std::string>& programs);
