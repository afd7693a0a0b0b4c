// Drawing one viewport of RADSCOPE's page: image, wiggles, hyperbola.
#include "radscope_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform.h"
#include "plotkit.h"
#include "radscope_enhance.h"

// Each message table is indexed by its function's returned status.
const char* const SetDataViewportMsg[3] = {
    "SetDataViewport(): No errors.",
    "SetDataViewport() ERROR: X1 == X2 or Y1 == Y2.",
    "SetDataViewport() ERROR: xmin == xmax or ymin == ymax.",
};
const char* const DisplayImage8Msg[5] = {
    "DisplayImage8(): No errors.",
    "DisplayImage8() ERROR: One or more positioning arrays are NULL.",
    "DisplayImage8() ERROR: Not able to allocate sufficient temporary storage.",
    "DisplayImage8() ERROR: Unrecognized coordinate mode.",
    "DisplayImage8() ERROR: Unrecognized layer model mode.",
};
const char* const DisplayWiggle8Msg[5] = {
    "DisplayWiggle8(): No errors.",
    "DisplayWiggle8() ERROR: One or more positioning arrays are NULL.",
    "DisplayWiggle8() ERROR: Not able to allocate sufficient temporary storage.",
    "DisplayWiggle8() ERROR: Unrecognized coordinate mode.",
    "DisplayWiggle8() ERROR: Unrecognized layer model mode.",
};
const char* const PlotSelectWiggles8Msg[5] = {
    "PlotSelectWiggles8(): No errors.",
    "PlotSelectWiggles8() ERROR: One or more positioning arrays are NULL.",
    "PlotSelectWiggles8() ERROR: Not able to allocate sufficient temporary storage.",
    "PlotSelectWiggles8() ERROR: Cannot plot wiggles for DISTANCE-DISTANCE mode.",
    "PlotSelectWiggles8() ERROR: Unrecognized layer model mode.",
};
const char* const PlotHyperbola8Msg[2] = {
    "PlotHyperbola8(): No errors.",
    "PlotHyperbola8() ERROR: Coordinate mode must be DISTANCE-TIME, mode 4.",
};

namespace {

// Speed of light (m/ns) for the two-way depth step.
constexpr double kLightSpeed = 0.2998;

// ---------------------------------------------------------------- page array
struct PageArray {
  // One block of cols × nrows bytes. `rows` holds a pointer to the start of each row in the block,
  // and `background` is the byte the block was filled with.
  std::vector<unsigned char> bytes;
  std::vector<unsigned char*> rows;
  int cols = 0;
  int nrows = 0;
  int background = 0;
};
// One array is shared by the whole program; while it is open, PLOTKIT's pk_array_8 points at its
// row table.
PageArray& Page() {
  static PageArray page;
  return page;
}

// PLOTKIT's array pointer and size are cleared along with the storage.
void FreePage() {
  PageArray& p = Page();
  p.bytes = {};
  p.rows = {};
  p.cols = p.nrows = 0;
  pk_array_8 = nullptr;
  pk_array_cols = pk_array_rows = 0;
}

// Pixel access inside the page array (y up); outside it nothing is stored
// and the background is read.
struct Canvas {
  unsigned char** rows = nullptr;
  int cols = 0, nrows = 0, background = 0;

  // Takes its rows from pk_array_8. With no array open, cols and nrows are 0, so every Put is
  // dropped and every Get returns the background.
  Canvas() {
    const PageArray& p = Page();
    rows = pk_array_8;
    cols = rows != nullptr ? p.cols : 0;
    nrows = rows != nullptr ? p.nrows : 0;
    background = p.background;
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < cols && y < nrows; }
  void Put(int x, int y, int c) const {
    // y counts up from the bottom. With nrows 480, y 0 is stored in row 479.
    if (Inside(x, y)) rows[nrows - 1 - y][x] = (unsigned char)c;
  }
  int Get(int x, int y) const { return Inside(x, y) ? rows[nrows - 1 - y][x] : background; }
};

// The drawing rectangle: the viewport's pixels clipped to the page array.
struct DrawRect {
  int x1, x2, y1, y2;
  bool InX(int x) const { return x >= x1 && x <= x2; }
  bool InY(int y) const { return y >= y1 && y <= y2; }
};

// The result is empty (x1 > x2 or y1 > y2) when the viewport lies off the array; callers test for
// this.
DrawRect ClampedRect(const ViewportPixels& vp, const Canvas& cv) {
  return {std::max(vp.px1, 0), std::min(vp.px2, cv.cols - 1), std::max(vp.py1, 0), std::min(vp.py2, cv.nrows - 1)};
}

bool BadColumn(const InfoStruct& info, long i) {
  // A num_bad of zero or less means no bad traces. Otherwise the column's trace is found by a
  // linear search of bad_traces.
  if (info.num_bad <= 0) return false;
  const long trace = info.first_trace + i * (info.skip_traces + 1);
  return std::find(info.bad_traces.begin(), info.bad_traces.end(), trace) != info.bad_traces.end();
}

// Fills the columns between prev_x and x, weighing the two columns by their
// distance and softening over a window of 2q + 1 rows.  The softening
// reads rows above and below, which may hold more (or less) than either
// column on the row itself: each value is kept within the range of the two
// columns on its row, so that a stretched image shows no darker or
// brighter column between two traces than the traces themselves.
void BlendColumns(const Canvas& cv, const DrawRect& r, int prev_x, int x, int row_a, int row_b) {
  // For columns a gap of n apart, q = n / 4 rows above and below are read and m = q + n. Column k
  // gets weight m − k from prev_x and k + q from x: for n = 8 (q = 2, m = 10), k = 1 weighs 9:3
  // and k = 7 weighs 3:9. Neighbour rows use weights reduced by l, which stay at least 1, and only
  // rows inside r are read.
  const int n = std::abs(x - prev_x);
  const int q = n / 4;
  const int m = q + n;
  const int lo = std::max(std::min(row_a, row_b), r.y1);
  const int hi = std::min(std::max(row_a, row_b), r.y2);
  const int dir = prev_x < x ? 1 : -1;
  for (int y = lo; y <= hi; ++y) {
    for (int k = 1; k < n; ++k) {
      const int wp = m - k, wc = k + q;
      long sum = long(cv.Get(prev_x, y)) * wp + long(cv.Get(x, y)) * wc;
      long wsum = wp + wc;
      for (int l = 1; l <= q; ++l) {
        const int wpl = wp - l, wcl = wc - l;
        if (y - l >= r.y1) {
          sum += long(cv.Get(prev_x, y - l)) * wpl + long(cv.Get(x, y - l)) * wcl;
          wsum += wpl + wcl;
        }
        if (y + l <= r.y2) {
          sum += long(cv.Get(prev_x, y + l)) * wpl + long(cv.Get(x, y + l)) * wcl;
          wsum += wpl + wcl;
        }
      }
      const int a = cv.Get(prev_x, y), b = cv.Get(x, y);
      cv.Put(prev_x + dir * k, y, std::clamp(int(sum / wsum), std::min(a, b), std::max(a, b)));
    }
  }
}

// Draws one sample at (x, y) and fills the rows back to prev_y with colours
// stepping from this sample's colour towards the previous one's.  `toward`
// is the direction from y to prev_y.
void DrawSample(const Canvas& cv, const DrawRect& r, int x, int y, int colour, bool fill, int prev_y, int toward) {
  // c0 is read back rather than taken from `colour`, so a sample outside the array steps from the
  // background.
  cv.Put(x, y, colour);
  if (!fill || std::abs(y - prev_y) <= 1 || !r.InY(prev_y)) return;
  // Rows between step linearly from this sample's colour towards the one at prev_y. Colour 20 at y
  // 10 and 100 at y 14 (n = 4, d = 80) fill rows 11–13 with 40, 60, 80.
  const int n = std::abs(y - prev_y);
  const int c0 = cv.Get(x, y);
  const int d = cv.Get(x, prev_y) - c0;
  for (int k = 1; k < n; ++k) cv.Put(x, y + toward * k, c0 + d * k / n);
}

// Expects Hvals and Vvals already converted to pixels (DisplayImage8). prev_x starts one pixel
// beside the first column on the side away from the second, so the first column has no gap to
// blend.
void DrawTimeLike(const InfoStruct& info, const ColourTable& table, const Canvas& cv, const DrawRect& r) {
  const std::vector<double>& H = info.Hvals;
  const std::vector<double>& V = info.Vvals;
  const long cols = info.num_cols, rows = info.num_rows;
  const bool down = info.bottom >= info.top;
  int prev_x = cols > 1 && H[0] < H[1] ? ClampToInt(H[0] - 1) : ClampToInt(H[0] + 1);
  if (cols == 1) prev_x = ClampToInt(H[0] - 1);
  // Pixel rows of the samples, worked out once for all columns.
  std::vector<int> row_of(static_cast<size_t>(rows));
  for (long j = 0; j < rows; ++j) row_of[size_t(j)] = ClampToInt(V[size_t(j)]);
  const int first_row = row_of[0], last_row = row_of[size_t(rows - 1)];
  for (long i = 0; i < cols; ++i) {
    if (BadColumn(info, i)) continue;
    const int x = ClampToInt(H[size_t(i)]);
    // A column landing on the pixel of the last drawn column is skipped, so the earlier column
    // wins that pixel.
    if (!r.InX(x) || x == prev_x) continue;
    // prev_y starts one pixel before the first sample's row so that row is not skipped as a
    // repeat.
    int prev_y = down ? ClampToInt(V[0] + 1) : ClampToInt(V[0] - 1);
    for (long j = 0; j < rows; ++j) {
      const int y = row_of[size_t(j)];
      if (!r.InY(y) || y == prev_y) continue;
      DrawSample(cv, r, x, y, table[info.image[j][i]], j > 0, prev_y, down ? 1 : -1);
      prev_y = y;
    }
    // A gap of more than one pixel is blended only when the previous column is inside the
    // rectangle.
    if (std::abs(x - prev_x) > 1 && r.InX(prev_x)) BlendColumns(cv, r, prev_x, x, first_row, last_row);
    prev_x = x;
  }
  if (info.show_markers == 0) return;
  // Tick-mark bars: stored straight into the array, from just inside the
  // first sample's row.
  const int colour = info.show_markers < 0 ? 255 : 0;
  // The sign of show_markers chooses colour 255 or 0, and its size the bar's length in pixels.
  const int length = std::abs(info.show_markers);
  const bool grow = V[0] < V[size_t(rows - 1)];
  for (long t = 0; t < info.num_ticks && size_t(t) < info.tick_tracenum.size(); ++t) {
    // A tick's trace is mapped to its column by the stride: first_trace 100, skip 1 and tick trace
    // 110 give column 5.
    long k = info.tick_tracenum[size_t(t)] - info.first_trace;
    if (info.skip_traces > 0) k /= info.skip_traces + 1;
    if (k < 0 || k >= cols) continue;
    const int x = ClampToInt(H[size_t(k)]);
    if (!r.InX(x)) continue;
    int y = ClampToInt(V[0]);
    // The bar starts one pixel past the first sample's row, on the side the samples go.
    for (int n = 0; n < length; ++n) {
      y += grow ? 1 : -1;
      if (!r.InY(y)) continue;
      // The bar is at least one pixel wide and widens to the right.
      for (int w = 0; w < std::max(info.show_marker_width, 1); ++w)
        if (r.InX(x + w)) cv.Put(x + w, y, colour);
    }
  }
}

// Out of range, a layer's value is INVALID_VALUE, its permittivity 1 and its mode 0 (which
// LayerEnds refuses).
double LayerVal(const InfoStruct& info, int l) {
  return size_t(l) < info.layer_val.size() ? info.layer_val[size_t(l)] : INVALID_VALUE;
}
double LayerStep(const InfoStruct& info, int l) {
  const double rdp = size_t(l) < info.layer_rdp.size() ? info.layer_rdp[size_t(l)] : 1.0;
  return info.ns_per_samp * kLightSpeed / (2 * std::sqrt(rdp));
}
int LayerMode(const InfoStruct& info, int l) {
  return size_t(l) < info.layer_mode.size() ? info.layer_mode[size_t(l)] : 0;
}

// Bottom elevation of each layer under column i (-inf for a layer without
// bottom) and the end of each layer: the highest of its own bottom and the
// bottoms after it.  False for an unknown layer mode.
bool LayerEnds(const InfoStruct& info, long i, std::vector<double>& end) {
  const int n = info.num_layers;
  const double none = -std::numeric_limits<double>::infinity();
  end.assign(size_t(n), none);
  for (int l = 0; l < n; ++l) {
    switch (LayerMode(info, l)) {
      case kLayerDepth: end[size_t(l)] = info.Zvals[size_t(i)] - LayerVal(info, l); break;
      case kLayerElevation: end[size_t(l)] = LayerVal(info, l); break;
      case kLayerInfinite: break;
      default: return false;
    }
  }
  for (int l = n - 2; l >= 0; --l) end[size_t(l)] = std::max(end[size_t(l)], end[size_t(l + 1)]);
  return true;
}

// Hvals are pixels here but the rows are not: each sample's pixel row is worked out from its
// elevation with the viewport's scale ky. Returns 4 on an unknown layer mode.
int DrawDepth(const InfoStruct& info, const ColourTable& table, const Canvas& cv, const DrawRect& r,
              const ViewportPixels& vp) {
  const std::vector<double>& H = info.Hvals;
  const long cols = info.num_cols, rows = info.num_rows;
  const bool down = info.bottom >= info.top;
  const int toward = down ? -1 : 1;
  int prev_x = cols > 1 && H[0] < H[1] ? ClampToInt(H[0] - 1) : ClampToInt(H[0] + 1);
  if (cols == 1) prev_x = ClampToInt(H[0] - 1);
  auto row_of = [&](double e) { return ClampToInt(vp.py1 + (e - info.bottom) * vp.ky); };
  std::vector<double> end;
  for (long i = 0; i < cols; ++i) {
    if (BadColumn(info, i)) continue;
    const int x = ClampToInt(H[size_t(i)]);
    if (!r.InX(x) || x == prev_x) continue;
    const int sr = row_of(info.Zvals[size_t(i)]);
    // prev_y starts one pixel on the far side of the surface row so the first sample is drawn.
    int prev_y = down ? sr - 1 : sr + 1;
    int last_y = sr;
    if (info.num_layers <= 1) {
      for (long j = 0; j < rows; ++j) {
        // With a single layer, Vvals hold negative depth offsets that are scaled by ky from the
        // surface row.
        const int y = ClampToInt(sr + info.Vvals[size_t(j)] * vp.ky);
        last_y = y;
        if (!r.InY(y) || y == prev_y) continue;
        DrawSample(cv, r, x, y, table[info.image[j][i]], j > 0, prev_y, toward);
        prev_y = y;
      }
    } else {
      if (!LayerEnds(info, i, end)) return 4;
      double e = info.Zvals[size_t(i)];
      long s_index = 0;
      for (int l = 0; l < info.num_layers; ++l) {
        const double s = LayerStep(info, l);
        const bool infinite = LayerMode(info, l) == kLayerInfinite;
        // Samples continue down through the layers, one step of each layer's own size, until the
        // elevation reaches the layer's end. An infinite layer takes every remaining row, and
        // s_index carries over from one layer to the next.
        while ((infinite || e > end[size_t(l)]) && s_index < rows) {
          const int y = row_of(e);
          last_y = y;
          if (r.InY(y) && y != prev_y) {
            DrawSample(cv, r, x, y, table[info.image[s_index][i]], s_index > 0, prev_y, toward);
            prev_y = y;
          }
          ++s_index;
          e -= s;
          if (!(s > 0)) break;  // a step of nothing would never end the layer
        }
      }
    }
    // The blend covers the rows from the surface to the deepest row of this column.
    if (std::abs(x - prev_x) > 1 && r.InX(prev_x)) BlendColumns(cv, r, prev_x, x, sr, last_y);
    prev_x = x;
  }
  return 0;
}

// True when the record's arrays fit its image size.
bool PositionsUsable(const InfoStruct& info) {
  // Depth mode needs Zvals for every column. It needs Vvals only with a single layer, since more
  // layers are walked from the model.
  if (info.Hvals.empty() || (info.Vvals.empty() && info.Zvals.empty())) return false;
  if (info.num_cols <= 0 || info.num_rows <= 0) return false;
  if (info.image.num_cols != info.num_cols || info.image.num_rows != info.num_rows) return false;
  if (info.Hvals.size() < size_t(info.num_cols)) return false;
  if (info.coord_mode == kCoordDepth) {
    if (info.Zvals.size() < size_t(info.num_cols)) return false;
    if (info.num_layers <= 1 && info.Vvals.size() < size_t(info.num_rows)) return false;
  } else if (info.Vvals.size() < size_t(info.num_rows)) {
    return false;
  }
  return true;
}

bool TimeLikeMode(int mode) {
  return mode == kCoordRawTraces || mode == kCoordStationary || mode == kCoordRubberSheet ||
         mode == kCoordSampleNumbers;
}

// ---------------------------------------------------------------- wiggles
struct WiggleGeometry {
  // w is the full swing of a wiggle in window x units (wiggle_width percent of the window's
  // width), and cw is the swing it is clipped to. dy is the window height of one pixel row, used
  // as the spacing between hatch lines.
  double w = 0, cw = 0, dy = 0;
  double ylo = 0, yhi = 0;  // the window's y range; hatch lines outside it are not drawn
  bool fill_neg = false, fill_pos = false;
  void SetWindow(const InfoStruct& info) {
    ylo = std::min(info.bottom, info.top);
    yhi = std::max(info.bottom, info.top);
  }
};

// The bounds may come in either order.
double Clamp(double x, double lo, double hi) { return std::min(std::max(x, std::min(lo, hi)), std::max(lo, hi)); }

// Most hatch lines one segment gets.
constexpr long kMaxHatchLines = 100000;

// Counts the hatch lines drawn over every call.
long hatch_lines_drawn = 0;

// One segment of a wiggle, from (x0, y0) to (x1, y1), with the hatch of its
// chosen half towards the trace position tx.  The hatch keeps its rows at
// ya + k × dy but visits only those inside the window.
void WiggleSegment(double x0, double y0, double x1, double y1, double tx, const WiggleGeometry& g) {
  plot(x0, y0, -2);
  plot(x1, y1, -1);
  // The side of the hatch is chosen by the segment's end point alone.
  const bool neg = g.fill_neg && x1 < tx;
  const bool pos = g.fill_pos && x1 > tx;
  if (!neg && !pos) return;
  if (y0 == y1 || !(g.dy > 0) || !std::isfinite(g.dy)) return;
  // The ends are ordered so that ya is the lower one.
  const double xa = y0 < y1 ? x0 : x1, ya = std::min(y0, y1);
  const double xb = y0 < y1 ? x1 : x0, yb = std::max(y0, y1);
  const double lo = std::max(ya, g.ylo), hi = std::min(yb, g.yhi);
  if (!(lo <= hi)) return;
  // The hatch rows stay on the grid from ya, starting at the first one at or above the window's
  // bottom: ya 0, dy 0.3 and lo 1.0 give first = 4, at y 1.2.
  const double first = std::ceil((lo - ya) / g.dy);
  if (!std::isfinite(first)) return;
  for (long n = 0; n < kMaxHatchLines; ++n) {
    const double yy = ya + (first + double(n)) * g.dy;
    if (yy > hi) break;
    const double xx = xa + (yy - ya) / (yb - ya) * (xb - xa);
    // Where a segment crosses the trace position, only the part on the chosen side is hatched.
    if ((neg && xx < tx) || (pos && xx > tx)) {
      plot(xx, yy, -2);
      plot(tx, yy, -1);
      ++hatch_lines_drawn;
    }
  }
}

void SetDataFrame(const InfoStruct& info) {
  viewport(info.vx1, info.vx2, info.vy1, info.vy2);
  window(info.left, info.right, info.bottom, info.top);
  clip();
}

}  // namespace

long HatchLinesDrawn() { return hatch_lines_drawn; }

// ---------------------------------------------------------------- page array
double PagePixelsPerUnit() { return std::min(pk_max_x, pk_max_y) / 100.0; }
int PageArrayCols() { return Page().cols; }
int PageArrayRows() { return Page().nrows; }
int PageBackground() { return Page().background; }

// The array is the screen's height and may be narrower than the screen. pk_max_x and pk_max_y come
// from the screen's size, so page units map to the same pixels as on the screen. Every byte starts
// as the background.
bool OpenPageArray(int cols, int rows, int background, int page_cols, int page_rows) {
  FreePage();
  if (cols <= 0 || rows <= 0) return false;
  const uint64_t bytes = uint64_t(cols) * uint64_t(rows);
  if (!MemoryAvailableFor(bytes)) return false;
  PageArray& p = Page();
  try {
    p.bytes.assign(size_t(bytes), (unsigned char)background);
    p.rows.resize(size_t(rows));
  } catch (const std::bad_alloc&) {
    FreePage();
    return false;
  }
  // The row table points into the single block, so FreePage must drop both together.
  for (int r = 0; r < rows; ++r) p.rows[size_t(r)] = p.bytes.data() + size_t(r) * size_t(cols);
  p.cols = cols;
  p.nrows = rows;
  p.background = background;
  pk_array_8 = p.rows.data();
  pk_array_cols = cols;
  pk_array_rows = rows;
  // The page scale is the screen's; the array may be narrower.
  pk_max_x = (page_cols > 0 ? page_cols : cols) - 1;
  pk_max_y = (page_rows > 0 ? page_rows : rows) - 1;
  pk_max_color = 255;
  if (!DebugMode()) init_graphics(0, "ARRAY");
  return true;
}

// The CRT is opened only to read its size, then closed. Portrait keeps the height and takes three
// quarters of it as the width (768 rows give 576 columns). array_flag 1 gives a background of 255,
// otherwise 0; the result is 0 when the array opens and 1 otherwise.
int InitGraphicsARRAY(int array_flag, int video_mode, int portrait, int* vcols, int* vrows) {
  if (DebugMode()) {
    std::printf("\nInitGraphicsARRAY(): vmode = %d Press a key (screen will clear) ..", video_mode);
    DebugPause();
  }
  init_graphics(video_mode, "CRT");
  const int screen_cols = pk_max_x + 1, screen_rows = pk_max_y + 1;
  close_graphics();
  int cols = screen_cols;
  const int rows = screen_rows;
  if (portrait) cols = int(rows * 0.75);
  if (DebugMode()) std::printf("\tvcols = %d  vrows = %d\n", cols, rows);
  *vcols = cols;
  *vrows = rows;
  return OpenPageArray(cols, rows, array_flag == 1 ? 255 : 0, screen_cols, screen_rows) ? 0 : 1;
}

void TerminateGraphicsARRAY(int /*vrows*/) {
  if (DebugMode()) std::printf("TerminateGraphicsARRAY() called.");
  else close_graphics();
  FreePage();
  if (DebugMode()) std::printf("freed pk_array_8");
}

// ---------------------------------------------------------------- viewports
int SetDataViewport(int vcols, int vrows, double vert_exag, double left, double right, double bottom, double top,
                    double* vx1, double* vx2, double* vy1, double* vy2) {
  // Status 1 means a degenerate viewport and 2 a degenerate window; a vertical exaggeration of 0
  // or below counts as 1.
  if (*vx1 == *vx2 || *vy1 == *vy2) return 1;
  if (left == right || bottom == top) return 2;
  if (vert_exag <= 0) vert_exag = 1.0;
  const double dx = std::fabs(right - left), dy = std::fabs(top - bottom);
  const double cx = (*vx1 + *vx2) / 2, cy = (*vy1 + *vy2) / 2;
  // The viewport shrinks about its centre to the data's shape. A viewport of 0–100 × 0–50 with 10
  // × 10 data (ratio 1 ≤ 2) keeps its height and gets half-width 50 / 10 × 10 / 2 = 25, so x runs
  // from 25 to 75.
  if (dx / (dy * vert_exag) <= (*vx2 - *vx1) / (*vy2 - *vy1)) {
    const double half = std::fabs(*vy2 - *vy1) / (dy * vert_exag) * dx / 2;
    *vx1 = cx - half;
    *vx2 = cx + half;
  } else {
    const double half = std::fabs(*vx2 - *vx1) / dx * dy * vert_exag / 2;
    *vy1 = cy - half;
    *vy2 = cy + half;
  }
  if (!DebugMode()) {
    viewport(*vx1, *vx2, *vy1, *vy2);
    window(left, right, bottom, top);
    clip();
  } else {
    std::printf("SetDataViewport():\nxmin=%g xmax=%g ymin=%g ymax=%g\n", left, right, bottom, top);
    std::printf("X1=%g  X2=%g  Y1=%g  Y2=%g\n", *vx1, *vx2, *vy1, *vy2);
    std::printf("vcols=%d  vrows=%d\n", vcols, vrows);
    DebugPause();
  }
  return 0;
}

ViewportPixels ViewportPixelRect(int vcols, int vrows, double vx1, double vx2, double vy1, double vy2, double left,
                                 double right, double bottom, double top) {
  // The page is 100 × vcols / vrows units wide and 100 high, and each unit is scaled to its share
  // of vcols − 1 or vrows − 1 pixels. kx and ky are pixels per window unit, negative when the
  // window runs backwards.
  ViewportPixels p;
  const double ratio = double(vcols) / double(vrows);
  p.px1 = ClampToInt(vx1 / (ratio * 100) * (vcols - 1));
  p.px2 = ClampToInt(vx2 / (ratio * 100) * (vcols - 1));
  p.py1 = ClampToInt(vy1 / 100 * (vrows - 1));
  p.py2 = ClampToInt(vy2 / 100 * (vrows - 1));
  p.kx = (p.px2 - p.px1) / (right - left);
  p.ky = (p.py2 - p.py1) / (top - bottom);
  return p;
}

// ---------------------------------------------------------------- image
int DisplayImage8(int vcols, int vrows, InfoStruct* InfoPtr) {
  InfoStruct& info = *InfoPtr;
  if (!PositionsUsable(info)) return 1;
  ColourTable table{};
  const ViewportPixels vp =
      ViewportPixelRect(vcols, vrows, info.vx1, info.vx2, info.vy1, info.vy2, info.left, info.right, info.bottom, info.top);
  if (DebugMode()) {
    std::printf("DisplayImage8():\n\tvcols=%d vrows=%d ratio=%g\n", vcols, vrows, double(vcols) / vrows);
    std::printf("\tPX1=%d PX2=%d PY1=%d PY2=%d\n", vp.px1, vp.px2, vp.py1, vp.py2);
    std::printf("\tVX1=%g VX2=%g VY1=%g VY2=%g\n", info.vx1, info.vx2, info.vy1, info.vy2);
    std::printf("\tpix_per_winX=%g  pix_per_winY=%g\n", vp.kx, vp.ky);
    DebugPause();
  }
  // Hvals, the pixel column of each selected wiggle, and Vvals (in time-like modes) are turned
  // into pixels in place. Every later reader of the record sees pixels, and the conversion happens
  // before an unknown mode is refused.
  for (double& h : info.Hvals) h = vp.px1 + (h - info.left) * vp.kx;
  for (auto& w : info.wiggle_traceval) w[1] = vp.px1 + (w[0] - info.left) * vp.kx;
  if (TimeLikeMode(info.coord_mode)) {
    for (double& v : info.Vvals) v = vp.py1 + (v - info.bottom) * vp.ky;
  } else if (info.coord_mode != kCoordDepth) {
    return 3;
  }
  EnhanceViewportImage(InfoPtr, table);
  if (DebugMode()) {
    std::printf("Debug mode: no plot_pixel() etc.");
    return 0;
  }
  const Canvas cv;
  // With no page array open there is nothing to draw into, and the status is still 0.
  if (cv.rows == nullptr) return 0;
  const DrawRect r = ClampedRect(vp, cv);
  if (r.x1 > r.x2 || r.y1 > r.y2) return 0;  // the viewport lies off the page
  // The frame drawn round the viewport has its right edge where PLOTKIT's
  // scale puts it (the page's pixels per unit, from the screen the page
  // was sized on, in portrait as in landscape), which may be one column
  // left of px2: the columns right of it keep what they held (the image is
  // drawn whole, so the columns it blends towards its last one are as they
  // were).
  const int frame_right = std::max(ClampToInt(std::trunc(info.vx2 * PagePixelsPerUnit())), r.x1 - 1);
  std::vector<unsigned char> beyond;
  for (int x = frame_right + 1; x <= r.x2; ++x)
    for (int y = r.y1; y <= r.y2; ++y) beyond.push_back((unsigned char)cv.Get(x, y));
  auto restore_beyond = [&] {
    size_t i = 0;
    for (int x = frame_right + 1; x <= r.x2; ++x)
      for (int y = r.y1; y <= r.y2; ++y) cv.Put(x, y, beyond[i++]);
  };
  if (info.coord_mode == kCoordDepth) {
    const int status = DrawDepth(info, table, cv, r, vp);
    restore_beyond();
    return status;
  }
  DrawTimeLike(info, table, cv, r);
  restore_beyond();
  return 0;
}

// ---------------------------------------------------------------- wiggles
int DisplayWiggle8(int vrows, InfoStruct* InfoPtr) {
  InfoStruct& info = *InfoPtr;
  if (!PositionsUsable(info)) return 1;
  if (!TimeLikeMode(info.coord_mode) && info.coord_mode != kCoordDepth) return 3;
  ColourTable table{};
  EnhanceViewportImage(InfoPtr, table);
  WiggleGeometry g;
  g.w = info.wiggle_width / 100 * (info.right - info.left);
  g.cw = info.wiggle_clip / 100 * g.w;
  // One pixel row of the viewport in window units: a height of 100 over 767 rows in a viewport
  // half the page high gives about 0.261.
  g.dy = std::fabs((info.top - info.bottom) / (vrows - 1) / ((info.vy2 - info.vy1) / 100));
  g.fill_neg = info.wiggle_fill < 0;
  g.fill_pos = info.wiggle_fill > 0;
  g.SetWindow(info);
  if (DebugMode()) {
    std::printf("DisplayWiggle8() in debug mode: no plot() etc.");
    std::printf("x_width = %g  clip_width = %g\n", g.w, g.cw);
    return 0;
  }
  SetDataFrame(info);
  pen(info.wiggle_color);
  linetype(0);
  const bool depth = info.coord_mode == kCoordDepth;
  std::vector<double> end;
  for (long i = 0; i < info.num_cols; ++i) {
    if (BadColumn(info, i)) continue;
    const double tx = info.Hvals[size_t(i)];
    const double base = tx - g.w / 2, lo = tx - g.cw / 2, hi = tx + g.cw / 2;
    // A table value of 0 puts the sample at the left edge of the swing and 255 at the right edge;
    // the result is clamped to the clipped swing.
    auto x_of = [&](long j) { return Clamp(base + table[info.image[j][i]] * g.w / 255, lo, hi); };
    if (depth && info.num_layers > 1) {
      if (!LayerEnds(info, i, end)) return 4;
      double e = info.Zvals[size_t(i)];
      long r = 0;
      for (int l = 0; l < info.num_layers && r < info.num_rows; ++l) {
        const double s = LayerStep(info, l);
        const bool infinite = LayerMode(info, l) == kLayerInfinite;
        // Each layer's trace starts at the elevation reached so far; later samples step down by
        // the layer's own step until its end.
        double px = x_of(r), py = e;
        e -= s;
        ++r;
        while ((infinite || e > end[size_t(l)]) && r < info.num_rows) {
          const double x = x_of(r);
          WiggleSegment(px, py, x, e, tx, g);
          px = x;
          py = e;
          ++r;
          e -= s;
          if (!(s > 0)) break;
        }
      }
      continue;
    }
    // Single-layer depth offsets are added to the column's surface; time-like modes add nothing.
    const double z = depth ? info.Zvals[size_t(i)] : 0.0;
    double px = x_of(0), py = info.Vvals[0] + z;
    for (long j = 1; j < info.num_rows; ++j) {
      const double x = x_of(j), y = info.Vvals[size_t(j)] + z;
      WiggleSegment(px, py, x, y, tx, g);
      px = x;
      py = y;
    }
  }
  unclip();
  return 0;
}

// Amplitudes are read back from the page array. The pixel column is the second value of each
// wiggle_traceval entry and the pixel rows are Vvals, both as DisplayImage8 converts them. Returns
// 1 with no selected wiggles or rows, and 3 in depth mode.
int PlotSelectWiggles8(int vrows, InfoStruct* InfoPtr) {
  InfoStruct& info = *InfoPtr;
  if (info.wiggle_traceval.empty()) return 1;
  if (info.coord_mode == kCoordDepth) return 3;
  if (info.Vvals.size() < size_t(info.num_rows) || info.num_rows <= 0) return 1;
  std::vector<unsigned char> buffer(size_t(info.num_rows));
  const double Y1 = (vrows - 1) * info.vy1 / 100, Y2 = (vrows - 1) * info.vy2 / 100;
  WiggleGeometry g;
  g.w = info.wiggle_width / 100 * (info.right - info.left);
  g.cw = info.wiggle_clip / 100 * g.w;
  g.dy = std::fabs((info.top - info.bottom) / (Y2 - Y1));
  g.fill_neg = info.wiggle_fill < 0;
  g.fill_pos = info.wiggle_fill > 0;
  g.SetWindow(info);
  if (DebugMode()) {
    std::printf("PlotSelectWiggles8() in debug mode: no plot() etc.");
    std::printf("wiggle_width=%g x_width=%g  clip_width=%g  dy=%g\n", info.wiggle_width, g.w, g.cw, g.dy);
    DebugPause();
    return 0;
  }
  if (!(Y2 > Y1)) return 0;
  SetDataFrame(info);
  pen(info.wiggle_color);
  linetype(0);
  const Canvas cv;
  // At most num_wiggles entries are drawn, and never more than are listed.
  const size_t count = std::min(info.wiggle_traceval.size(), size_t(std::max(info.num_wiggles, 0)));
  for (size_t e = 0; e < count; ++e) {
    const double tx = info.wiggle_traceval[e][0];
    const double base = tx - g.w / 2, lo = tx - g.cw / 2, hi = tx + g.cw / 2;
    const int px = ClampToInt(info.wiggle_traceval[e][1] + 0.5);
    for (long j = 0; j < info.num_rows; ++j)
      buffer[size_t(j)] = (unsigned char)cv.Get(px, ClampToInt(info.Vvals[size_t(j)] + 0.5));
    bool have = false;
    double prev_x = 0, prev_y = 0;
    for (long j = 0; j < info.num_rows; ++j) {
      // The swing is measured from `brightness`: a pixel equal to it sits at the left edge of the
      // swing.
      const double x = Clamp(base + (buffer[size_t(j)] - info.brightness) / 255.0 * g.w, lo, hi);
      // The rounded pixel row is mapped back into window units between the viewport's pixel rows
      // Y1 and Y2.
      const double y = (ClampToInt(info.Vvals[size_t(j)] + 0.5) - Y1) / (Y2 - Y1) * (info.top - info.bottom) + info.bottom;
      if (!have) {
        have = true;
      } else {
        // A sample on the same pixel row as the last point drawn is passed over, and that last
        // point stays the segment's start.
        if (std::fabs(y - prev_y) < 0.001) continue;
        WiggleSegment(prev_x, prev_y, x, y, tx, g);
      }
      prev_x = x;
      prev_y = y;
    }
  }
  unclip();
  return 0;
}

// ---------------------------------------------------------------- hyperbola
double HyperbolaTime(const InfoStruct& info, double x) {
  const double a = info.ant_sep / 2;
  const double d1 = std::hypot(info.obj_loc - (x - a), info.obj_depth) - info.obj_radius;
  const double d2 = std::hypot(info.obj_loc - (x + a), info.obj_depth) - info.obj_radius;
  return (d1 + d2) / info.hyp_vel;
}

int PlotHyperbola8(InfoStruct* InfoPtr) {
  const InfoStruct& info = *InfoPtr;
  if (info.coord_mode != kCoordRubberSheet) return 1;
  if (DebugMode()) return 0;
  SetDataFrame(info);
  pen(info.hyp_color);
  linetype(0);
  // A cross marks the apex at time 2 × depth / velocity. Its horizontal arm spans a twentieth of
  // the window's width each way, and its vertical arm spans the time that distance takes at
  // hyp_vel.
  const double h = (info.right - info.left) / 20;
  const double t0 = 2 * info.obj_depth / info.hyp_vel;
  const double dt = h / info.hyp_vel;
  plot(info.obj_loc - h, t0, -2);
  plot(info.obj_loc + h, t0, -1);
  plot(info.obj_loc, t0 - dt, -2);
  plot(info.obj_loc, t0 + dt, -1);
  // The curve is drawn with kHyperbolaPoints points spaced evenly from horiz_start to horiz_stop.
  const double step = (info.horiz_stop - info.horiz_start) / (kHyperbolaPoints - 1);
  plot(info.horiz_start, HyperbolaTime(info, info.horiz_start), -2);
  for (int k = 1; k < kHyperbolaPoints; ++k) {
    const double x = info.horiz_start + k * step;
    plot(x, HyperbolaTime(info, x), -1);
  }
  unclip();
  return 0;
}
