// MARKFIND's scan of the file, its listing and its MRK writer.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "radarfile.h"
#include "markfind.h"
#include "platform.h"
#include "text_scan.h"

namespace markfind {

namespace {

enum Status { kDone = 0, kNoOpen = 1, kBadHeader = 2, kNoMemory = 3, kBadMaxTicks = 4, kNotSaved = 5 };

// Longest file name taken from a typed answer.
constexpr size_t kMaxTypedName = 80;

void PrintUsage() {
  const std::string rule(77, '#');
  std::printf("\n\n%s\n", rule.c_str());
  std::printf("  Usage: MARKFIND dzt_filename max_ticks [mrk_filename]\n");
  std::printf("%s\n", kSuiteCreditLine);
  std::printf("  This program finds up to \"max_ticks\" tick mark locations in the GSSI\n");
  std::printf("    SIR-10, SIR-2, or RADAN file \"dzt_filename\".\n\n");
  std::printf("  If the optional argument \"mrk_filename\" is given, then tick marker\n");
  std::printf("    trace locations are automatically saved to disk.\n\n");
  std::printf("  Version %s - Last Revision Date: March 10, 2000 at %s      \n", "2.0", "13:37:31");
  std::printf("%s\n\n", rule.c_str());
}

// max_ticks as a whole positive number, or 0.
int64_t ParseMaxTicks(const char* text) { return ScanWholeWord(text, 1, INT64_MAX).value_or(0); }

void ListMarks(const MarkScan& scan, const char* name) {
  if (scan.marks.empty()) {
    std::printf("\nNO tick markers found in file %s\n", name);
    return;
  }
  std::printf("\n%d tick markers found in file %s (%lld traces)\n", int(scan.marks.size()), name,
              static_cast<long long>(scan.scans_read));
  std::printf("   #   location\n");
  for (size_t i = 0; i < scan.marks.size(); ++i) {
    if (i == 0)
      std::printf("%4d    %6lld\n", 0, static_cast<long long>(scan.marks[0]));
    else
      std::printf("%4d    %6lld   diff from previous = %6lld\n", int(i), static_cast<long long>(scan.marks[i]),
                  static_cast<long long>(scan.marks[i] - scan.marks[i - 1]));
    if (i >= 22 && i % 22 == 0) {
      std::fflush(stdout);
      ReadKey();
    }
  }
}

// Asks whether to save and for the name; empty when not saving.
std::string AskForName() {
  std::printf("\nDo you want to save tick mark locations to disk (Y/N)? ==>");
  std::fflush(stdout);
  int key = ReadKey();
  if (key != 'Y' && key != 'y') {
    std::printf("\n");
    return "";
  }
  std::printf("%c\nEnter 8-character filename (no extension) ==>", key);
  std::fflush(stdout);
  std::string line;
  ReadLineInput(line);
  TrimStr(line);
  std::string word = line.substr(0, line.find_first_of(" \t"));
  if (word.size() > kMaxTypedName) word.resize(kMaxTypedName);
  return word;
}

// Why the marks cannot be saved under the name given, or "": a name that
// names a folder ("SUB/", "SUB/.", "SUB/..") is refused as it is given,
// before it takes the extension (which would make it a hidden ".MRK" in
// that folder); any other is checked as the MRK file it becomes.
std::string MarksRefusal(const std::string& given) {
  return OutputRefusal(NamesAFolderByForm(given) ? given : MrkName(given));
}

int SaveMarks(const MarkScan& scan, const std::string& given, const char* dzt_name) {
  if (const std::string refusal = MarksRefusal(given); !refusal.empty()) {
    std::printf("\n%s\n", refusal.c_str());
    return kNotSaved;
  }
  std::string name = MrkName(given);
  OutputFile out;
  if (SameFileIgnoringCase(name, dzt_name) || !out.Open(name)) {
    std::printf("ERROR: Unable to open %s to save tick locations.\n", name.c_str());
    ReportNameTooLong(name);
    return kNotSaved;
  }
  std::string text;
  bool last_was_cr = false;
  if (scan.marks.empty())
    std::printf("\nNO tick markers found in file %s\n", dzt_name);
  else
    AppendDosText(text, MrkText(scan.marks), last_was_cr);
  if (!out.Write(text.data(), text.size()) || !out.Commit()) {
    std::printf("ERROR: Unable to open %s to save tick locations.\n", name.c_str());
    return kNotSaved;
  }
  std::printf("Tick marker locations saved to %s\n", name.c_str());
  return kDone;
}

}  // namespace

bool FindMarks(const char* filename, int64_t data_offset, int64_t scan_bytes, int bits, DztMarkStyle style,
               int64_t max_ticks, MarkScan* out) {
  GprTraceReader reader;
  if (reader.Open(filename, GprRecordFacts(data_offset, scan_bytes)) != 0) return false;
  const int sample_bytes = bits % 8 == 0 ? bits / 8 : 0;
  const bool can_mark = 2 * int64_t(sample_bytes) <= scan_bytes;
  const uint8_t* block = nullptr;
  for (int64_t whole; (whole = reader.NextBlock(0, &block)) > 0;) {
    for (int64_t k = 0; k < whole; ++k) {
      const uint8_t* scan = block + k * scan_bytes;
      ++out->scans_read;
      if (can_mark && DztBlockMarked(scan, sample_bytes, style, DztSuiteMarkTest::kPattern)) {
        out->marks.push_back(out->scans_read - 1);
        if (int64_t(out->marks.size()) >= max_ticks) {
          out->reached_max = true;
          return true;
        }
      }
    }
  }
  return true;
}

std::string MrkText(const std::vector<int64_t>& marks) {
  if (marks.empty()) return "";
  std::string text = FormatText("%d ; number of markers found\n", int(marks.size()));
  text += FormatText("%6lld ;diff from previous =      0\n", static_cast<long long>(marks[0]));
  for (size_t i = 1; i < marks.size(); ++i)
    text += FormatText("%6lld ;diff from previous = %6lld\n", static_cast<long long>(marks[i]),
                       static_cast<long long>(marks[i] - marks[i - 1]));
  return text;
}

std::string MrkName(const std::string& name) { return ReplaceExtension(name, ".MRK"); }

int RunMarkfind(int argc, char** argv) {
  if (const auto end = AnswerUsageWords(argc, argv, PrintUsage, kDone)) return *end;
  if (argc < 3) {
    PrintUsage();
    return kDone;
  }
  const char* name = argv[1];
  const int64_t max_ticks = ParseMaxTicks(argv[2]);
  if (max_ticks < 1) {
    PrintUsage();
    std::printf("ERROR: max_ticks \"%s\" is not a whole number of at least 1.\n", argv[2]);
    return kBadMaxTicks;
  }
  // The file must open before its header is looked at (status 1), and
  // the header must be one every other program reads (status 2).
  if (!FileHandle(OpenFile(name, "rb"))) {
    std::printf("\nERROR: Unable to open file %s\n", name);
    return kNoOpen;
  }
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  int64_t data_offset = 0;
  DztHdr hdr;
  const int hs = ReadDztHeaderAt(name, &num_hdrs, &num_traces, 0, &header_bytes, &hdr, &data_offset);
  if (hs == 3) {
    std::printf("\nERROR: short count from fread() of file %s\n", name);
    return kBadHeader;
  }
  if (hs != 0) std::printf("\n%s\n", MsgText(ReadOneDztHeaderMsg, hs));
  if (!DztHeaderUsable(hs)) return kBadHeader;
  const int bits = hdr.rh_bits();
  if (hdr.rh_nsamp() < 2) {
    std::printf("\nERROR: header of file %s gives %d channels, %d bits and %d samples per scan; "
                "cannot read its scans.\n",
                name, num_hdrs, bits, hdr.rh_nsamp());
    return kBadHeader;
  }
  const int64_t sample_bytes = bits / 8;
  const int64_t scan_bytes = sample_bytes * hdr.rh_nsamp() * num_hdrs;
  // Data after the headers that is shorter than one scan: a file cut short,
  // refused as every reader of scans refuses it.  (No data at all is a line
  // without scans.)
  const int64_t file_size = FileSize(name);
  if (file_size > data_offset && data_offset + scan_bytes > file_size) {
    std::printf("\nERROR: the scans of %s do not fit in the file.\n", name);
    std::printf("rh_nsamp = %d in %s: one scan takes %lld bytes, the file holds %lld after its header.\n",
                hdr.rh_nsamp(), name, static_cast<long long>(scan_bytes),
                static_cast<long long>(file_size - data_offset));
    return kBadHeader;
  }
  // An output named on the command line is checked before the scan.
  if (argc > 3)
    if (const std::string refusal = MarksRefusal(argv[3]); !refusal.empty()) {
      std::printf("\n%s\n", refusal.c_str());
      return kNotSaved;
    }
  std::printf("\nMARKFIND is finding tick marks in %s ...", name);
  std::fflush(stdout);
  MarkScan scan;
  // A file too short for one scan has none to read: nothing is allocated.
  const DztMarkStyle style = ReadGprMarkConvention(name, hdr, num_hdrs, data_offset).style;
  if (num_traces > 0 && !FindMarks(name, data_offset, scan_bytes, bits, style, max_ticks, &scan)) {
    std::printf("\nERROR: Unable to allocate temporary storage.");
    return kNoMemory;
  }
  EraseConsoleLine(73);
  if (scan.reached_max) std::printf("\nWARNING: Maximum number of tick marks found, possibly before EOF.");
  ListMarks(scan, name);
  std::string target = argc > 3 ? argv[3] : AskForName();
  if (target.empty()) return kDone;
  return SaveMarks(scan, target, name);
}

}  // namespace markfind
