// TRACEWARP end to end: each input format resampled in a temporary folder,
// the outputs read back and held against an independent mean of the bins'
// members; the failures that must leave nothing behind.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "output_safety.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// kDt1Step places the traces by the step its HD states; kDt1Marks is a DT1
// whose HD states no step, placed by the MRK and XYZ files as the others.
enum class Kind { kDzt8, kDzt16, kDt1Step, kDt1Marks, kSegy16, kSegy32, kUser };

struct RunCase {
  const char* name;
  Kind kind;
  bool big_endian = false;
  // Trace positions p = x0 + dx * trace along the chosen direction.
  double x0 = 0.0, dx = 0.02;
  int dir = 0;
  double start = 0, stop = 1.5, step = 0.05, bin_size = 0;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

constexpr int kTraces = 80;

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Ticks on uneven trace numbers, at positions off the line p = x0 + dx t by
// a few traces' worth, so the spacing between traces changes from one tick
// interval to the next.
const std::vector<int> kTickTraces = {0, 13, 40, 61, kTraces - 1};
const std::vector<double> kTickShift = {0.0, 2.5, -3.0, 1.5, 0.0};  // in traces

std::vector<double> TickPositions(const RunCase& c) {
  std::vector<double> p;
  for (size_t k = 0; k < kTickTraces.size(); ++k) p.push_back(c.x0 + c.dx * (kTickTraces[k] + kTickShift[k]));
  return p;
}

void WriteTicks(const TempDir& dir, const RunCase& c) {
  const std::vector<double> p = TickPositions(c);
  std::string mrk = std::to_string(kTickTraces.size()) + "\n", xyz = mrk;
  for (size_t k = 0; k < p.size(); ++k) {
    mrk += std::to_string(kTickTraces[k]) + "\n";
    xyz += c.dir == 0 ? FormatText("%.17g 3.5 100\n", p[k]) : FormatText("7.25 %.17g 100\n", p[k]);
  }
  WriteFileText(dir.File("line.mrk"), mrk);
  WriteFileText(dir.File("line.xyz"), xyz);
}

// The natural cubic spline through (xs[k], ys[k]) (second derivative 0 at
// both ends), evaluated at 0 .. n-1 inside the first and last xs.
std::vector<double> NaturalSpline(const std::vector<double>& xs, const std::vector<double>& ys, int n) {
  const size_t m = xs.size();
  std::vector<double> h(m - 1), curv(m, 0.0), diag(m, 1.0), rhs(m, 0.0), upper(m, 0.0);
  for (size_t i = 0; i + 1 < m; ++i) h[i] = xs[i + 1] - xs[i];
  // Tridiagonal system for the inner second derivatives, solved by elimination.
  for (size_t i = 1; i + 1 < m; ++i) {
    const double lower = h[i - 1];
    diag[i] = 2 * (h[i - 1] + h[i]) - lower * upper[i - 1];
    upper[i] = h[i] / diag[i];
    rhs[i] = (6 * ((ys[i + 1] - ys[i]) / h[i] - (ys[i] - ys[i - 1]) / h[i - 1]) - lower * rhs[i - 1]) / diag[i];
  }
  for (size_t i = m - 2; i >= 1; --i) curv[i] = rhs[i] - upper[i] * curv[i + 1];
  std::vector<double> out;
  size_t k = 0;
  for (int t = 0; t < n; ++t) {
    while (k + 2 < m && t > xs[k + 1]) ++k;
    const double a = (xs[k + 1] - t) / h[k], b = (t - xs[k]) / h[k];
    out.push_back(a * ys[k] + b * ys[k + 1] +
                  ((a * a * a - a) * curv[k] + (b * b * b - b) * curv[k + 1]) * h[k] * h[k] / 6);
  }
  return out;
}

// The raw user-defined file: a 64-byte file header, then per trace an
// 8-byte header (the trace number in every byte) and 30 signed samples.
constexpr int kUserSamples = 30;
void WriteUserFile(const std::string& path) {
  std::vector<uint8_t> bytes(64, 'H');
  for (int t = 0; t < kTraces; ++t) {
    for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(t));
    for (int i = 0; i < kUserSamples; ++i) {
      uint8_t w[2];
      PutLeI16(w, int16_t((t * 37 + i * 11) % 3000 - 1500));
      bytes.insert(bytes.end(), w, w + 2);
    }
  }
  WriteFileBytes(path, bytes);
}

// Writes the input and the command file; returns the input's name.
std::string Prepare(const TempDir& dir, const RunCase& c) {
  std::string input, out, extra;
  switch (c.kind) {
    case Kind::kDzt8:
    case Kind::kDzt16: {
      DztFixture s;
      s.bits = c.kind == Kind::kDzt8 ? 8 : 16;
      s.samples = 32;
      s.traces = kTraces;
      s.text = "survey line";
      input = "line.dzt";
      out = "warp.dzt";
      WriteFileBytes(dir.File(input), MakeDztFile(s));
      break;
    }
    case Kind::kDt1Step:
    case Kind::kDt1Marks: {
      Dt1Fixture s;
      s.traces = kTraces;
      s.samples = 50;
      input = "line.dt1";
      out = "warp.dt1";
      // Negative: a line turned round, its positions falling from 0.  By
      // marks the HD states no step (and a final position of 0).
      s.step = c.kind == Kind::kDt1Step ? c.dx : 0.0;
      WriteDt1WithCompanionHd(dir.File(input), s);
      // The spacing an earlier run stated, among the lines after SURVEY MODE.
      WriteFileText(dir.File("line.hd"), ReadFileText(dir.File("line.hd")) + "METERS PER MARK    = 1.0\n");
      break;
    }
    case Kind::kSegy16:
    case Kind::kSegy32: {
      SegyFixture s;
      s.big_endian = c.big_endian;
      s.format = c.kind == Kind::kSegy16 ? 3 : 2;
      s.samples = 40;
      s.traces = kTraces;
      input = "line.sgy";
      out = "warp.sgy";
      WriteFileBytes(dir.File(input), MakeSegyFile(s));
      break;
    }
    case Kind::kUser:
      input = "line.raw";
      out = "warp.raw";
      WriteUserFile(dir.File(input));
      extra = "other_format = \"TRUE\"\ninput_datatype = 2\nfile_header_bytes = 64\ntrace_header_bytes = 8\n"
              "samples_per_trace = 30\ntotal_time = 29\n";
      break;
  }
  if (c.kind != Kind::kDt1Step) {
    WriteTicks(dir, c);
    extra += "mrk_infilename = \"line.mrk\"\nxyz_infilename = \"line.xyz\"\n";
  }
  std::string cmd = "batch = 1\ndat_infilename = \"" + input + "\"\ndat_outfilename = \"" + out + "\"\n" + extra +
                    FormatText("spatial_dir = %d\nspatial_start = %.17g\nspatial_stop = %.17g\nspatial_step = %.17g\n",
                               c.dir, c.start, c.stop, c.step);
  if (c.bin_size != 0) cmd += FormatText("bin_size = %.17g\n", c.bin_size);
  WriteFileText(dir.File("job.cmd"), cmd);
  return input;
}

// Every trace of a file, whole, as the library reads it.
struct Traces {
  GprFileFacts facts;
  std::vector<uint8_t> bytes;
  int64_t count = 0;
  const uint8_t* Trace(int64_t t) const { return bytes.data() + size_t(t * facts.trace_bytes); }
};

void ReadAll(const std::string& path, Traces* t, const GprFileFacts* layout = nullptr) {
  if (layout != nullptr) {
    ASSERT_TRUE(SetUserDefinedFacts(path.c_str(), layout->data_type, layout->header_bytes,
                                    layout->trace_header_bytes, layout->samples, 29, &t->facts));
  } else {
    ASSERT_EQ(GetGprFileFacts(path.c_str(), 0, nullptr, &t->facts), 0) << path;
  }
  t->count = t->facts.traces;
  t->bytes.resize(size_t(t->count * t->facts.trace_bytes));
  GprTraceReader reader;
  ASSERT_EQ(reader.Open(path.c_str(), t->facts), 0);
  GprGridView view{t->bytes.data(), t->count, t->facts.trace_bytes, 1};
  ASSERT_EQ(reader.ReadGrid(view, 0, t->count), 0);
}

double Element(int type, const uint8_t* p) {
  switch (type) {
    case ELEM_U8: return p[0];
    case ELEM_U16: return GetLeU16(p);
    case ELEM_S16: return int16_t(GetLeU16(p));
    case ELEM_S32: return int32_t(GetLeU32(p));
    default: ADD_FAILURE() << "type " << type; return 0;
  }
}

class TracewarpRun : public testing::TestWithParam<RunCase> {};

TEST_P(TracewarpRun, OutputsHoldTheMeanOfEachBin) {
  const RunCase& c = GetParam();
  TempDir dir;
  const std::string input = Prepare(dir, c);
  RunResult r = RunProgram("tracewarp", {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;

  const std::string ext = input.substr(input.find('.'));
  Traces in, out;
  GprFileFacts user;
  if (c.kind == Kind::kUser) {
    user.data_type = ELEM_S16;
    user.header_bytes = 64;
    user.trace_header_bytes = 8;
    user.samples = kUserSamples;
  }
  ReadAll(dir.File(input), &in, c.kind == Kind::kUser ? &user : nullptr);
  ReadAll(dir.File("warp" + ext), &out, c.kind == Kind::kUser ? &user : nullptr);
  if (HasFatalFailure()) return;

  // The bins and their members, by the positions the ticks or the header
  // step give.
  const bool dt1 = c.kind == Kind::kDt1Step;
  const bool dt1_out = dt1 || c.kind == Kind::kDt1Marks;
  std::vector<double> position;
  if (dt1) {
    for (int64_t j = 0; j < in.count; ++j) position.push_back(double(j) * c.dx);
  } else {
    position = NaturalSpline(std::vector<double>(kTickTraces.begin(), kTickTraces.end()), TickPositions(c), kTraces);
  }
  ASSERT_EQ(int64_t(position.size()), in.count);
  const int64_t nb = std::llround((c.stop - c.start) / c.step) + 1;
  const bool inc = c.start < c.stop;
  const double h = std::fabs(c.bin_size != 0 ? c.bin_size : c.step) / 2;
  const int type = in.facts.data_type;
  const int size = DataElementBytes(type);
  const int64_t rows = in.facts.trace_bytes / size;
  const bool dzt = c.kind == Kind::kDzt8 || c.kind == Kind::kDzt16;
  const int64_t header_rows = dzt ? 2 : in.facts.trace_header_bytes / size;

  ASSERT_EQ(out.count, nb);
  ASSERT_EQ(out.facts.trace_bytes, in.facts.trace_bytes);
  EXPECT_EQ(out.facts.samples, in.facts.samples);
  EXPECT_EQ(out.facts.data_type, type);
  int64_t filled = 0;
  for (int64_t b = 0; b < nb; ++b) {
    const double centre = c.start + double(b) * c.step;
    std::vector<int64_t> members;
    for (int64_t j = 0; j < in.count; ++j) {
      const double p = position[size_t(j)];
      if (inc ? (centre - h < p && p <= centre + h) : (centre - h <= p && p < centre + h)) members.push_back(j);
    }
    filled += !members.empty();
    const uint8_t* got = out.Trace(b);
    if (dzt) {
      EXPECT_EQ(Element(type, got), size == 1 ? 0xFF : 0xFFFF);
      EXPECT_EQ(Element(type, got + size), size == 1 ? 0xE8 : 0xE800);
    } else if (!members.empty()) {
      // The last member's header, stating the bin's number and position.
      std::vector<uint8_t> want(in.Trace(members.back()), in.Trace(members.back()) + header_rows * size);
      const double place = b == nb - 1 ? c.stop : centre;
      if (dt1_out) SetSsTracePlace(want.data(), b, place);
      if (c.kind == Kind::kSegy16 || c.kind == Kind::kSegy32) SetSegyTracePlace(want.data(), b, place);
      EXPECT_EQ(std::memcmp(got, want.data(), want.size()), 0) << "header of " << b;
    }
    for (int64_t row = header_rows; row < rows; ++row) {
      double want = type == ELEM_U8 ? 128 : type == ELEM_U16 ? 32768 : 0;
      if (!members.empty()) {
        double sum = 0;
        for (int64_t j : members) sum += Element(type, in.Trace(j) + row * size);
        want = std::trunc(sum / double(members.size()));
      }
      ASSERT_EQ(Element(type, got + row * size), want) << "bin " << b << " row " << row;
    }
  }
  EXPECT_GT(filled, nb / 2);

  // Headers state the new trace count and spacing: the bins' ends and the
  // step from the first to the last, with its sign, wherever the positions
  // came from (the header's step or the MRK and XYZ files).
  if (c.kind == Kind::kSegy16 || c.kind == Kind::kSegy32) {
    EXPECT_EQ(out.facts.byte_order, 0);
    EXPECT_EQ(out.facts.reel->FormatCode(), c.kind == Kind::kSegy16 ? 3 : 2);
    EXPECT_NEAR(out.facts.meters_per_mark, std::fabs(c.bin_size != 0 ? c.bin_size : c.step), 1e-6);
    EXPECT_EQ(out.facts.card_traces, nb);
    EXPECT_NEAR(out.facts.start_pos, c.start, 1e-6);
    EXPECT_NEAR(out.facts.final_pos, c.stop, 1e-6);
    EXPECT_NEAR(out.facts.step_size, c.step, 1e-6);
  }
  if (dt1_out) {
    EXPECT_EQ(out.facts.hd.num_traces, nb);
    // The step from the first position to the last, with its sign.
    EXPECT_NEAR(out.facts.hd.step_size, c.step, 1e-6);
    EXPECT_NEAR(out.facts.hd.start_pos, c.start, 1e-6);
    EXPECT_NEAR(out.facts.hd.final_pos, c.stop, 1e-6);
    const std::string hd = ReadFileText(dir.File("warp.hd"));
    const size_t mpm = hd.find("METERS PER MARK");
    EXPECT_TRUE(Contains(hd, FormatText("METERS PER MARK      = %g", std::fabs(c.step)))) << hd;
    EXPECT_EQ(hd.find("METERS PER MARK", mpm + 1), std::string::npos) << "stated once\n" << hd;
  }
  if (dzt) {
    EXPECT_NEAR(out.facts.dzt_hdr.rh_mpm(), std::fabs(c.bin_size != 0 ? c.bin_size : c.step), 1e-6);
    const std::string text = CopyDztHdrBlocks(out.facts.dzt_hdr, out.facts.header_bytes, 1000, 8, 1000).text;
    EXPECT_TRUE(Contains(text, "survey line")) << text;
    EXPECT_TRUE(Contains(text, "TRACEWARP Parameters: start=")) << text;
  }

  // XYZ and MRK: one line per output trace.
  int n = 0;
  std::vector<std::array<double, 3>> xyz;
  std::vector<int> marks;
  ASSERT_EQ(GetXyzData(dir.File("warp.XYZ").c_str(), &n, &xyz), 0);
  ASSERT_EQ(GetMrkData(dir.File("warp.MRK").c_str(), &n, &marks), 0);
  ASSERT_EQ(int64_t(xyz.size()), nb);
  ASSERT_EQ(int64_t(marks.size()), nb);
  for (int64_t b = 0; b < nb; ++b) {
    EXPECT_EQ(marks[size_t(b)], b);
    const double centre = b == nb - 1 ? c.stop : c.start + double(b) * c.step;
    EXPECT_NEAR(xyz[size_t(b)][size_t(c.dir)], centre, 1e-9) << b;
    if (!dt1) {
      EXPECT_NEAR(xyz[size_t(b)][size_t(1 - c.dir)], c.dir == 0 ? 3.5 : 7.25, 1e-9);
      EXPECT_NEAR(xyz[size_t(b)][2], 100.0, 1e-9);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TracewarpRun,
    testing::Values(RunCase{"Dzt8", Kind::kDzt8}, RunCase{"Dzt16", Kind::kDzt16},
                    RunCase{"Dzt16AlongY", Kind::kDzt16, false, 0.0, 0.02, 1},
                    RunCase{"Dzt16Falling", Kind::kDzt16, false, 5.0, -0.02, 0, 5.0, 3.5, -0.05},
                    RunCase{"Dzt16WideBins", Kind::kDzt16, false, 0.0, 0.02, 0, 0.0, 1.5, 0.05, 0.075},
                    RunCase{"Dt1ByHeaderStep", Kind::kDt1Step, false, 0, 1, 0, 0.0, 37.5, 2.5},
                    RunCase{"Dt1ByHeaderStepFalling", Kind::kDt1Step, false, 0, -1, 0, 0.0, -37.5, -2.5},
                    RunCase{"Dt1ByMarks", Kind::kDt1Marks, false, 0.0, 0.02, 0, 0.5, 1.4, 0.1},
                    RunCase{"Dt1ByMarksFalling", Kind::kDt1Marks, false, 5.0, -0.02, 0, 5.0, 3.5, -0.05},
                    RunCase{"Dt1ByMarksAlongY", Kind::kDt1Marks, false, 0.0, 0.02, 1},
                    RunCase{"Segy16Falling", Kind::kSegy16, false, 5.0, -0.02, 0, 5.0, 3.5, -0.05},
                    RunCase{"Segy16Little", Kind::kSegy16}, RunCase{"Segy16Big", Kind::kSegy16, true},
                    RunCase{"Segy32Little", Kind::kSegy32}, RunCase{"Segy32Big", Kind::kSegy32, true},
                    RunCase{"Segy32BigAlongY", Kind::kSegy32, true, 0.0, 0.02, 1},
                    RunCase{"UserDefined", Kind::kUser}),
    [](const testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- failures
struct Job {
  TempDir dir;
  Job() {
    RunCase c{"", Kind::kDzt16};
    Prepare(dir, c);
  }
  void Edit(const std::string& extra) {
    WriteFileText(dir.File("job.cmd"), ReadFileText(dir.File("job.cmd")) + extra);
  }
  RunResult Run(const std::string& keys = "") { return RunProgram("tracewarp", {"job.cmd"}, dir.path, keys); }
};

TEST(TracewarpFailures, OutputNamingAnInputInAnotherCaseWritesNothing) {
  for (const char* extra : {"dat_outfilename = \"LINE.dzt\"\n", "dat_outfilename = \"Line.out\"\n",
                            "dat_outfilename = \"job.xyz\"\n"}) {
    Job job;
    job.Edit(extra);
    const FolderFiles before = ReadFolderFiles(job.dir.path);
    RunResult r = job.Run();
    EXPECT_EQ(r.status, 2) << extra << r.out;
    EXPECT_TRUE(Contains(r.out, "ERROR: Input filename is duplicated in output list.")) << r.out;
    EXPECT_EQ(FolderChanges(before, ReadFolderFiles(job.dir.path), {"tracewarp.log"}), "") << extra;
  }
}

TEST(TracewarpFailures, EscAtThePromptQuitsWithThree) {
  Job job;
  WriteFileText(job.dir.File("job.cmd"), ReadFileText(job.dir.File("job.cmd")).substr(std::strlen("batch = 1\n")));
  const FolderFiles before = ReadFolderFiles(job.dir.path);
  RunResult r = job.Run("\x1b");
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_TRUE(Contains(r.out, "Press <Esc> to quit or other key to continue ... ")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Program terminated by user.")) << r.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(job.dir.path), {"tracewarp.log"}), "");
  // Another key goes on; the end of the keys counts as one.
  EXPECT_EQ(job.Run("x").status, 0);
}

TEST(TracewarpFailures, UnwritableOutputsExitSixAndLeaveNothing) {
  for (bool data_is_folder : {false, true}) {
    Job job;
    if (data_is_folder) {
      ASSERT_EQ(std::system(("mkdir " + job.dir.File("busy.dzt")).c_str()), 0);
      job.Edit("dat_outfilename = \"busy.dzt\"\n");
    } else {
      job.Edit("dat_outfilename = \"no/such/folder/out.dzt\"\n");
    }
    const FolderFiles before = ReadFolderFiles(job.dir.path);
    RunResult r = job.Run();
    EXPECT_EQ(r.status, 6) << r.out;
    // Refused before any work, naming the file and why.
    EXPECT_TRUE(Contains(r.out, data_is_folder ? "busy.dzt cannot be written: it is a folder."
                                               : "no/such/folder/out.dzt cannot be written: the folder no/such/folder "
                                                 "does not exist."))
        << r.out;
    EXPECT_FALSE(Contains(r.out, "Getting Data")) << r.out;
    EXPECT_EQ(FolderChanges(before, ReadFolderFiles(job.dir.path), {"tracewarp.log"}), "");
  }
}

struct ParamCase {
  const char* name;
  const char* extra;
  int exit;
  const char* text;
  const char* mrk = nullptr;  // the MRK file's text in place of the line's
};
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }
class TracewarpRefuses : public testing::TestWithParam<ParamCase> {};

// True when a text holds a word "inf" or "nan" (any case): a number that
// was printed without being finite.
bool HoldsNonFinite(const std::string& text) {
  std::string word;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char ch = i < text.size() ? char(std::tolower(static_cast<unsigned char>(text[i]))) : ' ';
    if (std::isalnum(static_cast<unsigned char>(ch))) {
      word += ch;
      continue;
    }
    if (word == "inf" || word == "nan" || word == "infinity") return true;
    word.clear();
  }
  return false;
}

TEST_P(TracewarpRefuses, BeforeWritingAnything) {
  const ParamCase& c = GetParam();
  Job job;
  job.Edit(c.extra);
  if (c.mrk != nullptr) WriteFileText(job.dir.File("line.mrk"), c.mrk);
  const FolderFiles before = ReadFolderFiles(job.dir.path);
  RunResult r = job.Run();
  EXPECT_EQ(r.status, c.exit) << r.out;
  EXPECT_TRUE(Contains(r.out, c.text)) << r.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(job.dir.path), {"tracewarp.log"}), "");
  const std::string log = ReadFileText(job.dir.File("tracewarp.log"));
  EXPECT_TRUE(Contains(log, c.text));
  EXPECT_FALSE(HoldsNonFinite(log)) << log;
  EXPECT_FALSE(HoldsNonFinite(r.out)) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TracewarpRefuses,
    testing::Values(ParamCase{"ZeroStep", "spatial_step = 0\n", 1, "GetParameters() ERROR: spatial_step must not be 0."},
                    ParamCase{"NotWholeSteps", "spatial_step = 0.07\n", 1,
                              "GetParameters() ERROR: spatial distance must be a multiple of spatial_step."},
                    // 1e-5 of a step off 30 steps (within 1e-6 of the step count), and a step
                    // longer than the whole distance (one bin of every trace).
                    ParamCase{"StopOffWholeStepsByMoreThanAMillionthOfAStep", "spatial_stop = 1.5000005\n", 1,
                              "GetParameters() ERROR: spatial distance must be a multiple of spatial_step."},
                    ParamCase{"StepLongerThanTheDistance", "spatial_step = 1e15\n", 1,
                              "GetParameters() ERROR: spatial distance must be a multiple of spatial_step."},
                    ParamCase{"StepAgainstDirection", "spatial_step = -0.05\n", 1,
                              "GetParameters() ERROR: Spatial_step direction must match start->stop direction"},
                    ParamCase{"MoreBinsThanTraces", "spatial_step = 0.01\n", 1,
                              "GetParameters() ERROR: Number of bins exceeds number of input traces."},
                    // Steps whose count overflows, or lies beyond the whole
                    // numbers a double holds.
                    ParamCase{"SubnormalStep", "spatial_step = 1e-320\n", 1,
                              "GetParameters() ERROR: spatial_step is too small for the distance from spatial_start "
                              "to spatial_stop."},
                    ParamCase{"TinyStep", "spatial_step = 1e-300\n", 1,
                              "GetParameters() ERROR: spatial_step is too small for the distance from spatial_start "
                              "to spatial_stop."},
                    ParamCase{"StepCountBeyondWholeDoubles", "spatial_step = 1e-17\n", 1,
                              "GetParameters() ERROR: spatial_step is too small for the distance from spatial_start "
                              "to spatial_stop."},
                    ParamCase{"ReversedStartStop", "spatial_start = 1.5\nspatial_stop = 0\nspatial_step = -0.05\n", 1,
                              "GetParameters() ERROR: Problem in subroutine GetTwarpRanges()."},
                    ParamCase{"MarksOnFallingTraces", "", 1,
                              "ERROR: line.mrk line 3: the mark 61 does not follow the mark 79 before it; marks must "
                              "increase.",
                              "5\n79\n61\n40\n13\n0\n"},
                    ParamCase{"NoXyzFile", "xyz_infilename = \"\"\n", 1,
                              "GetParameters() ERROR: MRK and XYZ files must be specified for this GPR file."},
                    ParamCase{"NoCommandFileOutput", "dat_outfilename = \"\"\n", 1,
                              "GetCmdFileArgs() ERROR: Output file not specified."}),
    [](const testing::TestParamInfo<ParamCase>& i) { return std::string(i.param.name); });

// The traces lie as the binary header and the file's size say: a card
// stating another trace length, or more traces than the file holds, is
// passed over and the file is read as it is.
TEST(TracewarpSegyCards, LayoutCardsThatDisagreeWithTheFileArePassedOver) {
  struct Cards {
    const char* name;
    std::vector<std::string> cards;
    bool step_from_cards;  // the ticks come from the step card, not the MRK and XYZ files
  };
  for (const Cards& k : {Cards{"longer traces", {"C 2 NUMBER OF PTS/TRC = 400"}, false},
                         Cards{"more traces", {"C 2 NUMBER OF TRACES = 40000000", "C 3 STEP SIZE USED = 1.0"}, true}}) {
    TempDir dir;
    RunCase c{"", Kind::kSegy16, false, 0, 1, 0, 0.0, 37.5, 2.5};
    Prepare(dir, c);
    std::vector<uint8_t> bytes = ReadFileBytes(dir.File("line.sgy"));
    for (size_t i = 0; i < k.cards.size(); ++i)
      std::copy(k.cards[i].begin(), k.cards[i].end(), bytes.begin() + 80 * long(i + 1));
    WriteFileBytes(dir.File("line.sgy"), bytes);
    if (k.step_from_cards) {
      std::remove(dir.File("line.mrk").c_str());
      std::remove(dir.File("line.xyz").c_str());
    }
    RunResult r = RunProgram("tracewarp", {"job.cmd"}, dir.path);
    EXPECT_EQ(r.status, 0) << k.name << "\n" << r.out;
    EXPECT_TRUE(Contains(r.out, "data_samps  = 40 ")) << k.name << "\n" << r.out;
    EXPECT_TRUE(Contains(r.out, "total_traces = 80\n")) << k.name << "\n" << r.out;
    GprFileFacts out;
    ASSERT_EQ(GetGprFileFacts(dir.File("warp.sgy").c_str(), 0, nullptr, &out), 0) << k.name;
    EXPECT_EQ(out.samples, 40) << k.name;
  }
}

// A trace count in the HD file far beyond the file's size is refused before
// one position is made per claimed trace.
TEST(TracewarpFailures, HeaderStepCountBeyondTheFileIsRefused) {
  struct Inflated {
    Kind kind;
    const char* text;
  };
  for (const Inflated& k : {Inflated{Kind::kDt1Step, "GetParameters() ERROR: Problem getting info from HD file."}}) {
    TempDir dir;
    RunCase c{"", k.kind, false, 0, 1, 0, 0.0, 37.5, 2.5};
    Prepare(dir, c);
    {
      std::string hd = ReadFileText(dir.File("line.hd"));
      const std::string count = "NUMBER OF TRACES   = " + std::to_string(kTraces);
      const size_t at = hd.find(count);
      ASSERT_NE(at, std::string::npos) << hd;
      hd.replace(at, count.size(), "NUMBER OF TRACES   = 40000000");
      WriteFileText(dir.File("line.hd"), hd);
    }
    const FolderFiles before = ReadFolderFiles(dir.path);
    RunResult r = RunProgram("tracewarp", {"job.cmd"}, dir.path);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, k.text)) << r.out;
    EXPECT_TRUE(Contains(r.out, "holds fewer traces than the 40000000")) << r.out;
    EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path), {"tracewarp.log"}), "");
  }
}

TEST(TracewarpFailures, Dt1WithoutAnHdNameIsAParameterError) {
  struct Names {
    const char* data;  // the DT1 input as written on disk (its HD beside it as line.HD)
    const char* out;
    const char* text;
  };
  // A DT1 file under another name is not recognised: its layout would have
  // to be given.
  for (const Names& n : {Names{"line.dat", "warp.dt1",
                               "GetParameters() ERROR: Storage format not recognized.  Must define in CMD file."},
                         Names{"line.dt1", "warp.dat",
                               "GetParameters() ERROR: No HD file name can be derived from the DT1 output file name."}}) {
    TempDir dir;
    Dt1Fixture s;
    s.traces = 40;
    WriteFileBytes(dir.File(n.data), MakeDt1File(s));
    WriteFileText(dir.File("line.HD"), MakeHdText(s));
    WriteFileText(dir.File("line.hd"), MakeHdText(s));
    WriteFileText(dir.File("job.cmd"), std::string("batch = 1\ndat_infilename = \"") + n.data +
                                           "\"\ndat_outfilename = \"" + n.out +
                                           "\"\nspatial_start = 0\nspatial_stop = 30\nspatial_step = 2\n");
    const FolderFiles before = ReadFolderFiles(dir.path);
    RunResult r = RunProgram("tracewarp", {"job.cmd"}, dir.path);
    EXPECT_EQ(r.status, 1) << n.data << r.out;
    EXPECT_TRUE(Contains(r.out, n.text)) << r.out;
    EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path), {"tracewarp.log"}), "");
  }
}

TEST(TracewarpFailures, GridBeyondTheMemoryCapGivesAdviceAndFour) {
  Job job;
  DztFixture s;
  s.samples = 8192;  // 1.3 MB of traces
  s.traces = kTraces;
  WriteFileBytes(job.dir.File("line.dzt"), MakeDztFile(s));
  RunResult r = RunProgram("tracewarp", {"job.cmd"}, job.dir.path, "", {"GPR_MEMORY_MB=1"});
  EXPECT_EQ(r.status, 4) << r.out;
  EXPECT_TRUE(Contains(r.out, "GetGprDataAsGrid() ERROR: Not able to allocate storage for grid.")) << r.out;
  EXPECT_TRUE(Contains(r.out, "Try using THINOUT first with skip_traces set to")) << r.out;
  EXPECT_TRUE(Contains(ReadFileText(job.dir.File("tracewarp.log")), "Size of GPR data file ("));
}

// A 32-bit DZT (a current unit's signed samples after its extended header,
// or the older unsigned form) is refused before anything is written, naming
// the way on as WAVEWORK and SCANLOOK do.
TEST(TracewarpFailures, Dzt32IsRefusedNamingFormswap) {
  for (int extended_kb : {128, 0}) {
    Job job;
    DztFixture s;
    s.bits = 32;
    s.samples = 32;
    s.traces = kTraces;
    s.extended_header_kb = extended_kb;
    WriteFileBytes(job.dir.File("line.dzt"), MakeDztFile(s));
    const FolderFiles before = ReadFolderFiles(job.dir.path);
    const RunResult r = job.Run();
    EXPECT_EQ(r.status, 4) << r.out;
    const std::string advice = "line.dzt holds 32-bit samples: convert it to 16 bits with FORMSWAP first.";
    EXPECT_TRUE(Contains(r.out, "Sorry, only 8-bit and 16-bit GSSI data supported at this time.\n" + advice))
        << extended_kb << r.out;
    EXPECT_TRUE(Contains(ReadFileText(job.dir.File("tracewarp.log")), advice)) << extended_kb;
    EXPECT_EQ(FolderChanges(before, ReadFolderFiles(job.dir.path), {"tracewarp.log"}), "") << extended_kb;
  }
}

TEST(TracewarpRunDzt, LongCommentLeavesTheHistoryOut) {
  for (size_t length : {size_t(250), size_t(350)}) {
    Job job;
    DztFixture s;
    s.samples = 32;
    s.traces = kTraces;
    s.text = std::string(length, 'c');
    WriteFileBytes(job.dir.File("line.dzt"), MakeDztFile(s));
    ASSERT_EQ(job.Run().status, 0);
    GprFileFacts f;
    ASSERT_EQ(GetGprFileFacts(job.dir.File("warp.dzt").c_str(), 0, nullptr, &f), 0);
    const std::string text = CopyDztHdrBlocks(f.dzt_hdr, f.header_bytes, 1000, 8, 1000).text;
    EXPECT_EQ(text.substr(0, length), s.text);
    // The history is about 125 characters: it fits after 250, not after 350.
    EXPECT_EQ(Contains(text, "TRACEWARP v1.04.17.01 (HALVERN-ZR) on "), length == 250) << length << text;
  }
}

TEST(TracewarpFailures, ParameterErrorPointsToTheLogOnlyWhenItWasWritten) {
  for (bool log_blocked : {false, true}) {
    Job job;
    job.Edit("spatial_step = 0\n");
    // Folders in the places of the log and of its fallback on drive C keep
    // it from opening.
    ASSERT_EQ(std::system(("mkdir " + job.dir.File("drive_c")).c_str()), 0);
    if (log_blocked) {
      ASSERT_EQ(std::system(("mkdir " + job.dir.File("tracewarp.log")).c_str()), 0);
      ASSERT_EQ(std::system(("mkdir " + job.dir.File("drive_c/tracewarp.log")).c_str()), 0);
    }
    RunResult r = RunProgram("tracewarp", {"job.cmd"}, job.dir.path, "", {"GPR_DRIVE_C=" + job.dir.File("drive_c")});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Contains(r.out, "GetParameters() ERROR: spatial_step must not be 0.")) << r.out;
    EXPECT_TRUE(Contains(r.out, "TRACEWARP finished.")) << r.out;
    EXPECT_EQ(Contains(r.out, "on disk contains messages."), !log_blocked) << r.out;
  }
}

TEST(TracewarpFailures, NoArgumentsPrintsUsage) {
  TempDir dir;
  RunResult r = RunProgram("tracewarp", {}, dir.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.out, "  Usage: TRACEWARP cmd_filename")) << r.out;
  EXPECT_TRUE(Contains(r.out, "GetParameters() ERROR:  Insufficient command line arguments.")) << r.out;
}

}  // namespace

namespace {

// A DT1 line of 40 traces one metre apart (its HD's STEP SIZE USED) and a
// job over it; `extra` settings come last.
void WriteStepLine(const std::string& dir, const std::string& extra) {
  Dt1Fixture s;
  s.traces = 40;
  s.samples = 64;
  WriteDt1Files(dir + "/line.dt1", s, ".HD");
  WriteFileText(dir + "/job.cmd", "batch = 1\ndat_infilename = \"line.dt1\"\ndat_outfilename = \"OUT.DT1\"\n"
                                  "spatial_start = 0\nspatial_stop = 30\nspatial_step = 2\n" + extra);
}

// The data, HD, MRK and XYZ files are one output: the disk fills as the
// MRK file is put in place and every older file stays as it was.
TEST(TracewarpOutputs, FullDiskKeepsEveryOlderOutput) {
  const std::vector<std::string> outputs = {"OUT.DT1", "OUT.HD", "OUT.MRK", "OUT.XYZ"};
  FullDiskJob job{"tracewarp", {"job.cmd"}, [&outputs](const std::string& dir) {
                    WriteStepLine(dir, "");
                    for (const std::string& name : outputs) WriteFileText(dir + "/" + name, name + " of an earlier run\n");
                  },
                  outputs, "OUT.MRK"};
  EXPECT_TRUE(FullDiskKeepsOlderOutputs(job, 6));
}

// Limits in which no trace lies (here far beyond the line's 39 m) would
// give an output of empty traces: the run fails with its own status and
// writes nothing.
TEST(TracewarpOutputs, NoTraceInAnyBinIsAFailure) {
  TempDir dir;
  WriteStepLine(dir.path, "spatial_start = 1000\nspatial_stop = 1030\n");
  const FolderFiles before = ReadFolderFiles(dir.path);
  const RunResult r = RunProgram("tracewarp", {"job.cmd"}, dir.path);
  EXPECT_EQ(r.status, 8) << r.out;
  EXPECT_TRUE(Contains(r.out, "ERROR: no input trace lies in any bin from 1000 to 1030; nothing was written.")) << r.out;
  EXPECT_EQ(FolderChanges(before, ReadFolderFiles(dir.path), {"tracewarp.log"}), "");
}

// With a header step the positions come from it: tick files and a
// direction the command file gives are named in a warning as not used.
struct UnusedCase {
  const char* name;
  const char* settings;
  const char* named;
};
void PrintTo(const UnusedCase& c, std::ostream* os) { *os << c.name; }
class TracewarpHeaderStep : public testing::TestWithParam<UnusedCase> {};

TEST_P(TracewarpHeaderStep, WarnsOfWhatItDoesNotUse) {
  TempDir dir;
  WriteStepLine(dir.path, GetParam().settings);
  const RunResult r = RunProgram("tracewarp", {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string warning = std::string("WARNING: LINE.DT1 gives a step size of 1 in its header: positions run along "
                                          "X from it; ") + GetParam().named + " not used.";
  EXPECT_TRUE(Contains(r.out, warning)) << r.out;
  EXPECT_TRUE(Contains(ReadFileText(dir.File("tracewarp.log")), warning));
}

INSTANTIATE_TEST_SUITE_P(
    Given, TracewarpHeaderStep,
    testing::Values(UnusedCase{"TickFiles", "mrk_infilename = \"gps.mrk\"\nxyz_infilename = \"gps.xyz\"\n",
                               "mrk_infilename = GPS.MRK, xyz_infilename = GPS.XYZ, spatial_dir = 0"},
                    UnusedCase{"AlongY", "spatial_dir = 1\n", "spatial_dir = 1"},
                    UnusedCase{"AllOfThem", "mrk_infilename = \"gps.mrk\"\nxyz_infilename = \"gps.xyz\"\nspatial_dir = 1\n",
                               "mrk_infilename = GPS.MRK, xyz_infilename = GPS.XYZ, spatial_dir = 1"}),
    [](const testing::TestParamInfo<UnusedCase>& i) { return std::string(i.param.name); });

TEST(TracewarpHeaderStep, SaysNothingWhenNothingIsLeftUnused) {
  TempDir dir;
  WriteStepLine(dir.path, "");
  const RunResult r = RunProgram("tracewarp", {"job.cmd"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(Contains(r.out, "not used")) << r.out;
}

}  // namespace
