// Helper program of the viewer tests: writes a small 16-bit radar file of a
// known pattern (DZT, or headerless signed data as RAMAC or pulseEKKO-like
// files have), describes it as the driver would, and runs the program's
// display opening, image reader and viewer on piped keys.  The tests compare
// the screenshots and files it leaves with their own computation.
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

  // The layout the driver gives each format, then the program's own
  // display opening, reader and viewer.
  ScanlookInfo info;
  ScanImage image;
  info.file_name = name;
  info.data_name = name;
  info.data.reset(std::fopen(name.c_str(), "rb"));
  info.format = a.format == "dzt" ? ScanFormat::Dzt : a.format == "ekko" ? ScanFormat::PulseEkko : ScanFormat::Ramac;
  if (info.format == ScanFormat::Dzt) info.dzt_marks = DztMarkStyle::kSuite;  // MakeData marks with the suite's words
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
  if (OpenScanlookDisplay(info) != 0) return 1;
  if (ReadScanImage(info, image, true) != kReadOk) return 1;
  const int status = RunScanlookView(info, image);
  close_graphics();
  // Where the tests find the data area (rows from the top) and the marks.
  std::printf("data_left=%d data_top=%d rows=%d width=%d end=%d marks=%d state=%d spacing=%g ref=%d\n",
              info.data_left, pk_max_y - info.data_top, info.scale.displayed_rows, info.data_width, image.end_col,
              image.mark_count, image.mark_state, info.view.spacing, info.mark_spacing);
  return status;
}
