// Checks that a program's outputs are safe: run it under a file-size limit
// or interrupt it while it saves, then compare the folder it worked in with
// what it held before.
#pragma once

#include <csignal>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"

// The files of a folder (not its subfolders): name -> contents.
using FolderFiles = std::map<std::string, std::vector<uint8_t>>;
FolderFiles ReadFolderFiles(const std::string& dir);

// What changed from `before` to `after`, one line per file lost, changed or
// added; files named in `may_change` (a program's log) are not looked at.
// Empty when nothing else changed.
std::string FolderChanges(const FolderFiles& before, const FolderFiles& after,
                          const std::set<std::string>& may_change = {});

// Runs bin/<program> with `args` in `dir`, every file it writes limited to
// `limit_bytes`.
ChildResult RunUnderFileLimit(const std::string& program, const std::vector<std::string>& args,
                              const std::string& dir, int64_t limit_bytes);

// Runs bin/<program> with `args` in `dir` and sends it `sig` as soon as the
// file `watched` exists (the temporary of an output being saved).  When the
// program ends before the file was seen (a very fast machine), the folder
// is put back as it was and the run is tried again, up to three times.
struct InterruptedRun {
  ChildResult child;
  bool signalled = false;  // the file was seen and the signal sent
};
InterruptedRun RunAndInterrupt(const std::string& program, const std::vector<std::string>& args,
                               const std::string& dir, const std::string& watched, int sig = SIGINT);
