// The pulseEKKO HD reader and both listings of what it read.
#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.HD", data, size);
  const std::string listing = FuzzWorkDir() + "/listing.txt";
  SsHdInfo info;
  InitSsHdInfo(&info);
  if (GetSsHdFile(0, &info, path.c_str()) != 0) return;
  PrintSsHdInfo(listing.c_str(), path.c_str(), &info, SsHdPrintStyle::kLabelled);
  PrintSsHdInfo(listing.c_str(), path.c_str(), &info, SsHdPrintStyle::kPlain);
}
