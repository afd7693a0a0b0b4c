// A DT1 file with its HD text ("data ==HD== text"), recognised and then
// described: the layout the recogniser read from the HD must be the one the
// describer reads from it.  A disagreement stops the run.
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "radarfile.h"

namespace {

void Disagree(const char* what, long recognised, long described) {
  std::fprintf(stderr, "recogniser and describer disagree on %s: %ld against %ld\n", what, recognised, described);
  std::abort();
}

}  // namespace

GPR_FUZZ_TARGET() {
  const FuzzParts parts = FuzzSplit(data, size);
  if (!parts.has_hd) return;
  const std::string path = FuzzWriteRadarFile(parts);
  GprFileFacts f;
  if (GetGprFileFacts(path.c_str(), 0, nullptr, &f) != 0 || f.storage_format != DT1) return;
  // The recogniser leaves a count the HD has no line for at -1; the
  // describer leaves it at 0.
  auto stated = [](int v) { return v < 0 ? 0L : long(v); };
  if (stated(f.layout.num_traces) != f.hd.num_traces) Disagree("the traces", f.layout.num_traces, f.hd.num_traces);
  if (stated(f.layout.samples) != f.hd.num_samples) Disagree("the points", f.layout.samples, f.hd.num_samples);
  if (stated(f.layout.time_window) != f.hd.total_time_ns)
    Disagree("the time window", f.layout.time_window, f.hd.total_time_ns);
}
