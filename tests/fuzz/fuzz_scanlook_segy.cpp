// SCANLOOK's SEG-Y test (both byte orders) and the size test.
#include "fuzz_support.h"
#include "scanlook_info.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.sgy", data, size);
  FileHandle f(OpenFile(path, "rb"));
  if (!f) return;
  bool swap = false;
  int64_t scans = 0;
  SegyReelHdr reel;
  TestSegyFile(swap, scans, reel, f.get());
  int64_t bytes = 0;
  TestFileSize(bytes, f.get());
}
