#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "radarfile.h"

namespace {

TEST(SegyCardSettings, SplitsEveryCardAtItsFirstEquals) {
  SegyReelHdr reel;
  std::memset(reel.b, ' ', kSegyTextBytes);
  auto put = [&](int card, const std::string& text) { std::memcpy(reel.b + card * kSegyCardWidth, text.data(), text.size()); };
  put(0, "C01 JOB 12");
  put(3, "C04 number of traces  =  250  ");
  put(4, "C05 A = B = C");
  reel.b[5 * kSegyCardWidth + 10] = '\0';  // a card ends at a zero byte
  put(5, "C06 STEP =");
  const std::vector<SegyCardSetting> cards = SegyCardSettings(reel);
  ASSERT_EQ(cards.size(), size_t(kSegyCardCount));
  EXPECT_EQ(cards[0].index, 0);
  EXPECT_EQ(cards[0].key, "");
  EXPECT_EQ(cards[0].card.size(), size_t(kSegyCardWidth - 1));
  EXPECT_EQ(cards[3].key, "C04 NUMBER OF TRACES");
  EXPECT_EQ(cards[3].value, "250");
  EXPECT_EQ(CardKeyIn(cards[3].key), kKeyTraces);
  EXPECT_EQ(cards[4].key, "C05 A");
  EXPECT_EQ(cards[4].value, "B = C");
  EXPECT_EQ(cards[5].card, "C06 STEP =");
  EXPECT_EQ(cards[5].key, "C06 STEP");
  EXPECT_EQ(cards[5].value, "");
}

TEST(SegyWriterHelpers, FormatCodeAndIntervalOfWhatIsWritten) {
  EXPECT_EQ(SegyFormatOfElement(ELEM_S16), 3);
  EXPECT_EQ(SegyFormatOfElement(ELEM_S32), 2);
  EXPECT_EQ(SegyFormatOfElement(ELEM_F32), 5);
  for (int t : {ELEM_U8, ELEM_U16, ELEM_U32, ELEM_F64, ELEM_UNKNOWN}) EXPECT_EQ(SegyFormatOfElement(t), 0) << t;
  SegyReelHdr reel, no_interval;  // an input whose binary header states no interval
  reel.SetI16(kSgySampleInterval, 7);
  reel.SetI16(kSgyFieldSampleInterval, 7);
  SetSegyReelInterval(no_interval, 50.8, 128, &reel);  // 400 ps
  EXPECT_EQ(GetLeU16(reel.b + kSgySampleInterval), 400);
  EXPECT_EQ(GetLeU16(reel.b + kSgyFieldSampleInterval), 400);
  SetSegyReelInterval(no_interval, 1e6, 2, &reel);  // beyond 16 bits: kept
  SetSegyReelInterval(no_interval, 50.0, 1, &reel);  // no interval
  EXPECT_EQ(GetLeU16(reel.b + kSgySampleInterval), 400);
}

// An output whose samples keep their spacing states the interval its
// input's binary header states, whatever window goes with it; the window
// stands in only for an input that states none.
struct KeptInterval {
  const char* name;
  int input_ps;
  double window_ns;
  int samples;
  int want_ps;
};
void PrintTo(const KeptInterval& c, std::ostream* os) { *os << c.name; }
class SegyKeptInterval : public testing::TestWithParam<KeptInterval> {};

TEST_P(SegyKeptInterval, IsTheInputsWhenItStatesOne) {
  const KeptInterval& c = GetParam();
  SegyReelHdr input, out;
  input.SetI16(kSgySampleInterval, int16_t(c.input_ps));
  out.SetI16(kSgySampleInterval, 5);
  out.SetI16(kSgyFieldSampleInterval, 5);
  EXPECT_EQ(SegyKeptIntervalPs(input, c.window_ns, c.samples), c.want_ps);
  SetSegyReelInterval(input, c.window_ns, c.samples, &out);
  const int stated = c.want_ps == 0 ? 5 : c.want_ps;
  EXPECT_EQ(GetLeU16(out.b + kSgySampleInterval), stated);
  EXPECT_EQ(GetLeU16(out.b + kSgyFieldSampleInterval), stated);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegyKeptInterval,
    testing::Values(
        // A whole-nanosecond window card over 425 samples: 340 / 424 ns is
        // 801.9 ps, the input's headers say 801.
        KeptInterval{"WindowCardRoundsAway", 801, 340.0, 425, 801},
        // The exact window of the input's interval.
        KeptInterval{"ExactWindow", 801, 801 * 424 / 1000.0, 425, 801},
        KeptInterval{"WindowCardTruncatesAway", 195, 100.0, 512, 195},
        KeptInterval{"LargestInterval", 32767, 1.0, 2, 32767},
        KeptInterval{"NoneStatedTakesTheWindow", 0, 340.0, 425, 802},
        KeptInterval{"NoneStatedNorWindow", 0, 0.0, 425, 0},
        KeptInterval{"NoneStatedOneSample", 0, 50.0, 1, 0}),
    [](const testing::TestParamInfo<KeptInterval>& i) { return std::string(i.param.name); });

}  // namespace
