// FFT, trace band-pass and instantaneous attributes.
#include <cmath>
#include <utility>
#include <vector>

#include "zr_util1.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kDefaultTaperBins = 8;
// End taper: a raised cosine over kEndTaperLength samples, of which the
// first half is applied at each end of the trace.
constexpr int kEndTaperLength = 24;
constexpr int kEndTaperHalf = kEndTaperLength / 2;

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

int Log2(int n) {
  int s = 0;
  while ((1 << s) < n) ++s;
  return s;
}

// Twiddle factors exactly as the trigonometric recurrence produces them
// (w_re += w_re*wpr - w_im*wpi, w_im += w_im*wpr + w_re*wpi with
// wpr = -2 sin^2(theta/2) and wpi = sin(theta)), computed once per size and
// kept per thread.  Caching the recurrence's own values keeps the transforms
// bit for bit equal to the recurrence while the butterflies read the factors
// from a contiguous table.  The tables hold the forward sign; the inverse
// transforms use the conjugates, which is what the recurrence gives for -theta.
void FillRecurrence(std::vector<double>& table, int count, double theta, bool start_at_one) {
  table.resize(2 * size_t(count));
  double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp;
  const double wpi = std::sin(theta);
  double wr = start_at_one ? 1.0 : 1.0 + wpr;
  double wi = start_at_one ? 0.0 : wpi;
  for (int m = 0; m < count; ++m) {
    table[2 * size_t(m)] = wr;
    table[2 * size_t(m) + 1] = wi;
    wtemp = wr;
    wr += wr * wpr - wi * wpi;
    wi += wi * wpr + wtemp * wpi;
  }
}

// The factors of one complex-transform stage, real and imaginary parts in
// separate arrays so that the butterflies run over contiguous values.
struct StageTable {
  std::vector<double> re, im;
};

struct TwiddleTables {
  // Complex transform stage with blocks of 2^s values: 2^(s-1) factors from 1.
  StageTable stage[32];
  // Real transform of 2^s samples: factors for i = 1 .. 2^s/4 - 1.
  std::vector<double> real[32];
  // Complex transform of 2^s values: the bit-reversed index of each value.
  std::vector<int> reversed[32];
  // The transform's values while it runs: real and imaginary parts apart.
  std::vector<double> work_re, work_im;
};

TwiddleTables& Tables() {
  thread_local TwiddleTables tables;
  return tables;
}

const StageTable& StageTwiddles(int s) {
  StageTable& t = Tables().stage[s];
  if (t.re.empty()) {
    std::vector<double> both;
    FillRecurrence(both, 1 << (s - 1), kTwoPi / double(1 << s), true);
    t.re.resize(both.size() / 2);
    t.im.resize(both.size() / 2);
    for (size_t m = 0; m < t.re.size(); ++m) {
      t.re[m] = both[2 * m];
      t.im[m] = both[2 * m + 1];
    }
  }
  return t;
}

// The bit-reversal permutation of nn = 2^s values, the order in which the
// butterflies take them.
const int* ReversedOrder(int s) {
  std::vector<int>& r = Tables().reversed[s];
  if (r.empty()) {
    const int nn = 1 << s;
    r.resize(size_t(nn));
    for (int i = 0, j = 0; i < nn; ++i) {
      r[size_t(i)] = j;
      int m = nn >> 1;
      while (m >= 1 && j >= m) {
        j -= m;
        m >>= 1;
      }
      j += m;
    }
  }
  return r.data();
}

// One stage's butterflies within one block: value m of the lower half (a)
// and of the upper half (b) with factor m, for m = 0 .. half-1.
void Butterflies(double* __restrict ar, double* __restrict ai, double* __restrict br, double* __restrict bi,
                 const double* __restrict wre, const double* __restrict wim, double sign, int half) {
  for (int m = 0; m < half; ++m) {
    const double wr = wre[m], wi = sign * wim[m];
    const double tr = wr * br[m] - wi * bi[m];
    const double ti = wr * bi[m] + wi * br[m];
    br[m] = ar[m] - tr;
    bi[m] = ai[m] - ti;
    ar[m] += tr;
    ai[m] += ti;
  }
}

const double* RealTwiddles(int n) {
  std::vector<double>& t = Tables().real[Log2(n)];
  if (t.empty() && n / 4 - 1 > 0) FillRecurrence(t, n / 4 - 1, kPi / double(n >> 1), false);
  return t.data();
}

// Removes the mean of the trace and returns it.
double RemoveMean(double* x, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i];
  double mean = sum / n;
  for (int i = 0; i < n; ++i) x[i] -= mean;
  return mean;
}

// Tapers both ends of the trace with the rising half of the end-taper
// cosine.  On a trace shorter than the taper only n/2 samples are tapered at
// each end, so the two tapers never reach past the trace or overlap.
void TaperEnds(double* x, int n) {
  static const auto weights = [] {
    std::vector<double> w(kEndTaperHalf);
    for (int i = 0; i < kEndTaperHalf; ++i) w[i] = 0.5 - 0.5 * std::cos(i * kTwoPi / kEndTaperLength);
    return w;
  }();
  const int count = n / 2 < kEndTaperHalf ? n / 2 : kEndTaperHalf;
  for (int i = 0; i < count; ++i) {
    x[i] *= weights[i];
    x[n - 1 - i] *= weights[i];
  }
}

}  // namespace

void ComplexFft(double* data, int nn, int isign) {
  GPR_ASSERT(data && IsPowerOfTwo(nn), "zr_util1");
  // The values are taken in bit-reversed order into separate arrays of real
  // and imaginary parts, transformed there and put back interleaved; every
  // butterfly computes exactly what it would on the interleaved values.
  const int bits = Log2(nn);
  TwiddleTables& tables = Tables();
  if (tables.work_re.size() < size_t(nn)) {
    tables.work_re.resize(size_t(nn));
    tables.work_im.resize(size_t(nn));
  }
  double* re = tables.work_re.data();
  double* im = tables.work_im.data();
  const int* rev = ReversedOrder(bits);
  for (int i = 0; i < nn; ++i) {
    re[i] = data[2 * rev[i]];
    im[i] = data[2 * rev[i] + 1];
  }
  // Danielson-Lanczos butterflies, block by block so the twiddle table and
  // the data are both read in order.
  const double sign = isign < 0 ? -1.0 : 1.0;
  for (int s = 1, half = 1; half < nn; ++s, half <<= 1) {
    const StageTable& w = StageTwiddles(s);
    if (half < 4) {
      // Short blocks: one factor at a time across all the blocks.
      for (int m = 0; m < half; ++m) {
        const double wr = w.re[size_t(m)], wi = sign * w.im[size_t(m)];
        for (int a = m; a < nn; a += 2 * half) {
          const int b = a + half;
          const double tr = wr * re[b] - wi * im[b];
          const double ti = wr * im[b] + wi * re[b];
          re[b] = re[a] - tr;
          im[b] = im[a] - ti;
          re[a] += tr;
          im[a] += ti;
        }
      }
      continue;
    }
    for (int block = 0; block < nn; block += 2 * half)
      Butterflies(re + block, im + block, re + block + half, im + block + half, w.re.data(), w.im.data(), sign,
                  half);
  }
  if (isign < 0) {
    const double scale = 1.0 / nn;
    for (int i = 0; i < nn; ++i) {
      data[2 * i] = re[i] * scale;
      data[2 * i + 1] = im[i] * scale;
    }
  } else {
    for (int i = 0; i < nn; ++i) {
      data[2 * i] = re[i];
      data[2 * i + 1] = im[i];
    }
  }
}

void RealFft(double* data, int n, int isign) {
  GPR_ASSERT(data && n >= 2 && IsPowerOfTwo(n), "zr_util1");
  const bool forward = isign == 1;
  const double c1 = 0.5;
  const double c2 = forward ? -0.5 : 0.5;
  const double sign = forward ? 1.0 : -1.0;
  if (forward) ComplexFft(data, n >> 1, 1);
  // Separate the transforms of the even and odd samples (value i and value
  // n/2 - i of the half-length transform) and recombine them.
  const double* w = RealTwiddles(n);
  for (int i = 1; i < n / 4; ++i) {
    const int i1 = 2 * i, i2 = i1 + 1, i3 = n - i1, i4 = i3 + 1;
    const double wr = w[2 * (i - 1)], wi = sign * w[2 * (i - 1) + 1];
    const double h1r = c1 * (data[i1] + data[i3]);
    const double h1i = c1 * (data[i2] - data[i4]);
    const double h2r = -c2 * (data[i2] + data[i4]);
    const double h2i = c2 * (data[i1] - data[i3]);
    data[i1] = h1r + wr * h2r - wi * h2i;
    data[i2] = h1i + wr * h2i + wi * h2r;
    data[i3] = h1r - wr * h2r + wi * h2i;
    data[i4] = -h1i + wr * h2i + wi * h2r;
  }
  const double h1r = data[0];
  if (forward) {
    data[0] = h1r + data[1];
    data[1] = h1r - data[1];
  } else {
    data[0] = c1 * (h1r + data[1]);
    data[1] = c1 * (h1r - data[1]);
    ComplexFft(data, n >> 1, -1);
  }
}

void FftBandPass(int data_length, int taper, int low_bin, int high_bin, double* data) {
  // Written out so the message keeps its own spacing.
  if (!(data_length > 1 && data)) AssertionFailed("data_length > 1  && data", "zr_util1", __LINE__);
  GPR_ASSERT(IsPowerOfTwo(data_length), "zr_util1");
  const int n = data_length;
  const int half = n / 2;
  if (taper <= 0) taper = kDefaultTaperBins;
  if (taper % 2 != 0) ++taper;
  const int low_taper = low_bin < taper ? low_bin : taper;
  const int high_taper = half - high_bin < taper ? half - high_bin : taper;

  RealFft(data, n, 1);

  if (0 < 2 * low_bin && 2 * low_bin < n - 2) {
    data[0] = 0.0;
    for (int k = 1; k <= low_bin - low_taper; ++k) data[2 * k] = data[2 * k + 1] = 0.0;
    const double step = kPi / low_taper;
    int k = low_bin - low_taper + 1;
    for (double angle = step; angle < kPi; angle += step, ++k) {
      const double f = 0.5 - 0.5 * std::cos(angle);
      data[2 * k] *= f;
      data[2 * k + 1] *= f;
    }
  }
  if (0 < 2 * high_bin && 2 * high_bin < n - 2) {
    data[1] = 0.0;
    for (int k = high_bin + high_taper; k < half; ++k) data[2 * k] = data[2 * k + 1] = 0.0;
    const double step = kPi / high_taper;
    int k = high_bin + high_taper - 1;
    for (double angle = step; angle < kPi; angle += step, --k) {
      const double f = 0.5 - 0.5 * std::cos(angle);
      data[2 * k] *= f;
      data[2 * k + 1] *= f;
    }
  }

  RealFft(data, n, -1);
}

void FftFilterTrace(int trace_length, int taper_ends, int low_bin, int high_bin, double* dscan) {
  GPR_ASSERT(trace_length > 1 && dscan, "zr_util1");
  GPR_ASSERT(IsPowerOfTwo(trace_length), "zr_util1");
  const int n = trace_length;
  const double mean = RemoveMean(dscan, n);
  if (taper_ends) TaperEnds(dscan, n);
  FftBandPass(n, kDefaultTaperBins, low_bin, high_bin, dscan);
  for (int i = 0; i < n; ++i) dscan[i] += mean;
}

void InstAttribTrace(int length, int taper_ends, int mode, double* dscan, double* cscan) {
  GPR_ASSERT(length > 1 && dscan && cscan, "zr_util1");
  if (mode == 0) return;
  if (!IsPowerOfTwo(length)) return;
  const int n = length;
  RemoveMean(dscan, n);
  if (taper_ends && n >= kEndTaperLength) TaperEnds(dscan, n);
  for (int i = 0; i < n; ++i) {
    cscan[2 * i] = dscan[i];
    cscan[2 * i + 1] = 0.0;
  }
  ComplexFft(cscan, n, 1);
  // Quarter-period phase shift: bins 0 .. n/2 times +i, the others times -i.
  for (int k = 0; k <= n / 2; ++k) {
    const double re = cscan[2 * k];
    cscan[2 * k] = -cscan[2 * k + 1];
    cscan[2 * k + 1] = re;
  }
  for (int k = n / 2 + 1; k < n; ++k) {
    const double re = cscan[2 * k];
    cscan[2 * k] = cscan[2 * k + 1];
    cscan[2 * k + 1] = -re;
  }
  ComplexFft(cscan, n, -1);
  for (int i = 0; i < n; ++i) {
    const double x = dscan[i];
    const double q = cscan[2 * i];
    const double p = x * x + q * q;
    if (mode == 1)
      dscan[i] = p > 0.0 ? std::sqrt(p) : 0.0;
    else
      dscan[i] = p;
  }
}
