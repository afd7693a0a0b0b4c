// Range gain, moveout correction, velocity spectrum and stack.
#include "velocity_nmo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "cmd_frame.h"
#include "platform.h"

// Indexed by ChangeRangeGain16u's status, 0..5; RangeGainPass passes that status on and
// ReportRangeGain prints the matching entry.
const char* const ChangeRangeGain16uMsg[6] = {
    "ChangeRangeGain16u(): No errors.",
    "ChangeRangeGain16u() ERROR: Number of samps is less than 2.",
    "ChangeRangeGain16u() ERROR: num_gain_off and num_gain_on must be 0 or >=2.",
    "ChangeRangeGain16u() ERROR: NULL pointer passed to function.",
    "ChangeRangeGain16u() ERROR: start_samp value is invalid.",
    "ChangeRangeGain16u() ERROR: stop_samp value is invalid.",
};

// Indexed by SpfitPerformNMO's status: 1 and 2 are its own checks, 3 comes from MakeNmoTable and 4
// from the range gain's work arrays.
const char* const SpfitPerformNMOMsg[5] = {
    "SpfitPerformNMO(): No errors.",
    "SpfitPerformNMO() ERROR: Divide by zero: ns_per_samp",
    "SpfitPerformNMO() ERROR: Divide by zero: V2",
    "SpfitPerformNMO() ERROR: Divide by zero: deltime",
    "SpfitPerformNMO() ERROR: Unable to allocate temporary storage.",
};

const char* const MidgPerformNMOMsg[5] = {
    "MidgPerformNMO(): No errors.",
    "MidgPerformNMO() ERROR: Divide by zero: ns_per_samp",
    "MidgPerformNMO() ERROR: Divide by zero: V2",
    "MidgPerformNMO() ERROR: Divide by zero: deltime",
    "MidgPerformNMO() ERROR: Unable to allocate temporary storage.",
};

// Indexed by SpfitCalcVelSpectrum's status: 1 freeing with nothing held, 2 computing while a
// spectrum is still held, 3 the spectrum's storage, 4 the window sums.
const char* const SpfitCalcVelSpectrumMsg[5] = {
    "SpfitCalcVelSpectrum(): No errors.",
    "SpfitCalcVelSpectrum() ERROR: Attemp made to de-allocate storage before allocating.",
    "SpfitCalcVelSpectrum() ERROR: Attemp made to re-allocate storage.  De-allocate first.",
    "SpfitCalcVelSpectrum() ERROR: Not able to allocate storage for GPR grid[][][].",
    "SpfitCalcVelSpectrum() ERROR: Not able to allocate temporary storage.",
};

const char* const MidgCalcCmpStackedSectionMsg[2] = {
    "MidgCalcCmpStackedSection(): No errors.",
    "MidgCalcCmpStackedSection() ERROR: Not able to allocate temporary storage.",
};

namespace {

// A real value stored as a sample: limited to 0..65535, truncated.
inline uint16_t ClampSample(double v) {
  // The negated test also sends NaN to 0; for example -3.2 gives 0, 70000.0 gives 65535 and 123.9
  // gives 123.
  if (!(v > 0.0)) return 0;
  if (v >= 65535.0) return 65535;
  return uint16_t(v);
}

// Vectors of doubles taken for work storage; false when they cannot be had.
bool TakeWork(std::vector<double>& a, size_t n) {
  // Both the up-front memory check and a thrown bad_alloc end in false; on success every element
  // is 0.0.
  if (!MemoryAvailableFor(uint64_t(n) * sizeof(double))) return false;
  try {
    a.assign(n, 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Reports a failed range gain on the screen and in the log.
void ReportRangeGain(int status) {
  const char* message = MsgText(ChangeRangeGain16uMsg, status);
  std::printf("\n%s\n", message);
  FrameLog(ProgramFrame(), "%s\n", message);
}

}  // namespace

// The checks run in the order of their statuses, so the first broken rule decides the status. The
// window start_samp..stop_samp must hold at least two samples and lie inside the trace.
int ChangeRangeGain16u(long num_samps, int start_samp, int stop_samp, int num_gain_off,
                       const double* gain_off, int num_gain_on, const double* gain_on, double* work_off,
                       double* work_on, uint16_t* trace) {
  if (num_samps < 2) return 1;
  if (num_gain_off < 0 || num_gain_off == 1 || num_gain_on < 0 || num_gain_on == 1) return 2;
  if (trace == nullptr || (gain_off == nullptr && num_gain_off > 1) || (gain_on == nullptr && num_gain_on > 1) ||
      work_off == nullptr || work_on == nullptr)
    return 3;
  if (start_samp < 0 || start_samp >= stop_samp || start_samp >= num_samps) return 4;
  if (stop_samp < 0 || stop_samp >= num_samps) return 5;
  if (DebugMode()) {
    std::printf("ChangeRangeGain16u() Debug)\n");
    std::printf("num_samps=%ld num_gain_off=%d  num_gain_on=%d start_samp=%d stop_samp=%d\n", num_samps,
                num_gain_off, num_gain_on, start_samp, stop_samp);
  }
  // The gain points are spread over start_samp..stop_samp-1. Example: start 10, stop 20 and two
  // points give span 9 and an increment of 9, so point 0 sits at sample 10 and point 1 at sample
  // 19.
  const double span = double(stop_samp - start_samp - 1);
  const double gain_off_inc = num_gain_off > 1 ? span / (num_gain_off - 1) : 0.0;
  const double gain_on_inc = num_gain_on > 1 ? span / (num_gain_on - 1) : 0.0;
  if (DebugMode()) {
    std::printf("gain_off_inc = %g  gain_on_inc = %g\n", gain_off_inc, gain_on_inc);
    WaitKeyIsEsc();
  }
  struct Set {
    const double* g;
    int n;
    double inc;
    double* w;
  };
  for (const Set& set : {Set{gain_off, num_gain_off, gain_off_inc, work_off},
                         Set{gain_on, num_gain_on, gain_on_inc, work_on}}) {
    // A set with fewer than two points is not touched here.
    if (set.n < 2) continue;
    // The increment is zero when the window holds exactly two samples; then only the end
    // assignments below fill it.
    if (set.inc > 0.0) {
      for (int i = 0; i + 1 < set.n; ++i) {
        // Segment i covers samples a..b-1, its bounds truncated, and within it the gain rises
        // linearly from g[i] to g[i+1]. Example with the numbers above and gains 0 and 18 dB:
        // sample 14 gets 4 x 18 / 9 = 8 dB.
        long a = long(start_samp + i * set.inc);
        long b = long(start_samp + (i + 1) * set.inc);
        for (long j = a; j < b && j < num_samps; ++j)
          set.w[j] = double(j - a) * (set.g[i + 1] - set.g[i]) / set.inc + set.g[i];
      }
    }
    // The window's ends always take the end gains, so a window of two
    // samples gets its own gains, not what an earlier trace left.
    set.w[start_samp] = set.g[0];
    set.w[stop_samp - 1] = set.g[set.n - 1];
    set.w[stop_samp] = set.g[set.n - 1];
  }
  for (int s = start_samp; s <= stop_samp; ++s) {
    // The difference is taken in dB and turned into an amplitude factor: 6 dB gives about 1.995,
    // -20 dB gives 0.1.
    double factor = std::pow(10.0, (work_on[s] - work_off[s]) * 0.05);
    // Samples are offset by 32768 (zero amplitude), so the factor scales the deviation from the
    // midpoint; 40000 with a factor of 2 becomes 47232.
    trace[s] = ClampSample((double(trace[s]) - 32768.0) * factor + 32768.0);
  }
  return 0;
}

// Only rg_on supplies the two end gains; the off set is always passed with 0 points.
int RangeGainPass(const VelocitySettings& s, uint16_t* const* traces, int num_traces, long num_samps,
                  double* work_off, double* work_on) {
  const double g0 = s.rg_on[0], g1 = s.rg_on[1];
  for (long k = std::max(s.rg_start_trace, 0); k < num_traces; ++k) {
    // The window's offset counts from trace 0, not from rg_start_trace. Example: rg_start_samp
    // 100, rg_stop_samp 300 and rg_step 5 put trace 3's window at 115..315.
    long start = k * s.rg_step + s.rg_start_samp;
    long stop = k * s.rg_step + s.rg_stop_samp;
    // The window starts past the trace, so this trace and the ones after it are left ungained.
    if (start >= num_samps) break;
    double end_gain = g1;
    if (stop >= num_samps) {
      // A window cut at the trace's end takes the gain the full window would reach there, so the
      // slope stays the same. Example: gains 0 and 20, start 400, stop 600, 512 samples: end_gain
      // is 20 x 111 / 200 = 11.1 at sample 511.
      end_gain = g0 + (g1 - g0) * double(num_samps - 1 - start) / double(stop - start);
      stop = num_samps - 1;
    }
    const double on[2] = {g0, end_gain};
    // A window cut down to one sample (start at the last sample) fails ChangeRangeGain16u with
    // status 4, which ends the pass.
    int status = ChangeRangeGain16u(num_samps, int(start), int(stop), 0, s.gain_off, 2, on, work_off, work_on,
                                    traces[k]);
    if (status > 0) return status;
  }
  return 0;
}

int MakeNmoTable(long num_samps, long samp_first, double ns_per_samp, double x, double v, double mute,
                 NmoTable* table) {
  const long n = num_samps;
  const long s0 = samp_first;
  const double dt = ns_per_samp;
  // x^2/v^2 is the squared moveout time at t0 = 0, in ns^2 when x is in m and v in m/ns.
  const double a = x * x / (v * v);
  // The first output sample is the one after time zero; with samp_first negative it is sample 0.
  const long begin = std::max(s0 + 1, 0L);
  // The source sample before output sample s, or -1 when the trace ends there.
  auto lower = [&](long s, double* tx) {
    double t0 = double(s - s0) * dt;
    *tx = std::sqrt(t0 * t0 + a);
    // Compared as a real first: a huge offset makes a time no long holds.
    const double at = double(s0) + *tx / dt;
    // A source position needs both neighbours inside the trace, i0 and i0 + 1 no later than n - 1,
    // since the output interpolates between them.
    if (!(at > -1.0 && at < double(n))) return -1L;
    long i0 = long(at);
    return (i0 < 0 || i0 + 1 > n - 1) ? -1L : i0;
  };
  long end = begin;  // first output sample not written
  if (begin < n) {
    double tx = 0.0;
    long i0 = lower(begin, &tx);
    if (i0 >= 0) {
      // This is the time step recomputed in doubles; it is zero when ns_per_samp is zero, and then
      // status 3 is returned. The check is reached only when the first output sample finds a
      // source sample.
      if ((double(i0 + 1 - s0) * dt) - (double(i0 - s0) * dt) == 0.0) return 3;
      // The stretch shrinks down the trace: only the first sample can mute it.
      double t0 = double(begin - s0) * dt;
      // Example: dt 1 ns, t0 1 ns, x 10 m and v 0.1 m/ns give tx about 100.005 ns and a stretch of
      // about 99, so with mute 50 the whole trace stays empty.
      bool muted = t0 > 0.0 && (tx - t0) / t0 >= mute;
      if (!muted) {
        // The source position grows with s: the last valid output sample is
        // found once, by halving, and the loop below runs without tests.
        long lo = begin, hi = n;  // lower(lo) valid; lower(hi) invalid or hi == n
        // The search relies on tx growing with s, so once a source position has left the trace
        // every later one has too; it ends with lo as the last valid output sample.
        while (hi - lo > 1) {
          long mid = lo + (hi - lo) / 2;
          double t;
          if (lower(mid, &t) >= 0) lo = mid;
          else hi = mid;
        }
        end = lo + 1;
      }
    }
  }
  table->begin = begin;
  table->end = end;
  // An empty or muted correction leaves both vectors empty and begin equal to end.
  table->i0.resize(size_t(std::max(end - begin, 0L)));
  table->w.resize(table->i0.size());
  for (long s = begin; s < end; ++s) {
    double t0 = double(s - s0) * dt;
    double tx = std::sqrt(t0 * t0 + a);
    // This is the lambda's formula, so every i0 here lies in the range the search accepted and w
    // lies in 0..1. Example: samp_first 10, dt 0.5, x 1, v 0.1, s 20: t0 5, tx 11.180, i0 32, tau0
    // 11, tau1 11.5, w 0.361.
    long i0 = long(double(s0) + tx / dt);
    double tau0 = double(i0 - s0) * dt, tau1 = double(i0 + 1 - s0) * dt;
    table->i0[size_t(s - begin)] = i0;
    table->w[size_t(s - begin)] = (tx - tau0) / (tau1 - tau0);
  }
  return 0;
}

// Only samples begin..end-1 of dst are written; the rest keep what dst held.
void ApplyNmoTable(const NmoTable& table, const uint16_t* src, uint16_t* dst, long num_samps) {
  bool any = false;
  const long* i0 = table.i0.data();
  const double* w = table.w.data();
  uint16_t* out = dst + table.begin;
  const long count = table.end - table.begin;
  for (long j = 0; j < count; ++j) {
    double lo = double(src[i0[j]]), hi = double(src[i0[j] + 1]);
    uint16_t v = ClampSample(w[j] * (hi - lo) + lo);
    out[j] = v;
    // The mark this feeds, in sample 1, is what SpfitCalcVelSpectrum reads to leave the trace out
    // of its mean.
    any |= v != kVelUnwritten;
  }
  // Nothing differs from an unwritten trace after time zero: the trace is empty.
  if (!any && num_samps > 1) dst[1] = kVelMutedMark;
}

// Builds a fresh table on each call; callers that correct many traces at one offset build the
// table once with MakeNmoTable instead.
int NmoCorrectTrace(const uint16_t* src, uint16_t* dst, long num_samps, long samp_first,
                    double ns_per_samp, double x, double v, double mute) {
  NmoTable table;
  int status = MakeNmoTable(num_samps, samp_first, ns_per_samp, x, v, mute, &table);
  if (status == 0) ApplyNmoTable(table, src, dst, num_samps);
  return status;
}

int SpfitPerformNMO(SpfitInfo* InfoPtr) {
  SpfitInfo& in = *InfoPtr;
  if (in.ns_per_samp == 0.0) return 1;
  // Gather 1 holds the input traces; the range gain changes them in place before any correction,
  // so every velocity sees the gained traces.
  if (in.rg_num_on == 2) {
    std::vector<double> work_off, work_on;
    std::vector<uint16_t*> traces;
    if (!TakeWork(work_off, size_t(in.num_samps)) || !TakeWork(work_on, size_t(in.num_samps))) return 4;
    for (int k = 0; k < in.num_traces; ++k) traces.push_back(in.GridTrace(1, k));
    int status = RangeGainPass(in, traces.data(), in.num_traces, in.num_samps, work_off.data(), work_on.data());
    // A failed range gain is only reported: traces before the failing window keep their gain, the
    // rest stay ungained, and the correction still runs.
    if (status > 0) ReportRangeGain(status);
  }
  NmoTable table;
  for (int v = 0; v < in.vel_num; ++v) {
    double vel = v * in.vel_step + in.vel_start;
    // The check is made per velocity, so a zero velocity further down the list returns 2 after the
    // earlier gathers have already been corrected.
    if (vel * vel == 0.0) return 2;
    for (int k = 0; k < in.num_traces; ++k) {
      double x = k * in.pos_step + in.pos_start;
      // The offset differs per trace, so the table is rebuilt for each one; its vectors are reused
      // between traces.
      int status = MakeNmoTable(in.num_samps, in.samp_first, in.ns_per_samp, x, vel, in.mute, &table);
      if (status > 0) return status;
      // Velocity index v writes gather 2 + v, which is where SpfitCalcVelSpectrum reads.
      ApplyNmoTable(table, in.GridTrace(1, k), in.GridTrace(2 + v, k), in.num_samps);
    }
  }
  return 0;
}

int MidgPerformNMO(MidgInfo* InfoPtr) {
  MidgInfo& in = *InfoPtr;
  if (in.ns_per_samp == 0.0) return 1;
  if (in.rg_num_on == 2) {
    std::vector<double> work_off, work_on;
    // The files of one gather play the part of traces for the range gain, so the window moves down
    // by rg_step per file.
    std::vector<uint16_t*> traces(size_t(in.num_files));
    if (!TakeWork(work_off, size_t(in.num_samps)) || !TakeWork(work_on, size_t(in.num_samps))) return 4;
    for (int g = 0; g < in.num_gathers; ++g) {
      for (int i = 0; i < in.num_files; ++i) traces[size_t(i)] = in.VTrace(g, i);
      int status = RangeGainPass(in, traces.data(), in.num_files, in.num_samps, work_off.data(), work_on.data());
      if (status > 0) ReportRangeGain(status);
    }
  }
  const double vel = in.velocity;
  if (vel * vel == 0.0) return 2;
  // Every gather has file i at the same offset: one table per file.
  NmoTable table;
  // Gathers 0..num_gathers-1 hold the input and the gathers from num_gathers on hold the corrected
  // copies, gather g going to num_gathers + g.
  for (int i = 0; i < in.num_files; ++i) {
    double x = i * in.offset_incr + in.offset_first;
    int status = MakeNmoTable(in.num_samps, in.samp_first, in.ns_per_samp, x, vel, in.mute, &table);
    if (status > 0) return status;
    for (int g = 0; g < in.num_gathers; ++g)
      ApplyNmoTable(table, in.VTrace(g, i), in.VTrace(in.num_gathers + g, i), in.num_samps);
  }
  return 0;
}

int SpfitCalcVelSpectrum(int command, SpfitInfo* InfoPtr) {
  SpfitInfo& in = *InfoPtr;
  // Any command other than 1 computes the spectrum.
  if (command == 1) {
    if (!in.spectrum_allocated) return 1;
    in.spectrum.Clear();
    in.spectrum_allocated = 0;
    return 0;
  }
  if (in.spectrum_allocated) return 2;
  const long n = in.num_samps;
  const int rows = in.vel_num;
  // Two bytes per sample of the spectrum.
  if (n <= 0 || rows <= 0 || !MemoryAvailableFor(uint64_t(rows) * uint64_t(n) * 2)) return 3;
  try {
    in.spectrum.Resize(rows, n);
  } catch (const std::bad_alloc&) {
    in.spectrum.Clear();
    return 3;
  }
  in.spectrum_allocated = 1;
  // Example: 512 samples give 103 windows, the last holding samples 510 and 511 only.
  const long num_windows = (n + 4) / 5;  // the last window may be short
  std::vector<double> sum;
  if (!TakeWork(sum, size_t(num_windows))) {
    in.spectrum.Clear();
    in.spectrum_allocated = 0;
    return 4;
  }
  double max = -1000000.0, min = 1000000.0;
  const long first = in.samp_first > 0 ? in.samp_first : 0;
  for (int v = 0; v < rows; ++v) {
    // Every sample of a window receives the window's mean, so the sums are
    // kept per window and spread over its samples at the end.
    std::fill(sum.begin(), sum.end(), 0.0);
    long count = 0;
    for (int k = 0; k < in.num_traces; ++k) {
      const uint16_t* tr = in.GridTrace(2 + v, k);
      // Muted traces are neither summed nor counted.
      if (tr[1] == kVelMutedMark) continue;
      for (long w = 0; w < num_windows; ++w) {
        long a = 5 * w, b = std::min(a + 5, n);
        long acc = 0;
        // Adds the window's mean absolute deviation from zero amplitude; the sum over traces is
        // later divided by their count.
        for (long s = a; s < b; ++s) acc += std::labs(long(tr[s]) - 32768);
        sum[size_t(w)] += double(acc) / double(b - a);
      }
      ++count;
    }
    uint16_t* row = in.spectrum[v];
    // Samples before time zero are not filled here and do not enter min and max.
    for (long s = first; s < n; ++s) {
      double value = count > 0 ? sum[size_t(s / 5)] / double(count) : 0.0;
      row[s] = ClampSample(value);
      max = std::max(max, double(row[s]));
      min = std::min(min, double(row[s]));
    }
  }
  // Uses one range over all rows, inverted so the largest mean becomes 0 and the smallest 65535.
  // Example: with min 100 and max 1100, a value of 600 becomes 32767. When max is not above min,
  // every sample becomes 65535.
  for (int v = 0; v < rows; ++v) {
    uint16_t* row = in.spectrum[v];
    for (long s = 0; s < n; ++s) {
      if (!(max > min)) {
        row[s] = 65535;
        continue;
      }
      double x = (double(row[s]) - min) * 65535.0 / (max - min);
      // The clamp keeps samples outside min..max (those before time zero) within the sample range.
      x = std::clamp(x, 0.0, 65535.0);
      row[s] = uint16_t(65535.0 - x);
    }
  }
  return 0;
}

int MidgCalcCmpStackedSection(MidgInfo* InfoPtr) {
  MidgInfo& in = *InfoPtr;
  const long n = in.num_samps;
  std::vector<double> temp;
  if (!TakeWork(temp, size_t(std::max(n, 1L)))) return 1;
  // The grid is filled first so that samples no stack reaches stay unwritten.
  std::fill(in.grid.data.begin(), in.grid.data.end(), kVelUnwritten);
  double max = -1000000.0, min = 1000000.0;
  const long first = in.samp_first > 0 ? in.samp_first : 0;
  for (int g = 0; g < in.num_gathers; ++g) {
    uint16_t* out = in.grid[g];
    for (long j = 0; j < n; ++j) temp[size_t(j)] = 0.0;
    for (int i = 0; i < in.num_files; ++i) {
      const uint16_t* tr = in.VTrace(in.num_gathers + g, i);
      // Output sample j stacks corrected sample j + first, so time zero moves to sample 0.
      // Example: first 20 and 512 samples fill output samples 0..491.
      for (long j = 0; j + first < n; ++j) temp[size_t(j)] += double(tr[j + first]);
    }
    for (long j = 0; j < n; ++j) {
      // Past the end of the traces nothing is stacked: the sample stays
      // unwritten and is not counted in the range.
      if (j + first >= n) break;
      // The mean is taken over all files of the gather, muted ones included.
      out[j] = ClampSample(temp[size_t(j)] / double(in.num_files));
      max = std::max(max, double(out[j]));
      min = std::min(min, double(out[j]));
    }
  }
  if (min < max) {
    // The range found over the stacked samples is stretched to 0..65535 over the whole grid,
    // unwritten samples included; values outside the range are clamped. Example: min 30000 and max
    // 35000 map 32500 to 32767. With all stacked samples equal, the grid is left as stacked.
    for (uint16_t& x : in.grid.data) x = ClampSample((double(x) - min) * 65535.0 / (max - min));
  }
  return 0;
}
