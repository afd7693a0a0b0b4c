// WAVEWORK: the processing pipeline over the current file's grid.
#include "wavework_process.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <span>

#include "gpr_dfx.h"
#include "guarded_alloc.h"

// Grids hold their elements in file order, which is little-endian.
static_assert(std::endian::native == std::endian::little, "grids are read as little-endian elements");

const char* const ProcessGprDataMsg[3] = {
    "ProcessGprData(): No errors.",
    "ProcessGprData() ERROR: Processing function reported error. See log file.",
    "ProcessGprData() ERROR: Unable to allocate storage to convert data to doubles.",
};

namespace {

// How one storage type comes back from doubles: y = x * mul / div + add,
// clamped to lo .. hi.
struct BackRule {
  double mul = 1, div = 1, add = 0, lo = 0, hi = 0;
};

// The constants of one storage type.
struct TypeRule {
  double mid, lo, hi;
  double amp_mul, amp_div;  // instantaneous amplitude
  double pow_div;           // instantaneous power
};

constexpr double kSqrt2 = 1.4142135623730950488;

// Rules by data element type; false for a type that is not stored in grids.
bool RuleOf(int datatype, TypeRule& r) {
  switch (datatype) {
    case ELEM_S8: r = {0, -128, 127, 1, kSqrt2, 255}; return true;
    case ELEM_U8: r = {128, 0, 255, kSqrt2, 1, 127}; return true;
    case ELEM_S16: r = {0, -32768, 32767, 1, kSqrt2, 65535}; return true;
    case ELEM_U16: r = {32768, 0, 65535, kSqrt2, 1, 32767}; return true;
    case ELEM_U12: r = {2048, 0, 4095, kSqrt2, 1, 32767}; return true;
    case ELEM_S32: r = {0, -2147483648.0, 2147483647.0, 1, kSqrt2, 4294967295.0}; return true;
    case ELEM_U32: r = {2147483648.0, 0, 4294967295.0, kSqrt2, 1, 2147483647.0}; return true;
    case ELEM_U24: r = {8388608.0, 0, 16777215.0, kSqrt2, 1, 2147483647.0}; return true;
    case ELEM_F32: r = {0, -double(FLT_MAX), double(FLT_MAX), 1, 1, 1}; return true;
    default: return false;
  }
}

BackRule ProcessedRule(const TypeRule& t, AttribScaling s) {
  switch (s) {
    case AttribScaling::kAmplitude: return {t.amp_mul, t.amp_div, 0, t.lo, t.hi};
    case AttribScaling::kPower: return {1, t.pow_div, 0, t.lo, t.hi};
    case AttribScaling::kNone: break;
  }
  return {1, 1, t.mid, t.lo, t.hi};
}

template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void ToDoubles(const uint8_t* src, double* dst, size_t n, double mid) {
  for (size_t i = 0; i < n; ++i) dst[i] = double(Load<T>(src + i * sizeof(T))) - mid;
}

// One run of rows back into storage.  The division is taken only where the
// rule has one, so that the common cases stay a multiply-add.
template <typename T, bool kDivide>
void StoreRun(const double* x, uint8_t* dst, int64_t n, const BackRule& r) {
  for (int64_t i = 0; i < n; ++i) {
    double v = x[i];
    v = v == v ? v : 0.0;  // NaN is zero amplitude
    v = kDivide ? v * r.mul / r.div + r.add : v * r.mul + r.add;
    v = std::min(std::max(v, r.lo), r.hi);
    const T t = static_cast<T>(v);
    std::memcpy(dst + size_t(i) * sizeof(T), &t, sizeof(T));
  }
}

template <typename T>
void StoreRows(const double* x, uint8_t* dst, int64_t n, const BackRule& r) {
  if (r.div != 1.0) StoreRun<T, true>(x, dst, n, r);
  else StoreRun<T, false>(x, dst, n, r);
}

template <typename T>
void BackConvert(const GprGrid<double>& work, int64_t header_rows, int64_t tick_rows, const BackRule& tick,
                 const BackRule& processed, const std::vector<int64_t>& source, const GprGridView& grid) {
  const int64_t rows = work.num_rows;
  const size_t header_bytes = size_t(header_rows) * sizeof(T);
  for (int64_t c = 0; c < work.num_cols; ++c) {
    uint8_t* out = grid.Col(c);
    const int64_t from = source[size_t(c)];
    if (from != c && header_bytes > 0) std::memmove(out, grid.Col(from), header_bytes);
    const double* x = work[c];
    StoreRows<T>(x + header_rows, out + header_bytes, tick_rows, tick);
    const int64_t first = header_rows + tick_rows;
    StoreRows<T>(x + first, out + size_t(first) * sizeof(T), rows - first, processed);
  }
}

// A step's value as the operators take it: truncated toward zero.
int Truncated(double v) {
  if (!(v == v)) return 0;
  return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

// The outcome of one step: its status and the operator's message table.
struct StepOutcome {
  int status = 0;
  std::span<const char* const> msgs;
  bool examined = true;  // false: the status is not looked at
};

StepOutcome RunStep(const WaveworkInfo& in, const ProcStep& s, GprGrid<double>& g, AttribScaling& scaling) {
  const int fs = in.first_proc_samp, hs = in.header_samps;
  constexpr int kType = ELEM_F64;
  const double v = s.param;
  const int n = Truncated(v);
  const double* arr = s.array.empty() ? nullptr : s.array.data();
  StepOutcome o;
  switch (s.type) {
    case FFT_FILTER:
      o.status = FftFilterGridTraces(fs, hs, kType, in.preprocFFT, in.ns_per_samp, s.array.size() > 0 ? arr[0] : 0,
                                     s.array.size() > 1 ? arr[1] : 0, g);
      o.msgs = FftFilterGridTracesMsg;
      break;
    case AMP_ADJUST:
      if (v != INVALID_VALUE) AdjustGridAmps(fs, hs, kType, v, g);
      o.examined = false;
      break;
    case GLOB_REM:
      if (v != 0) o.status = RemGridGlobBckgrnd(fs, hs, kType, g);
      o.msgs = RemGridGlobBckgrndMsg;
      break;
    case WIND_REM:
      if (v > 0) o.status = RemGridWindBckgrnd(fs, hs, kType, n, g);
      o.msgs = RemGridWindBckgrndMsg;
      break;
    case HSMOOTH:
      if (v > 0) o.status = SmoothGridHorizontally(fs, hs, kType, n, g);
      o.msgs = SmoothGridHorizontallyMsg;
      break;
    case VSMOOTH:
      if (v > 0) o.status = SmoothGridVertically(fs, hs, kType, n, g);
      o.msgs = SmoothGridVerticallyMsg;
      break;
    case RG_OFF:
      o.status = ChangeGridRangeGain(fs, hs, n, arr, 0, nullptr, kType, g);
      o.msgs = ChangeGridRangeGainMsg;
      break;
    case AMP_SCALE:
      if (v != 0 && v != 1) ScaleGridAmps(fs, hs, kType, v, g);
      o.examined = false;
      break;
    case STACK:
      if (v > 1) o.status = StackGrid(fs, hs, kType, n, g);
      o.msgs = StackGridMsg;
      break;
    case TEMP_MED:
      if (v > 2) o.status = ApplyGridTempMedFilter(fs, hs, kType, n, g);
      o.msgs = ApplyGridTempMedFilterMsg;
      break;
    case SPAT_MED:
      if (v > 2) o.status = ApplyGridSpatMedFilter(fs, hs, kType, n, g);
      o.msgs = ApplyGridSpatMedFilterMsg;
      break;
    case RG_ON:
      o.status = ChangeGridRangeGain(fs, hs, 0, nullptr, n, arr, kType, g);
      o.msgs = ChangeGridRangeGainMsg;
      break;
    case SAMP_SLIDE:
      if (v != 0) SlideGridSamples(fs, hs, kType, n, g);
      o.examined = false;
      break;
    case TRACE_EQUALIZE:
      // A dead base trace leaves the grid alone; the run goes on.
      if (v != -1) o.status = EqualizeGridTraces(fs, hs, kType, n, g);
      o.msgs = EqualizeGridTracesMsg;
      o.examined = false;
      break;
    case INST_AMP:
      o.status = InstAttribGridTraces(fs, hs, kType, 1, g);
      o.msgs = InstAttribGridTracesMsg;
      scaling = AttribScaling::kAmplitude;
      break;
    case INST_POW:
      o.status = InstAttribGridTraces(fs, hs, kType, 2, g);
      o.msgs = InstAttribGridTracesMsg;
      scaling = AttribScaling::kPower;
      break;
    case GLOB_DIFF:
      if (v != 0) o.status = RemGridGlobForgrnd(fs, hs, kType, g);
      o.msgs = RemGridGlobForgrndMsg;
      break;
    case WIND_DIFF:
      if (v > 0) o.status = RemGridWindForgrnd(fs, hs, kType, n, g);
      o.msgs = RemGridWindForgrndMsg;
      break;
    default:
      o.examined = false;
      break;
  }
  return o;
}

const char* OutcomeText(const StepOutcome& o) {
  return o.status >= 0 && size_t(o.status) < o.msgs.size() ? o.msgs[size_t(o.status)] : "";
}

}  // namespace

double MidValue(int datatype) {
  TypeRule r{};
  return RuleOf(datatype, r) ? r.mid : 0.0;
}

void GridToDoubles(const GprGridView& grid, int datatype, GprGrid<double>& work) {
  GPR_ASSERT(work.num_cols == grid.num_cols && work.num_rows == grid.num_rows &&
                 grid.elem_bytes == DataElementBytes(datatype),
             "wavework");
  const size_t n = size_t(grid.num_cols) * size_t(grid.num_rows);
  const double mid = MidValue(datatype);
  double* dst = work.data.data();
  switch (datatype) {
    case ELEM_S8: ToDoubles<int8_t>(grid.data, dst, n, mid); break;
    case ELEM_U8: ToDoubles<uint8_t>(grid.data, dst, n, mid); break;
    case ELEM_S16: ToDoubles<int16_t>(grid.data, dst, n, mid); break;
    case ELEM_U16:
    case ELEM_U12: ToDoubles<uint16_t>(grid.data, dst, n, mid); break;
    case ELEM_S32: ToDoubles<int32_t>(grid.data, dst, n, mid); break;
    case ELEM_U32:
    case ELEM_U24: ToDoubles<uint32_t>(grid.data, dst, n, mid); break;
    case ELEM_F32: ToDoubles<float>(grid.data, dst, n, mid); break;
    default: GPR_ASSERT(!"grid element type", "wavework");
  }
}

void DoublesToGrid(const GprGrid<double>& work, int datatype, int header_samps, int tick_rows,
                   AttribScaling scaling, const std::vector<int64_t>& header_source, const GprGridView& grid) {
  TypeRule t{};
  GPR_ASSERT(RuleOf(datatype, t), "wavework");
  GPR_ASSERT(work.num_cols == grid.num_cols && work.num_rows == grid.num_rows &&
                 grid.elem_bytes == DataElementBytes(datatype) && header_source.size() >= size_t(work.num_cols) &&
                 header_samps >= 0 && tick_rows >= 0,
             "wavework");
  const int64_t header_rows = std::min<int64_t>(header_samps, work.num_rows);
  const int64_t ticks = std::min<int64_t>(tick_rows, work.num_rows - header_rows);
  const BackRule tick{1, 1, t.mid, t.lo, t.hi};
  const BackRule processed = ProcessedRule(t, scaling);
  switch (datatype) {
    case ELEM_S8: BackConvert<int8_t>(work, header_rows, ticks, tick, processed, header_source, grid); break;
    case ELEM_U8: BackConvert<uint8_t>(work, header_rows, ticks, tick, processed, header_source, grid); break;
    case ELEM_S16: BackConvert<int16_t>(work, header_rows, ticks, tick, processed, header_source, grid); break;
    case ELEM_U16:
    case ELEM_U12: BackConvert<uint16_t>(work, header_rows, ticks, tick, processed, header_source, grid); break;
    case ELEM_S32: BackConvert<int32_t>(work, header_rows, ticks, tick, processed, header_source, grid); break;
    case ELEM_U32:
    case ELEM_U24: BackConvert<uint32_t>(work, header_rows, ticks, tick, processed, header_source, grid); break;
    case ELEM_F32: BackConvert<float>(work, header_rows, ticks, tick, processed, header_source, grid); break;
    default: break;
  }
}

int ProcessGprData(WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  GPR_ASSERT(in.grid_allocated && in.file_proc.size() == size_t(std::max(in.num_proc, 0)), "wavework");

  GprGrid<double> work;
  if (!GuardedResize(work.data, uint64_t(in.num_cols) * uint64_t(in.num_rows))) return 2;
  work.num_cols = in.num_cols;
  work.num_rows = in.num_rows;
  GridToDoubles(in.GridView(), in.datatype, work);

  // source[c]: the input trace whose header rows stacked trace c carries.
  std::vector<int64_t> source(size_t(in.num_cols));
  std::iota(source.begin(), source.end(), int64_t(0));
  AttribScaling scaling = AttribScaling::kNone;

  for (const ProcStep& step : in.file_proc) {
    const StepOutcome o = RunStep(in, step, work, scaling);
    if (o.status > 0 && !o.examined) {
      FrameLog(wavework_frame, "%s: %s\n", ProcStepTag(step.type), OutcomeText(o));
    } else if (o.status > 0) {
      FrameLog(wavework_frame, "%s: %s\n", ProcStepTag(step.type), OutcomeText(o));
      std::printf("\n%s\n", ProcessGprDataMsg[1]);
      FrameLog(wavework_frame, "%s\n", ProcessGprDataMsg[1]);
      return 1;
    }
    if (step.type == STACK && size_t(work.num_cols) != source.size()) {
      const int64_t k = Truncated(step.param);
      for (int64_t c = 0; c < work.num_cols; ++c) source[size_t(c)] = source[size_t(c * k)];
      source.resize(size_t(work.num_cols));
    }
  }

  in.num_cols = int(work.num_cols);
  GprGridView view = in.GridView();
  DoublesToGrid(work, in.datatype, in.header_samps, in.first_proc_samp, scaling, source, view);
  in.grid.resize(size_t(in.num_cols) * size_t(in.num_rows) * size_t(view.elem_bytes));
  return 0;
}
