// Raster rows: images into the viewport, clearing it, whole-screen copies
// and the row tables they use.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform.h"
#include "pk_state.h"

namespace {

// The stored value of each colour index in the current pixel format.
struct IndexValues {
  uint32_t value[256];
  IndexValues() {
    for (int i = 0; i < 256; ++i) value[i] = PkPixelValue(i);
  }
};

// Copies `n` image bytes to the device pixels from column x on row y (y
// up) that the raster shows; the bytes are colour indexes.
void PutRow(const PkRaster& r, const IndexValues& values, const unsigned char* src, int x, int y, int n) {
  if (y < r.ymin || y > r.ymax || n <= 0) return;
  const int lo = std::max(x, r.xmin), hi = std::min(x + n - 1, r.xmax);
  if (lo > hi) return;
  src += lo - x;
  const int row = r.max_y - y;
  const int count = hi - lo + 1;
  switch (r.kind) {
    case PkRaster::Fb8: {
      uint8_t* dst = r.fb + size_t(row) * size_t(r.width) + size_t(lo);
      if (VDev().colours <= 16) {
        for (int j = 0; j < count; ++j) dst[j] = src[j] & 15;
      } else {
        std::memcpy(dst, src, size_t(count));
      }
      break;
    }
    case PkRaster::Arr8:
      std::memcpy(pk_array_8[row] + lo, src, size_t(count));
      break;
    default: {
      // Direct colour: each index becomes its packed palette colour.
      PkRaster one = r;
      for (int j = 0; j < count; ++j) {
        one.value = values.value[src[j]];
        PkPut(one, lo + j, y);
      }
      break;
    }
  }
}

// Stores `n` copies of the `size`-byte pixel `value` from `dst` on: the
// first by itself, then the stored ones copied onwards, doubling.
void RepeatPixel(uint8_t* dst, const void* value, size_t size, size_t n) {
  std::memcpy(dst, value, size);
  for (size_t done = 1; done < n;) {
    const size_t more = std::min(done, n - done);
    std::memcpy(dst + done * size, dst, more * size);
    done += more;
  }
}

bool StreamOutputOpen() { return Pk().hpgl_state == 1 || Pk().stream == PkStream::Eps; }

// Modes whose whole screen can be saved: 1024 × 768 with one byte per pixel.
bool ScreenCopyMode() {
  const VideoDevice& d = VDev();
  return (pk_mode == 1024 || pk_mode == 261 || pk_mode == 56) && !d.text_mode && d.width == 1024 &&
         d.format == VideoPixelFormat::Index8;
}

}  // namespace

void PkFillRect(const PkRaster& r, int x0, int x1, int y0, int y1) {
  const int lo = std::max(x0, r.xmin), hi = std::min(x1, r.xmax);
  const int bottom = std::max(y0, r.ymin), top = std::min(y1, r.ymax);
  if (lo > hi || bottom > top) return;
  const size_t n = size_t(hi - lo) + 1;
  const uint16_t v16 = uint16_t(r.value);
  for (int y = bottom; y <= top; ++y) {
    const size_t at = size_t(r.max_y - y) * size_t(r.width) + size_t(lo);
    switch (r.kind) {
      case PkRaster::Fb8:
        std::memset(r.fb + at, uint8_t(r.value), n);
        break;
      case PkRaster::Fb16:
        RepeatPixel(r.fb + at * 2, &v16, 2, n);
        break;
      case PkRaster::Fb32:
        RepeatPixel(r.fb + at * 4, &r.value, 4, n);
        break;
      case PkRaster::Arr8:
        std::memset(pk_array_8[r.max_y - y] + lo, uint8_t(r.value), n);
        break;
      case PkRaster::Arr16:
        std::fill_n(pk_array_16[r.max_y - y] + lo, n, v16);
        break;
      case PkRaster::Arr32:
        std::fill_n(pk_array_32[r.max_y - y] + lo, n, r.value);
        break;
      case PkRaster::None:
        return;
    }
  }
}

extern "C" void put_image(unsigned char** rows, int c0, int c1, int r0, int r1) {
  if (rows == nullptr) return;
  const PkRaster r = PkCurrentRaster(false);
  if (r.kind == PkRaster::None) return;
  const long long vx0 = pk_vp_pixels[0], vx1 = pk_vp_pixels[1], vy0 = pk_vp_pixels[2], vy1 = pk_vp_pixels[3];
  const long long cs = std::max<long long>(c0, vx0);
  const long long width = std::min<long long>({(long long)c1 - cs, pk_max_x, vx1 - vx0});
  const long long rs = std::max<long long>(r0, vy0);
  const long long height = std::min<long long>({(long long)r1 - rs, pk_max_y, vy1 - vy0});
  if (width <= 0 || height <= 0 || cs < 0 || rs < 0) return;
  // Image row rs + k lands on the viewport's top row and downwards; the
  // raster drops whatever falls outside the device.
  const long long top_y = vy1;
  const IndexValues values;
  for (long long k = 0; k < height; ++k) {
    const long long y = top_y - k;
    if (y < r.ymin) break;
    if (y > r.ymax) continue;
    const unsigned char* src = rows[rs + k];
    if (src == nullptr) continue;
    PutRow(r, values, src + cs, int(vx0), int(y), int(width));
  }
  PkLabelsErased(int(vx0), int(vx0 + width - 1), int(top_y - height + 1), int(top_y));
  if (pk_mode != 0) VDevTouch();
}

extern "C" void clear_viewport(void) {
  // Decided by the page actually open, not by pk_postscript, which says only
  // what format the next page file gets: set while drawing on the screen it
  // would leave the screen uncleared.
  if (StreamOutputOpen()) return;
  PkRaster r = PkCurrentRaster(false);
  if (r.kind == PkRaster::None) return;
  r.value = 0;
  const int x0 = pk_vp_pixels[0], x1 = pk_vp_pixels[1] - 1;
  PkFillRect(r, x0, x1, pk_vp_pixels[2], pk_vp_pixels[3]);
  PkLabelsErased(x0, x1, pk_vp_pixels[2], pk_vp_pixels[3]);
  if (pk_mode != 0) VDevTouch();
}

extern "C" void save_screen(unsigned char** rows) {
  if (rows == nullptr || !ScreenCopyMode()) return;
  const VideoDevice& d = VDev();
  for (int row = 0; row < d.height; ++row)
    if (rows[row] != nullptr) std::memcpy(rows[row], &d.framebuffer[size_t(row) * 1024], 1024);
  PkLabelsSaved();
}

extern "C" void restore_screen(unsigned char** rows) {
  if (rows == nullptr || !ScreenCopyMode()) return;
  VideoDevice& d = VDev();
  for (int row = 0; row < d.height; ++row)
    if (rows[row] != nullptr) std::memcpy(&d.framebuffer[size_t(row) * 1024], rows[row], 1024);
  PkLabelsRestored();
  VDevTouch();
}

extern "C" unsigned char** alloc_rows(int n, int bytes) {
  if (n <= 0 || bytes <= 0) return nullptr;
  if (!MemoryAvailableFor(uint64_t(n) * uint64_t(bytes) + uint64_t(n) * sizeof(unsigned char*))) return nullptr;
  auto** rows = static_cast<unsigned char**>(std::calloc(size_t(n), sizeof(unsigned char*)));
  if (rows == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) {
    rows[i] = static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
    if (rows[i] == nullptr) {
      free_rows(rows, i);
      return nullptr;
    }
  }
  return rows;
}

extern "C" void free_rows(unsigned char** rows, int n) {
  if (rows == nullptr) return;
  for (int i = n - 1; i >= 0; --i) std::free(rows[i]);
  std::free(rows);
}
