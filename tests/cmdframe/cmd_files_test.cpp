// The keyword programs' file lists: the same-file checks and their cost.
#include "cmd_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

namespace {

// One row of the clash table: names relative to the temporary folder, whether two inputs naming
// the same file count as a clash, and the single CmdNameClash the check must return for that row.
struct ClashCase {
  const char* name;
  std::vector<std::string> ins, outs;
  bool inputs_must_differ;
  CmdNameClash expected;
};
// gtest prints a failing parameter through PrintTo, so a failure shows only the case name instead
// of the whole struct with its vectors.
void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.name; }

class CmdNameCheckTest : public testing::TestWithParam<ClashCase> {};

// Run in a folder holding a.dzt, LINE.DT1 and LINE.HD, job.cmd and prog.log.
TEST_P(CmdNameCheckTest, FindsTheFirstClashInOrder) {
  const ClashCase& c = GetParam();
  TempDir dir;
  // Only these five files exist; outputs such as b.dzt or new.sgy are absent, so the check must
  // also compare names whose files are not yet on disk.
  for (const char* f : {"a.dzt", "LINE.DT1", "LINE.HD", "job.cmd", "prog.log"}) WriteFileText(dir.File(f), "x");
  CmdFileLists lists;
  for (const auto& n : c.ins) lists.dat_infilename.push_back(dir.File(n));
  for (const auto& n : c.outs) lists.dat_outfilename.push_back(dir.File(n));
  // The count is taken from the same list the names were pushed from, so count and list always
  // agree here.
  lists.num_input_files = int(c.ins.size());
  // The last argument holds the files a run must not overwrite (the command file and the log); an
  // output naming either, in any letter case, is kOutputIsJobFile.
  EXPECT_EQ(CheckCmdFileNames(lists, c.inputs_must_differ, {dir.File("job.cmd"), dir.File("prog.log")}),
            c.expected);
}

// Rows cover letter case, "./" paths and HD companions. In the last row job.cmd is both an input
// and an output, and the result is kInputInOutputs: the input-against-output check is reported
// before the job-file check.
INSTANTIATE_TEST_SUITE_P(
    Cases, CmdNameCheckTest,
    testing::Values(
        ClashCase{"Distinct", {"a.dzt", "LINE.DT1"}, {"b.dzt", "OUT.DT1"}, true, CmdNameClash::kNone},
        ClashCase{"OutputIsInputInOtherCase", {"a.dzt"}, {"A.DZT"}, false, CmdNameClash::kInputInOutputs},
        ClashCase{"OutputIsInputOtherPath", {"a.dzt"}, {"./a.dzt"}, false, CmdNameClash::kInputInOutputs},
        ClashCase{"OutputHdIsInputHd", {"LINE.DT1"}, {"line.hd"}, false, CmdNameClash::kInputInOutputs},
        ClashCase{"OutputsShareTheirHd", {"a.dzt", "LINE.DT1"}, {"X.DT1", "x.hd"}, false,
                  CmdNameClash::kOutputRepeated},
        ClashCase{"NewOutputsSameInAnotherCase", {"a.dzt", "LINE.DT1"}, {"new.sgy", "NEW.SGY"}, false,
                  CmdNameClash::kOutputRepeated},
        ClashCase{"InputsRepeatedWhenAsked", {"a.dzt", "A.DZT"}, {"b.dzt", "c.dzt"}, true,
                  CmdNameClash::kInputRepeated},
        ClashCase{"InputsRepeatedAllowed", {"a.dzt", "A.DZT"}, {"b.dzt", "c.dzt"}, false, CmdNameClash::kNone},
        // Only the inputs themselves are compared, not an input with another's HD file.
        ClashCase{"InputAndAnotherInputsHd", {"LINE.DT1", "LINE.HD"}, {"b.dzt", "c.dzt"}, true,
                  CmdNameClash::kNone},
        ClashCase{"OutputIsTheCommandFile", {"a.dzt"}, {"JOB.CMD"}, false, CmdNameClash::kOutputIsJobFile},
        ClashCase{"OutputIsTheLog", {"a.dzt"}, {"Prog.Log"}, false, CmdNameClash::kOutputIsJobFile},
        ClashCase{"InputWinsOverJobFile", {"job.cmd"}, {"job.cmd"}, false, CmdNameClash::kInputInOutputs}),
    [](const testing::TestParamInfo<ClashCase>& i) { return std::string(i.param.name); });

// Each listed name is resolved exactly once, so the checks grow with the
// number of names, not with its square.
int g_resolutions = 0;
// Same result as SameFileKeysOf, but each call bumps g_resolutions; it is passed as
// CheckCmdFileNames' resolver so the test sees how many names were resolved.
SameFileKeys CountingKeys(std::string_view name, PathLookupCache* cache) {
  ++g_resolutions;
  return SameFileKeysOf(name, cache);
}

TEST(CmdNameCheckCost, EachNameIsResolvedOnce) {
  TempDir dir;
  // For n = 1000 the expected count is 2001 (1000 inputs, 1000 outputs, one job file) rather than
  // about a million pairwise comparisons.
  for (int n : {1, 10, 1000}) {
    CmdFileLists lists;
    for (int i = 0; i < n; ++i) {
      lists.dat_infilename.push_back(dir.File("IN" + std::to_string(i) + ".DZT"));
      lists.dat_outfilename.push_back(dir.File("OUT" + std::to_string(i) + ".SGY"));
    }
    lists.num_input_files = n;
    // The counter is global, so it is reset before each size or the counts would add up.
    g_resolutions = 0;
    EXPECT_EQ(CheckCmdFileNames(lists, true, {dir.File("job.cmd")}, CountingKeys), CmdNameClash::kNone);
    EXPECT_EQ(g_resolutions, 2 * n + 1) << n;
  }
}

// Two DT1 inputs, a DT1 output and an SGY output: each DT1 name also has its HD file resolved, so
// three of the four names add one more resolution.
TEST(CmdNameCheckCost, ADt1NameIsResolvedWithItsHdFile) {
  TempDir dir;
  CmdFileLists lists;
  lists.dat_infilename = {dir.File("A.DT1"), dir.File("B.DT1")};
  lists.dat_outfilename = {dir.File("C.DT1"), dir.File("D.SGY")};
  lists.num_input_files = 2;
  g_resolutions = 0;
  EXPECT_EQ(CheckCmdFileNames(lists, false, {}, CountingKeys), CmdNameClash::kNone);
  EXPECT_EQ(g_resolutions, 4 + 3);  // four names, three HD files
}

// The keys agree with the pairwise test they replace.
TEST(CmdNameCheckCost, KeysAgreeWithSameFileIgnoringCase) {
  TempDir dir;
  WriteFileText(dir.File("a.dzt"), "x");
  const std::vector<std::string> names = {dir.File("a.dzt"),  dir.File("A.DZT"), dir.File("./a.dzt"),
                                          dir.File("b.dzt"),  dir.File("B.DZT"), dir.File("sub/../b.dzt"),
                                          "Q:\\\\unmapped.dzt", dir.File("c.dzt")};
  // All ordered pairs are compared, each name with itself too, so 64 comparisons cover case, "./",
  // "sub/.." and the unmapped drive name.
  for (const auto& a : names)
    for (const auto& b : names) {
      SameFileKeys ka = SameFileKeysOf(a), kb = SameFileKeysOf(b);
      // A key counts only when it is not empty, so two names that both give an empty key are not
      // taken as the same file.
      bool shared = (!ka.exact.empty() && ka.exact == kb.exact) || (!ka.upper.empty() && ka.upper == kb.upper);
      EXPECT_EQ(shared, SameFileIgnoringCase(a, b)) << a << " / " << b;
    }
}

}  // namespace
