#include "ramac_builder.h"

#include "platform.h"
#include "testsupport.h"

int16_t RamacSample(int trace, int k) { return int16_t((trace * 977 + k * 131) % 60000 - 30000); }

std::vector<uint8_t> MakeRd3File(const RamacSpec& spec) {
  std::vector<uint8_t> out(size_t(spec.traces) * size_t(spec.samples) * 2);
  for (int t = 0; t < spec.traces; ++t)
    for (int k = 0; k < spec.samples; ++k)
      PutLeI16(&out[(size_t(t) * size_t(spec.samples) + size_t(k)) * 2], RamacSample(t, k));
  return out;
}

std::string MakeRadText(const RamacSpec& spec) {
  std::vector<std::string> lines = spec.rad_lines;
  if (lines.empty()) {
    lines = {FormatText("SAMPLES:%d", spec.samples),
             "FREQUENCY:2500.000000",
             "FREQUENCY STEPS:1",
             FormatText("DISTANCE INTERVAL:%f", spec.distance_interval),
             FormatText("ANTENNAS:%s", spec.antennas.c_str()),
             "ANTENNA SEPARATION:0.300000",
             FormatText("TIME INTERVAL:%f", spec.time_interval),
             FormatText("DISTANCE FLAG:%d", spec.distance_flag),
             FormatText("TIME FLAG:%d", spec.time_flag),
             "PROGRAM FLAG:0",
             FormatText("TIMEWINDOW:%f", spec.time_window),
             FormatText("LAST TRACE:%d", spec.last_trace < 0 ? spec.traces : spec.last_trace)};
    if (!spec.comment.empty()) lines.push_back("COMMENT:" + spec.comment);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

void WriteRamacFiles(const std::string& rd3_path, const RamacSpec& spec, const std::string& rad_ext) {
  WriteFileBytes(rd3_path, MakeRd3File(spec));
  WriteFileText(ReplaceExtension(rd3_path, rad_ext), MakeRadText(spec));
}
