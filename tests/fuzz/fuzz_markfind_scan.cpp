// MARKFIND's whole run over any file: the DZT header check, the layout, the
// scan for tick marks up to a count the input's first byte chooses, and the
// MRK file written in the work folder.
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "markfind.h"

GPR_FUZZ_TARGET() {
  if (size < 1) return;
  const std::string path = FuzzWriteFile("in.dzt", data + 1, size - 1);
  const std::string mrk = FuzzWorkDir() + "/found.mrk";
  std::string max_ticks = std::to_string(int(data[0]) - 1);
  char program[] = "markfind";
  char* argv[] = {program, const_cast<char*>(path.c_str()), max_ticks.data(), const_cast<char*>(mrk.c_str()), nullptr};
  markfind::RunMarkfind(4, argv);
  std::remove(mrk.c_str());
  std::remove((FuzzWorkDir() + "/FOUND.MRK").c_str());
}
