// SCANLOOK's format tests: the DZT header test, the DT1 + HD test, the
// RAMAC header reader, the SEG-Y test and the size test.  Each starts at the
// beginning of the data stream and rewinds it when done.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scanlook_info.h"

namespace {

// Rewinds the stream when the test ends, however it ends.
struct Rewinder {
  FILE* fp;
  ~Rewinder() {
    if (fp != nullptr) std::rewind(fp);
  }
};

// The extension as the readers see it: from the first '.' of the last path
// component ("" when there is none).
std::string ExtensionOf(const std::string& name) {
  const size_t dot = FirstDotOfLastComponent(name);
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool ExtensionIs(const std::string& name, std::initializer_list<const char*> exts) {
  const std::string ext = ExtensionOf(name);
  for (const char* e : exts)
    if (ext.size() >= 4 && ext.compare(0, 4, e) == 0) return true;
  return false;
}

bool ReadAll(FILE* fp, void* buf, size_t n) { return std::fread(buf, 1, n, fp) == n; }

// Header text lines: trailing CRs dropped, at most 79 characters kept.
bool NextHeaderLine(FILE* fp, std::string& line) {
  if (!ReadTextLine(fp, line)) return false;
  while (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 79) line.resize(79);
  return true;
}

// Lines the header readers pass over: empty, one blank, starting with two
// blanks, or starting with "/*".
bool SkippedHeaderLine(const std::string& line) {
  return line.empty() || line == " " || line.compare(0, 2, "  ") == 0 || line.compare(0, 2, "/*") == 0;
}

void AppendComment(std::string& comment, std::string_view text) {
  if (comment.size() >= kScanlookCommentMax) return;
  comment.append(text.substr(0, kScanlookCommentMax - comment.size()));
}

bool StartsWith(const std::string& text, const char* key) {
  return text.compare(0, std::strlen(key), key) == 0;
}

// Splits a header line at any of `seps` into its words (empty words dropped).
std::vector<std::string> SplitWords(const std::string& line, const char* seps) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (std::strchr(seps, c) != nullptr) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Header values as whole numbers, held inside int (counts beyond it are
// refused later by the size checks).
int IntValue(const char* text) {
  const double v = std::strtod(text, nullptr);
  return std::isfinite(v) ? int(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
}
int64_t LongValue(const char* text) { return std::strtoll(text, nullptr, 10); }
int64_t LongValueInInt(const char* text) { return std::clamp<int64_t>(LongValue(text), INT32_MIN, INT32_MAX); }

uint16_t DztChecksum(const std::array<uint8_t, 1024>& h) {
  uint16_t sum = 0;
  for (size_t i = 0; i < 1024; i += 2)
    if (i != 126) sum = uint16_t(sum + GetLeU16(&h[i]));
  return sum;
}

}  // namespace

int TestDztFile(int& channels, int64_t& num_scans, DztHeaders& headers, const std::string& name, FILE* fp) {
  Rewinder rw{fp};
  headers.count = 0;
  channels = 0;
  num_scans = 0;
  if (!ExtensionIs(name, {".dzt", ".DZT", ".czt", ".CZT"})) return kScanTestRejected;
  std::rewind(fp);
  if (!ReadAll(fp, headers.block[0].data(), 1024)) return 2;
  headers.count = 1;
  channels = GetLeU16(&headers.block[0][52]);
  // Four header buffers at most: any other count is no DZT file here.
  if (channels < 1 || channels > 4) return kScanTestRejected;
  for (int k = 1; k < channels; ++k) {
    if (!ReadAll(fp, headers.block[size_t(k)].data(), 1024)) return 3;
    headers.count = k + 1;
  }
  int status = kScanTestAccepted;
  for (int k = 0; k < channels; ++k) {
    const auto& h = headers.block[size_t(k)];
    if (GetLeU16(&h[0]) != uint16_t(k * 256 + 0xFF)) status = 4;
    if (DztChecksum(h) != GetLeU16(&h[126])) status = kDztChecksumFailed;
  }
  const int64_t size = StreamSize(fp);
  const int64_t samples = GetLeU16(&headers.block[0][4]);
  const int64_t bits = GetLeU16(&headers.block[0][6]);
  const int64_t scan_bytes = samples * bits / 8;
  const int64_t header_bytes = int64_t(channels) * 1024;
  if (size > header_bytes && scan_bytes > 0) num_scans = (size - header_bytes) / scan_bytes;
  return status;
}

int TestDt1HdFile(HdFacts& hd, const std::string& name, FILE* fp) {
  Rewinder rw{fp};
  hd = HdFacts{};
  std::rewind(fp);
  uint8_t th[100];
  if (!ReadAll(fp, th, sizeof th)) return kScanTestRejected;
  if (GetLeF32(th + 20) != 2.0f) return kScanTestRejected;
  hd.hd_name = ReplaceExtension(name, ".hd");
  FileHandle f(OpenFile(hd.hd_name, "rb"));
  if (!f || !IsRegularFile(hd.hd_name)) return kScanTestNoCompanion;

  std::string line;
  bool title_done = false;
  bool first = true;
  while (NextHeaderLine(f.get(), line)) {
    if (SkippedHeaderLine(line)) continue;
    if (!title_done) {
      if (first) {
        first = false;
        continue;
      }
      if (line.size() >= 6 && line[2] == '/' && line[5] == '/') {
        hd.date = line.substr(0, 8);
        title_done = true;
      } else {
        AppendComment(hd.comment, line);
        AppendComment(hd.comment, "\n");
      }
      continue;
    }
    const std::vector<std::string> words = SplitWords(line, "=");
    const std::string key = words.empty() ? std::string() : words[0];
    const char* value = words.size() > 1 ? words[1].c_str() : "";
    if (StartsWith(key, "NUMBER OF TRACES")) hd.num_scans = LongValue(value);
    else if (StartsWith(key, "NUMBER OF PTS/TRC")) hd.samples = int(LongValueInInt(value));
    else if (StartsWith(key, "TIMEZERO AT POINT")) hd.time_zero = IntValue(value);
    else if (StartsWith(key, "TOTAL TIME WINDOW")) hd.time_window = std::atof(value);
    else if (StartsWith(key, "STARTING POSITION")) hd.start_position = std::atof(value);
    else if (StartsWith(key, "FINAL POSITION")) hd.final_position = std::atof(value);
    else if (StartsWith(key, "STEP SIZE USED")) hd.step = std::atof(value);
    else if (StartsWith(key, "NOMINAL FREQUENCY")) hd.frequency = std::atof(value);
    else if (StartsWith(key, "ANTENNA SEPARATION")) hd.antenna_separation = std::atof(value);
    else {
      for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) AppendComment(hd.comment, "=");
        AppendComment(hd.comment, words[i]);
      }
      AppendComment(hd.comment, "\n");
    }
  }
  const float header_samples = GetLeF32(th + 8);
  const float header_window = GetLeF32(th + 32);
  if (!std::isfinite(header_samples) || std::fabs(header_samples) > 1e9f) return kScanTestRejected;
  if (hd.samples != int(header_samples)) return kScanTestRejected;
  // The window compared as the trace header holds it, in single precision.
  if (!(std::fabs(hd.time_window) <= FLT_MAX) || float(hd.time_window) != header_window) return kScanTestRejected;
  return kScanTestAccepted;
}

int ReadRamacHeader(RamacFacts& rad, const std::string& name, FILE* fp) {
  Rewinder rw{fp};
  rad = RamacFacts{};
  if (!ExtensionIs(name, {".RD3", ".rd3"})) return kScanTestRejected;
  rad.rad_name = ReplaceExtension(name, ".rad");
  FileHandle f(OpenFile(rad.rad_name, "rb"));
  if (!f || !IsRegularFile(rad.rad_name)) return kScanTestNoCompanion;
  bool distance_flag = false;
  bool time_flag = false;
  std::string line;
  while (NextHeaderLine(f.get(), line)) {
    if (SkippedHeaderLine(line)) continue;
    const std::vector<std::string> words = SplitWords(line, "=:");
    const std::string key = words.empty() ? std::string() : words[0];
    const char* value = words.size() > 1 ? words[1].c_str() : "";
    if (StartsWith(key, "SAMPLES")) rad.samples = int(LongValueInInt(value));
    else if (StartsWith(key, "DISTANCE FLAG")) distance_flag = IntValue(value) != 0;
    else if (StartsWith(key, "TIME FLAG")) time_flag = IntValue(value) != 0;
    else if (StartsWith(key, "TIME INTERVAL")) rad.time_interval = std::atof(value);
    else if (StartsWith(key, "DISTANCE INTERVAL")) rad.distance_interval = std::atof(value);
    else if (StartsWith(key, "ANTENNAS")) rad.frequency = std::atof(value);
    else if (StartsWith(key, "TIMEWINDOW")) rad.time_window = std::atof(value);
    else if (StartsWith(key, "LAST TRACE")) rad.num_scans = LongValue(value);
    else if (StartsWith(key, "ANTENNA SEPARATION")) rad.antenna_separation = std::atof(value);
    else if (StartsWith(key, "COMMENT")) AppendComment(rad.comment, value);
    else AppendComment(rad.comment, "\n");
  }
  if (distance_flag) rad.time_interval = 0;
  if (time_flag) rad.distance_interval = 0;
  return kScanTestAccepted;
}

int TestSegyFile(bool& byte_swap, int64_t& num_scans, std::array<uint8_t, 3600>& reel, FILE* fp) {
  Rewinder rw{fp};
  byte_swap = false;
  num_scans = 0;
  std::rewind(fp);
  if (!ReadAll(fp, reel.data(), reel.size())) return kSegyReelUnreadable;
  int format = GetLeU16(&reel[3224]);
  if (format >= 256) {
    byte_swap = true;
    for (size_t i = 3200; i < 3212; i += 4) PutLeU32(&reel[i], GetBeU32(&reel[i]));
    for (size_t i = 3212; i < 3600; i += 2) PutLeU16(&reel[i], GetBeU16(&reel[i]));
    format = GetLeU16(&reel[3224]);
  }
  if (format < 1 || format > 4) return kSegyFormatUnknown;
  const int samples = GetLeI16(&reel[3220]);
  if (samples < 1) return kSegyFormatUnknown;
  const int64_t size = StreamSize(fp);
  if (size < 0) return kSegySizeUnknown;
  const int64_t scan_bytes = 240 + int64_t(samples) * (format == 3 ? 2 : 4);
  num_scans = size > 3600 ? (size - 3600) / scan_bytes : 0;
  return kScanTestAccepted;
}

int TestFileSize(int64_t& bytes, FILE* fp) {
  bytes = StreamSize(fp);
  return bytes >= 511 ? kScanTestAccepted : kScanTestRejected;
}

std::string DztDateText(uint32_t packed) {
  static const char* const kMonths[] = {"no date", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul",     "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int month = int((packed >> 21) & 0x0F);
  const int day = int((packed >> 16) & 0x1F);
  const int year = int(packed >> 25) + 1980;
  const int hour = int((packed >> 11) & 0x1F);
  const int minute = int((packed >> 5) & 0x3F);
  const int second = int(packed & 0x1F) * 2;
  return FormatText("%s %d, %d (%02d:%02d:%02d)", month <= 12 ? kMonths[month] : "error", day, year, hour,
                    minute, second);
}

std::string DztAntennaText(std::string_view antenna_name) {
  static constexpr struct {
    const char* model;
    const char* text;
  } kModels[] = {{"3112", "80 MHz"},  {"3207", "100 MHz"}, {"3020", "120 MHz"},
                 {"3110", "120 MHz"}, {"3105", "300 MHz"}, {"3205", "300 MHz"},
                 {"3102", "500 MHz"}, {"3101", "900 MHz"}, {"3100", "1000 MHz"}};
  for (const auto& m : kModels)
    if (antenna_name.find(m.model) != std::string_view::npos) return m.text;
  return {};
}

std::string DztHeaderText(const std::array<uint8_t, 1024>& header, size_t offset) {
  std::string text;
  for (size_t i = offset; i < header.size() && header[i] != 0 && text.size() < kScanlookCommentMax; ++i)
    text.push_back(char(header[i]));
  return text;
}
