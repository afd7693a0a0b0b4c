// The sample conversion tables of FORMSWAP, as one table of cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formswap_samples.h"
#include "platform.h"

namespace {

// One input type code and sample value with the value each of the three targets must store; the
// min, midpoint and max rows per type map to 0, 128 and 255 in 8 bits.
struct ConvCase {
  const char* name;
  int in_type;
  int64_t value;   // as the element type holds it
  int64_t dzt8;    // stored unsigned 8-bit
  int64_t dzt16;   // stored unsigned 16-bit
  int64_t s16;     // stored signed 16-bit
};
void PrintTo(const ConvCase& c, std::ostream* os) { *os << c.name; }

class SampleConversionTest : public testing::TestWithParam<ConvCase> {};

// Each table row is converted to all three targets, so a single row checks the 8-bit, 16-bit and
// signed 16-bit paths together.
TEST_P(SampleConversionTest, EveryTargetStoresTheTableValue) {
  const ConvCase& c = GetParam();
  EXPECT_EQ(ConvertSampleValue(c.in_type, c.value, SampleTarget::kDzt8), c.dzt8);
  EXPECT_EQ(ConvertSampleValue(c.in_type, c.value, SampleTarget::kDzt16), c.dzt16);
  EXPECT_EQ(ConvertSampleValue(c.in_type, c.value, SampleTarget::kSigned16), c.s16);
}

// Worked examples: U12Max 4095 gives 4095/16 = 255, 4095*16 = 65520 and (4095-2048)*16 = 32752.
// S32 -65535 divides by 65536 to 0 toward zero, so it stores 0 and 32768, while -65536 is exactly
// -1 and stores 32767.
INSTANTIATE_TEST_SUITE_P(
    Table, SampleConversionTest,
    testing::Values(
        // unsigned 8-bit: v, v*256, (v-128)*256
        ConvCase{"U8Min", -1, 0, 0, 0, -32768}, ConvCase{"U8Zero", -1, 128, 128, 32768, 0},
        ConvCase{"U8Max", -1, 255, 255, 65280, 32512},
        // signed 8-bit: v+128, (v+128)*256, v*256
        ConvCase{"S8Min", 1, -128, 0, 0, -32768}, ConvCase{"S8Zero", 1, 0, 128, 32768, 0},
        ConvCase{"S8Max", 1, 127, 255, 65280, 32512},
        // unsigned 16-bit: v/256, v, v-32768
        ConvCase{"U16Min", -2, 0, 0, 0, -32768}, ConvCase{"U16Zero", -2, 32768, 128, 32768, 0},
        ConvCase{"U16Max", -2, 65535, 255, 65535, 32767},
        // unsigned 12-bit in 16: v/16, v*16, (v-2048)*16
        ConvCase{"U12Min", -5, 0, 0, 0, -32768}, ConvCase{"U12Zero", -5, 2048, 128, 32768, 0},
        ConvCase{"U12Max", -5, 4095, 255, 65520, 32752},
        // signed 16-bit: (v+32768)/256, v+32768, v
        ConvCase{"S16Min", 2, -32768, 0, 0, -32768}, ConvCase{"S16Zero", 2, 0, 128, 32768, 0},
        ConvCase{"S16Max", 2, 32767, 255, 65535, 32767}, ConvCase{"S16MinusOne", 2, -1, 127, 32767, -1},
        // unsigned 32-bit: v/2^24, v/65536, v/65536-32768
        ConvCase{"U32Min", -3, 0, 0, 0, -32768},
        ConvCase{"U32Zero", -3, 2147483648LL, 128, 32768, 0},
        ConvCase{"U32Max", -3, 4294967295LL, 255, 65535, 32767},
        // unsigned 24-bit in 32: v/65536, v/256, (v/65536-128)*256
        ConvCase{"U24Min", -6, 0, 0, 0, -32768}, ConvCase{"U24Zero", -6, 0x800000, 128, 32768, 0},
        ConvCase{"U24Max", -6, 0xFFFFFF, 255, 65535, 32512},
        // signed 32-bit: v/2^24+128, v/65536+32768, v/65536 (toward zero)
        ConvCase{"S32Min", 3, -2147483648LL, 0, 0, -32768}, ConvCase{"S32Zero", 3, 0, 128, 32768, 0},
        ConvCase{"S32Max", 3, 2147483647LL, 255, 65535, 32767},
        ConvCase{"S32SmallNegativeTruncatesTowardZero", 3, -65535, 128, 32768, 0},
        ConvCase{"S32MinusOneStep", 3, -65536, 128, 32767, -1}),
    [](const testing::TestParamInfo<ConvCase>& i) { return std::string(i.param.name); });

// Types 4, 8, 0, 5 and -4 must all be refused both by the check and by the bulk call. The output
// preset to 7 is unchanged afterward, so a refused call writes nothing there.
TEST(SampleConversionTest, FloatingPointAndUnknownTypesAreNotConverted) {
  uint8_t src[8] = {};
  int16_t out[2] = {7, 7};
  for (int type : {4, 8, 0, 5, -4}) {
    EXPECT_FALSE(ConvertibleInputType(type)) << type;
    EXPECT_FALSE(ConvertSamples(type, false, src, 1, SampleTarget::kSigned16, out)) << type;
  }
  EXPECT_EQ(out[0], 7);
}

// With the big-endian flag set, bytes are swapped before scaling. 32-bit values are multiples of
// 65536, so the /65536 step gives exact integers. The 16-bit signed values pass through unchanged,
// and kDzt16 adds 32768.
TEST(SampleConversionTest, BigEndianInputIsSwappedBeforeConversion) {
  // 32-bit and 16-bit SEG-Y samples in big-endian order.
  std::vector<uint8_t> s32(8), s16(4);
  PutBeU32(&s32[0], uint32_t(int32_t(-3 * 65536)));
  PutBeU32(&s32[4], uint32_t(int32_t(1000 * 65536)));
  PutBeU16(&s16[0], uint16_t(int16_t(-1234)));
  PutBeU16(&s16[2], 4321);
  int16_t out[2];
  ASSERT_TRUE(ConvertSamples(3, true, s32.data(), 2, SampleTarget::kSigned16, out));
  EXPECT_EQ(out[0], -3);
  EXPECT_EQ(out[1], 1000);
  ASSERT_TRUE(ConvertSamples(2, true, s16.data(), 2, SampleTarget::kSigned16, out));
  EXPECT_EQ(out[0], -1234);
  EXPECT_EQ(out[1], 4321);
  uint16_t wide[2];
  ASSERT_TRUE(ConvertSamples(2, true, s16.data(), 2, SampleTarget::kDzt16, wide));
  EXPECT_EQ(wide[0], 32768 - 1234);
  EXPECT_EQ(wide[1], 32768 + 4321);
}

// 1000 unsigned 16-bit values i*60 (largest 59940, which fits 16 bits) are converted to 8 bits as
// v/256 and checked at every index, catching a loop that stops early or strides wrongly.
TEST(SampleConversionTest, BulkConversionWalksEverySample) {
  std::vector<uint8_t> src(2 * 1000);
  for (int i = 0; i < 1000; ++i) PutLeU16(&src[size_t(i) * 2], uint16_t(i * 60));
  std::vector<uint8_t> out(1000);
  ASSERT_TRUE(ConvertSamples(-2, false, src.data(), 1000, SampleTarget::kDzt8, out.data()));
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[size_t(i)], (i * 60) / 256) << i;
}

}  // namespace
