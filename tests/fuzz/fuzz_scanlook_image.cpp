// SCANLOOK's image reader over any bytes and any layout: the first eight
// bytes of the input choose the kind of file, the sample size and sign, the
// samples per trace, the trace header and the channels; the rest is the file.
#include <algorithm>

#include "fuzz_support.h"
#include "scanlook_info.h"

GPR_FUZZ_TARGET() {
  if (size < 8) return;
  static constexpr ScanFormat kFormats[] = {ScanFormat::Dzt, ScanFormat::PulseEkko, ScanFormat::Ramac,
                                            ScanFormat::Segy, ScanFormat::User};
  static constexpr int kBits[] = {8, 12, 16};
  ScanlookInfo info;
  info.format = kFormats[data[0] % 5];
  info.bits = kBits[data[1] % 3];
  info.is_signed = data[2] & 1;
  // A DZT's marker words in either convention (the byte's second bit).
  if (info.format == ScanFormat::Dzt) info.dzt_marks = data[2] & 2 ? DztMarkStyle::kScanCounter : DztMarkStyle::kSuite;
  info.samples = 1 + (data[3] | (data[4] << 8)) % 2048;
  info.trace_header_bytes = (data[5] % 5) * 32;
  info.channels = 1 + data[6] % 4;
  info.channel = data[7] % info.channels;
  const std::string path = FuzzWriteFile("in.img", data + 8, size - 8);
  info.file_name = path;
  info.data.reset(OpenFile(path, "rb"));
  if (!info.data) return;
  info.file_size = int64_t(size - 8);
  info.bytes_per_scan =
      int64_t(info.bits == 8 ? 1 : 2) * info.samples * info.channels + info.trace_header_bytes;
  info.num_scans = std::min<int64_t>(64, info.file_size / info.bytes_per_scan);
  if (info.num_scans < 1) return;
  info.time_window = 50;
  info.scale = ComputeVerticalScale(info.samples, 479, 3, info.time_window);
  info.data_left = 3;
  info.zero_rows = 2;
  info.data_width = int(info.num_scans);
  info.grey_shift = ScanGreyShift(256, info.bits);
  ScanImage image;
  ReadScanImage(info, image, true);
  ReadScanImage(info, image, false);
}
