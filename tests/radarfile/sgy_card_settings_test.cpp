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
  SegyReelHdr reel;
  reel.SetI16(kSgySampleInterval, 7);
  reel.SetI16(kSgyFieldSampleInterval, 7);
  SetSegyReelInterval(50.8, 128, &reel);  // 400 ps
  EXPECT_EQ(GetLeU16(reel.b + kSgySampleInterval), 400);
  EXPECT_EQ(GetLeU16(reel.b + kSgyFieldSampleInterval), 400);
  SetSegyReelInterval(1e6, 2, &reel);  // beyond 16 bits: kept
  SetSegyReelInterval(50.0, 1, &reel);  // no interval
  EXPECT_EQ(GetLeU16(reel.b + kSgySampleInterval), 400);
}

}  // namespace
