// Readers of the two side files of a survey line: tick-mark lists (MRK)
// and coordinate lists (XYZ).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "gen_io.h"
#include "platform.h"
#include "text_scan.h"
#include "zr_util1.h"

const char* const GetMrkDataMsg[7] = {
    "GetMrkData() No Errors.",
    "GetMrkData() Error: Unable to open MRK file.",
    "GetMrkData() Error: Problem getting data from MRK file.",
    "GetMrkData() Error: Unable to allocate storage for MRK values.",
    "GetMrkData() Error: EOF reached or error before all ticks retreived.",
    "GetMrkData() Error: Less than two ticks in file.",
    "GetMrkData() Error: A trace number is no whole number in range.",
};

const char* const GetXyzDataMsg[7] = {
    "GetXyzData() No Errors.",
    "GetXyzData() Error: Unable to open XYZ file.",
    "GetXyzData() Error: Problem getting data from XYZ file.",
    "GetXyzData() Error: Unable to allocate storage for XYZ values.",
    "GetXyzData() Error: EOF reached or error before all values retreived.",
    "GetXyzData() Error: Less than two ticks in file.",
    "GetXyzData() Error: A value is no finite number.",
};

std::optional<double> SideFileNumber(std::string_view word, SideFileFault::What what) {
  switch (what) {
    case SideFileFault::kTraceNumber:
    case SideFileFault::kWholeValue: {
      const int64_t lo = what == SideFileFault::kTraceNumber ? 0 : INT_MIN;
      const std::optional<int64_t> n = ScanWholeWord(word, lo, INT_MAX);
      return n ? std::optional<double>(double(*n)) : std::nullopt;
    }
    default: return ScanFiniteWord(word);
  }
}

std::string SideFileFaultText(const std::string& filename, const SideFileFault& fault) {
  const std::string where = filename + " line " + std::to_string(fault.line);
  if (fault.what == SideFileFault::kShortLine)
    return "ERROR: " + NumberFaultText(where, "point", fault.word,
                                       FormatText("holds %d of its %d numbers", fault.found, fault.expected)) +
           ".";
  if (fault.what == SideFileFault::kCount)
    return "ERROR: " + NumberFaultText(where, "count", fault.word, "is no whole number") + ".";
  const char* what = fault.what == SideFileFault::kTraceNumber ? "trace number"
                     : fault.what == SideFileFault::kCoordinate ? "coordinate"
                                                                 : "value";
  const char* reason = fault.what == SideFileFault::kTraceNumber ? "is no whole number from 0 to 2147483647"
                       : fault.what == SideFileFault::kWholeValue
                           ? "is no whole number from -2147483648 to 2147483647"
                           : "is no finite number";
  return "ERROR: " + NumberFaultText(where, what, fault.word, reason) + ".";
}

namespace {

enum SideStatus { kOk = 0, kNoOpen = 1, kBadData = 2, kNoMemory = 3, kShort = 4, kTooFew = 5, kBadWord = 6 };

// Characters of a side-file line that are read; the rest of a longer line
// is passed over.
constexpr size_t kSideLineChars = 162;

// One line of a side file, cut to the characters that are read.  A line
// ends as a header line does: at a line feed, or at carriage returns with
// or without a line feed after them.
bool ReadSideLine(FILE* fp, std::string& line) {
  if (!ReadTextLine(fp, line, true)) return false;
  if (line.size() > kSideLineChars) line.resize(kSideLineChars);
  return true;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) < 0x21 || c == 0x7F; }

// The word of `text` that starts at `at` (blanks and control characters
// before it passed over): up to the next blank, or with `tab_ends` the next
// blank or tab, or the end of the text.  Any other control byte is part of
// its word, so a word holding one is refused rather than cut short there.
std::string_view SideWord(std::string_view text, size_t& at, bool tab_ends) {
  while (at < text.size() && IsBlankOrControl(text[at])) ++at;
  size_t end = at;
  while (end < text.size() && text[end] != ' ' && !(tab_ends && text[end] == '\t')) ++end;
  const std::string_view word = text.substr(at, end - at);
  at = end;
  return word;
}

// The byte-order mark an editor may put at the start of a UTF-8 text.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Opens a side file and reads its count line.  The count must be at least
// 2 and no more than the rest of the file can hold at `min_entry_bytes`
// bytes an entry; room for the entries is reserved (at `entry_bytes` bytes
// each, after asking whether that much memory is free).  A status other
// than 0 leaves nothing allocated.
//
// The count is the first word of its line (a UTF-8 byte-order mark before
// it passed over; text after a blank, a tab or ';' ignored) and must be a
// whole number in digits: any other word is refused (status 6, named in
// `fault`), an empty line gives status 5.
template <typename Entry>
int OpenSideFile(const char* filename, size_t min_entry_bytes, FileHandle& file, int* count,
                 std::vector<Entry>* entries, SideFileFault* fault) {
  file.reset(OpenFile(filename, "rb"));
  if (!file) return kNoOpen;
  std::string line;
  if (!ReadSideLine(file.get(), line)) return kBadData;
  if (std::string_view(line).substr(0, kUtf8Mark.size()) == kUtf8Mark) line.erase(0, kUtf8Mark.size());
  size_t at = 0;
  std::string_view word = SideWord(line, at, true);
  word = word.substr(0, word.find(';'));
  if (word.empty()) return kTooFew;
  const std::optional<int64_t> whole = ScanWholeWord(word, INT64_MIN, INT64_MAX);
  if (!whole) {
    if (fault != nullptr) *fault = SideFileFault{1, std::string(word), SideFileFault::kCount};
    return kBadWord;
  }
  if (*whole > INT_MAX) return kBadData;
  if (*whole < 2) return kTooFew;
  const std::optional<int> n = int(*whole);
  int64_t size = StreamSize(file.get());
  long here = std::ftell(file.get());
  if (size < 0 || here < 0) return kBadData;
  if (uint64_t(*n) > uint64_t(size - here) / min_entry_bytes) return kShort;
  if (!MemoryAvailableFor(uint64_t(*n) * sizeof(Entry))) return kNoMemory;
  try {
    entries->reserve(size_t(*n));
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  *count = *n;
  return kOk;
}

// Ends a read: on success the count stays and the entries are kept;
// otherwise both are cleared (and the memory released).
template <typename Entry>
int FinishSideRead(int status, int* count, std::vector<Entry>* entries) {
  if (status != kOk) {
    *count = 0;
    std::vector<Entry>().swap(*entries);
  }
  return status;
}

}  // namespace

int GetMrkData(const char* filename, int* num_ticks, std::vector<int>* tick_tracenum, SideFileFault* fault) {
  GPR_ASSERT(filename != NULL && num_ticks != NULL && tick_tracenum != NULL, "gen_io");
  tick_tracenum->clear();
  FileHandle file;
  int n = 0;
  // A mark needs at least its line end.
  int status = OpenSideFile(filename, 1, file, &n, tick_tracenum, fault);
  std::string line;
  long line_number = 1;  // the count's line
  while (status == kOk && int(tick_tracenum->size()) < n && ReadSideLine(file.get(), line)) {
    ++line_number;
    // Text after the trace number and a blank or tab (MARKFIND's ";diff
    // from previous") is passed over; a line without a word is no mark.
    size_t at = 0;
    const std::string_view word = SideWord(line, at, true);
    const std::optional<double> mark = SideFileNumber(word, SideFileFault::kTraceNumber);
    if (!mark) {
      status = kBadWord;
      if (fault != nullptr) *fault = SideFileFault{line_number, std::string(word), SideFileFault::kTraceNumber};
    } else {
      tick_tracenum->push_back(int(*mark));
    }
  }
  if (status == kOk && int(tick_tracenum->size()) < n) status = kShort;
  *num_ticks = n;
  return FinishSideRead(status, num_ticks, tick_tracenum);
}

std::vector<std::string> HeaderNumberWarnings(const GprFileFacts& facts) {
  std::vector<std::string> lines;
  for (const HeaderNumberFault& fault : facts.hd.number_faults)
    lines.push_back("WARNING: " + HeaderNumberFaultText(facts.hd_filename, fault) + ".");
  return lines;
}

int CheckMarkList(const std::vector<int>& marks, int64_t num_traces, MarkListFault* fault) {
  MarkListFault found;
  for (size_t i = 0; i < marks.size() && found.status == 0; ++i) {
    found.status = i > 0 && marks[i] <= marks[i - 1] ? 1 : (marks[i] < 0 || marks[i] >= num_traces ? 2 : 0);
    if (found.status != 0) {
      found.index = i;
      found.line = long(i) + 2;
      found.mark = marks[i];
      found.previous = i > 0 ? marks[i - 1] : 0;
      found.num_traces = num_traces;
    }
  }
  if (fault != nullptr) *fault = found;
  return found.status;
}

std::string MarkListFaultText(const std::string& filename, const MarkListFault& fault) {
  const std::string where = "ERROR: " + filename + " line " + std::to_string(fault.line);
  if (fault.status == 1)
    return FormatText("%s: the mark %d does not follow the mark %d before it; marks must increase.", where.c_str(),
                      fault.mark, fault.previous);
  if (fault.mark < 0)
    return FormatText("%s: the mark %d lies before the first trace of the line, 0.", where.c_str(), fault.mark);
  if (fault.num_traces < 1)
    return FormatText("%s: the mark %d lies past the end of a line of no traces.", where.c_str(), fault.mark);
  return FormatText("%s: the mark %d lies past the last trace of the line, %lld.", where.c_str(), fault.mark,
                    (long long)(fault.num_traces - 1));
}

namespace {

// A file of points: the count, then one point of N numbers per line,
// separated by blanks (text after the N numbers is passed over).  A line
// with fewer words, or a word that is no finite number, is refused (status
// 6), named in `fault` when it is given.
template <size_t N>
int ReadPointFile(const char* filename, int* num_points, std::vector<std::array<double, N>>* points,
                  SideFileFault* fault) {
  points->clear();
  FileHandle file;
  int n = 0;
  // A point needs at least its N numbers and the blanks between them.
  int status = OpenSideFile(filename, 2 * N - 1, file, &n, points, fault);
  std::string line;
  long line_number = 1;  // the count's line
  bool line_short = false;
  while (status == kOk && int(points->size()) < n && ReadSideLine(file.get(), line)) {
    ++line_number;
    TrimPrintable(line);
    if (line.empty()) continue;
    std::array<double, N> point{};
    size_t at = 0;
    for (size_t k = 0; k < N && status == kOk && !line_short; ++k) {
      const SideFileFault::What what = k < 3 ? SideFileFault::kCoordinate : SideFileFault::kValue;
      const std::string_view word = SideWord(line, at, false);
      if (word.empty()) {
        line_short = true;
        status = kBadWord;
        if (fault != nullptr) *fault = SideFileFault{line_number, line, SideFileFault::kShortLine, int(k), int(N)};
      } else if (const std::optional<double> value = SideFileNumber(word, what)) {
        point[k] = *value;
      } else {
        status = kBadWord;
        if (fault != nullptr) *fault = SideFileFault{line_number, std::string(word), what};
      }
    }
    if (status == kOk && !line_short) points->push_back(point);
  }
  if (status == kOk && int(points->size()) < n) status = kShort;
  *num_points = n;
  return FinishSideRead(status, num_points, points);
}

}  // namespace

int GetXyzData(const char* filename, int* num_ticks, std::vector<std::array<double, 3>>* tick_xyz,
               SideFileFault* fault) {
  GPR_ASSERT(filename != NULL && num_ticks != NULL && tick_xyz != NULL, "gen_io");
  return ReadPointFile<3>(filename, num_ticks, tick_xyz, fault);
}

int ReadXyzpPoints(const char* filename, int* num_sets, std::vector<std::array<double, 4>>* xyzp,
                   SideFileFault* fault) {
  GPR_ASSERT(filename != NULL && num_sets != NULL && xyzp != NULL, "gen_io");
  return ReadPointFile<4>(filename, num_sets, xyzp, fault);
}
