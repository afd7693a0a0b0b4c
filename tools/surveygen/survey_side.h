// The side files of a synthetic survey: an MRK file with the trace number
// of every tick mark and an XYZ file with where each tick was surveyed.
// The line is walked along X at a varying speed, so the ground distance
// between two ticks differs from the nominal one (tick_every x
// trace_step_m) by up to 40 % either way; the walker drifts a little in Y
// and the ground rises and falls gently.  Deterministic from the seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"  // OutputFile
#include "survey_model.h"

struct SurveyTick {
  int64_t trace;  // trace number of the tick mark
  double x, y, z;  // surveyed position in m
};

// Largest share by which the distance between two ticks departs from the
// nominal one.
constexpr double kSurveyTickSpread = 0.4;

// Easting, northing and height of the first tick at UTM-sized coordinates.
constexpr double kSurveyUtmEasting = 486512.25, kSurveyUtmNorthing = 4178496.40, kSurveyUtmHeight = 101.25;

// The ticks of the survey: traces 0, k, 2k, ... below p.traces
// (k = p.tick_every, the traces SurveyTraceMarked flags) with positions
// starting at (0, 0, 0), or at the UTM-sized origin above when `utm`.
// Positions are rounded to 0.1 mm.  Empty when k is 0.
std::vector<SurveyTick> SurveyTickPath(const SurveyParams& p, bool utm);

// The texts of the MRK file (the count, then one trace number a line) and
// of the XYZ file (the count, then "x  y  z" a line, each number in its
// shortest exact form), CR LF line ends.  Returns 0, or -1 when there are
// fewer than two ticks or an MRK trace number beyond 32 bits (reason in
// `error`).
int SurveyMrkText(const std::vector<SurveyTick>& ticks, std::string* text, std::string* error);
int SurveyXyzText(const std::vector<SurveyTick>& ticks, std::string* text, std::string* error);
// Writes `text` into `out` opened on `filename`, not yet under that name
// (Commit puts it there); false, with nothing left, when it cannot.
bool StageSurveySideFile(OutputFile& out, const std::string& filename, const std::string& text);
// Writes those files whole: 0, -1 as above, or kSurveyWriteFailed
// (survey_file.h); a file not completely written is removed.
int WriteSurveyMrk(const char* filename, const std::vector<SurveyTick>& ticks, std::string* error);
int WriteSurveyXyz(const char* filename, const std::vector<SurveyTick>& ticks, std::string* error);
