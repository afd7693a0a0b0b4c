// The fonts that ship with the suite are what mkfon makes of Debian's
// Hershey data today: both font files and the built-in font array,
// remade and compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport.h"

namespace {

struct Regeneration {
  const char* name;
  std::vector<std::string> options;  // before the two file names
  const char* jhf;
  const char* committed;  // relative to lib/plotkit
};
void PrintTo(const Regeneration& c, std::ostream* os) { *os << c.name; }

const Regeneration kRegenerations[] = {
    {"Romtrplx", {}, "rowmant.jhf", "fonts/romtrplx.fon"},
    {"Eqnsmplx", {}, "rowmans.jhf", "fonts/eqnsmplx.fon"},
    {"BuiltinFont", {"--builtin"}, "rowmans.jhf", "builtin_font.inc"},
};

class ShippedFont : public ::testing::TestWithParam<Regeneration> {};

TEST_P(ShippedFont, IsWhatMkfonMakesOfTheHersheyData) {
  const Regeneration& c = GetParam();
  const std::string jhf = std::string("/usr/share/hershey-fonts/") + c.jhf;
  if (!std::filesystem::exists(jhf)) GTEST_SKIP() << jhf << " is absent (Debian package hershey-fonts-data)";
  TempDir dir;
  std::vector<std::string> args = c.options;
  args.push_back(jhf);
  args.push_back(dir.File("made"));
  const RunResult r = RunProgram("mkfon", args, dir.path);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<uint8_t> made = ReadFileBytes(dir.File("made"));
  const std::vector<uint8_t> shipped = ReadFileBytes(std::string(GPR_SOURCE_DIR) + "/lib/plotkit/" + c.committed);
  ASSERT_FALSE(shipped.empty());
  EXPECT_TRUE(made == shipped) << c.committed << " differs from what mkfon makes of " << jhf << " ("
                               << made.size() << " bytes made, " << shipped.size() << " shipped)";
}

INSTANTIATE_TEST_SUITE_P(Fonts, ShippedFont, ::testing::ValuesIn(kRegenerations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
