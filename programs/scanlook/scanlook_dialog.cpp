// SCANLOOK's text dialogues: the dataset question, the menu of a raw layout,
// the summary and the range that fits in memory.  Answers are lines (the
// menu choice and the summary prompt are single keys); a non-number is asked
// again, and the end of the input cancels the question.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "scanlook_info.h"
#include "text_scan.h"

namespace {

// Prompts end without a newline, so they are flushed before each read.
void Flush() { std::fflush(stdout); }

// A whole number on its own (blanks around it allowed).
std::optional<int64_t> WholeNumber(std::string text) {
  TrimPrintable(text);
  return ScanWholeWord(text, INT64_MIN, INT64_MAX);
}

// Accepts only a finite real number, after the same trimming.
std::optional<double> RealNumber(std::string text) {
  TrimPrintable(text);
  return ScanFiniteWord(text);
}

// Asks `prompt` until `ok` accepts the number; nullopt at the end of input.
template <class Ok>
std::optional<int64_t> AskWhole(const char* prompt, Ok ok) {
  std::string line;
  // The prompt is printed again after each non-number or rejected value; only the end of input
  // leaves the loop without an answer.
  for (;;) {
    std::printf("%s", prompt);
    Flush();
    if (!ReadLineInput(line)) return std::nullopt;
    const std::optional<int64_t> v = WholeNumber(line);
    if (v && ok(*v)) return v;
  }
}

// The second code of a two-code key is read and dropped.
int ReadOneKey() {
  // An extended key comes back as 0x100, above every letter, so the menu's key < 0x100 test never
  // takes it for a choice.
  const int key = ReadKey();
  if (key == 0 || key == 0xE0) {
    ReadKey();
    return 0x100;  // an extended key: none of the menu letters
  }
  return key;
}

// Shows the current values under the letters that AskUserLayout's switch handles.
void PrintLayoutMenu(const ScanlookInfo& info) {
  std::printf("\nThe values below control how the file is read; change them with their letter,\n");
  std::printf("press Enter to accept them or Esc to quit.\n\n");
  std::printf("a) bits per value = %d\n", info.bits);
  if (info.is_signed) std::printf("b) data is signed (positive and negative values; eg. -128 to 127)\n");
  else std::printf("b) data is unsigned (no negative values; eg. 0 to 256)\n");
  std::printf("c) number of samples per trace = %d\n", info.samples);
  std::printf("d) number of bytes in a file header = %d\n", int(info.file_header_bytes));
  std::printf("e) number of bytes in a trace header = %d\n", int(info.trace_header_bytes));
  std::printf("f) total time per trace in nanoseconds = %lf\n", info.time_window);
  std::printf("g) acquisition date = %s\n", info.date_text.c_str());
  std::printf("h) antenna center frequency = %s\n\n", info.antenna_text.c_str());
  std::printf("Only a-e control reading of data, f-h are for labels.\n");
  Flush();
}

}  // namespace

// Returns a dataset number from 1 to channels, or 0 when the input ends.
int AskDataset(int channels) {
  std::printf("Which of the %d datasets do you want?\n", channels);
  static const char* const kValid[] = {"", "Valid numbers: 1 ", "Valid numbers: 1,2 ", "Valid numbers: 1,2,3 ",
                                       "Valid numbers: 1,2,3,4 "};
  // The clamp keeps the index inside the table; 2 channels pick "Valid numbers: 1,2 ".
  const char* prompt = kValid[std::clamp(channels, 1, 4)];
  const std::optional<int64_t> n = AskWhole(prompt, [&](int64_t v) { return v >= 1 && v <= channels; });
  return n ? int(*n) : 0;
}

// Returns 1 when the user declines, presses Esc or the input ends, and 0 after the layout is
// filled in. The defaults below are set first, so Enter at once accepts 16-bit signed data with
// 512 samples and no headers.
int AskUserLayout(ScanlookInfo& info) {
  std::printf("Data type is not SIR10 or pulseEKKO.  If the data values are fixed bit\n");
  std::printf("(8, 12, or 16), not floating point, you can answer some questions and\n");
  std::printf("this program will try to read it anyway.  OK? (y or n) ");
  Flush();
  std::string line;
  if (!ReadLineInput(line)) return 1;
  TrimPrintable(line);
  // Only an exact "y" after trimming goes on; "Y" or "yes" declines.
  if (line != "y") return 1;
  info.bits = 16;
  info.is_signed = 1;
  info.samples = 512;
  info.file_header_bytes = 0;
  info.trace_header_bytes = 0;
  info.time_window = 50.0;
  info.date_text = "Unknown";
  info.antenna_text = "Unknown";
  for (;;) {
    PrintLayoutMenu(info);
    int key = ReadOneKey();
    // Waits for Enter, Esc, the end of input or a letter a to h in either case; any other key is
    // read and dropped.
    while (key != KEY_END_OF_INPUT && key != KEY_ESC && key != KEY_ENTER &&
           !(std::tolower(key) >= 'a' && std::tolower(key) <= 'h' && key < 0x100))
      key = ReadOneKey();
    if (key == KEY_END_OF_INPUT || key == KEY_ESC) return 1;
    if (key == KEY_ENTER) break;
    std::optional<int64_t> v;
    switch (std::tolower(key)) {
      case 'a':
        v = AskWhole("\nData values are 8, 12, or 16 bit? (8, 12, 16) ",
                     [](int64_t b) { return b == 8 || b == 12 || b == 16; });
        if (!v) return 1;
        info.bits = int(*v);
        break;
      case 'b':
        info.is_signed = !info.is_signed;
        std::printf("%s\n", info.is_signed ? "Data is signed (positive and negative values)."
                                           : "Data is unsigned (no negative values).");
        break;
      case 'c':
        // The samples per trace must be between 10 and 102400.
        v = AskWhole("\nNumber of samples per trace? ", [](int64_t n) { return n >= 10 && n <= 102400; });
        if (!v) return 1;
        info.samples = int(*v);
        break;
      case 'd':
        // Header sizes are capped at INT_MAX because the menu prints them as int.
        v = AskWhole("\nNumber of bytes in a file header? ", [](int64_t n) { return n >= 0 && n <= INT_MAX; });
        if (!v) return 1;
        info.file_header_bytes = *v;
        break;
      case 'e':
        v = AskWhole("\nNumber of bytes in trace headers? ", [](int64_t n) { return n >= 0 && n <= INT_MAX; });
        if (!v) return 1;
        info.trace_header_bytes = *v;
        break;
      case 'f': {
        std::optional<double> t;
        while (!t) {
          std::printf("\nTotal time per trace in nanoseconds? ");
          Flush();
          if (!ReadLineInput(line)) return 1;
          t = RealNumber(line);
          // A time of zero or less is asked for again.
          if (t && *t <= 0) t.reset();
        }
        info.time_window = *t;
        break;
      }
      case 'g':
        do {
          std::printf("\nAcquisition date? ");
          Flush();
          if (!ReadLineInput(line)) return 1;
        } while (line.empty());
        // The date keeps at most 19 characters.
        info.date_text = line.substr(0, 19);
        break;
      case 'h':
        do {
          std::printf("\nAntenna center frequency in MHz? ");
          Flush();
          if (!ReadLineInput(line)) return 1;
        } while (line.empty());
        // Keeps the first four characters and adds " MHz", so "250" becomes "250 MHz".
        info.antenna_text = line.substr(0, 4) + " MHz";
        break;
    }
  }
  // 12-bit and 16-bit values both take two bytes here: 512 samples give 1024 bytes per trace, or
  // 512 at 8 bits.
  const int64_t bytes = info.bits == 12 ? 2 * int64_t(info.samples) : info.bits / 8 * int64_t(info.samples);
  info.bytes_per_scan = bytes + info.trace_header_bytes;
  // Whole scans after the file header: a 1,050,000-byte file with no header and 1024 bytes per
  // scan holds 1025 scans, and the remaining 400 bytes are dropped. A file no bigger than its
  // header gives 0.
  info.file_scans = info.file_size > info.file_header_bytes
                        ? (info.file_size - info.file_header_bytes) / info.bytes_per_scan
                        : 0;
  info.comment = "Parameters calculated from user input.  Data format not recognized.\n";
  return 0;
}

// Returns 1 on Esc, 2 when the input ends during the divisor question, and 0 otherwise.
int PrintScanlookSummary(ScanlookInfo& info) {
  PrintScanlookBanner();
  std::printf("========= %s ==========\n", info.data_name.c_str());
  std::printf("Acquired on: %s     Antenna frequency: %s\n", info.date_text.c_str(), info.antenna_text.c_str());
  std::printf("Range in nanoseconds: %f    Number of traces: %ld\n", info.time_window, long(info.file_scans));
  std::printf("Samples per trace: %d     Bits per sample: %d\n", info.samples, info.bits);
  std::printf("Number of bytes per trace: %d       Graphics mode: %d\n", int(info.bytes_per_scan), info.video_mode);
  switch (info.format) {
    case ScanFormat::Dzt:
      // The comment is printed up to 1040 characters.
      std::printf("Comment: \n%.1040s\n", info.comment.c_str());
      break;
    case ScanFormat::Ramac:
      // For this format, a distance interval of zero means the traces are timed, so the time
      // interval is shown instead.
      if (info.distance_interval == 0) std::printf("Trace interval time (sec): %lf\n", info.time_interval);
      else std::printf("Trace interval distance (m): %lf\n", info.distance_interval);
      break;
    default:
      std::printf("Trace interval distance: %lf\n", info.trace_interval);
      std::printf("Comment: \n%.1040s\n", info.comment.c_str());
      break;
  }
  if (info.checksum_failed) std::printf("Checksum for DZT format failed.\n");
  std::printf("Esc to exit, any other key to proceed\n");
  Flush();
  const int key = ReadOneKey();
  if (key == KEY_ESC) return 1;
  // 'w' divides both the time window and the samples by a number from 1 to samples: 512 samples
  // over 50 ns with divisor 4 become 128 samples over 12.5 ns.
  if (key == 'w' || key == 'W') {
    std::printf("Window divisor?\n");
    const int samples = info.samples;
    const std::optional<int64_t> n = AskWhole("", [&](int64_t v) { return v >= 1 && v <= samples; });
    if (!n) return 2;
    info.time_window /= double(*n);
    info.samples = int(info.samples / *n);
  }
  return 0;
}

int ScansThatFit(uint64_t free_bytes) {
  // 1,024,800 free bytes give 2000 - 100 = 1900 scans; 25,620 bytes give 50 - 100 = -50, which the
  // clamp raises to -1.
  const double fit = std::trunc(double(free_bytes) / 512.4 - 100.0);
  // The image columns are counted in int; no screen shows more anyway.
  return int(std::clamp(fit, -1.0, double(INT_MAX / 2)));
}

int FitScanRange(ScanlookInfo& info, uint64_t free_bytes) {
  const int fit = ScansThatFit(free_bytes);
  // No range of at least one scan can be chosen when nothing fits.
  if (fit < 1) {
    std::printf("\nYou do not have enough memory available to run this program.\n");
    return 1;
  }
  const int64_t n = info.file_scans;
  // Without a given range, the whole file is taken: scans 0 to n - 1, with any first or last given
  // pulled inside that span.
  int64_t first = std::clamp<int64_t>(info.first_given ? info.first_scan : 0, 0, n - 1);
  int64_t last = n - 1;
  if (info.last_given) last = std::min<int64_t>(info.last_scan, n - 1);
  int64_t count = last - first + 1;
  // Asks until the range fits and the user confirms it; any answer but "y" sets count to 0, so the
  // questions start again.
  while (count > fit || count < 1) {
    std::printf("\nYou have enough memory to hold %d scans.\n", fit);
    std::printf("Please enter first and last scan for this run.\n");
    // Here the first scan must lie between 1 and n - 1.
    const std::optional<int64_t> f = AskWhole("First? ", [&](int64_t v) { return v > 0 && v < n; });
    if (!f) return 1;
    first = *f;
    // The last scan is pulled into [first, n - 1] before the test: with fit 1900 and first 100,
    // any last up to 1999 passes, and a value beyond the file's end counts as n - 1.
    const std::optional<int64_t> l = AskWhole("Last? ", [&](int64_t v) {
      v = std::clamp<int64_t>(v, first, n - 1);
      return v - first < fit;
    });
    if (!l) return 1;
    last = std::clamp<int64_t>(*l, first, n - 1);
    std::printf("%d scans will be read from %d to %d.  Okay? (y or n)\n", int(last - first + 1), int(first),
                int(last));
    Flush();
    std::string line;
    if (!ReadLineInput(line)) return 1;
    TrimPrintable(line);
    count = line == "y" ? last - first + 1 : 0;
  }
  // The range is stored only on success; every early return leaves info's range as it was.
  info.first_scan = first;
  info.last_scan = last;
  info.num_scans = count;
  return 0;
}
