// A folder of RADSCOPE command files and data files for the in-process
// tests of the viewport set-up, with the run state reset.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform.h"
#include "radscope_info.h"
#include "testsupport.h"
#include "vdev.h"

struct ScopeFolder {
  TempDir dir;
  ScopeFolder() {
    setenv("GPR_HEADLESS", "1", 1);
    ResetRadscopeRun();
    ResetVideoAdapterProfile();
    SetDebugMode(false);
    SetBatchMode(true);
  }
  ~ScopeFolder() {
    SetDebugMode(false);
    SetBatchMode(false);
  }
  // Writes a command file and gives its full name.
  std::string Cmd(const std::string& name, const std::string& text) const {
    WriteFileText(dir.File(name), text);
    return dir.File(name);
  }
  // A DZT file from `shape` under `name`; gives its full name.
  std::string Dzt(const std::string& name, const DztFixture& shape = {}) const {
    WriteFileBytes(dir.File(name), MakeDztFile(shape));
    return dir.File(name);
  }
  // Reads only the command file `name` into `in` (defaults first).
  int Read(InfoStruct& in, const std::string& name) const {
    InitParameters(&in);
    in.cmd_filename = dir.File(name);
    return GetCmdFileArgs(&in);
  }
  // The whole set-up of a viewport from `cmd` (and the override file).
  int Params(InfoStruct& in, const std::string& cmd, const std::string& override_cmd = "") const {
    std::string a0 = "radscope", a1 = dir.File(cmd), a2 = override_cmd.empty() ? "" : dir.File(override_cmd);
    std::vector<char*> argv = {a0.data(), a1.data()};
    if (!override_cmd.empty()) argv.push_back(a2.data());
    return GetParameters(int(argv.size()), argv.data(), &in);
  }
  // `data_infilename = "<full name>"` for a file of the folder.
  std::string DataLine(const std::string& name) const { return "data_infilename = \"" + dir.File(name) + "\"\n"; }
};
