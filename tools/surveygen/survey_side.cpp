/*
 * Builds and writes the side files of a synthetic survey. SurveyTickPath computes one surveyed
 * position per tick from the seed, and SurveyMrkText and SurveyXyzText turn those ticks into CR LF
 * text after checking there are at least two. StageSurveySideFile stages a text in an OutputFile
 * for callers that commit several files together, while WriteWhole stages and commits one file at
 * once.
 */
#include "survey_side.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform.h"
#include "survey_file.h"

bool StageSurveySideFile(OutputFile& out, const std::string& filename, const std::string& text) {
  // Any failure to open or write discards the staged output, so nothing partial is kept under the
  // name.
  if (out.Open(filename, 0) && out.Write(text.data(), text.size())) return true;
  out.Discard();
  return false;
}

namespace {

// A uniform number in [-1, 1) drawn from `state`.
double Signed(uint64_t& state) { return 2.0 * SurveyUniform(state) - 1.0; }

// Four decimals of a metre are 0.1 mm; 1.23456 becomes 1.2346.
double RoundTenthMm(double v) { return std::round(v * 1e4) / 1e4; }

void AppendNumber(std::string& text, double v) {
  // Fixed notation however large or small; no negative zero.
  char buf[400];
  // Adding 0.0 turns -0.0 into +0.0. to_chars without a precision writes the shortest fixed form
  // that reads back exactly, and 400 characters hold any double in fixed notation.
  text.append(buf, std::to_chars(buf, buf + sizeof buf, v + 0.0, std::chars_format::fixed).ptr);
}

// Writes `text` as the whole of `filename`; a file not completely written
// is removed.
int WriteWhole(const char* filename, const std::string& text) {
  OutputFile out;
  if (!StageSurveySideFile(out, filename, text)) return kSurveyWriteFailed;
  // Commits only after a full stage; a failed commit also gives kSurveyWriteFailed.
  return out.Commit() ? 0 : kSurveyWriteFailed;
}

bool RefuseFewTicks(const std::vector<SurveyTick>& ticks, std::string* error) {
  if (ticks.size() >= 2) return false;
  if (error) *error = "side files need at least two ticks (tick interval below the trace count)";
  return true;
}

// MRK readers take trace numbers of 32 bits.
bool RefuseLongLine(const std::vector<SurveyTick>& ticks, std::string* error) {
  // Tick traces increase, so checking the last one covers all.
  if (ticks.empty() || ticks.back().trace <= INT32_MAX) return false;
  if (error) *error = "MRK trace numbers must stay below 2^31";
  return true;
}

}  // namespace

std::vector<SurveyTick> SurveyTickPath(const SurveyParams& p, bool utm) {
  std::vector<SurveyTick> ticks;
  if (p.tick_every <= 0) return ticks;
  const double nominal = double(p.tick_every) * p.trace_step_m;
  const double length = double(p.traces) * p.trace_step_m;
  const double x0 = utm ? kSurveyUtmEasting : 0.0, y0 = utm ? kSurveyUtmNorthing : 0.0,
               z0 = utm ? kSurveyUtmHeight : 0.0;
  // Gives the walk its own sequence, apart from the model's and the traces' generators.
  uint64_t state = p.seed * 104729 + 3;
  // A phase in [-pi, pi) shifts both wander and height, so different seeds give different paths.
  const double phase = M_PI * Signed(state);
  double along = 0.0;
  // One tick per multiple of tick_every below traces: 200 traces every 50 give (199 / 50) + 1 = 4
  // ticks, at 0, 50, 100 and 150.
  ticks.reserve(size_t((p.traces - 1) / p.tick_every + 1));
  if (p.site) {
    // A site line is driven straight at constant speed over flat ground.
    for (int64_t t = 0; t < p.traces; t += p.tick_every) {
      double x, y;
      SurveySitePosition(p, double(t) * p.trace_step_m, &x, &y);
      ticks.push_back({t, RoundTenthMm(x0 + x), RoundTenthMm(y0 + y), RoundTenthMm(z0)});
    }
    return ticks;
  }
  for (int64_t t = 0; t < p.traces; t += p.tick_every) {
    // Each gap is the nominal one times 1 +/- up to 0.4: with the defaults, 1 m becomes 0.6 to 1.4
    // m.
    if (t > 0) along += nominal * (1.0 + kSurveyTickSpread * Signed(state));
    // The walker wanders a few centimetres off the line; the ground
    // undulates by half a metre over the line's length.
    double wander = 0.03 * std::sin(along / 3.0 + phase);
    double height = 0.5 * std::sin(2 * M_PI * along / (length > 0 ? length : 1.0) + phase);
    ticks.push_back({t, RoundTenthMm(x0 + along), RoundTenthMm(y0 + wander), RoundTenthMm(z0 + height)});
  }
  return ticks;
}

int SurveyMrkText(const std::vector<SurveyTick>& ticks, std::string* text, std::string* error) {
  // Either refusal fills error, when given, and yields -1 with text untouched.
  if (RefuseFewTicks(ticks, error) || RefuseLongLine(ticks, error)) return -1;
  *text = std::to_string(ticks.size()) + "\r\n";
  for (const SurveyTick& t : ticks) *text += std::to_string(t.trace) + "\r\n";
  return 0;
}

int SurveyXyzText(const std::vector<SurveyTick>& ticks, std::string* text, std::string* error) {
  if (RefuseFewTicks(ticks, error)) return -1;
  *text = std::to_string(ticks.size()) + "\r\n";
  for (const SurveyTick& t : ticks) {
    AppendNumber(*text, t.x);
    *text += "  ";
    AppendNumber(*text, t.y);
    *text += "  ";
    AppendNumber(*text, t.z);
    *text += "\r\n";
  }
  return 0;
}

int WriteSurveyMrk(const char* filename, const std::vector<SurveyTick>& ticks, std::string* error) {
  std::string text;
  const int status = SurveyMrkText(ticks, &text, error);
  return status != 0 ? status : WriteWhole(filename, text);
}

int WriteSurveyXyz(const char* filename, const std::vector<SurveyTick>& ticks, std::string* error) {
  std::string text;
  const int status = SurveyXyzText(ticks, &text, error);
  return status != 0 ? status : WriteWhole(filename, text);
}
