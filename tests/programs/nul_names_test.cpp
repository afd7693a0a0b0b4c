// A file name in a command file that holds a NUL byte: every keyword
// program refuses it as a parameter error naming the file, the line and the
// keyword, before any file is read or written.  The system reads a name only
// up to its first NUL, so `output_filelist[] = OTHER.TXT<NUL>.DZT` made
// WAVEWORK replace OTHER.TXT with DZT data (status 0), and SPEEDFIT,
// MIDGATHER and DEPTHCUT did the whole job before failing at the save.  The
// NUL itself is written to no log.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "example_commands.h"
#include "output_safety.h"
#include "testsupport.h"

namespace {
// The helpers have names of their own: this file is compiled together with
// others of its folder.
namespace nul_names {

struct NulNameCase {
  const char* label;
  const char* program;
  // The command file; "<NUL>" stands for the NUL byte.
  std::string job;
  // What the refusal says after "ERROR: JOB.CMD line <n>: ".
  std::string refusal;
};
void PrintTo(const NulNameCase& c, std::ostream* os) { *os << c.label; }

std::string WithNul(std::string text) {
  for (size_t at = text.find("<NUL>"); at != std::string::npos; at = text.find("<NUL>", at + 1))
    text.replace(at, 5, std::string(1, '\0'));
  return text;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Refusal(const std::string& place, const std::string& before) {
  return place + " holds a NUL byte after \"" + before + "\"; names holding one are not taken";
}

const char* const kBatch = "batch = \"TRUE\"\n";

std::string Wavework(const std::string& inputs, const std::string& outputs, int count = 1) {
  return std::string(kBatch) + "num_input_files = " + std::to_string(count) + "\ninput_filelist[] = " + inputs +
         "\noutput_filelist[] = " + outputs + "\n";
}

std::string Formswap(const std::string& input, const std::string& output) {
  return ExampleCommands("FORMSWAP.CMD",
                         {{"num_input_files", "1"}, {"input_filelist[]", input}, {"output_filelist[]", output}});
}

// RADSCOPE on LINE.DZT writing OUT.EPS, with `extra` settings after.
std::string Radscope(const std::string& data, const std::string& eps, const std::string& extra = "") {
  return ExampleCommands("RADSCOPE.CMD", {{"data_infilename", Quoted(data)},
                                          {"eps_outfilename", Quoted(eps)},
                                          {"pcx_outfilename", Quoted("")},
                                          {"next_cmd_filename", Quoted("")}}) +
         extra;
}

std::string Tracewarp(const std::string& in, const std::string& out, const std::string& extra = "") {
  return ExampleCommands("TRACEWARP.CMD", {{"dat_infilename", Quoted(in)},
                                           {"dat_outfilename", Quoted(out)},
                                           {"mrk_infilename", Quoted("")},
                                           {"xyz_infilename", Quoted("")}}) +
         extra;
}

std::string Depthcut(const std::string& input, const std::string& extra = "") {
  return std::string(kBatch) + "num_input_files = 1\ninput_filelist[] = " + input +
         "\ntxt_outfilename = \"slice\"\nx_first = 0\nx_last = 2\nx_columns = 4\ny_first = -0.5\n"
         "y_last = 0.5\ny_rows = 2\nz_first = 0\nz_last = 30\nz_layers = 2\n" +
         extra;
}

std::string Speedfit(const std::string& in, const std::string& out) {
  return ExampleCommands("SPEEDFIT.CMD", {{"dzt_infilename", Quoted(in)}, {"dzt_outfilename", Quoted(out)}});
}

std::string Midgather(const std::string& inputs, const std::string& out) {
  return ExampleCommands("MIDGATHER.CMD",
                         {{"num_input_files", "3"}, {"input_filelist[]", inputs}, {"dzt_outfilename", Quoted(out)}});
}

std::string Gridfill(const std::string& in, const std::string& out) {
  return ExampleCommands("GRIDFILL.CMD", {{"xyz_infilename", Quoted(in)}, {"xyz_outfilename", Quoted(out)}});
}

const std::vector<NulNameCase>& NulNameCases() {
  static const std::vector<NulNameCase> cases = {
      {"WaveworkOutputList", "wavework", Wavework("LINE.DZT", "OTHER.TXT<NUL>.DZT"),
       Refusal("output_filelist[] item 1", "OTHER.TXT")},
      {"WaveworkInputList", "wavework", Wavework("LINE.DZT<NUL>.OLD", "OUT.DZT"),
       Refusal("input_filelist[] item 1", "LINE.DZT")},
      {"WaveworkOutputListNextLine", "wavework", Wavework("LINE.DZT B.DZT", "OUT.DZT\n  OTHER.TXT<NUL>.DZT", 2),
       Refusal("output_filelist[] item 2", "OTHER.TXT")},
      {"FormswapOutputList", "formswap", Formswap("LINE.DZT", "OTHER.TXT<NUL>.SGY"),
       Refusal("output_filelist[] item 1", "OTHER.TXT")},
      {"FormswapInputList", "formswap", Formswap("LINE<NUL>.DZT", "OUT.SGY"), Refusal("input_filelist[] item 1", "LINE")},
      {"RadscopeData", "radscope", Radscope("LINE.DZT<NUL>X", "OUT.EPS"), Refusal("data_infilename", "LINE.DZT")},
      {"RadscopeEps", "radscope", Radscope("LINE.DZT", "OTHER.TXT<NUL>.EPS"), Refusal("eps_outfilename", "OTHER.TXT")},
      {"RadscopePcx", "radscope", Radscope("LINE.DZT", "OUT.EPS", "pcx_outfilename = \"OTHER.TXT<NUL>.PCX\"\n"),
       Refusal("pcx_outfilename", "OTHER.TXT")},
      {"RadscopeMarks", "radscope", Radscope("LINE.DZT", "OUT.EPS", "mrk_infilename = \"LINE<NUL>.MRK\"\n"),
       Refusal("mrk_infilename", "LINE")},
      {"RadscopeLabels", "radscope", Radscope("LINE.DZT", "OUT.EPS", "lbl_infilename = \"L<NUL>.LBL\"\n"),
       Refusal("lbl_infilename", "L")},
      {"RadscopeStations", "radscope", Radscope("LINE.DZT", "OUT.EPS", "xyz_infilename = \"STATIONS.XYZ<NUL>\"\n"),
       Refusal("xyz_infilename", "STATIONS.XYZ")},
      {"RadscopeNextFile", "radscope", Radscope("LINE.DZT", "OUT.EPS", "next_cmd_filename = \"JOB<NUL>.CMD\"\n"),
       Refusal("next_cmd_filename", "JOB")},
      {"TracewarpInput", "tracewarp", Tracewarp("LINE.DZT<NUL>X", "OUT.DZT"), Refusal("dat_infilename", "LINE.DZT")},
      {"TracewarpOutput", "tracewarp", Tracewarp("LINE.DZT", "OTHER.TXT<NUL>.DZT"),
       Refusal("dat_outfilename", "OTHER.TXT")},
      {"TracewarpMarks", "tracewarp", Tracewarp("LINE.DZT", "OUT.DZT", "mrk_infilename = \"LINE<NUL>.MRK\"\n"),
       Refusal("mrk_infilename", "LINE")},
      {"TracewarpStations", "tracewarp", Tracewarp("LINE.DZT", "OUT.DZT", "xyz_infilename = \"LINE<NUL>.XYZ\"\n"),
       Refusal("xyz_infilename", "LINE")},
      {"DepthcutInputList", "depthcut", Depthcut("LINE.DZT<NUL>X"), Refusal("input_filelist[] item 1", "LINE.DZT")},
      {"DepthcutSliceTemplate", "depthcut", Depthcut("LINE.DZT", "txt_outfilename = \"OTHER<NUL>.TXT\"\n"),
       Refusal("txt_outfilename", "OTHER")},
      {"DepthcutVolume", "depthcut", Depthcut("LINE.DZT", "t3d_outfilename = \"OTHER.TXT<NUL>\"\n"),
       Refusal("t3d_outfilename", "OTHER.TXT")},
      {"DepthcutReport", "depthcut", Depthcut("LINE.DZT", "inf_outfilename = \"OTHER.TXT<NUL>.INF\"\n"),
       Refusal("inf_outfilename", "OTHER.TXT")},
      {"DepthcutFolder", "depthcut", Depthcut("LINE.DZT", "out_directory = \"res<NUL>/a\"\n"),
       Refusal("out_directory", "res")},
      {"SpeedfitInput", "speedfit", Speedfit("LINE.DZT<NUL>X", "OUT.DZT"), Refusal("dzt_infilename", "LINE.DZT")},
      {"SpeedfitOutput", "speedfit", Speedfit("LINE.DZT", "OTHER.TXT<NUL>.DZT"),
       Refusal("dzt_outfilename", "OTHER.TXT")},
      {"MidgatherInputList", "midgather", Midgather("LINE.DZT B.DZT C<NUL>.DZT", "OUT.DZT"),
       Refusal("input_filelist[] item 3", "C")},
      {"MidgatherOutput", "midgather", Midgather("LINE.DZT B.DZT C.DZT", "OTHER.TXT<NUL>.DZT"),
       Refusal("dzt_outfilename", "OTHER.TXT")},
      {"GridfillInput", "gridfill", Gridfill("STATIONS.XYZ<NUL>X", "OUT.XYZ"), Refusal("xyz_infilename", "STATIONS.XYZ")},
      {"GridfillOutput", "gridfill", Gridfill("STATIONS.XYZ", "OTHER.TXT<NUL>.XYZ"),
       Refusal("xyz_outfilename", "OTHER.TXT")},
  };
  return cases;
}

bool IsLog(const std::string& name) { return UpperCopy(name).ends_with(".LOG"); }

class NulInAName : public testing::TestWithParam<NulNameCase> {};

TEST_P(NulInAName, IsAParameterErrorBeforeAnythingIsReadOrWritten) {
  const NulNameCase& c = GetParam();
  TempDir dir;
  for (const char* name : {"LINE.DZT", "B.DZT", "C.DZT"}) {
    const RunResult made = RunProgram("surveygen", {"--traces=40", "--samples=64", "--ticks=10", name}, dir.path);
    ASSERT_EQ(made.status, 0) << made.out;
  }
  WriteFileText(dir.File("OTHER.TXT"), "the user's own text\n");
  WriteFileText(dir.File("STATIONS.XYZ"), "3\n0 0 100\n100 0 101\n200 0 102\n");
  WriteFileText(dir.File("JOB.CMD"), WithNul(c.job));
  const FolderFiles before = ReadFolderFiles(dir.path);
  const RunResult r = RunProgram(c.program, {"JOB.CMD"}, dir.path, "", {"GPR_HEADLESS=1"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("ERROR: JOB.CMD line "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(c.refusal), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
  // The run ends at its parameters: no summary of them is shown.
  std::string rest = r.out;
  if (const size_t at = rest.find(c.refusal); at != std::string::npos) rest.erase(at, c.refusal.size());
  EXPECT_EQ(rest.find("cmd_filename"), std::string::npos) << r.out;
  // Nothing but the program's log is written; the log has the refusal and
  // no NUL byte.
  const FolderFiles after = ReadFolderFiles(dir.path);
  std::set<std::string> logs;
  for (const auto& [name, bytes] : after)
    if (IsLog(name)) {
      logs.insert(name);
      const std::string text(bytes.begin(), bytes.end());
      EXPECT_EQ(text.find('\0'), std::string::npos) << name;
      EXPECT_NE(text.find(c.refusal), std::string::npos) << name << "\n" << text;
    }
  EXPECT_EQ(FolderChanges(before, after, logs), "");
  EXPECT_FALSE(PathExists(dir.File("res"))) << "out_directory was made";
}

INSTANTIATE_TEST_SUITE_P(KeywordPrograms, NulInAName, testing::ValuesIn(NulNameCases()),
                         [](const testing::TestParamInfo<NulNameCase>& i) { return std::string(i.param.label); });

// The refusal comes before any input is read: with a NUL in an output name
// and an input that is not there, the run says only what the name holds
// (the programs that read their inputs before reporting a refused setting
// added their errors about the missing input).
struct BeforeInputsCase {
  const char* label;
  const char* program;
  std::string job;
  std::string refusal;
};
void PrintTo(const BeforeInputsCase& c, std::ostream* os) { *os << c.label; }

class NulNameBeforeInputs : public testing::TestWithParam<BeforeInputsCase> {};

TEST_P(NulNameBeforeInputs, NamesOnlyTheRefusedSetting) {
  const BeforeInputsCase& c = GetParam();
  TempDir dir;
  WriteFileText(dir.File("JOB.CMD"), WithNul(c.job));
  const RunResult r = RunProgram(c.program, {"JOB.CMD"}, dir.path, "", {"GPR_HEADLESS=1"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(c.refusal), std::string::npos) << r.out;
  // The refusal is the run's only error: nothing about the missing input.
  size_t errors = 0;
  for (size_t at = r.out.find("ERROR"); at != std::string::npos; at = r.out.find("ERROR", at + 1)) ++errors;
  EXPECT_EQ(errors, 1u) << r.out;
  EXPECT_EQ(r.out.find("GONE"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    KeywordPrograms, NulNameBeforeInputs,
    testing::Values(
        BeforeInputsCase{"Speedfit", "speedfit", Speedfit("GONE.DZT", "OUT<NUL>.DZT"), Refusal("dzt_outfilename", "OUT")},
        BeforeInputsCase{"Midgather", "midgather", Midgather("GONE0.DZT GONE1.DZT GONE2.DZT", "OUT<NUL>.DZT"),
                         Refusal("dzt_outfilename", "OUT")},
        BeforeInputsCase{"Tracewarp", "tracewarp", Tracewarp("GONE.DZT", "OUT.DZT", "mrk_infilename = \"M<NUL>.MRK\"\n"),
                         Refusal("mrk_infilename", "M")},
        BeforeInputsCase{"Depthcut", "depthcut", Depthcut("GONE.DZT", "t3d_outfilename = \"OUT<NUL>\"\n"),
                         Refusal("t3d_outfilename", "OUT")},
        BeforeInputsCase{"Radscope", "radscope", Radscope("GONE.DZT", "OUT<NUL>.EPS"), Refusal("eps_outfilename", "OUT")},
        // A name refused after a sound one keeps the sound one.
        BeforeInputsCase{"Gridfill", "gridfill", Gridfill("GONE.XYZ", "OUT.XYZ") + "xyz_outfilename = \"OUT<NUL>.XYZ\"\n",
                         Refusal("xyz_outfilename", "OUT")}),
    [](const testing::TestParamInfo<BeforeInputsCase>& i) { return std::string(i.param.label); });

// A command file RADSCOPE chains to is read as the first one: its name
// with a NUL ends the chain there, as its other parameter errors do, and
// the log names it (the chained page was drawn from the name cut at the NUL).
TEST(NulNameInAChainedFile, EndsTheChainAndIsLogged) {
  TempDir dir;
  const RunResult made = RunProgram("surveygen", {"--traces=40", "--samples=64", "--ticks=10", "LINE.DZT"}, dir.path);
  ASSERT_EQ(made.status, 0) << made.out;
  WriteFileText(dir.File("JOB.CMD"), Radscope("LINE.DZT", "OUT.EPS", "next_cmd_filename = \"NEXT.CMD\"\n"));
  WriteFileText(dir.File("NEXT.CMD"), WithNul(Radscope("LINE.DZT<NUL>X", "OUT.EPS")));
  const RunResult r = RunProgram("radscope", {"JOB.CMD"}, dir.path, "", {"GPR_HEADLESS=1"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find('\0'), std::string::npos);
  EXPECT_FALSE(ReadFileBytes(dir.File("OUT.EPS")).empty()) << "the first file's page was not written";
  const std::string log = ReadFileText(dir.File("RADSCOPE.LOG"));
  EXPECT_EQ(log.find('\0'), std::string::npos);
  EXPECT_NE(log.find("ERROR: NEXT.CMD line "), std::string::npos) << log;
  EXPECT_NE(log.find(Refusal("data_infilename", "LINE.DZT")), std::string::npos) << log;
}

}  // namespace nul_names
}  // namespace
