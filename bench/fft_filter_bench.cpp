// Trace band-pass throughput: FftFilterTrace against the same filter built
// on FFTW (real-to-complex plans, precomputed gains), the reference for what
// a tuned transform library reaches on this machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "radarfile.h"

#ifdef GPR_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;

// The fixed seed gives every run and both benchmarks the same trace. Values lie within 32768 ±
// 1000, so the mean is large beside the signal and removing and restoring it is part of the work
// timed.
std::vector<double> RandomTrace(int n) {
  std::mt19937 gen(42);
  std::uniform_real_distribution<double> u(-1000.0, 1000.0);
  std::vector<double> v(static_cast<size_t>(n));
  for (double& x : v) x = 32768.0 + u(gen);
  return v;
}

// Pass band of the benchmark: from n/25 to n/4 bins, tapered ends.
int LowBin(int n) { return n / 25; }
// For n = 512 the band is bins 20 to 128; for n = 2048 it is bins 81 to 512.
int HighBin(int n) { return n / 4; }

// Copying the trace inside the loop gives every iteration the same unfiltered input, and that copy
// is part of the time measured.
void BM_FftFilterTrace(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::vector<double> trace = RandomTrace(n);
  std::vector<double> buf(trace.size());
  for (auto _ : state) {
    std::copy(trace.begin(), trace.end(), buf.begin());
    FftFilterTrace(n, 1, LowBin(n), HighBin(n), buf.data());
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  // kIsRate divides the iteration count by the elapsed time, giving traces filtered per second.
  state.counters["traces/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FftFilterTrace)->Arg(512)->Arg(2048);

#ifdef GPR_HAVE_FFTW
// The same steps (mean removal, 12-sample end tapers, raised-cosine band
// edges 8 bins wide, mean restored) on FFTW's real transforms.
void BM_FftwBandPass(benchmark::State& state) {
  const int n = int(state.range(0));
  // A real-to-complex transform of n samples yields half + 1 bins, 0 to n/2.
  const int half = n / 2;
  const std::vector<double> trace = RandomTrace(n);
  double* buf = fftw_alloc_real(size_t(n));
  fftw_complex* spectrum = fftw_alloc_complex(size_t(half + 1));
  // FFTW_MEASURE tries algorithms on the arrays while planning and overwrites them. The plans are
  // therefore made before buf is filled, which happens inside the loop.
  fftw_plan fwd = fftw_plan_dft_r2c_1d(n, buf, spectrum, FFTW_MEASURE);
  fftw_plan inv = fftw_plan_dft_c2r_1d(n, spectrum, buf, FFTW_MEASURE);
  std::vector<double> gain(size_t(half + 1), 1.0);
  const int low = LowBin(n), high = HighBin(n), taper = 8;
  // For n = 512 (low 20): bins 0 to 12 are zero, and bins 13 to 19 rise as 0.5 − 0.5·cos(jπ/8) for
  // j = 1..7. Bin 16 (j = 4) gets 0.5, and bins from 20 on keep 1.
  for (int k = 0; k <= low - taper; ++k) gain[size_t(k)] = 0.0;
  for (int j = 1; j < taper; ++j) gain[size_t(low - taper + j)] = 0.5 - 0.5 * std::cos(j * kPi / taper);
  // For n = 512 (high 128): bins 136 to 256 are zero. Bins 129 to 135 are multiplied by the
  // falling half of the same ramp, with bin 135 (j = 1) getting the smallest gain.
  for (int k = high + taper; k <= half; ++k) gain[size_t(k)] = 0.0;
  for (int j = 1; j < taper; ++j) gain[size_t(high + taper - j)] *= 0.5 - 0.5 * std::cos(j * kPi / taper);
  // FFTW's inverse returns n times the input, so dividing the gains by n normalises the round trip
  // inside the per-bin multiply.
  for (double& g : gain) g /= n;
  double end_taper[12];
  // 0.5 − 0.5·cos(iπ/12) goes from 0 at i = 0 up to about 0.98 at i = 11. It is applied to both
  // ends, so the first and last samples become 0.
  for (int i = 0; i < 12; ++i) end_taper[i] = 0.5 - 0.5 * std::cos(i * 2 * kPi / 24);

  for (auto _ : state) {
    double mean = 0.0;
    for (int i = 0; i < n; ++i) mean += trace[size_t(i)];
    mean /= n;
    for (int i = 0; i < n; ++i) buf[i] = trace[size_t(i)] - mean;
    for (int i = 0; i < 12; ++i) {
      buf[i] *= end_taper[i];
      buf[n - 1 - i] *= end_taper[i];
    }
    // The c2r plan may overwrite the spectrum, which does no harm because the forward transform
    // rewrites the spectrum on every iteration.
    fftw_execute(fwd);
    for (int k = 0; k <= half; ++k) {
      spectrum[k][0] *= gain[size_t(k)];
      spectrum[k][1] *= gain[size_t(k)];
    }
    fftw_execute(inv);
    // Restores the mean removed before the transform, as FftFilterTrace does.
    for (int i = 0; i < n; ++i) buf[i] += mean;
    benchmark::DoNotOptimize(buf);
    benchmark::ClobberMemory();
  }
  state.counters["traces/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  fftw_destroy_plan(fwd);
  fftw_destroy_plan(inv);
  fftw_free(spectrum);
  fftw_free(buf);
}
BENCHMARK(BM_FftwBandPass)->Arg(512)->Arg(2048);
#endif

}  // namespace

BENCHMARK_MAIN();
