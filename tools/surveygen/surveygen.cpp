// surveygen: writes a synthetic GPR survey line (layered reflectors,
// diffraction hyperbolas, direct wave, noise, baseline drift, tick marks)
// for tests, benchmarks and the demo.  Deterministic from its seed.
//
//   surveygen [--name=value ...] output-file
//   surveygen --help
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform.h"
#include "radarfile.h"
#include "survey_file.h"
#include "survey_side.h"

namespace {

// Everything the command line sets: the survey and file options, the output format, the side-file
// names and the UTM switch.
struct Settings {
  SurveyFileOptions file;
  std::string format = "dzt";
  std::string mrk, xyz;  // side files, when asked for
  bool utm = false;
};

// One command-line option: its name, what it sets, and a setter that
// returns false when the value is not acceptable.
struct Option {
  const char* name;
  const char* help;
  std::function<bool(Settings&, const std::string&)> set;
};

// Accepts only a whole decimal string within [lo, hi]; empty text, trailing characters or values
// out of range fail and leave out unchanged.
bool ToInt64(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (s.empty() || *end != 0 || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The negated range test also rejects NaN, since every comparison with NaN is false.
bool ToDouble(const std::string& s, double lo, double hi, double& out) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end != 0 || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

// Builds a setter that parses a bounded integer and stores it in the chosen SurveyParams member,
// converted to that member's type; each table entry's bounds fit its member, so samples, for one,
// fits in int.
template <typename T>
std::function<bool(Settings&, const std::string&)> IntField(T SurveyParams::*field, int64_t lo, int64_t hi) {
  return [=](Settings& s, const std::string& v) {
    int64_t x;
    if (!ToInt64(v, lo, hi, x)) return false;
    s.file.model.*field = T(x);
    return true;
  };
}

std::function<bool(Settings&, const std::string&)> RealField(double SurveyParams::*field, double lo, double hi) {
  return [=](Settings& s, const std::string& v) { return ToDouble(v, lo, hi, s.file.model.*field); };
}

// Setters may change Settings before returning false; main then stops with a usage error, so the
// partial change is never used.
const Option kOptions[] = {
    {"format", "output format: dzt, dt1 (with its HD file) or segy (dzt)",
     [](Settings& s, const std::string& v) {
       s.format = v;
       // The name is stored first and checked after; any other format is refused.
       return v == "dzt" || v == "dt1" || v == "segy";
     }},
    {"bits", "bits per sample: 8, 16 or 32 (DZT only) (16)",
     [](Settings& s, const std::string& v) {
       int64_t b;
       // The range check runs first, then only the widths 8, 16 and 32 pass.
       if (!ToInt64(v, 8, 32, b) || (b != 8 && b != 16 && b != 32)) return false;
       s.file.bits = int(b);
       return true;
     }},
    {"recent", "laid out as current field units write: a DT1 whose trace headers hold no second trace "
               "number (word 6) and no time window; a 16-bit DZT whose marker words count the scans "
               "(0, 1, 2, ...) and mark a scan by 0x6400 (0 on the others); or a 32-bit DZT with signed "
               "samples after a 128 x 1024-byte extended header that holds the range-gain block (rh_rgain 2048)",
     [](Settings& s, const std::string& v) {
       s.file.recent = true;
       // A flag: "--recent" or "--recent=" passes, and any value after '=' is refused.
       return v.empty();
     }},
    {"amplitude", "the line's peak: its largest sample stored this far from the zero level, e.g. 2000000 "
                  "for a current unit's 32-bit line; 0 for the direct wave at 0.35 of half the range (0)",
     [](Settings& s, const std::string& v) { return ToDouble(v, 0, 2147483647.0, s.file.amplitude); }},
    {"channels", "channels, each the same line with the next seed: 1-4 (1)",
     [](Settings& s, const std::string& v) {
       int64_t c;
       if (!ToInt64(v, 1, 4, c)) return false;
       s.file.channels = int(c);
       return true;
     }},
    {"traces", "traces along the line (200)", IntField(&SurveyParams::traces, 1, int64_t(1) << 40)},
    {"samples", "samples per trace, 2-32768; other than 2^k is padded to 2^k (512)",
     IntField(&SurveyParams::samples, 2, 32768)},
    {"seed", "seed of the random layout and noise (1)", IntField(&SurveyParams::seed, 0, INT64_MAX)},
    {"ticks", "a tick mark every so many traces, 0 for none (50)", IntField(&SurveyParams::tick_every, 0, 1 << 30)},
    {"window", "time window in ns (50)", RealField(&SurveyParams::time_window_ns, 1e-3, 1e6)},
    {"frequency", "antenna centre frequency in MHz (400)", RealField(&SurveyParams::frequency_mhz, 1, 1e5)},
    {"step", "trace spacing in m (0.02)", RealField(&SurveyParams::trace_step_m, 1e-6, 1e3)},
    {"velocity", "wave speed in m/ns (0.1)", RealField(&SurveyParams::velocity_m_ns, 1e-3, 0.3)},
    {"noise", "noise level relative to the direct wave (0.02)", RealField(&SurveyParams::noise, 0, 10)},
    {"wow", "baseline drift amplitude (0.15)", RealField(&SurveyParams::wow, 0, 10)},
    {"cmp", "a common-midpoint gather: trace k at separation offset-start + k x offset-step, "
            "reflectors at t0 = 0.25, 0.45, 0.65 x window with velocities 0.12, 0.10, 0.085 m/ns",
     [](Settings& s, const std::string& v) {
       s.file.model.gather = SurveyParams::Gather::kCmp;
       return v.empty();
     }},
    {"offset", "a common-offset line of the same reflectors recorded at this separation in m",
     [](Settings& s, const std::string& v) {
       s.file.model.gather = SurveyParams::Gather::kOffset;
       // Selects the common-offset gather and sets its separation; whichever of --cmp and --offset
       // comes last decides the gather.
       return ToDouble(v, 0, 1e3, s.file.model.offset_m);
     }},
    {"offset-start", "separation of the first trace of a CMP gather in m (0)",
     RealField(&SurveyParams::offset_start_m, 0, 1e3)},
    {"offset-step", "separation increment per trace of a CMP gather in m (0.05)",
     RealField(&SurveyParams::offset_step_m, 0, 1e3)},
    {"site-y", "a line on the 3-D site (a pipe crossing obliquely, a layer dipping along Y) through "
               "Y = this many m (0)",
     [](Settings& s, const std::string& v) {
       s.file.model.site = true;
       // Either site option turns the site line on; the one not given keeps its default.
       return ToDouble(v, -1e4, 1e4, s.file.model.site_y_m);
     }},
    {"heading", "a line on the 3-D site driven in this direction in degrees, 0 along +X, 180 back (0)",
     [](Settings& s, const std::string& v) {
       s.file.model.site = true;
       return ToDouble(v, -360, 360, s.file.model.heading_deg);
     }},
    {"mrk", "also write this MRK file: the trace number of every tick mark",
     [](Settings& s, const std::string& v) {
       s.mrk = v;
       // An empty name is refused, so an empty s.mrk always means no MRK file.
       return !v.empty();
     }},
    {"xyz", "also write this XYZ file: where each tick was surveyed, the line walked along X at a speed "
            "varying the tick spacing by up to 40 %",
     [](Settings& s, const std::string& v) {
       s.xyz = v;
       return !v.empty();
     }},
    {"utm", "XYZ positions at UTM-sized coordinates (easting 486512.25, northing 4178496.4)",
     [](Settings& s, const std::string& v) {
       s.utm = true;
       return v.empty();
     }},
};

// The option list, each with its default in brackets; to standard error
// after a mistake, to standard output when asked for with --help.
void Usage(std::FILE* to = stderr) {
  std::fprintf(to, "usage: surveygen [--name=value ...] output-file\n");
  for (const Option& o : kOptions) std::fprintf(to, "  --%-12s %s\n", o.name, o.help);
  std::fprintf(to, "  --%-12s %s\n", "help", "print this list and exit");
}

// An option of the table, as "--name" or "--name=value" (the loop below
// checks the value).  No other word beginning with '-' is taken, not even as
// the output's name.
bool IsLongOption(std::string_view word) {
  // The name runs up to '=' or to the end; --help, unknown names and single-dash words give false.
  if (!word.starts_with("--")) return false;
  const size_t eq = word.find('=');
  const std::string_view name = word.substr(2, eq == std::string_view::npos ? word.npos : eq - 2);
  for (const Option& o : kOptions)
    if (name == o.name) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  // When AnswerUsageWords returns a value, main exits with it before any parsing.
  if (const auto end = AnswerUsageWords(argc, argv, [] { Usage(stdout); }, [] { Usage(stderr); }, 1, IsLongOption))
    return *end;
  Settings s;
  std::string output;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      Usage(stdout);
      return 0;
    }
    // A word not starting with "--" is the output name, and a second such word is a usage error.
    if (arg.rfind("--", 0) != 0) {
      if (!output.empty()) {
        Usage();
        return 1;
      }
      output = arg;
      continue;
    }
    size_t eq = arg.find('=');
    std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    // Without '=', the value is empty, which flag options require and value options refuse.
    std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    const Option* opt = nullptr;
    for (const Option& o : kOptions)
      if (name == o.name) opt = &o;
    if (opt == nullptr || !opt->set(s, value)) {
      std::fprintf(stderr, "surveygen: bad option %s\n", arg.c_str());
      Usage();
      return 1;
    }
  }
  if (output.empty()) {
    Usage();
    return 1;
  }
  // No file may be written over another of the same run.
  const std::string hd = s.format == "dt1" ? CompanionHdName(output.c_str()) : std::string();
  const std::string* names[] = {&output, &hd, &s.mrk, &s.xyz};
  // Compares each pair of the four names once, skipping empty ones.
  for (size_t a = 0; a < 4; ++a)
    for (size_t b = a + 1; b < 4; ++b)
      if (!names[a]->empty() && !names[b]->empty() && SameFileIgnoringCase(*names[a], *names[b])) {
        std::fprintf(stderr, "surveygen: %s and %s name the same file\n", names[a]->c_str(), names[b]->c_str());
        Usage();
        return 1;
      }
  // Every file of the run must be one that can be written before any is made.
  if (const std::string refusal = FirstOutputRefusal({output, hd, s.mrk, s.xyz}); !refusal.empty()) {
    std::fprintf(stderr, "surveygen: %s\n", refusal.c_str());
    return 2;
  }
  std::string error;
  // The side files' ticks are checked before the survey is written.
  std::vector<SurveyTick> ticks;
  // Fewer than two ticks is reported here as a usage error, before any file is staged.
  if (!s.mrk.empty() || !s.xyz.empty()) {
    ticks = SurveyTickPath(s.file.model, s.utm);
    if (ticks.size() < 2) {
      std::fprintf(stderr, "surveygen: --mrk and --xyz need at least two ticks (--ticks below --traces)\n");
      Usage();
      return 1;
    }
  }
  // The side files are written first under temporary names; the survey's
  // files and they take their names together, as one set, only once all
  // are written whole, so a failure or a stop leaves none of them and every
  // older file of their names as it was.
  OutputFile side[2];
  const std::string* side_names[2] = {&s.mrk, &s.xyz};
  int status = 0;
  // k = 0 is the MRK file and k = 1 the XYZ file, matching side_names; the loop stops at the first
  // failure.
  for (int k = 0; k < 2 && status == 0; ++k) {
    if (side_names[k]->empty()) continue;
    std::string text;
    // SurveyMrkText also refuses trace numbers above 32 bits, which ends the run with code 2.
    status = k == 0 ? SurveyMrkText(ticks, &text, &error) : SurveyXyzText(ticks, &text, &error);
    if (status == 0 && !StageSurveySideFile(side[k], *side_names[k], text)) {
      status = kSurveyWriteFailed;
      error = "cannot write " + *side_names[k];
    }
  }
  if (status != 0) {
    std::fprintf(stderr, "surveygen: %s\n", error.c_str());
    return 2;
  }
  OutputFile data, hd_out;
  if (s.format == "dzt") {
    status = StageDztSurvey(output.c_str(), s.file, data, &error);
    // Positive DZT statuses are looked up in the DZT message table.
    if (status > 0) error = MsgText(SaveDztFileMsg, status);
  } else if (s.format == "dt1") {
    status = StageDt1Survey(output.c_str(), s.file, data, hd_out, &error);
    // Statuses strictly between kSurveyHeaderStatusBase and kSurveyWriteFailed carry a header
    // message number, offset by the base.
    if (status > kSurveyHeaderStatusBase && status < kSurveyWriteFailed)
      error = MsgText(SaveSsHdFileMsg, status - kSurveyHeaderStatusBase);
  } else {
    status = StageSegySurvey(output.c_str(), s.file, data, &error);
    if (status > kSurveyHeaderStatusBase && status < kSurveyWriteFailed)
      error = MsgText(SetSgyFileHeaderMsg, status - kSurveyHeaderStatusBase);
  }
  // A write failure from any format gets a plain message, replacing any table text set above.
  if (status == kSurveyWriteFailed) error = "cannot write " + output;
  // All four OutputFiles are passed, including ones this run never opened.
  if (status == 0 && !CommitOutputs({&data, &hd_out, &side[0], &side[1]})) {
    status = kSurveyWriteFailed;
    error = "cannot write " + output;
    // The failing file is not reported, so the message names every file of the run.
    for (size_t k = 1; k < 4; ++k)
      if (!names[k]->empty()) error += ", " + *names[k];
  }
  if (status != 0) {
    std::fprintf(stderr, "surveygen: %s\n", error.c_str());
    return 2;
  }
  const SurveyParams& p = s.file.model;
  std::printf("surveygen: wrote %s: %lld traces x %d samples, %d bit, %d channel(s), seed %llu\n", output.c_str(),
              (long long)p.traces, p.samples, s.file.bits, s.file.channels, (unsigned long long)p.seed);
  // ticks is filled whenever a side file was asked for, so its size is the count written.
  if (!s.mrk.empty()) std::printf("surveygen: wrote %s: %zu ticks\n", s.mrk.c_str(), ticks.size());
  if (!s.xyz.empty()) std::printf("surveygen: wrote %s: %zu tick positions\n", s.xyz.c_str(), ticks.size());
  return 0;
}
