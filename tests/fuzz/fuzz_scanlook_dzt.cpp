// SCANLOOK's DZT header test: tags, checksums, channel counts and the scan
// count of any bytes named as a DZT file.
#include "fuzz_support.h"
#include "scanlook_info.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.dzt", data, size);
  FileHandle f(OpenFile(path, "rb"));
  if (!f) return;
  int channels = 0;
  int64_t scans = 0;
  DztHeaders headers;
  if (TestDztFile(channels, scans, headers, path, f.get()) > 0) return;
  const auto& h = headers.block[0];
  DztDateText(GetLeU32(&h[32]));
  DztHeaderText(h, GetLeU16(&h[44]));
}
