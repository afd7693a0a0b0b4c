// Reading a 200 MB 16-bit DZT file into a grid and writing it back, beside
// a plain fread/fwrite of the same bytes.  The survey is generated once
// into the system's temporary folder (GPR_BENCH_DIR overrides it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "radarfile.h"
#include "survey_file.h"

namespace {

// Samples per trace; each is 2 bytes in the 16-bit grid and file.
constexpr int kSamples = 512;
constexpr int64_t kTraces = 200 * 1024;  // 200 MB of 16-bit samples
// 204,800 traces × 512 samples × 2 bytes = 209,715,200 bytes. Kept as a double, so the product
// with the iteration count in SetBytesProcessed is formed in floating point before the cast back
// to int64_t.
constexpr double kBytes = double(kTraces) * kSamples * 2;

// GPR_BENCH_DIR when set, otherwise /tmp; input and output names are built from it.
std::string Dir() {
  const char* d = std::getenv("GPR_BENCH_DIR");
  return d ? d : "/tmp";
}
std::string InputName() { return Dir() + "/dzt_io_bench_in.dzt"; }
std::string OutputName() { return Dir() + "/dzt_io_bench_out.dzt"; }

// The static's initializer runs once, on the first call, so every benchmark shares one generated
// survey. A failed write prints the error and still returns the name, so the benchmarks that read
// it then report their own errors.
const std::string& Survey() {
  static const std::string name = [] {
    SurveyFileOptions opt;
    opt.model.traces = kTraces;
    opt.model.samples = kSamples;
    std::string error;
    if (WriteDztSurvey(InputName().c_str(), opt, &error) != 0) std::fprintf(stderr, "survey: %s\n", error.c_str());
    return InputName();
  }();
  return name;
}

// The grid is allocated once outside the timed loop, so each iteration times only reading all
// traces into it. A non-zero status indexes GetDztChSubGrid16Msg for the skip message.
void BM_DztReadGrid16(benchmark::State& state) {
  const std::string& in = Survey();
  GprGrid<uint16_t> grid(kTraces, kSamples);
  for (auto _ : state) {
    int s = GetDztChSubGrid16(in.c_str(), 0, 0, kTraces, kSamples, &grid);
    if (s != 0) state.SkipWithError(GetDztChSubGrid16Msg[s]);
    benchmark::DoNotOptimize(grid.data.data());
  }
  // Counts only the sample bytes, so the rate compares directly with BM_PlainFread.
  state.SetBytesProcessed(int64_t(state.iterations() * kBytes));
}

// The grid and the header are read once before the loop, so each iteration times only SaveDztFile
// writing them back as one file.
void BM_DztSaveFile16(benchmark::State& state) {
  const std::string& in = Survey();
  GprGrid<uint16_t> grid(kTraces, kSamples);
  GetDztChSubGrid16(in.c_str(), 0, 0, kTraces, kSamples, &grid);
  DztHdr hdr;
  int nh, nt, hb;
  ReadOneDztHeader(in.c_str(), &nh, &nt, 0, &hb, &hdr);
  const DztHdr* hdrs[] = {&hdr};
  for (auto _ : state) {
    int s = SaveDztFile(OutputName().c_str(), kTraces, kSamples, 16, 1, hdrs, ViewOf(grid));
    if (s != 0) state.SkipWithError(SaveDztFileMsg[s]);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kBytes));
}

// The floor: the same bytes in one fread into one block.
void BM_PlainFread(benchmark::State& state) {
  const std::string& in = Survey();
  std::vector<uint8_t> block(static_cast<size_t>(kBytes));
  for (auto _ : state) {
    FILE* fp = std::fopen(in.c_str(), "rb");
    // Skips the first 1024 bytes and reads exactly kBytes, the same sample bytes the grid reader
    // delivers.
    std::fseek(fp, 1024, SEEK_SET);
    if (std::fread(block.data(), 1, block.size(), fp) != block.size()) state.SkipWithError("short read");
    std::fclose(fp);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kBytes));
}

// A 1024-byte zero header plus kBytes, matching the layout BM_PlainFread reads, written afresh on
// each iteration.
void BM_PlainFwrite(benchmark::State& state) {
  std::vector<uint8_t> block(static_cast<size_t>(kBytes), 0x80);
  std::vector<uint8_t> header(1024, 0);
  for (auto _ : state) {
    FILE* fp = std::fopen(OutputName().c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), fp);
    if (std::fwrite(block.data(), 1, block.size(), fp) != block.size()) state.SkipWithError("short write");
    std::fclose(fp);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kBytes));
}

// Wall-clock time is used because time spent waiting on the disk does not show up as CPU time.
BENCHMARK(BM_DztReadGrid16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DztSaveFile16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainFwrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
