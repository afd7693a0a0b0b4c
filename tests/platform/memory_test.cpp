/*
 * Tests the platform's memory and number helpers: the free-memory figure and its GPR_MEMORY_MB
 * cap, the worker-thread count and its GPR_THREADS cap, resizes that are refused before they
 * allocate, and saturating double-to-integer conversions. Each cap is set in the environment
 * before the call it should affect, so the helpers must read it at call time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "guarded_alloc.h"
#include "numconv.h"
#include "platform.h"

namespace {

// Sets GPR_MEMORY_MB for one test and removes it afterwards.
struct MemoryCap {
  // The value is in megabytes: "3" becomes 3 << 20 = 3145728 bytes.
  explicit MemoryCap(const char* mb) { setenv("GPR_MEMORY_MB", mb, 1); }
  ~MemoryCap() { unsetenv("GPR_MEMORY_MB"); }
};

TEST(FreeMemory, CapLimitsTheFigure) {
  {
    MemoryCap cap("3");
    EXPECT_EQ(FreeMemoryBytes(), uint64_t(3) << 20);
    // A request equal to the figure fits; one byte more does not.
    EXPECT_FALSE(MemoryAvailableFor((uint64_t(3) << 20) + 1));
    EXPECT_TRUE(MemoryAvailableFor(uint64_t(3) << 20));
  }
  // Once the cap is gone, this machine must report more than 3 MB.
  EXPECT_GT(FreeMemoryBytes(), uint64_t(3) << 20);
}

TEST(FreeMemory, CapAboveFourGigabytesIsNotTruncated) {
  uint64_t uncapped = FreeMemoryBytes();
  MemoryCap cap("5000");
  // 5000 << 20 = 5242880000 bytes needs more than 32 bits, and the cap only lowers the figure,
  // hence the min.
  uint64_t expect = std::min<uint64_t>(uncapped, uint64_t(5000) << 20);
  // The uncapped figure moves a little between the two calls.
  EXPECT_NEAR(double(FreeMemoryBytes()), double(expect), double(64 << 20));
}

TEST(FreeMemory, UnreadableCapIsIgnored) {
  uint64_t uncapped = FreeMemoryBytes();
  MemoryCap cap("lots");
  EXPECT_NEAR(double(FreeMemoryBytes()), double(uncapped), double(64 << 20));
}

// The thread cap: a number from 1 lowers the figure, never raises it;
// anything else leaves the processors' figure (1 to 8).
TEST(WorkerThreads, CapOnlyLowersTheProcessorsFigure) {
  unsetenv("GPR_THREADS");
  const int all = WorkerThreadsAllowed();
  EXPECT_GE(all, 1);
  EXPECT_LE(all, 8);
  struct Case {
    const char* cap;
    int expected;
  };
  // Only "1" and "2" lower the figure; "1000" is above the processors' figure, and "0", "-3",
  // "many" and "" are not counts from 1, so they all leave it.
  const Case cases[] = {{"1", 1}, {"2", std::min(all, 2)}, {"1000", all}, {"0", all}, {"-3", all}, {"many", all}, {"", all}};
  for (const Case& c : cases) {
    setenv("GPR_THREADS", c.cap, 1);
    EXPECT_EQ(WorkerThreadsAllowed(), c.expected) << "GPR_THREADS=" << c.cap;
  }
  unsetenv("GPR_THREADS");
}

TEST(GuardedResize, CapReachesTheAllocationFailurePath) {
  MemoryCap cap("1");
  std::vector<float> grid(10, 1.5f);
  // 2 MB of floats under a 1 MB cap: refused, and the vector is untouched.
  EXPECT_FALSE(GuardedResize(grid, (uint64_t(2) << 20) / sizeof(float)));
  EXPECT_EQ(grid.size(), 10u);
  EXPECT_EQ(grid[9], 1.5f);
  // A small request still fits.
  EXPECT_TRUE(GuardedResize(grid, 1000));
  EXPECT_EQ(grid.size(), 1000u);
  // The grown elements are value-initialized, so they read 0.0f.
  EXPECT_EQ(grid[999], 0.0f);
}

TEST(GuardedResize, SizeOverflowIsRefused) {
  std::vector<double> v;
  // UINT64_MAX / 4 doubles of 8 bytes each overflow 64 bits.
  EXPECT_FALSE(GuardedResize(v, UINT64_MAX / 4));
  uint64_t bytes = 0;
  // 2^62 * 8 = 2^65 overflows; 2^40 * 8 = 2^43 fits and is written to bytes.
  EXPECT_FALSE(AllocationBytes(uint64_t(1) << 62, 8, bytes));
  EXPECT_TRUE(AllocationBytes(uint64_t(1) << 40, 8, bytes));
  EXPECT_EQ(bytes, uint64_t(1) << 43);
}

TEST(GuardedResize, RequestAboveFreeMemoryIsRefusedWithoutCap) {
  // Nothing caps the figure, yet a request of more than all free memory
  // must fail here instead of being over-committed.
  std::vector<uint8_t> v;
  // One GiB beyond the uncapped figure.
  uint64_t too_much = FreeMemoryBytes() + (uint64_t(1) << 30);
  EXPECT_FALSE(GuardedResize(v, too_much));
  EXPECT_TRUE(v.empty());
}

struct CastCase {
  const char* label;
  double in;
  int64_t as_i16, as_i32, as_u8;
};
// Lets the test framework print the case by its label.
void PrintTo(const CastCase& c, std::ostream* os) { *os << c.label; }

class SaturateCastTest : public ::testing::TestWithParam<CastCase> {};

TEST_P(SaturateCastTest, NaNIsZeroAndOutOfRangeSaturates) {
  const auto& c = GetParam();
  EXPECT_EQ(SaturateCast<int16_t>(c.in), c.as_i16);
  EXPECT_EQ(SaturateCast<int32_t>(c.in), c.as_i32);
  EXPECT_EQ(SaturateCast<uint8_t>(c.in), c.as_u8);
}

// Each case's label becomes its test name; uint8_t takes every negative input to 0.
INSTANTIATE_TEST_SUITE_P(
    Values, SaturateCastTest,
    ::testing::Values(CastCase{"NaN", std::nan(""), 0, 0, 0},
                      CastCase{"PlusInfinity", HUGE_VAL, 32767, 2147483647, 255},
                      CastCase{"MinusInfinity", -HUGE_VAL, -32768, -2147483647 - 1LL, 0},
                      CastCase{"TruncatesPositive", 12.9, 12, 12, 12},
                      CastCase{"TruncatesNegative", -12.9, -12, -12, 0},
                      CastCase{"JustAboveInt16", 32768.0, 32767, 32768, 255},
                      CastCase{"JustBelowInt16", -32769.0, -32768, -32769, 0},
                      CastCase{"Huge", 1e300, 32767, 2147483647, 255},
                      CastCase{"ByteTop", 255.99, 255, 255, 255}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SaturateCast, SixtyFourBitEnds) {
  // 9.3e18 is past INT64_MAX (about 9.22e18), so it clamps.
  EXPECT_EQ(SaturateCast<int64_t>(9.3e18), INT64_MAX);
  EXPECT_EQ(SaturateCast<int64_t>(-9.3e18), INT64_MIN);
  EXPECT_EQ(SaturateCast<uint64_t>(1.9e19), UINT64_MAX);
  // The .5 is dropped, which leaves exactly UINT32_MAX.
  EXPECT_EQ(SaturateCast<uint32_t>(4294967295.5), 4294967295u);
}

TEST(SaturateRound, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(SaturateRound<int16_t>(2.5), 3);
  EXPECT_EQ(SaturateRound<int16_t>(-2.5), -3);
  EXPECT_EQ(SaturateRound<int16_t>(2.49), 2);
  EXPECT_EQ(SaturateRound<int16_t>(std::nan("")), 0);
  EXPECT_EQ(SaturateRound<int16_t>(40000.0), 32767);
}

}  // namespace
