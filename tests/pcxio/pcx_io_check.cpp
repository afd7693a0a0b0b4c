// PCX files written with the coder decode, in netpbm's pcxtoppm and in
// ImageMagick, to exactly the pixels and palette colours written.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "pcx_io.h"
#include "ppm_image.h"
#include "testsupport.h"

namespace {

// kW is also the bytes-per-line value given to SetPcxHeader, since one 8-bit plane needs one byte
// per pixel, and the header window runs from 0,0 to kW-1,kH-1.
constexpr int kW = 37, kH = 23;  // odd width: bytes per line stay odd

// Only checks that the file opens for reading; a missing tool makes the calling test skip rather
// than fail.
bool Executable(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// Pixel indices with runs of every length up to past 63, single high
// values, and the extremes of the palette.
std::vector<uint8_t> TestImage() {
  // One palette index per pixel, row by row: 37 * 23 = 851 bytes.
  std::vector<uint8_t> img(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t v;
      if (y == 0) v = 0;                              // one flat row
      else if (y == 1) v = 255;                       // another, all count bytes
      else if (y % 3 == 0) v = uint8_t(x / (y % 7 + 1) * 37 + y);  // runs
      else v = uint8_t((x * 61 + y * 17) & 0xFF);     // mostly singles
      img[y * kW + x] = v;
    }
  // Row 5 is one of the "mostly singles" rows; its first pixel gets 0xC0, which has the two top
  // bits of a count byte and so must be written as a run of one, and its last pixel gets 0x40,
  // which lies just below that range.
  img[5 * kW + 0] = 0xC0;
  img[5 * kW + kW - 1] = 0x40;
  return img;
}

// Entry i is (i, 255-i, 7i mod 256); for example, index 40 gives (40, 215, 24). The red value
// differs for every index, so any wrong index shows as a wrong colour.
std::array<uint8_t, kPcxPaletteSize> TestPalette() {
  std::array<uint8_t, kPcxPaletteSize> pal{};
  for (int i = 0; i < 256; ++i) {
    pal[3 * i] = uint8_t(i);
    pal[3 * i + 1] = uint8_t(255 - i);
    pal[3 * i + 2] = uint8_t((i * 7) & 0xFF);
  }
  return pal;
}

void WritePcx(const std::string& path, const std::vector<uint8_t>& img,
              const std::array<uint8_t, kPcxPaletteSize>& pal) {
  PcxHdr h;
  // 8 bits per pixel, one plane and kW bytes per line; the same call is checked field by field in
  // pcx_io_test.
  SetPcxHeader(8, 0, 0, kW - 1, kH - 1, kW, kH, 1, kW, 1, kW, kH, &h);
  std::vector<uint8_t> file(h.bytes.begin(), h.bytes.end());
  // Each row is coded on its own, so no run crosses a row end.
  for (int y = 0; y < kH; ++y) PcxEncodeLine(img.data() + y * kW, file, kW);
  // The 256-colour palette follows the last row: the marker byte, then 256 RGB triples.
  file.push_back(kPcxPaletteMark);
  file.insert(file.end(), pal.begin(), pal.end());
  WriteFileBytes(path, file);
}

void ExpectDecodesExactly(const char* exe, std::vector<std::string> args) {
  // The skip returns from this helper before any file is written, and the test is reported as
  // skipped.
  if (!Executable(exe)) GTEST_SKIP() << exe << " is not installed";
  TempDir dir;
  const std::vector<uint8_t> img = TestImage();
  const auto pal = TestPalette();
  WritePcx(dir.File("slice.pcx"), img, pal);
  // "@" stands for the written file's path, so each tool's command line can put the input where
  // that tool expects it.
  for (std::string& a : args)
    if (a == "@") a = dir.File("slice.pcx");
  const ChildResult r = RunChild(exe, args, InputKind::kDevNull, "", {}, 60);
  ASSERT_EQ(r.status, 0) << r.err;
  PnmImage ppm;
  ASSERT_TRUE(ParsePpm(r.out, &ppm)) << "not a PPM: " << r.out.substr(0, 40);
  ASSERT_EQ(ppm.w, kW);
  ASSERT_EQ(ppm.h, kH);
  // Every mismatch is counted, but only the first five are reported, so that a wholly wrong decode
  // stays readable.
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t* got = ppm.Pixel(x, y);
      // The expected colour is the palette triple at three times the index; for example, index 40
      // starts at byte 120.
      const uint8_t* want = &pal[img[y * kW + x] * 3];
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
        if (++wrong <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " index " << int(img[y * kW + x])
                        << " decoded as " << int(got[0]) << "," << int(got[1]) << ","
                        << int(got[2]);
      }
    }
  EXPECT_EQ(wrong, 0);
}

TEST(PcxCheck, NetpbmDecodesTheExactPixels) {
  ExpectDecodesExactly("/usr/bin/pcxtoppm", {"@"});
}

TEST(PcxCheck, ImageMagickDecodesTheExactPixels) {
  // ImageMagick is asked for 8 bits per sample and a PPM on standard output, which ParsePpm reads
  // from r.out.
  ExpectDecodesExactly("/usr/bin/convert", {"@", "-depth", "8", "ppm:-"});
}

}  // namespace
