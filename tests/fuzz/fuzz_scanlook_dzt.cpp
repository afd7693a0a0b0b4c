// SCANLOOK's DZT header test (the library's viewer test): tags, checksums,
// channel counts and the scan count of any bytes named as a DZT file, then
// the texts SCANLOOK takes from the header.
#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.dzt", data, size);
  FileHandle f(OpenFile(path, "rb"));
  if (!f) return;
  DztHeaderOptions viewer;
  viewer.viewer_rule = true;
  viewer.file_name = path;
  DztHeaderBlock headers;
  if (!DztViewerTakesBlock(ReadDztHeaderBlock(f.get(), viewer, &headers))) return;
  const DztHdr& h = headers.hdrs[0];
  DztDateText(h.rh_create(), {.month_zero_alone = false, .two_digit_hour = true});
  DztAntennaFrequencyText(h.rh_antname());
  DztHeaderString(h, h.rh_text(), 1040);
}
