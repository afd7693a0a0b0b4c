// FORMSWAP keeps the survey values a DZT states only in words and says when
// a DZT output gets none: the frequency an antenna name states reaches the
// DT1's HD, and a DZT written without a permittivity is named on the console.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// Builds a batch job that converts one input to one output; `extra` is appended as given after the
// output line, so each extra line must carry its own newline, as "nominal_rdp = 6.25\n" does.
std::string AntennaJob(const std::string& in, const std::string& out, const std::string& extra = "") {
  return "batch = \"TRUE\"\nnum_input_files = 1\ninput_filelist[] = " + in + "\noutput_filelist[] = " + out +
         "\n" + extra;
}

// The job is written into `dir` and formswap runs there, so the bare file names in the job resolve
// inside the temporary folder.
RunResult RunAntennaJob(const TempDir& dir, const std::string& cmd) {
  WriteFileText(dir.File("job.cmd"), cmd);
  return RunProgram("formswap", {"job.cmd"}, dir.path);
}

// The NOMINAL FREQUENCY of a DT1's HD as the library reads it.
double HdFrequency(const std::string& dt1) {
  // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns a
  // value; a failed read is recorded and the caller's comparison still runs and reports.
  GprFileFacts facts;
  EXPECT_EQ(GetGprFileFacts(dt1.c_str(), 0, nullptr, &facts), 0) << dt1;
  return facts.hd.ant_freq;
}

// One antenna name written into the DZT header, with the NOMINAL FREQUENCY the DT1's HD must then
// hold (0.0 when the name states none).
struct AntennaCase {
  const char* label;
  const char* antname;
  double mhz;
};
void PrintTo(const AntennaCase& c, std::ostream* os) { *os << c.label; }
class FormswapAntennaFrequency : public testing::TestWithParam<AntennaCase> {};

// Only the antenna name differs between cases, so any difference in the HD frequency comes from
// the name alone.
TEST_P(FormswapAntennaFrequency, ReachesTheHdOfADt1) {
  const AntennaCase& c = GetParam();
  TempDir dir;
  DztFixture d;
  d.samples = 256;
  d.traces = 12;
  d.range_ns = 60.0f;
  d.antname = c.antname;
  d.text = "Field 7, line 3";
  WriteFileBytes(dir.File("LINE.DZT"), MakeDztFile(d));
  RunResult r = RunAntennaJob(dir, AntennaJob("LINE.DZT", "LINE.DT1"));
  ASSERT_EQ(r.status, 0) << r.out;
  // Compared exactly: every expected value is whole megahertz, so "1.5GHz" must come out as
  // exactly 1500.0; the HD text is shown on failure.
  EXPECT_EQ(HdFrequency(dir.File("LINE.DT1")), c.mhz) << ReadFileText(dir.File("LINE.HD"));
}

// Covers a unit written right after the number, a blank before the unit, gigahertz scaled to
// megahertz, a model name with no unit that still yields 900, and a name with no frequency at all.
INSTANTIATE_TEST_SUITE_P(Names, FormswapAntennaFrequency,
                         testing::Values(AntennaCase{"UnitName", "400MHz", 400.0},
                                         AntennaCase{"BlankBeforeUnit", "400 MHz", 400.0},
                                         AntennaCase{"Gigahertz", "1.5GHz", 1500.0},
                                         AntennaCase{"Model", "3101D", 900.0},
                                         AntennaCase{"NoFrequency", "SYNTH", 0.0}),
                         [](const testing::TestParamInfo<AntennaCase>& i) { return std::string(i.param.label); });

// Skipped when no field data folder is set; the input stays in that folder and only the output
// goes to the temporary one, through its full path.
TEST(FieldData, FormswapKeepsTheFrequencyOfACurrentUnitsAntennaName) {
  const std::string field = FieldDataDir();
  if (field.empty()) GTEST_SKIP() << FieldDataAbsent();
  TempDir dir;
  RunResult r = RunAntennaJob(dir, AntennaJob(field + "/FILE____032.DZT", dir.File("F32.DT1")));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(HdFrequency(dir.File("F32.DT1")), 400.0) << ReadFileText(dir.File("F32.HD"));
}

// ---------------------------------------------------------------- permittivity
struct PermittivityCase {
  const char* label;
  const char* format;  // surveygen's, or "dzt-no-epsr" for a DZT stating none
  const char* input;
  const char* output;
  const char* extra;
  bool warned;
  // Compared against the header's float field, so the values used here (0.0 and 6.25) are exact in
  // float.
  double epsr;  // of the DZT output (-1: no DZT output)
};
void PrintTo(const PermittivityCase& c, std::ostream* os) { *os << c.label; }
class FormswapPermittivity : public testing::TestWithParam<PermittivityCase> {};

TEST_P(FormswapPermittivity, ADztWithoutOneIsNamedOnTheConsole) {
  const PermittivityCase& c = GetParam();
  TempDir dir;
  // A DZT stating no permittivity is built directly with its rh_epsr forced to 0; every other
  // input comes from surveygen with a fixed seed, so repeated runs convert the same data.
  if (std::string(c.format) == "dzt-no-epsr") {
    DztFixture d;
    d.samples = 128;
    d.traces = 8;
    d.antname = "400MHz";
    d.edit = [](DztHdr& h, int) { h.set_rh_epsr(0.0f); };
    WriteFileBytes(dir.File(c.input), MakeDztFile(d));
  } else {
    RunResult g = RunProgram(
        "surveygen", {std::string("--format=") + c.format, "--traces=16", "--samples=128", "--seed=5", c.input},
        dir.path);
    ASSERT_EQ(g.status, 0) << g.out << g.err;
  }
  RunResult r = RunAntennaJob(dir, AntennaJob(c.input, c.output, c.extra));
  ASSERT_EQ(r.status, 0) << r.out;
  // The whole expected sentence, with the input and output names filled in, must appear exactly,
  // newline included.
  const std::string warning = std::string("WARNING: ") + c.input +
                              " states no dielectric constant and nominal_rdp is not set: " + c.output +
                              " is written with a permittivity of 0.0, which programs that compute depths divide by.\n";
  EXPECT_EQ(r.out.find(warning) != std::string::npos, c.warned) << r.out;
  // The shorter phrase is checked as well, so a reworded warning that still appears when none is
  // expected fails too.
  EXPECT_EQ(r.out.find("nominal_rdp is not set") != std::string::npos, c.warned) << r.out;
  // Only the DZT-output cases read the header back; -1 marks the SEG-Y output and the DZT input
  // that states its own value.
  if (c.epsr >= 0) {
    int nh = 0, nt = 0, hb = 0;
    DztHdr h;
    ASSERT_EQ(ReadOneDztHeader(dir.File(c.output).c_str(), &nh, &nt, 0, &hb, &h), 0);
    EXPECT_EQ(h.rh_epsr(), float(c.epsr));  // written as given: the warning changes no value
  }
}

// DT1, SEG-Y and a DZT stating none all warn and write 0.0; nominal_rdp = 6.25 supplies the value
// and silences the warning; a DZT stating a value and a SEG-Y output never warn.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FormswapPermittivity,
    testing::Values(PermittivityCase{"Dt1", "dt1", "LINE.DT1", "OUT.DZT", "", true, 0.0},
                    PermittivityCase{"Segy", "segy", "LINE.SGY", "OUT.DZT", "", true, 0.0},
                    PermittivityCase{"DztStatingNone", "dzt-no-epsr", "LINE.DZT", "OUT.DZT", "", true, 0.0},
                    PermittivityCase{"Dt1WithNominalRdp", "dt1", "LINE.DT1", "OUT.DZT", "nominal_rdp = 6.25\n",
                                     false, 6.25},
                    PermittivityCase{"DztStatingOne", "dzt", "LINE.DZT", "OUT.DZT", "", false, -1},
                    PermittivityCase{"Dt1ToSegy", "dt1", "LINE.DT1", "OUT.SGY", "", false, -1}),
    [](const testing::TestParamInfo<PermittivityCase>& i) { return std::string(i.param.label); });

}  // namespace
