// RADSCOPE's coordinates: tick marks, the data selection, the coordinate of
// every image column and row, and the window limits.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "numconv.h"
#include "cmd_frame.h"
#include "radarfile.h"
#include "radscope_info.h"

namespace {

// Turns sample time into depth. One sample is ns_per_samp × kLightSpeed / (2 × √permittivity)
// metres deep, halved because the wave goes down and back. For example, 0.8 ns at permittivity 4
// gives 0.8 × 0.2998 / 4 ≈ 0.060 m.
constexpr double kLightSpeed = 0.2998;  // m/ns

// Sample time (modes 1, 3, 4) or number (mode 5) of each row.
void FillRowTimes(InfoStruct& in) {
  // Vvals must already hold num_rows entries (AllocateCoordinates). In sample-number mode row r
  // gets first_samp + r, so first_samp 10 makes row 3 read 13. Every other mode gets
  // first_samp_time + r × ns_per_samp.
  for (long r = 0; r < in.num_rows; ++r)
    in.Vvals[size_t(r)] = in.coord_mode == kCoordSampleNumbers ? double(in.first_samp + r)
                                                                  : in.first_samp_time + r * in.ns_per_samp;
}

// The memory check covers both column arrays (Hvals and Zvals, 8 bytes each, hence 16 per column)
// and the row array before anything is assigned. All three start at zero, and a shortfall found
// either way gives false.
bool AllocateCoordinates(InfoStruct& in) {
  if (!MemoryAvailableFor(uint64_t(in.num_cols) * 16 + uint64_t(in.num_rows) * 8)) return false;
  try {
    in.Hvals.assign(size_t(in.num_cols), 0.0);
    in.Zvals.assign(size_t(in.num_cols), 0.0);
    in.Vvals.assign(size_t(in.num_rows), 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Tick marks at every trace of a file that carries positions.
int TicksFromPositions(InfoStruct& in) {
  // A step of zero would put every trace at one position, so it is refused with the same status as
  // a file that has no tick source.
  if (in.step_size == 0.0) return 15;
  const uint64_t n = uint64_t(in.total_traces);
  // The positions of every trace must be numbers: a step that carries the
  // last trace beyond the range of doubles gives no position to draw at.
  if (!std::isfinite(double(n) * in.step_size)) {
    FrameLog(ProgramFrame(), "GetParameters(): step size %g gives no position for trace %llu\n", in.step_size,
             (unsigned long long)(n > 0 ? n - 1 : 0));
    return 15;
  }
  // One long (the trace number) and one three-double position are needed for each trace.
  if (!MemoryAvailableFor(n * (sizeof(long) + sizeof(std::array<double, 3>)))) {
    FrameLog(ProgramFrame(), "GetParameters(): malloc failed for tick_tracenum[]\n");
    return 14;
  }
  in.tick_tracenum.resize(n);
  in.tick_xyz.resize(n);
  // Each trace is its own tick, at x = i × step_size with y and z zero. A step of 0.05 puts trace
  // 4 at 0.2.
  for (uint64_t i = 0; i < n; ++i) {
    in.tick_tracenum[i] = long(i);
    in.tick_xyz[i] = {double(i) * in.step_size, 0.0, 0.0};
  }
  in.num_ticks = long(n);
  // Only x varies, so the horizontal coordinate is the x position.
  in.horiz_mode = kHorizX;
  return 0;
}

// Replaces tick_tracenum and num_ticks and leaves tick_xyz untouched. Status 7 covers both an
// unreadable mark file and a mark list that CheckMarkList refuses against total_traces.
int ReadMarks(InfoStruct& in) {
  int count = 0;
  std::vector<int> traces;
  SideFileFault fault;
  const int status = GetMrkData(in.mrk_infilename.c_str(), &count, &traces, &fault);
  if (status != 0) {
    // A trace number that is no trace is refused, naming where it stands.
    ReportText(SideFileStatusText(GetMrkDataMsg, status, in.mrk_infilename, fault).c_str());
    return 7;
  }
  // Marks place traces along the axis: one out of order or past the line
  // would stretch the axis or stack traces on one position.
  MarkListFault list_fault;
  if (CheckMarkList(traces, in.total_traces, &list_fault) != 0) {
    ReportText(MarkListFaultText(in.mrk_infilename, list_fault).c_str());
    return 7;
  }
  in.tick_tracenum.assign(traces.begin(), traces.end());
  in.num_ticks = count;
  return 0;
}

// With both a mark file and a position file named, the marks give the traces and the positions
// must match them one for one. Status 8 means the position file failed and 9 means its count
// differs from the marks. Without both files, only DT1 and SEGY data can derive ticks from the
// step size; any other format gives 15.
int ReadTicks(InfoStruct& in) {
  if (!in.mrk_infilename.empty() && !in.xyz_infilename.empty()) {
    if (ReadMarks(in) != 0) return 7;
    int count = 0;
    SideFileFault fault;
    const int status = GetXyzData(in.xyz_infilename.c_str(), &count, &in.tick_xyz, &fault);
    if (status != 0 || count != in.num_ticks) {
      // A position that is no number would be drawn as 0 (or the whole axis
      // made up around it): the file is refused, naming where it went wrong.
      ReportText(SideFileStatusText(GetXyzDataMsg, status, in.xyz_infilename, fault).c_str());
      return status != 0 ? 8 : 9;
    }
    return 0;
  }
  if (in.input_format == DT1 || in.input_format == SEGY) return TicksFromPositions(in);
  return 15;
}

// The tick coordinate along the profile for the horizontal mode.
std::vector<double> TickCoordinates(const InfoStruct& in) {
  // Expects tick_xyz to hold num_ticks entries. Modes X and Y take that coordinate as it is. Any
  // other mode accumulates horizontal distance (x and y only, elevation ignored), so points (0,0),
  // (3,4), (3,10) give 0, 5, 11.
  std::vector<double> c(size_t(in.num_ticks));
  double run = 0.0;
  for (size_t i = 0; i < c.size(); ++i) {
    const auto& p = in.tick_xyz[i];
    if (in.horiz_mode == kHorizX) {
      c[i] = p[0];
    } else if (in.horiz_mode == kHorizY) {
      c[i] = p[1];
    } else {
      if (i > 0) run += std::hypot(p[0] - in.tick_xyz[i - 1][0], p[1] - in.tick_xyz[i - 1][1]);
      c[i] = run;
    }
  }
  return c;
}

// The trace at coordinate `end` along the ticks (moved onto the tick range
// when it lies beyond it).  Segments of zero length are passed over.
long TraceAtCoordinate(const InfoStruct& in, const std::vector<double>& c, double& end) {
  // Expects at least one tick. Outside the coordinate range, `end` is moved onto the first or last
  // tick, whichever lies nearer the exceeded bound. Inside the range, the first segment that
  // brackets `end` interpolates trace numbers: coordinates 0 and 10 at traces 0 and 100 map end
  // 2.5 to trace 25. A result that does not fit a long falls back to the segment's first trace.
  const size_t n = c.size();
  const double lo = *std::min_element(c.begin(), c.end());
  const double hi = *std::max_element(c.begin(), c.end());
  if (end < lo || end > hi) {
    const double target = end < lo ? lo : hi;
    // The end tick nearer the side the coordinate lies beyond.
    const size_t k = std::fabs(c[0] - target) <= std::fabs(c[n - 1] - target) ? 0 : n - 1;
    end = c[k];
    return in.tick_tracenum[k];
  }
  for (size_t i = 1; i < n; ++i) {
    const double a = c[i - 1], b = c[i];
    // A segment of zero length is passed over to avoid dividing by zero.
    if (a == b) continue;
    if ((end >= a && end <= b) || (end <= a && end >= b)) {
      const double t0 = double(in.tick_tracenum[i - 1]), t1 = double(in.tick_tracenum[i]);
      return CheckedIntCast<long>(t0 + (end - a) / (b - a) * (t1 - t0)).value_or(in.tick_tracenum[i - 1]);
    }
  }
  // All ticks at one coordinate: the first tick.
  return in.tick_tracenum[0];
}

// The coordinate at trace `trace`, linear between the ticks around it.
double CoordinateAtTrace(const InfoStruct& in, const std::vector<double>& c, long trace) {
  // Inverts TraceAtCoordinate: traces 0 and 100 at coordinates 0 and 10 put trace 25 at 2.5. A
  // trace in no segment gets the first coordinate when it is at or below the first tick's trace,
  // else the last.
  for (size_t i = 1; i < c.size(); ++i) {
    const long t0 = in.tick_tracenum[i - 1], t1 = in.tick_tracenum[i];
    if (t0 == t1) continue;
    if ((trace >= t0 && trace <= t1) || (trace <= t0 && trace >= t1))
      return c[i - 1] + double(trace - t0) / double(t1 - t0) * (c[i] - c[i - 1]);
  }
  return trace <= in.tick_tracenum[0] ? c[0] : c.back();
}

// The spline of `y` against the tick traces at the column traces.
int SplineAtColumns(const InfoStruct& in, const std::vector<double>& y, std::vector<double>& out) {
  // Interpolates over trace numbers, from the tick traces to each column's trace (ColumnTrace).
  // `out` must already hold num_cols values. The return is Spline's status, where 0 means success
  // and other values index SplineMsg.
  std::vector<double> x(in.tick_tracenum.begin(), in.tick_tracenum.end());
  std::vector<double> yy(y);
  std::vector<double> xi(size_t(in.num_cols));
  for (long c = 0; c < in.num_cols; ++c) xi[size_t(c)] = double(ColumnTrace(in, c));
  return Spline(int(x.size()), int(xi.size()), x.data(), yy.data(), xi.data(), out.data());
}

// Depth of each row below the surface in a single layer.
void FillRowDepths(InfoStruct& in) {
  // Works only for a single layer with a permittivity above 0; otherwise Vvals keep the zeros they
  // were allocated with. Rows count downwards as negative offsets from the surface (row r at −r ×
  // step), and the caller adds each column's surface elevation.
  if (in.num_layers != 1 || in.layer_rdp.empty() || !(in.layer_rdp[0] > 0.0)) return;
  const double step = in.ns_per_samp * kLightSpeed / (2.0 * std::sqrt(in.layer_rdp[0]));
  for (long r = 0; r < in.num_rows; ++r) in.Vvals[size_t(r)] = -double(r) * step;
}

}  // namespace

// The last column always shows last_trace, even when the stride would stop short of it. For first
// 0, last 10 and skip 2, the columns show traces 0, 3, 6, 9, 10.
long ColumnTrace(const InfoStruct& in, long col) {
  if (col >= in.num_cols - 1) return in.last_trace;
  return in.first_trace + col * (in.skip_traces + 1);
}

void ComputeImageSize(InfoStruct* InfoPtr) {
  InfoStruct& in = *InfoPtr;
  const long span = in.last_trace - in.first_trace;
  // For skip > 0 the strided columns are counted and one more is added for last_trace. With span
  // 10 and skip 2: (10 − 1) / 3 + 2 = 5, matching ColumnTrace. A span of 0 is forced to one
  // column.
  in.num_cols = in.skip_traces == 0 ? span + 1 : (span - 1) / (in.skip_traces + 1) + 2;
  if (span == 0) in.num_cols = 1;
  in.num_rows = in.last_samp - in.first_samp + 1;
}

// Status 1 means a mode without ticks and 2 means fewer than two ticks or short tick arrays.
// Status 3 means the trace selection misses the ticks' traces, 4 a window outside the tick
// coordinates, 5 a spline failure and 6 no memory. The caller indexes GetCoordRangesMsg with
// these.
int GetCoordRanges(InfoStruct* InfoPtr) {
  InfoStruct& in = *InfoPtr;
  if (in.coord_mode != kCoordDepth && in.coord_mode != kCoordRubberSheet) return 1;
  if (in.num_ticks < 2 || in.tick_tracenum.size() < size_t(in.num_ticks) ||
      in.tick_xyz.size() < size_t(in.num_ticks))
    return 2;
  const long first_tick = in.tick_tracenum.front(), last_tick = in.tick_tracenum[size_t(in.num_ticks) - 1];
  if (in.last_trace < std::min(first_tick, last_tick) || std::max(first_tick, last_tick) < in.first_trace)
    return 3;
  const std::vector<double> c = TickCoordinates(in);
  // In X mode equal start and stop are set to INVALID_VALUE before the defaults below are applied.
  if (in.horiz_mode == kHorizX && in.horiz_start == in.horiz_stop) in.horiz_start = in.horiz_stop = INVALID_VALUE;
  // An unset window end takes the user's left or right limit, else the first or last tick's
  // coordinate.
  if (!Given(in.horiz_start)) in.horiz_start = Given(in.left) ? in.left : c.front();
  if (!Given(in.horiz_stop)) in.horiz_stop = Given(in.right) ? in.right : c.back();
  const double lo = *std::min_element(c.begin(), c.end()), hi = *std::max_element(c.begin(), c.end());
  const double wlo = std::min(in.horiz_start, in.horiz_stop), whi = std::max(in.horiz_start, in.horiz_stop);
  // A window that touches no tick coordinate cannot be mapped to traces.
  if (whi < lo || wlo > hi) return 4;

  double start = in.horiz_start, stop = in.horiz_stop;
  // TraceAtCoordinate may pull each end onto the tick range, and the moved ends are kept as the
  // window.
  const long t_start = TraceAtCoordinate(in, c, start);
  const long t_stop = TraceAtCoordinate(in, c, stop);
  in.horiz_start = start;
  in.horiz_stop = stop;
  // Records which window end belongs to the lower trace, so clamping below corrects the right end.
  // If start 20 maps to trace 200 and stop 0 to trace 0, a clamp of trace 200 moves horiz_start.
  const bool start_first = t_start <= t_stop;
  in.first_trace = std::min(t_start, t_stop);
  in.last_trace = std::max(t_start, t_stop);
  // Trace numbers stay inside the file; the window end follows the trace.
  if (in.last_trace >= in.total_traces) {
    in.last_trace = in.total_traces - 1;
    (start_first ? in.horiz_stop : in.horiz_start) = CoordinateAtTrace(in, c, in.last_trace);
  }
  if (in.first_trace < 0) {
    in.first_trace = 0;
    (start_first ? in.horiz_start : in.horiz_stop) = CoordinateAtTrace(in, c, 0);
  }
  // Clamping can leave an empty selection when both ends lie beyond the file.
  if (in.first_trace > in.last_trace) return 3;

  // The image size follows the trace range the window selected.
  ComputeImageSize(InfoPtr);
  if (!AllocateCoordinates(in)) return 6;
  std::vector<double> elev(size_t(in.num_ticks));
  for (size_t i = 0; i < elev.size(); ++i) elev[i] = in.tick_xyz[i][2];
  // A failed elevation spline stops here, before Hvals or the rows are filled.
  int s = SplineAtColumns(in, elev, in.Zvals);
  if (s != 0) {
    std::printf("\nZvals: %s\n", SplineMsg[s]);
    FrameLog(ProgramFrame(), "Zvals: %s\n", SplineMsg[s]);
    return 5;
  }
  int result = 0;
  // A failed coordinate spline is reported, but the rows are still filled and status 5 is
  // returned.
  s = SplineAtColumns(in, c, in.Hvals);
  if (s != 0) {
    const char* label = in.horiz_mode == kHorizX ? "Hvals (X)" : in.horiz_mode == kHorizY ? "Hvals (Y)" : "Zvals (T)";
    std::printf("\n%s: %s\n", label, SplineMsg[s]);
    FrameLog(ProgramFrame(), "%s: %s\n", label, SplineMsg[s]);
    result = 5;
  }
  // Depth mode fills rows as depths (single layer only); rubber-sheet mode fills them as times.
  if (in.coord_mode == kCoordDepth)
    FillRowDepths(in);
  else
    FillRowTimes(in);
  return result;
}

// Every failure goes through `fail`, which frees the record with DeallocInfoStruct before
// returning. Statuses: 7–9, 14 and 15 from reading ticks, 10 for coordinate ranges, 11 for a bad
// layer model, 12 for an unknown mode, 14 for no memory, 17 for a missing sample interval or trace
// rate.
int GetTicksAndCoordinates(InfoStruct* InfoPtr) {
  InfoStruct& in = *InfoPtr;
  auto fail = [&](int status) {
    DeallocInfoStruct(InfoPtr);
    return status;
  };
  if (in.coord_mode == kCoordDepth || in.coord_mode == kCoordRubberSheet) {
    const int s = ReadTicks(in);
    if (s != 0) return fail(s);
  }
  // Outside depth mode the layer model is dropped, so later code sees no layers.
  if (in.coord_mode != kCoordDepth) {
    in.num_layers = 0;
    in.layer_rdp.clear();
    in.layer_mode.clear();
    in.layer_val.clear();
  }
  // Markers need tick traces. If ticks were not read for the coordinates, only the mark file is
  // read, and with no marks at all the markers are turned off.
  if (in.show_markers != 0 && in.num_ticks == 0) {
    if (!in.mrk_infilename.empty() && ReadMarks(in) != 0) return fail(7);
    if (in.num_ticks == 0) in.show_markers = 0;
  }
  // The selection.
  if (in.first_trace < 0 || in.first_trace >= in.total_traces) in.first_trace = 0;
  if (in.last_trace == 0 || in.last_trace < in.first_trace || in.last_trace >= in.total_traces)
    in.last_trace = in.total_traces - 1;
  if (in.first_samp < 0 || in.first_samp >= in.total_samps) in.first_samp = 0;
  if (in.last_samp == 0 || in.last_samp < in.first_samp || in.last_samp >= in.total_samps)
    in.last_samp = in.total_samps - 1;
  // With neither a total time nor a sample interval, rows can only be numbered, so the mode
  // becomes sample numbers.
  if (in.total_time <= 0.0 && in.ns_per_samp <= 0.0) in.coord_mode = kCoordSampleNumbers;

  // Stationary mode selects traces by time. Each time × rate is rounded to a trace: 2.34 s at 10
  // traces/s gives trunc(23.4 + 0.5) = 23. Both ends are clamped into the file, and the last is
  // clamped to no earlier than the first.
  if (in.coord_mode == kCoordStationary) {
    if (!Given(in.trace_per_sec) || !(in.trace_per_sec > 0.0) || !(in.ns_per_samp > 0.0)) return fail(17);
    if (!Given(in.first_trace_time)) in.first_trace_time = 0.0;
    if (!Given(in.last_trace_time) || !(in.last_trace_time > in.first_trace_time))
      in.last_trace_time = double(in.total_traces - 1) / in.trace_per_sec;
    const double first = std::trunc(in.first_trace_time * in.trace_per_sec + 0.5);
    const double last = std::trunc(in.last_trace_time * in.trace_per_sec + 0.5);
    // Times beyond the file select its last trace.
    const double end = double(in.total_traces - 1);
    in.first_trace = long(std::clamp(first, 0.0, end));
    in.last_trace = long(std::clamp(last, double(in.first_trace), end));
  }
  if (in.coord_mode == kCoordRawTraces || in.coord_mode == kCoordStationary ||
      in.coord_mode == kCoordRubberSheet) {
    if (!(in.ns_per_samp > 0.0)) return fail(17);
    if (!Given(in.first_samp_time)) in.first_samp_time = 0.0;
    if (!Given(in.last_samp_time) || !(in.last_samp_time > in.first_samp_time))
      in.last_samp_time = double(in.last_samp - in.first_samp) * in.ns_per_samp + in.first_samp_time;
  }
  if (in.coord_mode == kCoordDepth || in.coord_mode == kCoordRubberSheet) {
    if (in.coord_mode == kCoordDepth) {
      // Every layer needs a permittivity above 0 and a bottom mode.
      bool usable = in.num_layers >= 1 && in.layer_rdp.size() == size_t(in.num_layers) &&
                    in.layer_mode.size() == size_t(in.num_layers);
      for (int i = 0; usable && i < in.num_layers; ++i)
        usable = in.layer_rdp[size_t(i)] > 0.0 && in.layer_mode[size_t(i)] >= kLayerDepth &&
                 in.layer_mode[size_t(i)] <= kLayerInfinite;
      if (!usable) return fail(11);
    }
    const int s = GetCoordRanges(InfoPtr);
    // Any positive status, including 5 from the coordinate spline, is reported and turned into 10.
    if (s > 0) {
      ReportText(GetCoordRangesMsg[s]);
      return fail(10);
    }
    return 0;
  }
  if (in.coord_mode != kCoordRawTraces && in.coord_mode != kCoordStationary &&
      in.coord_mode != kCoordSampleNumbers)
    return fail(12);
  ComputeImageSize(InfoPtr);
  if (!AllocateCoordinates(in)) return fail(14);
  // Columns are placed by trace number, or in stationary mode by time. With first time 2 s, rate
  // 10 and skip 0, column 5 sits at 2.5 s. The last column, and any column past last_trace_time,
  // is held at last_trace_time.
  for (long c = 0; c < in.num_cols; ++c) {
    double h = double(ColumnTrace(in, c));
    if (in.coord_mode == kCoordStationary) {
      h = in.first_trace_time + double(c * (in.skip_traces + 1)) / in.trace_per_sec;
      if (c == in.num_cols - 1 || h > in.last_trace_time) h = std::min(h, in.last_trace_time);
    }
    in.Hvals[size_t(c)] = h;
  }
  FillRowTimes(in);
  return 0;
}

// ---------------------------------------------------------------- window limits
namespace {

// Bottom of a depth-mode window: the elevation the last shown sample reaches
// through the layer model, from the lowest surface elevation.
int DepthBottom(const InfoStruct& in, double& bottom) {
  // Zvals must be non-empty (GetDataLimits checks). The walk starts from the lowest surface so the
  // bottom covers every column.
  const double surface = *std::min_element(in.Zvals.begin(), in.Zvals.end());
  const int n = in.num_layers;
  // Each layer's own bottom elevation; the last layer has none.
  std::vector<double> own(size_t(n), -INFINITY);
  // The last layer keeps −inf whatever its mode. An earlier infinite layer also has no bottom, and
  // an unknown mode gives status 1.
  for (int i = 0; i + 1 < n; ++i) {
    const double v = in.layer_val[size_t(i)];
    switch (in.layer_mode[size_t(i)]) {
      case kLayerDepth: own[size_t(i)] = surface - v; break;
      case kLayerElevation: own[size_t(i)] = v; break;
      case kLayerInfinite: own[size_t(i)] = -INFINITY; break;
      default: return 1;
    }
  }
  double z = surface;
  long samp = in.first_samp;
  // A layer ends at the highest of its own bottom and every later finite bottom, so a later layer
  // reaching higher cuts it short. An unbounded layer takes all remaining samples at its own step.
  // Example: surface 100, a first-layer bottom at 99 and a step of 0.06 give 17 steps to 98.98
  // before the next layer's step applies.
  for (int i = 0; i < n && samp < in.last_samp; ++i) {
    double b = own[size_t(i)];
    const bool bounded = std::isfinite(b);
    if (bounded)
      for (int k = i + 1; k < n; ++k)
        if (std::isfinite(own[size_t(k)])) b = std::max(b, own[size_t(k)]);
    const double step = in.ns_per_samp * kLightSpeed / (2.0 * std::sqrt(in.layer_rdp[size_t(i)]));
    if (!bounded) {
      z -= double(in.last_samp - samp) * step;
      samp = in.last_samp;
      break;
    }
    while (b < z && samp < in.last_samp) {
      z -= step;
      ++samp;
    }
  }
  bottom = z;
  return 0;
}

}  // namespace

// Only limits not given are filled. Time modes put the last sample time at the bottom. Depth mode
// needs the window ends (else status 3) and takes the highest surface as top and DepthBottom as
// bottom (status 1 on an unknown layer mode). Status 2 means an unknown coordinate mode.
int GetDataLimits(InfoStruct* InfoPtr) {
  InfoStruct& in = *InfoPtr;
  switch (in.coord_mode) {
    case kCoordRawTraces:
      if (!Given(in.left)) in.left = double(in.first_trace);
      if (!Given(in.right)) in.right = double(in.last_trace);
      if (!Given(in.bottom)) in.bottom = in.last_samp_time;
      if (!Given(in.top)) in.top = in.first_samp_time;
      return 0;
    case kCoordDepth: {
      if (!Given(in.horiz_start) || !Given(in.horiz_stop)) return 3;
      if (!Given(in.left)) in.left = in.horiz_start;
      if (!Given(in.right)) in.right = in.horiz_stop;
      if (!Given(in.top) && !in.Zvals.empty()) in.top = *std::max_element(in.Zvals.begin(), in.Zvals.end());
      if (!Given(in.bottom) && !in.Zvals.empty()) {
        double b = 0.0;
        if (DepthBottom(in, b) != 0) return 1;
        in.bottom = b;
      }
      return 0;
    }
    case kCoordStationary:
      if (!Given(in.left)) in.left = in.first_trace_time;
      if (!Given(in.right)) in.right = in.last_trace_time;
      if (!Given(in.bottom)) in.bottom = in.last_samp_time;
      if (!Given(in.top)) in.top = in.first_samp_time;
      return 0;
    case kCoordRubberSheet:
      if (!Given(in.left)) in.left = in.horiz_start;
      if (!Given(in.right)) in.right = in.horiz_stop;
      if (!Given(in.bottom)) in.bottom = in.last_samp_time;
      if (!Given(in.top)) in.top = in.first_samp_time;
      return 0;
    case kCoordSampleNumbers:
      if (!Given(in.left)) in.left = double(in.first_trace);
      if (!Given(in.right)) in.right = double(in.last_trace);
      if (!Given(in.bottom)) in.bottom = double(in.last_samp);
      if (!Given(in.top)) in.top = double(in.first_samp);
      return 0;
    default: return 2;
  }
}
