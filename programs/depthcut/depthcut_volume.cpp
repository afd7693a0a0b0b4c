// DEPTHCUT's volume: every profile's traces stacked per X-Y cell, optionally
// transformed and enveloped, spread over the layers' time windows; then each
// cell's mean becomes its 16-bit value.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "depthcut.h"
#include "radarfile.h"

// Indexed by the status that GenerateSlices and SliceOneFile return, with 0 meaning success; 11
// comes from a std::bad_alloc thrown inside StackProfile and 12 from a failed envelope spline.
const char* const GenerateSlicesMsg[13] = {
    "GenerateSlices(): No errors.",
    "GenerateSlices() ERROR: Not able to allocate storage for volume.",
    "GenerateSlices() ERROR: Not able to allocate storage for volume cell info.",
    "GenerateSlices() ERROR: Problem getting GPR file type and essential info.",
    "GenerateSlices() ERROR: GPR file format not recognized.",
    "GenerateSlices() ERROR: Insufficient or invalid info for user-defined format.",
    "GenerateSlices() ERROR: Problem getting XYZ data.",
    "GenerateSlices() ERROR: Number of XYZ records != to number of marked traces.",
    "GenerateSlices() ERROR: Problem getting GPR data.",
    "GenerateSlices() ERROR: Problem getting MRK data.",
    "GenerateSlices() ERROR: Problem Splining data.",
    "GenerateSlices() ERROR: Not able to allocate storage for temporary trace arrays.",
    "GenerateSlices() ERROR: Problem generating envelope over trace.",
};

// Indexed by SplineXyzData's status; entries 5, 6 and 7 are returned as 5 plus the axis (X, Y, Z)
// whose spline failed.
const char* const SplineXyzDataMsg[8] = {
    "SplineXyzData() No error.",
    "SplineXyzData() ERROR: Number of marked traces < 2.",
    "SplineXyzData() ERROR: Marked trace numbers not in proper order.",
    "SplineXyzData() ERROR: Marked trace numbers outside of data trace numbers.",
    "SplineXyzData() ERROR: Not able to allocate sufficient storage.",
    "SplineXyzData() ERROR: Problem splining X topography data.",
    "SplineXyzData() ERROR: Problem splining Y topography data.",
    "SplineXyzData() ERROR: Problem splining Z topography data.",
};

// Indexed by GetGprDataAsGridU16's status; 1 and 2 guard the free and load commands against being
// called in the wrong order.
const char* const GetGprDataAsGridU16Msg[13] = {
    "GetGprDataAsGridU16(): No errors.",
    "GetGprDataAsGridU16() ERROR: Attemp made to de-allocate storage before allocating.",
    "GetGprDataAsGridU16() ERROR: Attemp made to re-allocate storage.  De-allocate first.",
    "GetGprDataAsGridU16() ERROR: Invalid input data element type .",
    "GetGprDataAsGridU16() ERROR: No recognized data/info input files specified.",
    "GetGprDataAsGridU16() ERROR: Not able to allocate storage for grid.",
    "GetGprDataAsGridU16() ERROR: Trace header size must be integer multiple of sample bytes.",
    "GetGprDataAsGridU16() ERROR: Not able to allocate storage for one trace.",
    "GetGprDataAsGridU16() ERROR: Unable to open input data file.",
    "GetGprDataAsGridU16() ERROR: fread() of data file returned an error.",
    "GetGprDataAsGridU16() ERROR: End of File found.",
    "GetGprDataAsGridU16() ERROR: Floating point types not supported.",
    "GetGprDataAsGridU16() ERROR: Number of traces read less than number of grid columns.",
};

namespace {

// Into 0..65535 (a value that is not a number counts as 0).
double Clamp16(double v) { return !(v > 0.0) ? 0.0 : (v > 65535.0 ? 65535.0 : v); }

// Reads a T from bytes that may be unaligned, in the machine's own byte order; memcpy avoids the
// alignment and aliasing problems of a pointer cast.
template <class T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

// ---------------------------------------------------------------- samples
uint16_t SampleToU16(int data_type, const uint8_t* p) {
  // Every element type is mapped onto 0..65535 with 32768 as zero amplitude for signed types, so
  // later stages can treat all formats alike; an unknown type yields that mid level.
  switch (data_type) {
    // Unsigned bytes move into the high byte, e.g. 0x80 becomes 32768.
    case ELEM_U8: return uint16_t(p[0] << 8);
    // Signed bytes are offset by 128 first, so -128 becomes 0 and 0 becomes 32768.
    case ELEM_S8: return uint16_t((int(int8_t(p[0])) + 128) << 8);
    case ELEM_U16: return Load<uint16_t>(p);
    case ELEM_S16: return uint16_t(int(Load<int16_t>(p)) + 32768);
    // Values above 4095 are clamped, then scaled by 16, so 4095 becomes 65520.
    case ELEM_U12: return uint16_t(std::min<uint32_t>(Load<uint16_t>(p), 4095u) << 4);
    case ELEM_U32: return uint16_t(Load<uint32_t>(p) >> 16);
    // Flipping the sign bit turns signed order into unsigned order: INT32_MIN becomes 0 and 0
    // becomes 32768 once the top 16 bits are kept.
    case ELEM_S32: return uint16_t((Load<uint32_t>(p) ^ 0x80000000u) >> 16);
    case ELEM_U24: return uint16_t(std::min<uint32_t>(Load<uint32_t>(p) >> 8, 65535u));
    default: return 32768;
  }
}

namespace {

// A trace's samples converted, the type chosen once per trace.
template <class Convert>
void ConvertSamples(const uint8_t* in, int bytes, int n, uint16_t* out, Convert convert) {
  // Sample s starts at s times the element size; the product is computed in size_t so that long
  // traces cannot overflow int.
  for (int s = 0; s < n; ++s) out[s] = convert(in + size_t(s) * size_t(bytes));
}

// The common types get inlined lambdas so the type switch runs once per trace rather than once per
// sample. XOR with 0x8000 equals adding 32768 modulo 2^16, e.g. -1 (0xFFFF) becomes 32767. Other
// types fall back to SampleToU16, using DataElementBytes as the stride.
void ConvertTrace(int type, const uint8_t* in, int n, uint16_t* out) {
  switch (type) {
    case ELEM_U16: return ConvertSamples(in, 2, n, out, [](const uint8_t* p) { return Load<uint16_t>(p); });
    case ELEM_S16:
      return ConvertSamples(in, 2, n, out, [](const uint8_t* p) { return uint16_t(Load<uint16_t>(p) ^ 0x8000u); });
    case ELEM_U8: return ConvertSamples(in, 1, n, out, [](const uint8_t* p) { return uint16_t(p[0] << 8); });
    default: return ConvertSamples(in, DataElementBytes(type), n, out, [type](const uint8_t* p) { return SampleToU16(type, p); });
  }
}

}  // namespace

// ---------------------------------------------------------------- positions
int SplineXyzData(const std::vector<int>& tick_tracenum, const std::vector<std::array<double, 3>>& tick_xyz,
                  int64_t traces, ProfileGrid* grid) {
  // Only as many ticks as both lists hold are used; extra entries in the longer list are ignored.
  const int ticks = int(std::min(tick_tracenum.size(), tick_xyz.size()));
  if (ticks < 2) return 1;
  // Tick trace numbers must strictly increase; a duplicate also returns 2.
  for (int i = 1; i < ticks; ++i)
    if (tick_tracenum[i] <= tick_tracenum[i - 1]) return 2;
  const int first = tick_tracenum[0], last = tick_tracenum[ticks - 1];
  // With 100 traces the first tick may be at most 97 and the last at most 99.
  if (first < 0 || first > traces - 3 || last < 0 || last > traces - 1) return 3;
  // The grid spans the first through last tick inclusive; traces outside that range are never
  // placed. For example, ticks at 10 and 50 give 41 columns.
  const int count = last - first + 1;
  try {
    // On allocation failure all three axes are cleared, so a partial grid is never left behind.
    grid->x.assign(size_t(count), 0.0);
    grid->y.assign(size_t(count), 0.0);
    grid->z.assign(size_t(count), 0.0);
  } catch (const std::bad_alloc&) {
    grid->x.clear();
    grid->y.clear();
    grid->z.clear();
    return 4;
  }
  // Column 0 of the grid is trace first_trace; GetGprDataAsGridU16 seeks there so that trace data
  // lines up with these positions.
  grid->first_trace = first;
  grid->last_trace = last;
  grid->traces = count;
  std::vector<double>* out[3] = {&grid->x, &grid->y, &grid->z};
  // Two ticks give straight-line interpolation. For example, ticks 10 and 50 with X from 0 to 20
  // put trace 30 (c = 20) at 20*20/40 = 10. The last value is then set exactly to the second
  // tick's value so rounding cannot move the end point.
  if (ticks == 2) {
    const double span = double(last - first);
    for (int a = 0; a < 3; ++a) {
      const double v0 = tick_xyz[0][a], v1 = tick_xyz[1][a];
      for (int c = 0; c < count; ++c) (*out[a])[c] = v0 + c * (v1 - v0) / span;
      (*out[a])[count - 1] = v1;
    }
    return 0;
  }
  // The knots are the tick trace numbers, and the grid is evaluated at every integer trace number
  // from first to last.
  std::vector<double> knots(static_cast<size_t>(ticks)), values(static_cast<size_t>(ticks)), at(static_cast<size_t>(count));
  for (int i = 0; i < ticks; ++i) knots[i] = tick_tracenum[i];
  for (int c = 0; c < count; ++c) at[c] = double(first + c);
  static const char* const kPrint[3] = {"\ntrace_Xval (X): %s\n", "\ntrace_Yval (Y): %s\n", "\ntrace_Zval (Z): %s\n"};
  static const char* const kLog[3] = {"\nSplineXyzData() trace_Xval: %s\n", "\nSplineXyzData() trace_Yval: %s\n",
                                      "\nSplineXyzData() trace_Zval: %s\n"};
  for (int a = 0; a < 3; ++a) {
    for (int i = 0; i < ticks; ++i) values[i] = tick_xyz[i][a];
    // Each axis is splined on its own into the grid vector that was sized above.
    const int s = Spline(ticks, count, knots.data(), values.data(), at.data(), out[a]->data());
    if (s != 0) {
      std::printf(kPrint[a], MsgText(SplineMsg, s));
      FrameLog(ProgramFrame(), kLog[a], MsgText(SplineMsg, s));
      // On any failure all three axes are cleared, so the grid never has some axes without the
      // others.
      grid->x.clear();
      grid->y.clear();
      grid->z.clear();
      return 5 + a;
    }
  }
  return 0;
}

// ---------------------------------------------------------------- traces
int GetGprDataAsGridU16(int command, const std::string& filename, const GprFileFacts& facts, ProfileGrid* grid,
                        int64_t* divisor) {
  // Reset first so that callers see 0 unless signed 32-bit narrowing is chosen below.
  if (divisor != nullptr) *divisor = 0;
  // Command 1 frees the samples. Swapping with an empty vector releases the capacity, which
  // clear() would keep; freeing a grid that was never loaded returns 1.
  if (command == 1) {
    if (grid->data.empty()) return 1;
    std::vector<uint16_t>().swap(grid->data);
    return 0;
  }
  // Any other command loads the samples, and refuses with 2 if data is already held.
  if (!grid->data.empty()) return 2;
  const int format = facts.storage_format;
  if (format != DZT && format != DT1 && format != SEGY && format != MOD_DZT) return 4;
  // Floating-point types are refused before the byte-size check.
  if (facts.data_type == ELEM_F32 || facts.data_type == ELEM_F64) return 11;
  const int bytes = DataElementBytes(facts.data_type);
  if (bytes == 0) return 3;
  if (facts.trace_header_bytes % bytes != 0) return 6;
  // The position grid from SplineXyzData must already be set, since traces and first_trace come
  // from it.
  if (facts.samples < 1 || grid->traces < 1 || grid->first_trace < 0) return 4;

  // The file must hold the traces up to the last tick before the grid is
  // allocated.
  const int64_t stride = facts.trace_bytes * std::max(1, facts.channels);
  const int64_t size = FileSize(filename);
  if (size < 0) return 8;
  // The stride is divided only when trace_bytes is positive. For example, a 1,000,000-byte file
  // with a 1024-byte offset and a 2048-byte stride holds 487 whole scans, so last_trace may be at
  // most 486.
  if (facts.trace_bytes <= 0 || (size - facts.data_offset) / stride < int64_t(grid->last_trace) + 1) return 10;

  // Two bytes per stored sample; this is checked against free memory before the allocation is
  // tried.
  const uint64_t need = uint64_t(grid->traces) * uint64_t(facts.samples) * 2;
  if (!MemoryAvailableFor(need)) return 5;
  try {
    // Samples start at the mid level, which counts as zero amplitude.
    grid->data.assign(size_t(grid->traces) * size_t(facts.samples), 32768);
  } catch (const std::bad_alloc&) {
    return 5;
  }
  grid->samples = facts.samples;

  // A current unit's signed 32-bit samples: the divisor from the whole
  // channel's range, so that every profile keeps its signal in 16 bits.
  int64_t narrow = 0;
  if (DztSamplesNarrowedByRange(facts)) {
    Signed32Range range;
    const int rs = ScanSigned32Range(filename.c_str(), facts, &range);
    if (rs != 0) {
      std::vector<uint16_t>().swap(grid->data);
      return rs == 1 ? 8 : 9;
    }
    // One factor serves the whole channel, so every profile is scaled alike; the caller receives
    // it through divisor.
    narrow = Signed32NarrowingFactor(range, 16);
    if (divisor != nullptr) *divisor = narrow;
  }
  GprTraceReader reader;
  if (reader.Open(filename.c_str(), facts) != 0) {
    std::vector<uint16_t>().swap(grid->data);
    return 8;
  }
  // Reading starts at the first tick's trace so that grid column 0 matches position index 0.
  reader.Seek(grid->first_trace);
  const bool dzt = format == DZT || format == MOD_DZT;
  const int type = facts.data_type;
  const size_t skip = size_t(facts.trace_header_bytes);
  int done = 0;
  while (done < grid->traces) {
    const uint8_t* block = nullptr;
    // Asks for at most the traces still needed. A zero or negative count frees the grid and
    // returns 9 on a reader error, or 10 on an early end of data.
    const int64_t got = reader.NextBlock(grid->traces - done, &block);
    if (got <= 0) {
      std::vector<uint16_t>().swap(grid->data);
      return reader.status() != 0 ? 9 : 10;
    }
    for (int64_t t = 0; t < got; ++t, ++done) {
      // Traces inside a block lie at the reader's own trace size; the header bytes are skipped to
      // reach the samples.
      const uint8_t* in = block + t * reader.trace_bytes() + skip;
      uint16_t* out = grid->Trace(done);
      // The narrowed path reads 4-byte samples, scales them down by the divisor and shifts them to
      // the 32768 mid level.
      if (narrow > 0)
        for (int s = 0; s < facts.samples; ++s)
          out[s] = uint16_t(NarrowSigned32(int32_t(Load<uint32_t>(in + 4 * size_t(s))), narrow) + 32768);
      else
        ConvertTrace(type, in, facts.samples, out);
      // A DZT trace's first two samples hold its tick mark, not an echo.
      if (dzt) {
        out[0] = 32768;
        if (facts.samples > 1) out[1] = 32768;
      }
    }
  }
  return 0;
}

// The grid is column-major, with each trace a column of num_rows samples. Each sample row's mean
// across all traces is moved to 32768. For example, row values 33000 and 33200 have mean 33100, an
// offset of 332, and become 32668 and 32868.
void RemoveBackground(int num_cols, int num_rows, uint16_t* grid) {
  GPR_ASSERT(num_cols > 0 && num_rows > 0 && grid != nullptr, "depthcut");
  std::vector<double> mean(size_t(num_rows), 0.0);
  for (int c = 0; c < num_cols; ++c) {
    const uint16_t* t = grid + size_t(c) * num_rows;
    for (int r = 0; r < num_rows; ++r) mean[r] += t[r];
  }
  // The sum becomes the row mean's offset from the mid level.
  for (double& m : mean) m = m / num_cols - 32768.0;
  for (int c = 0; c < num_cols; ++c) {
    uint16_t* t = grid + size_t(c) * num_rows;
    // The result is clamped, since subtracting the offset can leave 0..65535.
    for (int r = 0; r < num_rows; ++r) t[r] = uint16_t(Clamp16(t[r] - mean[r]));
  }
}

// ---------------------------------------------------------------- stacked traces
int TransformLength(int n) {
  // Gives the smallest power of two at least n, e.g. 500 gives 512; n of 1 or less gives 1.
  int L = 1;
  while (L < n) L *= 2;
  return L;
}

// The input is L samples around kMidLevel. Abs gives twice the deviation (1000 gives 2000). Sqr
// gives the squared deviation over 16384 (a deviation of 16384 gives 16384). Inst and Powr run
// InstAttribTrace in place on a copy, using work as scratch, then scale by sqrt(2) or 1/32767. Any
// other method copies the input unchanged.
void TransformStack(int method, int L, const double* stack, double* out, double* work) {
  const double m = kMidLevel;
  switch (method) {
    case kTwarpAbs:
      for (int i = 0; i < L; ++i) out[i] = 2.0 * std::fabs(stack[i] - m);
      break;
    case kTwarpSqr:
      for (int i = 0; i < L; ++i) out[i] = (stack[i] - m) * (stack[i] - m) / 16384.0;
      break;
    case kTwarpInst:
    case kTwarpPowr: {
      std::copy(stack, stack + L, out);
      const bool inst = method == kTwarpInst;
      InstAttribTrace(L, L >= 24 ? 1 : 0, inst ? 1 : 2, out, work);
      const double k = inst ? std::sqrt(2.0) : 1.0 / 32767.0;
      for (int i = 0; i < L; ++i) out[i] *= k;
      break;
    }
    default:
      std::copy(stack, stack + L, out);
  }
}

// Builds fresh scratch on each call; StackProfile uses the other overload so its buffers are
// reused across cells.
int EnvelopeOverTrace(int n, const double* trace, double* envelope) {
  EnvelopeScratch scratch;
  return EnvelopeOverTrace(n, trace, envelope, scratch);
}

// Knots come from PeakKnots. A single knot sets only envelope[0] and leaves the rest at 0; two
// knots give the straight line through both, extended across the whole trace.
int EnvelopeOverTrace(int n, const double* trace, double* envelope, EnvelopeScratch& scratch) {
  if (n <= 0) return 0;
  PeakKnots(n, trace, scratch);
  std::vector<double>& kx = scratch.kx;
  std::vector<double>& ky = scratch.ky;
  std::vector<double>& xi = scratch.xi;
  std::fill(envelope, envelope + n, 0.0);
  // Too few knots for a spline (a trace without a peak): straight lines.
  if (kx.size() < 3) {
    if (kx.size() == 1) {
      envelope[0] = ky[0];
      return 0;
    }
    for (int i = 0; i < n; ++i) envelope[i] = ky[0] + (ky[1] - ky[0]) * (i - kx[0]) / (kx[1] - kx[0]);
    return 0;
  }
  // The abscissae 0..n-1 are rebuilt only when n changes, so repeated traces of one length reuse
  // them.
  if (xi.size() != size_t(n)) {
    xi.resize(size_t(n));
    for (int i = 0; i < n; ++i) xi[size_t(i)] = i;
  }
  // A nonzero spline status makes StackProfile stop with 12.
  return Spline(int(kx.size()), n, kx.data(), ky.data(), xi.data(), envelope);
}

// Raw stacks treat 32768 as zero amplitude. Transformed or enveloped values are magnitudes, where
// zero is 0.
uint16_t EmptyCellValue(const SliceInfo& in) {
  return in.twarp_method == kTwarpNone && !in.envelope ? 32768 : 0;
}

// Filled cells are stretched linearly from [volume_min, volume_max] onto 0..65535. For example,
// min 30000 and max 35000 turn 32500 into 32767. Empty cells keep their fill value, and a zero or
// reversed range does nothing.
void ExpandVolume(SliceInfo* InfoPtr) {
  SliceInfo& in = *InfoPtr;
  if (!in.expand || !(in.volume_min < in.volume_max)) return;
  const double lo = in.volume_min, range = in.volume_max - in.volume_min;
  for (size_t i = 0; i < in.volume.size(); ++i)
    if (in.cells[i].weight > 0.0f) in.volume[i] = uint16_t(Clamp16((in.volume[i] - lo) * 65535.0 / range));
}

// Skipped when the factor is 1, zero, negative or not a number. Filled cells are scaled and
// clamped, so a factor of 2 turns 40000 into 65535.
void MultiplyVolume(SliceInfo* InfoPtr) {
  SliceInfo& in = *InfoPtr;
  if (!(in.multiply > 0.0) || in.multiply == 1.0) return;
  for (size_t i = 0; i < in.volume.size(); ++i)
    if (in.cells[i].weight > 0.0f) in.volume[i] = uint16_t(Clamp16(in.multiply * in.volume[i]));
}

// ---------------------------------------------------------------- the volume
namespace {

// The sample range [lo, hi) of each layer: t = s * ns + start inside the
// layer's box (low edge in, high edge out).
void LayerRanges(const SliceInfo& in, int n, double ns_per_samp, std::vector<int>& lo, std::vector<int>& hi) {
  // Ranges default to [n, n), so a layer that no sample reaches stays empty.
  lo.assign(size_t(in.z.n), n);
  hi.assign(size_t(in.z.n), n);
  for (int k = 0; k < in.z.n; ++k) {
    const double zl = in.z.BoxLow(k), zh = in.z.BoxHigh(k);
    int s = 0;
    while (s < n && s * ns_per_samp + in.start_time < zl) ++s;
    lo[k] = s;
    while (s < n && s * ns_per_samp + in.start_time < zh) ++s;
    hi[k] = s;
  }
}

}  // namespace

// Traces are binned into each X box and then each Y box by their splined positions, using
// half-open boxes. The binned traces are averaged, padded, transformed and optionally enveloped.
// Each sample in a layer's window adds its clamped value to that cell's sum and 1 to its weight.
// Cells accumulate across every profile, and each profile weighs by samples, not by trace count.
int StackProfile(SliceInfo& in, const ProfileGrid& g, double ns_per_samp) {
  const int n = g.samples, L = TransformLength(n);
  const size_t len = static_cast<size_t>(L);
  std::vector<double> stack(len), trans(len), env(len), work(2 * len);
  EnvelopeScratch scratch;
  std::vector<int> lo, hi;
  LayerRanges(in, n, ns_per_samp, lo, hi);
  std::vector<int> col_members, members;
  col_members.reserve(size_t(g.traces));
  // About ten progress dots per profile.
  const int dot_every = std::max(1, in.x.n / 10);
  for (int i = 0; i < in.x.n; ++i) {
    if (i % dot_every == 0) {
      std::printf(".");
      std::fflush(stdout);
    }
    const double xl = in.x.BoxLow(i), xh = in.x.BoxHigh(i);
    col_members.clear();
    for (int t = 0; t < g.traces; ++t)
      if (xl <= g.x[t] && g.x[t] < xh) col_members.push_back(t);
    // Traces are filtered by X once per column and by Y only within it, which keeps the per-cell
    // scan short.
    if (col_members.empty()) continue;
    for (int j = 0; j < in.y.n; ++j) {
      const double yl = in.y.BoxLow(j), yh = in.y.BoxHigh(j);
      members.clear();
      for (int t : col_members)
        if (yl <= g.y[t] && g.y[t] < yh) members.push_back(t);
      if (members.empty()) continue;
      std::fill(stack.begin(), stack.end(), 0.0);
      for (int t : members) {
        const uint16_t* tr = g.Trace(t);
        for (int s = 0; s < n; ++s) stack[s] += tr[s];
      }
      const double count = double(members.size());
      // Members is non-empty here, so the count is at least 1.
      for (int s = 0; s < n; ++s) stack[s] /= count;
      // The padding up to the transform length is zero amplitude.
      std::fill(stack.begin() + n, stack.end(), kMidLevel);
      TransformStack(in.twarp_method, L, stack.data(), trans.data(), work.data());
      const double* values = trans.data();
      if (in.envelope) {
        // The envelope covers only the n real samples, not the padding.
        if (EnvelopeOverTrace(n, trans.data(), env.data(), scratch) != 0) return 12;
        values = env.data();
      }
      // The code indexes a cell's layers as cells plus k, so they lie next to each other in the
      // volume.
      SliceCell* cells = in.cells.data() + in.VolumeIndex(i, j, 0);
      for (int k = 0; k < in.z.n; ++k) {
        SliceCell& c = cells[k];
        for (int s = lo[k]; s < hi[k]; ++s) {
          // Sum and weight are floats; each sample is clamped to 0..65535 before it is added.
          c.sum = float(double(c.sum) + Clamp16(values[s]));
          c.weight = float(double(c.weight) + 1.0);
        }
      }
    }
  }
  return 0;
}

namespace {

// Reads one profile and stacks it.  Status of GenerateSlicesMsg.
int SliceOneFile(SliceInfo& in, const std::string& name) {
  CmdFrame& f = ProgramFrame();
  GprFileFacts facts;
  int s = GetGprFileFacts(name.c_str(), 0, nullptr, &facts);
  if (s != 0) {
    FrameReport(f, "%s\n", MsgText(GetGprFileFactsMsg, s));
    if (!facts.unopened.empty()) FrameReport(f, "%s\n", UnopenedFileLine(facts.unopened).c_str());
    if (!facts.disagreement.empty()) FrameReport(f, "%s\n", facts.disagreement.c_str());
    return 3;
  }
  for (const std::string& warning : HeaderNumberWarnings(facts)) FrameReport(f, "%s\n", warning.c_str());
  if (facts.storage_format == USER_DEFINED) {
    FrameLog(f, "ERROR: Storage format not recognized.  User must define in CMD file.\n");
    if (!facts.disagreement.empty()) FrameReport(f, "%s\n", facts.disagreement.c_str());
    return 4;
  }
  if (facts.samples < 2 || facts.traces < 1) {
    FrameReport(f, "%s holds %d samples per trace and %lld traces; at least 2 samples and 1 trace are needed.\n",
                name.c_str(), facts.samples, (long long)facts.traces);
    return 3;
  }
  // Slices are cut at times: a window that places no sample in time would
  // leave every cell empty.
  if (!TimeWindowPlacesSamples(facts.time_window_ns)) {
    FrameReport(f, "%s\n", TimeWindowFaultText(name, facts.time_window_ns, facts.time_window_word).c_str());
    return 3;
  }
  const double total_time = facts.time_window_ns;
  // The window spans samples minus 1 intervals, so 50 ns over 501 samples gives 0.1 ns per sample;
  // having at least 2 samples prevents a division by zero.
  const double ns_per_samp = total_time / (facts.samples - 1);
  // A start time beyond the window, e.g. -80 with a 50 ns window, becomes -50. The change is kept
  // in in and applies to later files too.
  if (std::fabs(std::trunc(in.start_time)) > total_time) in.start_time = in.start_time < 0 ? -total_time : total_time;

  int num_ticks = 0;
  std::vector<int> ticks;
  SideFileFault fault;
  const std::string mrk_name = SideFileName(name, ".MRK");
  s = GetMrkData(mrk_name.c_str(), &num_ticks, &ticks, &fault);
  if (s != 0) {
    FrameReport(f, "%s\n", SideFileStatusText(GetMrkDataMsg, s, mrk_name, fault).c_str());
    return 9;
  }
  MarkListFault list_fault;
  // The MRK tick list must fit this file's trace count before any positions are splined.
  if (CheckMarkList(ticks, facts.traces, &list_fault) != 0) {
    FrameReport(f, "%s\n", MarkListFaultText(mrk_name, list_fault).c_str());
    return 9;
  }
  int num_xyz = 0;
  std::vector<std::array<double, 3>> xyz;
  const std::string xyz_name = SideFileName(name, ".XYZ");
  s = GetXyzData(xyz_name.c_str(), &num_xyz, &xyz, &fault);
  if (s != 0) {
    FrameReport(f, "%s\n", SideFileStatusText(GetXyzDataMsg, s, xyz_name, fault).c_str());
    return 6;
  }
  // Mismatched counts return 7 without a report here.
  if (num_xyz != num_ticks) return 7;

  ProfileGrid g;
  s = SplineXyzData(ticks, xyz, facts.traces, &g);
  if (s != 0) {
    FrameReport(f, "%s\n", MsgText(SplineXyzDataMsg, s));
    return 10;
  }
  int64_t divisor = 0;
  // Command 0 loads the samples; a nonzero divisor means signed 32-bit samples were narrowed, and
  // this is reported.
  s = GetGprDataAsGridU16(0, name, facts, &g, &divisor);
  if (s == 0 && divisor > 0) {
    std::printf("\n%s: signed 32-bit %s.\n", name.c_str(), Signed32NarrowingText(divisor).c_str());
    FrameLog(f, "\n%s: signed 32-bit %s.\n", name.c_str(), Signed32NarrowingText(divisor).c_str());
  }
  if (s != 0) {
    std::printf("\n%s\n", MsgText(GetGprDataAsGridU16Msg, s));
    FrameLog(f, "\n%s\n", MsgText(GetGprDataAsGridU16Msg, s));
    if (s == 5) {
      const int bytes = DataElementBytes(facts.data_type);
      // The advice estimates the size from the whole file's traces, not just the splined range.
      const unsigned long long size = (unsigned long long)facts.traces * facts.samples * unsigned(bytes);
      const unsigned long long avail = FreeMemoryBytes();
      const unsigned long long skip = FrameSkipAdvice(size, avail);
      std::printf("\nSize of GPR data file (%llu bytes) exceeds memory (%llu bytes).\n", size, avail);
      std::printf("Try using THINOUT first with skip_traces set to %llu or higher.\n", skip);
      FrameLog(f, "Size of GPR data file (%llu bytes) exceeds memory (%llu bytes).\n", size, avail);
      FrameLog(f, "Try using THINOUT first with skip_traces set %llu or higher.\n", skip);
    }
    return 8;
  }
  // Background removal must run before stacking, since stacking reads the grid as it stands.
  if (in.background) RemoveBackground(g.traces, g.samples, g.data.data());
  try {
    // A std::bad_alloc from the stacking buffers becomes status 11.
    s = StackProfile(in, g, ns_per_samp);
  } catch (const std::bad_alloc&) {
    s = 11;
  }
  // Command 1 frees the samples whether or not stacking succeeded.
  GetGprDataAsGridU16(1, name, facts, &g);
  // Overwrites the progress dots with blanks.
  std::printf("\r%70s\r", "");
  return s;
}

// Writes vol.txt with one line per cell, Y outermost and layer innermost, using DOS line ends;
// nothing is written if the file cannot be opened.
void WriteVolumeDebugFile(const SliceInfo& in) {
  std::string text = "col row layer  vol         sum           wgt\n";
  for (int j = 0; j < in.y.n; ++j)
    for (int i = 0; i < in.x.n; ++i)
      for (int k = 0; k < in.z.n; ++k) {
        const size_t at = in.VolumeIndex(i, j, k);
        text += FormatText("[%2d][%2d][%2d] %6d %12d %12d\n", i, j, k, in.volume[at], int(in.cells[at].sum),
                           int(in.cells[at].weight));
      }
  std::string dos;
  bool cr = false;
  AppendDosText(dos, text, cr);
  OutputFile out;
  if (out.Open("vol.txt")) {
    out.Write(dos.data(), dos.size());
    out.Commit();
  }
}

}  // namespace

// Each filled cell becomes the 16-bit mean of its sums; empty cells get the fill value and are
// counted. Min and max start out of range so the first filled cell sets both. Expanding then uses
// this unmultiplied range before multiplying.
void FinishVolume(SliceInfo* InfoPtr) {
  SliceInfo& in = *InfoPtr;
  const uint16_t init = EmptyCellValue(in);
  in.volume_min = 65536.0;
  in.volume_max = 0.0;
  in.empty_cells = 0;
  const int plus_every = std::max(1, in.x.n / 10);
  for (int i = 0; i < in.x.n; ++i) {
    if (i % plus_every == 0) {
      std::printf("+");
      std::fflush(stdout);
    }
    for (int j = 0; j < in.y.n; ++j)
      for (int k = 0; k < in.z.n; ++k) {
        const size_t at = in.VolumeIndex(i, j, k);
        const SliceCell& c = in.cells[at];
        if (!(c.weight > 0.0f)) {
          ++in.empty_cells;
          in.volume[at] = init;
          continue;
        }
        // For example, a sum of 98304 over a weight of 3 gives 32768.
        const float mean = c.sum / c.weight;
        const uint16_t v = uint16_t(Clamp16(mean));
        in.volume[at] = v;
        in.volume_min = std::min(in.volume_min, double(v));
        in.volume_max = std::max(in.volume_max, double(v));
        if (DebugMode())
          std::printf("Volume[%3d][%3d][%3d]=%u sum=%g sum_wgts=%g Z_min=%g Z_max=%g\n", i, j, k, unsigned(v),
                      double(c.sum), double(c.weight), in.z.BoxLow(k), in.z.BoxHigh(k));
      }
  }
  if (DebugMode()) WriteVolumeDebugFile(in);
  ExpandVolume(InfoPtr);
  MultiplyVolume(InfoPtr);
}

// The volume is filled with the empty-cell value and the cells are zeroed, since StackProfile only
// adds. Files are stacked in order, and the first failure returns its status with the volume
// partly accumulated. If cell storage fails, the volume is freed again.
int GenerateSlices(SliceInfo* InfoPtr) {
  SliceInfo& in = *InfoPtr;
  const size_t total = size_t(in.x.n) * size_t(in.y.n) * size_t(in.z.n);
  const uint16_t init = EmptyCellValue(in);
  try {
    in.volume.assign(total, init);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  try {
    in.cells.assign(total, SliceCell{});
  } catch (const std::bad_alloc&) {
    std::vector<uint16_t>().swap(in.volume);
    return 2;
  }

  for (const std::string& name : in.dat_infilename) {
    std::printf("Slicing file %s ", name.c_str());
    std::fflush(stdout);
    ConsoleLeaveLineOpen();
    const int s = SliceOneFile(in, name);
    if (s != 0) return s;
  }

  std::printf("Calculating Volume cell values ... ");
  ConsoleLeaveLineOpen();
  FinishVolume(InfoPtr);
  ConsoleEndOpenLine();
  return 0;
}
