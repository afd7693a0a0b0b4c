// The DZT channel readers: grids of 8- and 16-bit files and the 8-bit
// display image, for every channel the header tells of.
#include <algorithm>

#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.dzt", data, size);
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  DztHdr hdr;
  int status = ReadOneDztHeader(path.c_str(), &num_hdrs, &num_traces, 0, &header_bytes, &hdr);
  if (status != 0 && status < 9) return;
  const int64_t cols = std::clamp<int64_t>(num_traces, 1, 16);
  const int64_t rows = std::max<int64_t>(hdr.rh_nsamp(), 1);
  for (int channel = 0; channel < std::min(num_hdrs, 4); ++channel) {
    if (hdr.rh_bits() == 8) {
      GprGrid<uint8_t> grid(cols, rows);
      GetDztChSubGrid8(path.c_str(), channel, 0, cols, rows, &grid);
    } else {
      GprGrid<uint16_t> grid(cols, rows);
      GetDztChSubGrid16(path.c_str(), channel, 0, cols, rows, &grid);
    }
    const int64_t image_rows = std::min<int64_t>(rows, 64);
    GprImage8 image(image_rows, cols);
    GetDztChSubImage8(path.c_str(), channel, 0, 0, std::max(num_traces - 1, 0), 1, cols, image_rows, &image);
  }
}
