// Helper program of the viewer tests: writes a small 16-bit radar file of a
// known pattern, reads it into the viewer's image the way the program's
// reader lays it out (zero band, left columns, marks, average trace), opens
// the display and runs the viewer's key loop on piped keys.  The tests
// compare the screenshots and files it leaves with their own computation.
//
// Usage: scanlook_viewprobe [mode=261] [scans=300] [samples=300]
//        [marks=10,20,...] [format=dzt|ekko|ramac] [interval=0.05] [bits=16]
// The data file is "probe.dzt" (or .dt1, .rd3) in the current folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plotkit.h"
#include "scanlook_info.h"
#include "scanlook_screen.h"
#include "scanlook_view.h"
#include "viewprobe_pattern.h"

namespace {

struct ProbeArgs {
  int mode = 261;
  int scans = 300;
  int samples = 300;
  std::vector<int> marks;
  std::string format = "dzt";
  double interval = 0.05;
  int bits = 16;
};


std::vector<uint8_t> MakeData(const ProbeArgs& a) {
  std::vector<uint8_t> bytes(a.format == "dzt" ? 1024 : 0, 0);
  const int width = a.bits / 8;
  for (int k = 0; k < a.scans; ++k) {
    const bool marked = std::find(a.marks.begin(), a.marks.end(), k) != a.marks.end();
    for (int s = 0; s < a.samples; ++s) {
      int v = ViewProbeValue(k, s);
      unsigned word = a.format == "dzt" ? unsigned(v) << 8 | unsigned(k & 0xFF) : unsigned((v - 128) * 256);
      if (a.format == "dzt" && s == 1 && marked) word = 0xE800;
      if (width == 1) bytes.push_back(uint8_t(word >> 8));
      else {
        bytes.push_back(uint8_t(word & 0xFF));
        bytes.push_back(uint8_t(word >> 8));
      }
    }
  }
  return bytes;
}

// The image reader the tests stand in for: scan k in column data_left + k,
// sample s in data row s (one row per sample), display value = sample >> 8
// (>> 12 in 16-colour modes); DZT marks zero samples 3..20 and are listed.
int ProbeReader(ScanlookInfo& info, ScanImage& image, bool first_time) {
  const int scans = int(info.num_scans), rows = info.scale.displayed_rows;
  if (first_time) {
    image.num_rows = info.zero_rows + rows;
    image.num_cols = info.data_left + scans;
    image.block.assign(size_t(image.num_rows) * size_t(image.num_cols), 0);
    image.rows.clear();
    for (int r = 0; r < image.num_rows; ++r) image.rows.push_back(&image.block[size_t(r) * size_t(image.num_cols)]);
    image.avgscan.assign(size_t(rows), 0);
    image.allocated = true;
  }
  std::fill(image.block.begin(), image.block.end(), 0);
  image.new_to_old.resize(size_t(image.num_cols));
  for (int c = 0; c < image.num_cols; ++c) image.new_to_old[size_t(c)] = c;
  image.marks.clear();
  const int width = info.bits / 8;
  std::vector<uint8_t> scan(size_t(info.bytes_per_scan));
  std::vector<long> sums(size_t(rows), 0);
  std::fseek(info.data.get(), long(info.file_header_bytes), SEEK_SET);
  for (int k = 0; k < scans; ++k) {
    if (std::fread(scan.data(), 1, scan.size(), info.data.get()) != scan.size()) return kReadFailed;
    auto sample = [&](int s) {
      return width == 1 ? unsigned(scan[size_t(s)]) << 8 : unsigned(scan[size_t(2 * s)] | scan[size_t(2 * s + 1)] << 8);
    };
    const bool marked = info.format == ScanFormat::Dzt && sample(1) == 0xE800;
    if (marked) image.marks.push_back(info.data_left + k);
    for (int r = 0; r < rows; ++r) {
      unsigned w = sample(r);
      if (marked && r >= 3 && r <= 20) w = 0;
      const int shift = info.mid_value == 7 ? 12 : 8;
      int v = info.format == ScanFormat::Dzt ? int(w >> shift) : std::clamp((int(int16_t(w)) + 32767) >> shift, 0, 255);
      image.rows[size_t(info.zero_rows + r)][info.data_left + k] = (unsigned char)v;
      sums[size_t(r)] += v;
    }
  }
  for (int r = 0; r < rows; ++r) image.avgscan[size_t(r)] = int(sums[size_t(r)] / std::max(scans, 1)) - info.mid_value;
  image.mark_state = image.marks.size() > 2 ? 1 : 0;
  if (info.format == ScanFormat::Dzt && image.marks.empty()) {
    image.marks.push_back(0);
    image.mark_state = 1;
  }
  image.mark_count = int(image.marks.size());
  image.end_col = image.num_cols;
  return kReadOk;
}

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  ProbeArgs a;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const size_t eq = arg.find('=');
    const std::string key = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    if (key == "mode") a.mode = std::atoi(value.c_str());
    else if (key == "scans") a.scans = std::atoi(value.c_str());
    else if (key == "samples") a.samples = std::atoi(value.c_str());
    else if (key == "format") a.format = value;
    else if (key == "interval") a.interval = std::atof(value.c_str());
    else if (key == "bits") a.bits = std::atoi(value.c_str());
    else if (key == "marks") {
      std::stringstream ss(value);
      std::string item;
      while (std::getline(ss, item, ',')) a.marks.push_back(std::atoi(item.c_str()));
    }
  }
  const std::string name = a.format == "dzt" ? "probe.dzt" : a.format == "ekko" ? "probe.dt1" : "probe.rd3";
  {
    const std::vector<uint8_t> bytes = MakeData(a);
    FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) return 2;
  }

  ScanlookInfo info;
  ScanImage image;
  info.file_name = name;
  info.data_name = name;
  info.data.reset(std::fopen(name.c_str(), "rb"));
  info.format = a.format == "dzt" ? ScanFormat::Dzt : a.format == "ekko" ? ScanFormat::PulseEkko : ScanFormat::Ramac;
  info.bits = a.bits;
  info.is_signed = a.format == "dzt" ? 0 : 1;
  info.file_header_bytes = a.format == "dzt" ? 1024 : 0;
  info.bytes_per_scan = int64_t(a.samples) * (a.bits / 8);
  info.samples = a.samples;
  info.num_scans = a.scans;
  info.file_scans = a.scans;
  info.time_window = 50.0;
  info.trace_interval = a.format == "dzt" ? 0 : a.interval;
  info.video_mode = a.mode;
  if (!info.debug_out.Open("gpdebug.txt")) return 2;

  const int mode = init_graphics(a.mode, "CRT");
  (void)mode;
  info.mid_value = pk_max_color < 254 ? 7 : 127;
  LoadScanlookPalette(info);
  info.scale.rows_per_sample = 1;
  info.scale.samples_per_row = 1;
  info.scale.displayed_rows = a.samples;
  info.scale.time_per_row = info.time_window / (a.samples - 1);
  info.data_width = std::min(a.scans, int(0.6 * pk_max_x));
  info.data_left = std::max(int(0.37 * (pk_max_x + 1)) - info.data_width / 2, int(0.02 * (pk_max_x + 1)));
  info.data_top = (pk_max_y + 1 - a.samples) / 3;
  info.zero_rows = 2 * (pk_max_y - (pk_max_y - info.data_top) - 1);
  if (info.zero_rows < 0) info.zero_rows = 0;
  info.screen_copy_block.assign(size_t(pk_max_y + 1) * 1024, 0);
  for (int r = 0; r <= pk_max_y; ++r) info.screen_copy.push_back(&info.screen_copy_block[size_t(r) * 1024]);

  if (ProbeReader(info, image, true) != kReadOk) return 1;
  const int status = RunScanlookKeys(info, image, ProbeReader);
  close_graphics();
  // Where the tests find the data area and the marks.
  std::printf("data_left=%d data_top=%d rows=%d width=%d end=%d marks=%zu state=%d spacing=%g ref=%d\n",
              info.data_left, info.data_top, info.scale.displayed_rows, info.data_width, image.end_col,
              image.marks.size(), image.mark_state, info.view.spacing, info.mark_spacing);
  return status;
}
