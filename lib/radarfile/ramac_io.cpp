/*
 * Recognises a RAMAC data set by its .rd3 name, reads the .rad text header beside it into a
 * RamacHeader, and turns that header and the data file's size into GprFileFacts. IdentifyRamacFile
 * checks the name, derives the header name and calls ReadRamacHeader. GetRamacFileFacts then takes
 * the filled header and applies the unit rules of RamacFrequencyMHz and RamacTimeWindowNs. Numeric
 * keys go through NumericRamacKey and the checked number reader, so a bad number is recorded in
 * number_faults and does not fail the read.
 */
#include "ramac_io.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gen_io.h"
#include "platform.h"
#include "text_scan.h"

// Indexed by the status IdentifyRamacFile returns: 0, 1 or 2.
const char* const IdentifyRamacFileMsg[3] = {
    "IdentifyRamacFile(): No errors.",
    "IdentifyRamacFile(): Not a RAMAC data file name.",
    "IdentifyRamacFile() ERROR: Unable to open the .rad header file.",
};

namespace {

// A text shorter than the key compares unequal, so "SAMPLE" does not match "SAMPLES".
bool StartsWith(const std::string& text, const char* key) {
  return text.compare(0, std::strlen(key), key) == 0;
}

// The keys of a .rad file that state a number, as named in a fault: the
// key `key` starts with, or null for a text key.
const char* NumericRamacKey(const std::string& key) {
  static constexpr const char* kKeys[] = {"SAMPLES",  "DISTANCE FLAG", "TIME FLAG",  "TIME INTERVAL",
                                          "DISTANCE INTERVAL", "ANTENNAS", "TIMEWINDOW", "LAST TRACE"};
  // ANTENNA SEPARATION does not start with ANTENNAS, so it is asked first.
  if (StartsWith(key, "ANTENNA SEPARATION")) return "ANTENNA SEPARATION";
  // The first key the line's key starts with is returned, so a longer key such as "SAMPLES PER
  // SCAN" still counts as SAMPLES.
  for (const char* k : kKeys)
    if (StartsWith(key, k)) return k;
  // Keys such as COMMENT give null, so their value is not read as a number and no fault is
  // recorded.
  return nullptr;
}

}  // namespace

bool IsRamacDataName(std::string_view filename) {
  const size_t dot = FirstDotOfLastComponent(filename);
  // Without a dot in the last component there is no extension. Only the first four characters of
  // the extension are compared, so "x.rd3" and "x.RD3" match but "x.Rd3" does not.
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = filename.substr(dot);
  return ext.size() >= 4 && (ext.substr(0, 4) == ".RD3" || ext.substr(0, 4) == ".rd3");
}

std::string RamacHeaderName(std::string_view filename) { return ReplaceExtension(filename, ".rad"); }

// The header is reset first, so a failed open still leaves a defaulted RamacHeader. Each line is
// split on '=' or ':' into a key and a value, and an absent value reads as empty.
int ReadRamacHeader(const char* rad_filename, RamacHeader* hdr) {
  *hdr = RamacHeader{};
  if (rad_filename == nullptr || !IsRegularFile(rad_filename)) return 1;
  FileHandle f(OpenFile(rad_filename, "rb"));
  if (!f) return 1;
  bool distance_flag = false;
  bool time_flag = false;
  std::string line;
  long line_number = 0;
  while (ReadHeaderLine(f.get(), line)) {
    ++line_number;
    if (IsSkippedHeaderLine(line)) continue;
    const std::vector<std::string> words = SplitHeaderWords(line, "=:");
    const std::string key = words.empty() ? std::string() : words[0];
    const char* value = words.size() > 1 ? words[1].c_str() : "";
    // The number of a numeric key through the checked reader: a word that
    // is none is listed in the faults and leaves the value at 0.
    const char* numeric = NumericRamacKey(key);
    std::optional<double> number;
    // ANTENNAS names the antenna, its frequency first ("250MHz" too).
    const bool name = numeric != nullptr && std::strcmp(numeric, "ANTENNAS") == 0;
    if (numeric != nullptr) number = ReadHeaderNumber(value, line_number, numeric, &hdr->number_faults, name);
    // A missing or faulty number counts as 0, so a bad SAMPLES value gives samples 0 and later no
    // traces.
    const double real = number.value_or(0.0);
    // Counts and flags take the whole part of the number.
    const double whole = std::trunc(real);
    // Example: "SAMPLES:512.9" truncates to 512. A value beyond the int range is clamped before
    // the cast, so it cannot overflow.
    if (StartsWith(key, "SAMPLES")) hdr->samples = int(std::clamp(whole, -2147483648.0, 2147483647.0));
    else if (StartsWith(key, "DISTANCE FLAG")) distance_flag = whole != 0.0;
    else if (StartsWith(key, "TIME FLAG")) time_flag = whole != 0.0;
    else if (StartsWith(key, "TIME INTERVAL")) hdr->time_interval = real;
    else if (StartsWith(key, "DISTANCE INTERVAL")) hdr->distance_interval = real;
    else if (StartsWith(key, "ANTENNAS")) hdr->frequency = real;
    else if (StartsWith(key, "TIMEWINDOW")) {
      hdr->time_window = real;
      // A positive window clears any earlier refusal, so a later good TIMEWINDOW line wins over an
      // earlier bad one. Otherwise the first word of the value is kept for the message.
      if (real > 0.0) hdr->refused_time_window.reset();
      else hdr->refused_time_window = std::string(FirstWord(value));
    } else if (StartsWith(key, "LAST TRACE")) hdr->last_trace = int64_t(std::clamp(whole, -9e18, 9e18));
    else if (StartsWith(key, "ANTENNA SEPARATION")) hdr->antenna_separation = real;
    else if (StartsWith(key, "COMMENT")) AppendLimited(hdr->comment, value, kRamacCommentMax);
    else AppendLimited(hdr->comment, "\n", kRamacCommentMax);
  }
  // The flags are applied after all lines are read, so their place in the file does not matter. A
  // file with both flags set ends with both intervals at 0.
  if (distance_flag) hdr->time_interval = 0;
  if (time_flag) hdr->distance_interval = 0;
  return 0;
}

int IdentifyRamacFile(const char* filename, RamacHeader* hdr, std::string* rad_name) {
  *hdr = RamacHeader{};
  // A wrong name returns 1 before any file is touched, and rad_name is then left unset.
  if (filename == nullptr || !IsRamacDataName(filename)) return 1;
  const std::string name = RamacHeaderName(filename);
  if (rad_name != nullptr) *rad_name = name;
  // Any failure of ReadRamacHeader, such as a missing or unopenable .rad file, becomes status 2.
  return ReadRamacHeader(name.c_str(), hdr) == 0 ? 0 : 2;
}

double RamacFrequencyMHz(const RamacHeader& hdr) {
  // Example: ANTENNAS 1.6 gives 1600 MHz, while 250 stays 250.
  return hdr.frequency < 10 ? hdr.frequency * 1000 : hdr.frequency;
}

double RamacTimeWindowNs(const RamacHeader& hdr) {
  // Example: TIMEWINDOW 0.5 gives 500 ns, while 100 stays 100.
  return hdr.time_window < 1 ? hdr.time_window * 1000 : hdr.time_window;
}

int GetRamacFileFacts(const char* filename, const RamacHeader& hdr, GprFileFacts* facts) {
  FileHandle f(filename != nullptr ? OpenFile(filename, "rb") : nullptr);
  // The data file is opened only for its size. Facts are written only after it opens.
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
  // A negative sample count counts as 0, which gives trace_bytes 0 and traces 0 without a division
  // by zero.
  r.trace_bytes = 2 * int64_t(std::max(hdr.samples, 0));
  // Example: 512 samples make 1024-byte traces. A 1,050,000-byte file holds 1025 whole traces, so
  // LAST TRACE 2000 gives 1025 and LAST TRACE 800 gives 800.
  r.traces = r.trace_bytes > 0 ? std::min<int64_t>(std::max<int64_t>(hdr.last_trace, 0), std::max<int64_t>(size, 0) / r.trace_bytes)
                               : 0;
  r.byte_order = 0;
  r.time_window_ns = RamacTimeWindowNs(hdr);
  // A refused window that was empty is shown as a pair of quotes, so the word stays visible in a
  // message.
  if (hdr.refused_time_window) r.time_window_word = hdr.refused_time_window->empty() ? "\"\"" : *hdr.refused_time_window;
  const double mhz = RamacFrequencyMHz(hdr);
  // A non-finite frequency becomes 0, and a finite one is clamped before the int cast.
  r.frequency_mhz = std::isfinite(mhz) ? int(std::clamp(mhz, -1e9, 1e9)) : 0;
  r.antenna_separation = hdr.antenna_separation;
  r.step_size = hdr.distance_interval;
  // A time interval of 0, as in distance mode, gives a trace rate of 0.
  r.traces_per_sec = hdr.time_interval > 0 ? 1.0 / hdr.time_interval : 0.0;
  r.type_status = 0;
  r.header_status = 0;
  return 0;
}
