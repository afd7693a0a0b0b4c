// The example command files in examples/ are the user's reference: each must
// read without a single complaint and run on the demo survey as shipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "radarfile.h"
#include "testsupport.h"

namespace {

struct OutputFile {
  const char* name;
  int format;
  int samples = 512;  // per trace
  int traces = 600;   // per channel
};

struct ExampleCase {
  const char* program;       // executable
  const char* command_file;  // in examples/
  const char* log;           // log the program keeps, or nullptr
  // Lines of the parameter summary that show the example's settings were taken.
  std::vector<std::string> summary;
  std::vector<OutputFile> outputs;
  // A text file the run writes and texts it must hold (settings that reach
  // the output headers).
  const char* header_file;
  std::vector<std::string> header_texts;
  // surveygen runs that make the example's inputs beside the demo survey.
  std::vector<std::vector<std::string>> inputs = {};
  // Further command files of examples/ the example reads (a chain).
  std::vector<const char*> chained = {};
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.command_file; }

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// The demo survey line in the three formats the examples read.
void WriteDemoSurvey(const TempDir& dir) {
  const std::pair<const char*, const char*> kFiles[] = {
      {"dzt", "SURVEY.DZT"}, {"dt1", "SURVEY.DT1"}, {"segy", "SURVEY.SGY"}};
  for (const auto& [format, name] : kFiles) {
    RunResult r = RunProgram(
        "surveygen", {std::string("--format=") + format, "--traces=600", "--samples=512", "--seed=11", name},
        dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
  }
}

class ExampleCommandFile : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleCommandFile, ReadsWithoutComplaintAndRunsOnTheDemoSurvey) {
  const ExampleCase& c = GetParam();
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteDemoSurvey(dir));
  for (const std::vector<std::string>& args : c.inputs) {
    RunResult made = RunProgram("surveygen", args, dir.path);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  const std::string example = std::string(GPR_SOURCE_DIR) + "/examples/" + c.command_file;
  ASSERT_TRUE(PathExists(example)) << example;
  WriteFileBytes(dir.File(c.command_file), ReadFileBytes(example));
  for (const char* name : c.chained)
    WriteFileBytes(dir.File(name), ReadFileBytes(std::string(GPR_SOURCE_DIR) + "/examples/" + name));

  RunResult r = RunProgram(c.program, {c.command_file}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");

  // A warning about a line names the command file; the only lines that may
  // name it are the summary's and the log's own headings.
  std::string said = r.out;
  if (c.log != nullptr) said += ReadFileText(dir.File(c.log));
  const std::string cmd_upper = Upper(c.command_file);
  for (const std::string& line : TextLines(said)) {
    const std::string upper = Upper(line);
    EXPECT_EQ(upper.find("WARNING"), std::string::npos) << line;
    // TRACEWARP's log closes with "End of error messages." on every run.
    if (line != "End of error messages.  Program terminated normally.") {
      EXPECT_EQ(upper.find("ERROR"), std::string::npos) << line;
    }
    if (upper.find(cmd_upper) != std::string::npos) {
      // The summary's line, whatever blanks pad its name column.
      const size_t eq = line.find(" = ");
      const bool summary_line = line.rfind("cmd_filename", 0) == 0 && eq != std::string::npos &&
                                line.find_first_not_of(' ', 12) == eq + 1 && line.substr(eq + 3) == cmd_upper;
      EXPECT_TRUE(summary_line || line == "Processing command file: " + std::string(c.command_file))
          << line;
    }
  }

  const std::vector<std::string> out_lines = TextLines(r.out);
  for (const std::string& expected : c.summary)
    EXPECT_NE(std::find(out_lines.begin(), out_lines.end(), expected), out_lines.end()) << expected << "\n" << r.out;

  for (const OutputFile& o : c.outputs) {
    int hb, nh, thb, samples, channels, traces, type, window, format;
    const std::string path = dir.File(o.name);
    ASSERT_EQ(GetGprFileType(&hb, &nh, &thb, &samples, &channels, &traces, &type, &window, &format, path.c_str()), 0)
        << o.name;
    EXPECT_EQ(format, o.format) << o.name;
    EXPECT_EQ(samples, o.samples) << o.name;
    EXPECT_EQ(traces, o.traces) << o.name;
  }

  const std::string header = ReadFileText(dir.File(c.header_file));
  for (const std::string& text : c.header_texts) EXPECT_NE(header.find(text), std::string::npos) << text << "\n" << header;
}

const ExampleCase kExamples[] = {
    {"wavework",
     "WAVEWORK.CMD",
     "wavework_s.log",
     {"input data files [3]:", "SURVEY.DZT SURVEY.DT1 SURVEY.SGY ", "PROC.DZT PROC.DT1 PROC.SGY ",
      "For DZT files only: channel = 1 ", "Low frequency cutoff =   100.000 MHz",
      "High frequency cutoff =   800.000 MHz", "preprocFFT = TRUE", "Global background removal = TRUE",
      "Gain-on points = 3 [ 0 12 24] db", "Vertical (temporal) smoothing value = 2", "In Batch processing mode."},
     {{"PROC.DZT", DZT}, {"PROC.DT1", DT1}, {"PROC.SGY", SEGY}},
     // The run's history in the DT1's HD file lists exactly the four steps.
     "PROC.HD",
     {"INPUT: SURVEY.DT1\r\nFREQ FIL:lo=100 hi=800 MHz\r\nGLOB BKGRND\r\nGAIN ADD:3[ 0 12 24]\r\nV SMOOTH=2\r\n"}},
    {"formswap",
     "FORMSWAP.CMD",
     nullptr,
     {"input data files [2]:", "SURVEY.DZT SURVEY.SGY ", "CONVERT.SGY CONVERT.DT1 ",
      "For DZT files only: channel = 1 ", "Marker files will not be used", "XYZ files will not be used",
      "nominal frequency = 400", "pulser voltage = 400", "antenna separation = 0.1", "antenna name = DEMO400",
      "traces per meter = 50", "meters_per_mark = 1", "final position = 11.98", "position step size = 0.02",
      "position units are in metres", "create date = Dec 12, 2026 at 09:30:00", "num_gain_pts = 3",
      "size of processing history = 32 bytes", "No processing: raw survey data", "size of text = 94 bytes",
      "Demo survey line, generated by surveygen", "Converted by FORMSWAP from the example command file",
      "survey_mode = Reflection", "nominal RDP = 9", "In Batch processing mode."},
     {{"CONVERT.SGY", SEGY}, {"CONVERT.DT1", DT1}},
     // The SEG-Y output of the DZT input carries the survey values and text.
     "CONVERT.SGY",
     {"C02 Demo survey line, generated by surveygen", "C11 POSITION UNITS       = metres",
      "C13 ANTENNA SEPARATION   = 0.100000", "C16 SURVEY MODE          = Reflection",
      "C21 GAIN POINTS (db) =   0.000   6.000  12.000",
      "C23 Converted by FORMSWAP from the example command file"}},
    {"radscope",
     "RADSCOPE.CMD",
     "RADSCOPE.LOG",
     {},
     {},
     // The page as EPS (the PCX beside it is checked by RADSCOPE's own tests).
     "PAGE.EPS",
     {"%!PS-Adobe-3.0 EPSF-3.0\r\n", "%%BoundingBox: 72 72 540 696\r\n", "RADSCOPE"},
     {{"--traces=400", "--samples=512", "--seed=5", "--mrk=PAGE.MRK", "--xyz=PAGE.XYZ", "PAGE.DZT"}},
     {"RADWIGL.CMD"}},
    {"tracewarp",
     "TRACEWARP.CMD",
     "tracewarp.log",
     {"spatial_start = 0  spatial_stop = 11.95  spatial_step = 0.05", "bin size = 0.05  num bins = 240",
      "In Batch processing mode."},
     {{"WARPED.DT1", DT1, 512, 240}},
     "WARPED.HD",
     {"NUMBER OF TRACES     = 240\r\n", "STEP SIZE USED       = 0.050000\r\n"}},
    {"speedfit",
     "SPEEDFIT.CMD",
     "SPEEDFIT.LOG",
     {"trace_first = 0  trace_last = 47  trace_num = 48"},
     // The gather, its gained copy, 31 corrected gathers and the spectrum's
     // 31 velocity traces.
     {{"CMPVEL.DZT", DZT, 512, 48 * 33 + 31}},
     "CMPVEL.INF",
     {"Data set trace location"},
     {{"--cmp", "--traces=48", "--samples=512", "--window=60", "--offset-step=0.05", "--noise=0.01", "--ticks=0",
       "CMP1.DZT"}}},
    {"midgather",
     "MIDGATHER.CMD",
     "MIDGATHER.LOG",
     {},
     {{"STACK.DZT", DZT, 512, 1800}},
     "STACK.INF",
     {"OFFSET0.DZT"},
     {{"--offset=0.2", "--traces=200", "--samples=512", "--window=60", "--ticks=0", "--seed=1", "OFFSET0.DZT"},
      {"--offset=0.5", "--traces=200", "--samples=512", "--window=60", "--ticks=0", "--seed=2", "OFFSET1.DZT"},
      {"--offset=0.8", "--traces=200", "--samples=512", "--window=60", "--ticks=0", "--seed=3", "OFFSET2.DZT"},
      {"--offset=1.1", "--traces=200", "--samples=512", "--window=60", "--ticks=0", "--seed=4", "OFFSET3.DZT"}}},
};

// The usage text sends the user to the example and the manual; both must be
// where it says, relative to the project folder.
TEST_P(ExampleCommandFile, UsageTextNamesTheExample) {
  const ExampleCase& c = GetParam();
  TempDir dir;
  RunResult r = RunProgram(c.program, {}, dir.path);
  EXPECT_EQ(r.status, 1);
  const std::string reference = std::string("Look at \"examples/") + c.command_file + "\" and README.md ";
  EXPECT_NE(r.out.find(reference), std::string::npos) << r.out;
  EXPECT_TRUE(PathExists(std::string(GPR_SOURCE_DIR) + "/examples/" + c.command_file));
  EXPECT_TRUE(PathExists(std::string(GPR_SOURCE_DIR) + "/README.md"));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleCommandFile, testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
