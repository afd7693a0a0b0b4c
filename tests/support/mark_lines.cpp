/*
 * Makes 16-bit DZT lines for mark tests, either with surveygen or by copying a field recording,
 * then edits their scan bytes so each kind shows one edge case. The facts of each line are then
 * read back from the written bytes alone. The scan layout comes from DztScans: the data offset
 * from the header, and the scan length as samples × 2 bytes × channels. DztCountsFrom and
 * DztHoldsSuiteWords check word 0 of each whole scan's first channel block.
 */
#include "mark_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "radarfile.h"

namespace {

// Samples per trace given to surveygen; with one channel a scan is 256 bytes.
constexpr int kSamples = 128;

// The data offset and scan length of a 16-bit DZT file, from its headers.
bool DztScans(const std::string& path, int64_t* offset, int64_t* scan_bytes, int* channels) {
  int num_hdrs = 0, traces = 0, header_bytes = 0;
  DztHdr h;
  // Only 16-bit lines are accepted. With 128 samples and two channels, a scan is 128 × 2 × 2 = 512
  // bytes.
  if (!DztHeaderUsable(ReadDztHeaderAt(path.c_str(), &num_hdrs, &traces, 0, &header_bytes, &h, offset))) return false;
  *channels = std::max(num_hdrs, 1);
  *scan_bytes = int64_t(h.rh_nsamp()) * 2 * *channels;
  return h.rh_bits() == 16 && *scan_bytes > 0;
}

// Returns word `word` of the first channel block of each whole scan; a partial scan at the end of
// the file is left out. The result is empty for anything other than a 16-bit DZT.
std::vector<uint16_t> FirstWords(const std::string& path, int64_t word) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  int64_t offset = 0, scan = 0;
  int channels = 0;
  std::vector<uint16_t> words;
  if (!DztScans(path, &offset, &scan, &channels)) return words;
  for (int64_t at = offset; at + scan <= int64_t(bytes.size()); at += scan)
    words.push_back(GetLeU16(&bytes[size_t(at + 2 * word)]));
  return words;
}

}  // namespace

void PrintTo(const MarkLine& l, std::ostream* os) { *os << l.name; }

std::vector<MarkLine> AllMarkLines(bool with_field) {
  std::vector<MarkLine> lines = {{"CounterFrom0", MarkLineKind::kCounterFrom0},
          {"CounterFrom37", MarkLineKind::kCounterFrom37},
          {"CounterFromAllOnes", MarkLineKind::kCounterFromAllOnes},
          {"CounterDropsScan", MarkLineKind::kCounterDropsScan},
          {"SuiteStepsByChance", MarkLineKind::kSuiteStepsByChance},
          {"CounterTwoChannels", MarkLineKind::kCounterTwoChannels}};
  if (with_field) lines.push_back({"FieldFrom37", MarkLineKind::kFieldFrom37});
  return lines;
}

MarkLineFacts WriteMarkLine(const TempDir& dir, MarkLineKind kind, const std::string& name) {
  MarkLineFacts f;
  const bool suite = kind == MarkLineKind::kSuiteStepsByChance;
  // 120 traces with a mark every tenth. Every kind except the suite one gets --recent.
  std::vector<std::string> args = {"--traces=120", "--samples=" + std::to_string(kSamples), "--ticks=10",
                                   "--seed=1"};
  if (!suite) args.insert(args.begin(), "--recent");
  if (kind == MarkLineKind::kCounterTwoChannels) args.push_back("--channels=2");
  args.push_back(name);
  if (kind == MarkLineKind::kFieldFrom37) {
    // When the field recordings are not there, the facts come back marked absent and nothing is
    // written.
    f.absent = FieldDataDir().empty();
    if (f.absent) return f;
    WriteFileBytes(dir.File(name), ReadFileBytes(FieldDataDir() + "/FILE____032.DZT"));
  } else {
    const RunResult made = RunProgram("surveygen", args, dir.path);
    // A failed run is recorded as a test failure, but the function goes on.
    EXPECT_EQ(made.status, 0) << made.out << made.err;
  }
  std::vector<uint8_t> bytes = ReadFileBytes(dir.File(name));
  if (!DztScans(dir.File(name), &f.data_offset, &f.scan_bytes, &f.channels)) {
    ADD_FAILURE() << name << " is no 16-bit DZT line";
    return f;
  }
  const size_t offset = size_t(f.data_offset), scan = size_t(f.scan_bytes);
  // The bytes of one channel's block, for example 512 / 2 = 256 for two channels.
  const size_t block = scan / size_t(f.channels);
  // Recomputed on each call, because the edits below change the length of `bytes`.
  auto scans = [&] { return (bytes.size() - offset) / scan; };
  switch (kind) {
    case MarkLineKind::kCounterFrom37:
    case MarkLineKind::kFieldFrom37:
      // Removes the first 37 scans; a 120-scan surveygen line keeps 83.
      bytes.erase(bytes.begin() + long(offset), bytes.begin() + long(offset + 37 * scan));
      break;
    case MarkLineKind::kCounterFromAllOnes:
      for (size_t t = 0; t < scans(); ++t)
        for (size_t c = 0; c < size_t(f.channels); ++c)
          PutLeU16(&bytes[offset + t * scan + c * block], uint16_t(0xFFFF + t));
      break;
    case MarkLineKind::kCounterDropsScan:
      // Removes scan 20, so word 0 of scans 19 and 20 now differs by two.
      bytes.erase(bytes.begin() + long(offset + 20 * scan), bytes.begin() + long(offset + 21 * scan));
      break;
    case MarkLineKind::kSuiteStepsByChance:
      PutLeU16(&bytes[offset], 0x7FFF);
      PutLeU16(&bytes[offset + scan], 0x8000);
      break;
    default: break;
  }
  WriteFileBytes(dir.File(name), bytes);
  f.scans = int64_t(scans());
  f.counts = !suite;
  f.first_count = f.counts ? GetLeU16(&bytes[offset]) : 0;
  // The marks as the line's own convention gives them: a counter's second
  // word not 0, or the suite's mark value.
  for (size_t t = 0; t < scans(); ++t) {
    // Word 1 (byte 2) of the first channel block. A counting line marks a scan when this word is
    // non-zero; the suite marks it when the word is 0xE800.
    const uint16_t w1 = GetLeU16(&bytes[offset + t * scan + 2]);
    if (f.counts ? w1 != 0 : w1 == 0xE800) f.marks.push_back(int(t));
  }
  return f;
}

bool DztCountsFrom(const std::string& path, uint32_t first, int64_t* scans) {
  const std::vector<uint16_t> words = FirstWords(path, 0);
  // Set to the number of whole scans even when the check fails.
  if (scans != nullptr) *scans = int64_t(words.size());
  for (size_t t = 0; t < words.size(); ++t)
    if (words[t] != uint16_t(first + t)) return false;
  // A file with no whole scans, or one that is not a 16-bit DZT, gives false.
  return !words.empty();
}

bool DztHoldsSuiteWords(const std::string& path, int64_t* scans) {
  const std::vector<uint16_t> words = FirstWords(path, 0);
  if (scans != nullptr) *scans = int64_t(words.size());
  for (uint16_t w : words)
    if (w != 0xFFFF) return false;
  return !words.empty();
}
