/*
 * Runs the platform probe in two modes that fail an assertion, and checks that each ends with
 * status 70 and that each writes the expression, the module name and the line on standard error,
 * followed by the termination line.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "child_process.h"

namespace {

TEST(Assertion, PrintsExpressionModuleAndLineThenEndsWithItsOwnStatus) {
  ChildResult r = RunChild(GPR_PLATFORMPROBE, {"assert"}, InputKind::kDevNull);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 70);  // not 3, the status of a stopped run
  int line = 0;
  // The probe reports its assertion's line on standard output, and the expected message is built
  // from that value, so the check does not depend on where the assertion sits in the probe.
  ASSERT_EQ(std::sscanf(r.out.c_str(), "line %d", &line), 1) << r.out;
  EXPECT_EQ(r.err, "Assertion failed: (std::strlen(argv[0]) == 0), file probe_mod, line " +
                       std::to_string(line) + "\nabnormal program termination\n");
}

TEST(Assertion, GetDosVersionRefusesANullPointer) {
  ChildResult r = RunChild(GPR_PLATFORMPROBE, {"dosversion-null"}, InputKind::kDevNull);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 70);  // not 3, the status of a stopped run
  // rfind at position 0 tests for a prefix only; the line number in this message is not checked.
  EXPECT_EQ(r.err.rfind("Assertion failed: (mode && major_ver && minor_ver), file zr_util1, line ", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find("\nabnormal program termination\n"), std::string::npos) << r.err;
}

}  // namespace
