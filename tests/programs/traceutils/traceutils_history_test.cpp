// Every trace utility's DZT output: the history line in its header's text,
// the input's range-gain points in a gain block inside the header, and a
// file the other programs read.  On a 16-bit file, and on a current unit's
// 32-bit file whose header places its gain block beyond the 1024 header
// bytes, in the extended header (rh_rgain 2048), with an empty text area at
// byte 512.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

const std::vector<float> kHistoryGains = {-2.5f, 18.25f, 36.5f};
constexpr int kHistoryTraces = 12, kHistorySamples = 32;

struct HistoryInput {
  const char* name;
  DztFixture layout;
};

DztFixture PlainLine16() {
  DztFixture s;
  s.bits = 16, s.samples = kHistorySamples, s.traces = kHistoryTraces;
  s.text = "North field, line 7";
  s.antname = "3207";
  s.range_gain = kHistoryGains;
  return s;
}

// A current unit's line: signed 32-bit samples after a 128 KB extended
// header that holds the gain block.
DztFixture CurrentUnitLine32() { return CurrentUnitDzt32(kHistorySamples, kHistoryTraces, kHistoryGains); }

struct HistoryProgram {
  const char* name;
  std::vector<std::string> args;  // IN.DZT (and its copy IN2.DZT) to OUT.DZT
  const char* line;               // what the history line says
  int64_t traces;                 // in the output
};

const HistoryProgram kHistoryPrograms[] = {
    {"Flipline", {"flipline", "IN.DZT", "OUT.DZT"}, "\nFLIPLINE: traces in IN.DZT reversed\n", kHistoryTraces},
    {"Tracemix", {"tracemix", "IN.DZT", "IN2.DZT", "OUT.DZT"}, "\nTRACEMIX: IN2.DZT subtracted from IN.DZT\n",
     kHistoryTraces},
    {"Tracepack", {"tracepack", "IN.DZT", "OUT.DZT", "-1", "-1", "2"},
     "   file = IN.DZT  start = 0  end = 11  stack = 2\n", kHistoryTraces / 2},
    {"Thinout", {"thinout", "IN.DZT", "OUT.DZT", "-1", "-1", "1"}, "  file=IN.DZT start=0 end=11 skip=1\n",
     kHistoryTraces / 2},
};

struct HistoryCase {
  HistoryInput input;
  HistoryProgram program;
};
void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.program.name << c.input.name; }

class DztHistory : public ::testing::TestWithParam<HistoryCase> {};

// The first scan's offset a plain reader takes from the first header:
// rh_data below 1024 and not below the header count counts kilobytes (a
// current unit's extended header), else the scans follow the headers.
size_t PlainDataOffset(const DztHdr& h) {
  const size_t nchan = std::max<size_t>(h.rh_nchan(), 1);
  return h.rh_data() >= nchan && h.rh_data() < 1024 ? size_t(h.rh_data()) * 1024 : nchan * DZT_HDR_BYTES;
}

TEST_P(DztHistory, HeaderHoldsTheLineAndTheGainBlock) {
  const HistoryCase& c = GetParam();
  TempDir d;
  const std::vector<uint8_t> in = MakeDztFile(c.input.layout);
  WriteFileBytes(d.File("IN.DZT"), in);
  WriteFileBytes(d.File("IN2.DZT"), in);
  const RunResult r = RunProgram(c.program.args[0], {c.program.args.begin() + 1, c.program.args.end()}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<uint8_t> out = ReadFileBytes(d.File("OUT.DZT"));
  ASSERT_GE(out.size(), DZT_HDR_BYTES);
  DztHdr h;
  std::memcpy(h.data(), out.data(), DZT_HDR_BYTES);
  EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h));

  // The text area lies inside the header and holds the history line.
  ASSERT_GT(h.rh_ntext(), 0) << "no text area";
  ASSERT_LE(size_t(h.rh_text()) + h.rh_ntext(), DZT_HDR_BYTES);
  const std::string text(reinterpret_cast<const char*>(&h.bytes[h.rh_text()]),
                         strnlen(reinterpret_cast<const char*>(&h.bytes[h.rh_text()]), h.rh_ntext()));
  EXPECT_NE(text.find(c.program.line), std::string::npos) << text;

  // The gain block lies inside the header, apart from the text, and holds
  // the input's points.
  const size_t at = h.rh_rgain(), size = h.rh_nrgain();
  ASSERT_LE(at + size, DZT_HDR_BYTES) << "gain block at " << at;
  EXPECT_TRUE(at + size <= h.rh_text() || size_t(h.rh_text()) + h.rh_ntext() <= at);
  ASSERT_EQ(size, 2 + 4 * kHistoryGains.size());
  ASSERT_EQ(h.U16At(at), kHistoryGains.size());
  for (size_t k = 0; k < kHistoryGains.size(); ++k) EXPECT_EQ(h.F32At(at + 2 + 4 * k), kHistoryGains[k]) << k;

  // Read by the library where a plain reading of the header puts the scans,
  // with the input's sample type.
  GprFileFacts f, fin;
  ASSERT_EQ(GetGprFileFacts(d.File("OUT.DZT").c_str(), 0, nullptr, &f), 0);
  ASSERT_EQ(GetGprFileFacts(d.File("IN.DZT").c_str(), 0, nullptr, &fin), 0);
  EXPECT_EQ(f.data_type, fin.data_type);
  EXPECT_EQ(f.traces, c.program.traces);
  EXPECT_EQ(f.data_offset, int64_t(PlainDataOffset(h)));
  EXPECT_EQ(out.size(), PlainDataOffset(h) + size_t(c.program.traces) * size_t(f.trace_bytes));

  // The header listing shows the gain points and the text.
  const RunResult show = RunProgram("headshow", {"OUT.DZT"}, d.path, "\n\n\n\n");
  EXPECT_EQ(show.status, 0) << show.out;
  EXPECT_NE(show.out.find("number of rg breaks  = 3"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("36.500"), std::string::npos) << show.out;
  const RunResult probe = RunProgram("probefile", {"OUT.DZT"}, d.path);
  EXPECT_EQ(probe.status, 0) << probe.out;
}

std::vector<HistoryCase> HistoryCases() {
  std::vector<HistoryCase> v;
  for (const HistoryInput& in : {HistoryInput{"Dzt16", PlainLine16()}, HistoryInput{"CurrentUnitDzt32", CurrentUnitLine32()}})
    for (const HistoryProgram& p : kHistoryPrograms) v.push_back({in, p});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Traceutils, DztHistory, ::testing::ValuesIn(HistoryCases()),
                         [](const ::testing::TestParamInfo<HistoryCase>& i) {
                           return std::string(i.param.program.name) + i.param.input.name;
                         });

// FLIPLINE on a two-channel current unit's file: each channel's header gets
// its own gain block from the extended header (the history line goes into
// the first header only).
TEST(DztHistoryChannels, FliplineKeepsEachChannelsGainBlock) {
  TempDir d;
  DztFixture s = CurrentUnitLine32();
  s.channels = 2;
  s.range_gain_at = 3072;  // channel 0's block at 3072, channel 1's at 4096
  const std::vector<float> second = {1.5f, 2.5f};
  std::vector<uint8_t> in = MakeDztFile(s);
  // Channel 1's own points.
  PutLeU16(&in[1024 + 3072], 2);
  PutLeF32(&in[1024 + 3072 + 2], second[0]);
  PutLeF32(&in[1024 + 3072 + 6], second[1]);
  DztHdr h1;
  std::memcpy(h1.data(), &in[1024], DZT_HDR_BYTES);
  h1.set_rh_nrgain(10);
  h1.set_rh_chksum(DztHdrChecksum(h1));
  std::memcpy(&in[1024], h1.data(), DZT_HDR_BYTES);
  WriteFileBytes(d.File("IN.DZT"), in);
  const RunResult r = RunProgram("flipline", {"IN.DZT", "OUT.DZT"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<uint8_t> out = ReadFileBytes(d.File("OUT.DZT"));
  ASSERT_GE(out.size(), 2 * DZT_HDR_BYTES);
  for (int ch = 0; ch < 2; ++ch) {
    DztHdr h;
    std::memcpy(h.data(), &out[size_t(ch) * DZT_HDR_BYTES], DZT_HDR_BYTES);
    const std::vector<float>& want = ch == 0 ? kHistoryGains : second;
    const size_t at = h.rh_rgain();
    ASSERT_LE(at + 2 + 4 * want.size(), DZT_HDR_BYTES) << ch;
    ASSERT_EQ(h.U16At(at), want.size()) << ch;
    for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(h.F32At(at + 2 + 4 * k), want[k]) << ch << " " << k;
    EXPECT_EQ(h.rh_ntext() > 0, ch == 0) << ch;
  }
}

}  // namespace
