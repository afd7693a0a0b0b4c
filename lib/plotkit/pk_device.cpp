// Opening and closing PLOTKIT's devices: the screen modes with their
// adapter tests and fallbacks, the array device, the HP-GL and EPS streams.
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "pk_present.h"
#include "pk_state.h"

extern "C" {
// HP-GL corners as x1, y1, x2, y2, written as they stand into the IP command; init_graphics
// reorders them into hp_vp as x1, x2, y1, y2, and with these defaults hpu = min(9600, 7200) / 100
// = 72.
int pk_p1p2[4] = {280, 320, 9880, 7520};
// 1 rotates HP-GL output: the header gets an escape prefix and RO90, and the trailer writes the
// matching escapes. It is read when the stream opens, so a change made later does not alter that
// stream's trailer.
int pk_rotate = 0;
int pk_copies = 1;
// EPS bounding box as x1, y1, x2, y2, written verbatim into the header; with these defaults epu =
// min(396, 297) / 100 = 2.97.
int pk_bbox[4] = {72, 423, 468, 720};
// 1 makes the next opened stream EPS and any other value HP-GL; it is set to -1 when the output
// cannot be opened and back to 0 by close_graphics.
int pk_postscript = 0;
char pk_font_dir[260] = PK_FONT_DIR;
unsigned char** pk_array_8 = nullptr;
uint16_t** pk_array_16 = nullptr;
uint32_t** pk_array_32 = nullptr;
int pk_array_cols = 0;
int pk_array_rows = 0;
// 0 when no screen mode was asked for (no stream is then opened), 3 for the text-mode fallback,
// otherwise the mode number that was set.
int pk_mode = 0;
int pk_max_x = 0;
int pk_max_y = 0;
int pk_max_color = 0;
FILE* pk_fp = nullptr;
// Pixel viewport as x0, x1, y0, y1, reset to the whole screen by init_graphics.
int pk_vp_pixels[4] = {0, 0, 0, 0};
int pk_color = 0;
int pk_clip = 0;
int pk_fill = 0;
int pk_lorg = 2;
double pk_ldir_sin = 0.0;
double pk_ldir_cos = 1.0;
double pk_csize = 1.0;
}

PkState g_pk_state;

namespace {

// ---------------------------------------------------------------- mode table
enum class ModeTest { None, Tseng, Ati, ParadiseOrSpeedStar, SpeedStar, Vesa, GraphicsStation, Ibm8514 };

// One row per mode number: the adapter test that must pass, size, colour count, pixel class and
// pixel format. Rows whose width is 0 pass their test but end in text mode, or in 1000's case are
// mapped to 1024 first.
struct ModeRow {
  int mode;
  ModeTest test;
  int width;  // 0: the mode has no size entry
  int height;
  int colours;
  int pixel_class;
  VideoPixelFormat format;
};

constexpr VideoPixelFormat I8 = VideoPixelFormat::Index8;
constexpr VideoPixelFormat R15 = VideoPixelFormat::Rgb15;
constexpr VideoPixelFormat R32 = VideoPixelFormat::Rgb32;

constexpr ModeRow kModes[] = {
    {16, ModeTest::None, 640, 350, 16, 0, I8},
    {18, ModeTest::None, 640, 480, 16, 0, I8},
    {19, ModeTest::None, 320, 200, 256, 1, I8},
    {20, ModeTest::None, 320, 240, 256, 2, I8},
    {41, ModeTest::Tseng, 800, 600, 16, 0, I8},
    {46, ModeTest::Tseng, 640, 480, 256, 6, I8},
    {48, ModeTest::Tseng, 800, 600, 256, 6, I8},
    {55, ModeTest::Tseng, 1024, 768, 16, 7, I8},
    {56, ModeTest::Tseng, 1024, 768, 256, 6, I8},
    {84, ModeTest::Ati, 800, 600, 16, 0, I8},
    {85, ModeTest::Ati, 1024, 768, 16, 0, I8},
    {88, ModeTest::ParadiseOrSpeedStar, 800, 600, 16, 0, I8},
    {92, ModeTest::SpeedStar, 800, 600, 256, 14, I8},
    {93, ModeTest::ParadiseOrSpeedStar, 1024, 768, 16, 0, I8},
    {95, ModeTest::ParadiseOrSpeedStar, 640, 480, 256, 14, I8},
    {96, ModeTest::SpeedStar, 1024, 768, 256, 14, I8},
    {98, ModeTest::Ati, 640, 480, 256, 12, I8},
    {99, ModeTest::Ati, 800, 600, 256, 12, I8},
    {101, ModeTest::Ati, 1024, 768, 16, 13, I8},
    {102, ModeTest::SpeedStar, 640, 400, 256, 0, I8},
    {103, ModeTest::SpeedStar, 1024, 768, 4, 0, I8},
    {257, ModeTest::Vesa, 640, 480, 256, 4, I8},
    {258, ModeTest::Vesa, 800, 600, 16, 0, I8},
    {259, ModeTest::Vesa, 800, 600, 256, 4, I8},
    {260, ModeTest::Vesa, 1024, 768, 16, 5, I8},
    {261, ModeTest::Vesa, 1024, 768, 256, 4, I8},
    {262, ModeTest::Vesa, 1280, 1024, 16, 0, I8},
    {263, ModeTest::Vesa, 0, 0, 0, 0, I8},
    {272, ModeTest::Vesa, 640, 480, 32768, 0, R15},
    {274, ModeTest::Vesa, 640, 480, 16777216, 0, R32},
    {275, ModeTest::Vesa, 800, 600, 32768, 0, R15},
    {384, ModeTest::GraphicsStation, 512, 384, 16777216, 10, R32},
    {512, ModeTest::GraphicsStation, 512, 480, 16777216, 10, R32},
    {640, ModeTest::GraphicsStation, 640, 480, 256, 8, I8},
    {800, ModeTest::GraphicsStation, 800, 600, 256, 8, I8},
    {1000, ModeTest::GraphicsStation, 0, 0, 0, 0, I8},
    {1024, ModeTest::GraphicsStation, 1024, 768, 256, 8, I8},
    {6402, ModeTest::GraphicsStation, 640, 480, 32768, 9, R15},
    {8514, ModeTest::Ibm8514, 1024, 768, 256, 3, I8},
    {102432, ModeTest::None, 1024, 768, 16777216, 11, R32},
};

// Takes long long so that negating an int argument of INT_MIN cannot overflow; linear search, null
// when the number is absent.
const ModeRow* FindMode(long long mode) {
  for (const ModeRow& r : kModes)
    if (r.mode == mode) return &r;
  return nullptr;
}

// 1000 is left out because RunModeTest turns it into 1024 before this is asked.
bool IsGraphicsStationMode(int mode) {
  return mode == 384 || mode == 512 || mode == 640 || mode == 800 || mode == 1024 || mode == 6402;
}

// Plain substring search over the BIOS bytes; an empty text matches any BIOS.
bool BiosHas(const VideoAdapterProfile& p, std::string_view text) {
  const auto& b = p.video_bios;
  if (text.size() > b.size()) return false;
  for (size_t at = 0; at + text.size() <= b.size(); ++at)
    if (std::memcmp(b.data() + at, text.data(), text.size()) == 0) return true;
  return false;
}

// Turns a window granularity in KB into the log2 of its size in bytes, e.g. 4 KB gives 12 and 64
// KB gives 16; any value that is not a power of two from 2 to 64, including 0, gives 16.
int GranularityShift(int kb) {
  for (int shift = 11; shift <= 16; ++shift)
    if (kb == 1 << (shift - 10)) return shift;
  return 16;
}

// Runs the adapter test of a mode.  Returns the mode to set, 3 when the
// test failed, or 2 when an ATI board did not answer its mode query.
int RunModeTest(const ModeRow& row) {
  const VideoAdapterProfile& p = CurrentVideoAdapterProfile();
  // The family is worked out for every test, even for those that do not use it.
  const int family = detect_adapter();
  switch (row.test) {
    case ModeTest::None:
      return row.mode;
    case ModeTest::Tseng:
      return family == int(AdapterFamily::Tseng) ? row.mode : 3;
    case ModeTest::Ati:
      if (std::memcmp(p.video_bios.data() + kAtiSignatureOffset, kAtiSignature.data(),
                      kAtiSignature.size()) != 0)
        return 3;
      return p.ati_mode_query ? row.mode : 2;
    case ModeTest::ParadiseOrSpeedStar:
      return family == int(AdapterFamily::Paradise) || family == int(AdapterFamily::SpeedStar) ? row.mode : 3;
    case ModeTest::SpeedStar:
      return family == int(AdapterFamily::SpeedStar) ? row.mode : 3;
    case ModeTest::Vesa:
      if (!p.vesa) return 3;
      // Only the VESA path sets the shift; init_graphics resets it to 16 before each test.
      Pk().granularity_shift = GranularityShift(p.vesa_granularity_kb);
      return row.mode;
    case ModeTest::GraphicsStation:
      if (family != int(AdapterFamily::GraphicsStation)) return 3;
      // 1000 is another number for the 1024×768 mode.
      return row.mode == 1000 ? 1024 : row.mode;
    case ModeTest::Ibm8514:
      return p.has_8514 ? row.mode : 3;
  }
  // Reached only for a test value outside the enum.
  return 3;
}

// The 64 colours of the EGA: bits 0-2 the primary blue, green, red, bits
// 3-5 the secondary ones, as 6-bit colour-register values.
void LoadEgaColours(VideoDevice& d) {
  for (int code = 0; code < 64; ++code) {
    // Element 0 is red (bit 2), 1 green, 2 blue; e.g. code 20 sets bit 2 and bit 4, giving red 42,
    // green 21, blue 0, and code 63 gives 63 for all three.
    const int primary[3] = {(code >> 2) & 1, (code >> 1) & 1, code & 1};
    const int secondary[3] = {(code >> 5) & 1, (code >> 4) & 1, (code >> 3) & 1};
    for (int c = 0; c < 3; ++c) d.dac[size_t(code) * 3 + size_t(c)] = uint8_t(42 * primary[c] + 21 * secondary[c]);
  }
  // Each of the 16 attribute entries points at the EGA colour code of the same number.
  for (int i = 0; i < 16; ++i) d.attribute[size_t(i)] = uint8_t(i);
}

void SetScreenMode(const ModeRow& row, int mode, bool keep) {
  PkState& g = Pk();
  // Modes 20 and 8514 are cleared even when the caller asked to keep the screen.
  const bool always_clear = mode == 20 || mode == 8514;
  // The DAC is 8 bits wide only above 300 (the GraphicsStation modes and 102432) other than 8514;
  // VESA 257 therefore still gets 6.
  const int dac_bits = mode > 300 && mode != 8514 ? 8 : 6;
  VDevSetGraphicsMode(mode, row.width, row.height, row.colours, row.format, dac_bits, keep && !always_clear);
  VideoDevice& d = VDev();
  // Modes of 16 colours or fewer get the EGA palette, loaded after the mode is set.
  if (row.colours <= 16) LoadEgaColours(d);
  d.scissor_active = mode == 8514;
  g.graphics_station = IsGraphicsStationMode(mode);
  g.pixel_class = row.pixel_class;
  g.drawable = true;
}

// ---------------------------------------------------------------- streams
bool g_stream_rotated = false;

// The rotated header also needs the trailer's escapes, which FinishStream writes when
// g_stream_rotated is set.
void WriteHpglHeader() {
  if (pk_rotate == 1)
    PkPrintf("%c%c0B\nIN;RO90;IP%d,%d,%d,%d;SC;PA;", 27, '%', pk_p1p2[0], pk_p1p2[1], pk_p1p2[2], pk_p1p2[3]);
  else
    PkPrintf("IN;IP%d,%d,%d,%d;SC;PA;", pk_p1p2[0], pk_p1p2[1], pk_p1p2[2], pk_p1p2[3]);
}

// With more than one copy, the header adds the page count, a copies requirement and a setup that
// defines #copies; the gsave opened here is closed by the grestores FinishStream writes.
void WriteEpsHeader() {
  PkPrintf("%%!PS-Adobe-3.0 EPSF-3.0\n");
  PkPrintf("%%%%BoundingBox: %d %d %d %d\n", pk_bbox[0], pk_bbox[1], pk_bbox[2], pk_bbox[3]);
  PkPrintf("%%%%Creator: PLOTKIT 9.3\n");
  if (pk_copies > 1) {
    PkPrintf("%%%%Pages: 1\n");
    PkPrintf("%%%%Requirements: numcopies(%d) collate\n", pk_copies);
  }
  PkPrintf("%%%%EndComments\n");
  if (pk_copies > 1) {
    PkPrintf("%%%%EndProlog\n");
    PkPrintf("%%%%BeginSetup\n");
    PkPrintf("/#copies %d def\n", pk_copies);
    PkPrintf("%%%%EndSetup\n");
  }
  PkPrintf("gsave\n");
  PkPrintf(" 0 setlinewidth\n");
}

// The file behind the open stream, written under a temporary name that is
// renamed at close (removed on failure and by the platform's signal handler).
OutputFile& StreamFile() {
  // A single function-local object shared by every open, built on first use.
  static OutputFile file;
  return file;
}

// Opens the output named by `device`; null when it cannot be opened.  The
// printer is the device or file GPR_PRINTER names (a device is written
// directly, a file under a temporary name like any other output).
FILE* OpenOutput(const char* device) {
  std::string_view name(device);
  // Only these two exact upper-case names mean the printer.
  const bool printer_named = name == "PRINTER" || name == "PLOTTER";
  if (printer_named) {
    const char* printer = std::getenv("GPR_PRINTER");
    // An unset or empty GPR_PRINTER means there is no output.
    if (printer == nullptr || *printer == '\0') return nullptr;
    name = printer;
  }
  OutputFile& file = StreamFile();
  // A file still open from before is discarded, not committed.
  if (file.IsOpen()) file.Discard();
  // Set on every call, so the value from an earlier printer open never carries over to a plain
  // file name.
  file.device_allowed = printer_named;
  if (!file.Open(name)) return nullptr;
  return file.Stream();
}

void OpenStream(const char* device) {
  PkState& g = Pk();
  // A null device or "CRT" means screen only; pk_fp stays null as FinishStream left it.
  if (device == nullptr || std::strcmp(device, "CRT") == 0) return;
  pk_fp = OpenOutput(device);
  if (pk_fp == nullptr) {
    // Both stream states are set to -1 so either kind of caller can see the failure.
    g.hpgl_state = -1;
    pk_postscript = -1;
    return;
  }
  if (pk_postscript == 1) {
    g.stream = PkStream::Eps;
    WriteEpsHeader();
  } else {
    g.stream = PkStream::Hpgl;
    // Rotation is captured here so the trailer matches the header that was written.
    g_stream_rotated = pk_rotate == 1;
    WriteHpglHeader();
    g.hpgl_state = 1;
  }
}

// Writes the trailer of the open stream, closes it and puts the file in
// its place (or removes it when a write failed); false when the file could
// not be written whole.
bool FinishStream() {
  // Harmless when nothing is open: the stream is None and PkPrintf writes nothing without pk_fp.
  PkState& g = Pk();
  if (g.stream == PkStream::Hpgl) {
    PkPrintf("PU;PG;\n");
    if (g_stream_rotated) PkPrintf("%c%c0A\n%c%cl0H\n", 27, '%', 27, '&');
  } else if (g.stream == PkStream::Eps) {
    // An unfinished path is stroked before the trailer.
    PkEpsStroke();
    // A caller that ended the page itself clears pk_postscript first.
    if (pk_postscript == 1) PkPrintf("\ngrestore\nshowpage\ngrestore\n%c\n", 4);
  }
  bool written = true;
  // written stays true when there was no file.
  if (pk_fp != nullptr) written = StreamFile().Commit();  // a failed write, close or rename removes the temporary
  pk_fp = nullptr;
  g.stream = PkStream::None;
  g.eps_path_open = false;
  g.eps_has_point = false;
  g_stream_rotated = false;
  return written;
}

}  // namespace

void PkWrite(const char* text, size_t n) {
  if (pk_fp != nullptr) std::fwrite(text, 1, n, pk_fp);
}

void PkPrintf(const char* fmt, ...) {
  if (pk_fp == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(pk_fp, fmt, ap);
  va_end(ap);
}

namespace {

// Writes v as printf's "%.3f" would.  Page coordinates below a million are
// rounded directly when they are not near a tie (the scaled value is then
// within 1e-7 of the exact one); everything else goes through to_chars.
char* FixedThree(char* p, char* end, double v) {
  // Example: 2.5004 gives r = 2500.4, frac 0.4, n = 2500 and "2.500"; -0.0004 gives n = 0 and,
  // through signbit, "-0.000", as printf does.
  const double a = std::abs(v);
  if (a < 1e6) {
    const double r = a * 1000.0;
    const double whole = std::floor(r);
    const double frac = r - whole;
    // Within 1e-6 of a tie, the exact binary value decides, so to_chars handles the case.
    if (std::abs(frac - 0.5) > 1e-6) {
      const long long n = (long long)whole + (frac > 0.5 ? 1 : 0);
      if (std::signbit(v)) *p++ = '-';
      p = std::to_chars(p, end, n / 1000).ptr;
      const int milli = int(n % 1000);
      p[0] = '.';
      p[1] = char('0' + milli / 100);
      p[2] = char('0' + milli / 10 % 10);
      p[3] = char('0' + milli % 10);
      return p + 4;
    }
  }
  const auto r = std::to_chars(p, end, v, std::chars_format::fixed, 3);
  return r.ec == std::errc() ? r.ptr : p + std::snprintf(p, size_t(end - p), "nan");
}

}  // namespace

void PkWriteEpsPoint(double x, double y, const char* op) {
  // Fixed notation of the largest doubles takes some 330 characters.
  char buf[800];
  char* p = buf;
  // Both numbers are bounded by end, which stops 40 bytes short so the separators, op and newline
  // still fit.
  char* const end = buf + sizeof buf - 40;
  p = FixedThree(p, end, x);
  *p++ = ' ';
  p = FixedThree(p, end, y);
  *p++ = ' ';
  const size_t n = std::strlen(op);
  std::memcpy(p, op, n);
  p += n;
  *p++ = '\n';
  PkWrite(buf, size_t(p - buf));
}

void PkEpsStroke() {
  PkState& g = Pk();
  // Does nothing when no path is open, so a second call writes no second stroke.
  if (g.eps_path_open) {
    PkWrite("stroke\n", 7);
    g.eps_path_open = false;
    g.eps_has_point = false;
  }
}

extern "C" int detect_adapter(void) {
  const VideoAdapterProfile& p = CurrentVideoAdapterProfile();
  // The order decides when a BIOS carries several signatures; GraphicsStation needs both strings
  // and is tested first.
  if (BiosHas(p, "Hercules") && BiosHas(p, "Graphics Station")) return int(AdapterFamily::GraphicsStation);
  if (BiosHas(p, kAtiSignature)) return int(AdapterFamily::Ati);
  if (BiosHas(p, "PARADISE")) return int(AdapterFamily::Paradise);
  if (BiosHas(p, "Tseng Lab")) return int(AdapterFamily::Tseng);
  if (BiosHas(p, "SpeedStar")) return int(AdapterFamily::SpeedStar);
  return int(AdapterFamily::None);
}

extern "C" int pk_mode_known(int mode) {
  // A negative number is the keep-screen form of the same mode; 0 is never known.
  const long long asked = mode < 0 ? -(long long)mode : (long long)mode;
  return asked != 0 && FindMode(asked) != nullptr ? 1 : 0;
}

extern "C" int init_graphics(int arg, const char* device) {
  PkState& g = Pk();
  const long long mode_asked = arg < 0 ? -(long long)arg : (long long)arg;
  // A negative argument keeps the screen contents and skips closing the labels.
  const bool keep = arg < 0;
  if (!keep) PkLabelsClosing();
  // Any open stream is finished before the mode changes.
  FinishStream();

  if (mode_asked != 0) {
    g.granularity_shift = 16;
    const ModeRow* row = FindMode(mode_asked);
    int mode = 3;
    if (row == nullptr) {
      // Unknown numbers are reported in hex and decimal and fall through to mode 18 below.
      std::printf("Unsupported graphics mode 0x%x %dd\n", unsigned(arg), arg);
      std::fflush(stdout);
    } else {
      mode = RunModeTest(*row);
    }
    // A failed test falls back to 640×480 in 16 colours; the ATI answer 2 has no row and so ends
    // in text mode.
    if (mode == 3) mode = 18;
    row = FindMode(mode);
    if (row == nullptr || row->width == 0) {
      pk_mode = 3;
      pk_max_x = 79;
      pk_max_y = 24;
      pk_max_color = 0;
      g.pixel_class = 0;
      g.graphics_station = false;
      g.drawable = false;
      VDevSetTextMode();
    } else {
      pk_mode = mode;
      pk_max_x = row->width - 1;
      pk_max_y = row->height - 1;
      pk_max_color = row->colours - 1;
      SetScreenMode(*row, mode, keep);
    }
  } else {
    // Mode 0 changes nothing on screen and leaves pk_max_x and pk_max_y as they were.
    pk_mode = 0;
    g.drawable = true;
  }

  // Derived state.
  g.hp_vp[0] = pk_p1p2[0];
  g.hp_vp[1] = pk_p1p2[2];
  g.hp_vp[2] = pk_p1p2[1];
  g.hp_vp[3] = pk_p1p2[3];
  pk_vp_pixels[0] = 0;
  pk_vp_pixels[1] = pk_max_x;
  pk_vp_pixels[2] = 0;
  pk_vp_pixels[3] = pk_max_y;
  g.eps_vp[0] = pk_bbox[0];
  g.eps_vp[1] = pk_bbox[2];
  g.eps_vp[2] = pk_bbox[1];
  g.eps_vp[3] = pk_bbox[3];
  pk_lorg = 2;
  pk_ldir_sin = 0.0;
  pk_ldir_cos = 1.0;
  pk_csize = 1.0;
  g.pen_down = 0;
  g.last_px = g.last_py = 0;
  g.last_hx = g.last_hy = 0;
  g.last_ex = g.last_ey = 0;
  g.hp_at_x = g.hp_at_y = 0;
  pk_clip = 0;
  pk_fill = 0;
  g.hpu = std::min(std::abs(double(pk_p1p2[2]) - pk_p1p2[0]), std::abs(double(pk_p1p2[3]) - pk_p1p2[1])) / 100.0;
  // For mode 18, min(639, 479) / 100 = 4.79.
  g.ppu = std::min(pk_max_x, pk_max_y) / 100.0;
  g.epu = std::min(std::abs(double(pk_bbox[2]) - pk_bbox[0]), std::abs(double(pk_bbox[3]) - pk_bbox[1])) / 100.0;
  g.eps_path_open = false;
  g.eps_has_point = false;
  g.hpgl_state = 0;

  // Comes after hpgl_state was reset to 0, since OpenStream sets it to 1 or -1; no stream opens
  // for mode 0.
  if (pk_mode != 0) OpenStream(device);

  // The width keeps the screen's aspect ratio, e.g. 100 × 640 / 480 = 133.33 for mode 18.
  viewport(0, 100.0 * (double(pk_max_x) + 1) / (double(pk_max_y) + 1), 0, 100);
  window(0, pk_max_x, 0, pk_max_y);
  default_palette();
  pen(1);
  linetype(0);
  PkSelectDefaultFont();
  PresentModeOpened();
  return pk_mode;
}

extern "C" int pk_close_stream(void) {
  const bool had_stream = pk_fp != nullptr;
  const bool written = FinishStream();
  Pk().hpgl_state = 0;
  // 1 only when a stream was open and its file was committed whole.
  return had_stream && written ? 1 : 0;
}

extern "C" void close_graphics(void) {
  PkState& g = Pk();
  PkLabelsClosing();
  FinishStream();
  g.hpgl_state = 0;
  // The next init_graphics starts with unrotated HP-GL unless the caller sets these again.
  pk_rotate = 0;
  pk_postscript = 0;
  g.graphics_station = false;
  g.drawable = false;
  // The switch to text mode and its present hooks run only when the device is not already in text
  // mode.
  if (!VDev().text_mode) {
    PresentBeforeClose();
    VDevSetTextMode();
    PresentAfterClose();
  }
}
