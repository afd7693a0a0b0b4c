// SCANLOOK's EPS picture, scan dump and debug-file end (see scanlook_dump.h).
#include "scanlook_dump.h"

#include <algorithm>
#include <cstring>

#include "radarfile.h"

// The name swaps the extension for "eps", so a data name "line3.dt1" gives "line3.eps"; only an
// empty name falls back to the fixed name.
std::string EpsDumpName(const std::string& data_name) {
  if (data_name.empty()) return "scanlook.eps";
  return ReplaceExtension(data_name, ".eps");
}

namespace {

// The image operator reads 1024 × 768 8-bit values, one 1024-byte row per read of `picstr`. The
// matrix with -768 makes the first row read the top of the picture, scaled onto 432 × 324 points,
// the same 4:3 shape as the screen.
constexpr const char* kEpsHead =
    "%!PS-Adobe-2.0 EPSF-1.2\n"
    "%%Creator: SCANLOOK \n"
    "%%BoundingBox: 108 360 540 684\n"
    "%%EndComments\n"
    "gsave\n"
    "gsave\n"
    "108 360 translate\n"
    "432 324 scale\n"
    "/picstr 1024 string def\n"
    "1024 768 8 "
    "[1024 0 0 -768 0 768]\n"
    "{currentfile picstr readhexstring pop} image\n";
// Closes both saved graphics states opened by the head and ends the page.
constexpr const char* kEpsTrailer =
    "\ngrestore\n"
    "showpage\n"
    "grestore\n"
    "%%Trailer\n";
// 39 values make 78 hex digits on each text line.
constexpr int kValuesPerLine = 39;

}  // namespace

bool WriteEpsImage(OutputFile& out, const unsigned char* const* screen_rows) {
  static const char kHex[] = "0123456789ABCDEF";
  // Two digits per value, a line end after every 39th value of the whole
  // image, made 64 rows at a time in a buffer kept from one picture to the
  // next (each write a system call, each fresh buffer a zeroed allocation).
  constexpr int kRowsPerWrite = 64;
  constexpr size_t kChunkValues = size_t(kEpsWidth) * kRowsPerWrite;
  static thread_local std::vector<char> text;
  // A chunk is 64 × 1024 = 65536 values, so 131072 digits and at most 1681 line ends (65536 / 39
  // rounded down, plus one, since the count runs on across chunks).
  text.resize(kChunkValues * 2 + kChunkValues / kValuesPerLine + 1);
  bool ok = out.Write(kEpsHead, std::strlen(kEpsHead));
  // Not reset per chunk, so line ends follow the count over the whole image.
  int to_line_end = kValuesPerLine;
  for (int y0 = 0; y0 < kEpsHeight && ok; y0 += kRowsPerWrite) {
    char* at = text.data();
    for (int y = y0; y < std::min(y0 + kRowsPerWrite, kEpsHeight); ++y) {
      const unsigned char* row = screen_rows[y];
      for (int x = 0; x < kEpsWidth; ++x) {
        // The palette index is inverted: index 0 is written as "FF", 255 as "00".
        const unsigned v = 255u - row[x];
        at[0] = kHex[v >> 4];
        at[1] = kHex[v & 15];
        at += 2;
        if (--to_line_end == 0) {
          *at++ = '\n';
          to_line_end = kValuesPerLine;
        }
      }
    }
    // Only the filled part of the buffer is written; 768 rows are exactly 12 chunks.
    ok = out.Write(text.data(), size_t(at - text.data()));
  }
  // The trailer is written only when every earlier write succeeded.
  return ok && out.Write(kEpsTrailer, std::strlen(kEpsTrailer));
}

std::vector<int> ShownDumpScans(std::span<const int> column_map, int left, int view_first, int first_scan,
                                int shown, int image_end) {
  std::vector<int> scans;
  for (int k = 0; k + 1 < shown; ++k) {
    // With left 100 and view_first 50 past first_scan, shown column k reads image column 150 + k.
    const long c = long(left) + long(view_first) - long(first_scan) + k;
    if (c < 0 || c >= image_end || size_t(c) >= column_map.size()) break;
    // Turns the image column held in the map back into a scan number: map value 160, left 100,
    // first_scan 0 gives scan 60.
    scans.push_back(column_map[size_t(c)] - left + first_scan);
  }
  return scans;
}

int CopyDumpScans(const char* data_name, const ScanDumpLayout& layout, std::span<const int> scans, OutputFile& out,
                  int* failed_scan) {
  // Whole scans as stored, through the library's trace reader.
  GprFileFacts facts;
  facts.data_type = ELEM_U8;
  facts.channels = 1;
  facts.data_offset = layout.file_header;
  facts.trace_bytes = layout.bytes_per_scan;
  const int64_t bytes = int64_t(layout.samples) * 2;
  GprTraceReader reader;
  // The reader counts as open only when the run of samples fits inside one scan record. If it does
  // not, the first listed scan fails with status 1. An empty list returns 0 either way.
  const bool open = layout.sample_offset >= 0 && layout.sample_offset + bytes <= layout.bytes_per_scan &&
                    reader.Open(data_name, facts) == 0;
  for (int scan : scans) {
    const uint8_t* record = nullptr;
    // A seek before each scan lets the list be in any order.
    if (open && scan >= 0) reader.Seek(scan);
    if (!open || scan < 0 || reader.NextBlock(1, &record) != 1) {
      // Scans copied before the failure stay in `out`.
      if (failed_scan != nullptr) *failed_scan = scan;
      return 1;
    }
    // A failed write gives status 2 and leaves `failed_scan` untouched.
    if (!out.Write(record + layout.sample_offset, size_t(bytes))) return 2;
  }
  return 0;
}

std::string DebugFileEnd(long num_scans, std::span<const int> column_map, int left, int shown) {
  std::string text = FormatText("num_scans=%ld\n", num_scans);
  for (int k = 0; k < shown; ++k) {
    const size_t c = size_t(left) + size_t(k);
    // A map shorter than left + shown ends the listing early, without an error.
    if (c >= column_map.size()) break;
    text += FormatText("n2o[%d] = %d\n", int(c), column_map[c]);
  }
  return text;
}
