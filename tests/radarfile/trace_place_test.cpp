// The number and position of a trace placed anew, as a DT1 and a SEG-Y
// trace header state them (the headers of TRACEWARP's bins).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "radarfile.h"

namespace {

// How a SEG-Y header states a position: under its own coordinate scalar,
// rounded to the stored unit, the writers' -1000 given to a header that has
// none (its other coordinates restated in the same unit).
struct SegyPlaceCase {
  const char* name;
  int16_t scalar;
  double position;
  int16_t want_scalar;
  int32_t want_src_x;
  int32_t want_src_y;  // from a source Y of 7 stored units
};
void PrintTo(const SegyPlaceCase& c, std::ostream* os) { *os << c.name; }
class SegyTracePlace : public testing::TestWithParam<SegyPlaceCase> {};

TEST_P(SegyTracePlace, StatesThePositionUnderTheHeadersScalar) {
  const SegyPlaceCase& c = GetParam();
  SegyTraceHdr h;
  SetSgyTraceHeader(41, 0.1, 2.0, 12.345, 0, 100, 250, &h);
  h.SetI16(kStrCoordScalar, c.scalar);
  h.SetI32(kStrSrcY, 7);
  SetSegyTracePlace(h.b, 9, c.position);
  EXPECT_EQ(h.I32(kStrTraceSeqLine), 9);
  EXPECT_EQ(h.I32(kStrTraceSeqReel), 9);
  EXPECT_EQ(h.I32(kStrFieldRecord), 9);
  EXPECT_EQ(h.I16(kStrCoordScalar), c.want_scalar);
  EXPECT_EQ(h.I32(kStrSrcX), c.want_src_x);
  EXPECT_EQ(h.I32(kStrSrcY), c.want_src_y);
  EXPECT_EQ(h.I32(kStrRecElevation), 2000);  // elevations keep their own scalar
  EXPECT_EQ(h.U16(kStrSamples), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Scalars, SegyTracePlace,
    testing::Values(SegyPlaceCase{"Millimetres", -1000, 0.58, -1000, 580, 7},
                    SegyPlaceCase{"Centimetres", -100, 48.755, -100, 4876, 7},
                    SegyPlaceCase{"Decametres", 10, 1234.0, 10, 123, 7},
                    SegyPlaceCase{"NoScalar", 0, -3.2, -1000, -3200, 7000},
                    SegyPlaceCase{"BeyondTheField", -1000, 3.0e7, -1000, INT32_MAX, 7}),
    [](const testing::TestParamInfo<SegyPlaceCase>& i) { return std::string(i.param.name); });

// A DT1 header: words 0 and 1, and word 6 only where it repeats word 0.
TEST(SsTracePlace, StatesNumberAndPositionAndKeepsAnEmptyAuxiliaryNumber) {
  for (const float aux : {17.0f, 0.0f}) {
    SsTraceHdr h;
    SetSsTraceHdr(17.0f, 4.25f, 300.0f, 1.5f, 2.0f, aux, 8.0f, 150.0f, 0.0f, 0.0f, 3600.0f, 0.0f, nullptr, &h);
    SetSsTracePlace(h.b, 3, 0.75 * 3);
    EXPECT_EQ(h.Slot(kSsTraceNum), 3.0f);
    EXPECT_EQ(h.Slot(kSsPosition), 2.25f);
    EXPECT_EQ(h.Slot(kSsAuxTraceNum), aux == 0.0f ? 0.0f : 3.0f);
    EXPECT_EQ(h.Slot(kSsSamples), 300.0f);
    EXPECT_EQ(h.Slot(kSsElevation), 1.5f);
    EXPECT_EQ(h.Slot(kSsStacks), 8.0f);
  }
}

}  // namespace
