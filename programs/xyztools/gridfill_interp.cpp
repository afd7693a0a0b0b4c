// GRIDFILL's interpolation and its output file.
#include <algorithm>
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

int GridFill(GridfillParams* params) {
  GridfillParams& p = *params;
  const int n = p.num_in, m = p.num_out;
  const size_t un = size_t(n), um = size_t(m);
  if (n < 1 || m < 1 || p.in_xyzp.size() < un || p.out_indep.size() < um || p.out_xyz.size() < um ||
      p.work_x.size() < un || p.work_y.size() < un || p.work_out.size() < um)
    return 1;
  for (size_t i = 0; i < un; ++i) {
    switch (p.indep_value) {
      case 1: case 2: case 3: p.work_x[i] = p.in_xyzp[i][size_t(p.indep_value - 1)]; break;
      case 4: p.work_x[i] = p.traverse[i]; break;
      case 5: p.work_x[i] = p.in_xyzp[i][3]; break;
      default: return 1;
    }
  }
  if (!AllFinite(p.work_x, un) || !AllFinite(p.out_indep, um)) return 1;

  // The output's own coordinate is its position; the others are interpolated.
  if (p.indep_value <= 3)
    for (size_t j = 0; j < um; ++j) p.out_xyz[j][size_t(p.indep_value - 1)] = p.out_indep[j];
  for (int c = 0; c < 3; ++c) {
    if (c == p.indep_value - 1) continue;
    for (size_t i = 0; i < un; ++i) p.work_y[i] = p.in_xyzp[i][size_t(c)];
    if (!AllFinite(p.work_y, un)) return 1;
    int status;
    const char* message;
    if (p.interp_method == 1) {
      status = LinearInterp(n, m, p.work_x.data(), p.work_y.data(), p.out_indep.data(), p.work_out.data());
      message = MsgText(LinearInterpMsg, status);
    } else {
      status = Spline(n, m, p.work_x.data(), p.work_y.data(), p.out_indep.data(), p.work_out.data());
      message = MsgText(SplineMsg, status);
    }
    if (status != 0) {
      std::printf("\n%s\n", message);
      return 1;
    }
    if (!AllFinite(p.work_out, um)) return 1;
    for (size_t j = 0; j < um; ++j) p.out_xyz[j][size_t(c)] = p.work_out[j];
  }
  return 0;
}

int WriteGridfillOutput(const GridfillParams& params) {
  OutputFile out;
  if (!out.Open(params.xyz_outfilename)) return 1;
  // The lines go out in DOS form, a block at a time.
  std::string block;
  bool last_was_cr = false;
  bool ok = true;
  auto put = [&](const std::string& text, bool flush) {
    AppendDosText(block, text, last_was_cr);
    if (flush || block.size() >= kOutputBufferBytes) {
      ok = out.Write(block.data(), block.size()) && ok;
      block.clear();
    }
  };
  put(FormatText("%d\n", params.num_out), false);
  char line[512];
  for (int j = 0; j < params.num_out; ++j) {
    const auto& pt = params.out_xyz[size_t(j)];
    std::snprintf(line, sizeof line, "%9.3f  %9.3f  %9.3f\n", pt[0], pt[1], pt[2]);
    put(line, j + 1 == params.num_out);
  }
  if (params.num_out <= 0) put("", true);
  if (!ok || !out.Commit()) {
    out.Discard();
    return 2;
  }
  return 0;
}
