// GRIDFILL's interpolation and its output file.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "gridfill.h"
#include "zr_util1.h"

const char* const GridFillMsg[2] = {
    "GridFill(): No errors.",
    "GridFill() ERROR: Problem performing interpolation.",
};

const char* const LinearInterpMsg[4] = {
    "LinearInterp(): No errors.",
    "LinearInterp() ERROR: Less than 2 values in array.",
    "LinearInterp() ERROR: interpolated independent variable array exceeds limits.",
    "LinearInterp() ERROR: independent variable array not strictly monotonic.",
};

namespace {

bool StrictlyMonotonic(int n, const double* x) {
  const bool increasing = x[n - 1] > x[0];
  for (int i = 1; i < n; ++i)
    if (!(increasing ? x[i] > x[i - 1] : x[i] < x[i - 1])) return false;
  return true;
}

bool AllFinite(const std::vector<double>& v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

int LinearInterp(int n, int m, const double* x, const double* y, const double* xo, double* yo) {
  if (n < 2 || m < 1) return 1;
  if (!StrictlyMonotonic(n, x)) return 3;
  // Segment k joins points k and k + 1: the number of inner abscissae
  // x[1] .. x[n-2] that lie before the output, in the input's direction.
  const double* inner = x + 1;
  const double* inner_end = x + n - 1;
  const bool increasing = x[n - 1] > x[0];
  for (int j = 0; j < m; ++j) {
    const double t = xo[j];
    const double* at = increasing ? std::lower_bound(inner, inner_end, t)
                                  : std::lower_bound(inner, inner_end, t, std::greater<double>());
    const int k = int(at - inner);
    yo[j] = y[k] + (t - x[k]) / (x[k + 1] - x[k]) * (y[k + 1] - y[k]);
  }
  return 0;
}

namespace {

// Outputs made at a time: small beside the memory, large beside the work a
// spline does once per block (its fit goes over every input point).
constexpr int kGridfillBlock = 16384;

// The interpolation status of the whole run, as the interpolation routine
// would give it for every output position at once (the positions are
// checked as they are made, without a table of them).  Prints the
// routine's message when it fails.
int InterpolationStatus(GridfillParams& p, double* y) {
  const int n = p.num_in, m = p.num_out;
  double* x = p.work_x.data();
  double first = GridfillPosition(p, 0), ignored = 0.0;
  if (p.interp_method == 1) {
    const int status = LinearInterp(n, 1, x, y, &first, &ignored);
    if (status != 0) std::printf("\n%s\n", MsgText(LinearInterpMsg, status));
    return status;
  }
  // The spline's own order of checks: its points (1, 2), then every
  // position strictly monotonic (3), then every position inside (4).
  int status = Spline(n, 1, x, y, &first, &ignored);
  if (status == 0 || status == 4) {
    const double last = GridfillPosition(p, m - 1);
    const bool falling = last < first;
    status = 0;
    double previous = first;
    for (int j = 1; j < m && status == 0; ++j) {
      const double t = GridfillPosition(p, j);
      if (!(falling ? t < previous : t > previous)) status = 3;
      previous = t;
    }
    const double x_lo = std::min(x[0], x[n - 1]), x_hi = std::max(x[0], x[n - 1]);
    if (status == 0 && (std::min(first, last) < x_lo || std::max(first, last) > x_hi)) status = 4;
  }
  if (status != 0) std::printf("\n%s\n", MsgText(SplineMsg, status));
  return status;
}

}  // namespace

int GridFill(GridfillParams* params, const GridfillSink& sink) {
  GridfillParams& p = *params;
  const int n = p.num_in, m = p.num_out;
  const size_t un = size_t(n);
  if (n < 1 || m < 1 || p.in_xyzp.size() < un || (!p.out_indep.empty() && p.out_indep.size() != size_t(m)) ||
      p.work_x.size() < un || p.work_y.size() < un)
    return 1;
  for (size_t i = 0; i < un; ++i) {
    switch (p.indep_value) {
      case 1: case 2: case 3: p.work_x[i] = p.in_xyzp[i][size_t(p.indep_value - 1)]; break;
      case 4: p.work_x[i] = p.traverse[i]; break;
      case 5: p.work_x[i] = p.in_xyzp[i][3]; break;
      default: return 1;
    }
  }
  // Evenly spaced positions between finite ends with a finite step are finite.
  const bool positions_finite = p.out_indep.empty() ? std::isfinite(GridfillPosition(p, 0)) &&
                                                          std::isfinite(GridfillPosition(p, m - 1)) &&
                                                          (m == 1 || std::isfinite(p.out_step))
                                                    : AllFinite(p.out_indep, size_t(m));
  if (!AllFinite(p.work_x, un) || !positions_finite) return 1;

  // The coordinates interpolated, in order, each with its input values;
  // the output's own coordinate is its position.
  int coords[3], num_coords = 0;
  std::vector<double> ys[3];
  for (int c = 0; c < 3; ++c) {
    if (c == p.indep_value - 1) continue;
    std::vector<double>& y = ys[num_coords];
    y.resize(un);
    for (size_t i = 0; i < un; ++i) y[i] = p.in_xyzp[i][size_t(c)];
    if (!AllFinite(y, un)) return 1;
    if (num_coords == 0 && InterpolationStatus(p, y.data()) != 0) return 1;
    coords[num_coords++] = c;
  }

  const int block = std::min(m, p.interp_method == 2 ? std::max(kGridfillBlock, 2 * n) : kGridfillBlock);
  const size_t block_size = size_t(block);
  std::vector<double> xo(block_size), yo(block_size);
  std::vector<std::array<double, 3>> points(block_size);
  for (int first = 0; first < m; first += block) {
    const int count = std::min(block, m - first);
    const size_t uc = size_t(count);
    for (int j = 0; j < count; ++j) xo[size_t(j)] = GridfillPosition(p, first + j);
    if (p.indep_value <= 3)
      for (size_t j = 0; j < uc; ++j) points[j][size_t(p.indep_value - 1)] = xo[j];
    for (int k = 0; k < num_coords; ++k) {
      double* y = ys[k].data();
      int status;
      const char* message;
      if (p.interp_method == 1) {
        status = LinearInterp(n, count, p.work_x.data(), y, xo.data(), yo.data());
        message = MsgText(LinearInterpMsg, status);
      } else {
        status = Spline(n, count, p.work_x.data(), y, xo.data(), yo.data());
        message = MsgText(SplineMsg, status);
      }
      if (status != 0) {
        std::printf("\n%s\n", message);
        return 1;
      }
      if (!AllFinite(yo, uc)) return 1;
      for (size_t j = 0; j < uc; ++j) points[j][size_t(coords[k])] = yo[j];
    }
    if (!sink(std::span<const std::array<double, 3>>(points.data(), uc))) return 2;
  }
  return 0;
}

void AppendGridfillLine(std::string& out, const std::array<double, 3>& point) {
  // Each number as printf's "%9.3f" writes it: to_chars with a precision
  // rounds exactly as printf does, and is many times quicker.
  char number[400];
  for (size_t k = 0; k < 3; ++k) {
    if (k > 0) out.append(2, ' ');
    const auto written = std::to_chars(number, number + sizeof number, point[k], std::chars_format::fixed, 3);
    const size_t length = size_t(written.ptr - number);
    if (length < 9) out.append(9 - length, ' ');
    out.append(number, length);
  }
  out += "\r\n";
}

int WriteGridfillOutput(GridfillParams& params) {
  OutputFile out;
  std::string block;
  bool opened = false, open_failed = false, ok = true;
  // The file is opened with the first points, so a run the interpolation
  // refuses before it makes any never makes a file.
  auto write = [&](std::span<const std::array<double, 3>> points) {
    if (!opened) {
      opened = true;
      if (!out.Open(params.xyz_outfilename)) {
        open_failed = true;
        return false;
      }
      block = FormatText("%d\r\n", params.num_out);
    }
    for (const auto& point : points) {
      AppendGridfillLine(block, point);
      if (block.size() >= kOutputBufferBytes) {
        ok = out.Write(block.data(), block.size()) && ok;
        block.clear();
      }
    }
    return ok;
  };
  const int status = GridFill(&params, write);
  if (open_failed) return 1;
  if (status == 1) {
    out.Discard();
    return 3;
  }
  if (ok && !block.empty()) ok = out.Write(block.data(), block.size());
  if (!ok || status != 0 || !out.Commit()) {
    out.Discard();
    return 2;
  }
  return 0;
}
