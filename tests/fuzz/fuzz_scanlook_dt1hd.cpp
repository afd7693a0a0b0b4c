// SCANLOOK's pulseEKKO test (the library's viewer test): the first DT1 trace
// header joined with its HD text ("data ==HD== text").
#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteRadarFile(FuzzSplit(data, size));
  FileHandle f(OpenFile(path, "rb"));
  if (!f) return;
  SsHdView hd;
  TestDt1HdView(path.c_str(), f.get(), &hd, nullptr);
}
