// Checks that a program's outputs are safe: run it under a file-size limit
// or interrupt it while it saves, then compare the folder it worked in with
// what it held before.
#pragma once

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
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

// The temporary an output `output` (a name in folder `dir`) is being
// written under: the hidden ".OUTPUT.XXXXXX.part~" beside it, its six
// letters random.  Empty when there is none.
std::string TemporaryOf(const std::string& dir, const std::string& output);
// True when `name` (a name without folder) has the form of a temporary of
// `output`.
bool IsTemporaryName(const std::string& name, const std::string& output);

// Runs bin/<program> with `args` in `dir` and sends it `sig` as soon as the
// output `watched` (a path) is being saved: its temporary exists.  When the
// program ends before the file was seen (a very fast machine), the folder
// is put back as it was and the run is tried again, up to three times.
struct InterruptedRun {
  ChildResult child;
  bool signalled = false;  // the file was seen and the signal sent
};
InterruptedRun RunAndInterrupt(const std::string& program, const std::vector<std::string>& args,
                               const std::string& dir, const std::string& watched, int sig = SIGINT);

// A job whose output set meets a full disk as it is put in place: the
// inputs and older files of the outputs' names are made by `setup`; the job
// runs once on an ample disk to learn what it writes, then on a small one
// with room for everything it writes except `fails`, one of the outputs.
// Its logs are there before it starts, so that what it logs takes no room
// of the outputs' (a log is written when the program decides).
// While it runs there, the test holds the older outputs open (a viewer
// still showing them), so replacing one frees no room.  The small disk is a
// tmpfs when the tests run as root and may mount one; otherwise every file
// the job writes is limited to fewer bytes than its smallest output.
struct FullDiskJob {
  std::string program;
  std::vector<std::string> args;
  std::function<void(const std::string& dir)> setup;
  std::vector<std::string> outputs;  // the names of the output set
  std::string fails;                 // the output the disk has no room for
};
struct FullDiskRun {
  int ample_status = -1;  // the job's status on the ample disk
  std::set<std::string> logs;  // what else the job writes (its logs)
  ChildResult child;
  bool on_tmpfs = false;  // false: the file-size limit stood for the full disk
  FolderFiles before;     // the folder as `setup` left it
  FolderFiles after;      // and after the run
};
FullDiskRun RunOnFullDisk(const FullDiskJob& job);
// What a failed run left wrong: a file lost, changed or added (a new output
// or a temporary), other than the job's logs.  Empty when every older
// output is as it was and nothing new is left.
std::string OutputSetDamage(const FullDiskRun& run);
// The whole check: the job works on an ample disk; on the full one it ends
// (in time) with `status` (any failure when negative) and OutputSetDamage
// finds nothing.
testing::AssertionResult FullDiskKeepsOlderOutputs(const FullDiskJob& job, int status = -1);
