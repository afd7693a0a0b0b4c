// The virtual display adapter: profile, framebuffer and colour registers.
#include "vdev.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Strips leading and trailing whitespace only, so a name with an inner blank stays one name. The
// unsigned char cast keeps bytes above 127 out of the negative range that std::isspace does not
// accept.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && std::isspace((unsigned char)s.front())) s.remove_prefix(1);
  while (!s.empty() && std::isspace((unsigned char)s.back())) s.remove_suffix(1);
  return s;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

// An unset GPR_ADAPTER reads as an empty list and gives the default profile. Each unrecognised
// name gets its own line on stderr, and the profile is still built from the rest.
VideoAdapterProfile ProfileFromEnvironment() {
  const char* list = std::getenv("GPR_ADAPTER");
  std::vector<std::string> unknown;
  VideoAdapterProfile p = VideoAdapterProfileFromList(list != nullptr ? list : "", &unknown);
  for (const std::string& name : unknown)
    std::fprintf(stderr, "GPR_ADAPTER: unknown adapter \"%s\" ignored\n", name.c_str());
  return p;
}

// The static is built on the first call only, so the environment is read once per process. Set and
// Reset overwrite this same object and never read GPR_ADAPTER again.
VideoAdapterProfile& ProfileSlot() {
  static VideoAdapterProfile profile = ProfileFromEnvironment();
  return profile;
}

}  // namespace

VideoAdapterProfile VideoAdapterProfileFromList(std::string_view list, std::vector<std::string>* unknown) {
  VideoAdapterProfile p = DefaultVideoAdapterProfile();
  // A list of only blanks keeps the default, with vesa on. Any other list starts with vesa off, so
  // "tseng" alone gives a board without VESA.
  if (TrimBlanks(list).empty()) return p;
  p.vesa = false;
  bool ati = false, ati_query = false;
  while (true) {
    const size_t comma = list.find(',');
    const std::string_view name = TrimBlanks(list.substr(0, comma));
    auto is = [&](std::string_view known) { return SameNameIgnoringCase(name, known); };
    // Empty items, as in "vga,,8514" or after a trailing comma, change nothing, and neither does
    // "vga".
    if (name.empty() || is("vga")) {
    } else if (is("vesa")) {
      p.vesa = true;
    } else if (is("tseng")) {
      AddAdapterSignature(p, AdapterFamily::Tseng);
    } else if (is("ati")) {
      ati = ati_query = true;
    } else if (is("ati-noquery")) {
      ati = true;
    } else if (is("paradise")) {
      AddAdapterSignature(p, AdapterFamily::Paradise);
    } else if (is("speedstar")) {
      AddAdapterSignature(p, AdapterFamily::SpeedStar);
    } else if (is("gstation")) {
      AddAdapterSignature(p, AdapterFamily::GraphicsStation);
    } else if (is("8514")) {
      p.has_8514 = true;
    } else if (unknown != nullptr) {
      unknown->emplace_back(name);
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  if (ati) {
    AddAdapterSignature(p, AdapterFamily::Ati);
    p.ati_mode_query = ati_query;
  }
  return p;
}

VideoAdapterProfile DefaultVideoAdapterProfile() { return VideoAdapterProfile{}; }

void PutVideoBiosText(VideoAdapterProfile& profile, size_t offset, std::string_view text) {
  // Bytes past the image end are dropped: 9 characters at offset 476 write 4 bytes, and an offset
  // of 480 or more writes none.
  for (size_t i = 0; i < text.size() && offset + i < profile.video_bios.size(); ++i)
    profile.video_bios[offset + i] = uint8_t(text[i]);
}

void AddAdapterSignature(VideoAdapterProfile& profile, AdapterFamily family) {
  // Signatures are added, not replaced, so several families can share one image. Only ATI also
  // changes a flag.
  switch (family) {
    case AdapterFamily::GraphicsStation:
      PutVideoBiosText(profile, 0x60, "Hercules");
      PutVideoBiosText(profile, 0x70, "Graphics Station");
      break;
    case AdapterFamily::Ati:
      PutVideoBiosText(profile, kAtiSignatureOffset, kAtiSignature);
      profile.ati_mode_query = true;
      break;
    case AdapterFamily::Paradise:
      PutVideoBiosText(profile, 0x90, "PARADISE");
      break;
    case AdapterFamily::Tseng:
      PutVideoBiosText(profile, 0xa0, "Tseng Lab");
      break;
    case AdapterFamily::SpeedStar:
      PutVideoBiosText(profile, 0xb0, "SpeedStar");
      break;
    case AdapterFamily::None:
      break;
  }
}

const VideoAdapterProfile& CurrentVideoAdapterProfile() { return ProfileSlot(); }
void SetVideoAdapterProfile(const VideoAdapterProfile& profile) { ProfileSlot() = profile; }
void ResetVideoAdapterProfile() { ProfileSlot() = DefaultVideoAdapterProfile(); }

VideoDevice g_video_device;
void (*g_vdev_changed_hook)() = nullptr;

void VDevSetGraphicsMode(int mode, int width, int height, int colours, VideoPixelFormat format,
                         int dac_bits, bool keep) {
  VideoDevice& d = VDev();
  // Pixels survive only when keep is set, size and format match and the buffer already holds the
  // expected bytes. For example, 640 × 480 Rgb15 needs 614400 bytes. Otherwise the buffer is
  // resized and zeroed.
  const bool same = d.width == width && d.height == height && d.format == format;
  const size_t bytes = size_t(width) * size_t(height) * size_t(VideoBytesPerPixel(format));
  if (!(keep && same && d.framebuffer.size() == bytes)) d.framebuffer.assign(bytes, 0);
  d.mode = mode;
  d.text_mode = false;
  d.width = width;
  d.height = height;
  d.colours = colours;
  d.format = format;
  d.dac_bits = dac_bits;
  // Every graphics mode starts with the scissor off and at its default 1024 × 1024 bounds.
  d.scissor_active = false;
  d.scissor = VideoScissor{};
  // Touch comes last so a hook sees the whole new mode.
  VDevTouch();
}

void VDevSetTextMode() {
  VideoDevice& d = VDev();
  // Width, height, format and the framebuffer are left as they were, so a later graphics mode with
  // keep can bring the picture back.
  d.mode = 3;
  d.text_mode = true;
  d.scissor_active = false;
  VDevTouch();
}

void VDevPixelRgb(int x, int y, uint8_t rgb[3]) {
  const VideoDevice& d = VDev();
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (d.text_mode || x < 0 || y < 0 || x >= d.width || y >= d.height) return;
  const size_t at = size_t(y) * size_t(d.width) + size_t(x);
  auto dac8 = [&](int entry) {
    for (int c = 0; c < 3; ++c) {
      const uint8_t v = d.dac[size_t(entry) * 3 + size_t(c)];
      // A 6-bit register is spread over 0..255 by copying its top bits into the bottom: 63 becomes
      // 252 | 3 = 255, and 32 becomes 128 | 2 = 130.
      rgb[c] = d.dac_bits == 6 ? uint8_t(((v & 63) << 2) | ((v & 63) >> 4)) : v;
    }
  };
  switch (d.format) {
    case VideoPixelFormat::Index8: {
      const uint8_t v = d.framebuffer[at];
      // With 16 colours or fewer, the low 4 bits pick an attribute entry, which picks the colour
      // register. So byte 0x1F reads attribute[15].
      dac8(d.colours <= 16 ? d.attribute[v & 15] : v);
      break;
    }
    case VideoPixelFormat::Rgb15: {
      uint16_t w = 0;
      std::memcpy(&w, &d.framebuffer[at * 2], 2);
      // 5-bit components spread over 0..255 (31 -> 255).
      const int r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
      rgb[0] = uint8_t((r << 3) | (r >> 2));
      rgb[1] = uint8_t((g << 3) | (g >> 2));
      rgb[2] = uint8_t((b << 3) | (b >> 2));
      break;
    }
    case VideoPixelFormat::Rgb32: {
      uint32_t w = 0;
      std::memcpy(&w, &d.framebuffer[at * 4], 4);
      // Red is in bits 8-15, green in 0-7 and blue in 16-23, so the word 0x00332211 gives red
      // 0x22, green 0x11 and blue 0x33.
      rgb[0] = uint8_t(w >> 8);
      rgb[1] = uint8_t(w);
      rgb[2] = uint8_t(w >> 16);
      break;
    }
  }
}

namespace {

// The 0x00RRGGBB colour of each of the 256 byte values of an 8-bit
// framebuffer.
std::array<uint32_t, 256> IndexColours(const VideoDevice& d) {
  std::array<uint32_t, 256> lut{};
  // All 256 byte values are resolved once per frame, so each pixel then costs one table lookup
  // instead of the attribute and DAC steps.
  for (int v = 0; v < 256; ++v) {
    const int entry = d.colours <= 16 ? d.attribute[size_t(v) & 15] : v;
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
      uint8_t x = d.dac[size_t(entry) * 3 + size_t(c)];
      if (d.dac_bits == 6) x = uint8_t(((x & 63) << 2) | ((x & 63) >> 4));
      rgb = (rgb << 8) | x;
    }
    lut[size_t(v)] = rgb;
  }
  return lut;
}

inline uint32_t Rgb15Colour(uint16_t w) {
  const uint32_t r = (w >> 10) & 31, g = (w >> 5) & 31, b = w & 31;
  return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
}

inline uint32_t Rgb32Colour(uint32_t w) {
  // Stored: blue bits 16-23, red 8-15, green 0-7.
  return ((w & 0xff00u) << 8) | ((w & 0xffu) << 8) | ((w >> 16) & 0xffu);
}

// Calls put(row, x, colour) for every pixel of the framebuffer.
template <typename Put>
void ForEachColour(Put put) {
  const VideoDevice& d = VDev();
  // Text mode or a zero size calls put for no pixel, so the caller's buffer is left untouched.
  if (d.text_mode || d.width <= 0 || d.height <= 0) return;
  const size_t w = size_t(d.width);
  const uint8_t* fb = d.framebuffer.data();
  if (d.format == VideoPixelFormat::Index8) {
    const std::array<uint32_t, 256> lut = IndexColours(d);
    for (int y = 0; y < d.height; ++y) {
      // Index8 rows lie width bytes apart. The other branches scale the same pixel index by 2 or 4
      // bytes.
      const uint8_t* row = fb + size_t(y) * w;
      for (size_t x = 0; x < w; ++x) put(y, x, lut[row[x]]);
    }
  } else if (d.format == VideoPixelFormat::Rgb15) {
    for (int y = 0; y < d.height; ++y)
      for (size_t x = 0; x < w; ++x) {
        uint16_t v;
        std::memcpy(&v, fb + (size_t(y) * w + x) * 2, 2);
        put(y, x, Rgb15Colour(v));
      }
  } else {
    for (int y = 0; y < d.height; ++y)
      for (size_t x = 0; x < w; ++x) {
        uint32_t v;
        std::memcpy(&v, fb + (size_t(y) * w + x) * 4, 4);
        put(y, x, Rgb32Colour(v));
      }
  }
}

}  // namespace

void VDevFrameRgb24(uint8_t* out) {
  const size_t w = size_t(VDev().width);
  ForEachColour([&](int y, size_t x, uint32_t c) {
    // Rows are packed with no padding: row y starts at byte y × width × 3, and each pixel's bytes
    // go red, green, blue.
    uint8_t* p = out + (size_t(y) * w + x) * 3;
    p[0] = uint8_t(c >> 16);
    p[1] = uint8_t(c >> 8);
    p[2] = uint8_t(c);
  });
}

void VDevFrameXrgb32(uint32_t* out32, size_t pitch) {
  // pitch counts 32-bit words, not bytes, and may exceed width to leave padding at the end of each
  // row.
  ForEachColour([&](int y, size_t x, uint32_t c) { out32[size_t(y) * pitch + x] = c; });
}
