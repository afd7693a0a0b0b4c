// HEADSHOW's whole run with the listing switch (/a): the recognition of any
// file, its header (the first channel's when there are several: no key
// comes) and the list of the first two samples of every DZT scan, or of
// every DT1 or SEG-Y trace header.  The input's first byte chooses the
// name's extension; the rest is the file (a DT1 with its HD text after the
// marker).
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "headshow.h"

GPR_FUZZ_TARGET() {
  if (size < 1) return;
  static const char* const kNames[] = {"in.dzt", "in.sgy", "in.dat", "in.DZT"};
  const FuzzParts parts = FuzzSplit(data + 1, size - 1);
  std::string path;
  if (parts.has_hd) {
    path = FuzzWriteRadarFile(parts);
  } else {
    std::remove((FuzzWorkDir() + "/in.HD").c_str());
    path = FuzzWriteFile(kNames[data[0] % 4], parts.data);
  }
  char program[] = "headshow";
  char list[] = "/a";
  char* argv[] = {program, path.data(), list, nullptr};
  headshow::RunHeadshow(3, argv);
}
