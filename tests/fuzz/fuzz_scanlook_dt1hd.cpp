// SCANLOOK's pulseEKKO test: the first DT1 trace header joined with its HD
// text ("data ==HD== text").
#include "fuzz_support.h"
#include "scanlook_info.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteRadarFile(FuzzSplit(data, size));
  FileHandle f(OpenFile(path, "rb"));
  if (!f) return;
  HdFacts hd;
  TestDt1HdFile(hd, path, f.get());
}
