// PATHGEN and TICKGEN: argument reading, the two file texts and their writing.
#include "sidegen.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform.h"
#include "text_scan.h"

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

// An argument that is no number of its kind: named with its place and
// name, as a usage error that makes no file.
int RefuseSideArgument(const char* program, int index, const char* name, const char* given, const char* reason) {
  const std::string where = FormatText("%s: argument %d (%s)", program, index, name);
  std::printf("\n%s; no file made.\n", NumberFaultText(where, "value", given, reason).c_str());
  return kSideGenUsage;
}

// The count argument of either program, refused as a whole number out of
// range or as no whole number.
bool ReadSideCount(const char* program, int index, const char* name, const char* what, const char* given,
                   int* count, int* status) {
  switch (ParseSideCount(given, count)) {
    case SideCount::kOk: return true;
    case SideCount::kOutOfRange: *status = RefuseSideCount(program, what, given); return false;
    case SideCount::kNotWhole: break;
  }
  *status = RefuseSideArgument(program, index, name, given, "is no whole number");
  return false;
}

// The real arguments argv[first..first + n - 1] into `values`; false (with
// the exit status) at the first that is no finite number.
bool ReadSideReals(const char* program, char** argv, int first, const char* const* names, double* values,
                   int n, int* status) {
  for (int k = 0; k < n; ++k) {
    const std::optional<double> v = ParseSideReal(argv[first + k]);
    if (!v) {
      *status = RefuseSideArgument(program, first + k, names[k], argv[first + k], "is no finite number");
      return false;
    }
    values[k] = *v;
  }
  return true;
}

// Largest coordinate PATHGEN writes: still printed with its decimals and
// read back to the same value.
constexpr double kMaxSideCoordinate = 1e15;

}  // namespace

SideCount ParseSideCount(const char* text, int* count) {
  const std::string_view word(text);
  const std::optional<int64_t> n = ScanWholeWord(word, INT64_MIN, INT64_MAX);
  if (!n) return SideCount::kNotWhole;
  if (*n < -32768 || *n > 32767) return SideCount::kOutOfRange;
  *count = int(*n);
  return SideCount::kOk;
}

std::optional<double> ParseSideReal(const char* text) { return ScanFiniteWord(text); }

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
  int status = kSideGenUsage;
  if (!ReadSideCount("PATHGEN", 2, "num_stations", "stations", argv[2], &num_stations, &status)) return status;
  static const char* const kNames[] = {"xstart", "xstep", "ystart", "ystep", "zelev"};
  double v[5] = {};
  if (!ReadSideReals("PATHGEN", argv, 3, kNames, v, 5, &status)) return status;
  const double xstart = v[0], xstep = v[1], ystart = v[2], ystep = v[3], zelev = v[4];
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

// The first of the tick values start + i * step that the MRK readers would
// not read back as written (a trace number: a whole number from 0 to
// 2147483647), or none.
std::optional<double> FirstUnreadableTick(double start, double step, int num) {
  for (int i = 0; i < num; ++i) {
    const double v = start + step * double(i);
    if (!(std::isfinite(v) && v == std::floor(v) && v >= 0.0 && v <= double(INT_MAX))) return v;
  }
  return std::nullopt;
}

int RunTickgen(int argc, char** argv) {
  int num = 0;
  if (const auto end = AnswerUsageWords(argc, argv, PrintTickgenUsage, kSideGenUsage)) return *end;
  if (argc < 5) {
    PrintTickgenUsage();
    return kSideGenUsage;
  }
  int status = kSideGenUsage;
  static const char* const kNames[] = {"start", "step"};
  double v[2] = {};
  if (!ReadSideReals("TICKGEN", argv, 1, kNames, v, 2, &status)) return status;
  if (!ReadSideCount("TICKGEN", 3, "num", "tick values", argv[3], &num, &status)) return status;
  const double start = v[0], step = v[1];
  // Tick values are trace numbers: each must read back from the file as
  // the MRK readers take it, a whole number from 0 to 2147483647.
  if (const std::optional<double> bad = FirstUnreadableTick(start, step, num)) {
    std::printf("\nTICKGEN: the tick value %s is no whole number from 0 to 2147483647, as an MRK file holds; "
                "no file made.\n",
                FormatText("%.15g", *bad).c_str());
    return kSideGenUsage;
  }
  if (ReportOutputsRefused({argv[4]})) return kSideGenNoOutput;
  return WriteSideFile(argv[4], TickgenText(start, step, num));
}
