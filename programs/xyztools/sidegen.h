// PATHGEN and TICKGEN: side files of a survey line made by arithmetic.
//
// PATHGEN writes an XYZ file of evenly spaced stations along a straight line
// at one elevation; TICKGEN writes an MRK file of evenly stepped tick-mark
// values.  Both take everything from the command line and write their file
// as DOS text (CR LF) under a temporary name, renamed when complete.
#pragma once

#include <optional>
#include <string>

// Exit statuses of both programs.
constexpr int kSideGenOk = 0;
constexpr int kSideGenUsage = 1;     // too few arguments or a count out of range
constexpr int kSideGenNoOutput = 2;  // the output could not be opened or written

// A count argument, read whole as the side files' numbers are: a whole
// number in digits (an optional sign), within -32768..32767, which the
// count line holds.
enum class SideCount { kOk, kNotWhole, kOutOfRange };
SideCount ParseSideCount(const char* text, int* count);
// A real argument, read whole as the side files' numbers are: a finite
// decimal number ("abc", "nan", "inf", "2,5" and "1e309" are none).
std::optional<double> ParseSideReal(const char* text);

// The text of PATHGEN's XYZ file (line ends as "\n"): the count line, then
// one line per station (none for a count of 0 or less).
std::string PathgenText(int num_stations, double xstart, double xstep, double ystart, double ystep,
                        double zelev);
// The text of TICKGEN's MRK file (line ends as "\n").
std::string TickgenText(double start, double step, int num);
// One tick value as written: "%g", or "%.0f" when "%g" would need an
// exponent (the MRK reader reads the leading integer only, so 1e+06 would
// come back as 1).
std::string TickValueText(double value);

// The programs: argument handling, messages and exit statuses.
int RunPathgen(int argc, char** argv);
int RunTickgen(int argc, char** argv);
