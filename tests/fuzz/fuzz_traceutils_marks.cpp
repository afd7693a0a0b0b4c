// The DZT mark-word path of the trace utilities: THINOUT and TRACEPACK
// (which write the two mark words at the start of every output scan) over
// any DZT file.  The first byte chooses the program and the group or skip
// count; the rest is the file.  A run that ends with status 0 must have
// written scans that each start with the mark words.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "radarfile.h"
#include "thinout.h"
#include "tracepack.h"

namespace {

// Every whole scan of the output begins with all ones and then F1h or E8h
// in the high byte of its second sample.
void CheckMarkWords(const std::string& out) {
  GprFileFacts f;
  if (GetGprFileFacts(out.c_str(), 0, nullptr, &f) != 0 || !IsDztFormat(f.storage_format)) {
    std::fprintf(stderr, "a finished run wrote no DZT file the suite reads\n");
    std::abort();
  }
  const int bytes = f.bits_per_sample / 8;
  if (f.samples < 2 || bytes < 1) {
    std::fprintf(stderr, "a finished run wrote scans of %d sample(s)\n", int(f.samples));
    std::abort();
  }
  FileHandle fp(OpenFile(out, "rb"));
  if (!fp || std::fseek(fp.get(), long(f.data_offset), SEEK_SET) != 0) std::abort();
  std::vector<uint8_t> scan(size_t(f.samples) * size_t(bytes) * size_t(std::max(f.channels, 1)));
  while (std::fread(scan.data(), 1, scan.size(), fp.get()) == scan.size()) {
    for (int i = 0; i < bytes; ++i)
      if (scan[size_t(i)] != 0xFF) std::abort();
    const uint8_t high = scan[size_t(2 * bytes - 1)];
    if (high != 0xF1 && high != 0xE8) std::abort();
  }
}

}  // namespace

GPR_FUZZ_TARGET() {
  if (size < 2) return;
  const int choice = data[0];
  const std::string count = std::to_string(data[1] % 5);
  const std::string in = FuzzWriteFile("in.dzt", data + 2, size - 2);
  const std::string out = FuzzWorkDir() + "/out.dzt";
  std::remove(out.c_str());
  const int status = (choice & 1) != 0 ? FuzzRunMain(ThinoutMain, {"thinout", in, out, "-1", "-1", count, "/b"})
                                       : FuzzRunMain(TracepackMain, {"tracepack", in, out, "-1", "-1", count, "/b"});
  if (status == 0) CheckMarkWords(out);
  std::remove(out.c_str());
}
