// Readers of the two side files of a survey line: tick-mark lists (MRK)
// and coordinate lists (XYZ).
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "gen_io.h"
#include "text_scan.h"
#include "zr_util1.h"

const char* const GetMrkDataMsg[6] = {
    "GetMrkData() No Errors.",
    "GetMrkData() Error: Unable to open MRK file.",
    "GetMrkData() Error: Problem getting data from MRK file.",
    "GetMrkData() Error: Unable to allocate storage for MRK values.",
    "GetMrkData() Error: EOF reached or error before all ticks retreived.",
    "GetMrkData() Error: Less than two ticks in file.",
};

const char* const GetXyzDataMsg[6] = {
    "GetXyzData() No Errors.",
    "GetXyzData() Error: Unable to open XYZ file.",
    "GetXyzData() Error: Problem getting data from XYZ file.",
    "GetXyzData() Error: Unable to allocate storage for XYZ values.",
    "GetXyzData() Error: EOF reached or error before all values retreived.",
    "GetXyzData() Error: Less than two ticks in file.",
};

namespace {

enum SideStatus { kOk = 0, kNoOpen = 1, kBadData = 2, kNoMemory = 3, kShort = 4, kTooFew = 5 };

// Characters of a side-file line that are read; the rest of a longer line
// is passed over.
constexpr size_t kSideLineChars = 162;


// One line of a side file, cut to the characters that are read.
bool ReadSideLine(FILE* fp, std::string& line) {
  if (!ReadTextLine(fp, line)) return false;
  if (line.size() > kSideLineChars) line.resize(kSideLineChars);
  return true;
}

// Opens a side file and reads its count line.  The count must be at least
// 2 and no more than the rest of the file can hold at `min_entry_bytes`
// bytes an entry; room for the entries is reserved (at `entry_bytes` bytes
// each, after asking whether that much memory is free).  A status other
// than 0 leaves nothing allocated.
template <typename Entry>
int OpenSideFile(const char* filename, size_t min_entry_bytes, FileHandle& file, int* count,
                 std::vector<Entry>* entries) {
  file.reset(OpenFile(filename, "rb"));
  if (!file) return kNoOpen;
  std::string line;
  if (!ReadSideLine(file.get(), line)) return kBadData;
  bool out_of_range = false;
  std::optional<int> n = ScanLeadingInt(line, &out_of_range);
  if (out_of_range) return kBadData;
  if (n.value_or(0) < 2) return kTooFew;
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

int GetMrkData(const char* filename, int* num_ticks, std::vector<int>* tick_tracenum) {
  GPR_ASSERT(filename != NULL && num_ticks != NULL && tick_tracenum != NULL, "gen_io");
  tick_tracenum->clear();
  FileHandle file;
  int n = 0;
  // A mark needs at least its line end.
  int status = OpenSideFile(filename, 1, file, &n, tick_tracenum);
  std::string line;
  while (status == kOk && int(tick_tracenum->size()) < n && ReadSideLine(file.get(), line)) {
    // A line without a number (a blank line) is mark 0.
    bool out_of_range = false;
    std::optional<int> mark = ScanLeadingInt(line, &out_of_range);
    if (out_of_range) status = kBadData;
    else tick_tracenum->push_back(mark.value_or(0));
  }
  if (status == kOk && int(tick_tracenum->size()) < n) status = kShort;
  *num_ticks = n;
  return FinishSideRead(status, num_ticks, tick_tracenum);
}

namespace {

// A file of points: the count, then one point of N numbers per line,
// separated by blanks.  A line without the blanks ends the reading.  When
// `non_finite` is given it is told of the first number read that no double
// holds (it is read as 0 like a word).
template <size_t N>
int ReadPointFile(const char* filename, int* num_points, std::vector<std::array<double, N>>* points,
                  NonFiniteCoordinate* non_finite = nullptr) {
  points->clear();
  if (non_finite != nullptr) *non_finite = NonFiniteCoordinate{};
  FileHandle file;
  int n = 0;
  // A point needs at least its N numbers and the blanks between them.
  int status = OpenSideFile(filename, 2 * N - 1, file, &n, points);
  std::string line;
  long line_number = 1;  // the count's line
  while (status == kOk && int(points->size()) < n && ReadSideLine(file.get(), line)) {
    ++line_number;
    TrimPrintable(line);
    if (line.empty()) continue;
    // The first number, then each next one after the next blank.
    std::array<double, N> point{};
    std::string rest = line;
    size_t k = 0;
    for (;;) {
      size_t used = 0;
      const std::optional<double> value = ScanLeadingNumber(rest, &used);
      if (!value && used > 0 && non_finite != nullptr && non_finite->line == 0) {
        non_finite->line = line_number;
        non_finite->word = rest.substr(0, used);
      }
      point[k] = value.value_or(0.0);
      if (++k == point.size()) break;
      size_t blank = rest.find(' ');
      if (blank == std::string::npos) break;
      rest.erase(0, blank);
      TrimPrintable(rest);
    }
    if (k < point.size()) break;
    points->push_back(point);
  }
  if (status == kOk && int(points->size()) < n) status = kShort;
  *num_points = n;
  return FinishSideRead(status, num_points, points);
}

}  // namespace

int GetXyzData(const char* filename, int* num_ticks, std::vector<std::array<double, 3>>* tick_xyz,
               NonFiniteCoordinate* non_finite) {
  GPR_ASSERT(filename != NULL && num_ticks != NULL && tick_xyz != NULL, "gen_io");
  return ReadPointFile<3>(filename, num_ticks, tick_xyz, non_finite);
}

int ReadXyzpPoints(const char* filename, int* num_sets, std::vector<std::array<double, 4>>* xyzp) {
  GPR_ASSERT(filename != NULL && num_sets != NULL && xyzp != NULL, "gen_io");
  return ReadPointFile<4>(filename, num_sets, xyzp);
}
