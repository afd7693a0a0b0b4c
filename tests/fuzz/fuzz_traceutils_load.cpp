// The trace utilities' whole runs over any input file: TRACEMIX (the file
// against a copy of itself, subtracted or added), TRACEPACK, FLIPLINE and
// THINOUT, each through its main function (argument checks, the input's
// recognition and layout, the header rebuild, the records read and written).
// The input's first byte chooses the program and the name's extension, the
// next three the trace range and the group or skip count; the rest is the
// file (a DT1 with its HD text after the marker).  Outputs are written in
// the work folder and removed after each input.
#include <cstdio>
#include <string>
#include <vector>

#include "flipline.h"
#include "fuzz_support.h"
#include "thinout.h"
#include "tracemix.h"
#include "tracepack.h"

GPR_FUZZ_TARGET() {
  if (size < 4) return;
  const int choice = data[0];
  const std::string start = std::to_string(int(data[1]) - 2);  // -1: the first trace
  const std::string end = std::to_string(int(data[2]) - 2);    // -1: the last trace
  const std::string count = std::to_string(data[3] % 9);
  const FuzzParts parts = FuzzSplit(data + 4, size - 4);
  static const char* const kExtensions[] = {".dzt", ".sgy", ".dat", ".DZT"};
  std::string in, ext;
  if (parts.has_hd) {
    in = FuzzWriteRadarFile(parts);
    ext = ".DT1";
  } else {
    ext = kExtensions[(choice >> 2) % 4];
    std::remove((FuzzWorkDir() + "/in.HD").c_str());
    in = FuzzWriteFile("in" + ext, parts.data);
  }
  const std::string out = FuzzWorkDir() + "/out" + ext;
  switch (choice % 4) {
    case 0: {
      // The second input: the same bytes under another name (and its HD).
      std::string second = FuzzWriteFile("second" + ext, parts.data);
      if (parts.has_hd) FuzzWriteFile("second.HD", parts.hd);
      if (choice & 0x10)
        FuzzRunMain(TracemixMain, {"tracemix", in, second, out, "/a", "/b"});
      else
        FuzzRunMain(TracemixMain, {"tracemix", in, second, out, "/b"});
      break;
    }
    case 1:
      FuzzRunMain(TracepackMain, {"tracepack", in, out, start, end, count, "/b"});
      break;
    case 2:
      FuzzRunMain(FliplineMain, {"flipline", in, out});
      break;
    case 3:
      FuzzRunMain(ThinoutMain, {"thinout", in, out, start, end, count, "/b"});
      break;
  }
  for (const char* name : {"/out.dzt", "/out.sgy", "/out.dat", "/out.DZT", "/out.DT1", "/out.HD", "/out.hd"})
    std::remove((FuzzWorkDir() + name).c_str());
}
