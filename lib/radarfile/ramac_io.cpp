#include "ramac_io.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gen_io.h"
#include "platform.h"
#include "text_scan.h"

const char* const IdentifyRamacFileMsg[3] = {
    "IdentifyRamacFile(): No errors.",
    "IdentifyRamacFile(): Not a RAMAC data file name.",
    "IdentifyRamacFile() ERROR: Unable to open the .rad header file.",
};

namespace {

bool StartsWith(const std::string& text, const char* key) {
  return text.compare(0, std::strlen(key), key) == 0;
}

}  // namespace

bool IsRamacDataName(std::string_view filename) {
  const size_t dot = FirstDotOfLastComponent(filename);
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = filename.substr(dot);
  return ext.size() >= 4 && (ext.substr(0, 4) == ".RD3" || ext.substr(0, 4) == ".rd3");
}

std::string RamacHeaderName(std::string_view filename) { return ReplaceExtension(filename, ".rad"); }

int ReadRamacHeader(const char* rad_filename, RamacHeader* hdr) {
  *hdr = RamacHeader{};
  if (rad_filename == nullptr || !IsRegularFile(rad_filename)) return 1;
  FileHandle f(OpenFile(rad_filename, "rb"));
  if (!f) return 1;
  bool distance_flag = false;
  bool time_flag = false;
  std::string line;
  while (ReadHeaderLine(f.get(), line)) {
    if (IsSkippedHeaderLine(line)) continue;
    const std::vector<std::string> words = SplitHeaderWords(line, "=:");
    const std::string key = words.empty() ? std::string() : words[0];
    const char* value = words.size() > 1 ? words[1].c_str() : "";
    if (StartsWith(key, "SAMPLES")) hdr->samples = int(HeaderLongValueInInt(value));
    else if (StartsWith(key, "DISTANCE FLAG")) distance_flag = HeaderIntValue(value) != 0;
    else if (StartsWith(key, "TIME FLAG")) time_flag = HeaderIntValue(value) != 0;
    else if (StartsWith(key, "TIME INTERVAL")) hdr->time_interval = std::atof(value);
    else if (StartsWith(key, "DISTANCE INTERVAL")) hdr->distance_interval = std::atof(value);
    else if (StartsWith(key, "ANTENNAS")) hdr->frequency = std::atof(value);
    else if (StartsWith(key, "TIMEWINDOW")) hdr->time_window = std::atof(value);
    else if (StartsWith(key, "LAST TRACE")) hdr->last_trace = HeaderLongValue(value);
    else if (StartsWith(key, "ANTENNA SEPARATION")) hdr->antenna_separation = std::atof(value);
    else if (StartsWith(key, "COMMENT")) AppendLimited(hdr->comment, value, kRamacCommentMax);
    else AppendLimited(hdr->comment, "\n", kRamacCommentMax);
  }
  if (distance_flag) hdr->time_interval = 0;
  if (time_flag) hdr->distance_interval = 0;
  return 0;
}

int IdentifyRamacFile(const char* filename, RamacHeader* hdr, std::string* rad_name) {
  *hdr = RamacHeader{};
  if (filename == nullptr || !IsRamacDataName(filename)) return 1;
  const std::string name = RamacHeaderName(filename);
  if (rad_name != nullptr) *rad_name = name;
  return ReadRamacHeader(name.c_str(), hdr) == 0 ? 0 : 2;
}

double RamacFrequencyMHz(const RamacHeader& hdr) {
  return hdr.frequency < 10 ? hdr.frequency * 1000 : hdr.frequency;
}

double RamacTimeWindowNs(const RamacHeader& hdr) {
  return hdr.time_window < 1 ? hdr.time_window * 1000 : hdr.time_window;
}

int GetRamacFileFacts(const char* filename, const RamacHeader& hdr, GprFileFacts* facts) {
  FileHandle f(filename != nullptr ? OpenFile(filename, "rb") : nullptr);
  if (!f) return 1;
  const int64_t size = StreamSize(f.get());
  GprFileFacts& r = *facts;
  r.storage_format = RAMAC;
  r.data_type = ELEM_S16;
  r.bits_per_sample = 16;
  r.samples = hdr.samples;
  r.channels = 1;
  r.channel = 0;
  r.header_bytes = 0;
  r.num_hdrs = 0;
  r.trace_header_bytes = 0;
  r.data_offset = 0;
  r.trace_bytes = 2 * int64_t(std::max(hdr.samples, 0));
  r.traces = r.trace_bytes > 0 ? std::min<int64_t>(std::max<int64_t>(hdr.last_trace, 0), std::max<int64_t>(size, 0) / r.trace_bytes)
                               : 0;
  r.byte_order = 0;
  r.time_window_ns = RamacTimeWindowNs(hdr);
  const double mhz = RamacFrequencyMHz(hdr);
  r.frequency_mhz = std::isfinite(mhz) ? int(std::clamp(mhz, -1e9, 1e9)) : 0;
  r.antenna_separation = hdr.antenna_separation;
  r.step_size = hdr.distance_interval;
  r.traces_per_sec = hdr.time_interval > 0 ? 1.0 / hdr.time_interval : 0.0;
  r.type_status = 0;
  r.header_status = 0;
  return 0;
}
