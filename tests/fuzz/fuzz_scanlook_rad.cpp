// SCANLOOK's RAMAC reader: the .rad text header of an .rd3 file
// ("samples ==HD== rad text").
#include "fuzz_support.h"
#include "scanlook_info.h"

GPR_FUZZ_TARGET() {
  const FuzzParts parts = FuzzSplit(data, size);
  const std::string path = FuzzWriteFile("in.rd3", parts.data);
  const std::string rad = FuzzWorkDir() + "/in.rad";
  if (parts.has_hd) FuzzWriteFile("in.rad", parts.hd);
  else RemoveFile(rad);
  FileHandle f(OpenFile(path, "rb"));
  if (!f) return;
  RamacFacts facts;
  ReadRamacHeader(facts, path, f.get());
}
