/*
 * Builds RAMAC recordings for tests: the .rd3 holds every trace's samples, made by a fixed formula
 * and stored as 16-bit little-endian values. The .rad header is built from the fixture's fields,
 * or taken as given from `rad_lines`.
 */
#include "ramac_builder.h"

#include "platform.h"
#include "testsupport.h"

// Example: trace 1, k 2 gives (977 + 262) % 60000 - 30000 = -28761. For non-negative inputs the
// result stays in -30000 to 29999.
int16_t RamacSample(int trace, int k) { return int16_t((trace * 977 + k * 131) % 60000 - 30000); }

std::vector<uint8_t> MakeRd3File(const RamacFixture& shape) {
  // Trace-major: trace t's samples are contiguous, 2 bytes each.
  std::vector<uint8_t> out(size_t(shape.traces) * size_t(shape.samples) * 2);
  for (int t = 0; t < shape.traces; ++t)
    for (int k = 0; k < shape.samples; ++k)
      PutLeI16(&out[(size_t(t) * size_t(shape.samples) + size_t(k)) * 2], RamacSample(t, k));
  return out;
}

std::string MakeRadText(const RamacFixture& shape) {
  std::vector<std::string> lines = shape.rad_lines;
  if (lines.empty()) {
    lines = {FormatText("SAMPLES:%d", shape.samples),
             "FREQUENCY:2500.000000",
             "FREQUENCY STEPS:1",
             FormatText("DISTANCE INTERVAL:%f", shape.distance_interval),
             FormatText("ANTENNAS:%s", shape.antennas.c_str()),
             "ANTENNA SEPARATION:0.300000",
             FormatText("TIME INTERVAL:%f", shape.time_interval),
             FormatText("DISTANCE FLAG:%d", shape.distance_flag),
             FormatText("TIME FLAG:%d", shape.time_flag),
             "PROGRAM FLAG:0",
             FormatText("TIMEWINDOW:%f", shape.time_window),
             FormatText("LAST TRACE:%d", shape.last_trace < 0 ? shape.traces : shape.last_trace)};
    // COMMENT is added only to the built header, never to `rad_lines`.
    if (!shape.comment.empty()) lines.push_back("COMMENT:" + shape.comment);
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

void WriteRamacFiles(const std::string& rd3_path, const RamacFixture& shape, const std::string& rad_ext) {
  WriteFileBytes(rd3_path, MakeRd3File(shape));
  WriteFileText(ReplaceExtension(rd3_path, rad_ext), MakeRadText(shape));
}
