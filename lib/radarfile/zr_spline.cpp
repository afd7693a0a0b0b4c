// Natural cubic splines and the weighted straight-line fit.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "zr_util1.h"

void PeakKnots(long n, const double* trace, EnvelopeScratch& scratch) {
  std::vector<double>& kx = scratch.kx;
  std::vector<double>& ky = scratch.ky;
  kx.clear();
  ky.clear();
  kx.push_back(0.0);
  ky.push_back(trace[0]);
  bool rising = false;
  for (long i = 1; i < n; ++i) {
    if (trace[i] >= trace[i - 1]) {
      rising = true;
    } else if (rising) {
      kx.push_back(double(i - 1));
      ky.push_back(trace[i - 1]);
      rising = false;
    }
  }
  if (kx.back() < double(n - 1)) {
    kx.push_back(double(n - 1));
    ky.push_back(trace[n - 1]);
  }
}

const char* const SplineMsg[6] = {
    "Spline(): No errors.",
    "Spline() ERROR: arrays too small to spline.",
    "Spline() ERROR: independent variable array not strictly monotonic.",
    "Spline() ERROR: interpolated independent variable array not strictly monotonic.",
    "Spline() ERROR: interpolated independent variable array exceed limits.",
    "Spline() ERROR: unable to allocate temporary storage.",
};

const char* const Spline2Msg[5] = {
    "Spline2(): No errors.",
    "Spline2() ERROR: arrays too small to spline.",
    "Spline2() ERROR: independent variable array not strictly monotonic.",
    "Spline2() ERROR: interpolated independent variable array not strictly monotonic.",
    "Spline2() ERROR: unable to allocate temporary storage.",
};

const char* const LinFitMsg[4] = {
    "LinFit(): No errors.",
    "LinFit() ERROR: Number of data pairs less than 3.",
    "LinFit() ERROR: NULL pointer sent to function.",
    "LinFit() ERROR: no fit: all x equal or a zero sigma.",
};

namespace {

// Over-relaxation factor of the second-derivative sweeps (optimal for the
// spline's system, whose Jacobi iteration contracts by at most 0.5) and the
// change below which the sweeps stop.
constexpr double kOverRelax = 1.07179676976;
constexpr double kTolerance = 1e-06;
// The sweeps contract the error by about 0.07 each, so normal data stop
// after a few dozen.  With values so large that rounding alone moves the
// second derivatives by more than the tolerance they would never stop; the
// limit ends them there with the derivatives as exact as rounding allows.
constexpr int kMaxSweeps = 200;

bool StrictlyIncreasing(const double* v, int n) {
  for (int i = 1; i < n; ++i)
    if (!(v[i] > v[i - 1])) return false;
  return true;
}

// Puts descending input into ascending order for the solution and gives the
// caller's order back on every return.
struct Ascending {
  int n, m;
  double *x, *y, *xi, *yi;
  bool data_reversed = false, points_reversed = false;
  Ascending(int n_, int m_, double* x_, double* y_, double* xi_, double* yi_)
      : n(n_), m(m_), x(x_), y(y_), xi(xi_), yi(yi_) {
    if (x[n - 1] < x[0]) {
      std::reverse(x, x + n);
      std::reverse(y, y + n);
      data_reversed = true;
    }
    if (xi[m - 1] < xi[0]) {
      std::reverse(xi, xi + m);
      std::reverse(yi, yi + m);
      points_reversed = true;
    }
  }
  ~Ascending() {
    if (data_reversed) {
      std::reverse(x, x + n);
      std::reverse(y, y + n);
    }
    if (points_reversed) {
      std::reverse(xi, xi + m);
      std::reverse(yi, yi + m);
    }
  }
  Ascending(const Ascending&) = delete;
  Ascending& operator=(const Ascending&) = delete;
};

// Shared body of Spline and Spline2; `inside_only` makes abscissae outside
// the data range an error (Spline) instead of skipping them (Spline2).
// Returns 0, 1, 2, 3, 4 (outside the range) or 5 (no storage).
int SplineBody(int n, int m, double* x, double* y, double* xi, double* yi, bool inside_only) {
  if (n < 3 || m < 1) return 1;
  GPR_ASSERT(x && y && xi && yi, "zr_util1");
  Ascending order(n, m, x, y, xi, yi);
  if (!StrictlyIncreasing(x, n)) return 2;
  if (!StrictlyIncreasing(xi, m)) return 3;
  if (inside_only && (xi[0] < x[0] || xi[m - 1] > x[n - 1])) return 4;

  // Second derivatives S, right-hand sides R (later the slopes of S) and
  // sub-diagonal weights W.
  std::vector<double> s, r, w;
  if (!MemoryAvailableFor(3 * uint64_t(n) * sizeof(double))) return 5;
  try {
    s.assign(size_t(n), 0.0);
    r.assign(size_t(n), 0.0);
    w.assign(size_t(n), 0.0);
  } catch (const std::bad_alloc&) {
    return 5;
  }

  const int last = n - 1;
  for (int i = 1; i < last; ++i) {
    const double span = x[i + 1] - x[i - 1];
    w[i] = 0.5 * (x[i] - x[i - 1]) / span;
    const double e =
        ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) / span;
    s[i] = 2.0 * e;
    r[i] = 3.0 * e;
  }
  // Natural ends: S[0] = S[last] = 0.  Successive over-relaxation.
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    double largest = 0.0;
    for (int i = 1; i < last; ++i) {
      const double c = kOverRelax * (r[i] - s[i] - w[i] * s[i - 1] - (0.5 - w[i]) * s[i + 1]);
      s[i] += c;
      if (std::fabs(c) > largest) largest = std::fabs(c);
    }
    if (largest < kTolerance) break;
  }
  double* slope = r.data();
  for (int i = 0; i < last; ++i) slope[i] = (s[i + 1] - s[i]) / (x[i + 1] - x[i]);

  // One walk over the intervals for all abscissae (both ascending).
  int k = 1;
  for (int j = 0; j < m; ++j) {
    const double t = xi[j];
    if (t < x[0] || t > x[last]) continue;  // only Spline2 gets here with such points
    while (k < last && x[k] < t) ++k;
    const int lo = k - 1, hi = k;
    const double d = t - x[lo];
    yi[j] = y[lo] + d * (y[hi] - y[lo]) / (x[hi] - x[lo]) +
            d * (t - x[hi]) * (2.0 * s[lo] + s[hi] + slope[lo] * d) / 6.0;
  }
  return 0;
}

}  // namespace

int Spline(int n, int m, double* x, double* y, double* xi, double* yi) {
  return SplineBody(n, m, x, y, xi, yi, true);
}

int Spline2(int n, int m, double* x, double* y, double* xi, double* yi) {
  int status = SplineBody(n, m, x, y, xi, yi, false);
  return status == 5 ? 4 : status;
}

int LinFit(int n, int weight_mode, double* x, double* y, double* sig, double* a, double* siga,
           double* b, double* sigb, double* r) {
  if (n <= 2) return 1;
  if (!x || !y || !a || !b || !siga || !sigb || !r || (weight_mode > 0 && !sig)) return 2;
  const int mode = weight_mode > 0 ? 1 : (weight_mode < 0 ? -1 : 0);

  // Input without a fit: the line through equal x is vertical and a zero
  // sigma gives an infinite weight.  Points of equal y do have one: the
  // level line through them.
  bool x_vary = false, y_vary = false;
  for (int i = 1; i < n; ++i) {
    if (x[i] != x[0]) x_vary = true;
    if (y[i] != y[0]) y_vary = true;
  }
  if (!x_vary) return 3;
  if (mode == 1)
    for (int i = 0; i < n; ++i)
      if (sig[i] == 0.0) return 3;

  auto weight = [&](int i) {
    if (mode == 0) return 1.0;
    if (mode == 1) return 1.0 / (sig[i] * sig[i]);
    return y[i] == 0.0 ? 1.0 : 1.0 / std::fabs(y[i]);
  };
  // Sums about the weighted means: the same parameters as the plain sums
  // S, Sx, Sy, Sxx, Sxy, Syy give, without their cancellation when the
  // values sit far from zero (Delta = S * Stt, S*Sxy - Sx*Sy = S * Sty).
  double sw = 0, sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    const double wt = weight(i);
    sw += wt;
    sx += wt * x[i];
    sy += wt * y[i];
  }
  // The mean of equal y is that y itself: taken so, no rounding of the sum
  // tilts their level line.
  const double xm = sx / sw, ym = y_vary ? sy / sw : y[0];
  double stt = 0, sty = 0, syy = 0;
  for (int i = 0; i < n; ++i) {
    const double wt = weight(i);
    const double t = x[i] - xm, u = y[i] - ym;
    stt += wt * t * t;
    sty += wt * t * u;
    syy += wt * u * u;
  }
  // Rounding can still cancel the spread of nearly equal x to nothing.
  if (!(stt > 0.0)) return 3;

  const double fb = sty / stt;
  const double fa = ym - fb * xm;
  double variance = 1.0;
  if (mode == 0) {
    // Residual sum of squares over n - 2, summed from the residuals
    // themselves: never negative, and 0 for points exactly on the line up to
    // the rounding of a and b.
    double rss = 0.0;
    for (int i = 0; i < n; ++i) {
      const double e = y[i] - fa - fb * x[i];
      rss += e * e;
    }
    variance = rss / (n - 2);
  }
  *a = fa;
  *b = fb;
  *siga = std::sqrt(variance * (1.0 / sw + xm * xm / stt));
  *sigb = std::sqrt(variance / stt);
  // y without spread correlate with nothing: r is 0 where its formula
  // would divide 0 by 0.
  *r = syy > 0.0 ? sty / std::sqrt(stt * syy) : 0.0;
  return 0;
}
