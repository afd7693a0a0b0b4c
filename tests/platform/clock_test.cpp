/*
 * Tests the time helpers and the byte-order helpers. A time pinned in the process or set in
 * GPR_FIXED_TIME replaces the local time that programs read. MonthName covers only months 1 to 12,
 * and SleepSeconds is timed with MonotonicSeconds. The little- and big-endian readers and writers
 * are checked at their exact byte positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "le.h"
#include "platform.h"

namespace {

TEST(Clock, PinnedTimeIsWhatProgramsSee) {
  PinClockForTest(LocalTime{2001, 5, 2, 15, 20, 1});
  LocalTime t = CurrentLocalTime();
  // The pin is removed as soon as the time is read, so tests that follow see the real clock.
  PinClockForTest(std::nullopt);
  EXPECT_EQ(t.year, 2001);
  EXPECT_EQ(t.month, 5);
  EXPECT_EQ(t.day, 2);
  EXPECT_EQ(t.hour, 15);
  EXPECT_EQ(t.minute, 20);
  EXPECT_EQ(t.second, 1);
}

TEST(Clock, FixedTimeFromEnvironment) {
  setenv("GPR_FIXED_TIME", "1999-12-31 23:59:58", 1);
  LocalTime t = CurrentLocalTime();
  unsetenv("GPR_FIXED_TIME");
  EXPECT_EQ(t.year, 1999);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 31);
  EXPECT_EQ(t.second, 58);
  // With the variable removed, the real clock is in use again, and only rough bounds can be
  // checked.
  LocalTime now = CurrentLocalTime();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}

TEST(Clock, MonthNames) {
  EXPECT_STREQ(MonthName(1), "January");
  EXPECT_STREQ(MonthName(9), "September");
  EXPECT_STREQ(MonthName(12), "December");
  // Months outside 1..12 give an empty string; STREQ would fail on a null pointer.
  EXPECT_STREQ(MonthName(0), "");
  EXPECT_STREQ(MonthName(13), "");
}

TEST(Clock, SleepUsesTheMonotonicClock) {
  double t0 = MonotonicSeconds();
  SleepSeconds(0.03);
  double dt = MonotonicSeconds() - t0;
  EXPECT_GE(dt, 0.03);
  EXPECT_LT(dt, 1.0);
  t0 = MonotonicSeconds();
  // NaN and a negative duration must both be treated as no wait at all; the one bound below covers
  // both calls.
  SleepSeconds(std::nan(""));
  SleepSeconds(-5);
  EXPECT_LT(MonotonicSeconds() - t0, 0.5);  // returns at once, not after 5 s
}

TEST(LittleEndian, FieldsRoundTripAtTheirBytes) {
  uint8_t b[8] = {};
  PutLeU16(b, 0x1234);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  EXPECT_EQ(GetLeI16(b), 0x1234);
  // -2 is stored as two's complement, 0xFFFE, which reads back as either signed or unsigned.
  PutLeI16(b, -2);
  EXPECT_EQ(GetLeU16(b), 0xFFFE);
  EXPECT_EQ(GetLeI16(b), -2);
  PutLeU32(b, 0x89ABCDEFu);
  EXPECT_EQ(b[0], 0xEF);
  EXPECT_EQ(b[3], 0x89);
  // The top bit of 0x89ABCDEF is set, so the signed read gives a negative value with the same
  // bits.
  EXPECT_EQ(GetLeI32(b), int32_t(0x89ABCDEFu));
  PutLeU64(b, 0x0102030405060708ull);
  EXPECT_EQ(b[0], 0x08);
  EXPECT_EQ(b[7], 0x01);
  EXPECT_EQ(GetLeU64(b), 0x0102030405060708ull);
  PutLeF32(b, -1.5f);
  // IEEE 754 single precision: -1.5 has sign 1, biased exponent 127 and fraction .5, which is
  // 0xBFC00000.
  EXPECT_EQ(GetLeU32(b), 0xBFC00000u);
  EXPECT_EQ(GetLeF32(b), -1.5f);
  PutLeF64(b, 0.1);
  EXPECT_EQ(GetLeF64(b), 0.1);
  PutBeU32(b, 0x01020304u);
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ(GetBeU32(b), 0x01020304u);
  // The signed big-endian 16-bit read takes the first two bytes, 01 02, of the value written just
  // before.
  EXPECT_EQ(GetBeI16(b), 0x0102);
  uint8_t s[4] = {1, 2, 3, 4};
  // Each of the two 2-byte items is reversed: 1,2,3,4 becomes 2,1,4,3, which reads little-endian
  // as 0x03040102.
  SwapBytesInPlace(s, 2, 2);
  EXPECT_EQ(GetLeU32(s), 0x03040102u);
}

}  // namespace
