// Values every program takes from a survey line's files, run end to end:
// the numbers of its MRK and XYZ files, read through the one side-file
// reader by every program that reads them, and the time window its header
// states, which every program that places samples in time must find usable.
// A file that fails is refused naming the file and the value, with each
// program's status, before any output is written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "platform.h"
#include "testsupport.h"

namespace side_values {
namespace {

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A 400 MHz line of 41 scans of 16-bit samples, a 48 ns window, marks at
// traces 0, 20 and 40 surveyed 10 m apart along X.
constexpr int kTraces = 41;
const char kMrk[] = "3 ; number of markers found\r\n0\r\n20\r\n40\r\n";
const char kXyz[] = "3\r\n0.000 5.000 101.250\r\n10.000 5.000 101.500\r\n20.000 5.000 101.125\r\n";

DztFixture Line(float range_ns) {
  DztFixture d;
  d.traces = kTraces;
  d.samples = 64;
  d.range_ns = range_ns;
  d.antname = "400MHz";
  return d;
}

// The command file of each program reading LINE1.DZT with its MRK and XYZ
// files, and the outputs it would write.
struct ProgramJob {
  const char* program;
  std::string cmd;
  std::vector<std::string> outputs;
};

ProgramJob JobFor(const std::string& program, const std::string& data = "LINE1.DZT") {
  const std::string d = "\"" + data + "\"";
  const std::string ext = data.substr(data.rfind('.'));
  if (program == "gridfill")
    return {"gridfill",
            "batch = \"TRUE\"\nxyz_infilename = \"LINE1.XYZ\"\nxyz_outfilename = \"OUT.XYZ\"\nindep_value = 1\n"
            "num_out = 5\nout_start = 0\nout_stop = 20\n",
            {"OUT.XYZ"}};
  if (program == "tracewarp")
    return {"tracewarp",
            "batch = 1\ndat_infilename = " + d + "\ndat_outfilename = \"WARP" + ext + "\"\n"
            "mrk_infilename = \"LINE1.MRK\"\nxyz_infilename = \"LINE1.XYZ\"\n"
            "spatial_dir = 0\nspatial_start = 0\nspatial_stop = 20\nspatial_step = 0.5\n",
            {"WARP" + ext, "WARP.HD", "WARP.MRK", "WARP.XYZ"}};
  if (program == "depthcut")
    return {"depthcut",
            "batch = 1\nnum_input_files = 1\ninput_filelist[] = " + data + "\n"
            "txt_outfilename = \"slice\"\nt3d_outfilename = \"vol\"\n"
            "x_first = 0\nx_last = 20\nx_columns = 4\ny_first = 4\ny_last = 6\ny_rows = 2\n"
            "z_first = 0\nz_last = 48\nz_layers = 4\n",
            {"SLICE01.TXT", "slice01.TXT", "vol.T3D", "VOL.T3D"}};
  if (program == "formswap")
  {
    // A DT1 input is converted to a DZT, anything else to a DT1.
    const bool to_dzt = ext == ".DT1";
    return {"formswap",
            "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + data +
                "\noutput_filelist[] = " + (to_dzt ? "OUT.DZT" : "OUT.DT1") +
                "\nuse_mark_file = \"TRUE\"\nuse_xyz_file = \"TRUE\"\n",
            to_dzt ? std::vector<std::string>{"OUT.DZT"} : std::vector<std::string>{"OUT.DT1", "OUT.HD"}};
  }
  if (program == "radscope")
    return {"radscope",
            "batch = \"TRUE\"\ndata_infilename = " + d + "\ncoord_mode = 4\nhoriz_mode = 1\n"
            "mrk_infilename = \"LINE1.MRK\"\nxyz_infilename = \"LINE1.XYZ\"\neps_outfilename = \"VIEW.EPS\"\n",
            {"VIEW.EPS"}};
  if (program == "speedfit")
    return {"speedfit",
            "batch = \"TRUE\"\ndzt_infilename = \"LINE1.DZT\"\ndzt_outfilename = \"VEL.DZT\"\npos_step = 0.05\n"
            "vel_start = 0.05\nvel_step = 0.005\nvel_num = 11\n",
            {"VEL.DZT"}};
  if (program == "midgather")
    return {"midgather",
            "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = LINE1.DZT\ndzt_outfilename = \"MID.DZT\"\n",
            {"MID.DZT"}};
  return {"wavework",
          "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + data + "\noutput_filelist[] = PROC.DZT\n"
          "proc_type[0] = 1\n",
          {"PROC.DZT"}};
}

RunResult RunJob(const TempDir& dir, const ProgramJob& job) {
  WriteFileText(dir.File("job.cmd"), job.cmd);
  return RunProgram(job.program, {"job.cmd"}, dir.path);
}

void ExpectNoOutputs(const TempDir& dir, const ProgramJob& job) {
  for (const std::string& name : job.outputs) EXPECT_FALSE(PathExists(dir.File(name))) << name;
}

// ---------------------------------------------------------------- side-file words
enum class Side { kMrk, kXyz };

struct WordCase {
  std::string program;
  int status;  // the program's status for a side file it cannot read
  Side side;
  std::string word;
  std::string line_end;
};
void PrintTo(const WordCase& c, std::ostream* os) {
  *os << c.program << (c.side == Side::kMrk ? " MRK " : " XYZ ") << c.word;
}

class SideFileWord : public ::testing::TestWithParam<WordCase> {};

// The third line of the file (its second entry) holds the word.
TEST_P(SideFileWord, IsRefusedNamingFileLineAndWordBeforeAnythingIsWritten) {
  const WordCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("LINE1.DZT"), MakeDztFile(Line(48.0f)));
  const std::string& e = c.line_end;
  if (c.side == Side::kMrk) {
    WriteFileText(dir.File("LINE1.MRK"), "3" + e + "0" + e + c.word + e + "40" + e);
    WriteFileText(dir.File("LINE1.XYZ"), kXyz);
  } else {
    WriteFileText(dir.File("LINE1.MRK"), kMrk);
    WriteFileText(dir.File("LINE1.XYZ"), "3" + e + "0 5 101.25" + e + c.word + " 5 101.5" + e + "20 5 101.125" + e);
  }
  const ProgramJob job = JobFor(c.program);
  const RunResult r = RunJob(dir, job);
  EXPECT_EQ(r.status, c.status) << r.out;
  const std::string said = c.side == Side::kMrk
                               ? "ERROR: LINE1.MRK line 3: the trace number " + c.word +
                                     " is no whole number from 0 to 2147483647."
                               : "ERROR: LINE1.XYZ line 3: the coordinate " + c.word + " is no finite number.";
  EXPECT_TRUE(Has(r.out, said)) << said << "\n---\n" << r.out;
  ExpectNoOutputs(dir, job);
}

std::vector<WordCase> WordCases() {
  struct Reader {
    const char* program;
    int status;
    bool reads_mrk;
  };
  const Reader readers[] = {
      {"gridfill", 1, false}, {"tracewarp", 1, true}, {"depthcut", 5, true}, {"formswap", 2, true},
      {"radscope", 1, true}};
  std::vector<WordCase> cases;
  for (const Reader& p : readers) {
    for (const char* word : {"nan", "inf", "1e309", "abc", "2,5"})
      cases.push_back({p.program, p.status, Side::kXyz, word, "\r\n"});
    // Line ends of every kind count the lines alike.
    cases.push_back({p.program, p.status, Side::kXyz, "-inf", "\n"});
    cases.push_back({p.program, p.status, Side::kXyz, "NaN", "\r"});
    if (!p.reads_mrk) continue;
    for (const char* word : {"20.9", "20abc", "abc", "-20", "nan"})
      cases.push_back({p.program, p.status, Side::kMrk, word, "\r\n"});
    cases.push_back({p.program, p.status, Side::kMrk, "20.5", "\r"});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, SideFileWord, ::testing::ValuesIn(WordCases()),
                         [](const ::testing::TestParamInfo<WordCase>& info) {
                           std::string name = info.param.program + (info.param.side == Side::kMrk ? "Mrk" : "Xyz") +
                                              std::to_string(info.index);
                           return name;
                         });

// ---------------------------------------------------------------- mark lists and file shapes
// One table of MRK and XYZ files over every program that places marks on a
// line: a list out of order, with a mark repeated or past the line, a line
// without a mark, a control byte inside a mark, a count that is no whole
// number and a point line short of numbers are refused by each alike,
// naming the file and the line; a byte-order mark before the count is
// passed over.
struct ShapeCase {
  std::string name;
  std::string mrk;
  std::string xyz;
  std::string said;  // empty: every program takes the files
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

const std::string kNoMark = " is no whole number from 0 to 2147483647.";

const ShapeCase kShapes[] = {
    {"ByteOrderMarks", "\xEF\xBB\xBF" + std::string(kMrk), "\xEF\xBB\xBF" + std::string(kXyz), ""},
    {"XyzByteOrderMark", kMrk, "\xEF\xBB\xBF" + std::string(kXyz), ""},
    {"MarksOutOfOrder", "3\r\n0\r\n30\r\n20\r\n", kXyz,
     "ERROR: LINE1.MRK line 4: the mark 20 does not follow the mark 30 before it; marks must increase."},
    {"MarkRepeated", "3\r\n0\r\n20\r\n20\r\n", kXyz,
     "ERROR: LINE1.MRK line 4: the mark 20 does not follow the mark 20 before it; marks must increase."},
    {"MarkPastTheLine", "3\r\n0\r\n20\r\n5000\r\n", kXyz,
     "ERROR: LINE1.MRK line 4: the mark 5000 lies past the last trace of the line, 40."},
    {"MarkOneTracePastTheLine", "3\n0\n20\n41\n", kXyz,
     "ERROR: LINE1.MRK line 4: the mark 41 lies past the last trace of the line, 40."},
    {"LargestMark", "3\n0\n20\n2147483647\n", kXyz,
     "ERROR: LINE1.MRK line 4: the mark 2147483647 lies past the last trace of the line, 40."},
    {"LineWithoutAMark", "3\r\n0\r\n\r\n40\r\n", kXyz, "ERROR: LINE1.MRK line 3: the trace number \"\"" + kNoMark},
    {"NulInsideAMark", std::string("3\n0\n2\0" "0\n40\n", 11), kXyz,
     "ERROR: LINE1.MRK line 3: the trace number 2\\x000" + kNoMark},
    {"MarkCountWithAnExponent", "3e0\n0\n20\n40\n", kXyz, "ERROR: LINE1.MRK line 1: the count 3e0 is no whole number."},
    {"PointOfTwoNumbers", kMrk, "3\r\n0 5 101.25\r\n10 5\r\n20 5 101.125\r\n",
     "ERROR: LINE1.XYZ line 3: the point 10 5 holds 2 of its 3 numbers."},
    {"PointCountWithAnExponent", kMrk, "3e0\r\n0 5 101.25\r\n10 5 101.5\r\n20 5 101.125\r\n",
     "ERROR: LINE1.XYZ line 1: the count 3e0 is no whole number."},
};

struct ShapeReader {
  const char* program;
  int status;  // the program's status for a side file it cannot use
  bool reads_mrk;
};
const ShapeReader kShapeReaders[] = {
    {"gridfill", 1, false}, {"tracewarp", 1, true}, {"depthcut", 5, true}, {"formswap", 2, true}, {"radscope", 1, true}};

using ShapeRun = std::tuple<ShapeReader, ShapeCase>;
class SideFileShape : public ::testing::TestWithParam<ShapeRun> {};

TEST_P(SideFileShape, IsTakenOrRefusedByOneRule) {
  const auto& [reader, c] = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("LINE1.DZT"), MakeDztFile(Line(48.0f)));
  WriteFileText(dir.File("LINE1.MRK"), c.mrk);
  WriteFileText(dir.File("LINE1.XYZ"), c.xyz);
  const ProgramJob job = JobFor(reader.program);
  const RunResult r = RunJob(dir, job);
  if (c.said.empty()) {
    EXPECT_EQ(r.status, 0) << r.out;
    return;
  }
  EXPECT_EQ(r.status, reader.status) << r.out;
  EXPECT_TRUE(Has(r.out, c.said + "\n")) << c.said << "\n---\n" << r.out;
  ExpectNoOutputs(dir, job);
}

// Each reader over every case of the files it reads (GRIDFILL reads no MRK).
std::vector<ShapeRun> ShapeRuns() {
  std::vector<ShapeRun> runs;
  for (const ShapeReader& reader : kShapeReaders)
    for (const ShapeCase& c : kShapes)
      if (reader.reads_mrk || c.mrk == kMrk) runs.emplace_back(reader, c);
  return runs;
}

INSTANTIATE_TEST_SUITE_P(Programs, SideFileShape, ::testing::ValuesIn(ShapeRuns()),
                         [](const ::testing::TestParamInfo<ShapeRun>& info) {
                           return std::string(std::get<0>(info.param).program) + "_" + std::get<1>(info.param).name;
                         });

// Files whose lines end in bare carriage returns (as some loggers write
// them) are read as those with line feeds: the run goes through.
class SideFileBareCr : public ::testing::TestWithParam<std::string> {};

TEST_P(SideFileBareCr, IsReadLikeLineFeeds) {
  TempDir dir;
  WriteFileBytes(dir.File("LINE1.DZT"), MakeDztFile(Line(48.0f)));
  WriteFileText(dir.File("LINE1.MRK"), "3\r0\r20\r40\r");
  WriteFileText(dir.File("LINE1.XYZ"), "3\r0 5 101.25\r10 5 101.5\r20 5 101.125\r");
  const ProgramJob job = JobFor(GetParam());
  const RunResult r = RunJob(dir, job);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(Has(r.out, "EOF reached")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Programs, SideFileBareCr, ::testing::Values("gridfill", "tracewarp", "formswap"));

// A label file with a number that is no number of its kind is not read
// (RADSCOPE draws its viewport without it, as for a label file it cannot
// read), the word named where it stands; the page is still written.
struct LabelCase {
  std::string name;
  std::string statement;  // on the file's third line
  std::string said;
};
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class LabelFileWord : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelFileWord, IsNamedAndTheFileNotRead) {
  const LabelCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("LINE1.DZT"), MakeDztFile(Line(48.0f)));
  WriteFileText(dir.File("NOTES.LBL"), "viewport(0,1,0,1); window(0,100,0,100)\r\n/* site notes */\r\n" +
                                           c.statement + "\r\nlabel(10,10,\"pipe\")\r\n");
  const ProgramJob job{"radscope",
                       "batch = \"TRUE\"\ndata_infilename = \"LINE1.DZT\"\nlbl_infilename = \"NOTES.LBL\"\n"
                       "eps_outfilename = \"VIEW.EPS\"\n",
                       {}};
  const RunResult r = RunJob(dir, job);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, c.said + "\nINPUT ERROR: label file NOTES.LBL is not read.\n")) << c.said << "\n---\n" << r.out;
  EXPECT_TRUE(PathExists(dir.File("VIEW.EPS")));
}

INSTANTIATE_TEST_SUITE_P(
    Words, LabelFileWord,
    ::testing::Values(
        LabelCase{"NanSize", "csize(nan)", "ERROR: NOTES.LBL line 3: the value nan is no finite number."},
        LabelCase{"InfPosition", "plot(inf, 2, -2)", "ERROR: NOTES.LBL line 3: the value inf is no finite number."},
        LabelCase{"WordInCircle", "circle(50, 50, r, 5)", "ERROR: NOTES.LBL line 3: the value r is no finite number."},
        LabelCase{"FractionPen", "pen(1.5)",
                  "ERROR: NOTES.LBL line 3: the value 1.5 is no whole number from -2147483648 to 2147483647."}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- time windows
enum class Kind { kDzt, kDt1 };

struct WindowCase {
  std::string program;
  int status;  // the program's status for a file it cannot use
  Kind kind;
  std::string window;  // as the header states it
};
void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.program << (c.kind == Kind::kDzt ? " DZT " : " DT1 ") << c.window;
}

class TimeWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(TimeWindow, OfNoTimeIsRefusedNamingTheFileAndTheValue) {
  const WindowCase& c = GetParam();
  TempDir dir;
  const std::string name = c.kind == Kind::kDzt ? "LINE1.DZT" : "LINE1.DT1";
  const ProgramJob job = JobFor(c.program, name);
  if (c.kind == Kind::kDzt) {
    WriteFileBytes(dir.File(name), MakeDztFile(Line(float(std::stod(c.window)))));
  } else {
    Dt1Fixture d;
    d.traces = kTraces;
    d.samples = 64;
    d.crlf = true;
    WriteDt1Files(dir.File(name), d);
    std::string hd = ReadFileText(dir.File("LINE1.HD"));
    const size_t at = hd.find("TOTAL TIME WINDOW  = ");
    ASSERT_NE(at, std::string::npos) << hd;
    const size_t value = hd.find('=', at) + 2, end = hd.find('\r', value);
    hd.replace(value, end - value, c.window);
    WriteFileText(dir.File("LINE1.HD"), hd);
  }
  WriteFileText(dir.File("LINE1.MRK"), kMrk);
  WriteFileText(dir.File("LINE1.XYZ"), kXyz);
  const RunResult r = RunJob(dir, job);
  EXPECT_EQ(r.status, c.status) << r.out;
  // The value as the header holds it: a DZT's float, an HD's word as the
  // file writes it.
  const std::string value =
      c.kind == Kind::kDzt ? FormatText("%g", double(float(std::stod(c.window)))) : c.window;
  const std::string said = FormatText("%s states a time window of %s ns, which places no sample in time.",
                                      name.c_str(), value.c_str());
  EXPECT_TRUE(Has(r.out, said)) << said << "\n---\n" << r.out;
  ExpectNoOutputs(dir, job);
}

std::vector<WindowCase> WindowCases() {
  struct Timer {
    const char* program;
    int status;
    bool reads_dt1;
  };
  const Timer timers[] = {{"depthcut", 5, true}, {"radscope", 1, true},  {"tracewarp", 1, true},
                          {"wavework", 2, true}, {"speedfit", 1, false}, {"midgather", 1, false},
                          {"formswap", 2, true}};
  std::vector<WindowCase> cases;
  for (const Timer& p : timers) {
    for (const char* w : {"0", "nan", "inf", "-48"}) {
      cases.push_back({p.program, p.status, Kind::kDzt, w});
      if (p.reads_dt1) cases.push_back({p.program, p.status, Kind::kDt1, w});
    }
    // Words an HD may hold that no number reads as a window.
    if (p.reads_dt1)
      for (const char* w : {"-3", "abc", "1e999", "48abc", "-inf"}) cases.push_back({p.program, p.status, Kind::kDt1, w});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, TimeWindow, ::testing::ValuesIn(WindowCases()),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                           return info.param.program + (info.param.kind == Kind::kDzt ? "Dzt" : "Dt1") +
                                  std::to_string(info.index);
                         });

// A number of an HD file that is no finite number, where the file can still
// be used, is named as a warning with the HD's name, its line and the word,
// by every program that reads DT1 files; the run goes on.
struct HdWordCase {
  std::string program;
  std::string key;   // the HD line that starts so holds the word
  std::string word;
};
void PrintTo(const HdWordCase& c, std::ostream* os) { *os << c.program << " " << c.key << " " << c.word; }

class HdNumberWord : public ::testing::TestWithParam<HdWordCase> {};

TEST_P(HdNumberWord, IsNamedAndTheRunGoesOn) {
  const HdWordCase& c = GetParam();
  TempDir dir;
  Dt1Fixture d;
  d.traces = kTraces;
  d.samples = 64;
  d.crlf = true;
  d.step = 0.0;  // positions from the MRK and XYZ files
  WriteDt1Files(dir.File("LINE1.DT1"), d);
  std::string hd = ReadFileText(dir.File("LINE1.HD"));
  const size_t at = hd.find(c.key);
  ASSERT_NE(at, std::string::npos) << hd;
  const size_t value = hd.find('=', at) + 2, end = hd.find('\r', value);
  hd.replace(value, end - value, c.word);
  WriteFileText(dir.File("LINE1.HD"), hd);
  long line = 1;
  for (size_t k = 0; k < at; ++k) line += hd[k] == '\n';
  WriteFileText(dir.File("LINE1.MRK"), kMrk);
  WriteFileText(dir.File("LINE1.XYZ"), kXyz);
  ProgramJob job = JobFor(c.program, "LINE1.DT1");
  // WAVEWORK writes its output in the input's format.
  const size_t dzt = job.cmd.find("PROC.DZT");
  if (dzt != std::string::npos) job.cmd.replace(dzt, 8, "PROC.DT1");
  const RunResult r = RunJob(dir, job);
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string said = "WARNING: LINE1.HD line " + std::to_string(line) + ": the " + c.key + " " + c.word +
                           " is no finite number.\n";
  EXPECT_TRUE(Has(r.out, said)) << said << "\n---\n" << r.out;
}

std::vector<HdWordCase> HdWordCases() {
  std::vector<HdWordCase> cases;
  for (const char* program : {"depthcut", "radscope", "tracewarp", "wavework"})
    for (const auto& [key, word] : std::vector<std::pair<std::string, std::string>>{
             {"NOMINAL FREQUENCY", "nan"}, {"ANTENNA SEPARATION", "inf"}, {"STARTING POSITION", "abc"},
             {"NUMBER OF STACKS", "1e999"}})
      cases.push_back({program, key, word});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, HdNumberWord, ::testing::ValuesIn(HdWordCases()),
                         [](const ::testing::TestParamInfo<HdWordCase>& info) {
                           return info.param.program + std::to_string(info.index);
                         });

// Sample numbers place nothing in time: RADSCOPE still draws such a file
// in its sample-number mode.
TEST(TimeWindowSampleNumbers, RadscopeDrawsAFileWithoutWindowBySampleNumber) {
  TempDir dir;
  WriteFileBytes(dir.File("LINE1.DZT"), MakeDztFile(Line(0.0f)));
  ProgramJob job = JobFor("radscope");
  job.cmd = "batch = \"TRUE\"\ndata_infilename = \"LINE1.DZT\"\ncoord_mode = 5\neps_outfilename = \"VIEW.EPS\"\n";
  const RunResult r = RunJob(dir, job);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(PathExists(dir.File("VIEW.EPS")));
}

}  // namespace
}  // namespace side_values
