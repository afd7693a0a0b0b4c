/*
 * Tests how GPR header text is read into a GprFileInfo record. ReadWrittenKeyValues parses loose
 * key lines. InitGprFileInfo resets a record to its defaults. ExtractSsInfoFromSegy fills a record
 * in place from a SEG-Y reel header built by the fixture helpers BuildReelHeader or
 * CardsReelHeader. Most cases start from Defaults() or Preset(), so a refused card shows up as the
 * earlier value surviving. Variants check cards written with an upper-case, lower-case or missing
 * "Cnn " prefix, along with debug tracing and the null-argument assertion.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "radarfile.h"
#include "reel_header_fixture.h"

namespace {

// ---------------------------------------------------------------- written key lines
// The values of the key lines an HD reader keeps apart from the history.
struct WrittenKeysCase {
  // Becomes the test name through the instantiation lambda, and is what PrintTo shows on failure.
  const char* name;
  // Whole input text; lines may end in "\n" or "\r\n", and the last line feed may be missing.
  const char* lines;
  // Expected values, 0.0 where the key is absent or its value is refused; in NegativeRatesRefused
  // both -4 traces per second and 0 meters per mark give 0.0.
  double traces_per_sec, meters_per_mark;
  // The NUMBER OF GAIN PTS count caps how many values are kept across all GAIN POINTS lines: a
  // count of 3 over lines "1 2" and "3 4" keeps {1, 2, 3}.
  std::vector<double> gains;
};
// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const WrittenKeysCase& c, std::ostream* os) { *os << c.name; }
class WrittenKeys : public ::testing::TestWithParam<WrittenKeysCase> {};
TEST_P(WrittenKeys, ReadsTheirValues) {
  const GprWrittenKeyValues v = ReadWrittenKeyValues(GetParam().lines);
  EXPECT_DOUBLE_EQ(v.traces_per_sec, GetParam().traces_per_sec);
  EXPECT_DOUBLE_EQ(v.meters_per_mark, GetParam().meters_per_mark);
  // The vectors must match exactly, including their length.
  EXPECT_EQ(v.gain_pts, GetParam().gains);
}
INSTANTIATE_TEST_SUITE_P(
    Lines, WrittenKeys,
    ::testing::Values(
        WrittenKeysCase{"Labelled", "TRACES PER SECOND    = 64.000000\nMETERS PER MARK      = 0.100000\n"
                                    "NUMBER OF GAIN PTS   = 2\nGAIN POINTS (db) =  -2.500  36.500\n",
                        64.0, 0.1, {-2.5, 36.5}},
        WrittenKeysCase{"CompactWithCarriageReturns", "TRACES PER SECOND  = 32.5 \r\nNUMBER OF GAIN PTS = 3 \r\n"
                                                      "GAIN POINTS (db) = 1 2\r\nGAIN POINTS (db) = 3 4\r\n",
                        32.5, 0.0, {1.0, 2.0, 3.0}},
        // A current unit's one-point range gain is kept; a count of 0 states none.
        WrittenKeysCase{"OneGainPointIsKept", "NUMBER OF GAIN PTS = 1\nGAIN POINTS (db) = 6\n", 0.0, 0.0, {6.0}},
        WrittenKeysCase{"GainCountOfZeroIsNone", "NUMBER OF GAIN PTS = 0\nGAIN POINTS (db) = 6\n", 0.0, 0.0, {}},
        WrittenKeysCase{"NegativeRatesRefused", "TRACES PER SECOND = -4\nMETERS PER MARK = 0\n", 0.0, 0.0, {}},
        WrittenKeysCase{"SourceNameOnly", "SOURCE DATA FILE     = LINE.DT1\n", 0.0, 0.0, {}},
        WrittenKeysCase{"NoLastLineFeed", "METERS PER MARK = 2.5", 0.0, 2.5, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- defaults

TEST(InitGprFileInfo, SetsDefaultsOverAUsedRecord) {
  // Every field below is set to a non-default value, so the test shows InitGprFileInfo overwrites
  // a used record rather than relying on a fresh one.
  GprFileInfo info;
  info.cmd_filename = "OLD.CMD";
  info.out_filenames[3] = "OLD.SGY";
  info.num_channels = 4;
  info.number_of_stacks = 9;
  info.total_traces = 12;
  info.tick_tracenum = {1, 2};
  info.num_ticks = 2;
  info.gain_pts = {1.0, 2.0};
  info.num_gain_pts = 2;
  info.proc_hist = "old\n";
  info.proc_hist_size = 5;
  info.time_date_created.year = 7;
  info.dt1_trace_vals[2] = 3.0f;
  info.dt1_comment = "old";

  InitGprFileInfo(&info);

  EXPECT_EQ(info.cmd_filename, "");
  for (const std::string& name : info.out_filenames) EXPECT_EQ(name, "");
  EXPECT_EQ(info.num_channels, 1);
  EXPECT_EQ(info.out_num_channels, 1);
  EXPECT_EQ(info.number_of_stacks, 1);
  EXPECT_EQ(info.total_traces, 0);
  EXPECT_EQ(info.num_ticks, 0);
  EXPECT_TRUE(info.tick_tracenum.empty());
  EXPECT_TRUE(info.tick_xyz.empty());
  EXPECT_EQ(info.num_gain_pts, 0);
  EXPECT_TRUE(info.gain_pts.empty());
  EXPECT_EQ(info.proc_hist_size, 0);
  EXPECT_EQ(info.proc_hist, "");
  EXPECT_EQ(info.text_size, 0);
  // Compared as whole structs against a value-initialised DztDateStruct.
  EXPECT_EQ(info.time_date_created, DztDateStruct{});
  EXPECT_EQ(info.time_date_modified, DztDateStruct{});
  EXPECT_EQ(info.dt1_trace_vals[2], 0.0f);
  EXPECT_EQ(info.dt1_comment, "");
  // Blank-filled texts keep the widths the header writers pad to.
  EXPECT_EQ(info.antenna_name, std::string(15, ' '));
  EXPECT_EQ(info.job_number, std::string(15, ' '));
  EXPECT_EQ(info.title1, std::string(79, ' '));
  EXPECT_EQ(info.title2, std::string(79, ' '));
  // The two mode texts default to the literal words, not to blanks.
  EXPECT_EQ(info.position_units, "not specified");
  EXPECT_EQ(info.survey_mode, "not specified");
}

// ---------------------------------------------------------------- helpers

GprFileInfo Extracted(const SegyReelHdr& h, GprFileInfo info = {}) {
  // The record comes first and is updated in place, so values passed in survive wherever a card is
  // refused; the default {} is a plain constructed record, not Defaults().
  ExtractSsInfoFromSegy(&info, &h);
  return info;
}

// The record exactly as InitGprFileInfo leaves it, with blank-padded texts and single-channel
// counts.
GprFileInfo Defaults() {
  GprFileInfo info;
  InitGprFileInfo(&info);
  return info;
}

// The same cards with their text moved to the first column (no "Cnn "),
// or with the prefix letter in lower case.
enum class CardForm { kPrefixed, kLowerPrefix, kBare };
// These names appear in the generated test names through PrintToString.
void PrintTo(CardForm f, std::ostream* os) {
  *os << (f == CardForm::kPrefixed ? "Prefixed" : f == CardForm::kLowerPrefix ? "LowerPrefix" : "Bare");
}

// Takes the header by value and returns the rewritten copy, walking each of the kSegyCardCount
// cards of kSegyCardWidth bytes.
SegyReelHdr InForm(SegyReelHdr h, CardForm form) {
  for (int k = 0; k < kSegyCardCount; ++k) {
    uint8_t* card = h.b + k * kSegyCardWidth;
    // Only the prefix letter changes; the card number and the space after it stay.
    if (form == CardForm::kLowerPrefix) card[0] = 'c';
    if (form == CardForm::kBare) {
      // Shifts the card four bytes left to drop the "Cnn " prefix; memmove is needed because
      // source and destination overlap.
      std::memmove(card, card + 4, kSegyCardWidth - 4);
      // Blank-fills the four freed bytes so the card keeps its full width.
      std::memset(card + kSegyCardWidth - 4, ' ', 4);
    }
  }
  return h;
}

// ---------------------------------------------------------------- every key

class ExtractEveryKey : public ::testing::TestWithParam<CardForm> {};

TEST_P(ExtractEveryKey, ReadsBackWhatTheBuilderWrote) {
  ReelHeaderFixture desc;
  desc.source = "LINE1.DT1";
  desc.tps = 25.0;
  desc.mpm = 2.5;
  desc.gain = {1.0, 2.0, 3.0};
  desc.hist = "WAVEWORK v. 1.02: dewow\n";
  // Whichever card form is used, every value below must come out the same.
  GprFileInfo info = Extracted(InForm(BuildReelHeader(desc), GetParam()), Defaults());

  EXPECT_EQ(info.job_number, "JOB 17");
  EXPECT_EQ(info.title1, "LINE A");
  EXPECT_EQ(info.title2, "North part");
  EXPECT_EQ(info.time_date_created.day, 15u);
  EXPECT_EQ(info.time_date_created.month, 6u);
  // Years are stored as years since 1980: the builder's 95 is 1995, which becomes 15.
  EXPECT_EQ(info.time_date_created.year, 15u);  // 1995
  EXPECT_EQ(info.total_traces, 512);
  EXPECT_EQ(info.in_samps_per_trace, 256);
  EXPECT_EQ(info.timezero_sample, 12);
  EXPECT_EQ(info.in_time_window, 100.0);
  EXPECT_EQ(info.starting_position, 1.5);
  EXPECT_EQ(info.final_position, 52.25);
  EXPECT_EQ(info.position_step_size, 0.1);
  EXPECT_EQ(info.position_units, "meters");
  EXPECT_EQ(info.nominal_frequency, 450);
  EXPECT_EQ(info.antenna_separation, 0.3);
  EXPECT_EQ(info.pulser_voltage, 400.0);
  EXPECT_EQ(info.number_of_stacks, 8);
  EXPECT_EQ(info.survey_mode, "Reflection");
  EXPECT_EQ(info.traces_per_sec, 25.0);
  EXPECT_EQ(info.meters_per_mark, 2.5);
  EXPECT_EQ(info.num_gain_pts, 3);
  EXPECT_EQ(info.gain_pts, (std::vector<double>{1.0, 2.0, 3.0}));
  // The cards after SURVEY MODE are history, as in an HD file, except those
  // of the keys the builder wrote there (read above as values): an output
  // built from this record states them again.
  const std::string hist = "WAVEWORK v. 1.02: dewow\n";
  EXPECT_EQ(info.proc_hist, hist);
  // The size counts one byte beyond the text: 24 characters give 25.
  EXPECT_EQ(info.proc_hist_size, int(hist.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(CardForms, ExtractEveryKey,
                         ::testing::Values(CardForm::kPrefixed, CardForm::kLowerPrefix, CardForm::kBare),
                         [](const ::testing::TestParamInfo<CardForm>& i) {
                           return ::testing::PrintToString(i.param);
                         });

// ---------------------------------------------------------------- the date card

struct DateCase {
  std::string name;
  int day, month, year;  // as given to the builder
  // When false, the extractor must leave the preset date untouched.
  bool stored;
  unsigned want_year;  // years since 1980 when stored
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class ExtractDate : public ::testing::TestWithParam<DateCase> {};

// The day must be valid for its month, and the year must fall in 1980..2107, the range that fits
// in years-since-1980 values 0..127.
TEST_P(ExtractDate, StoresOnlyDatesThePackedFieldHolds) {
  const DateCase& c = GetParam();
  ReelHeaderFixture desc;
  desc.day = c.day;
  desc.month = c.month;
  desc.year = c.year;
  GprFileInfo before = Defaults();
  // The last three fields are day, month and year, preset to 9 so a refused date stays visible;
  // the first three are never changed by extraction.
  before.time_date_created = DztDateStruct{3, 4, 5, 9, 9, 9};
  GprFileInfo info = Extracted(BuildReelHeader(desc), before);
  DztDateStruct want = before.time_date_created;
  if (c.stored) {
    want.day = unsigned(c.day);
    want.month = unsigned(c.month);
    want.year = c.want_year;
  }
  EXPECT_EQ(info.time_date_created, want);
}

// Worked years: 95 is 1995 and stored as 15; 3 is 2003 and stored as 23; 103 is taken as 1900 +
// 103 = 2003, also 23. A two-digit 75 is refused, as are 1979 and 2108; 29 February is refused in
// 2003 and accepted in 2004.
INSTANTIATE_TEST_SUITE_P(
    Years, ExtractDate,
    ::testing::Values(DateCase{"TwoDigitsLastCentury", 15, 6, 95, true, 15},
                      DateCase{"TwoDigitsThisCentury", 1, 2, 3, true, 23},
                      DateCase{"ThreeDigitsSince1900", 1, 2, 103, true, 23},
                      DateCase{"FourDigits", 1, 2, 2003, true, 23},
                      DateCase{"FourDigitsLastCentury", 31, 12, 1999, true, 19},
                      DateCase{"FirstYearOfField", 1, 1, 1980, true, 0},
                      DateCase{"LastYearOfField", 31, 12, 2107, true, 127},
                      DateCase{"LeapDay", 29, 2, 2004, true, 24},
                      DateCase{"BeyondField", 1, 1, 2108, false, 0},
                      DateCase{"BeforeField", 1, 1, 1979, false, 0},
                      DateCase{"SeventiesTwoDigits", 1, 1, 75, false, 0},
                      DateCase{"MonthThirteen", 15, 13, 95, false, 0},
                      DateCase{"MonthZero", 15, 0, 95, false, 0},
                      DateCase{"DayZero", 0, 6, 95, false, 0},
                      DateCase{"ThirtyFirstOfApril", 31, 4, 95, false, 0},
                      DateCase{"NoLeapDay", 29, 2, 2003, false, 0}),
    [](const ::testing::TestParamInfo<DateCase>& i) { return i.param.name; });

// ---------------------------------------------------------------- hand-made cards

struct CardsCase {
  std::string name;
  // Card texts in order, one per card.
  std::vector<std::string> cards;
  // Whether CardsReelHeader writes the "Cnn " prefix; without it the text starts in the first
  // column, so a date's slash can sit in the second column.
  bool prefix;
  // Receives the extracted record and makes the case's own assertions.
  std::function<void(const GprFileInfo&)> check;
};
void PrintTo(const CardsCase& c, std::ostream* os) { *os << c.name; }

// Same value as the preset used by ExtractDate, so a refused date compares equal to this.
const DztDateStruct kPresetDate{3, 4, 5, 9, 9, 9};

// A record with values every rejected card must leave alone.
GprFileInfo Preset() {
  // Values that no card in the cases supplies, so any refused card leaves its preset in place.
  GprFileInfo info = Defaults();
  info.total_traces = 77;
  info.in_samps_per_trace = 78;
  info.timezero_sample = 79;
  info.in_time_window = 80.5;
  info.starting_position = 81.5;
  info.nominal_frequency = 82;
  info.antenna_separation = 83.5;
  info.pulser_voltage = 84.5;
  info.number_of_stacks = 85;
  info.traces_per_sec = 86.5;
  info.meters_per_mark = 87.5;
  info.proc_hist = "old history\n";
  // 13 is the 12 characters of "old history\n" plus one, following the size rule.
  info.proc_hist_size = 13;
  info.time_date_created = kPresetDate;
  return info;
}

class ExtractCards : public ::testing::TestWithParam<CardsCase> {};

TEST_P(ExtractCards, FillsTheRecord) {
  const CardsCase& c = GetParam();
  // Each case's cards are extracted onto Preset().
  GetParam().check(Extracted(CardsReelHeader(c.cards, c.prefix), Preset()));
}

// Also checks that the stored count agrees with the number of values actually kept.
std::vector<double> Gains(const GprFileInfo& i) {
  EXPECT_EQ(i.num_gain_pts, int(i.gain_pts.size()));
  return i.gain_pts;
}

// Gain rules traced below: a second count restarts the list (count 4, then 2 with "7 8 9", keeps 7
// and 8); values continue across cards up to the count; reading stops at the first non-number; an
// absurd count keeps only the values given; values without a count, or after a count of 0, give
// none; a count of 1 keeps one value.
INSTANTIATE_TEST_SUITE_P(
    Cards, ExtractCards,
    ::testing::Values(
        CardsCase{"JobTitleAndDateLead",
                  {"JOB 17", "LINE A", "15/06/95", "NUMBER OF TRACES     = 10"}, true,
                  [](const GprFileInfo& i) {
                    EXPECT_EQ(i.job_number, "JOB 17");
                    EXPECT_EQ(i.title1, "LINE A");
                    EXPECT_EQ(i.title2, "");
                    // Leading cards without a key fill the job, then the first title; a card with
                    // a slash ends them, so title2 stays empty.
                    EXPECT_EQ(i.time_date_created, (DztDateStruct{3, 4, 5, 15, 6, 15}));
                    EXPECT_EQ(i.total_traces, 10);
                  }},
        CardsCase{"NoDateCard",
                  {"JOB 5", "TITLE ONE", "NUMBER OF TRACES = 10"}, true,
                  [](const GprFileInfo& i) {
                    EXPECT_EQ(i.job_number, "JOB 5");
                    EXPECT_EQ(i.title1, "TITLE ONE");
                    EXPECT_EQ(i.title2, "");
                    // title2 comes back empty rather than the 79 blanks Preset() had, so the
                    // extractor writes it even when no card supplies it.
                    EXPECT_EQ(i.time_date_created, kPresetDate);
                  }},
        CardsCase{"SlashInAKeyIsNoDate",
                  {"NUMBER OF TRACES = 10", "NUMBER OF PTS/TRC = 256"}, true,
                  [](const GprFileInfo& i) {
                    // Key cards are not taken as job or title, and the slash in "PTS/TRC" is not
                    // taken as a date.
                    EXPECT_EQ(i.job_number, "");
                    EXPECT_EQ(i.title1, "");
                    EXPECT_EQ(i.in_samps_per_trace, 256);
                    EXPECT_EQ(i.time_date_created, kPresetDate);
                  }},
        CardsCase{"SlashInSecondColumn",
                  {"5/06/95", "NUMBER OF TRACES = 10"}, false,
                  [](const GprFileInfo& i) {
                    // Without a prefix, "5/06/95" has its slash in the second column and is read
                    // as day 5; a slash in the first column is refused.
                    EXPECT_EQ(i.time_date_created, (DztDateStruct{3, 4, 5, 5, 6, 15}));
                    EXPECT_EQ(i.total_traces, 10);
                  }},
        CardsCase{"SlashInFirstColumn",
                  {"/06/95", "NUMBER OF TRACES = 10"}, false,
                  [](const GprFileInfo& i) { EXPECT_EQ(i.time_date_created, kPresetDate); }},
        CardsCase{"SlashInSecondColumnOfLaterCard",
                  {"JOB 1", "TITLE", "FIELD 7", "5/06/95"}, false,
                  [](const GprFileInfo& i) {
                    // The date may follow three text cards, and the third of these becomes title2.
                    EXPECT_EQ(i.time_date_created, (DztDateStruct{3, 4, 5, 5, 6, 15}));
                    EXPECT_EQ(i.title2, "FIELD 7");
                  }},
        CardsCase{"DateWithoutYear",
                  {"JOB 1", "15/06"}, true,
                  [](const GprFileInfo& i) { EXPECT_EQ(i.time_date_created, kPresetDate); }},
        CardsCase{"RejectedValuesLeaveFields",
                  {"01/01/99", "NUMBER OF TRACES = abc", "NUMBER OF PTS/TRC = 99999999999",
                   "TIMEZERO AT POINT = -1", "TOTAL TIME WINDOW = nan", "STARTING POSITION = x1",
                   "NOMINAL FREQUENCY = 1e12", "ANTENNA SEPARATION = 0", "PULSER VOLTAGE (V) = -4",
                   "NUMBER OF STACKS = 0", "TRACES PER SECOND = inf", "METERS PER MARK =",
                   "SURVEY MODE = CMP"},
                  true,
                  [](const GprFileInfo& i) {
                    // Refused values include non-numbers, 99999999999, negative time zero, nan,
                    // inf, 1e12, zero separation or stacks, negative voltage and an empty value;
                    // the survey mode is text and is taken as given.
                    GprFileInfo p = Preset();
                    EXPECT_EQ(i.total_traces, p.total_traces);
                    EXPECT_EQ(i.in_samps_per_trace, p.in_samps_per_trace);
                    EXPECT_EQ(i.timezero_sample, p.timezero_sample);
                    EXPECT_EQ(i.in_time_window, p.in_time_window);
                    EXPECT_EQ(i.starting_position, p.starting_position);
                    EXPECT_EQ(i.nominal_frequency, p.nominal_frequency);
                    EXPECT_EQ(i.antenna_separation, p.antenna_separation);
                    EXPECT_EQ(i.pulser_voltage, p.pulser_voltage);
                    EXPECT_EQ(i.number_of_stacks, p.number_of_stacks);
                    EXPECT_EQ(i.traces_per_sec, p.traces_per_sec);
                    EXPECT_EQ(i.meters_per_mark, p.meters_per_mark);
                    EXPECT_EQ(i.survey_mode, "CMP");
                  }},
        CardsCase{"BoundaryValuesAccepted",
                  {"TIMEZERO AT POINT = 0", "STARTING POSITION = -2.5", "FINAL POSITION = 0",
                   "NOMINAL FREQUENCY = 99.9 MHz", "TOTAL TIME WINDOW = 50  ns"},
                  true,
                  [](const GprFileInfo& i) {
                    // Zero is accepted for time zero and final position, and negative for starting
                    // position; "99.9 MHz" gives integer 99 with the unit text ignored.
                    EXPECT_EQ(i.timezero_sample, 0);
                    EXPECT_EQ(i.starting_position, -2.5);
                    EXPECT_EQ(i.final_position, 0.0);
                    EXPECT_EQ(i.nominal_frequency, 99);
                    EXPECT_EQ(i.in_time_window, 50.0);
                  }},
        CardsCase{"KeysAnyCaseAnywhereInTheKeyText",
                  {"number of traces = 40", "  my NUMBER OF STACKS here  =  16 ",
                   "position units = centimetres and more than fifteen",
                   "SURVEY MODE = " + std::string(40, 'M')},
                  true,
                  [](const GprFileInfo& i) {
                    // Keys match in any case, anywhere before the '='. Position units are cut to
                    // 15 characters and survey mode to 31.
                    EXPECT_EQ(i.total_traces, 40);
                    EXPECT_EQ(i.number_of_stacks, 16);
                    EXPECT_EQ(i.position_units, "centimetres and");
                    EXPECT_EQ(i.survey_mode, std::string(31, 'M'));
                  }},
        CardsCase{"RepeatedGainCountRestarts",
                  {"NUMBER OF GAIN PTS = 4", "GAIN POINTS (db) = 1 2 3 4", "NUMBER OF GAIN PTS = 2",
                   "GAIN POINTS (db) = 7 8 9"},
                  true, [](const GprFileInfo& i) { EXPECT_EQ(Gains(i), (std::vector<double>{7, 8})); }},
        CardsCase{"GainOverSeveralCards",
                  {"NUMBER OF GAIN PTS = 5", "GAIN POINTS (db) = 1 2", "GAIN POINTS (db) = 3 4",
                   "GAIN POINTS (db) = 5 6"},
                  true,
                  [](const GprFileInfo& i) { EXPECT_EQ(Gains(i), (std::vector<double>{1, 2, 3, 4, 5})); }},
        CardsCase{"FewerGainValuesThanCount",
                  {"NUMBER OF GAIN PTS = 3", "GAIN POINTS (db) = -1.5 2.25"}, true,
                  [](const GprFileInfo& i) { EXPECT_EQ(Gains(i), (std::vector<double>{-1.5, 2.25})); }},
        CardsCase{"GainCardEndsAtText",
                  {"NUMBER OF GAIN PTS = 3", "GAIN POINTS (db) = 1 x 3"}, true,
                  [](const GprFileInfo& i) { EXPECT_EQ(Gains(i), (std::vector<double>{1})); }},
        CardsCase{"AbsurdGainCount",
                  {"NUMBER OF GAIN PTS = 2000000000", "GAIN POINTS (db) = 4 5"}, true,
                  [](const GprFileInfo& i) { EXPECT_EQ(Gains(i), (std::vector<double>{4, 5})); }},
        CardsCase{"GainCountWithoutValues", {"NUMBER OF GAIN PTS = 3"}, true,
                  [](const GprFileInfo& i) { EXPECT_TRUE(Gains(i).empty()); }},
        CardsCase{"GainValuesWithoutCount", {"GAIN POINTS (db) = 1 2"}, true,
                  [](const GprFileInfo& i) { EXPECT_TRUE(Gains(i).empty()); }},
        CardsCase{"GainCountOfOneKept", {"NUMBER OF GAIN PTS = 1", "GAIN POINTS (db) = 12.5 13"}, true,
                  [](const GprFileInfo& i) { EXPECT_EQ(Gains(i), (std::vector<double>{12.5})); }},
        CardsCase{"GainCountOfZeroRejected", {"NUMBER OF GAIN PTS = 0", "GAIN POINTS (db) = 1"}, true,
                  [](const GprFileInfo& i) { EXPECT_TRUE(Gains(i).empty()); }},
        CardsCase{"NoSurveyModeKeepsHistory", {"NUMBER OF TRACES = 10", "", "some text"}, true,
                  [](const GprFileInfo& i) {
                    // Without a SURVEY MODE card, the preset history is kept even when blank and
                    // text cards follow.
                    EXPECT_EQ(i.proc_hist, "old history\n");
                    EXPECT_EQ(i.proc_hist_size, 13);
                  }},
        CardsCase{"NothingAfterSurveyModeKeepsHistory", {"SURVEY MODE = CMP"}, true,
                  [](const GprFileInfo& i) { EXPECT_EQ(i.proc_hist, "old history\n"); }},
        CardsCase{"WrittenKeyCardsAfterSurveyModeAreNotHistory",
                  {"SURVEY MODE = CMP", "SOURCE DATA FILE     = OLD.SGY", "TRACES PER SECOND    = 64.0",
                   "METERS PER MARK      = 1.0", "NUMBER OF GAIN PTS   = 2", "GAIN POINTS (db) =   1.000   2.000",
                   "FIRST RUN", "SECOND RUN"},
                  true,
                  [](const GprFileInfo& i) {
                    // After SURVEY MODE, cards holding the written keys are read as values, and
                    // only the remaining lines form the history.
                    EXPECT_EQ(i.proc_hist, "FIRST RUN\nSECOND RUN\n");
                    EXPECT_EQ(Gains(i), (std::vector<double>{1, 2}));
                    EXPECT_DOUBLE_EQ(i.traces_per_sec, 64.0);
                  }},
        CardsCase{"ShortAndEmptyHistoryLinesKept",
                  {"SURVEY MODE = CMP", "ok", "", "  indented line", "", ""}, true,
                  [](const GprFileInfo& i) {
                    // Empty cards between text lines are kept as blank lines, trailing empty cards
                    // are dropped, and leading blanks stay.
                    EXPECT_EQ(i.proc_hist, "ok\n\n  indented line\n");
                    // The 20 characters of the history plus one.
                    EXPECT_EQ(i.proc_hist_size, 21);
                  }}),
    [](const ::testing::TestParamInfo<CardsCase>& i) { return i.param.name; });

// ---------------------------------------------------------------- builder round trips

TEST(ExtractSsInfoFromSegy, ZeroAndNegativeValuesFromTheBuilderLeaveFields) {
  // The builder writes these zero or negative values, and each must be refused.
  ReelHeaderFixture desc;
  desc.traces = 0;
  desc.samples = 0;
  desc.window_ns = 0;
  desc.freq = -5;
  desc.sep = 0;
  desc.volts = -3;
  desc.stacks = 0;
  desc.time_zero = -1;
  GprFileInfo p = Preset();
  GprFileInfo i = Extracted(BuildReelHeader(desc), p);
  EXPECT_EQ(i.total_traces, p.total_traces);
  EXPECT_EQ(i.in_samps_per_trace, p.in_samps_per_trace);
  EXPECT_EQ(i.in_time_window, p.in_time_window);
  EXPECT_EQ(i.nominal_frequency, p.nominal_frequency);
  EXPECT_EQ(i.antenna_separation, p.antenna_separation);
  EXPECT_EQ(i.pulser_voltage, p.pulser_voltage);
  EXPECT_EQ(i.number_of_stacks, p.number_of_stacks);
  EXPECT_EQ(i.timezero_sample, p.timezero_sample);
  // Zero, unlike -1, is a valid time-zero sample.
  desc.time_zero = 0;
  EXPECT_EQ(Extracted(BuildReelHeader(desc), p).timezero_sample, 0);
}

TEST(ExtractSsInfoFromSegy, GainPointsOverSeveralCards) {
  ReelHeaderFixture desc;
  // 13 values from -6.5 in steps of 1.125, up to 7.0; the extractor must read them back across
  // several cards.
  for (int k = 0; k < 13; ++k) desc.gain.push_back(-6.5 + 1.125 * k);
  GprFileInfo info = Extracted(BuildReelHeader(desc), Defaults());
  EXPECT_EQ(info.num_gain_pts, 13);
  EXPECT_EQ(info.gain_pts, desc.gain);
}

TEST(ExtractSsInfoFromSegy, HistoryFillingTheCardsIsKeptToCardForty) {
  ReelHeaderFixture desc;
  std::vector<std::string> lines;
  for (int k = 1; k <= 30; ++k) lines.push_back("history line " + std::to_string(k) + " of the run");
  for (const std::string& l : lines) desc.hist += l + "\n";
  // Job, two titles, the date and 13 key cards come first: cards 18..40
  // carry the first 23 history lines.
  std::string want;
  for (int k = 0; k < 23; ++k) want += lines[k] + "\n";
  GprFileInfo info = Extracted(BuildReelHeader(desc), Preset());
  EXPECT_EQ(info.proc_hist, want);
  // Again one more than the length of the kept text.
  EXPECT_EQ(info.proc_hist_size, int(want.size()) + 1);
}

TEST(ExtractSsInfoFromSegy, EmptyHistoryLinesDoNotEndTheHistory) {
  ReelHeaderFixture desc;
  // Carriage returns are dropped, and the empty middle line stays in the history.
  desc.hist = "first step of the history\r\n\r\n  third step, indented\r\n";
  GprFileInfo info = Extracted(BuildReelHeader(desc), Preset());
  EXPECT_EQ(info.proc_hist, "first step of the history\n\n  third step, indented\n");
}

struct HeadCase {
  std::string name;
  // Inputs to the builder; text supplies comment lines.
  std::string job, title1, title2, text;
  // Expected record values after extraction.
  std::string want_job, want_title1, want_title2;
};
void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class ExtractHead : public ::testing::TestWithParam<HeadCase> {};

TEST_P(ExtractHead, JobAndTitlesFromTheLeadingCards) {
  const HeadCase& c = GetParam();
  ReelHeaderFixture desc;
  desc.job = c.job;
  desc.title1 = c.title1;
  desc.title2 = c.title2;
  desc.text = c.text;
  // The checks on day and trace count show that changing the leading cards does not shift how
  // later cards are read.
  GprFileInfo info = Extracted(BuildReelHeader(desc), Defaults());
  EXPECT_EQ(info.job_number, c.want_job);
  EXPECT_EQ(info.title1, c.want_title1);
  EXPECT_EQ(info.title2, c.want_title2);
  EXPECT_EQ(info.time_date_created.day, 15u);
  EXPECT_EQ(info.total_traces, 512);
}

// With empty titles, the first two comment lines of text serve as titles. A 10-character job comes
// back as 9 characters, and a 75-character title as 69.
INSTANTIATE_TEST_SUITE_P(
    Heads, ExtractHead,
    ::testing::Values(
        HeadCase{"JobAndTwoTitles", "JOB 17", "LINE A", "North part", "", "JOB 17", "LINE A", "North part"},
        HeadCase{"CommentLinesForTitles", "J2", "", "", "first comment\nsecond comment\nthird\n", "J2",
                 "first comment", "second comment"},
        HeadCase{"NothingGiven", "", "", "", "", "", "", ""},
        HeadCase{"LongTexts", "ABCDEFGHIJ", std::string(75, 'T'), "", "", "ABCDEFGHI",
                 std::string(69, 'T'), ""}),
    [](const ::testing::TestParamInfo<HeadCase>& i) { return i.param.name; });

TEST(ExtractSsInfoFromSegy, DebugTracesTheCards) {
  // Batch mode and gpr_debug = 1 make the extractor trace its work to stdout; both are reset
  // afterwards so later tests print nothing.
  SetBatchMode(true);
  gpr_debug = 1;
  ::testing::internal::CaptureStdout();
  GprFileInfo info = Extracted(BuildReelHeader(ReelHeaderFixture{}), Defaults());
  std::string out = ::testing::internal::GetCapturedStdout();
  gpr_debug = 0;
  SetBatchMode(false);
  EXPECT_NE(out.find("ExtractSsInfoFromSegy():\n"), std::string::npos);
  EXPECT_NE(out.find("string[0]=C01 JOB 17"), std::string::npos);
  // The skip matches the four-character "Cnn " prefix on the builder's cards.
  EXPECT_NE(out.find("c_skip = 4\n"), std::string::npos);
  EXPECT_NE(out.find("date found 3: year=95 month=6 day=15\n"), std::string::npos);
  EXPECT_NE(out.find("time_date_created assigned\n"), std::string::npos);
  EXPECT_NE(out.find("job_number = JOB 17\n"), std::string::npos);
  EXPECT_NE(out.find("total_traces = 512\n"), std::string::npos);
  EXPECT_NE(out.find("nominal_frequency = 450\n"), std::string::npos);
  EXPECT_EQ(info.total_traces, 512);
}

// A null header or null record must stop the process with exit code 70 and the assertion text; h
// is only passed by address.
TEST(ExtractSsInfoFromSegyDeathTest, MissingArgumentIsAProgrammerError) {
  SegyReelHdr h;
  GprFileInfo info;
  EXPECT_EXIT(ExtractSsInfoFromSegy(&info, nullptr), ::testing::ExitedWithCode(70),
              "Assertion failed: \\(HdrPtr != NULL && InfoPtr != NULL\\), file gen_io\\.c, line [0-9]+");
  EXPECT_EXIT(ExtractSsInfoFromSegy(nullptr, &h), ::testing::ExitedWithCode(70),
              "HdrPtr != NULL && InfoPtr != NULL");
}

}  // namespace
