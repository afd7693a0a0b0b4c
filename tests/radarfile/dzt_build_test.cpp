/*
 * Tests the building and editing of DZT headers. Two builders fill a header: SetDzt5xHeader from a
 * values struct, and SetDztHeaderNoType from loose arguments. Both lay out the gain block at 128,
 * the text after it and the processing history after that, all ending before DZT_VARIABLE_END with
 * a zeroed tail and a fresh checksum. SetDztHeaderField edits single fields and the variable
 * blocks, moving later blocks and leaving unsound layouts in place. CopyDztHdrBlocks,
 * SetDztHeaderBlocks and ReadDztGainBeyondHeader copy blocks out, lay them out afresh and read
 * gain blocks kept past the header. Headers are written to a temporary file and read back through
 * ReadOneDztHeader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "radarfile.h"
#include "testsupport.h"

namespace {

// Writes the header (as channel 0 of a one-channel file) and one scan, and
// reads it back through the suite's reader.
int ReadBack(const DztHdr& h, DztHdr* out = nullptr) {
  TempDir dir;
  std::vector<uint8_t> bytes(h.bytes.begin(), h.bytes.end());
  // One scan of nsamp × bits / 8 bytes follows the header, so the reader finds a whole trace after
  // it.
  bytes.resize(bytes.size() + size_t(h.rh_nsamp()) * (h.rh_bits() / 8), 0x55);
  WriteFileBytes(dir.File("h.dzt"), bytes);
  int nhdrs = 0, ntraces = 0, hbytes = 0;
  DztHdr got;
  // Reads channel 0's header; status 0 means the reader accepted the layout.
  int status = ReadOneDztHeader(dir.File("h.dzt").c_str(), &nhdrs, &ntraces, 0, &hbytes, &got);
  if (out) *out = got;
  // Every header built here takes 1024 bytes on disk.
  EXPECT_EQ(hbytes, 1024);
  return status;
}

// The bytes from DZT_VARIABLE_END to the header's end must stay zero whatever the variable part
// holds.
bool TailIsZero(const DztHdr& h) {
  for (size_t i = DZT_VARIABLE_END; i < DZT_HDR_BYTES; ++i)
    if (h.bytes[i] != 0) return false;
  return true;
}

std::string TextOf(const DztHdr& h) {
  // Reads up to the first zero byte, so it depends on the text area being terminated.
  return std::string(reinterpret_cast<const char*>(&h.bytes[h.rh_text()]));
}

// Checks every layout rule of a built or edited header.
void ExpectSoundLayout(const DztHdr& h) {
  EXPECT_TRUE(TailIsZero(h));
  EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h));
  // No block may run past DZT_VARIABLE_END; the cases put that end at 973.
  EXPECT_LE(h.rh_rgain() + h.rh_nrgain(), int(DZT_VARIABLE_END));
  EXPECT_LE(h.rh_text() + h.rh_ntext(), int(DZT_VARIABLE_END));
  EXPECT_LE(h.rh_proc() + h.rh_nproc(), int(DZT_VARIABLE_END));
  if (h.rh_ntext() > 0) {
    // The text count includes the terminator, so the area's last byte must be zero.
    EXPECT_EQ(h.bytes[h.rh_text() + h.rh_ntext() - 1u], 0) << "text not terminated";
  }
}

struct BuildCase {
  const char* name;
  // Chooses which builder Build calls.
  bool typed;  // SetDzt5xHeader, else SetDztHeaderNoType
  // Gain points, text characters and history bytes passed to the builder.
  int points, text_len, hist_len;
  // Expected layout.
  int text_at, ntext, proc_at, nproc;
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class DztBuilders : public testing::TestWithParam<BuildCase> {};

// A 512-sample 16-bit header's values with the given variable part.
DztHeaderValues Values512(const std::string& text, const std::vector<float>& gains, const std::vector<uint8_t>& hist,
                          const DztDateStruct& created) {
  DztHeaderValues v;
  // 0x8000 is cast to int16_t, so the zero level is stored as a signed 16-bit value.
  v.rh_nsamp = 512, v.rh_bits = 16, v.rh_zero = int16_t(0x8000);
  v.rh_sps = 32.0f, v.rh_spm = 20.0f, v.rh_mpm = 1.0f, v.rh_range = 50.0f, v.rh_npass = 1;
  v.rh_epsr = 9.0f, v.rh_depth = 2.5f, v.rh_dtype = DZT_DTYPE_U16;
  v.antname = "3101D", v.name = "LINE01", v.text = text;
  v.rg_values = gains, v.proc_hist = hist;
  v.create_date = created;
  return v;
}

DztHdr Build(const BuildCase& c, const std::string& text, const std::vector<uint8_t>& hist,
             const std::vector<float>& gains) {
  DztHdr h;
  DztDateStruct created{5, 6, 7, 8, 9, 10};
  if (c.typed)
    SetDzt5xHeader(Values512(text, gains, hist, created), &h);
  else
    SetDztHeaderNoType(1, 512, 16, int16_t(0x8000), 32.0f, 20.0f, 1.0f, 0.0f, 50.0f, 1, 1, 9.0f, 0.0f, 2.5f,
                       "3101D", "LINE01", text.c_str(), uint16_t(c.points), gains.data(), uint16_t(hist.size()),
                       hist.data(), &created, &h);
  return h;
}

TEST_P(DztBuilders, FitTheVariablePartAndReadBackCleanly) {
  const BuildCase& c = GetParam();
  std::string text;
  // Letters a to z repeat, so a cut text is still recognizable by its prefix.
  for (int i = 0; i < c.text_len; ++i) text += char('a' + i % 26);
  std::vector<uint8_t> hist(size_t(c.hist_len));
  // History bytes run 1 to 200 and are never zero, so they cannot be confused with the zeroed
  // tail.
  for (size_t i = 0; i < hist.size(); ++i) hist[i] = uint8_t(1 + i % 200);
  std::vector<float> gains(size_t(c.points));
  for (size_t i = 0; i < gains.size(); ++i) gains[i] = float(i) * 1.5f;
  DztHdr h = Build(c, text, hist, gains);

  EXPECT_EQ(h.rh_text(), c.text_at);
  EXPECT_EQ(h.rh_ntext(), c.ntext);
  EXPECT_EQ(h.rh_proc(), c.proc_at);
  EXPECT_EQ(h.rh_nproc(), c.nproc);
  ExpectSoundLayout(h);
  EXPECT_EQ(ReadBack(h), 0);
  if (c.ntext > 0) {
    EXPECT_EQ(TextOf(h), text.substr(0, size_t(c.ntext - 1)));
  }
  for (int i = 0; i < c.nproc; ++i) ASSERT_EQ(h.bytes[size_t(c.proc_at + i)], hist[size_t(i)]);
  // The text follows the gain block, so its start gives the points kept: (138 − 130) / 4 = 2, and
  // for ManyGainPoints (970 − 130) / 4 = 210 of 300.
  int kept_points = (c.text_at - 130) / 4;
  EXPECT_EQ(h.U16At(128), kept_points);
  for (int k = 0; k < kept_points; ++k) EXPECT_EQ(h.F32At(130 + 4 * size_t(k)), gains[size_t(k)]);
  // The untyped builder leaves the data type 0.
  EXPECT_EQ(h.rh_dtype(), c.typed ? DZT_DTYPE_U16 : 0);
}

// Two points put the text at 138, and 20 characters take 21 bytes, so history starts at 159. With
// 500 characters history starts at 639 and gets 973 − 639 = 334 bytes. 834 characters plus the
// terminator fill 138 to 973 exactly, so anything longer is cut there and the history is dropped.
// With 8 points the text starts at 162; with none, at 130.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DztBuilders,
    testing::Values(
        BuildCase{"NothingVariable", true, 0, 0, 0, 130, 0, 130, 0},
        BuildCase{"ShortTextAndHistory", true, 2, 20, 10, 138, 21, 159, 10},
        // A long text is cut before the tail and no history is left.
        BuildCase{"TextCutHistoryDropped", true, 2, 900, 100, 138, 835, 973, 0},
        BuildCase{"HistoryCutFirst", true, 2, 500, 500, 138, 501, 639, 334},
        BuildCase{"TextFillingTheVariablePart", true, 2, 834, 0, 138, 835, 973, 0},
        BuildCase{"TextOneTooLong", true, 2, 835, 5, 138, 835, 973, 0},
        // Gain points that would run past the variable part are dropped.
        BuildCase{"ManyGainPoints", true, 300, 10, 10, 970, 3, 973, 0},
        // The untyped builder gets the same fitting.
        BuildCase{"NoTypeHistoryCut", false, 8, 300, 639, 162, 301, 463, 510},
        BuildCase{"NoTypeTextCut", false, 0, 2000, 0, 130, 843, 973, 0}),
    [](const testing::TestParamInfo<BuildCase>& i) { return std::string(i.param.name); });

TEST(SetDzt5xHeader, SetsTheFixedFields) {
  // A pinned clock makes the modification date predictable.
  PinClockForTest(LocalTime{2024, 3, 15, 13, 45, 31});
  DztHdr h;
  // 0xAA in every byte shows the builder rewrites the whole header, not only the fields it sets.
  h.bytes.fill(0xAA);  // every byte is rewritten
  DztDateStruct created{5, 6, 7, 8, 9, 10};
  DztHeaderValues v;
  v.hdr_num = 2;
  v.rh_nsamp = 500, v.rh_bits = 16, v.rh_zero = int16_t(0x8000);
  v.rh_sps = 64.0f, v.rh_spm = 20.0f, v.rh_mpm = 1.0f, v.rh_position = -2.0f, v.rh_range = 50.0f;
  v.rh_npass = 3, v.rh_nchan = 2, v.rh_epsr = 9.0f, v.rh_top = 0.5f, v.rh_depth = 2.5f;
  v.rh_dtype = DZT_DTYPE_S16;
  v.antname = "3101D(400MHz)XYZ", v.name = "LONGFILENAME", v.text = "t";
  v.rg_values = {1.0f, 20.0f};
  v.create_date = created;
  SetDzt5xHeader(v, &h);
  PinClockForTest(std::nullopt);
  EXPECT_EQ(h.rh_tag(), 0x01FF);
  // Header number 2 puts the data at 2 × 1024.
  EXPECT_EQ(h.rh_data(), 2048);
  EXPECT_EQ(h.rh_nsamp(), 500);
  EXPECT_EQ(h.rh_bits(), 16);
  EXPECT_EQ(h.rh_zero(), int16_t(0x8000));
  EXPECT_EQ(h.rh_sps(), 64.0f);
  EXPECT_EQ(h.rh_position(), -2.0f);
  EXPECT_EQ(h.rh_range(), 50.0f);
  EXPECT_EQ(h.rh_npass(), 3);
  EXPECT_EQ(h.rh_nchan(), 2);
  EXPECT_EQ(h.rh_chanmask(), 0x0803);
  EXPECT_EQ(h.rh_depth(), 2.5f);
  EXPECT_EQ(h.rh_dtype(), DZT_DTYPE_S16);
  // The antenna name is cut to 13 characters and the file name to 8.
  EXPECT_EQ(h.rh_antname(), "3101D(400MHz)");  // 13 characters
  EXPECT_EQ(h.rh_name(), "LONGFILE");          // 8 characters
  EXPECT_EQ(h.rh_create(), created);
  // The expected date stores 31 seconds as 15 and the year as 44, next to minute 45, hour 13, day
  // 15 and month 3.
  EXPECT_EQ(h.rh_modif(), (DztDateStruct{15, 45, 13, 15, 3, 44}));
  // Two gain points give the block 2 + 4 × 2 = 10 bytes at 128.
  EXPECT_EQ(h.rh_rgain(), 128);
  EXPECT_EQ(h.rh_nrgain(), 10);
  EXPECT_EQ(h.F32At(134), 20.0f);
  // Gains take 130 to 137 and "t" with its terminator takes 138 and 139, with no history, so every
  // byte from 140 on is zero.
  for (size_t i = 140; i < DZT_HDR_BYTES; ++i) ASSERT_EQ(h.bytes[i], 0) << "byte " << i;
  EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h));

  DztHeaderValues five;
  five.hdr_num = 5;
  five.rh_nsamp = 512, five.rh_bits = 8, five.rh_zero = 128, five.rh_range = 10, five.rh_nchan = 5;
  five.create_date = created;
  // Rebuilding the same header with no text clears the earlier text count, and header number 5 and
  // 5 channels give tag and channel mask 0.
  SetDzt5xHeader(five, &h);
  EXPECT_EQ(h.rh_tag(), 0);
  EXPECT_EQ(h.rh_chanmask(), 0);
  EXPECT_EQ(h.rh_ntext(), 0);
}

// ---------------------------------------------------------------- field setter
DztHdr BuiltHeader(int points, const std::string& text, const std::vector<uint8_t>& hist) {
  // Every gain point is 3.0, so a moved or kept point is recognizable.
  std::vector<float> gains(size_t(points), 3.0f);
  DztHdr h;
  DztHeaderValues v = Values512(text, gains, hist, DztDateStruct{});
  v.rh_depth = 0;
  v.antname = "ANT", v.name = "NAME";
  SetDzt5xHeader(v, &h);
  return h;
}

std::vector<uint8_t> Bytes(const DztHdr& h, int at, int n) {
  return std::vector<uint8_t>(h.bytes.begin() + at, h.bytes.begin() + at + n);
}

TEST(SetDztHeaderField, LongerTextMovesTheHistoryUp) {
  std::vector<uint8_t> hist = {1, 2, 3, 4, 5, 6, 7, 8};
  // 19 characters plus the terminator make the 20-byte text area.
  DztHdr h = BuiltHeader(2, std::string(19, 'x'), hist);  // a 20-byte text area
  ASSERT_EQ(h.rh_ntext(), 20);
  int proc_before = h.rh_proc();
  std::string longer(40, 'y');
  // Field 30 is the text; a 40-character text takes 41 bytes, so the history moves up by 21.
  SetDztHeaderField(30, longer.c_str(), &h);
  EXPECT_EQ(h.rh_ntext(), 41);
  EXPECT_EQ(h.rh_proc(), proc_before + 21);
  EXPECT_EQ(Bytes(h, h.rh_proc(), 8), hist);
  EXPECT_EQ(TextOf(h), longer);
  ExpectSoundLayout(h);
  EXPECT_EQ(ReadBack(h), 0);

  // A shorter text moves it back down and clears what it leaves behind.
  SetDztHeaderField(30, "abc", &h);
  EXPECT_EQ(h.rh_ntext(), 4);
  EXPECT_EQ(Bytes(h, h.rh_proc(), 8), hist);
  for (size_t i = size_t(h.rh_proc()) + 8; i < DZT_HDR_BYTES; ++i) ASSERT_EQ(h.bytes[i], 0);
  ExpectSoundLayout(h);
}

TEST(SetDztHeaderField, OversizedTextAndHistoryStopBeforeTheTail) {
  DztHdr h = BuiltHeader(2, "short", {9, 9, 9, 9});
  std::string huge(1500, 'z');
  // An oversized text takes the room up to DZT_VARIABLE_END and the history is dropped to make
  // room.
  SetDztHeaderField(30, huge.c_str(), &h);
  EXPECT_EQ(h.rh_text() + h.rh_ntext(), int(DZT_VARIABLE_END));
  EXPECT_EQ(h.rh_nproc(), 0);  // the history was pushed out first
  ExpectSoundLayout(h);
  EXPECT_EQ(ReadBack(h), 0);

  DztHdr g = BuiltHeader(2, "short", {9, 9, 9, 9});
  // Field 31 is the history: it fills what is left after the text and the text stays whole.
  SetDztHeaderField(31, huge.c_str(), &g);
  EXPECT_EQ(g.rh_proc() + g.rh_nproc(), int(DZT_VARIABLE_END));
  EXPECT_EQ(TextOf(g), "short");
  ExpectSoundLayout(g);
  EXPECT_EQ(ReadBack(g), 0);
}

TEST(SetDztHeaderField, GainPointCountMovesTextAndHistory) {
  DztHdr h = BuiltHeader(2, "the text", {7, 7, 7});
  const uint16_t two = 2, eight = 8, nine = 9;
  // Field 28 sets the gain point count: 8 points make the block 2 + 32 = 34 bytes, the text moves
  // to 162 and the history to 162 + 9 = 171.
  SetDztHeaderField(28, &eight, &h);
  EXPECT_EQ(h.U16At(128), 8);
  EXPECT_EQ(h.rh_nrgain(), 34);
  EXPECT_EQ(h.rh_text(), 162);
  EXPECT_EQ(TextOf(h), "the text");
  EXPECT_EQ(h.rh_proc(), 171);
  EXPECT_EQ(Bytes(h, 171, 3), (std::vector<uint8_t>{7, 7, 7}));
  EXPECT_EQ(h.F32At(134), 3.0f);  // old points kept
  EXPECT_EQ(h.F32At(138), 0.0f);  // new points start at zero
  ExpectSoundLayout(h);
  // Back to two points the text returns to 138, and the history follows it.
  SetDztHeaderField(28, &two, &h);
  EXPECT_EQ(h.rh_text(), 138);
  EXPECT_EQ(TextOf(h), "the text");
  EXPECT_EQ(Bytes(h, h.rh_proc(), 3), (std::vector<uint8_t>{7, 7, 7}));
  ExpectSoundLayout(h);
  DztHdr before = h;
  // A count outside 2 to 8 changes no byte, the checksum included.
  SetDztHeaderField(28, &nine, &h);  // outside 2..8: nothing
  EXPECT_EQ(h.bytes, before.bytes);
}

TEST(SetDztHeaderField, GainValuesFillAsManyPointsAsTheBlockHolds) {
  DztHdr h = BuiltHeader(20, "after the gains", {});
  std::vector<float> values(21, 42.0f);
  values[19] = 19.5f;
  values[20] = -1.0f;  // beyond the block's count: not copied
  // Field 29 copies exactly as many floats as the count stored at 128.
  SetDztHeaderField(29, values.data(), &h);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(h.F32At(130 + 4 * size_t(k)), k == 19 ? 19.5f : 42.0f) << k;
  EXPECT_EQ(TextOf(h), "after the gains");
  // Only the header's own count is copied when it is small.
  DztHdr g = BuiltHeader(2, "x", {});
  // With a count of 2, only two values are written, so the text's first byte at 138 is untouched.
  SetDztHeaderField(29, values.data(), &g);
  EXPECT_EQ(g.F32At(134), 42.0f);
  EXPECT_EQ(g.bytes[138], 'x');
}

TEST(SetDztHeaderField, HistoryWithoutOffsetGoesAfterTheText) {
  DztHdr h = BuiltHeader(2, "some text", {});
  // A history offset of 0 means none is placed yet.
  h.set_rh_proc(0);
  // The history string's terminator is stored too, giving a count of 3 for two bytes.
  SetDztHeaderField(31, "\x05\x02", &h);
  // The history is placed right after the text: 138 + 10 bytes of "some text".
  EXPECT_EQ(h.rh_proc(), 138 + 10);
  EXPECT_EQ(h.rh_nproc(), 3);
  EXPECT_EQ(TextOf(h), "some text");
  EXPECT_EQ(h.bytes[148], 5);
  ExpectSoundLayout(h);
}

// A header whose offsets or counts point outside the variable part is not
// moved around (nothing is written out of place), but still gets its checksum.
TEST(SetDztHeaderField, UnsoundLayoutsAreLeftAlone) {
  struct Broken {
    const char* what;
    void (*breakit)(DztHdr&);
  };
  // Each lambda breaks one rule of the layout: an offset or count past the variable part, a gain
  // count that disagrees with the block, or an empty block placed where another lives.
  const Broken cases[] = {
      {"text past the end", [](DztHdr& h) { h.set_rh_text(1000); }},
      {"text count huge", [](DztHdr& h) { h.set_rh_ntext(60000); }},
      {"history past the end", [](DztHdr& h) { h.set_rh_proc(65000); }},
      {"gain count disagrees", [](DztHdr& h) { h.SetU16At(128, 500); }},
      {"text inside the gain block", [](DztHdr& h) { h.set_rh_text(130); }},
      {"empty text placed among the fixed fields",
       [](DztHdr& h) {
         h.set_rh_ntext(0);
         h.set_rh_text(100);
       }},
      {"empty history placed inside the text",
       [](DztHdr& h) {
         h.set_rh_nproc(0);
         h.set_rh_proc(140);
       }},
  };
  for (const Broken& c : cases) {
    for (int field : {28, 29, 30, 31}) {
      DztHdr h = BuiltHeader(2, "text", {1, 2});
      c.breakit(h);
      DztHdr before = h;
      float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
      uint16_t n = 6;
      // Field 28 takes a 16-bit count, field 29 an array of floats and fields 30 and 31 a string.
      const void* value = field == 28 ? static_cast<const void*>(&n)
                          : field == 29 ? static_cast<const void*>(values)
                                        : static_cast<const void*>("a new text of some length");
      SetDztHeaderField(field, value, &h);
      // The expected result is the broken header with only its checksum recomputed.
      before.set_rh_chksum(DztHdrChecksum(before));
      EXPECT_EQ(h.bytes, before.bytes) << c.what << ", field " << field;
    }
  }
}

TEST(SetDztHeaderField, SimpleFieldsAndChecksum) {
  struct Case {
    int field;
    uint16_t u16;
    float f32;
    const char* str;
    std::function<bool(const DztHdr&)> check;
  };
  // Values out of range leave a field as built: 32 bits keeps 16, 200 samples per second keeps 32,
  // 0 passes keeps 1 and 5 channels keeps 1. Setting 8 bits also sets the zero level to 128.
  const Case cases[] = {
      {0, 2, 0, nullptr, [](const DztHdr& h) { return h.rh_tag() == 0x02FF; }},
      {0, 4, 0, nullptr, [](const DztHdr& h) { return h.rh_tag() == 0x00FF; }},
      {3, 8, 0, nullptr, [](const DztHdr& h) { return h.rh_bits() == 8 && h.rh_zero() == 128; }},
      {3, 32, 0, nullptr, [](const DztHdr& h) { return h.rh_bits() == 16; }},
      {5, 0, 200.0f, nullptr, [](const DztHdr& h) { return h.rh_sps() == 32.0f; }},
      {5, 0, 64.0f, nullptr, [](const DztHdr& h) { return h.rh_sps() == 64.0f; }},
      {10, 0, 0, nullptr, [](const DztHdr& h) { return h.rh_npass() == 1; }},
      {19, 3, 0, nullptr, [](const DztHdr& h) { return h.rh_nchan() == 3 && h.rh_chanmask() == 0x5307; }},
      {19, 5, 0, nullptr, [](const DztHdr& h) { return h.rh_nchan() == 1 && h.rh_chanmask() == 0x0801; }},
      {25, 0, 0, nullptr, [](const DztHdr& h) { return h.rh_chanmask() == 0x5301; }},
      {24, 0, 0, "GSSI3101(400MHZ", [](const DztHdr& h) { return h.rh_antname() == "GSSI3101(400M)"; }},
      {26, 0, 0, "AVERYLONGNAME", [](const DztHdr& h) { return h.rh_name() == "AVERYLON"; }},
      {9, 0, 75.5f, nullptr, [](const DztHdr& h) { return h.rh_range() == 75.5f; }},
  };
  for (const Case& c : cases) {
    DztHdr h = BuiltHeader(2, "t", {});
    // Fields 5 and 9 take a float; the rest without a string take a 16-bit value.
    const void* value = c.str ? static_cast<const void*>(c.str)
                        : (c.field == 5 || c.field == 9) ? static_cast<const void*>(&c.f32)
                                                         : static_cast<const void*>(&c.u16);
    // A zeroed checksum can only match if the call writes it anew.
    h.set_rh_chksum(0);  // the call must recompute it whatever it changes
    SetDztHeaderField(c.field, value, &h);
    EXPECT_TRUE(c.check(h)) << "field " << c.field;
    EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h)) << "field " << c.field;
  }
}

TEST(DztHdrBlocksTest, CountsBeyondTheHeaderAreBounded) {
  DztHdr h;
  // The gain block starts at 1022 and announces 30 points, but only its count fits before byte
  // 1024, so no point is copied.
  h.set_rh_rgain(1022);
  h.set_rh_nrgain(4 * 30 + 2);
  h.SetU16At(1022, 30);  // 30 points announced, room for none after the count
  h.set_rh_text(1000);
  h.set_rh_ntext(600);
  std::memset(h.data() + 1000, 'a', 20);
  h.set_rh_proc(900);
  h.set_rh_nproc(5000);
  // The caps are 511 text bytes, 8 gain points and 511 coded bytes; the header is 1024 bytes.
  DztHdrBlocks b = CopyDztHdrBlocks(h, 1024, 511, 8, 511);
  EXPECT_TRUE(b.gain.empty());
  // The text is bounded to the 24 bytes up to 1024 and stops at its first zero, after 20 'a's.
  EXPECT_EQ(b.text, std::string(20, 'a'));
  // The history at 900 is bounded by the header's end: 1024 − 900 = 124 bytes.
  EXPECT_EQ(b.coded_hist.size(), 124u);
  // A 512-byte header bounds everything by its own end.
  b = CopyDztHdrBlocks(h, 512, 511, 8, 511);
  EXPECT_TRUE(b.text.empty());
  EXPECT_TRUE(b.coded_hist.empty());
}

TEST(DztNameTest, DriveFolderAndExtensionAreDropped) {
  // Drive, both kinds of folder separator and everything from the first dot are dropped.
  EXPECT_EQ(DztNameOfFile("C:\\DATA\\LINE07.DZT"), "LINE07");
  EXPECT_EQ(DztNameOfFile("out/a.b.dzt"), "a");
  EXPECT_EQ(DztNameOfFile("D:NOEXT"), "NOEXT");
}

// A header whose blocks all lie inside it: 10 gain points, a 300-character
// text and 200 coded bytes.
DztHdr HeaderWithBlocks() {
  DztHdr h;
  h.set_rh_rgain(128);
  h.set_rh_nrgain(4 * 10 + 2);
  h.SetU16At(128, 10);
  for (int k = 0; k < 10; ++k) PutLeF32(h.data() + 130 + 4 * k, float(k + 1));
  h.set_rh_text(170);
  h.set_rh_ntext(301);
  std::memset(h.data() + 170, 'x', 300);
  h.set_rh_proc(471);
  h.set_rh_nproc(200);
  std::memset(h.data() + 471, 7, 200);
  return h;
}

// A current unit's header: its three gain points beyond the header (rh_rgain
// 2048), an empty text area at 512, and some coded history.
DztHdr HeaderWithGainBeyond() {
  DztHdr h;
  h.set_rh_nsamp(512);
  h.set_rh_bits(32);
  h.set_rh_data(128);
  h.set_rh_nchan(1);
  h.set_rh_antname("3207");
  h.set_rh_rgain(2048);
  h.set_rh_nrgain(14);
  h.set_rh_text(512);
  h.set_rh_proc(600);
  h.set_rh_nproc(4);
  std::memcpy(h.data() + 600, "\x05\x02\x06\x03", 4);
  h.set_rh_chksum(DztHdrChecksum(h));
  return h;
}

TEST(DztHdrBlocksTest, LaidOutAfreshTheyTakeTheBuildersPlaces) {
  DztHdr h = HeaderWithGainBeyond();
  // A gain block outside the header makes the layout unsound, so the field setter would refuse to
  // move blocks.
  EXPECT_FALSE(DztHeaderBlocksSound(h));  // the field setter cannot move a gain block it does not hold
  DztHdrBlocks b;
  b.gain = {-2.5f, 18.25f, 36.5f};
  b.text = "North field";
  // A gain cap of 0 copies only the history, since the gains are supplied by hand.
  b.coded_hist = CopyDztHdrBlocks(h, 1024, 1024, 0, 1024).coded_hist;
  const DztHdr before = h;
  // Fresh layout: gains at 128 (14 bytes), the 11-character text with its terminator at 142 and
  // the history at 142 + 12 = 154.
  SetDztHeaderBlocks(b, &h);
  EXPECT_TRUE(DztHeaderBlocksSound(h));
  ExpectSoundLayout(h);
  EXPECT_EQ(h.rh_rgain(), 128);
  EXPECT_EQ(h.rh_nrgain(), 14);
  EXPECT_EQ(h.rh_text(), 142);
  EXPECT_EQ(h.rh_ntext(), 12);
  EXPECT_EQ(h.rh_proc(), 154);
  EXPECT_EQ(h.rh_nproc(), 4);
  // Reading back with generous caps returns the same three blocks.
  const DztHdrBlocks again = CopyDztHdrBlocks(h, 1024, 1024, 100, 1024);
  EXPECT_EQ(again.gain, b.gain);
  EXPECT_EQ(again.text, b.text);
  EXPECT_EQ(again.coded_hist, b.coded_hist);
  // The fixed fields stay; the checksum holds.
  EXPECT_TRUE(std::equal(h.bytes.begin() + 2, h.bytes.begin() + 40, before.bytes.begin() + 2));
  EXPECT_TRUE(std::equal(h.bytes.begin() + 52, h.bytes.begin() + 126, before.bytes.begin() + 52));
  EXPECT_EQ(h.rh_chksum(), DztHdrChecksum(h));
  // The field setter now puts a history line in.
  SetDztHeaderField(30, "North field\nFLIPLINE: traces in A.DZT reversed\n", &h);
  EXPECT_EQ(TextOf(h), "North field\nFLIPLINE: traces in A.DZT reversed\n");
  EXPECT_EQ(CopyDztHdrBlocks(h, 1024, 1024, 100, 1024).coded_hist, b.coded_hist);
}

// Where a gain block beyond the header is read from: the extended header
// of a one- or two-channel file, after every header and before the scans.
struct BeyondCase {
  const char* name;
  // The file's channel count and the channel whose header holds the offsets.
  int channels, channel;
  uint16_t rgain, nrgain;
  // Where the scans begin; a block must end at or before it.
  int64_t data_offset;
  // Points expected back; the count's bytes give (nrgain − 2) / 4, so 10 bytes give 2.
  size_t points;  // read; 0: the block is not there
};
class GainBeyondHeader : public testing::TestWithParam<BeyondCase> {};

TEST_P(GainBeyondHeader, IsReadOnlyInTheExtendedHeader) {
  const BeyondCase& c = GetParam();
  TempDir dir;
  // 0xA5 filler makes any read outside the prepared blocks visible.
  std::vector<uint8_t> file(8192, 0xA5);
  // Every kilobyte from the headers on holds a block of three points.
  for (size_t at = 1024; at + 14 <= file.size(); at += 1024) {
    PutLeU16(&file[at], 3);
    // The values hold the kilobyte index, so a read shows which block it came from: at 3072 they
    // are 3, 4, 5.
    for (size_t k = 0; k < 3; ++k) PutLeF32(&file[at + 2 + 4 * k], float(at / 1024) + float(k));
  }
  WriteFileBytes(dir.File("g.dzt"), file);
  DztHdr h;
  h.set_rh_rgain(c.rgain);
  h.set_rh_nrgain(c.nrgain);
  const std::vector<float> got =
      ReadDztGainBeyondHeader(dir.File("g.dzt").c_str(), h, c.channel, c.channels, c.data_offset, 8);
  ASSERT_EQ(got.size(), c.points);
  // The offset is counted from the start of the reading channel's header: channel 1 with 2048
  // reads at 3072.
  const size_t at = size_t(c.channel) * 1024 + c.rgain;
  for (size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], float(at / 1024) + float(k)) << k;
}

// A block is refused inside any channel's header (128, or 1024 in a two-channel file), when it
// runs into the scans (4090 + 14 > 4096), when the scans start at 1024, when it runs past the
// file's 8192 bytes (8190 + 14) or when nrgain is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GainBeyondHeader,
    testing::Values(BeyondCase{"OneChannel", 1, 0, 2048, 14, 4096, 3},
                    BeyondCase{"SecondChannelFromItsHeader", 2, 1, 2048, 14, 4096, 3},
                    BeyondCase{"FewerPointsThanItsCount", 1, 0, 2048, 10, 4096, 2},
                    BeyondCase{"InsideTheHeader", 1, 0, 128, 14, 4096, 0},
                    BeyondCase{"InAnotherChannelsHeader", 2, 0, 1024, 14, 4096, 0},
                    BeyondCase{"RunningIntoTheScans", 1, 0, 4090, 14, 4096, 0},
                    BeyondCase{"NoExtendedHeader", 1, 0, 2048, 14, 1024, 0},
                    BeyondCase{"PastTheFileEnd", 1, 0, 8190, 14, 16384, 0},
                    BeyondCase{"NoBlock", 1, 0, 2048, 0, 4096, 0}),
    [](const testing::TestParamInfo<BeyondCase>& i) { return std::string(i.param.name); });

struct CapCase {
  size_t max_text, max_gain, max_coded;
  // Text characters, gain points and coded bytes expected from the caps.
  size_t text, gain, coded;  // what is copied
};

class CopyCapsTest : public testing::TestWithParam<CapCase> {};

TEST_P(CopyCapsTest, EachBlockIsCutToItsCap) {
  const CapCase& c = GetParam();
  // Each block is cut to its cap; a cap above the block's own count gives the whole block.
  DztHdrBlocks b = CopyDztHdrBlocks(HeaderWithBlocks(), 1024, c.max_text, c.max_gain, c.max_coded);
  EXPECT_EQ(b.text, std::string(c.text, 'x'));
  ASSERT_EQ(b.gain.size(), c.gain);
  for (size_t k = 0; k < c.gain; ++k) EXPECT_EQ(b.gain[k], float(k + 1));
  EXPECT_EQ(b.coded_hist, std::vector<uint8_t>(c.coded, 7));
}

// HeaderWithBlocks holds 300 text characters, 10 points and 200 coded bytes, so caps of 511 or 399
// keep the text whole, while 100, 3 and 50 cut each block, and zero caps give empty blocks.
INSTANTIATE_TEST_SUITE_P(Caps, CopyCapsTest,
                         testing::Values(CapCase{511, 8, 511, 300, 8, 200},     // the saver's caps
                                         CapCase{399, 8, 399, 300, 8, 200},
                                         CapCase{100, 3, 50, 100, 3, 50},
                                         CapCase{1024, 100, 1024, 300, 10, 200},  // the blocks' own counts
                                         CapCase{0, 0, 0, 0, 0, 0}));

}  // namespace
