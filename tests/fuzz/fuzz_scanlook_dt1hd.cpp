// SCANLOOK's pulseEKKO test (the library's viewer test): the first DT1 trace
// header joined with its HD text ("data ==HD== text").
#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteRadarFile(FuzzSplit(data, size));
  FileHandle f(OpenFile(path, "rb"));
  if (!f) return;
  SsHdView hd;
  Dt1RecogniseOptions viewer;
  viewer.viewer_rule = true;
  viewer.view = &hd;
  GprFileLayout layout;
  GprIdentifyResult result = GprIdentifyResult::kNoMatch;
  RecogniseDt1File(f.get(), path.c_str(), viewer, layout, result);
}
