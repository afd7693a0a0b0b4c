// The virtual display adapter: profile, framebuffer and colour registers.
#include "vdev.h"

#include <cstring>

namespace {

VideoAdapterProfile& ProfileSlot() {
  static VideoAdapterProfile profile = DefaultVideoAdapterProfile();
  return profile;
}

}  // namespace

VideoAdapterProfile DefaultVideoAdapterProfile() { return VideoAdapterProfile{}; }

void PutVideoBiosText(VideoAdapterProfile& profile, size_t offset, std::string_view text) {
  for (size_t i = 0; i < text.size() && offset + i < profile.video_bios.size(); ++i)
    profile.video_bios[offset + i] = uint8_t(text[i]);
}

void AddAdapterSignature(VideoAdapterProfile& profile, AdapterFamily family) {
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

void VDevSetGraphicsMode(int mode, int width, int height, int colours, VideoPixelFormat format,
                         int dac_bits, bool keep) {
  VideoDevice& d = VDev();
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
  d.scissor_active = false;
  d.scissor = VideoScissor{};
  VDevTouch();
}

void VDevSetTextMode() {
  VideoDevice& d = VDev();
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
      rgb[c] = d.dac_bits == 6 ? uint8_t(((v & 63) << 2) | ((v & 63) >> 4)) : v;
    }
  };
  switch (d.format) {
    case VideoPixelFormat::Index8: {
      const uint8_t v = d.framebuffer[at];
      dac8(d.colours <= 16 ? d.attribute[v & 15] : v);
      break;
    }
    case VideoPixelFormat::Rgb15: {
      uint16_t w = 0;
      std::memcpy(&w, &d.framebuffer[at * 2], 2);
      rgb[0] = uint8_t(((w >> 10) & 31) << 3);
      rgb[1] = uint8_t(((w >> 5) & 31) << 3);
      rgb[2] = uint8_t((w & 31) << 3);
      break;
    }
    case VideoPixelFormat::Rgb32: {
      uint32_t w = 0;
      std::memcpy(&w, &d.framebuffer[at * 4], 4);
      rgb[0] = uint8_t(w >> 8);
      rgb[1] = uint8_t(w);
      rgb[2] = uint8_t(w >> 16);
      break;
    }
  }
}
