// README.md is the users' manual: its install line installs what CI
// installs, every program has its section with its exit statuses and its
// keywords or arguments, no table cell is too long to read, and every
// example command file it names exists and runs on the demo's files.
#include "readme_manual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform.h"
#include "testsupport.h"

namespace {

// ------------------------------------------------------------ the checks themselves

struct ManualCase {
  const char* name;
  std::string readme;
  // Each entry is a part of one fault's message; together with the cases' README text it drives
  // ExpectFaults.
  std::vector<std::string> faults;  // each a part of one fault, in any order
};
void PrintTo(const ManualCase& c, std::ostream* os) { *os << c.name; }

// The count must match exactly, and each expected part must occur in some fault found. Because
// matching is by substring, expected texts such as "clang," carry a comma so they cannot match
// inside the libclang-rt-dev fault.
void ExpectFaults(const std::vector<std::string>& found, const std::vector<std::string>& expected) {
  std::string all;
  for (const std::string& f : found) all += "\n  " + f;
  EXPECT_EQ(found.size(), expected.size()) << "faults found:" << all;
  for (const std::string& e : expected)
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& f) { return f.find(e) != std::string::npos; }))
        << "expected a fault with \"" << e << "\"; found:" << all;
}

// The package list the install-line cases check README text against; the README test itself reads
// the list from .ci/run.
const std::vector<std::string> kCiPackages = {"cmake", "g++", "clang", "libclang-rt-dev"};

// The install line is an indented apt-get install. sudo, -y and --no-install-recommends may
// appear, and so may extra packages in any order. A word starting with "--" is an option, so
// "--libclang-rt-dev" names nothing. A second install line is a fault of its own, and its packages
// do not count. apt-cache search is no install line at all, so every package is reported.
const ManualCase kInstallCases[] = {
    {"EveryPackageNamed", "# X\n\n    sudo apt-get install --no-install-recommends cmake g++ clang libclang-rt-dev\n", {}},
    {"WithoutSudo", "    apt-get install -y g++ cmake libclang-rt-dev clang extra\n", {}},
    {"PackageLeftOut", "    sudo apt-get install cmake g++ clang\n", {"does not name libclang-rt-dev"}},
    {"TwoLeftOut", "    sudo apt-get install cmake g++\n", {"does not name clang,", "does not name libclang-rt-dev"}},
    {"OptionIsNoPackage", "    sudo apt-get install cmake g++ clang --libclang-rt-dev\n", {"does not name libclang-rt-dev"}},
    {"NoInstallLine", "Install cmake, g++, clang and libclang-rt-dev.\n",
     {"no install line", "does not name cmake", "does not name g++", "does not name clang,", "does not name libclang-rt-dev"}},
    {"PackagesSpreadOverTwoLines",
     "    sudo apt-get install cmake g++\n    sudo apt-get install clang libclang-rt-dev\n",
     {"line 2: a second install line", "does not name clang,", "does not name libclang-rt-dev"}},
    {"AptSearchIsNoInstallLine", "    apt-cache search cmake g++ clang libclang-rt-dev\n",
     {"no install line", "cmake", "g++", "clang,", "libclang-rt-dev"}},
};

class InstallLine : public testing::TestWithParam<ManualCase> {};
TEST_P(InstallLine, NamesEveryPackageCiInstalls) {
  ExpectFaults(InstallLineFaults(GetParam().readme, kCiPackages), GetParam().faults);
}
INSTANTIATE_TEST_SUITE_P(Cases, InstallLine, testing::ValuesIn(kInstallCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The quoted value of packages= is split on blanks and newlines, so it may run over several lines.
// Text without that assignment gives an empty list, even when it has an apt-get install.
TEST(CiInstalledPackages, ReadsTheListOverSeveralLines) {
  const std::string ci = "install_packages() {\n  packages=\"cmake make\ng++ clang\"\n  missing=\"\"\n";
  EXPECT_EQ(CiInstalledPackages(ci), (std::vector<std::string>{"cmake", "make", "g++", "clang"}));
  EXPECT_TRUE(CiInstalledPackages("apt-get install cmake\n").empty());
}

// A statuses table with 0 and 1 and an arguments table, each starting with a blank line; the
// section cases join them after a heading.
const char kStatuses[] = "\n| Status | Meaning |\n|---|---|\n| 0 | done |\n| 1 | usage |\n";
const char kArguments[] = "\n| Argument | Meaning |\n|---|---|\n| `FILE` | the file |\n";

const ManualCase kSectionCases[] = {
    {"Complete", std::string("## FLIPLINE\n\nReverses.\n\n") + kArguments + "\n" + kStatuses, {}},
    {"SubsectionsCount",
     std::string("## FLIPLINE\n\n### FLIPLINE keywords\n\n| Keyword | Value |\n|---|---|\n| `x` | 1 |\n\n### FLIPLINE exit statuses\n\n") +
         kStatuses,
     {}},
    {"HeadingWithPunctuation", std::string("## FLIPLINE: reversing lines\n") + kArguments + kStatuses, {}},
    {"NoSection", std::string("## THINOUT\n") + kArguments + kStatuses, {"FLIPLINE: README.md has no section"}},
    {"NameOnlyInsideAHeading", std::string("## About FLIPLINE\n") + kArguments + kStatuses,
     {"FLIPLINE: README.md has no section"}},
    {"LowerCaseHeadingIsNoSection", std::string("## flipline\n") + kArguments + kStatuses, {"no section"}},
    {"NoStatuses", std::string("## FLIPLINE\n") + kArguments + "Exit status 0, 1 usage.\n", {"no table of exit statuses"}},
    {"StatusesInTheNextSection", std::string("## FLIPLINE\n") + kArguments + "\n## THINOUT\n" + kStatuses,
     {"no table of exit statuses"}},
    {"NoArguments", std::string("## FLIPLINE\n") + kStatuses, {"no table of keywords or arguments"}},
    {"StatusNotANumber", std::string("## FLIPLINE\n") + kArguments + kStatuses + "| 2-5 | failures |\n",
     {"the status \"2-5\" is no whole number (README.md line 11)"}},
    {"StatusTwice", std::string("## FLIPLINE\n") + kArguments + kStatuses + "| 1 | again |\n",
     {"the status 1 is listed twice"}},
    {"NoStatusZero", std::string("## FLIPLINE\n") + kArguments + "\n| Status | Meaning |\n|---|---|\n| 1 | usage |\n",
     {"has no status 0"}},
    {"TwoStatusesTables", std::string("## FLIPLINE\n") + kArguments + kStatuses + "\n" + kStatuses,
     {"a second statuses table"}},
};

class ProgramSection : public testing::TestWithParam<ManualCase> {};
TEST_P(ProgramSection, FindsExactlyWhatTheSectionLacks) {
  // The program comes lower-cased here, as the build lists it, and is matched against the
  // upper-case FLIPLINE heading.
  ExpectFaults(ProgramSectionFaults(GetParam().readme, "flipline"), GetParam().faults);
}
INSTANTIATE_TEST_SUITE_P(Cases, ProgramSection, testing::ValuesIn(kSectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LongCells, CountsCharactersNotBytesAndNamesTheLine) {
  const std::string e300(300, 'e');
  // 300 letters é are 600 bytes but 300 characters.
  std::string accented;
  // Each "é" is two bytes in UTF-8 but one character.
  for (int i = 0; i < 300; ++i) accented += "é";
  const std::string text = "| a | b |\n|---|---|\n| " + e300 + " | " + accented + " |\n| x | " + e300 + "f |\n";
  ExpectFaults(LongCellFaults(text, 300), {"README.md line 4: a cell of 301 characters"});
  // A '|' inside backquotes does not end a cell.
  ExpectFaults(LongCellFaults("| `" + std::string(150, 'a') + "|" + std::string(150, 'b') + "` |\n", 300),
               {"a cell of 303 characters"});
}

TEST(NamedExamples, EachFileOnceWithTheProgramOfItsSection) {
  const std::string readme =
      "## Command files\n\nSee `examples/` and examples/GRIDFILL.CMD.\n\n"
      "## RADSCOPE\n\nRun `examples/RADSCOPE.CMD`, chained to `examples/RADWIGL.CMD`.\n\n"
      "### RADSCOPE keywords\n\n`examples/RADSCOPE.CMD` again; `myexamples/X.CMD` is none.\n\n"
      "## WAVEWORK\n\n    cd demo_out && wavework WAVEWORK.CMD   # examples/WAVEWORK.CMD\n";
  const std::vector<NamedExample> found = NamedExamples(readme, {"radscope", "wavework", "gridfill"});
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].file, "GRIDFILL.CMD");
  EXPECT_EQ(found[0].program, "");
  EXPECT_EQ(found[1].file, "RADSCOPE.CMD");
  EXPECT_EQ(found[1].program, "radscope");
  EXPECT_EQ(found[1].line, 7);
  EXPECT_EQ(found[2].file, "RADWIGL.CMD");
  EXPECT_EQ(found[2].program, "radscope");
  EXPECT_EQ(found[3].file, "WAVEWORK.CMD");
  EXPECT_EQ(found[3].program, "wavework");
}

// ------------------------------------------------------------ the README itself

std::vector<std::string> ProgramNames() {
  std::vector<std::string> names;
  // GPR_PROGRAM_NAMES is one comma-separated string; each piece between commas becomes a name.
  std::istringstream in(GPR_PROGRAM_NAMES);
  for (std::string name; std::getline(in, name, ',');) names.push_back(name);
  return names;
}

std::string SourceText(const std::string& name) { return ReadFileText(std::string(GPR_SOURCE_DIR) + "/" + name); }

// Each fault becomes its own failure, so one run shows all of them instead of stopping at the
// first.
void ExpectNoFaults(const std::vector<std::string>& faults) {
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

TEST(ReadmeManual, InstallLineNamesEveryPackageCiInstalls) {
  const std::vector<std::string> ci = CiInstalledPackages(SourceText(".ci/run"));
  // Requiring more than ten packages catches a .ci/run the reader could not parse: an empty list
  // would let any install line pass.
  ASSERT_GT(ci.size(), 10u) << "the package list of .ci/run was not found";
  ExpectNoFaults(InstallLineFaults(SourceText("README.md"), ci));
}

TEST(ReadmeManual, EveryProgramHasItsSectionWithStatusesAndReference) {
  const std::vector<std::string> programs = ProgramNames();
  // Guards against a short or empty GPR_PROGRAM_NAMES, which would let the loop below check
  // nothing.
  ASSERT_GE(programs.size(), 19u) << GPR_PROGRAM_NAMES;
  const std::string readme = SourceText("README.md");
  for (const std::string& program : programs) ExpectNoFaults(ProgramSectionFaults(readme, program));
}

TEST(ReadmeManual, NoTableCellIsLongerThan300Characters) {
  ExpectNoFaults(LongCellFaults(SourceText("README.md"), 300));
}

// The folder under `root` that holds a file named `name` (the demo copies
// each example it runs beside the files it reads), or "".
std::string FolderHolding(const std::string& root, const std::string& name) {
  // Returns the first match in the walk's order; if several folders hold the name, the one chosen
  // depends on that order.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().filename() == name) return e.path().parent_path().string();
  return "";
}

// Works on an upper-cased copy, so any letter case counts. Once "END OF ERROR MESSAGES" occurs
// anywhere in the text, no ERROR in that text counts.
bool SaysWarningOrError(const std::string& text) {
  std::string upper = text;
  for (char& c : upper) c = char(std::toupper((unsigned char)c));
  // TRACEWARP closes its log, and says on the console, "End of error messages." on every run.
  return upper.find("WARNING") != std::string::npos ||
         (upper.find("ERROR") != std::string::npos && upper.find("END OF ERROR MESSAGES") == std::string::npos);
}

TEST(ReadmeManual, EveryExampleCommandFileIsNamedExistsAndRunsOnTheDemosFiles) {
  const std::string readme = SourceText("README.md");
  const std::vector<NamedExample> examples = NamedExamples(readme, ProgramNames());
  ASSERT_FALSE(examples.empty());
  // Every example of the folder is named where its program is told.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(GPR_SOURCE_DIR) + "/examples")) {
    const std::string file = entry.path().filename().string();
    EXPECT_TRUE(std::any_of(examples.begin(), examples.end(), [&](const NamedExample& n) { return n.file == file; }))
        << "examples/" << file << " is named nowhere in README.md";
  }

  // The demo makes its survey and runs the examples; each example the README
  // names then runs again, as the README says, where the demo left its files.
  TempDir dir;
  const std::string demo = dir.File("demo_out");
  // demo.sh gets the program folder and the demo's output folder, reads no input, and runs
  // headless.
  ChildResult made = RunChild("/bin/sh", {std::string(GPR_SOURCE_DIR) + "/tools/demo.sh", ProgramBinDir(), demo},
                              InputKind::kDevNull, "", {"GPR_HEADLESS=1"}, 600, dir.path);
  // Only the last 3000 characters of a long demo output are shown.
  ASSERT_EQ(made.status, 0) << made.out.substr(made.out.size() > 3000 ? made.out.size() - 3000 : 0) << made.err;

  for (const NamedExample& e : examples) {
    SCOPED_TRACE("examples/" + e.file + " (README.md line " + std::to_string(e.line) + ")");
    const std::string source = std::string(GPR_SOURCE_DIR) + "/examples/" + e.file;
    // The checks run in order: the file must exist, lie in a program's section, and be one the
    // demo ran; each later step relies on the one before it.
    ASSERT_TRUE(PathExists(source)) << "the README names a file that does not exist";
    ASSERT_FALSE(e.program.empty()) << "named outside any program's section: no program runs it";
    const std::string folder = FolderHolding(demo, e.file);
    ASSERT_FALSE(folder.empty()) << "the demo does not run it, so it has no files to run on";
    // The source copy overwrites the demo's copy, so the text README points to is what runs,
    // beside the files the demo made.
    WriteFileBytes(folder + "/" + e.file, ReadFileBytes(source));
    RunResult r = RunProgram(e.program, {e.file}, folder, "", {"GPR_HEADLESS=1"});
    EXPECT_EQ(r.status, 0) << e.program << " " << e.file << "\n" << r.out << r.err;
    // Both streams are checked together, since a program may report on either.
    EXPECT_FALSE(SaysWarningOrError(r.out + r.err)) << e.program << " " << e.file << "\n" << r.out << r.err;
  }
}

}  // namespace
