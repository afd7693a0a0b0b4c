// The DZT mark-word path of the trace utilities: THINOUT and TRACEPACK
// (which write the two mark words at the start of every output scan) over
// any DZT file.  The first byte chooses the program and the group or skip
// count; the rest is the file.  A run that ends with status 0 must have
// written scans that each start with the mark words of its input's
// convention.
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

// The convention of the input's marker words, as the programs read it:
// the suite's (all ones, then the mark) or a unit's scan counter and its
// first count.  Unknown when the suite's description of the input fails.
bool InputMarkConvention(const std::string& in, DztMarkConvention& marks) {
  GprFileFacts f;
  if (GetGprFileFacts(in.c_str(), 0, nullptr, &f) != 0 || !IsDztFormat(f.storage_format)) return false;
  marks = ReadGprMarkConvention(in.c_str(), f);
  return true;
}

// Every whole scan of the output begins with the marker words in its
// input's convention: all ones and then F1h or E8h in the high byte of the
// second sample, or the scan's own number (counted on from the input's
// first count) where the input counts its scans.
void CheckMarkWords(const std::string& in, const std::string& out) {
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
  DztMarkConvention marks;
  const bool known = InputMarkConvention(in, marks);
  FileHandle fp(OpenFile(out, "rb"));
  if (!fp || std::fseek(fp.get(), long(f.data_offset), SEEK_SET) != 0) std::abort();
  std::vector<uint8_t> scan(size_t(f.samples) * size_t(bytes) * size_t(std::max(f.channels, 1)));
  const uint32_t ones = DztAllOnes(bytes);
  for (int64_t number = 0; std::fread(scan.data(), 1, scan.size(), fp.get()) == scan.size(); ++number) {
    const uint32_t first = DztBlockSample(scan.data(), bytes, 0);
    const uint8_t high = scan[size_t(2 * bytes - 1)];
    const bool suite = first == ones && (high == 0xF1 || high == 0xE8);
    const bool counter = first == (uint32_t(uint64_t(marks.first_count) + uint64_t(number)) & ones);
    const bool kept = !known ? suite || counter : marks.style == DztMarkStyle::kScanCounter ? counter : suite;
    if (!kept) {
      std::fprintf(stderr, "scan %lld of the output does not start with its input's marker words\n",
                   static_cast<long long>(number));
      std::abort();
    }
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
  if (status == 0) CheckMarkWords(in, out);
  std::remove(out.c_str());
}
