// Speed of PLOTKIT's line drawing: a wiggle page of 2,000 traces × 512
// samples (1.02 million segments) into a 1024 × 768 in-memory page and
// as an EPS file.  Prints the median time of each over the repetitions;
// plotkit_bench.py runs it beside matplotlib.
//
// Usage: plotkit_bench [repetitions] [EPS file]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plotkit.h"

namespace {

constexpr int kTraces = 2000, kSamples = 512, kWidth = 1024, kHeight = 768;

// The amplitude the benchmark draws, also computed by plotkit_bench.py.
double Amplitude(int t, int s) {
  return std::sin(0.05 * s + 0.01 * t) * std::exp(-s / 300.0) + 0.3 * std::sin(0.31 * s * (1 + t % 7));
}

void DrawWiggles(const std::vector<double>& x) {
  viewport(0, 100.0 * kWidth / kHeight, 0, 100);
  window(-1, kTraces, kSamples, 0);  // time downwards
  pen(15);
  for (int t = 0; t < kTraces; ++t) {
    const double* xs = &x[size_t(t) * kSamples];
    plot(xs[0], 0, -2);
    for (int s = 1; s < kSamples; ++s) plot(xs[s], s, -1);
  }
}

template <class F>
double MedianSeconds(int reps, F f) {
  std::vector<double> times;
  for (int i = 0; i < reps; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string eps = argc > 2 ? argv[2] : "/tmp/plotkit_bench.eps";
  std::vector<double> x(size_t(kTraces) * kSamples);
  for (int t = 0; t < kTraces; ++t)
    for (int s = 0; s < kSamples; ++s) x[size_t(t) * kSamples + size_t(s)] = t + 0.8 * Amplitude(t, s);

  std::vector<unsigned char> page(size_t(kWidth) * kHeight);
  std::vector<unsigned char*> rows;
  for (int r = 0; r < kHeight; ++r) rows.push_back(&page[size_t(r) * kWidth]);
  const double page_s = MedianSeconds(reps, [&] {
    std::fill(page.begin(), page.end(), 0);
    pk_max_x = kWidth - 1;
    pk_max_y = kHeight - 1;
    pk_max_color = 255;
    pk_array_8 = rows.data();
    init_graphics(0, "ARRAY");
    DrawWiggles(x);
  });
  size_t lit = 0;
  for (unsigned char v : page) lit += v != 0;

  const double eps_s = MedianSeconds(reps, [&] {
    pk_postscript = 1;
    init_graphics(261, eps.c_str());
    DrawWiggles(x);
    close_graphics();
  });
  std::printf("segments %d\n", kTraces * (kSamples - 1));
  std::printf("page_seconds %.4f\n", page_s);
  std::printf("page_lit_pixels %zu\n", lit);
  std::printf("eps_seconds %.4f\n", eps_s);
  return 0;
}
