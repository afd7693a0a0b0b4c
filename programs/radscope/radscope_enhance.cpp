// RADSCOPE's image enhancement operators and the chain that applies them.
#include "radscope_enhance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "cmd_frame.h"
#include "gpr_ifx.h"
#include "platform.h"
#include "zr_util1.h"

// Each message table is indexed by its function's return code, so entry 0 is success and the other
// entries follow the error codes returned in the code below.
const char* const ChangeRangeGain8uMsg[5] = {
    "ChangeRangeGain8u(): No errors.",
    "ChangeRangeGain8u() ERROR: Invalid number of columns or rows.",
    "ChangeRangeGain8u() ERROR: num_gain_off and num_gain_on must be 0 or >=2.",
    "ChangeRangeGain8u() ERROR: NULL pointer passed to function.",
    "ChangeRangeGain8u() ERROR: Unable to allocate temporary storage.",
};
const char* const InstAmpImage8uMsg[2] = {
    "InstAmpImage8u(): No errors.",
    "InstAmpImage8u() ERROR: Not able to allocate sufficient temporary storage.",
};
const char* const InstPowImage8uMsg[2] = {
    "InstPowImage8u(): No errors.",
    "InstPowImage8u() ERROR: Not able to allocate sufficient temporary storage.",
};
const char* const HistStretchImage8uMsg[3] = {
    "HistStretchImage8u(): No errors.",
    "HistStretchImage8u() ERROR: Percent is outside of valid (1 - 99) range.",
    "HistStretchImage8u() ERROR: Not able to allocate sufficient temporary storage.",
};

namespace {

// A result truncated to an integer and limited to a byte.
uint8_t ToByte(double v) {
  if (!(v > 0.0)) return 0;  // also NaN
  if (v >= 255.0) return 255;
  // Truncates toward zero, so 127.9 becomes 127.
  return uint8_t(v);
}

// The image may be larger than the num_cols × num_rows region that the operators process, but
// never smaller.
void CheckImage(long num_cols, long num_rows, const GprImage8* image) {
  GPR_ASSERT(num_cols >= 1, "radscope");
  GPR_ASSERT(num_rows >= 1, "radscope");
  GPR_ASSERT(image != nullptr, "radscope");
  GPR_ASSERT(image->num_cols >= num_cols && image->num_rows >= num_rows, "radscope");
}

// The gain in dB of each row from breakpoints spread evenly over the rows.
void GainCurve(int n, const double* gain, long num_rows, std::vector<double>& curve) {
  if (n < 2) return;
  // With n = 3 breakpoints over 11 rows, inc = 5. Rows 0..4 ramp from gain[0] to gain[1], and rows
  // 5..9 ramp from gain[1] to gain[2]. With n < 2 the curve keeps its zeros, which means 0 dB.
  const double inc = double(num_rows - 1) / double(n - 1);
  for (int k = 0; k + 1 < n; ++k) {
    const long r0 = long(k * inc);
    const long r1 = long((k + 1) * inc);
    for (long r = r0; r < r1 && r < num_rows; ++r)
      curve[size_t(r)] = gain[k] + double(r - r0) * (gain[k + 1] - gain[k]) / inc;
  }
  // The segment loops stop short of each r1, so the last row is never reached by them; the two
  // ends are set here from the first and last breakpoints.
  curve[0] = gain[0];
  curve[size_t(num_rows - 1)] = gain[n - 1];
}

// The envelope of one trace, with the caller's work vectors.
int EnvelopeTraceWith(long n, const double* trace, double* envelope, EnvelopeScratch& scratch) {
  // Returns 1 for bad arguments and 101 when the work vectors cannot grow; any other value comes
  // from Spline.
  if (n < 1 || trace == nullptr || envelope == nullptr) return 1;
  std::vector<double>& xi = scratch.xi;
  try {
    scratch.kx.reserve(size_t(n));
    scratch.ky.reserve(size_t(n));
    xi.resize(size_t(n));
  } catch (const std::bad_alloc&) {
    return 101;
  }
  PeakKnots(n, trace, scratch);
  for (long i = 0; i < n; ++i) xi[size_t(i)] = double(i);
  // Evaluates the curve through the knots left in scratch.kx and scratch.ky at every sample
  // position 0..n-1, writing the result into envelope.
  return Spline(int(scratch.kx.size()), int(n), scratch.kx.data(), scratch.ky.data(), xi.data(), envelope);
}

int InstAttribImage(long num_cols, long num_rows, int envelope, GprImage8* image, bool power) {
  CheckImage(num_cols, num_rows, image);
  long n = num_rows;
  // A length that is not a power of two is padded up to the next one above it, so 300 rows become
  // 512. Lengths of 1 or 2, powers of two and lengths of 65536 or more stay as they are.
  if (num_rows > 2 && num_rows < 65536 && (num_rows & (num_rows - 1)) != 0) {
    n = 1;
    while (n <= num_rows) n <<= 1;
  }
  // The taper flag is passed only for transforms of 24 or more samples.
  const int taper = n >= 24 ? 1 : 0;
  std::vector<double> trace, work, env;
  EnvelopeScratch scratch;
  try {
    trace.resize(size_t(n));
    work.resize(2 * size_t(n));
    if (envelope) env.resize(size_t(num_rows));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  GprImage8& img = *image;
  for (long c = 0; c < num_cols; ++c) {
    // Clears the padding from the previous column, so samples past num_rows are zero.
    std::fill(trace.begin(), trace.end(), 0.0);
    for (long r = 0; r < num_rows; ++r) trace[size_t(r)] = img[r][c];
    InstAttribTrace(int(n), taper, power ? 2 : 1, trace.data(), work.data());
    if (envelope) {
      // The envelope covers only the real num_rows samples. If it fails, the column keeps its
      // unwrapped attribute and processing goes on.
      if (EnvelopeTraceWith(num_rows, trace.data(), env.data(), scratch) == 0)
        std::copy(env.begin(), env.end(), trace.begin());
      else
        FrameLog(ProgramFrame(), "Problem wrapping trace with an envelope. Program proceeded with no wrap.\n");
    }
    for (long r = 0; r < num_rows; ++r)
      img[r][c] = ToByte(power ? trace[size_t(r)] / 128.0 : trace[size_t(r)] * std::sqrt(2.0));
  }
  return 0;
}

}  // namespace

int ChangeRangeGain8u(long num_cols, long num_rows, int num_gain_off, const double* gain_off, int num_gain_on,
                      const double* gain_on, GprImage8* image) {
  // At least two rows are needed because GainCurve divides by num_rows − 1.
  if (num_cols < 1 || num_rows < 2) return 1;
  if (num_gain_off < 0 || num_gain_off == 1 || num_gain_on < 0 || num_gain_on == 1) return 2;
  if (image == nullptr || image->num_cols < num_cols || image->num_rows < num_rows) return 3;
  std::vector<double> off, on;
  try {
    off.assign(size_t(num_rows), 0.0);
    on.assign(size_t(num_rows), 0.0);
  } catch (const std::bad_alloc&) {
    return 4;
  }
  // The null-pointer check comes after the allocation, so a missing gain array still returns 3
  // rather than 4.
  if ((num_gain_off > 1 && gain_off == nullptr) || (num_gain_on > 1 && gain_on == nullptr)) return 3;
  GainCurve(num_gain_off, gain_off, num_rows, off);
  GainCurve(num_gain_on, gain_on, num_rows, on);
  GprImage8& img = *image;
  for (long r = 0; r < num_rows; ++r) {
    // Converts the dB difference to an amplitude factor, 10^(dB/20). For on = 6 and off = 0 the
    // factor is about 1.995, and a sample of 138 becomes 128 + 10 × 1.995 = 147.95, stored as 147.
    const double factor = std::pow(10.0, (on[size_t(r)] - off[size_t(r)]) * 0.05);
    uint8_t* row = img[r];
    for (long c = 0; c < num_cols; ++c) row[c] = ToByte((row[c] - 128.0) * factor + 128.0);
  }
  return 0;
}

void BackgroundRemoval8u(long num_cols, long num_rows, GprImage8* image) {
  CheckImage(num_cols, num_rows, image);
  for (long r = 0; r < num_rows; ++r) {
    uint8_t* row = (*image)[r];
    double sum = 0.0;
    for (long c = 0; c < num_cols; ++c) sum += row[c];
    // Moves each row's mean to 128. If a row averages 140, the shift is 12 and a pixel of 150
    // becomes 138.
    const double shift = sum / double(num_cols) - 128.0;
    for (long c = 0; c < num_cols; ++c) row[c] = ToByte(row[c] - shift);
  }
}

void AbsValImage8u(long num_cols, long num_rows, GprImage8* image) {
  CheckImage(num_cols, num_rows, image);
  for (long r = 0; r < num_rows; ++r) {
    uint8_t* row = (*image)[r];
    // The deviation from 128 is doubled: 200 gives 144, and 0 gives 256, which is limited to 255.
    for (long c = 0; c < num_cols; ++c) row[c] = ToByte(2.0 * std::abs(int(row[c]) - 128));
  }
}

void SquareImage8u(long num_cols, long num_rows, GprImage8* image) {
  CheckImage(num_cols, num_rows, image);
  for (long r = 0; r < num_rows; ++r) {
    uint8_t* row = (*image)[r];
    for (long c = 0; c < num_cols; ++c) {
      const int d = int(row[c]) - 128;
      // Uses integer division before the byte limit. A deviation of 10 gives 100/64 = 1, and −128
      // gives 256, stored as 255.
      row[c] = ToByte(double(d * d / 64));
    }
  }
}

int InstAmpImage8u(long num_cols, long num_rows, int envelope, GprImage8* image) {
  return InstAttribImage(num_cols, num_rows, envelope, image, false);
}

int InstPowImage8u(long num_cols, long num_rows, int envelope, GprImage8* image) {
  return InstAttribImage(num_cols, num_rows, envelope, image, true);
}

int HistStretchImage8u(long num_cols, long num_rows, int percent, GprImage8* image) {
  CheckImage(num_cols, num_rows, image);
  if (percent < 1 || percent > 99) return 1;
  int64_t h[256] = {}, s[256] = {};
  GprImage8& img = *image;
  for (long r = 0; r < num_rows; ++r) {
    const uint8_t* row = img[r];
    for (long c = 0; c < num_cols; ++c) ++h[row[c]];
  }
  // Smooths the histogram with a five-bin mean; the bins near each end use the shorter windows
  // that fit.
  s[0] = (h[0] + h[1] + h[2]) / 3;
  s[1] = (h[0] + h[1] + h[2] + h[3]) / 4;
  for (int k = 2; k <= 253; ++k) s[k] = (h[k - 2] + h[k - 1] + h[k] + h[k + 1] + h[k + 2]) / 5;
  s[254] = (h[252] + h[253] + h[254] + h[255]) / 4;
  s[255] = (h[253] + h[254] + h[255]) / 3;
  int p = 0;
  // Picks the first bin with the largest smoothed count. If every smoothed count is zero, the peak
  // falls back to 128.
  for (int k = 1; k < 256; ++k)
    if (s[k] > s[p]) p = k;
  if (s[p] == 0) p = 128;
  const int64_t level = int64_t(percent) * s[p] / 100;
  // Without a bin at or below the level the stretch keeps the full range.
  int lo = 0, hi = 255;
  // lo is the nearest bin at or below the peak, and hi the nearest bin from the peak up to 254,
  // whose smoothed count has fallen to percent of the peak count.
  for (int k = p; k >= 0; --k)
    if (s[k] <= level) {
      lo = k;
      break;
    }
  for (int k = p; k <= 254; ++k)
    if (s[k] <= level) {
      hi = k;
      break;
    }
  // Both spans are at least 1 so the mapping never collapses to zero width.
  const int d1 = p - lo > 0 ? p - lo : 1;
  const int d2 = hi - p > 0 ? hi - p : 1;
  uint8_t map[256];
  // Values below p map linearly onto lo..p and values above p onto p..hi. For p = 100, lo = 60 and
  // hi = 180, value 50 maps to 50 × 40 / 100 + 60 = 80 and value 200 to 100 × 80 / 155 + 100 =
  // 151. The branch for v < p only runs when p > 0, and 255 is handled before the branch that
  // divides by 255 − p.
  for (int v = 0; v < 256; ++v) {
    int out;
    if (v == 0)
      out = lo;
    else if (v == 255)
      out = hi;
    else if (v < p)
      out = v * d1 / p + lo;
    else if (v == p)
      out = p;
    else
      out = (v - p) * d2 / (255 - p) + p;
    map[v] = uint8_t(std::clamp(out, 0, 255));
  }
  for (long r = 0; r < num_rows; ++r) {
    uint8_t* row = img[r];
    for (long c = 0; c < num_cols; ++c) row[c] = map[row[c]];
  }
  return 0;
}

// Creates fresh work vectors for each call, whereas InstAttribImage reuses one scratch for all its
// columns.
int EnvelopeTrace(long n, const double* trace, double* envelope) {
  EnvelopeScratch scratch;
  return EnvelopeTraceWith(n, trace, envelope, scratch);
}

void EnhanceViewportImage(InfoStruct* InfoPtr, ColourTable& table) {
  InfoStruct& in = *InfoPtr;
  CmdFrame& f = ProgramFrame();
  // The grey table is rebuilt first, so the table operators at the end always start from it,
  // whether or not an image is present.
  GrayScaleTable(table.data(), kColourTableSize, in.range, in.epc_threshold, in.epc_contrast, in.epc_sign,
                 in.epc_gain);
  const bool image = in.image_allocated && in.num_cols >= 1 && in.num_rows >= 1;
  const long cols = in.num_cols, rows = in.num_rows;
  GprImage8* img = &in.image;
  // The image operators run in a fixed order: gain, background removal, absolute value, square,
  // instantaneous amplitude and/or power, then histogram stretch. Each one works on the result of
  // the one before it.
  if (image) {
    int s = 0;
    if (in.change_gain &&
        (s = ChangeRangeGain8u(cols, rows, in.num_gain_off, in.gain_off.empty() ? nullptr : in.gain_off.data(),
                               in.num_gain_on, in.gain_on.empty() ? nullptr : in.gain_on.data(), img)) > 0)
      FrameLog(f, "%s\n", ChangeRangeGain8uMsg[s]);
    if (in.background) BackgroundRemoval8u(cols, rows, img);
    if (in.abs_val) AbsValImage8u(cols, rows, img);
    if (in.square) SquareImage8u(cols, rows, img);
    // A trace of one sample has no attribute; the image is left as it is.
    if ((in.inst_amp || in.inst_pow) && rows < 2) {
      FrameLog(f, "%s skipped: the image has only one row.\n", in.inst_amp ? "InstAmpImage8u()" : "InstPowImage8u()");
    } else {
      // When both flags are set, power is computed from the amplitude image that the previous step
      // produced.
      if (in.inst_amp && (s = InstAmpImage8u(cols, rows, in.envelope, img)) > 0)
        FrameLog(f, "%s\n", InstAmpImage8uMsg[s]);
      if (in.inst_pow && (s = InstPowImage8u(cols, rows, in.envelope, img)) > 0)
        FrameLog(f, "%s\n", InstPowImage8uMsg[s]);
    }
    if (in.stretch != 0 && (s = HistStretchImage8u(cols, rows, in.stretch, img)) > 0)
      FrameLog(f, "%s\n", HistStretchImage8uMsg[s]);
  }
  // The table adjustments apply in order: local stretch, brightness, then negative.
  if (in.local_stretch) LocalStretchTable(table.data(), kColourTableSize, in.local_offset, in.local_change);
  if (in.brightness != 0) BrightenTable(table.data(), kColourTableSize, in.brightness);
  if (in.negative) ReverseTable(table.data(), kColourTableSize);
}
