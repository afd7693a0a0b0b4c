// PATHGEN and TICKGEN: argument reading, the two file texts and their writing.
#include "sidegen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform.h"

namespace {

const char* const kPathgenUsage[] = {
    "\n###############################################################################",
    "  Usage:  PATHGEN filename num_stations xstart xstep ystart ystep zelev\n",
    kSuiteCreditLine,
    "  This program creates a simple XYZ file.",
    "  Example: PATHGEN file1.xyz 5 0.0 1.0 11.0 0.0 0.0",
    "  The output XYZ file would look like:",
    "    5",
    "  0.0 11.0 0.0",
    "  1.0 11.0 0.0",
    "  2.0 11.0 0.0",
    "  3.0 11.0 0.0",
    "  4.0 11.0 0.0",
};

void PrintPathgenUsage() {
  for (const char* line : kPathgenUsage) std::printf("%s\n", line);
  std::printf("  Version 1.0 - Last Revision Date: %s at %s      \n", "March 13, 2000", "10:55:44");
  std::printf("%s\n", UsageRule().c_str());
}

// Writes `text` (line ends "\n") as a DOS text file named `name`, under a
// temporary name first.  Prints the failure and returns the exit status.
int WriteSideFile(const char* name, const std::string& text) {
  OutputFile out;
  if (!out.Open(name)) {
    std::printf("\nUnable to open output file %s\n", name);
    ReportNameTooLong(name);
    return kSideGenNoOutput;
  }
  std::string dos;
  dos.reserve(text.size() + text.size() / 8);
  bool last_was_cr = false;
  AppendDosText(dos, text, last_was_cr);
  if (!out.Write(dos.data(), dos.size()) || !out.Commit()) {
    out.Discard();
    std::printf("\nUnable to write output file %s\n", name);
    return kSideGenNoOutput;
  }
  return kSideGenOk;
}

// True when every value of the line start + i * step (i from 0 to num - 1)
// is finite and no larger than `limit`: the values move steadily, so the
// two ends are the extremes.
bool SideValuesFit(double start, double step, int num, double limit) {
  if (num <= 0) return true;
  const double last = start + step * double(num - 1);
  auto fits = [&](double v) { return std::isfinite(v) && std::fabs(v) <= limit; };
  return fits(start) && fits(step) && fits(last);
}

// A count outside what the count line holds: named with its limits, as a
// usage error that makes no file.
int RefuseSideCount(const char* program, const char* what, const char* given) {
  std::printf("\n%s: the number of %s (%s) must lie within -32768 ... 32767; no file made.\n", program, what,
              given);
  return kSideGenUsage;
}

// Largest coordinate PATHGEN writes: still printed with its decimals and
// read back to the same value.
constexpr double kMaxSideCoordinate = 1e15;

}  // namespace

bool ParseSideCount(const char* text, int* count) {
  long long n = std::strtoll(text, nullptr, 10);  // no number gives 0; overflow saturates
  if (n < -32768 || n > 32767) return false;
  *count = int(n);
  return true;
}

double ParseSideReal(const char* text) { return std::strtod(text, nullptr); }

std::string PathgenText(int num_stations, double xstart, double xstep, double ystart, double ystep,
                        double zelev) {
  std::string text = FormatText("%5d\n", num_stations);
  char line[256];
  for (int i = 0; i < num_stations; ++i) {
    const double d = double(i);
    int len = std::snprintf(line, sizeof line, "%8.3f %8.3f %8.3f\n", xstart + d * xstep,
                            ystart + d * ystep, zelev);
    if (len >= 0 && size_t(len) < sizeof line)
      text.append(line, size_t(len));
    else
      text += FormatText("%8.3f %8.3f %8.3f\n", xstart + d * xstep, ystart + d * ystep, zelev);
  }
  return text;
}

std::string TickValueText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  if (std::string_view(text).find('e') == std::string_view::npos) return text;
  return FormatText("%.0f", value);
}

std::string TickgenText(double start, double step, int num) {
  std::string text = FormatText("%d\n", num);
  for (int i = 0; i < num; ++i) {
    text += TickValueText(start + step * double(i));
    text += '\n';
  }
  return text;
}

int RunPathgen(int argc, char** argv) {
  int num_stations = 0;
  if (const auto end = AnswerUsageWords(argc, argv, PrintPathgenUsage, kSideGenUsage)) return *end;
  if (argc < 8) {
    PrintPathgenUsage();
    return kSideGenUsage;
  }
  if (!ParseSideCount(argv[2], &num_stations)) return RefuseSideCount("PATHGEN", "stations", argv[2]);
  const double xstart = ParseSideReal(argv[3]), xstep = ParseSideReal(argv[4]);
  const double ystart = ParseSideReal(argv[5]), ystep = ParseSideReal(argv[6]);
  const double zelev = ParseSideReal(argv[7]);
  if (!SideValuesFit(xstart, xstep, num_stations, kMaxSideCoordinate) ||
      !SideValuesFit(ystart, ystep, num_stations, kMaxSideCoordinate) ||
      !SideValuesFit(zelev, 0.0, num_stations, kMaxSideCoordinate)) {
    std::printf("\nPATHGEN: every coordinate must be a finite number of at most 1e15; no file made.\n");
    return kSideGenUsage;
  }
  if (ReportOutputsRefused({argv[1]})) return kSideGenNoOutput;
  return WriteSideFile(argv[1], PathgenText(num_stations, xstart, xstep, ystart, ystep, zelev));
}

void PrintTickgenUsage() { std::printf("\nUsage: TICKGEN start step num filename\n"); }

int RunTickgen(int argc, char** argv) {
  int num = 0;
  if (const auto end = AnswerUsageWords(argc, argv, PrintTickgenUsage, kSideGenUsage)) return *end;
  if (argc < 5) {
    PrintTickgenUsage();
    return kSideGenUsage;
  }
  if (!ParseSideCount(argv[3], &num)) return RefuseSideCount("TICKGEN", "tick values", argv[3]);
  const double start = ParseSideReal(argv[1]), step = ParseSideReal(argv[2]);
  // Tick values are trace numbers, read back as integers.
  if (!SideValuesFit(start, step, num, 2147483647.0)) {
    std::printf("\nTICKGEN: every tick value must be a finite number within the integer range; no file made.\n");
    return kSideGenUsage;
  }
  if (ReportOutputsRefused({argv[4]})) return kSideGenNoOutput;
  return WriteSideFile(argv[4], TickgenText(start, step, num));
}
