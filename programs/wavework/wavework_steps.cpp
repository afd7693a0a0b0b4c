// WAVEWORK's table of processing steps.
#include "wavework_steps.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cstdio>

#include "cmd_frame.h"
#include "gpr_dfx.h"

namespace {

using Info = WaveworkInfo;
using Array = std::vector<double>;
// Each operator call and stream opened below passes this element code, which matches the
// GprGrid<double> every run function receives.
constexpr int kType = ELEM_F64;  // the grid the steps run over holds doubles

// ---------------------------------------------------------------- fitting
void FitEqualize(ProcStep& s, int64_t traces, int, double) {
  // Index of the last trace; for 100 traces it is 99.
  const double last = double(traces - 1);
  // A value of -2 picks the middle trace by integer division (11 traces give 5, 10 give 4). A
  // value of -3, or any index past the end, picks the last trace, and anything below -3 picks
  // trace 0. A value of -1 is left as it is, and RunEqualize and OpenEqualize read it as off.
  if (s.param == -2) s.param = double((traces - 1) / 2);
  else if (s.param == -3 || s.param > last) s.param = last;
  else if (s.param < -3) s.param = 0;
}

void FitHsmooth(ProcStep& s, int64_t traces, int, double) {
  // Only an upper bound is applied: 10 traces cap the width at 4. With 1 to 3 traces the cap is 0
  // or -1, so RunWidth and OpenWidth (threshold 0) skip the step.
  s.param = std::min(s.param, double(traces / 2 - 1));
}

void FitVsmooth(ProcStep& s, int64_t, int total_samps, double) {
  // For 512 samples the cap is 255; with fewer than 4 samples the cap is 0 or less and the step
  // does not run.
  s.param = std::min(s.param, double(total_samps / 2 - 1));
}

void FitFft(ProcStep& s, int64_t, int total_samps, double ns_per_samp) {
  // Guarantees both cutoffs exist by padding with zeros; entries past the first two are kept.
  s.array.resize(std::max<size_t>(s.array.size(), 2), 0.0);
  // The cutoffs are in Hz (ShowFft divides by 1e6 for MHz): at 0.1 ns per sample the Nyquist limit
  // is 1e9 / 0.2 = 5e9 Hz.
  const double nyquist = 1e9 / (2.0 * ns_per_samp);
  // One cycle over the whole record: 512 samples at 0.1 ns span 51.1 ns, giving about 19.57 MHz.
  const double lowest = 1e9 / ((total_samps - 1) * ns_per_samp);
  double& lo = s.array[0];
  double& hi = s.array[1];
  // A missing (zero), negative or too-low low cutoff becomes the lowest frequency.
  if (lo <= 0 || lo < lowest) lo = lowest;
  // A missing, negative or too-high high cutoff becomes the Nyquist frequency.
  if (hi <= 0 || hi > nyquist) hi = nyquist;
  // Crossed cutoffs are not repaired one at a time; the whole band is restored.
  if (lo > hi) {
    lo = lowest;
    hi = nyquist;
  }
}

// A window as wide as the grid or wider becomes the global removal.
template <int kGlobal>
void FitWindow(ProcStep& s, int64_t traces, int, double) {
  // For example, a 250-trace window on a 200-trace grid is retyped as kGlobal with flag 1, the
  // value RunGlobal and OpenGlobal treat as on.
  if (s.param >= double(traces)) {
    s.type = kGlobal;
    s.param = 1.0;
  }
}

void FitSlide(ProcStep& s, int64_t, int total_samps, double) {
  // A slide can move samples by at most one less than the trace length: with 512 samples, -600
  // becomes -511.
  s.param = std::clamp(s.param, double(1 - total_samps), double(total_samps - 1));
}

void FitGain(ProcStep& s, int64_t, int, double) {
  // The value is a count of gain points. A count of 1, a negative count, or a count of 2 or more
  // with fewer array entries than the count is set to 0; for example, 5 with three entries becomes
  // 0.
  if (s.param == 1 || s.param < 0 || (s.param >= 2 && double(s.array.size()) < s.param)) s.param = 0;
}

// ---------------------------------------------------------------- running
StepOutcome RunFft(const Info& in, const ProcStep& s, GprGrid<double>& g, AttribScaling&) {
  // Missing cutoffs are passed as 0. The status indexes FftFilterGridTracesMsg and is examined,
  // since examined defaults to true.
  const double* arr = s.array.empty() ? nullptr : s.array.data();
  return {FftFilterGridTraces(in.first_proc_samp, in.header_samps, kType, in.preprocFFT, in.ns_per_samp,
                              s.array.size() > 0 ? arr[0] : 0, s.array.size() > 1 ? arr[1] : 0, g),
          FftFilterGridTracesMsg};
}

StepOutcome RunAdjust(const Info& in, const ProcStep& s, GprGrid<double>& g, AttribScaling&) {
  // The operator's return value is dropped, so the outcome is always status 0 with no message
  // table and examined false.
  if (s.param != INVALID_VALUE) AdjustGridAmps(in.first_proc_samp, in.header_samps, kType, s.param, g);
  return {0, {}, false};
}

StepOutcome RunScale(const Info& in, const ProcStep& s, GprGrid<double>& g, AttribScaling&) {
  // A multiplier of 1 would change nothing, and 0 is also treated as no scaling.
  if (s.param != 0 && s.param != 1) ScaleGridAmps(in.first_proc_samp, in.header_samps, kType, s.param, g);
  return {0, {}, false};
}

StepOutcome RunSlide(const Info& in, const ProcStep& s, GprGrid<double>& g, AttribScaling&) {
  // A slide of 0 is skipped; other values are truncated toward zero, so 3.7 slides 3 and -3.7
  // slides -3.
  if (s.param != 0) SlideGridSamples(in.first_proc_samp, in.header_samps, kType, TruncatedStepValue(s.param), g);
  return {0, {}, false};
}

// A global removal, run when its flag is set.
template <int (*kOperator)(int, int, int, GprGrid<double>&), const char* const* kMsgs, size_t kCount>
StepOutcome RunGlobal(const Info& in, const ProcStep& s, GprGrid<double>& g, AttribScaling&) {
  // The message table comes from the template arguments, so an outcome that is skipped still
  // carries it with status 0.
  StepOutcome o{0, std::span<const char* const>(kMsgs, kCount)};
  if (s.param != 0) o.status = kOperator(in.first_proc_samp, in.header_samps, kType, g);
  return o;
}

// An operator of one width, run when the value is above `kLeast`.
template <int (*kOperator)(int, int, int, int, GprGrid<double>&), const char* const* kMsgs, size_t kCount,
          int kLeast>
StepOutcome RunWidth(const Info& in, const ProcStep& s, GprGrid<double>& g, AttribScaling&) {
  StepOutcome o{0, std::span<const char* const>(kMsgs, kCount)};
  // The threshold is 0 for the background, foreground and smoothing widths and 2 for both medians,
  // so a median needs a width above 2.
  if (s.param > kLeast) o.status = kOperator(in.first_proc_samp, in.header_samps, kType, TruncatedStepValue(s.param), g);
  return o;
}

template <bool kOn>
StepOutcome RunGain(const Info& in, const ProcStep& s, GprGrid<double>& g, AttribScaling&) {
  const double* arr = s.array.empty() ? nullptr : s.array.data();
  // The point count is truncated here; FitGain has already set it to 0 unless the array holds
  // enough points.
  const int n = TruncatedStepValue(s.param);
  // The same points go in the second pair of arguments for gain-on and in the first pair for
  // gain-off, with the other pair set to 0 and nullptr.
  int status = kOn ? ChangeGridRangeGain(in.first_proc_samp, in.header_samps, 0, nullptr, n, arr, kType, g)
                   : ChangeGridRangeGain(in.first_proc_samp, in.header_samps, n, arr, 0, nullptr, kType, g);
  return {status, ChangeGridRangeGainMsg};
}

StepOutcome RunEqualize(const Info& in, const ProcStep& s, GprGrid<double>& g, AttribScaling&) {
  // A dead base trace leaves the grid alone; the run goes on.
  StepOutcome o{0, EqualizeGridTracesMsg, false};
  // Only -1 turns the step off; other negative codes have already been turned into trace indexes
  // by FitEqualize.
  if (s.param != -1)
    o.status = EqualizeGridTraces(in.first_proc_samp, in.header_samps, kType, TruncatedStepValue(s.param), g);
  return o;
}

template <int kMode>
StepOutcome RunAttribute(const Info& in, const ProcStep&, GprGrid<double>& g, AttribScaling& scaling) {
  // Scaling is set before the operator runs, so it stays set even when the operator returns a
  // failure status.
  scaling = kMode == 1 ? AttribScaling::kAmplitude : AttribScaling::kPower;
  return {InstAttribGridTraces(in.first_proc_samp, in.header_samps, kType, kMode, g), InstAttribGridTracesMsg};
}

// Stacking reads the tick marks in the file's convention.
StepOutcome RunStack(const Info& in, const ProcStep& s, GprGrid<double>& g, AttribScaling&) {
  StepOutcome o{0, StackGridMsg};
  // A stack count of 1 or less leaves the traces unstacked. The marks' style and the file's data
  // type go to the operator along with the count.
  if (s.param > 1)
    o.status = StackGridByMarks(in.first_proc_samp, in.header_samps, kType, TruncatedStepValue(s.param), g,
                                in.marks.style, in.datatype);
  return o;
}

// ---------------------------------------------------------------- streams across traces
// A stream of one value, opened when the value is above `kLeast`.
template <TraceStreamKind kKind, const char* const* kMsgs, size_t kCount, int kLeast>
StepOutcome OpenWidth(const Info& in, const ProcStep& s, int64_t traces, int64_t rows, TraceStream& t) {
  StepOutcome o{0, std::span<const char* const>(kMsgs, kCount)};
  // The thresholds are the same as in RunWidth, so a step that would not run as a grid operation
  // opens no stream either.
  if (s.param > kLeast)
    o.status = OpenTraceStream(kKind, in.first_proc_samp, in.header_samps, TruncatedStepValue(s.param), traces, rows, t);
  return o;
}

template <TraceStreamKind kKind, const char* const* kMsgs, size_t kCount>
StepOutcome OpenGlobal(const Info& in, const ProcStep& s, int64_t traces, int64_t rows, TraceStream& t) {
  StepOutcome o{0, std::span<const char* const>(kMsgs, kCount)};
  // Global streams take no width, so 0 is passed in its place.
  if (s.param != 0) o.status = OpenTraceStream(kKind, in.first_proc_samp, in.header_samps, 0, traces, rows, t);
  return o;
}

StepOutcome OpenStack(const Info& in, const ProcStep& s, int64_t traces, int64_t rows, TraceStream& t) {
  // Stacking reuses the width opener with threshold 1, matching RunStack's count > 1 rule.
  StepOutcome o = OpenWidth<TraceStreamKind::kStack, StackGridMsg, std::size(StackGridMsg), 1>(in, s, traces, rows, t);
  // The mark style and storage type are copied into the stream whether or not it was opened.
  t.mark_style = in.marks.style;
  t.mark_storage_type = in.datatype;
  return o;
}

StepOutcome OpenEqualize(const Info& in, const ProcStep& s, int64_t traces, int64_t rows, TraceStream& t) {
  StepOutcome o{0, EqualizeGridTracesMsg, false};
  // The off value -1 is the same one RunEqualize checks.
  if (s.param != -1)
    o.status = OpenTraceStream(TraceStreamKind::kEqualize, in.first_proc_samp, in.header_samps,
                               TruncatedStepValue(s.param), traces, rows, t);
  return o;
}

// ---------------------------------------------------------------- summary
void ShowLine(const char* text) { std::fputs(text, stdout); }

void ShowFft(const Info& in, double, const Array& a, int& lines) {
  // a[0] and a[1] are read without a size check; FitFft is what grows the array to two entries.
  const CmdFrame& f = ProgramFrame();
  std::printf("Low frequency cutoff = %9.3f MHz\n", a[0] / 1000000.0);
  // Pages after the first two lines only; under the show contract, the caller counts the third
  // line.
  FramePageLine(f, lines);
  std::printf("High frequency cutoff = %9.3f MHz\n", a[1] / 1000000.0);
  FramePageLine(f, lines);
  std::printf("preprocFFT = %s\n", in.preprocFFT ? "TRUE" : "FALSE");
}

void ShowGains(const char* label, double value, const Array& a) {
  // Every array entry is printed, whatever the count, unlike GainLine.
  std::printf("%s = %d [", label, int(value));
  for (double g : a) std::printf(" %g", g);
  std::printf("] db\n");
}

// ---------------------------------------------------------------- history
std::string GainLine(const char* head, double value, const Array& array) {
  // The count is truncated by the cast; a negative count lists no points.
  const int iv = int(value);
  std::string s = FormatText("%s:%d[", head, iv);
  // Only as many points as both the count and the array allow: "GAIN ADD", 2 and {10, 20, 30} give
  // "GAIN ADD:2[ 10 20]\n".
  size_t n = std::min(array.size(), size_t(std::max(iv, 0)));
  for (size_t k = 0; k < n; ++k) s += FormatText(" %g", array[k]);
  return s + "]\n";
}

// ---------------------------------------------------------------- the table
#define SHOW(text) [](const Info&, double, const Array&, int&) { ShowLine(text); }
// These lambdas capture nothing, so they convert to the plain function-pointer fields of
// ProcStepRecord; the _INT forms truncate the value with int().
#define SHOW_INT(fmt) [](const Info&, double v, const Array&, int&) { std::printf(fmt, int(v)); }
#define SHOW_REAL(fmt) [](const Info&, double v, const Array&, int&) { std::printf(fmt, v); }
#define HIST(text) [](double, const Array&) { return std::string(text); }
#define HIST_INT(fmt) [](double v, const Array&) { return FormatText(fmt, int(v)); }
#define HIST_REAL(fmt) [](double v, const Array&) { return FormatText(fmt, v); }

// Fields in order: code, tag, keyword, per_trace, fit, run, show, history, open. Each record with
// per_trace false supplies an open function, and each with per_trace true leaves it null.
const ProcStepRecord kSteps[] = {
    {FFT_FILTER, "FFT_FILTER", "low_freq_cutoff/high_freq_cutoff", true, FitFft, RunFft, ShowFft,
     [](double, const Array& a) {
       // The history line checks the array's length, so it still works with no cutoffs, printing 0
       // MHz.
       double lo = a.size() > 0 ? a[0] : 0.0;
       double hi = a.size() > 1 ? a[1] : 0.0;
       return FormatText("FREQ FIL:lo=%g hi=%g MHz\n", lo / 1000000.0, hi / 1000000.0);
     }},
    {AMP_ADJUST, "AMP_ADJUST", "amp_adjust", true, nullptr, RunAdjust,
     SHOW_REAL("Trace amplitudes will be adjusted (shifted) by %g\n"), HIST_REAL("AMPS ADJ=%g\n")},
    {GLOB_REM, "GLOB_REM", "glob_bckgrnd_rem", false, nullptr,
     RunGlobal<RemGridGlobBckgrnd, RemGridGlobBckgrndMsg, std::size(RemGridGlobBckgrndMsg)>,
     SHOW("Global background removal = TRUE\n"), HIST("GLOB BKGRND\n"),
     OpenGlobal<TraceStreamKind::kGlobalBackground, RemGridGlobBckgrndMsg, std::size(RemGridGlobBckgrndMsg)>},
    {WIND_REM, "WIND_REM", "wind_bckgrnd_rem", false, FitWindow<GLOB_REM>,
     RunWidth<RemGridWindBckgrnd, RemGridWindBckgrndMsg, std::size(RemGridWindBckgrndMsg), 0>,
     SHOW_INT("Windowed background removal = %d\n"), HIST_INT("WIN BKGRND=%d\n"),
     OpenWidth<TraceStreamKind::kWindowedBackground, RemGridWindBckgrndMsg, std::size(RemGridWindBckgrndMsg), 0>},
    {HSMOOTH, "HSMOOTH", "hsmooth", false, FitHsmooth,
     RunWidth<SmoothGridHorizontally, SmoothGridHorizontallyMsg, std::size(SmoothGridHorizontallyMsg), 0>,
     SHOW_INT("Horizontal (spatial) smoothing value = %d\n"), HIST_INT("H SMOOTH=%d\n"),
     OpenWidth<TraceStreamKind::kSmoothHorizontally, SmoothGridHorizontallyMsg, std::size(SmoothGridHorizontallyMsg),
               0>},
    {VSMOOTH, "VSMOOTH", "vsmooth", true, FitVsmooth,
     RunWidth<SmoothGridVertically, SmoothGridVerticallyMsg, std::size(SmoothGridVerticallyMsg), 0>,
     SHOW_INT("Vertical (temporal) smoothing value = %d\n"), HIST_INT("V SMOOTH=%d\n")},
    {RG_OFF, "RG_OFF", "num_gain_off/gain_off[]", true, FitGain, RunGain<false>,
     [](const Info&, double v, const Array& a, int&) { ShowGains("Gain-off points", v, a); },
     [](double v, const Array& a) { return GainLine("GAIN REM", v, a); }},
    {AMP_SCALE, "AMP_SCALE", "amp_scale", true, nullptr, RunScale,
     SHOW_REAL("Amplitude scaling multiplier = %g\n"), HIST_REAL("AMP MULT=%g\n")},
    {STACK, "STACK", "stack", false, nullptr, RunStack, SHOW_INT("Trace stacking = %d\n"), HIST_INT("DATA STACK=%d\n"),
     OpenStack},
    {TEMP_MED, "TEMP_MED", "temporal_median", true, nullptr,
     RunWidth<ApplyGridTempMedFilter, ApplyGridTempMedFilterMsg, std::size(ApplyGridTempMedFilterMsg), 2>,
     SHOW_INT("Temperal (vertical) median filter value = %d\n"), HIST_INT("TEMP MED=%d\n")},
    {SPAT_MED, "SPAT_MED", "spatial_median", false, nullptr,
     RunWidth<ApplyGridSpatMedFilter, ApplyGridSpatMedFilterMsg, std::size(ApplyGridSpatMedFilterMsg), 2>,
     SHOW_INT("Spatial (horizontal) median filter value = %d\n"), HIST_INT("SPAT MED=%d\n"),
     OpenWidth<TraceStreamKind::kSpatialMedian, ApplyGridSpatMedFilterMsg, std::size(ApplyGridSpatMedFilterMsg), 2>},
    {RG_ON, "RG_ON", "num_gain_on/gain_on[]", true, FitGain, RunGain<true>,
     [](const Info&, double v, const Array& a, int&) { ShowGains("Gain-on points", v, a); },
     [](double v, const Array& a) { return GainLine("GAIN ADD", v, a); }},
    {SAMP_SLIDE, "SAMP_SLIDE", "samp_slide", true, FitSlide, RunSlide,
     [](const Info&, double v, const Array&, int&) {
       // The sign picks the wording: -5 prints "up", 5 prints "down".
       std::printf("Sample slide = %d [positions move %s]\n", int(v), int(v) < 0 ? "up" : "down");
     },
     HIST_INT("SAMP SLIDE=%d\n")},
    {TRACE_EQUALIZE, "TRACE_EQUALIZE", "trace_equalize", false, FitEqualize, RunEqualize,
     SHOW_INT("Traces will be equalized to trace #%d\n"), HIST_INT("TRACE EQUAL TO #%d\n"), OpenEqualize},
    {INST_AMP, "INST_AMP", "inst_amp", true, nullptr, RunAttribute<1>,
     SHOW("Trace values will be converted to instantaneous amplitude\n"), HIST("INST AMP\n")},
    {INST_POW, "INST_POW", "inst_pow", true, nullptr, RunAttribute<2>,
     SHOW("Trace values will be converted to instantaneous power\n"), HIST("INST POW\n")},
    {GLOB_DIFF, "GLOB_DIFF", "glob_forgrnd_rem", false, nullptr,
     RunGlobal<RemGridGlobForgrnd, RemGridGlobForgrndMsg, std::size(RemGridGlobForgrndMsg)>,
     SHOW("Global foreground removal = TRUE\n"), HIST("GLOB FRGRND\n"),
     OpenGlobal<TraceStreamKind::kGlobalForeground, RemGridGlobForgrndMsg, std::size(RemGridGlobForgrndMsg)>},
    {WIND_DIFF, "WIND_DIFF", "wind_forgrnd_rem", false, FitWindow<GLOB_DIFF>,
     RunWidth<RemGridWindForgrnd, RemGridWindForgrndMsg, std::size(RemGridWindForgrndMsg), 0>,
     SHOW_INT("Windowed foreground removal = %d\n"), HIST_INT("WIN FRGRND=%d\n"),
     OpenWidth<TraceStreamKind::kWindowedForeground, RemGridWindForgrndMsg, std::size(RemGridWindForgrndMsg), 0>},
};

#undef SHOW
#undef SHOW_INT
#undef SHOW_REAL
#undef HIST
#undef HIST_INT
#undef HIST_REAL

// The records by code, for a lookup that costs nothing per block of traces.
constexpr int kMaxStepCode = 32;
// Built once at static initialization by an immediately invoked lambda; slots with no record stay
// nullptr.
const std::array<const ProcStepRecord*, kMaxStepCode> kByCode = [] {
  std::array<const ProcStepRecord*, kMaxStepCode> by{};
  // Each record's code must be below kMaxStepCode; if two records share a code, the later one
  // takes the slot.
  for (const auto& r : kSteps) by[size_t(r.code)] = &r;
  return by;
}();

}  // namespace

const ProcStepRecord* FindProcStep(int code) {
  // Codes outside 0 to 31, and codes with no record, both give nullptr.
  return code >= 0 && code < kMaxStepCode ? kByCode[size_t(code)] : nullptr;
}

const char* OutcomeText(const StepOutcome& o) {
  // A negative status, one past the table, or an outcome with an empty table such as RunAdjust's
  // gives "".
  return o.status >= 0 && size_t(o.status) < o.msgs.size() ? o.msgs[size_t(o.status)] : "";
}

int TruncatedStepValue(double v) {
  // NaN is the only value that is not equal to itself.
  if (!(v == v)) return 0;
  // Clamping before the cast keeps huge values in range: 1e12 gives INT_MAX, and -2.9 truncates to
  // -2.
  return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}
