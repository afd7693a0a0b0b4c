// The generated layout check: pictures drawn from the display programs'
// settings by a seeded generator, every text of them read back from the
// label log.  RADSCOPE pages of one to four viewports at random places
// (stacked, side by side, in a grid; touching, tight and wide gaps; low
// viewports), axes on any side or none, some with ticks none of which can
// be drawn, titles of 0 to 99 characters,
// captions and page numbers, every page kind, orientation and output, on
// 16- and 32-bit DZT and DT1 lines; RADSCOPE pages at the edges (viewports
// on, a few hundredths inside and beyond each edge of the page, filling it,
// as wide as it or overlapping; long captions at large sizes; dense ticks);
// every SCANLOOK screen size under random keys through every panel; every
// pkdemo mode and page.  On each picture every text is whole, on the
// picture, clear of every other text, frame, tick mark and data area, at
// least the legible size, every point of it (a stroke shorter than two
// pixels) lights its pixel, unless the program named that text in a
// message (console or log); every text asked for (titles, axis titles,
// captions, page numbers) is drawn whole and legible or named on a line of
// the console; a viewport title lies beside its own viewport; and every
// picture of a page lays it out alike (no title the console leaves out is
// shown; nothing lies past a portrait page's edge on a wider screen).
//
// The seed is fixed (kDefaultSeed); GPR_LAYOUT_SEED=N draws other
// pictures, GPR_LAYOUT_PAGES=N and GPR_LAYOUT_EDGE_PAGES=N set how many
// RADSCOPE pages of each kind.  A failing
// case prints its seed, its number and its settings, so that
//   GPR_LAYOUT_SEED=N bin/.../programs_layouts --gtest_filter='*Case042'
// draws it again (GPR_LAYOUT_KEEP=FOLDER keeps the folders of the cases
// that found faults, pictures and all).  The programs of a case run in parallel with those of
// other cases (a few at a time), the checks afterwards per case.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "eps_glyphs.h"
#include "fixtures.h"
#include "label_log.h"
#include "png_picture.h"
#include "testsupport.h"

namespace {

constexpr uint64_t kDefaultSeed = 56;
// The lowest capitals a stroke-font text on a screen or a PCX page can be
// read at, in pixels.
constexpr double kLegibleCap = 7;

// Fewer pictures under the sanitizers, whose programs run several times
// slower: 30 RADSCOPE pages, SCANLOOK's screens over one line, pkdemo's
// pages without --screen.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSanitized = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kSanitized = 1;
#else
constexpr int kSanitized = 0;
#endif
#else
constexpr int kSanitized = 0;
#endif

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(v, &end, 10);
  return end != nullptr && *end == '\0' ? uint64_t(n) : fallback;
}

uint64_t LayoutSeed() { return EnvNumber("GPR_LAYOUT_SEED", kDefaultSeed); }

// The random numbers of one case: splitmix64 from the run's seed and the
// case's number, so that one case is drawn again without the others.
struct Rng {
  uint64_t state;
  Rng(uint64_t seed, uint64_t stream) : state(seed * 0x9E3779B97F4A7C15ull + stream * 0xD1B54A32D192ED03ull + 1) {}
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Int(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }  // lo..hi
  double Real(double lo, double hi) { return lo + (hi - lo) * double(Next() >> 11) / double(1ull << 53); }
  bool Chance(double p) { return Real(0, 1) < p; }
  template <class T>
  const T& Pick(const std::vector<T>& v) {
    return v[Next() % v.size()];
  }
};

// A value of one decimal, as a user writes it in a command file.
std::string Num(double v) {
  std::ostringstream s;
  s << std::round(v * 10) / 10;
  return s.str();
}

// A text of about `length` characters: a tag that makes it unique on its
// page, then words.
std::string Words(Rng& rng, const std::string& tag, int length) {
  static const std::vector<std::string> kWords = {
      "Line", "survey", "north", "grid", "trace", "depth", "time", "pipe", "clay", "sand", "profile",
      "section", "east", "west", "7", "12", "2026", "antenna", "400", "MHz", "migrated", "gain", "raw",
      "site", "road", "bridge", "deck", "wall", "ns", "m", "rebar", "void", "Two-way", "GPR", "B"};
  std::string t = tag;
  while (int(t.size()) < length) t += " " + rng.Pick(kWords);
  t.resize(std::max<size_t>(tag.size(), size_t(length)));
  while (t.back() == ' ') t.pop_back();
  return t;
}

// A title's length: none, short, middling or long (up to the 99 the
// keywords take).
int TitleLength(Rng& rng) {
  const double p = rng.Real(0, 1);
  if (p < 0.15) return 0;
  if (p < 0.45) return rng.Int(3, 20);
  if (p < 0.75) return rng.Int(21, 60);
  return rng.Int(61, 99);
}

// The messages of a run: its console output and its log, one line each.
// A text is named in them when a line holds it in quotes, or (four
// characters or more) as it is.
bool Named(const std::string& messages, const std::string& text) {
  if (text.empty()) return false;
  if (messages.find("\"" + text + "\"") != std::string::npos) return true;
  return text.size() >= 4 && messages.find(text) != std::string::npos;
}

// The lines of a console output: a carriage return starts a line as a
// line feed does (a progress line is written over that way).
std::vector<std::string> ConsoleLines(const std::string& console) {
  std::vector<std::string> lines(1);
  for (char ch : console) {
    if (ch == '\n' || ch == '\r') lines.emplace_back();
    else lines.back() += ch;
  }
  return lines;
}

// Whether one line of the console names `text` (as Named reads a message).
bool NamedOnConsole(const std::string& console, const std::string& text) {
  for (const std::string& line : ConsoleLines(console))
    if (Named(line, text)) return true;
  return false;
}

// The fault lines of `faults` that name no text the messages name (with
// `console_line`, no text a line of the console names): a text the
// program said it could not show as asked is no fault.
std::string Unexcused(const std::string& faults, const std::string& messages, bool console_line = false) {
  std::istringstream in(faults);
  std::string out, line;
  while (std::getline(in, line)) {
    bool excused = false;
    for (size_t a = line.find('"'); a != std::string::npos && !excused;) {
      const size_t b = line.find('"', a + 1);
      if (b == std::string::npos) break;
      const std::string text = line.substr(a + 1, b - a - 1);
      excused = console_line ? NamedOnConsole(messages, text) : Named(messages, text);
      a = line.find('"', b + 1);
    }
    if (!excused) out += line + "\n";
  }
  return out;
}

// Every label of one screen logged as drawn in a box without width or
// without height although its text holds two letters or digits (which
// stand apart one way and rise the other at any angle): a text squeezed
// flat against the picture's edge, not drawn whole.
std::string FlatLabels(const LoggedScreen& s) {
  std::string out;
  for (const LoggedLabel& l : s.labels) {
    const auto signs = std::count_if(l.text.begin(), l.text.end(), [](char ch) { return std::isalnum((unsigned char)ch) != 0; });
    if (signs >= 2 && (l.x1 - l.x0 < 0.5 || l.y1 - l.y0 < 0.5)) {
      std::ostringstream line;
      line << s.name << ": \"" << l.text << "\" is logged in a box of no width or height (" << l.x0 << ", " << l.y0
           << ") - (" << l.x1 << ", " << l.y1 << ")\n";
      out += line.str();
    }
  }
  return out;
}

// Why the text `text` asked for is not on screen `s` whole and legible
// (empty when a label of that text is): not there at all, or only cut,
// covered, drawn over another, off the picture, flat or too small.
std::string AskedTextFault(const LoggedScreen& s, const std::string& text) {
  auto hidden = [&](const LoggedLabel& l) {
    return std::any_of(s.hidden.begin(), s.hidden.end(), [&](const LoggedLabel& h) {
      return h.text == l.text && h.x0 == l.x0 && h.y0 == l.y0 && h.x1 == l.x1 && h.y1 == l.y1;
    });
  };
  std::string why;
  for (const LoggedLabel& l : s.labels) {
    if (l.text != text) continue;
    if (hidden(l)) why = "cut, covered or drawn over another";
    else if (l.x0 < -0.5 || l.y0 < -0.5 || l.x1 > l.max_x + 0.5 || l.y1 > l.max_y + 0.5) why = "partly off the picture";
    else if (l.x1 - l.x0 < 0.5 || l.y1 - l.y0 < 0.5) why = "in a box of no width or height";
    else if (l.cap < kLegibleCap) why = "under the legible size";
    else return "";
  }
  if (why.empty()) {
    const bool any = std::any_of(s.hidden.begin(), s.hidden.end(), [&](const LoggedLabel& h) { return h.text == text; });
    return s.name + ": \"" + text + "\" is not shown" + (any ? " whole (only cut, covered or drawn over)" : "") + "\n";
  }
  return s.name + ": \"" + text + "\" is not drawn whole and legible: only " + why + "\n";
}

// Every fault of the pictures in a label log: texts over texts, frames,
// tick marks or data areas, off the picture, cut, covered or flat, under
// the legible size; less what the messages name.  Every text asked for
// must be on each picture whole and legible, or named on a line of the
// console.  Screens that list no label at all (a screenshot of a page
// copied to the screen) are passed over; at least one picture must be
// there.
//
// Each point of a label (a stroke shorter than two pixels) must light its
// pixel in the screenshot of its screen, which differs from `background`
// there: a screen logged under its screenshot's name is read from that
// picture; with `next_shot` a page or screen logged as it closes is read
// from the screenshot logged next (the same pixels, shown).
std::string PictureFaults(const std::string& log, const std::vector<std::string>& asked, const std::string& messages,
                          const std::string& console, const std::array<int, 3>& background, bool next_shot) {
  const std::vector<LoggedScreen> screens = ParseLabelLog(log);
  auto png = [](const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0; };
  std::string faults;
  size_t pictures = 0;
  for (size_t k = 0; k < screens.size(); ++k) {
    const LoggedScreen& s = screens[k];
    if (s.labels.empty() && s.hidden.empty()) continue;
    ++pictures;
    std::string found =
        LabelFaults(s) + CrowdedLabels(s) + ShapeFaults(s) + SmallLabels(s, kLegibleCap) + FlatLabels(s);
    const std::string shot = png(s.name) ? s.name : next_shot && k + 1 < screens.size() && png(screens[k + 1].name)
                                                        ? screens[k + 1].name
                                                        : "";
    if (!shot.empty()) {
      const RgbPicture pic = ReadPngPicture(shot);
      if (!pic.ok) found += s.name + ": its picture " + shot + " cannot be read\n";
      else found += UnlitPoints(s, pic, background);
    }
    faults += Unexcused(found, messages);
    for (const std::string& text : asked) {
      const std::string missing = AskedTextFault(s, text);
      if (!missing.empty() && !NamedOnConsole(console, text)) faults += missing;
    }
  }
  if (screens.empty()) {
    faults += "no picture was logged\n";
  } else if (pictures == 0) {
    // Pictures without a single text (a viewport over the whole page has
    // no room for any): every text asked for must then be named.
    for (const std::string& text : asked)
      if (!NamedOnConsole(console, text)) faults += screens[0].name + ": \"" + text + "\" is neither shown nor named\n";
  }
  return faults;
}

// Runs `program` headless in `dir` with `keys`, every screen it shows
// saved as a picture and its labels logged, and gives the faults of its
// pictures (PictureFaults with `background` and `next_shot`) (and its exit status when not 0), its messages (its console
// output and `log_file` of `dir`, when given) and its label log.
struct ProgramRun {
  std::string faults, messages, console, label_log;
  int status = 0;
};
ProgramRun RunForPictures(const std::string& program, const std::vector<std::string>& args, const TempDir& dir,
                          const std::string& keys, const std::vector<std::string>& asked,
                          const std::array<int, 3>& background, bool next_shot, const std::string& log_file = "") {
  const RunResult run = RunProgram(program, args, dir.path, keys,
                                   {"GPR_HEADLESS=1", "GPR_SCREENSHOT=" + dir.File("shot"),
                                    "GPR_LABEL_LOG=" + dir.File("labels.log")});
  ProgramRun r;
  r.status = run.status;
  if (run.status != 0) r.faults += program + " ended with status " + std::to_string(run.status) + "\n";
  r.console = run.out + run.err;
  r.messages = r.console;
  if (!log_file.empty() && std::filesystem::exists(dir.File(log_file))) r.messages += ReadFileText(dir.File(log_file));
  if (std::filesystem::exists(dir.File("labels.log"))) r.label_log = ReadFileText(dir.File("labels.log"));
  r.faults += PictureFaults(r.label_log, asked, r.messages, r.console, background, next_shot);
  return r;
}

// With GPR_LAYOUT_KEEP=FOLDER a case that found faults leaves its folder
// (inputs, command files, pictures, label log) as FOLDER/`name`.
void KeepIfAsked(const TempDir& dir, const std::string& faults, const std::string& name) {
  const char* keep = std::getenv("GPR_LAYOUT_KEEP");
  if (keep == nullptr || *keep == '\0' || faults.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(keep, ignored);
  std::filesystem::copy(dir.path, std::string(keep) + "/" + name,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        ignored);
}

// The processors this test may use (taskset and the like narrow them).
unsigned Processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return unsigned(std::max(1, CPU_COUNT(&set)));
}

// Runs `work(i)` for every i of `which`, a few at a time (each runs child
// processes, which wait for their pipes as much as they compute).
template <class Work>
void RunAll(const std::vector<int>& which, Work work) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  // One at a time under the sanitizers: a child forked while another
  // thread holds the sanitizer allocator's lock can hang before its exec.
  const unsigned n = kSanitized ? 1u : std::min<unsigned>(Processors() + 1, unsigned(std::max<size_t>(which.size(), 1)));
  for (unsigned t = 0; t < n; ++t)
    threads.emplace_back([&] {
      for (size_t k; (k = next++) < which.size();) work(which[k]);
    });
  for (std::thread& t : threads) t.join();
}

// The case numbers of the current suite's tests that this run runs (named
// "CaseNNN"), so that a filtered run draws only those.
std::vector<int> CasesToRun() {
  std::vector<int> cases;
  const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
  for (int i = 0; suite != nullptr && i < suite->total_test_count(); ++i) {
    const testing::TestInfo* t = suite->GetTestInfo(i);
    const std::string name = t->name();
    const size_t at = name.rfind("Case");
    if (t->should_run() && at != std::string::npos) cases.push_back(std::atoi(name.c_str() + at + 4));
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<int>& i) {
  char name[16];
  std::snprintf(name, sizeof name, "Case%03d", i.param);
  return name;
}

// What one case found: its description (seed, number, settings) and its
// faults.
struct CaseResult {
  std::string description;
  std::string faults;
};

// Runs every case of the current suite that this run runs, a few at a
// time, into `results` by case number.
void RunCases(CaseResult (*run)(uint64_t seed, int index), std::map<int, CaseResult>& results) {
  results.clear();
  const uint64_t seed = LayoutSeed();
  const std::vector<int> cases = CasesToRun();
  std::vector<CaseResult> found(cases.size());
  std::map<int, size_t> slot;
  for (size_t i = 0; i < cases.size(); ++i) slot[cases[i]] = i;
  RunAll(cases, [&](int index) { found[slot.at(index)] = run(seed, index); });
  for (size_t i = 0; i < cases.size(); ++i) results[cases[i]] = found[i];
}

// Cases of the default seed whose faults are known and not mended yet (the
// testing notes in docs/testing.md list them under "Known faults"): each must still show faults, so
// that a case that comes clean is taken off the list, and they are printed
// with the word "known"; every other case must be clean.
const std::map<std::string, std::set<int>> kKnownFaultyCases = {
};

bool KnownFaulty(int index) {
  if (LayoutSeed() != kDefaultSeed) return false;
  const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
  std::string name = suite != nullptr ? suite->name() : "";
  name = name.substr(name.rfind('/') + 1);
  const auto known = kKnownFaultyCases.find(name);
  return known != kKnownFaultyCases.end() && known->second.count(index) > 0;
}

// The case's faults, with its description, when it has any.
void ExpectClean(const std::map<int, CaseResult>& results, int index) {
  const auto r = results.find(index);
  ASSERT_NE(r, results.end()) << "case " << index << " was not run";
  if (KnownFaulty(index)) {
    EXPECT_FALSE(r->second.faults.empty()) << r->second.description
                                           << "\nThis case is clean now: take it off kKnownFaultyCases.";
    if (!r->second.faults.empty())
      std::printf("known faults of %s\n%s\n", r->second.description.c_str(), r->second.faults.c_str());
    return;
  }
  EXPECT_TRUE(r->second.faults.empty()) << r->second.description << "\n" << r->second.faults;
}

// The cases of one program: drawn and run when the suite starts, each
// test then reads its own case's faults.
template <CaseResult (*RunCase)(uint64_t seed, int index)>
class GeneratedCases : public testing::TestWithParam<int> {
 public:
  static void SetUpTestSuite() { RunCases(RunCase, results_); }
  static inline std::map<int, CaseResult> results_;
};

// ---------------------------------------------------------------------
// RADSCOPE pages

struct PageCase {
  std::string summary;                    // one line
  std::vector<std::string> surveygen;     // arguments of the input line
  std::vector<std::string> command_files; // V1.CMD, V2.CMD, ...
  std::vector<std::string> asked;         // the stroke texts asked for
  std::vector<std::array<double, 4>> viewports;
  std::vector<std::string> caption;       // the caption's lines
  std::string pagenum;
  std::vector<std::string> titles;        // each viewport's title, or empty
  bool refused = false;                   // a viewport reaches beyond the page
  bool portrait = false;
};

// Where the pages of a case lie in the keyword space: the ordinary pages,
// or viewports on, a few hundredths inside and beyond the page's edges,
// full-page, full-width and overlapping viewports, long captions at large
// sizes and dense ticks.
enum class PageSpace { kOrdinary, kEdges };

// One side's axis: none, ticks, or ticks and numbers (inwards at times),
// with a title at times and now and then a range of its own.
// Ticks asked where none can be drawn: a range of its own with ticks that
// start past its end, or an interval (given, or the whole range of a
// million for one tick) too long to write as a number.
std::string TicksOutsideTheRange(Rng& rng, const std::string& p) {
  switch (rng.Int(0, 2)) {
    case 0: return p + "min = 0\n" + p + "max = 1000\n" + p + "tick_start = 2000\n" + p + "tick_int = 250\n";
    case 1: return p + "min = 155.62\n" + p + "max = 1000155.623\n" + p + "tick_int = 5000000\n";
    default: return p + "min = 155.62\n" + p + "max = 1000155.623\n" + p + "tick_num = 1\n";
  }
}

std::string GenerateAxis(Rng& rng, Rng& extra, const std::string& p, const std::string& tag,
                         std::vector<std::string>& asked, std::string& sides, PageSpace space) {
  std::string text;
  const double kind = rng.Real(0, 1);
  // A side with ticks draws none in one case of ten (drawn from the
  // case's extra stream, so that the other pages stay as they were).
  const bool outside = kind >= 0.35 && extra.Chance(0.1);
  if (kind >= 0.35) {
    text += p + "tick_show = " + (rng.Chance(0.15) ? "-1" : "\"TRUE\"") + "\n";
    if (kind >= 0.5) text += p + "tick_ano = \"TRUE\"\n";
    sides += kind >= 0.5 ? p.substr(0, 1) : "-";
    if (outside) sides += "0";
    // Dense ticks: many more intervals than the axis has room to number.
    if (space == PageSpace::kEdges && rng.Chance(0.5)) text += p + "tick_num = " + std::to_string(rng.Int(20, 200)) + "\n";
  }
  if (rng.Chance(0.2)) {
    static const std::vector<std::array<const char*, 2>> kRanges = {
        {"0", "1000"}, {"1000", "5000"}, {"-2.5", "2.5"}, {"0", "0.05"}, {"120", "-40"}};
    const auto& r = rng.Pick(kRanges);
    text += p + "min = " + r[0] + "\n" + p + "max = " + r[1] + "\n";
  }
  if (outside) text += TicksOutsideTheRange(extra, p);
  if (rng.Chance(0.15)) text += p + "ano_size = " + Num(rng.Real(0.5, 1.3)) + "\n";
  if (rng.Chance(0.5)) {
    const std::string title = Words(rng, tag, std::max(TitleLength(rng), 3));
    text += p + "title = \"" + title + "\"\n";
    if (rng.Chance(0.15)) text += p + "title_size = " + Num(rng.Real(0.6, 1.6)) + "\n";
    asked.push_back(title);
  }
  return text;
}

// Viewports as vx1 vx2 vy1 vy2 on a page `width` units wide: one, or
// several stacked, side by side or in a grid, between random margins (a
// bottom one as low as 4) with touching, tight or wide gaps.
// `across_gap`, when not negative, is the gap between viewports side by
// side in place of the one drawn.
std::vector<std::array<double, 4>> LayViewports(Rng& rng, int n, double width, double left, double right, double bottom,
                                                double top, std::string& how, int decimals = 1,
                                                double across_gap = -1);

// `extra` (the case's stream of its own) sets viewports side by side 0.5 to
// 3 units apart in one case of four: the numbers of one viewport's right
// axis stand by those of the next one's left axis.
//
// `layered` (another stream of its own) lays the second of several
// viewports in one case of five over the first instead: inside it
// (nested), or over a part of it (overlapping), its texts among the first
// one's frame, data and texts.
std::vector<std::array<double, 4>> GenerateViewports(Rng& rng, Rng& extra, Rng& layered, int n, double width,
                                                     std::string& how) {
  const double left = rng.Real(3, 22), right = rng.Real(1, 14);
  const double bottom = rng.Chance(0.25) ? 4 : rng.Real(4, 20), top = rng.Real(2, 16);
  const double across_gap = extra.Chance(0.25) ? extra.Real(0.5, 3) : -1;
  std::vector<std::array<double, 4>> v = LayViewports(rng, n, width, left, right, bottom, top, how, 1, across_gap);
  if (n < 2 || !layered.Chance(0.2)) return v;
  const std::array<double, 4> outer = v[0];
  const double w = outer[1] - outer[0], h = outer[3] - outer[2];
  auto round1 = [](double x) { return std::round(x * 10) / 10; };
  if (layered.Chance(0.5)) {
    // Inside the first, a fifth to a third in from each side; in one case
    // of two its top up to 3 units under the first one's, its texts among
    // those of the first one's top.
    const double fx = layered.Real(0.2, 0.34), fy = layered.Real(0.2, 0.34);
    const double top = layered.Chance(0.5) ? outer[3] - layered.Real(0, 3) : outer[3] - fy * h;
    v[1] = {round1(outer[0] + fx * w), round1(outer[1] - fx * w), round1(outer[2] + fy * h), round1(top)};
    how += ", the second nested in the first";
  } else {
    // Moved over the first by a third to two thirds of its size, on the page.
    const double dx = layered.Real(0.33, 0.67) * w, dy = layered.Real(0.33, 0.67) * h;
    const double x1 = std::min(outer[0] + dx, width - 1 - w), y1 = std::max(outer[2] - dy, 1.0);
    v[1] = {round1(x1), round1(x1 + w), round1(y1), round1(y1 + h)};
    how += ", the second overlapping the first";
  }
  return v;
}

// `n` viewports stacked, side by side or in a grid between the margins
// given, with touching, tight or wide gaps; their limits rounded to
// `decimals` places.
std::vector<std::array<double, 4>> LayViewports(Rng& rng, int n, double width, double left, double right, double bottom,
                                                double top, std::string& how, int decimals, double across_gap) {
  auto gap = [&] {
    const double p = rng.Real(0, 1);
    return p < 0.2 ? 0.0 : p < 0.55 ? rng.Real(0.5, 6.5) : rng.Real(7, 20);
  };
  int cols = 1, rows = 1;
  if (n > 1) {
    const double p = rng.Real(0, 1);
    if (p < 0.4) rows = n, how = "stacked";
    else if (p < 0.7) cols = n, how = "side by side";
    else cols = 2, rows = (n + 1) / 2, how = "grid";
  } else {
    how = "one";
  }
  double gx = gap(), gy = gap();
  if (across_gap >= 0) gx = across_gap;
  const double aw = width - left - right, ah = 100 - bottom - top;
  if (cols > 1 && (aw - gx * (cols - 1)) / cols < 8) gx = std::max(0.0, (aw - 8 * cols) / (cols - 1));
  if (rows > 1 && (ah - gy * (rows - 1)) / rows < 8) gy = std::max(0.0, (ah - 8 * rows) / (rows - 1));
  const double w = (aw - gx * (cols - 1)) / cols, h = (ah - gy * (rows - 1)) / rows;
  how += ", gaps " + Num(gx) + " x " + Num(gy);
  std::vector<std::array<double, 4>> v;
  for (int i = 0; i < n; ++i) {
    const int c = i % cols, r = i / cols;  // rows from the top
    const double x1 = left + c * (w + gx), y2 = 100 - top - r * (h + gy);
    const double unit = decimals == 1 ? 10 : 100;
    v.push_back({std::round(x1 * unit) / unit, std::round((x1 + w) * unit) / unit, std::round((y2 - h) * unit) / unit,
                 std::round(y2 * unit) / unit});
  }
  return v;
}

// A value of up to two decimals (a limit a few hundredths inside an edge).
std::string Num2(double v) {
  std::ostringstream s;
  s << std::round(v * 100) / 100;
  return s.str();
}

// Viewports at the page's edges on a page `width` units wide (133.33 a
// landscape page, 75 a portrait one): one filling the page; one to four
// as wide as the page; one to four whose outer sides lie on an edge or a
// few hundredths inside it; two to four overlapping; or one reaching
// beyond the top or right edge (a limit the run refuses; a portrait
// page's right limit is brought back to 75 instead).
std::vector<std::array<double, 4>> GenerateEdgeViewports(Rng& rng, int& n, double width, bool portrait, std::string& how,
                                                         bool& refused) {
  auto at_left = [&] { return rng.Pick(std::vector<double>{0, 0, 0.01, 0.02, 0.05}); };
  auto at_bottom = [&] { return rng.Pick(std::vector<double>{0, 0, 0.01, 0.02, 0.05, 0.2}); };
  // Margins from the right and top edges (the page's width itself, or a
  // few hundredths inside; 133.3 is the width as a user writes it).
  const double w2 = std::round(width * 100) / 100;
  auto at_right = [&] { return w2 - rng.Pick(std::vector<double>{0, 0, 0.01, 0.03, 0.05}); };
  auto at_top = [&] { return 100 - rng.Pick(std::vector<double>{0, 0, 0.01, 0.02, 0.05}); };
  const double kind = rng.Real(0, 1);
  refused = false;
  if (kind < 0.15) {
    n = 1;
    how = "filling the page";
    const double x2 = !portrait && rng.Chance(0.3) ? 133.3 : at_right();
    return {{at_left(), x2, at_bottom(), at_top()}};
  }
  if (kind < 0.4) {
    const double x1 = at_left(), x2 = !portrait && rng.Chance(0.3) ? 133.3 : at_right();
    const double bottom = rng.Chance(0.5) ? at_bottom() : rng.Real(3, 15), top = rng.Chance(0.5) ? 100 - at_top() : rng.Real(2, 12);
    // Stacked, touching or apart.
    double gy = rng.Chance(0.3) ? 0 : rng.Real(0.5, 10);
    const double ah = 100 - bottom - top;
    if (n > 1 && (ah - gy * (n - 1)) / n < 8) gy = std::max(0.0, (ah - 8 * n) / (n - 1));
    const double h = (ah - gy * (n - 1)) / n;
    std::vector<std::array<double, 4>> out;
    for (int i = 0; i < n; ++i) {
      const double y2 = 100 - top - i * (h + gy);
      out.push_back({x1, x2, std::round((y2 - h) * 100) / 100, std::round(y2 * 100) / 100});
    }
    how = "as wide as the page, stacked, gap " + Num2(gy);
    return out;
  }
  if (kind < 0.75) {
    const double left = rng.Chance(0.6) ? at_left() : rng.Real(3, 22), right = rng.Chance(0.6) ? width - at_right() : rng.Real(1, 14);
    const double bottom = rng.Chance(0.6) ? at_bottom() : rng.Real(4, 20), top = rng.Chance(0.6) ? 100 - at_top() : rng.Real(2, 16);
    auto v = LayViewports(rng, n, width, left, right, bottom, top, how, 2);
    how = "on the edges, " + how;
    return v;
  }
  if (kind < 0.9) {
    n = std::max(n, 2);
    how = "overlapping";
    std::vector<std::array<double, 4>> v;
    // Every one holds the page's middle.
    for (int i = 0; i < n; ++i)
      v.push_back({std::round(rng.Real(0.02, 0.45) * width * 10) / 10, std::round(rng.Real(0.55, 0.98) * width * 10) / 10,
                   std::round(rng.Real(2, 45) * 10) / 10, std::round(rng.Real(55, 98) * 10) / 10});
    return v;
  }
  n = 1;
  std::array<double, 4> v = {at_left(), std::round(rng.Real(0.5, 0.95) * width * 10) / 10, at_bottom(),
                             std::round(rng.Real(60, 95) * 10) / 10};
  if (rng.Chance(0.5)) {
    v[3] = std::round(rng.Real(100.01, 104) * 100) / 100;
    how = "beyond the top edge";
    refused = true;
  } else {
    v[1] = std::round((width + rng.Real(0.01, 4)) * 100) / 100;
    how = "beyond the right edge";
    refused = !portrait;
  }
  return {v};
}

PageCase GeneratePage(uint64_t seed, int index, PageSpace space) {
  const bool edges = space == PageSpace::kEdges;
  Rng rng(seed, uint64_t(index) + (edges ? 5001 : 1));
  // What the pages came to draw later (axes whose ticks all fall outside
  // their range, viewports side by side at small gaps) is drawn from a
  // stream of its own, so that the rest of each page stays as it was.
  Rng extra(seed, uint64_t(index) + (edges ? 15001 : 10001));
  Rng layered(seed, uint64_t(index) + 20001);
  PageCase c;
  std::ostringstream summary;
  // The input line.
  static const std::vector<std::string> kInputs = {"16-bit DZT", "32-bit DZT", "DT1"};
  const std::string input = rng.Pick(kInputs);
  const std::string traces = std::to_string(rng.Int(40, 240)), samples = rng.Chance(0.5) ? "128" : "256";
  std::string data = "LINE.DZT";
  c.surveygen = {"--traces=" + traces, "--samples=" + samples, "--seed=" + std::to_string(index + 1)};
  if (input == "32-bit DZT") {
    c.surveygen.insert(c.surveygen.end(), {"--bits=32", "--recent", "--amplitude=2000000"});
  } else if (input == "DT1") {
    c.surveygen.push_back("--format=dt1");
    data = "LINE.DT1";
  }
  c.surveygen.push_back(data);
  // The page.
  static const std::vector<int> kModes = {257, 259, 261, 18};
  const int mode = rng.Pick(kModes);
  const bool portrait = rng.Chance(0.4);
  c.portrait = portrait;
  static const std::vector<std::string> kKinds = {"letter", "11x17", "plotter"};
  const std::string kind = rng.Pick(kKinds);
  static const std::vector<std::string> kOutputs = {"EPS and PCX", "EPS", "PCX", "screen"};
  const std::string output = rng.Pick(kOutputs);
  int n = rng.Int(1, 4);
  const double width = portrait ? 75 : 100.0 * 4 / 3;
  std::string how;
  c.viewports = edges ? GenerateEdgeViewports(rng, n, width, portrait, how, c.refused) : GenerateViewports(rng, extra, layered, n, width, how);
  // The limits as written; on a portrait page a right limit past 75 is
  // brought back to 75.
  const std::vector<std::array<double, 4>> viewports = c.viewports;
  for (auto& v : c.viewports) v[1] = portrait ? std::min(v[1], 75.0) : v[1];
  auto limit = [&](double v) { return edges ? Num2(v) : Num(v); };
  summary << input << " of " << traces << " traces, mode " << mode << ", " << kind << " "
          << (portrait ? "portrait" : "landscape") << ", " << output << ", " << n << " viewport(s) " << how << ":";

  std::string page;
  page += "video_mode = " + std::to_string(mode) + "\n";
  page += std::string("portrait = \"") + (portrait ? "TRUE" : "FALSE") + "\"\n";
  double paper_w = 8.5, paper_h = 11;
  if (kind == "11x17") {
    page += "use_11x17 = \"TRUE\"\n";
    paper_w = 11, paper_h = 17;
  } else if (kind == "plotter") {
    const double x = rng.Real(8, 36), y = x * rng.Real(0.6, 1), xo = rng.Real(0.2, 1), yo = rng.Real(0.2, 1);
    page += "use_designjet750 = \"TRUE\"\nhp_x = " + Num(x) + "\nhp_y = " + Num(y) + "\nhp_xoff = " + Num(xo) +
            "\nhp_yoff = " + Num(yo) + "\n";
    paper_w = y + 2 * yo, paper_h = x + 2 * xo;
  }
  if (output != "screen" && output != "PCX") page += "eps_outfilename = \"PAGE.EPS\"\n";
  if (output != "screen" && output != "EPS") page += "pcx_outfilename = \"PAGE.PCX\"\n";
  // A caption of 0 to 3 lines at 8 to 24 points and a page number at any
  // edge (positions in inches on the paper); at the edges 1 to 3 long
  // lines at 14 to 24 points, anywhere across the paper's longer side.
  const int lines = rng.Int(edges ? 1 : 0, 3);
  if (lines > 0) {
    page += "caption = ";
    for (int i = 0; i < lines; ++i) {
      c.caption.push_back(Words(rng, "Caption " + std::to_string(i + 1), edges ? rng.Int(61, 99) : rng.Int(10, 70)));
      page += "\"" + c.caption.back() + "\"\n";
    }
    page += "caption_font_size = " + std::to_string(edges ? rng.Int(14, 24) : rng.Int(8, 24)) + "\n";
    page += "caption_left_edge = " + Num(rng.Real(0.2, edges ? std::max(paper_w, paper_h) * 0.9 : paper_w * 0.6)) + "\n";
    page += "caption_bottom_edge = " + Num(rng.Real(0.2, paper_h * (edges ? 0.9 : 0.5))) + "\n";
    if (rng.Chance(0.25)) page += "caption_long_edge = \"TRUE\"\n";
  }
  if (rng.Chance(edges ? 0.8 : 0.7)) {
    c.pagenum = "Page " + std::to_string(rng.Int(1, 120));
    page += "pagenum = \"" + c.pagenum + "\"\n";
    page += "pagenum_font_size = " + std::to_string(edges ? rng.Int(14, 24) : rng.Int(8, 24)) + "\n";
    const double along = rng.Real(0.1, 0.9);
    double px = along * paper_w, py = along * paper_h;
    switch (rng.Int(0, 3)) {
      case 0: px = rng.Real(0.1, 0.8); break;
      case 1: px = paper_w - rng.Real(0.5, 1.2); break;
      case 2: py = rng.Real(0.1, 0.8); break;
      default: py = paper_h - rng.Real(0.3, 1); break;
    }
    page += "pagenum_left_edge = " + Num(px) + "\npagenum_bottom_edge = " + Num(py) + "\n";
  }

  for (int i = 0; i < n; ++i) {
    const auto& v = viewports[size_t(i)];
    const std::string id = std::to_string(i + 1);
    std::string cmd = "data_infilename = \"" + data + "\"\ndisplay_none = \"TRUE\"\nbatch = \"TRUE\"\n";
    if (i == 0) cmd += page;
    cmd += "vx1 = " + limit(v[0]) + "\nvx2 = " + limit(v[1]) + "\nvy1 = " + limit(v[2]) + "\nvy2 = " + limit(v[3]) + "\n";
    std::string sides;
    for (const char* side : {"l", "r", "t", "b"})
      cmd += GenerateAxis(rng, extra, std::string(side) + "axis_", std::string(1, char(std::toupper(*side))) + id, c.asked, sides,
                          space);
    const int title_length = TitleLength(rng);
    c.titles.emplace_back();
    if (title_length > 0) {
      const std::string title = Words(rng, "V" + id, title_length);
      cmd += "title = \"" + title + "\"\n";
      c.asked.push_back(title);
      c.titles.back() = title;
    }
    if (i + 1 < n) cmd += "next_cmd_filename = \"V" + std::to_string(i + 2) + ".CMD\"\n";
    c.command_files.push_back(cmd);
    summary << " [" << limit(v[0]) << " " << limit(v[1]) << " " << limit(v[2]) << " " << limit(v[3]) << " axes "
            << (sides.empty() ? "none" : sides) << "]";
  }
  c.summary = summary.str();
  return c;
}

// The EPS page's own texts (caption lines and page number): each one asked
// for printed, and on the paper each glyph inside the BoundingBox, clear of
// every viewport, of every label, frame, tick mark and data area of the
// screen the page was drawn with and of the other texts' glyphs, as Ghostscript sets them (without
// Ghostscript only the first).
std::string EpsFaults(const TempDir& dir, const PageCase& c, const std::string& label_log) {
  const std::string eps = ReadFileText(dir.File("PAGE.EPS"));
  std::string faults;
  // The caption is one text: a fault of a later line names the first too,
  // so that a message naming the caption by its first line covers it.
  auto text = [&](const std::string& t) {
    const bool later_line = std::find(c.caption.begin() + (c.caption.empty() ? 0 : 1), c.caption.end(), t) != c.caption.end();
    return "\"" + t + "\"" + (later_line ? " (of the caption \"" + c.caption.front() + "\")" : "");
  };
  std::vector<std::string> texts = c.caption;
  if (!c.pagenum.empty()) texts.push_back(c.pagenum);
  for (const std::string& t : texts)
    if (eps.find("(" + t + ") show") == std::string::npos) faults += "EPS: " + text(t) + " is not printed\n";
  if (!std::filesystem::exists("/usr/bin/gs")) return faults;
  EpsRaster raster;
  const size_t stated_at = eps.find("%%BoundingBox:");
  if (!ReadEpsRaster(eps, raster) || stated_at == std::string::npos)
    return faults + "EPS: the file does not say where its raster and its box lie\n";
  PaperBox box{};
  std::istringstream(eps.substr(stated_at + 14)) >> box.x0 >> box.y0 >> box.x1 >> box.y1;
  std::string error;
  const std::vector<ShownText> shown = ShownTexts(dir.path, eps, error);
  if (!error.empty()) return faults + "EPS: " + error + "\n";
  // What the texts keep clear of, in points on the paper: each viewport's
  // frame and the pixels each label of the screen lights.
  const double max_y = raster.rows - 1;
  auto paper = [&](double ax, double ay, double bx, double by) {
    double x0, y0, x1, y1;
    raster.ToPaper(ax, ay, x0, y0);
    raster.ToPaper(bx, by, x1, y1);
    return PaperBox{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  };
  std::vector<std::pair<std::string, PaperBox>> others;
  std::vector<PaperLabel> labels;
  for (size_t v = 0; v < c.viewports.size(); ++v) {
    const auto& p = c.viewports[v];
    others.emplace_back("viewport " + std::to_string(v + 1),
                        paper(p[0] * max_y / 100, p[2] * max_y / 100, p[1] * max_y / 100 + 1, p[3] * max_y / 100 + 1));
  }
  for (const LoggedScreen& s : ParseLabelLog(label_log)) {
    if (s.name != "screen") continue;
    for (const PaperLabel& l : PaperLabels(s, raster)) {
      others.emplace_back(l.name, l.box);
      labels.push_back(l);
    }
    // Tick marks (and the frames and data areas again, as PLOTKIT kept them).
    for (const LoggedShape& sh : s.shapes)
      others.emplace_back("a " + sh.kind + " shape", paper(std::floor(sh.x0), std::floor(sh.y0), std::floor(sh.x1) + 1,
                                                          std::floor(sh.y1) + 1));
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    const ShownText& t = shown[i];
    std::vector<std::string> met;
    auto note = [&](const std::string& what) {
      if (std::find(met.begin(), met.end(), what) == met.end()) met.push_back(what);
    };
    for (const auto& [ch, g] : t.glyphs) {
      if (g.x0 < box.x0 - 0.5 || g.y0 < box.y0 - 0.5 || g.x1 > box.x1 + 0.5 || g.y1 > box.y1 + 0.5)
        note("the BoundingBox's edge");
      // A point clear of the ink the log gives (the labels' and shapes'
      // pixels); not over a viewport, which the limits place within a
      // fraction of a pixel.
      const PaperBox near{g.x0 - 0.99, g.y0 - 0.99, g.x1 + 0.99, g.y1 + 0.99};
      for (size_t k = 0; k < others.size(); ++k)
        if ((k < c.viewports.size() ? g : near).Meets(others[k].second)) note(others[k].first);
      for (size_t j = 0; j < shown.size(); ++j)
        for (const auto& other : shown[j].glyphs)
          if (j != i && g.Meets(other.second)) note("\"" + shown[j].text + "\"");
    }
    // A label of its direction on its line half a character's width of
    // the smaller away.
    for (const std::string& name : LabelsCrowdingText(t, labels)) note(name + " on its line");
    for (const std::string& m : met) faults += "EPS: " + text(t.text) + " meets " + m + "\n";
  }
  return faults;
}

// The frame of each viewport on a screen or page: the logged frame nearest
// to where its limits put it (a viewport unit is a hundredth of the
// height); none when fewer frames than viewports are logged.
std::vector<LoggedShape> ViewportFrames(const LoggedScreen& s, const std::vector<std::array<double, 4>>& viewports) {
  std::vector<LoggedShape> frames;
  for (const LoggedShape& sh : s.shapes)
    if (sh.kind == "frame") frames.push_back(sh);
  if (frames.size() < viewports.size()) return {};
  std::vector<LoggedShape> out;
  for (const auto& v : viewports) {
    const double k = frames.front().max_y / 100.0;
    auto off = [&](const LoggedShape& f) {
      return std::fabs(f.x0 - v[0] * k) + std::fabs(f.x1 - v[1] * k) + std::fabs(f.y0 - v[2] * k) + std::fabs(f.y1 - v[3] * k);
    };
    out.push_back(*std::min_element(frames.begin(), frames.end(),
                                    [&](const LoggedShape& a, const LoggedShape& b) { return off(a) < off(b); }));
  }
  return out;
}

// Every viewport title of the label log that does not lie beside its own
// viewport: below its frame's top, off to the side of its frame at the
// height of another viewport's frame (beside that one), or with another viewport's frame wholly
// between it and its own frame, under it (a title that moved up past the
// viewport above).
std::string TitlePlaceFaults(const std::string& label_log, const PageCase& c) {
  std::string faults;
  for (const LoggedScreen& s : ParseLabelLog(label_log)) {
    const std::vector<LoggedShape> frames = ViewportFrames(s, c.viewports);
    if (frames.empty()) continue;
    for (size_t i = 0; i < c.titles.size() && i < frames.size(); ++i) {
      const LoggedShape& own = frames[i];
      for (const LoggedLabel& l : s.labels) {
        if (c.titles[i].empty() || l.text != c.titles[i]) continue;
        std::ostringstream at;
        at << s.name << ": the title \"" << l.text << "\" of viewport " << i + 1 << " (" << l.x0 << ", " << l.y0 << ") - ("
           << l.x1 << ", " << l.y1 << ")";
        if (l.y0 < own.y1 - 0.5) {
          faults += at.str() + " lies below the top of its frame (" + Num(own.y1) + ")\n";
          continue;
        }
        // Over its own frame (not off to its side), a title may stand at
        // the height of a viewport that overlaps its own.
        const bool over_own = own.x0 < l.x1 - 0.5 && l.x0 < own.x1 - 0.5;
        for (size_t j = 0; j < frames.size(); ++j) {
          const LoggedShape& f = frames[j];
          if (j == i) continue;
          if (!over_own && l.y0 < f.y1 - 0.5 && f.y0 < l.y1 - 0.5) {
            faults += at.str() + " lies beside viewport " + std::to_string(j + 1) + ", at the height of its frame\n";
            break;
          }
          if (f.x0 < l.x1 - 0.5 && l.x0 < f.x1 - 0.5 && f.y0 > own.y1 + 0.5 && f.y1 < l.y0 + 0.5) {
            faults += at.str() + " lies above viewport " + std::to_string(j + 1) + ", whose frame is between it and its own\n";
            break;
          }
        }
      }
    }
  }
  return faults;
}

template <PageSpace space>
std::string DescribePage(uint64_t seed, int index, const PageCase& c) {
  std::ostringstream d;
  d << "RADSCOPE page: seed " << seed << ", case " << index << " (GPR_LAYOUT_SEED=" << seed
    << " programs_layouts --gtest_filter='*" << (space == PageSpace::kEdges ? "RadscopeEdgePages" : "RadscopeGeneratedPages")
    << "*" << CaseName(testing::TestParamInfo<int>(index, 0)) << "')\n  " << c.summary << "\n  surveygen";
  for (const std::string& a : c.surveygen) d << " " << a;
  d << "\n";
  for (size_t i = 0; i < c.command_files.size(); ++i) d << "  V" << i + 1 << ".CMD:\n" << c.command_files[i];
  return d.str();
}

// One page is one layout, whatever pictures a run draws of it (the screen,
// the screen an EPS page is drawn with, the PCX page): a title the console
// names as left out is on none of them, and on a portrait page drawn on a
// wider screen no label lies past the page's right edge (the page is three
// quarters of its height wide).
std::string OnePageFaults(const std::string& label_log, const std::string& console, bool portrait) {
  std::vector<std::string> left_out;
  for (const std::string& line : ConsoleLines(console)) {
    const size_t end = line.find(" left out: ");
    if (end == std::string::npos || line.rfind("Number \"", 0) == 0) continue;
    const size_t open = line.find('"'), close = line.rfind("\" of viewport ", end);
    if (open == std::string::npos || close == std::string::npos || open >= close) continue;
    left_out.push_back(line.substr(open + 1, close - open - 1));
  }
  std::string faults;
  for (const LoggedScreen& s : ParseLabelLog(label_log)) {
    for (const LoggedLabel& l : s.labels) {
      if (std::find(left_out.begin(), left_out.end(), l.text) != left_out.end())
        faults += "picture " + s.name + " shows \"" + l.text + "\", which the console names as left out\n";
      const int columns = int((l.max_y + 1) * 0.75);
      if (portrait && l.x1 > columns + 0.5)
        faults += "\"" + l.text + "\" lies past the portrait page's right edge on picture " + s.name + " (to column " +
                  Num(l.x1) + " of " + std::to_string(columns) + ")\n";
    }
  }
  return faults;
}

template <PageSpace space>
CaseResult RunPage(uint64_t seed, int index) {
  const PageCase c = GeneratePage(seed, index, space);
  CaseResult r{DescribePage<space>(seed, index, c), ""};
  TempDir dir;
  const RunResult gen = RunProgram("surveygen", c.surveygen, dir.path);
  if (gen.status != 0) {
    r.faults = "surveygen failed: " + gen.out + gen.err;
    return r;
  }
  for (size_t i = 0; i < c.command_files.size(); ++i)
    WriteFileText(dir.File("V" + std::to_string(i + 1) + ".CMD"), c.command_files[i]);
  // A page for EPS or PCX is white, a screen-only page black.
  const bool paper = c.command_files[0].find("_outfilename") != std::string::npos;
  const std::array<int, 3> background = paper ? std::array<int, 3>{255, 255, 255} : std::array<int, 3>{0, 0, 0};
  const ProgramRun run = RunForPictures("radscope", {"V1.CMD"}, dir, "", c.asked, background, true, "RADSCOPE.LOG");
  // A viewport beyond the page is refused with a message that says so (and
  // nothing drawn); one on it never is.
  const bool refused = run.console.find("Viewport limits invalid") != std::string::npos ||
                       run.console.find("Viewport beyond the page") != std::string::npos;
  if (c.refused) {
    if (run.console.find("Viewport beyond the page") == std::string::npos || run.status == 0)
      r.faults += "a viewport reaching beyond the page was not refused as beyond the page\n";
  } else {
    if (refused) r.faults += "the viewport limits were refused although every viewport lies on the page\n";
    r.faults += run.faults + TitlePlaceFaults(run.label_log, c) + OnePageFaults(run.label_log, run.console, c.portrait);
    if (std::filesystem::exists(dir.File("PAGE.EPS")))
      r.faults += Unexcused(EpsFaults(dir, c, run.label_log), run.console, true);
  }
  KeepIfAsked(dir, r.faults,
              (space == PageSpace::kEdges ? "radscope-edge-" : "radscope-") + CaseName(testing::TestParamInfo<int>(index, 0)));
  return r;
}

// The criteria themselves, on label logs written by hand after pages the
// programs drew: four viewports stacked on a 1024 x 768 page, frames 76 to
// 920 pixels wide, and the texts around them.
struct CriterionCase {
  std::string name;
  std::string labels;   // label lines of the page (after its frames)
  std::vector<std::string> asked;
  std::string log;      // what RADSCOPE.LOG says
  std::string console;  // what the console says
  std::string fault;    // a piece of the fault expected, or empty for none
};

std::ostream& operator<<(std::ostream& out, const CriterionCase& c) { return out << c.name; }

class LayoutCriteria : public testing::TestWithParam<CriterionCase> {};

TEST_P(LayoutCriteria, FindTheFaultsOfAPageAndNoOthers) {
  const CriterionCase& c = GetParam();
  const std::string frames =
      "shape frame 76.00 567.00 920.00 736.00 1023 767\nshape frame 76.00 398.00 920.00 567.00 1023 767\n"
      "shape frame 76.00 230.00 920.00 398.00 1023 767\nshape frame 76.00 61.00 920.00 230.00 1023 767\n";
  const std::string log = "screen page 4\n" + c.labels + frames;
  PageCase page;
  page.viewports = {{10, 120, 74, 96}, {10, 120, 52, 74}, {10, 120, 30, 52}, {10, 120, 8, 30}};
  page.titles = {"V1 title", "V2 title", "V3 title", "V4 title"};
  const std::string faults =
      PictureFaults(log, c.asked, c.console + c.log, c.console, {0, 0, 0}, false) + TitlePlaceFaults(log, page);
  if (c.fault.empty()) EXPECT_EQ(faults, "");
  else EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
}

const std::string kTitle1 = "444.12 744.62 550.05 762.52 1023 767 17.90 V1 title\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, LayoutCriteria,
    testing::Values(
        CriterionCase{"TitlesAboveTheirFrames", kTitle1 + "444.12 575.00 550.05 590.00 1023 767 14.00 V2 title\n",
                      {"V1 title", "V2 title"}, "", "", ""},
        CriterionCase{"TitleLostWithoutAWord", kTitle1, {"V1 title", "L2 time axis"}, "", "",
                      "\"L2 time axis\" is not shown"},
        CriterionCase{"TitleLeftOutAndNamedOnTheConsole", kTitle1, {"V1 title", "L2 time axis"}, "",
                      "        PLEASE BE PATIENT ...\r          \rLeft axis title \"L2 time axis\" of viewport 2 left out\n", ""},
        CriterionCase{"TitleLeftOutAndNamedInTheLogOnly", kTitle1, {"V1 title", "L2 time axis"},
                      "Left axis title \"L2 time axis\" of viewport 2 left out\n", "", "\"L2 time axis\" is not shown"},
        CriterionCase{"TitleOnlyCutByAClearing",
                      kTitle1 + "5.00 300.00 20.00 380.00 1023 767 9.00 L3 depth\ncut 5.00 300.00 20.00 380.00 1023 767 9.00 L3 depth\n",
                      {"L3 depth"}, "", "", "\"L3 depth\" is not drawn whole and legible: only cut"},
        CriterionCase{"TitleFlatAgainstTheEdge", kTitle1 + "767.58 0.00 869.99 0.00 1023 767 7.50 B4 distance\n",
                      {"B4 distance"}, "", "", "\"B4 distance\" is not drawn whole and legible: only in a box of no width"},
        CriterionCase{"TitleUnderTheLegibleSize", kTitle1 + "300.00 20.00 420.00 25.00 1023 767 5.00 B4 distance\n",
                      {"B4 distance"}, "", "", "\"B4 distance\" is not drawn whole and legible: only under the legible"},
        CriterionCase{"AxisNumberWithNoHeight", kTitle1 + "506.35 0.00 538.27 0.00 1023 767 7.20 130\n", {}, "", "",
                      "\"130\" is logged in a box of no width or height"},
        CriterionCase{"OneDigitIsAStrokeWide", kTitle1 + "30.00 300.00 30.00 308.00 1023 767 8.00 1\n", {}, "", "", ""},
        CriterionCase{"TitleBesideTheViewportAbove", kTitle1 + "31.85 594.61 74.22 601.72 1023 767 7.11 V2 title\n", {}, "",
                      "", "the title \"V2 title\" of viewport 2 (31.85, 594.61) - (74.22, 601.72) lies beside viewport 1"},
        CriterionCase{"TitleAboveTheViewportAbove", "444.12 744.62 550.05 762.52 1023 767 17.90 V3 title\n", {}, "", "",
                      "the title \"V3 title\" of viewport 3 (444.12, 744.62) - (550.05, 762.52) lies above viewport 1"},
        CriterionCase{"TitleInsideItsFrame", "444.12 300.00 550.05 310.00 1023 767 9.00 V3 title\n", {}, "", "",
                      "lies below the top of its frame"},
        CriterionCase{"NumbersTouchingReadAsOne",
                      kTitle1 + "487.89 40.00 516.61 52.00 1023 767 11.53 120\ndir 0.00 11.05\n"
                                "516.61 40.00 545.33 52.00 1023 767 11.53 130\ndir 0.00 11.05\n",
                      {}, "", "", "\"120\" (487.89, 40) - (516.61, 52) and \"130\" (516.61, 40) - (545.33, 52) stand 0 pixels"},
        CriterionCase{"NumbersUnderHalfACharacterApart",
                      kTitle1 + "487.89 40.00 516.61 52.00 1023 767 11.53 120\ndir 0.00 11.05\n"
                                "520.61 41.00 549.33 52.00 1023 767 10.00 130\ndir 0.00 9.60\n",
                      {}, "", "", "stand 4 pixels apart, under the 4.8 that keeps them apart"},
        CriterionCase{"NumbersHalfACharacterApart",
                      kTitle1 + "487.89 40.00 516.61 52.00 1023 767 11.53 120\ndir 0.00 11.05\n"
                                "522.14 40.00 550.86 52.00 1023 767 11.53 130\ndir 0.00 11.05\n",
                      {}, "", "", ""},
        CriterionCase{"NumbersShrunkTogetherAndNamed",
                      kTitle1 + "487.89 40.00 516.61 52.00 1023 767 11.53 120\ndir 0.00 11.05\n"
                                "516.61 40.00 545.33 52.00 1023 767 11.53 130\ndir 0.00 11.05\n",
                      {}, "", "Number \"130\" of the bottom axis of viewport 4 drawn at 90 % of its size\n", ""},
        CriterionCase{"NumbersOfTwoRowsTouching",
                      kTitle1 + "487.89 40.00 516.61 52.00 1023 767 11.53 120\ndir 0.00 11.05\n"
                                "487.89 28.00 516.61 40.00 1023 767 11.53 130\ndir 0.00 11.05\n",
                      {}, "", "", "stand 0 pixels apart, under the 1 that keeps them apart"},
        CriterionCase{"TextsOfTwoRowsUnderAPixelApart",
                      kTitle1 + "487.89 40.00 516.61 52.00 1023 767 11.53 120\ndir 0.00 11.05\n"
                                "450.00 27.50 600.00 39.50 1023 767 11.53 B4 title\ndir 0.00 11.05\n",
                      {}, "", "", "stand 0.5 pixels apart, under the 1 that keeps them apart"},
        CriterionCase{"TextsOfTwoRowsAPixelApart",
                      kTitle1 + "487.89 40.00 516.61 52.00 1023 767 11.53 120\ndir 0.00 11.05\n"
                                "450.00 27.00 600.00 39.00 1023 767 11.53 B4 title\ndir 0.00 11.05\n",
                      {}, "", "", ""},
        CriterionCase{"TextsOfTwoRowsNamedByTheProgram",
                      kTitle1 + "487.89 40.00 516.61 52.00 1023 767 11.53 120\ndir 0.00 11.05\n"
                                "450.00 28.00 600.00 40.00 1023 767 11.53 B4 title\ndir 0.00 11.05\n",
                      {}, "", "Bottom axis title \"B4 title\" of viewport 4 drawn at 90 % of its size\n", ""},
        CriterionCase{"UprightTextsOfNeighbouringColumnsTouching",
                      kTitle1 + "40.00 100.00 52.00 180.00 1023 767 9.00 L4 depth\ndir 90.00 8.64\n"
                                "52.00 90.00 61.00 110.00 1023 767 9.00 25\ndir 90.00 8.64\n",
                      {"L4 depth"}, "", "", "stand 0 pixels apart, under the 1 that keeps them apart"},
        CriterionCase{"NumberOnAFrameLine", kTitle1 + "487.89 48.00 516.61 61.00 1023 767 11.53 120\ndir 0.00 11.05\n", {},
                      "", "", "\"120\" (487.89, 48) - (516.61, 61) stands 0 pixels from the line of a frame"},
        CriterionCase{"NumberUnderAPixelFromAFrameSide",
                      kTitle1 + "60.00 100.00 75.50 112.00 1023 767 11.53 25\ndir 0.00 11.05\n", {}, "", "",
                      "stands 0.5 pixels from the line of a frame (76, 61) - (920, 230)"},
        CriterionCase{"NumberAPixelFromAFrameLine",
                      kTitle1 + "487.89 48.00 516.61 60.00 1023 767 11.53 120\ndir 0.00 11.05\n", {}, "", "", ""},
        CriterionCase{"NumberOnAFrameLineNamed",
                      kTitle1 + "487.89 48.00 516.61 61.00 1023 767 11.53 120\ndir 0.00 11.05\n", {}, "",
                      "Number \"120\" of the bottom axis of viewport 4 drawn at 87 % of its size\n", ""},
        CriterionCase{"TurnedTitleTouchingANumber",
                      kTitle1 + "40.00 100.00 52.00 180.00 1023 767 9.00 L4 depth\ndir 90.00 8.64\n"
                                "52.00 150.00 70.00 159.00 1023 767 9.00 2.5\ndir 0.00 8.64\n",
                      {"L4 depth"}, "", "", "stand 0 pixels apart, under the 1 that keeps them apart"},
        CriterionCase{"TurnedTitleAPixelFromANumber",
                      kTitle1 + "40.00 100.00 52.00 180.00 1023 767 9.00 L4 depth\ndir 90.00 8.64\n"
                                "53.00 150.00 71.00 159.00 1023 767 9.00 2.5\ndir 0.00 8.64\n",
                      {"L4 depth"}, "", "", ""}),
    [](const testing::TestParamInfo<CriterionCase>& i) { return i.param.name; });

int PageCount() { return int(EnvNumber("GPR_LAYOUT_PAGES", kSanitized ? 30 : 200)); }
int EdgePageCount() { return int(EnvNumber("GPR_LAYOUT_EDGE_PAGES", kSanitized ? 10 : 100)); }

using RadscopeGeneratedPages = GeneratedCases<RunPage<PageSpace::kOrdinary>>;

TEST_P(RadscopeGeneratedPages, EveryTextWholeClearAndLegibleOrNamed) { ExpectClean(this->results_, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeded, RadscopeGeneratedPages, testing::Range(0, PageCount()), CaseName);

// Pages at the edges of the keyword space, drawn apart from the pages above
// (their own random streams), so that those stay as they were.
using RadscopeEdgePages = GeneratedCases<RunPage<PageSpace::kEdges>>;

TEST_P(RadscopeEdgePages, EveryTextWholeClearAndLegibleOrNamed) { ExpectClean(this->results_, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeded, RadscopeEdgePages, testing::Range(0, EdgePageCount()), CaseName);

// ---------------------------------------------------------------------
// SCANLOOK screens

// Every screen size SCANLOOK offers (the VGA modes 19, 20, 16 and 18, the
// VESA modes up to 1280 x 1024), each over three lines.
const std::vector<int> kScanlookModes = {19, 20, 16, 18, 257, 259, 261, 262};
const std::vector<std::string> kScanlookLines = {"2000 scans", "10 scans", "DT1 of 1200 ns"};

const std::string kEsc = "\033";
const std::string kF1 = "\033OP";

// The keys of one run: past the summary, then every key of the viewer's
// table once in a random order (the gain and velocity panels each with
// their own keys in a random order and their help page), then Esc.  A
// lone Esc is always followed by a letter, so that it is not read as the
// start of the next key's sequence.
std::string ScanlookKeys(Rng& rng) {
  const std::string home = "\033[H", end = "\033[F", up = "\033[A", down = "\033[B", left = "\033[D",
                    right = "\033[C", pgup = "\033[5~", pgdn = "\033[6~";
  std::vector<std::string> panel_keys = {"\t", home, up, pgup, end, down, pgdn, kF1 + "x"};
  auto panel = [&](const std::string& open, std::vector<std::string> keys, const std::string& close) {
    for (size_t i = keys.size(); i > 1; --i) std::swap(keys[i - 1], keys[rng.Next() % i]);
    std::string k = open;
    for (const std::string& key : keys) k += key + (rng.Chance(0.3) ? key : "");
    return k + close;
  };
  std::vector<std::string> velocity_keys = panel_keys;
  velocity_keys.insert(velocity_keys.end(), {right, left, "\033[1;5A", "\033[1;5B", "\033[1;5C", "\033[1;5D"});
  std::vector<std::string> viewer = {
      left, right, "4", "6", up, down, "8", "2", "\033[1;5D", "\033[1;5C", pgup, pgdn, home, end, "0", "s", "t",
      "b", "a", "r", "l", "d", "\033OQ", "\033[15~", kF1 + "x",
      panel("g", panel_keys, rng.Chance(0.5) ? "\r" : kEsc + "t"), panel("v", velocity_keys, kEsc + "t")};
  for (size_t i = viewer.size(); i > 1; --i) std::swap(viewer[i - 1], viewer[rng.Next() % i]);
  std::string keys = " ";
  for (const std::string& k : viewer) keys += k;
  return keys + kEsc;
}

CaseResult RunScanlook(uint64_t seed, int index) {
  Rng rng(seed, 1000 + uint64_t(index));
  const int mode = kScanlookModes[size_t(index) / kScanlookLines.size()];
  const std::string& line = kScanlookLines[size_t(index) % kScanlookLines.size()];
  const std::string keys = ScanlookKeys(rng);
  std::ostringstream d;
  d << "SCANLOOK screens: seed " << seed << ", case " << index << " (GPR_LAYOUT_SEED=" << seed
    << " programs_layouts --gtest_filter='*ScanlookGeneratedScreens*" << CaseName(testing::TestParamInfo<int>(index, 0))
    << "'): mode " << mode << ", " << line << ", keys";
  for (char ch : keys) d << (ch == '\033' ? std::string(" Esc") : ch == '\t' ? std::string(" Tab") : ch == '\r' ? std::string(" Enter") : std::string(1, ch));
  CaseResult r{d.str(), ""};
  TempDir dir;
  std::string name = "line.dzt";
  if (line == "DT1 of 1200 ns") {
    // Four-digit times on the axis, time zero at the first point.
    Dt1Fixture f;
    f.traces = 400;
    f.samples = 512;
    f.time_window_ns = 1200;
    std::istringstream hd(MakeHdText(f));
    for (std::string l; std::getline(hd, l);) f.hd_lines.push_back(l.rfind("TIMEZERO", 0) == 0 ? "TIMEZERO AT POINT  = 0" : l);
    WriteDt1Files(dir.File("line.dt1"), f, ".HD");
    name = "line.dt1";
  } else {
    DztFixture f;
    f.traces = line == "10 scans" ? 10 : 2000;
    f.samples = 512;
    f.range_ns = 50;
    WriteFileBytes(dir.File(name), MakeDztFile(f));
  }
  r.faults += RunForPictures("scanlook", {name, "-g" + std::to_string(mode)}, dir, keys, {}, {0, 0, 0}, false).faults;
  KeepIfAsked(dir, r.faults, "scanlook-" + CaseName(testing::TestParamInfo<int>(index, 0)));
  return r;
}

using ScanlookGeneratedScreens = GeneratedCases<RunScanlook>;

TEST_P(ScanlookGeneratedScreens, EveryTextWholeClearAndLegibleOrNamed) { ExpectClean(this->results_, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeded, ScanlookGeneratedScreens,
                         testing::Range(0, int(kScanlookModes.size() * kScanlookLines.size()),
                                        kSanitized ? int(kScanlookLines.size()) : 1),
                         CaseName);

// ---------------------------------------------------------------------
// pkdemo pages

// Every screen mode pkdemo can draw on, its pages written to a folder
// and its test page shown (--screen).
const std::vector<int> kPkdemoModes = {19, 20, 16, 18, 257, 259, 261, 262};

CaseResult RunPkdemo(uint64_t seed, int index) {
  const int mode = kPkdemoModes[size_t(index) / 2];
  const bool screen = index % 2 == 1;
  std::ostringstream d;
  d << "pkdemo: case " << index << " (programs_layouts --gtest_filter='*PkdemoGeneratedPages*"
    << CaseName(testing::TestParamInfo<int>(index, 0)) << "'): --mode=" << mode << (screen ? " --screen" : " OUTDIR");
  CaseResult r{d.str(), ""};
  (void)seed;
  TempDir dir;
  std::vector<std::string> args = {"--mode=" + std::to_string(mode)};
  args.push_back(screen ? "--screen" : dir.path);
  r.faults += RunForPictures("pkdemo", args, dir, screen ? kEsc : "", {}, {0, 0, 0}, false).faults;
  KeepIfAsked(dir, r.faults, "pkdemo-" + CaseName(testing::TestParamInfo<int>(index, 0)));
  return r;
}

using PkdemoGeneratedPages = GeneratedCases<RunPkdemo>;

TEST_P(PkdemoGeneratedPages, EveryTextWholeClearAndLegibleOrNamed) { ExpectClean(this->results_, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeded, PkdemoGeneratedPages, testing::Range(0, int(kPkdemoModes.size() * 2), kSanitized ? 2 : 1),
                         CaseName);

}  // namespace
