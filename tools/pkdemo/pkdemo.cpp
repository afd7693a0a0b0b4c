// pkdemo: draws PLOTKIT's test page and its text page on a screen mode of
// the virtual adapter (saved as PPM pictures of the screen), as EPS and as
// HP-GL.  With --screen it shows the test page instead: in a window on a
// desktop, or headless (GPR_SCREENSHOT then writes it as PNG files), naming
// each key until Esc or the end of input.
//
// Usage: pkdemo [--mode=N] OUTDIR
//        pkdemo [--mode=N] --screen
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform.h"
#include "plotkit.h"
#include "text_scan.h"
#include "vdev.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A synthetic radargram: dipping layers and a diffraction hyperbola, as
// 8-bit grey indexes (128 = zero amplitude).
std::vector<unsigned char> Radargram(int traces, int samples) {
  std::vector<unsigned char> img(size_t(traces) * size_t(samples));
  for (int s = 0; s < samples; ++s)
    for (int t = 0; t < traces; ++t) {
      double a = 0;
      const double layers[3] = {0.15 * samples + 0.05 * t, 0.45 * samples - 0.03 * t, 0.7 * samples};
      for (double depth : layers) a += std::exp(-std::pow((s - depth) / 2.5, 2)) * std::cos((s - depth) * 0.9);
      const double dx = t - traces * 0.6, apex = samples * 0.35;
      const double hyper = std::sqrt(apex * apex + 4 * dx * dx);
      a += 0.8 * std::exp(-std::pow((s - hyper) / 2.0, 2)) * std::cos((s - hyper) * 0.9);
      a += 0.7 * std::exp(-s / (samples * 0.05)) * std::cos(s * 0.8);  // direct wave
      img[size_t(s) * size_t(traces) + size_t(t)] = (unsigned char)std::lround(std::clamp(128 + 100 * a, 16.0, 255.0));
    }
  return img;
}

// True while the page goes to an EPS or HP-GL file: paper, which carries
// none of the screen's images.
bool OnPaper() { return pk_fp != nullptr; }

// A drawing colour: in EPS (drawn in the palette's colours on white) the
// light colours 9..14 of the 16 drawing colours are drawn in their dark
// twins 1..6 and white (15) in black, so that lines and text print dark.
// A plotter's pens are its own: HP-GL keeps the numbers.
void DemoPen(int n) {
  const bool eps = OnPaper() && pk_postscript == 1;
  pen(eps && n >= 9 && n <= 15 ? (n == 15 ? 0 : n - 8) : n);
}

// The box label(x, y, text) takes with the settings in force.
struct LabelBox {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
LabelBox Extent(double x, double y, const char* text) {
  double b[4];
  label_extent(x, y, text, b);
  return {b[0], b[1], b[2], b[3]};
}

// `text`, or `short_text` where `text` written from x would pass `right`.
const char* TextThatFits(double x, double right, const char* text, const char* short_text) {
  return Extent(x, 0, text).x1 <= right ? text : short_text;
}

// What the page is drawn on now, as the console names it.
const char* DeviceName() {
  if (!OnPaper()) return "the screen";
  return pk_postscript == 1 ? "the EPS page" : "the HP-GL page";
}

// Draws `text` at (x, y) through PLOTKIT's placement rule: where it meets
// nothing (no text, frame or radargram, and on the screen or page) it is
// drawn as label() draws it; otherwise it moves to the nearest free place,
// is set smaller, or is left out, and one line on the console names it
// and says why.  Returns what was drawn.
PkPlacedText PlaceDemoText(double x, double y, const char* text) {
  PkPlacedText placed{};
  const double asked = pk_csize;
  pk_place_label(x, y, text, nullptr, &placed);
  const char* met = placed.met[0] != '\0' ? placed.met : "other text";
  switch (placed.status) {
    case PK_MOVED:
      std::printf("Text \"%s\" moved on %s: at its place it meets %s.\n", text, DeviceName(), met);
      break;
    case PK_SHRUNK:
      std::printf("Text \"%s\" drawn at %.0f %% of its size on %s: at its size it meets %s.\n", text,
                  100 * placed.size / asked, DeviceName(), met);
      break;
    case PK_LEFT_OUT:
      std::printf("Text \"%s\" left out on %s: it meets %s, and no free place is left for it down to %s.\n", text,
                  DeviceName(), met, OnPaper() ? "half its size" : "the smallest legible size");
      break;
    default:
      break;
  }
  return placed;
}

// Writes one line of a column of upright lines at x: at `y` or, where the
// line above comes down that far, under it by `spacing` times the line's
// own height.  `*below` is the lowest point of the lines so far and
// becomes this line's.  Returns the line's box; with `draw` false the
// line is only placed, not drawn.
LabelBox ColumnLine(double x, double y, const char* text, double spacing, double* below, bool draw = true) {
  LabelBox b = Extent(x, 0, text);
  y = std::min(y, *below - spacing * (b.y1 - b.y0) - b.y1);
  if (draw) {
    const PkPlacedText placed = PlaceDemoText(x, y, text);
    if (placed.status == PK_LEFT_OUT) return {x, x, y, y};
    if (placed.status != PK_PLACED) {
      // The next line goes under this one where the rule put it.
      const double keep = pk_csize;
      pk_csize = placed.size;
      b = Extent(placed.x, 0, text);
      pk_csize = keep;
      y = placed.y;
    }
  }
  *below = y + b.y0;
  return {b.x0, b.x1, y + b.y0, y + b.y1};
}

// A small cross on the point (x, y), `r` user units each way.
void MarkPoint(double x, double y, double r) {
  plot(x - r, y, -2);
  plot(x + r, y, -1);
  plot(x, y - r, -2);
  plot(x, y + r, -1);
}

// The test page: line types, clipping, shapes, the palette, a radargram
// (on the screen) and a few labels in each font.
void DrawTestPage() {
  const double aspect = (pk_max_x + 1.0) / (pk_max_y + 1.0);
  const double right = 100 * aspect;
  viewport(0, right, 0, 100);
  window(0, 100, 0, 100);
  DemoPen(15);
  frame();

  // Line types 0-7.
  viewport(3 * aspect, 45 * aspect, 55, 97);
  window(0, 1, -0.5, 7.5);
  for (int n = 0; n < 8; ++n) {
    DemoPen(9 + n % 6);
    linetype(n);
    plot(0.05, 7 - n, -2);
    plot(0.95, 7 - n, -1);
  }
  linetype(0);

  // Crossing lines clipped to a framed viewport.
  viewport(50 * aspect, 70 * aspect, 70, 95);
  window(0, 1, 0, 1);
  DemoPen(7);
  frame();
  clip();
  DemoPen(12);
  for (int k = 0; k < 7; ++k) {
    plot(-0.5, -0.3 + 0.25 * k, -2);
    plot(1.5, 1.3 - 0.25 * k, -1);
  }
  unclip();

  // Shapes.
  viewport(72 * aspect, 97 * aspect, 55, 97);
  window(-1.2, 1.2, -1.2, 1.2);
  DemoPen(10);
  circle(0, 0, 1, 2 * kPi / 48);
  DemoPen(11);
  ellipse(0, 0, 0.9, 0.4, kPi / 6, 2 * kPi / 48);
  DemoPen(13);
  fill();
  wedge(0, 0, 0.7, kPi / 4, kPi / 2, kPi / 24);
  DemoPen(14);
  arc(0, 0, 0.5, kPi, 1.75 * kPi, kPi / 24);
  DemoPen(9);
  rectangle(-0.4, -0.9, 0.25, 0.8);
  unfill();

  // Palette bars: the 16 drawing colours above a grey ramp, as filled rectangles.
  viewport(50 * aspect, 97 * aspect, 40, 52);
  window(0, 24, 0, 2);
  fill();
  for (int i = 0; i < 24; ++i) {
    pen(i < 16 ? i : 0);
    if (i < 16) rectangle(i, 1, 1, 1);
    pen(16 + i * 10);
    rectangle(i, 0, 1, 1);
  }
  unfill();

  // The radargram into its own viewport, framed.
  viewport(3 * aspect, 45 * aspect, 3, 50);
  const int traces = pk_vp_pixels[1] - pk_vp_pixels[0], samples = pk_vp_pixels[3] - pk_vp_pixels[2];
  if (traces > 0 && samples > 0) {
    // put_image takes image rows and columns from the viewport's pixel
    // corner on, so the picture sits behind a zero band of that size.
    const int c0 = pk_vp_pixels[0], r0 = pk_vp_pixels[2];
    const std::vector<unsigned char> img = Radargram(traces, samples);
    const size_t width = size_t(c0 + traces);
    std::vector<unsigned char> table(width * size_t(r0 + samples), 0);
    std::vector<unsigned char*> rows;
    for (int r = 0; r < r0 + samples; ++r) {
      unsigned char* row = &table[size_t(r) * width];
      if (r >= r0) std::copy_n(&img[size_t(r - r0) * size_t(traces)], traces, row + c0);
      rows.push_back(row);
    }
    put_image(rows.data(), 0, c0 + traces, 0, r0 + samples);
  }
  window(0, 1, 0, 1);
  // The radargram's area, which texts keep clear of.
  if (!OnPaper() && traces > 0 && samples > 0) pk_reserve(PK_SHAPE_DATA, 0, 1, 0, 1);
  DemoPen(15);
  frame();

  // Labels in the three fonts, in the free corner under the palette bars:
  // each line at the legible size, at its place or under the line above
  // where it grew, and in a short form where it is too wide.
  viewport(50 * aspect, 97 * aspect, 3, 37);
  window(0, 47 * aspect, 0, 34);
  lorg(1);
  ldir(0);
  const double corner = 47 * aspect;  // the corner's right edge
  double below = 34;
  DemoPen(15);
  pk_select_font("romtrplx");
  csize(pk_legible_size(1.6));
  ColumnLine(1, 32, TextThatFits(1, corner, "PLOTKIT test page", "PLOTKIT"), 0.3, &below);
  pk_select_font("pk");
  csize(pk_legible_size(0.9));
  DemoPen(14);
  ColumnLine(1, 21, TextThatFits(1, corner, "Built-in font: line types, clipping,", "Built-in font: lines,"), 0.3,
             &below);
  ColumnLine(1, 17, TextThatFits(1, corner, "shapes and the palette above", "shapes, palette above"), 0.3, &below);
  // The radargram is an image of the screen only: paper carries no
  // caption for it.
  if (!OnPaper()) {
    pk_select_font("eqnsmplx");
    csize(pk_legible_size(1.1));
    DemoPen(11);
    ColumnLine(1, 10, TextThatFits(1, corner, "eqnsmplx: a radargram at the left", "eqnsmplx: radargram, left"), 0.3,
               &below);
  }
  pk_select_font("pk");
  csize(1);
}

// The text page: the built-in font and the two font files that ship with
// the suite, the nine label origins around a marked point, directions and
// sizes.  Every text is at least of the legible size, and lines are spaced
// by the heights of their texts.
void DrawTextPage() {
  const double aspect = (pk_max_x + 1.0) / (pk_max_y + 1.0);
  viewport(0, 100 * aspect, 0, 100);
  window(0, 100 * aspect, 0, 100);
  DemoPen(7);  // grey shows on the black screen and on white paper alike
  frame();

  // The three fonts, each with its name and every printable character.
  const char* fonts[3] = {"pk", "romtrplx", "eqnsmplx"};
  const char* names[3] = {"Built-in font", "romtrplx.fon", "eqnsmplx.fon"};
  const char* samples[3] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", "abcdefghijklmnopqrstuvwxyz",
                            "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"};
  lorg(3);
  double below = 97.5;
  std::vector<LabelBox> font_lines;
  for (int i = 0; i < 3; ++i) {
    pk_select_font(fonts[i]);
    DemoPen(10 + i);
    csize(pk_legible_size(1.2));
    font_lines.push_back(ColumnLine(3, HUGE_VAL, names[i], i == 0 ? 0 : 0.6, &below));
    csize(pk_legible_size(0.9));
    for (const char* sample : samples) font_lines.push_back(ColumnLine(12, HUGE_VAL, sample, 0.2, &below));
  }

  // The nine origins, each label at its own marked point, the columns of
  // points apart by about twice the labels' width.  The rows stand 10
  // apart from 30 down; on a low screen (640 x 350, 320 x 200) the fonts
  // come down further, and the top row, whose labels hang from their
  // points, stands with its marks under their last line, the rows closer
  // where the bottom row would leave the page.
  pk_select_font("romtrplx");
  csize(pk_legible_size(0.9));
  lorg(3);
  const LabelBox lorg_box = Extent(0, 0, "lorg 8");
  const double step = std::max(22.0, 1.9 * (lorg_box.x1 - lorg_box.x0));
  const double mark = 2, top_row = std::min(30.0, below - mark - 0.5);
  const double row_step = std::min(10.0, (top_row - mark - 1) / 2);
  for (int n = 1; n <= 9; ++n) {
    const double mx = 8 + step * ((n - 1) / 3), my = top_row - row_step * ((n - 1) % 3);
    DemoPen(7);
    MarkPoint(mx, my, mark);
    DemoPen(9 + n % 6);
    lorg(n);
    char text[24];
    std::snprintf(text, sizeof text, "lorg %d", n);
    PlaceDemoText(mx, my, text);
  }

  // Directions, each from its own marked point right of the origins: 90
  // degrees running up, 0 degrees beside it and 30 degrees above that.
  lorg(3);
  const double degrees[3] = {90, 0, 30};
  char texts[3][24];
  LabelBox boxes[3];
  for (int k = 0; k < 3; ++k) {
    std::snprintf(texts[k], sizeof texts[k], "ldir %g", degrees[k]);
    ldir(degrees[k] * kPi / 180);
    boxes[k] = Extent(0, 0, texts[k]);
  }
  const double gap = 2, x90 = 8 + 2 * step + 2 + 2 * gap - boxes[0].x0, y0 = 4;
  const double x = x90 + boxes[0].x1 + gap - std::min(boxes[1].x0, boxes[2].x0);
  const double points[3][2] = {{x90, y0}, {x, y0}, {x, y0 + boxes[1].y1 + gap - boxes[2].y0}};
  for (int k = 0; k < 3; ++k) {
    DemoPen(7);
    MarkPoint(points[k][0], points[k][1], 1);
    DemoPen(14);
    ldir(degrees[k] * kPi / 180);
    PlaceDemoText(points[k][0], points[k][1], texts[k]);
  }
  ldir(0);

  // Sizes 0.5 to 3, each raised to the legible size and named by the size
  // it is drawn at (once where two sizes are raised alike), in a column
  // under the fonts, as far right as its widest text lets it.
  pk_select_font("eqnsmplx");
  DemoPen(11);
  std::vector<std::pair<double, std::string>> sizes;
  double widest = 0;
  for (double asked : {0.5, 1.0, 1.5, 2.0, 3.0}) {
    const double size = pk_legible_size(asked);
    if (!sizes.empty() && size == sizes.back().first) continue;
    sizes.emplace_back(size, FormatText("csize %g", size));
    csize(size);
    const LabelBox b = Extent(0, 0, sizes.back().second.c_str());
    widest = std::max(widest, b.x1 - b.x0);
  }
  // Under the fonts; where the column would pass the page's bottom there
  // (a low screen), from under the lowest of the fonts' lines that reach
  // over it, the others ending left of it, and closer spaced.
  const double column_x = 100 * aspect - 3 - widest;
  double column_top = std::min(below - 2, 37.0), spacing = 0.15;
  auto column_bottom = [&](double top) {
    for (const auto& [size, text] : sizes) {
      csize(size);
      ColumnLine(column_x, HUGE_VAL, text.c_str(), spacing, &top, false);
    }
    return top;
  };
  if (column_bottom(column_top) < 1) {
    double ceiling = 37;
    for (const LabelBox& b : font_lines)
      if (b.x1 > column_x - 1) ceiling = std::min(ceiling, b.y0 - 1);
    column_top = std::max(column_top, ceiling);
    spacing = 0.05;
  }
  below = column_top;
  for (const auto& [size, text] : sizes) {
    csize(size);
    ColumnLine(column_x, HUGE_VAL, text.c_str(), spacing, &below);
  }
  csize(1);
  pk_select_font("pk");
}

// The screen as a binary PPM, through the platform's output file.
bool SaveScreen(const std::string& path) {
  const VideoDevice& d = VDev();
  OutputFile out;
  if (!out.Open(path)) return false;
  const std::string head = FormatText("P6\n%d %d\n255\n", d.width, d.height);
  bool ok = out.Write(head.data(), head.size());
  std::vector<uint8_t> row(size_t(d.width) * 3);
  for (int y = 0; y < d.height && ok; ++y) {
    for (int x = 0; x < d.width; ++x) VDevPixelRgb(x, y, &row[size_t(x) * 3]);
    ok = out.Write(row.data(), row.size());
  }
  return ok && out.Commit();
}

// Grey radargram colours: the ramp 16..255 of a grey palette keeps the
// default colours 0-15 for the drawing.
void LoadDemoPalette() {
  unsigned char rgb[768];
  for (int i = 0; i < 256; ++i) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = (unsigned char)i;
  const unsigned char ega[16][3] = {{0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},
                                    {170, 0, 0},   {170, 0, 170},   {170, 85, 0},   {170, 170, 170},
                                    {85, 85, 85},  {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
                                    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = ega[i][c];
  set_palette(rgb);
}

// The usage text: to standard error after a mistake, to standard output
// when asked for.
void Usage(std::FILE* to) {
  std::fprintf(to, "Usage: pkdemo [--mode=N] OUTDIR\n       pkdemo [--mode=N] --screen\n");
}

bool IsPkdemoOption(std::string_view word) { return word.starts_with("--mode=") || word == "--screen"; }

}  // namespace

// Opens screen mode `mode` for a page.  A mode that leaves the adapter in
// its text mode (VESA mode 263 has no picture of its own) falls back to
// mode 18, as a mode the adapter cannot set does: a page is always drawn.
// The user is told of either fallback.
int OpenDemoScreen(int mode) {
  const int set = init_graphics(mode, "CRT");
  if (set == 3) {
    std::printf("Screen mode %d leaves the adapter in text mode: mode 18 is drawn instead\n", mode);
    return init_graphics(18, "CRT");
  }
  if (set == 18 && std::abs(mode) != 18)
    std::printf("Screen mode %d cannot be set on this adapter: mode 18 is drawn instead\n", mode);
  return set;
}

// Shows the page and names each key (with its shift flags) until Esc or
// the end of input.
int ShowOnScreen(int mode) {
  const int set = OpenDemoScreen(mode);
  LoadDemoPalette();
  DrawTestPage();
  std::printf("PLOTKIT test page, screen mode %d (%d x %d): press keys, Esc ends\n", set, pk_max_x + 1,
              pk_max_y + 1);
  for (;;) {
    const int k = ReadKey();
    if (k == KEY_END_OF_INPUT || k == KEY_ESC) break;
    const uint8_t flags = KeyShiftState();
    if (k == 0 || k == 224)
      std::printf("key %d %d", k, ReadKey());
    else
      std::printf("key %d", k);
    std::printf(", shift flags %02Xh%s\n", unsigned(flags),
                k == KEY_ENTER && (flags & (KEY_FLAG_LEFT_SHIFT | KEY_FLAG_RIGHT_SHIFT)) ? " (Shift-Enter)" : "");
  }
  close_graphics();
  return 0;
}

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  if (const auto end = AnswerUsageWords(argc, argv, [] { Usage(stdout); }, [] { Usage(stderr); }, 1, IsPkdemoOption))
    return *end;
  int mode = 261;
  bool screen_only = false;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--mode=", 0) == 0) {
      // A screen mode is a whole number; 0 would open the in-memory page,
      // which has no size of its own to draw on.
      const std::optional<int64_t> m = ScanWholeWord(std::string_view(a).substr(7), -INT_MAX, INT_MAX);
      if (!m || *m == 0) {
        std::fprintf(stderr, "pkdemo: %s is not a screen mode: a whole number other than 0 is needed\n", a.c_str());
        Usage(stderr);
        return 1;
      }
      mode = int(*m);
    } else if (a == "--screen") screen_only = true;
    else out = a;
  }
  if (screen_only) return ShowOnScreen(mode);
  if (out.empty()) {
    Usage(stderr);
    return 1;
  }
  struct Page {
    const char* title;
    const char* stem;
    void (*draw)();
  };
  const Page pages[2] = {{"test page", "pkdemo", DrawTestPage}, {"text page", "pkdemo_text", DrawTextPage}};
  int set = mode;
  bool all_ok = true;
  for (const Page& page : pages) {
    const std::string stem = out + "/" + page.stem;
    const std::string screen = stem + "_screen.ppm", eps = stem + ".eps", plt = stem + ".plt";

    set = OpenDemoScreen(mode);
    LoadDemoPalette();
    page.draw();
    const bool saved = SaveScreen(screen);
    close_graphics();

    pk_postscript = 1;
    init_graphics(set, eps.c_str());
    const bool eps_ok = pk_postscript == 1;
    LoadDemoPalette();
    page.draw();
    close_graphics();

    init_graphics(set, plt.c_str());
    const bool plt_ok = pk_fp != nullptr;
    LoadDemoPalette();
    page.draw();
    close_graphics();

    std::printf("PLOTKIT %s, screen mode %d (%d x %d, %d colours)\n", page.title, set, pk_max_x + 1, pk_max_y + 1,
                pk_max_color + 1);
    std::printf("  screen: %s%s\n", screen.c_str(), saved ? "" : " (NOT WRITTEN)");
    std::printf("  EPS:    %s%s\n", eps.c_str(), eps_ok ? "" : " (NOT WRITTEN)");
    std::printf("  HP-GL:  %s%s\n", plt.c_str(), plt_ok ? "" : " (NOT WRITTEN)");
    all_ok = all_ok && saved && eps_ok && plt_ok;
  }
  return all_ok ? 0 : 2;
}
