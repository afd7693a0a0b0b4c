// The SEG-Y reel-header reader, its listing, and the file description
// read back from its text cards.
#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.sgy", data, size);
  const std::string listing = FuzzWorkDir() + "/listing.txt";
  int byte_order = 0;
  int64_t num_traces = -1;
  SegyReelHdr reel;
  int status = ReadSegyReelHdr(path.c_str(), &byte_order, &num_traces, &reel);
  if (status != 0 && status < 6) return;  // from 6 on the header has been read
  PrintSegyReelHdr(byte_order, num_traces, listing.c_str(), path.c_str(), &reel);
  GprFileInfo info;
  InitGprFileInfo(&info);
  ExtractSsInfoFromSegy(&info, &reel);
}
