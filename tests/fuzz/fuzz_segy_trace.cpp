// The SEG-Y trace reader on an open stream (the reel header first), with
// the SEG-Y and SU listings of the first trace headers.
#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.sgy", data, size);
  const std::string listing = FuzzWorkDir() + "/listing.txt";
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) return;
  int byte_order = 0;
  int64_t num_traces = -1;
  SegyReelHdr reel;
  if (GetSegyReelHdr(&byte_order, &num_traces, &reel, fp) == 0) {
    const int format = reel.FormatCode();
    const int64_t samples = reel.SamplesPerTrace();
    const int64_t sample_bytes = samples * SegyBytesPerSample(format);
    std::vector<uint8_t> block(size_t(sample_bytes) + 1);
    SegyTraceHdr trace;
    for (int t = 0; t < 64 && GetSegyTrace(byte_order, format, sample_bytes, samples, &trace, block.data(), fp) == 0;
         ++t) {
      if (t == 0) PrintSegyTraceHdr(listing.c_str(), &trace);
      if (t == 1) PrintSuTraceHdr(listing.c_str(), &trace);
    }
  }
  std::fclose(fp);
}
