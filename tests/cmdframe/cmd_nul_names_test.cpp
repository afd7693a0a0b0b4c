// File names holding a NUL byte: the system reads a name only up to its
// first NUL, so `OTHER.TXT<NUL>.DZT` would open or replace OTHER.TXT.  The
// shared name setters and file lists refuse such a name as a setting that
// ends the run, naming the file, the line and the keyword, and keep the
// setting as it was; warnings that repeat a value leave its NUL bytes out of
// the console and the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmd_files.h"
#include "cmd_frame.h"
#include "cmd_reader.h"
#include "testsupport.h"

namespace {

using namespace std::string_literals;

struct NameRecord : CmdFileLists {
  std::string dzt_outfilename = "KEPT.DZT";
  std::string other = "none";
};

constexpr CmdKeyword<NameRecord> kNameTable[] = {
    CmdInputCountKeyword<NameRecord>(),
    CmdInputListKeyword<NameRecord>(),
    CmdOutputListKeyword<NameRecord>(),
    {"dzt_outfilename",
     [](CmdReader& rd, NameRecord& r, std::string& v) { SetCmdFileName(rd, v, r.dzt_outfilename, 79, "dzt_outfilename"); },
     CmdValueKind::kString},
    {"other", [](CmdReader&, NameRecord& r, std::string& v) { ParseCmdString(v, r.other); }, CmdValueKind::kString},
};

struct NulNameCase {
  const char* label;
  std::string text;      // the command file
  std::string refused;   // the refused setting after "ERROR: <file> line ", or empty
  std::vector<std::string> inputs, outputs;
  std::string dzt_outfilename;
};
void PrintTo(const NulNameCase& c, std::ostream* os) { *os << c.label; }

const std::string kLists = "num_input_files = 2\ninput_filelist[] = A.DZT B.DZT\n";

class CmdNulName : public testing::TestWithParam<NulNameCase> {};

TEST_P(CmdNulName, IsARefusedSettingAndTheSettingKeepsItsValue) {
  const NulNameCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("job.cmd");
  WriteFileText(path, c.text);
  CmdFrame frame;
  CmdReader reader;
  reader.frame = &frame;
  std::string opened = path;
  ASSERT_TRUE(reader.Open(opened));
  NameRecord r;
  testing::internal::CaptureStdout();
  RunCmdSettings<NameRecord>(reader, kNameTable, r);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(frame.refused_setting, c.refused.empty() ? "" : "ERROR: " + path + " line " + c.refused);
  EXPECT_EQ(frame.refused_setting.find('\0'), std::string::npos);
  EXPECT_EQ(r.dat_infilename, c.inputs);
  EXPECT_EQ(r.dat_outfilename, c.outputs);
  EXPECT_EQ(r.dzt_outfilename, c.dzt_outfilename);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CmdNulName,
    testing::Values(
        NulNameCase{"SoundNamesAreTaken",
                    kLists + "output_filelist[] = C.DZT D.DZT\ndzt_outfilename = \"OUT.DZT\"\n",
                    "",
                    {"A.DZT", "B.DZT"},
                    {"C.DZT", "D.DZT"},
                    "OUT.DZT"},
        NulNameCase{"QuotedName",
                    kLists + "dzt_outfilename = \"OTHER.TXT\0.DZT\"\n"s,
                    "3: dzt_outfilename holds a NUL byte after \"OTHER.TXT\"; names holding one are not taken",
                    {"A.DZT", "B.DZT"},
                    {},
                    "KEPT.DZT"},
        NulNameCase{"QuotedNameStartingWithIt",
                    "dzt_outfilename = \"\0X\"\n"s,
                    "1: dzt_outfilename holds a NUL byte after \"\"; names holding one are not taken",
                    {},
                    {},
                    "KEPT.DZT"},
        NulNameCase{"OutputListFirstItem",
                    kLists + "output_filelist[] = OTHER.TXT\0.DZT D.DZT\n"s,
                    "3: output_filelist[] item 1 holds a NUL byte after \"OTHER.TXT\"; names holding one are not taken",
                    {"A.DZT", "B.DZT"},
                    {},
                    "KEPT.DZT"},
        NulNameCase{"OutputListOnItsNextLine",
                    kLists + "output_filelist[] = C.DZT\n\n  D\0.DZT\n"s,
                    "5: output_filelist[] item 2 holds a NUL byte after \"D\"; names holding one are not taken",
                    {"A.DZT", "B.DZT"},
                    {},
                    "KEPT.DZT"},
        NulNameCase{"InputListKeepsTheEarlierList",
                    kLists + "input_filelist[] = A.DZT B\0.DZT\n"s,
                    "3: input_filelist[] item 2 holds a NUL byte after \"B\"; names holding one are not taken",
                    {"A.DZT", "B.DZT"},
                    {},
                    "KEPT.DZT"},
        // The first refused setting is the one reported.
        NulNameCase{"FirstOfTwo",
                    "dzt_outfilename = \"A\0\"\n"s + kLists + "output_filelist[] = C\0 D\n"s,
                    "1: dzt_outfilename holds a NUL byte after \"A\"; names holding one are not taken",
                    {"A.DZT", "B.DZT"},
                    {},
                    "KEPT.DZT"}),
    [](const testing::TestParamInfo<NulNameCase>& i) { return std::string(i.param.label); });

// A warning repeating a value or keyword that holds a NUL leaves it out: on
// the console the NUL ended the line (its line end was lost and the next
// warning ran on), and the log got the byte itself.
struct NulWarningCase {
  const char* label;
  std::string text;
  std::string warning;  // after "WARNING: <file> line "
};
void PrintTo(const NulWarningCase& c, std::ostream* os) { *os << c.label; }

class CmdNulWarning : public testing::TestWithParam<NulWarningCase> {};

TEST_P(CmdNulWarning, LeavesTheNulOutOfConsoleAndLog) {
  const NulWarningCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File("job.cmd");
  WriteFileText(path, c.text);
  CmdProgram program;
  program.name = "NAMETEST";
  const std::string log_path = dir.File("names.log");
  program.log_name = log_path.c_str();
  CmdFrame frame;
  testing::internal::CaptureStdout();
  FrameStart(frame, program);
  CmdReader reader;
  reader.frame = &frame;
  std::string opened = path;
  ASSERT_TRUE(reader.Open(opened));
  NameRecord r;
  RunCmdSettings<NameRecord>(reader, kNameTable, r);
  frame.log.Close();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "WARNING: " + path + " line " + c.warning + "\n";
  EXPECT_NE(out.find(line), std::string::npos) << out;
  const std::string log = ReadFileText(log_path);
  EXPECT_EQ(log.find('\0'), std::string::npos);
  EXPECT_NE(log.find(line.substr(0, line.size() - 1) + "\r\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, CmdNulWarning,
    testing::Values(NulWarningCase{"UnclosedQuotedValue", "other = \"AB\0CD\n"s,
                                   "1: the value \"\"ABCD\" of other cannot be read; it is ignored."},
                    NulWarningCase{"UnknownKeyword", "ot\0her = 1\nother = \"x\"\n"s,
                                   "1: unknown keyword \"other\" is ignored."}),
    [](const testing::TestParamInfo<NulWarningCase>& i) { return std::string(i.param.label); });

}  // namespace
