// SCANLOOK's RAMAC recogniser (the library's RAMAC driver): the .rad text
// header of an .rd3 file ("samples ==HD== rad text") and the facts of the set.
#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const FuzzParts parts = FuzzSplit(data, size);
  const std::string path = FuzzWriteFile("in.rd3", parts.data);
  const std::string rad = FuzzWorkDir() + "/in.rad";
  if (parts.has_hd) FuzzWriteFile("in.rad", parts.hd);
  else RemoveFile(rad);
  RamacHeader hdr;
  if (IdentifyRamacFile(path.c_str(), &hdr, nullptr) != 0) return;
  GprFileFacts facts;
  if (GetRamacFileFacts(path.c_str(), hdr, &facts) != 0 || facts.traces < 1) return;
  GprTraceReader reader;
  if (reader.Open(path.c_str(), facts) != 0) return;
  const uint8_t* traces = nullptr;
  reader.NextBlock(4, &traces);
}
