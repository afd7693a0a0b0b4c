/*
 * These tests cover S&S HD header text and DT1 trace headers. Values written in each of the three
 * HD layouts are read back by GetSsHdFile, and the exact CR LF text is compared with golden
 * strings. The reader's detection of job, titles and date, its key values, history, number faults
 * and short-file statuses are checked on texts written by ReadHd, which resets the record before
 * each read. SetSsTraceHdr, GetSsTrace and the two printers are checked slot by slot and against
 * their listings, with BatchGuard holding batch mode on around the printers.
 */
#include <gtest/gtest.h>

#include <cctype>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// "\n" -> "\r\n": the form text files have on disk.
std::string Dos(const std::string& s) {
  // Every LF gets a CR put before it, so "a\nb" becomes "a\r\nb". Text that already holds CR LF
  // would get a second CR, so only LF-ended text is passed in.
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Batch mode is switched off in the destructor, so a failed ASSERT that leaves the test early
// cannot leave it on for the tests that follow.
struct BatchGuard {
  BatchGuard() { SetBatchMode(true); }
  ~BatchGuard() { SetBatchMode(false); }
};

int Save(const GprHeaderValues& v, const std::string& path, SsHdLayout layout) {
  return SaveSsHdFile(v, path.c_str(), layout);
}

// The text is always written to the same "in.hd", replacing the previous one. InitSsHdInfo runs
// before every read, so a reused SsHdInfo keeps nothing from the last text; KeyValuesAndHistory
// relies on this when it expects an empty history on its second read.
int ReadHd(const std::string& text, SsHdInfo* info, const TempDir& t) {
  WriteFileText(t.File("in.hd"), text);
  InitSsHdInfo(info);
  return GetSsHdFile(0, info, t.File("in.hd").c_str());
}

// ---------------------------------------------------------------- round trips

struct LayoutCase {
  SsHdLayout layout;
  const char* name;
  // The double-spaced layout reads back with an extra line end before and after the history, as
  // its case shows.
  const char* hist_back;  // the history as read back
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class HdRoundTrip : public ::testing::TestWithParam<LayoutCase> {};

// For each layout, the values from MakeHeaderValues are saved and read back field by field. The
// expected texts and numbers here are the ones that helper supplies.
TEST_P(HdRoundTrip, WrittenFileReadsBackTheSameRecord) {
  const LayoutCase& c = GetParam();
  TempDir t;
  GprHeaderValues a = MakeHeaderValues();
  ASSERT_EQ(Save(a, t.File("LINE.HD"), c.layout), 0);
  SsHdInfo info;
  InitSsHdInfo(&info);
  ASSERT_EQ(GetSsHdFile(0, &info, t.File("LINE.HD").c_str()), 0);
  EXPECT_EQ(info.job_number, "JOB17");
  EXPECT_EQ(info.title1, "LINE A");
  EXPECT_EQ(info.title2, "North field");
  EXPECT_EQ(info.day, 25);
  EXPECT_EQ(info.month, 12);
  EXPECT_EQ(info.year, 97);
  EXPECT_EQ(info.num_traces, 40000);
  EXPECT_EQ(info.num_samples, 512);
  EXPECT_EQ(info.time_zero_sample, 10);
  EXPECT_EQ(info.total_time_ns, 100);
  EXPECT_FLOAT_EQ(info.start_pos, 0.5f);
  EXPECT_FLOAT_EQ(info.final_pos, 2.5f);
  EXPECT_FLOAT_EQ(info.step_size, 1.0f);
  EXPECT_EQ(info.pos_units, "metres");
  EXPECT_FLOAT_EQ(info.ant_freq, 200.0f);
  EXPECT_FLOAT_EQ(info.ant_sep, 1.25f);
  EXPECT_FLOAT_EQ(info.pulser_voltage, 400.0f);
  EXPECT_EQ(info.num_stacks, 64);
  EXPECT_EQ(info.survey_mode, "Reflection");
  EXPECT_EQ(info.proc_hist, c.hist_back);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, HdRoundTrip,
    ::testing::Values(LayoutCase{SsHdLayout::kLabelled, "labelled", "step one\nstep two\n"},
                      LayoutCase{SsHdLayout::kCompact, "compact", "step one\nstep two\n"},
                      LayoutCase{SsHdLayout::kDoubleSpaced, "double_spaced",
                                 "\nstep one\nstep two\n\n"}));

// ---------------------------------------------------------------- golden files

const double kGain15[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -15.5};

struct GoldenCase {
  SsHdLayout layout;
  const char* name;
  const char* text;  // with "\n" line ends; on disk every one is CR LF
};
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class HdGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(HdGolden, FileTextIsExact) {
  const GoldenCase& c = GetParam();
  TempDir t;
  GprHeaderValues a = MakeHeaderValues();
  a.job_number = "JOB-NUMBER-12";  // cut to 10 characters
  a.title2 = "North\nfield";  // cut at the line feed
  // An empty unit is written as "unknown" in every layout.
  a.pos_units = "";
  a.source_filename = "LINE1.DT1";
  a.traces_per_sec = 12.5;
  a.meters_per_mark = 2.0;
  a.gain_pts.assign(kGain15, kGain15 + 15);
  // A CR LF inside the history and no final line end. The labelled and double-spaced goldens show
  // the CR turned into a space and a line end added; the compact one keeps the history as given,
  // with no line end added.
  a.proc_hist = "dewow\r\nAGC";
  ASSERT_EQ(Save(a, t.File("G.HD"), c.layout), 0);
  // Dos turns the goldens' LF into CR LF, so this compares every byte, line ends included.
  EXPECT_EQ(ReadFileText(t.File("G.HD")), Dos(c.text));
}

// The compact layout uses a narrower key column and ends each key line with a space, and it drops
// the "(DD/MM/YY)", "ns" and "MHz" labels. The double-spaced layout opens with an "8000" line and
// puts an empty line after each line except the first two gain rows.
INSTANTIATE_TEST_SUITE_P(
    Layouts, HdGolden,
    ::testing::Values(
        GoldenCase{SsHdLayout::kLabelled, "labelled",
                   "JOB-NUMBER\n"
                   "LINE A\n"
                   "North\n"
                   "25/12/97  (DD/MM/YY)\n"
                   "NUMBER OF TRACES     = 40000\n"
                   "NUMBER OF PTS/TRC    = 512\n"
                   "TIMEZERO AT POINT    = 10\n"
                   "TOTAL TIME WINDOW    = 100 ns\n"
                   "STARTING POSITION    = 0.500000\n"
                   "FINAL POSITION       = 2.500000\n"
                   "STEP SIZE USED       = 1.000000\n"
                   "POSITION UNITS       = unknown\n"
                   "NOMINAL FREQUENCY    = 200.000000  MHz\n"
                   "ANTENNA SEPARATION   = 1.250000\n"
                   "PULSER VOLTAGE (V)   = 400.000000\n"
                   "NUMBER OF STACKS     = 64\n"
                   "SURVEY MODE          = Reflection\n"
                   "SOURCE DATA FILE     = LINE1.DT1\n"
                   "TRACES PER SECOND    = 12.500000\n"
                   "METERS PER MARK      = 2.000000\n"
                   "NUMBER OF GAIN PTS   = 15\n"
                   "GAIN POINTS (db) =   1.000   2.000   3.000   4.000   5.000   6.000   7.000\n"
                   "GAIN POINTS (db) =    8.000   9.000  10.000  11.000  12.000  13.000  14.000\n"
                   "GAIN POINTS (db) =  -15.500\n"
                   "dewow \n"
                   "AGC\n"},
        GoldenCase{SsHdLayout::kCompact, "compact",
                   "JOB-NUMBER\n"
                   "LINE A\n"
                   "North\n"
                   "25/12/97\n"
                   "NUMBER OF TRACES   = 40000 \n"
                   "NUMBER OF PTS/TRC  = 512 \n"
                   "TIMEZERO AT POINT  = 10 \n"
                   "TOTAL TIME WINDOW  = 100 \n"
                   "STARTING POSITION  = 0.500000 \n"
                   "FINAL POSITION     = 2.500000 \n"
                   "STEP SIZE USED     = 1.000000 \n"
                   "POSITION UNITS     = unknown \n"
                   "NOMINAL FREQUENCY  = 200.000000 \n"
                   "ANTENNA SEPARATION = 1.250000 \n"
                   "PULSER VOLTAGE (V) = 400.000000 \n"
                   "NUMBER OF STACKS   = 64 \n"
                   "SURVEY MODE        = Reflection \n"
                   "SOURCE DATA FILE   = LINE1.DT1 \n"
                   "TRACES PER SECOND  = 12.500000 \n"
                   "METERS PER MARK    = 2.000000 \n"
                   "NUMBER OF GAIN PTS = 15 \n"
                   "GAIN POINTS (db) =   1.000   2.000   3.000   4.000   5.000   6.000   7.000\n"
                   "GAIN POINTS (db) =    8.000   9.000  10.000  11.000  12.000  13.000  14.000\n"
                   "GAIN POINTS (db) =  -15.500\n"
                   "dewow\nAGC"},
        GoldenCase{SsHdLayout::kDoubleSpaced, "double_spaced",
                   "8000\n\n"
                   "JOB-NUMBER\n\n"
                   "LINE A\n\n"
                   "North\n\n"
                   "25/12/97  (DD/MM/YY)\n\n"
                   "NUMBER OF TRACES     = 40000\n\n"
                   "NUMBER OF PTS/TRC    = 512\n\n"
                   "TIMEZERO AT POINT    = 10\n\n"
                   "TOTAL TIME WINDOW    = 100 ns\n\n"
                   "STARTING POSITION    = 0.500000\n\n"
                   "FINAL POSITION       = 2.500000\n\n"
                   "STEP SIZE USED       = 1.000000\n\n"
                   "POSITION UNITS       = unknown\n\n"
                   "NOMINAL FREQUENCY    = 200.000000  MHz\n\n"
                   "ANTENNA SEPARATION   = 1.250000\n\n"
                   "PULSER VOLTAGE (V)   = 400.000000\n\n"
                   "NUMBER OF STACKS     = 64\n\n"
                   "SURVEY MODE          = Reflection\n\n"
                   "SOURCE DATA FILE     = LINE1.DT1\n\n"
                   "TRACES PER SECOND    = 12.500000\n\n"
                   "METERS PER MARK      = 2.000000\n\n"
                   "NUMBER OF GAIN PTS   = 15\n\n"
                   "GAIN POINTS (db) =   1.000   2.000   3.000   4.000   5.000   6.000   7.000\n"
                   "GAIN POINTS (db) =    8.000   9.000  10.000  11.000  12.000  13.000  14.000\n"
                   "GAIN POINTS (db) =  -15.500\n\n"
                   "dewow \n"
                   "AGC\n\n"}));

// ---------------------------------------------------------------- writer faults

TEST(SaveSsHdFile, HistoryGetsOneLineEndOnlyWhenItLacksOne) {
  TempDir t;
  GprHeaderValues a = MakeHeaderValues();
  a.job_number = a.title1 = a.title2 = "";
  // Both histories, with and without a final LF, must end the file the same way: the 24 bytes are
  // "= Reflection" (12) plus CR LF, then "one" and "two" each with CR LF (5 + 5).
  for (const char* hist : {"one\ntwo\n", "one\ntwo"}) {
    a.proc_hist = hist;
    ASSERT_EQ(Save(a, t.File("h.hd"), SsHdLayout::kLabelled), 0);
    std::string text = ReadFileText(t.File("h.hd"));
    EXPECT_EQ(text.substr(text.size() - 24), "= Reflection\r\none\r\ntwo\r\n") << hist;
  }
}

// Written into the caller's output, the HD is the same text and appears
// only when the caller commits it.
TEST(SaveSsHdFile, WritesIntoTheCallersOutput) {
  TempDir t;
  GprHeaderValues a = MakeHeaderValues();
  ASSERT_EQ(Save(a, t.File("named.hd"), SsHdLayout::kCompact), 0);
  // The OutputFile stays invisible at its path until Commit, and the bytes it commits equal those
  // of the path-based save. A never-opened OutputFile gives status 2.
  OutputFile out;
  ASSERT_TRUE(out.Open(t.File("given.hd")));
  ASSERT_EQ(SaveSsHdFile(a, out, SsHdLayout::kCompact), 0);
  EXPECT_FALSE(PathExists(t.File("given.hd")));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadFileText(t.File("given.hd")), ReadFileText(t.File("named.hd")));
  OutputFile closed;
  EXPECT_EQ(SaveSsHdFile(a, closed, SsHdLayout::kCompact), 2);
}

TEST(SaveSsHdFile, FailuresAreReported) {
  GprHeaderValues a = MakeHeaderValues();
  // Status 1 is for a null path and status 2 for a path that cannot be opened.
  EXPECT_EQ(SaveSsHdFile(a, nullptr, SsHdLayout::kLabelled), 1);
  EXPECT_EQ(Save(a, "/nonexistent-dir/x/LINE.HD", SsHdLayout::kLabelled), 2);
  // A device (here one that would fail every write) is refused at the open.
  if (PathExists("/dev/full")) {
    for (SsHdLayout layout :
         {SsHdLayout::kLabelled, SsHdLayout::kCompact, SsHdLayout::kDoubleSpaced})
      EXPECT_EQ(Save(a, "/dev/full", layout), 2);
  }
  EXPECT_STREQ(SaveSsHdFileMsg[3], "SaveSsHdFile() ERROR: Short count from fwrite().");
}

// ---------------------------------------------------------------- reading

TEST(GetSsHdFile, DateJobAndTitleLines) {
  TempDir t;
  // The NUMBER OF PTS/TRC line lets each case confirm, through num_samples, that the key lines
  // after the head are still read.
  const std::string keys =
      "NUMBER OF TRACES = 5\nNUMBER OF PTS/TRC = 512\nSURVEY MODE = Reflection\n";
  // A header without a date line runs on past its first 10 lines (a
  // shorter one ends before its date line and is refused).
  const std::string long_keys = keys + "history 1\nhistory 2\nhistory 3\nhistory 4\nhistory 5\n";
  struct Case {
    const char* name;
    std::string text;
    int day, month, year;
    std::string job;
    std::string title1;
    std::string title2;
  };
  // Four-digit years are stored as years since 1900 (1997 → 97, 2017 → 117), while a three-digit
  // year is kept as written. "x 7/6" gives day 7 with month and year 0. A job is kept to 9
  // characters and a title to 69. An ISO date puts its third part into the day, and the first date
  // line found wins, whichever form it has.
  const Case cases[] = {
      {"date first", "25/12/97\n" + keys, 25, 12, 97, "", "", ""},
      {"job, titles, date fourth", "J1\nT1\nT2\n01/02/03  (DD/MM/YY)\n" + keys, 1, 2, 3, "J1", "T1", "T2"},
      {"fourth line before date ignored", "J1\nT1\nT2\nT3\n01/02/03\n" + keys, 1, 2, 3, "J1", "T1",
       "T2"},
      {"four-digit year", "5/6/1997\n" + keys, 5, 6, 97, "", "", ""},
      {"four-digit year after 1999", "5/6/2017\n" + keys, 5, 6, 117, "", "", ""},
      {"three-digit year", "5/6/103\n" + keys, 5, 6, 103, "", "", ""},
      {"no second slash", "x 7/6\n" + keys, 7, 0, 0, "", "", ""},
      {"no date line", "JOB 9\nA title\n" + long_keys, 0, 0, 0, "JOB 9", "A title", ""},
      {"key with a slash is not the date", "JOB\nTITLE\n" + long_keys, 0, 0, 0, "JOB", "TITLE", ""},
      {"job longer than nine", "JOB-NUMBER-12\n" + std::string(75, 'T') + "\n1/1/99\n" + keys, 1,
       1, 99, "JOB-NUMBE", std::string(69, 'T'), ""},
      {"double-spaced head", "8000\n\nJ\n\nT1\n\nT2\n\n01/02/03  (DD/MM/YY)\n\n" + keys, 1, 2, 3,
       "J", "T1", "T2"},
      // Without the empty line after it, "8000" is a job number.
      {"job 8000 then its title", "8000\nLINE TITLE\n01/02/03\n" + keys, 1, 2, 3, "8000", "LINE TITLE", ""},
      // Current field units write the date as yyyy-mm-dd.
      {"ISO date first", "2017-04-11\n" + keys, 11, 4, 117, "", "", ""},
      {"job, titles, ISO date with time", "J1\nT1\nT2\n  2017-04-11 10:22\n" + keys, 11, 4, 117, "J1", "T1", "T2"},
      {"ISO date before 2000", "1999-12-31\n" + keys, 31, 12, 99, "", "", ""},
      {"first date line counts", "J1\n2017-04-11\n13/12/2026\n" + keys, 11, 4, 117, "J1", "", ""},
      {"slashed date before an ISO one", "J1\n13/12/2026\n2017-04-11\n" + keys, 13, 12, 126, "J1", "", ""},
      {"ISO-like line with too few digits is a title", "J1\n2017-4-11\n" + long_keys, 0, 0, 0, "J1", "2017-4-11", ""},
  };
  for (const Case& c : cases) {
    SsHdInfo info;
    ASSERT_EQ(ReadHd(c.text, &info, t), 0) << c.name;
    EXPECT_EQ(info.day, c.day) << c.name;
    EXPECT_EQ(info.month, c.month) << c.name;
    EXPECT_EQ(info.year, c.year) << c.name;
    EXPECT_EQ(info.job_number, c.job) << c.name;
    EXPECT_EQ(info.title1, c.title1) << c.name;
    EXPECT_EQ(info.title2, c.title2) << c.name;
    EXPECT_EQ(info.num_samples, 512) << c.name;
  }
}

// A job number of "8000" (FORMSWAP's) is not taken for the opener of the
// double-spaced layout: the file reads back with its job and titles.
TEST(GetSsHdFile, JobNumber8000ReadsBackInEveryLayout) {
  // The double-spaced file opens with its own "8000" line and an empty line, followed by the job
  // line "8000". The reader must skip only the opener, in every layout.
  for (SsHdLayout layout : {SsHdLayout::kLabelled, SsHdLayout::kCompact, SsHdLayout::kDoubleSpaced}) {
    TempDir t;
    GprHeaderValues a = MakeHeaderValues();
    a.job_number = "8000";
    ASSERT_EQ(Save(a, t.File("LINE.HD"), layout), 0);
    SsHdInfo info;
    InitSsHdInfo(&info);
    ASSERT_EQ(GetSsHdFile(0, &info, t.File("LINE.HD").c_str()), 0);
    EXPECT_EQ(info.job_number, "8000") << int(layout);
    EXPECT_EQ(info.title1, "LINE A") << int(layout);
    EXPECT_EQ(info.title2, "North field") << int(layout);
  }
}

TEST(GetSsHdFile, RemembersHowManyDigitsTheYearHad) {
  TempDir t;
  const std::string keys = "NUMBER OF TRACES = 5\nSURVEY MODE = Reflection\n";
  // year_digits is the number of digits the year was written with: 0 when the date line has no
  // year, and 4 for an ISO date.
  const std::pair<const char*, int> cases[] = {
      {"25/12/97", 2}, {"12/12/2026", 4}, {"5/6/103", 3}, {"x 7/6", 0}, {"2017-04-11", 4}};
  for (const auto& [date, digits] : cases) {
    SsHdInfo info;
    ASSERT_EQ(ReadHd(std::string(date) + "\n" + keys, &info, t), 0) << date;
    EXPECT_EQ(info.year_digits, digits) << date;
  }
}

TEST(GetSsHdFile, KeyValuesAndHistory) {
  TempDir t;
  SsHdInfo info;
  // Keys match regardless of case and of spaces around them and the "=". 70000 traces is kept
  // whole, and the 50.7 ns window is truncated to 50. The unit is cut to 7 characters and the
  // survey mode to 31, the widths InitSsHdInfo blanks them to. The -5 frequency leaves ant_freq at
  // 0. Every line after SURVEY MODE is history, and its last line keeps no added line end.
  std::string text =
      "1/2/3\n"
      "number of traces = 70000\n"
      "NUMBER OF PTS/TRC  = 0\n"
      "TIMEZERO AT POINT  = 0\n"
      "TOTAL TIME WINDOW  = 50.7 ns\n"
      "STARTING POSITION = -1.5\n"
      "POSITION UNITS = kilometres\n"
      "NOMINAL FREQUENCY = -5\n"
      "  pulser voltage (v)   =   400  \n"
      "SURVEY MODE = Reflection and then some more words\n"
      "first history line\n" +
      std::string(100, 'x') + "\n" + "last line without end";
  ASSERT_EQ(ReadHd(text, &info, t), 0);
  EXPECT_EQ(info.num_traces, 70000);
  EXPECT_EQ(info.num_samples, 0);        // 0 leaves the field unchanged
  EXPECT_EQ(info.time_zero_sample, 0);   // 0 is stored
  EXPECT_EQ(info.total_time_ns, 50);
  EXPECT_FLOAT_EQ(info.start_pos, -1.5f);
  EXPECT_EQ(info.pos_units, "kilomet");
  EXPECT_FLOAT_EQ(info.ant_freq, 0.0f);
  EXPECT_FLOAT_EQ(info.pulser_voltage, 400.0f);
  EXPECT_EQ(info.survey_mode, "Reflection and then some more w");
  EXPECT_EQ(info.proc_hist, "first history line\n" + std::string(100, 'x') + "\nlast line without end");

  // With no SURVEY MODE line there is no history. The CR of a CR LF is not kept in the survey
  // mode.
  ASSERT_EQ(ReadHd("1/2/3\nTIMEZERO AT POINT = 4\n", &info, t), 0);
  EXPECT_EQ(info.time_zero_sample, 4);
  EXPECT_TRUE(info.proc_hist.empty());  // no SURVEY MODE line
  ASSERT_EQ(ReadHd("1/2/3\nSURVEY MODE = CMP\r\n", &info, t), 0);
  EXPECT_TRUE(info.proc_hist.empty());  // nothing after it
  EXPECT_EQ(info.survey_mode, "CMP");
}

// Every number an HD states, over words that are no finite number and a
// negative number: a word is listed with its line, key and word and reaches
// no field (the sound value of the line before stays); -3 is a number, kept
// where the key takes it. A window that is no number above 0 is kept as
// written for the refusal.
struct HdNumberCase {
  const char* key;
  const char* sound;      // the key's value on the line before
  // Only the three position keys take -3. For the rest the value from the line before stays.
  bool takes_negative;    // whether -3 replaces the value
};
void PrintTo(const HdNumberCase& c, std::ostream* os) { *os << c.key; }

class HdNumberWords : public ::testing::TestWithParam<HdNumberCase> {};

// The field of `info` the key sets, as a double.
double HdField(const SsHdInfo& info, const std::string& key) {
  if (key == "NUMBER OF TRACES") return info.num_traces;
  if (key == "NUMBER OF PTS/TRC") return info.num_samples;
  if (key == "TIMEZERO AT POINT") return info.time_zero_sample;
  if (key == "TOTAL TIME WINDOW") return info.total_time_ns;
  if (key == "STARTING POSITION") return info.start_pos;
  if (key == "FINAL POSITION") return info.final_pos;
  if (key == "STEP SIZE USED") return info.step_size;
  if (key == "NOMINAL FREQUENCY") return info.ant_freq;
  if (key == "ANTENNA SEPARATION") return info.ant_sep;
  if (key == "PULSER VOLTAGE (V)") return info.pulser_voltage;
  return info.num_stacks;
}

TEST_P(HdNumberWords, AreListedAndKeptOutOfTheRecord) {
  const HdNumberCase& c = GetParam();
  TempDir t;
  for (const std::string word : {"nan", "inf", "-INF", "abc", "1e999", "2,5", "50abc", "-3"}) {
    SsHdInfo info;
    const std::string text = "1234\r\n13/12/2026\r\n" + std::string(c.key) + " = " + c.sound + "\r\n" + c.key +
                             " = " + word + "  ns\r\nSURVEY MODE = Reflection\r\n";
    ASSERT_EQ(ReadHd(text, &info, t), 0) << word;
    const double sound = std::stod(c.sound);
    if (word == "-3") {
      EXPECT_TRUE(info.number_faults.empty()) << c.key;
      EXPECT_EQ(HdField(info, c.key), c.takes_negative ? -3.0 : sound) << c.key;
    } else {
      ASSERT_EQ(info.number_faults.size(), 1u) << c.key << " " << word;
      EXPECT_EQ(info.number_faults[0].line, 4);
      EXPECT_EQ(info.number_faults[0].key, c.key);
      EXPECT_EQ(info.number_faults[0].word, word);
      EXPECT_EQ(HeaderNumberFaultText("L.HD", info.number_faults[0]),
                "L.HD line 4: the " + std::string(c.key) + " " + word + " is no finite number");
      EXPECT_EQ(HdField(info, c.key), sound) << c.key << " " << word;
    }
    // The window keeps its written word for the refusal in every case, -3 included, because -3 is
    // not above 0.
    if (std::string(c.key) == "TOTAL TIME WINDOW") {
      ASSERT_TRUE(info.refused_time_window.has_value()) << word;
      EXPECT_EQ(*info.refused_time_window, word);
    } else {
      EXPECT_FALSE(info.refused_time_window.has_value()) << word;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HdNumberWords,
    ::testing::Values(HdNumberCase{"NUMBER OF TRACES", "12", false}, HdNumberCase{"NUMBER OF PTS/TRC", "64", false},
                      HdNumberCase{"TIMEZERO AT POINT", "3", false}, HdNumberCase{"TOTAL TIME WINDOW", "48", false},
                      HdNumberCase{"STARTING POSITION", "1.5", true}, HdNumberCase{"FINAL POSITION", "9.5", true},
                      HdNumberCase{"STEP SIZE USED", "0.25", true}, HdNumberCase{"NOMINAL FREQUENCY", "400", false},
                      HdNumberCase{"ANTENNA SEPARATION", "0.5", false}, HdNumberCase{"PULSER VOLTAGE (V)", "12", false},
                      HdNumberCase{"NUMBER OF STACKS", "8", false}),
    [](const ::testing::TestParamInfo<HdNumberCase>& info) {
      // Only the letters are kept, so "NUMBER OF PTS/TRC" names its test "NUMBEROFPTSTRC".
      std::string name;
      for (const char ch : std::string(info.param.key))
        if (std::isalpha(static_cast<unsigned char>(ch))) name += ch;
      return name;
    });

// The keys the writers put after SURVEY MODE are keys, not history: an
// output that states them again must not carry the input's copies too.
TEST(GetSsHdFile, WrittenKeyLinesAfterTheSurveyModeAreNotHistory) {
  TempDir dir;
  // The three written keys sit in between history lines, yet they go to written_keys. "SECOND RUN
  // = 2 passes" is no known key, so it stays history.
  WriteFileText(dir.File("L.HD"), "J\nT\n01/02/2026\nNUMBER OF TRACES = 4\nNUMBER OF PTS/TRC = 20\n"
                                  "SURVEY MODE = Reflection\nSOURCE DATA FILE     = OLD.DT1\n"
                                  "TRACES PER SECOND    = 64.000000\nFIRST RUN\nMETERS PER MARK      = 1.000000\n"
                                  "SECOND RUN = 2 passes\n");
  SsHdInfo hd;
  InitSsHdInfo(&hd);
  ASSERT_EQ(GetSsHdFile(0, &hd, dir.File("L.HD").c_str()), 0);
  EXPECT_EQ(hd.proc_hist, "FIRST RUN\nSECOND RUN = 2 passes\n");
  // The listing still shows them, kept apart.
  EXPECT_EQ(hd.written_keys,
            "SOURCE DATA FILE     = OLD.DT1\nTRACES PER SECOND    = 64.000000\nMETERS PER MARK      = 1.000000\n");
}

TEST(GetSsHdFile, Statuses) {
  TempDir t;
  SsHdInfo info;
  InitSsHdInfo(&info);
  // A null record or null path gives status 1. A missing file gives status 2 and prints its
  // message. An empty file gives status 3. Text with a date line but no key lines gives status 5.
  // Ten or more lines without a date are read, and the first line becomes the job.
  EXPECT_EQ(GetSsHdFile(0, nullptr, "x"), 1);
  EXPECT_EQ(GetSsHdFile(0, &info, nullptr), 1);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(GetSsHdFile(0, &info, t.File("none.hd").c_str()), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\nERROR: Unable to open input file " + t.File("none.hd") +
                "\nFile or path name not found.\n");
  EXPECT_EQ(ReadHd("", &info, t), 3);
  EXPECT_EQ(ReadHd("just\nfree text\n25/12/97\nmore text\n", &info, t), 5);
  EXPECT_EQ(ReadHd("no date\nNUMBER OF TRACES = 7\n1\n2\n3\n4\n5\n6\n7\n8\n", &info, t), 0);
  EXPECT_EQ(info.num_traces, 7);
  EXPECT_EQ(info.job_number, "no date");
  EXPECT_STREQ(GetSsHdFileMsg[3], "GetSsHdFile() ERROR: Unexpected EOF.");
  EXPECT_STREQ(GetSsHdFileMsg[5], "GetSsHdFile() ERROR: This file not recognized as a S&S HD file.");
}

// A header that ends within its first 10 lines before any date line was
// cut short: status 3.  One that has its date line there, or runs on past
// 10 lines, is read, however short.
struct ShortHeader {
  const char* name;
  std::string text;
  int status;
};
void PrintTo(const ShortHeader& c, std::ostream* os) { *os << c.name; }
class GetSsHdFileEnd : public testing::TestWithParam<ShortHeader> {};

// Each case that reads also has to have taken its NUMBER OF TRACES line.
TEST_P(GetSsHdFileEnd, BeforeTheDateLineIsUnexpected) {
  TempDir t;
  SsHdInfo info;
  EXPECT_EQ(ReadHd(GetParam().text, &info, t), GetParam().status);
  if (GetParam().status == 0) {
    EXPECT_EQ(info.num_traces, 40);
  }
}

std::string Lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetSsHdFileEnd,
    testing::Values(
        ShortHeader{"JobAndTwoKeyLines", "LINE 7\nNUMBER OF TRACES = 40\nNUMBER OF PTS/TRC = 512\n", 3},
        ShortHeader{"WithoutLastLineEnd", "LINE 7\nNUMBER OF TRACES = 40\nNUMBER OF PTS/TRC = 512", 3},
        ShortHeader{"KeysOnly", "NUMBER OF TRACES = 40\n", 3},
        ShortHeader{"NineLines", "NUMBER OF TRACES = 40\n" + Lines(8), 3},
        ShortHeader{"BlankLinesCount", "NUMBER OF TRACES = 40\n\n\n\n\n\n\n\n", 3},
        ShortHeader{"TenLines", "NUMBER OF TRACES = 40\n" + Lines(9), 0},
        ShortHeader{"DateOnTheTenthLine", Lines(9) + "24/06/21\nNUMBER OF TRACES = 40\n", 0},
        ShortHeader{"ShortWithDate", "24/06/21\nNUMBER OF TRACES = 40\n", 0},
        ShortHeader{"ShortWithIsoDate", "J\n2021-06-24\nNUMBER OF TRACES = 40\n", 0},
        ShortHeader{"DoubleSpacedOpener", "8000\n\n24/06/21\n\nNUMBER OF TRACES = 40\n", 0}),
    [](const testing::TestParamInfo<ShortHeader>& i) { return std::string(i.param.name); });

// Texts are filled with spaces to their widths (15, 79, 79, 7 and 31), numbers are set to 0 and
// the history is emptied.
TEST(InitSsHdInfo, BlanksTextsAndZeroesNumbers) {
  SsHdInfo info;
  info.num_traces = 5;
  info.proc_hist = "x";
  info.year = 3;
  InitSsHdInfo(&info);
  EXPECT_EQ(info.job_number, std::string(15, ' '));
  EXPECT_EQ(info.title1, std::string(79, ' '));
  EXPECT_EQ(info.title2, std::string(79, ' '));
  EXPECT_EQ(info.pos_units, std::string(7, ' '));
  EXPECT_EQ(info.survey_mode, std::string(31, ' '));
  EXPECT_EQ(info.num_traces, 0);
  EXPECT_EQ(info.year, 0);
  EXPECT_TRUE(info.proc_hist.empty());
}

TEST(GetSsHdFile, ReadsTheFieldRecording) {
  std::string dir = FieldDataDir();
  // The test is skipped when no field data directory is set.
  if (dir.empty()) GTEST_SKIP() << FieldDataAbsent();
  SsHdInfo info;
  InitSsHdInfo(&info);
  ASSERT_EQ(GetSsHdFile(0, &info, (dir + "/XLINE00.HD").c_str()), 0);
  EXPECT_EQ(info.num_traces, 531);
  EXPECT_EQ(info.num_samples, 1500);
  EXPECT_EQ(info.total_time_ns, 1200);
  EXPECT_EQ(info.time_zero_sample, 3);
  EXPECT_FLOAT_EQ(info.final_pos, 1060.0f);
  EXPECT_FLOAT_EQ(info.step_size, 2.0f);
  EXPECT_EQ(info.pos_units, "ft");
  EXPECT_FLOAT_EQ(info.ant_freq, 50.0f);
  EXPECT_FLOAT_EQ(info.ant_sep, 3.0f);
  EXPECT_FLOAT_EQ(info.pulser_voltage, 12.0f);
  EXPECT_EQ(info.num_stacks, 8);
  EXPECT_EQ(info.survey_mode, "Reflection");
  EXPECT_EQ(info.job_number, "1234");
  EXPECT_EQ(info.title1, "Data Collected with pE PRO (2011-00114-00)");
  // Its date line is ISO, "2017-04-10", the date and not a title.
  EXPECT_EQ(info.title2, "");
  EXPECT_EQ(info.day, 10);
  EXPECT_EQ(info.month, 4);
  EXPECT_EQ(info.year, 117);
  EXPECT_EQ(info.year_digits, 4);
  // rfind from position 0 checks that the history starts with the STACKING TYPE line.
  EXPECT_EQ(info.proc_hist.rfind("STACKING TYPE      = F1, P8, DynaQ OFF", 0), 0u);
  EXPECT_NE(info.proc_hist.find("Start Tx Battery"), std::string::npos);
}

// ---------------------------------------------------------------- DT1 trace headers

TEST(SetSsTraceHdr, SlotsAndComment) {
  struct Case {
    const char* name;
    float flag;
    const char* comment;
    std::string expect;  // 28 comment bytes
  };
  // The buffer has "ab" and its terminator, followed by 'Z' bytes, so the case fails if anything
  // past the terminator reaches the 28-byte comment.
  char garbage_after_end[40];
  std::memset(garbage_after_end, 'Z', sizeof garbage_after_end);
  std::memcpy(garbage_after_end, "ab", 3);
  std::string full(40, 'C');
  // A comment shorter than 28 bytes is zero-filled and a longer one is cut. A null comment, or a
  // comment flag of 0, leaves all 28 bytes zero.
  const Case cases[] = {
      {"short comment is zero-filled", 1.0f, garbage_after_end, std::string("ab") + std::string(26, '\0')},
      {"long comment is cut", 1.0f, full.c_str(), std::string(28, 'C')},
      {"null comment is empty", 1.0f, nullptr, std::string(28, '\0')},
      {"flag 0 keeps it zero", 0.0f, "ignored", std::string(28, '\0')},
  };
  for (const Case& c : cases) {
    SsTraceHdr h;
    // Filling with 0x55 first shows that every slot checked below, the zero ones at 4, 9–19 and 22
    // included, was written and not left over.
    std::memset(h.b, 0x55, sizeof h.b);
    SetSsTraceHdr(7, 1.5f, 512, -2.0f, 4.0f, 7, 32, 100, 3, 0, 3600.5f, c.flag, c.comment, &h);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.Comment()), 28), c.expect) << c.name;
    EXPECT_EQ(h.Slot(kSsTraceNum), 7.0f);
    EXPECT_EQ(h.Slot(kSsPosition), 1.5f);
    EXPECT_EQ(h.Slot(kSsSamples), 512.0f);
    EXPECT_EQ(h.Slot(kSsElevation), -2.0f);
    EXPECT_EQ(h.Slot(4), 0.0f);
    EXPECT_EQ(h.Slot(kSsBytesPerSample), 2.0f);
    EXPECT_EQ(h.Slot(kSsAuxTraceNum), 7.0f);
    EXPECT_EQ(h.Slot(kSsStacks), 32.0f);
    EXPECT_EQ(h.Slot(kSsTimeWindow), 100.0f);
    for (int k = 9; k < 20; ++k) EXPECT_EQ(h.Slot(k), 0.0f);
    EXPECT_EQ(h.Slot(kSsTimeZeroAdjust), 3.0f);
    EXPECT_EQ(h.Slot(kSsZeroFlag), 0.0f);
    EXPECT_EQ(h.Slot(22), 0.0f);
    EXPECT_EQ(h.Slot(kSsSecondsPastMidnight), 3600.5f);
    EXPECT_EQ(h.Slot(kSsCommentFlag), c.flag);
  }
}

TEST(GetSsTrace, ReadsHeaderAndSamplesAndReportsShortReads) {
  TempDir t;
  SsTraceHdr h;
  SetSsTraceHdr(1, 0, 4, 0, 2, 1, 1, 10, 0, 0, 0, 0, nullptr, &h);
  // The file holds one 128-byte header followed by four little-endian int16 samples, 1 to 4 (8
  // bytes).
  std::vector<uint8_t> bytes(h.b, h.b + 128);
  for (uint8_t v : {1, 0, 2, 0, 3, 0, 4, 0}) bytes.push_back(v);
  WriteFileBytes(t.File("A.DT1"), bytes);
  FILE* fp = std::fopen(t.File("A.DT1").c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  SsTraceHdr in;
  int16_t samples[4] = {};
  // A null header, sample buffer or stream gives status 1.
  EXPECT_EQ(GetSsTrace(8, nullptr, samples, fp), 1);
  EXPECT_EQ(GetSsTrace(8, &in, nullptr, fp), 1);
  EXPECT_EQ(GetSsTrace(8, &in, samples, nullptr), 1);
  ASSERT_EQ(GetSsTrace(8, &in, samples, fp), 0);
  EXPECT_EQ(0, std::memcmp(in.b, h.b, 128));
  EXPECT_EQ(samples[3], 4);
  // A second read at end of file gives status 2. After the rewind, asking for 16 sample bytes
  // where only 8 exist gives status 3.
  EXPECT_EQ(GetSsTrace(8, &in, samples, fp), 2);
  std::rewind(fp);
  int16_t more[8];
  EXPECT_EQ(GetSsTrace(16, &in, more, fp), 3);
  std::fclose(fp);
}

// ---------------------------------------------------------------- printers

TEST(PrintSsHdInfo, BothVariants) {
  // The listing goes to the named file with CR LF ends, and stdout gets only the prompt line.
  // Title1 is listed up to its line feed, and the empty title2 adds no line.
  BatchGuard batch;
  TempDir t;
  SsHdInfo info;
  InitSsHdInfo(&info);
  info.job_number = "J1";
  info.title1 = "T1\nsecond line";
  info.title2 = "";
  info.day = 5;
  info.month = 6;
  info.year = 97;
  info.num_traces = 40000;
  info.num_samples = 512;
  info.total_time_ns = 100;
  info.pos_units = "m";
  info.ant_freq = 100;
  info.pulser_voltage = 400.9f;
  info.num_stacks = 16;
  info.survey_mode = "Reflection";
  info.proc_hist = "hist line\n";
  const std::string head = "\n\nS&S HD info from file LINE.HD\nJ1\nT1\n";
  const std::string middle =
      "NUMBER OF TRACES     = 40000\n"
      "NUMBER OF PTS/TRC    = 512\n"
      "TIMEZERO AT POINT    = 0\n";
  const std::string positions =
      "STARTING POSITION    = 0.000000\n"
      "FINAL POSITION       = 0.000000\n"
      "STEP SIZE USED       = 0.000000\n"
      "POSITION UNITS       = m\n";
  struct Case {
    SsHdPrintStyle style;
    std::string expect;
  };
  // The labelled style adds the date, "ns" and "MHz" labels and lists the pulser voltage as a
  // float. The plain style leaves them out and truncates 400.9 to 400.
  const Case cases[] = {
      {SsHdPrintStyle::kLabelled,
       head + "05/06/97  (DD/MM/YY)\n" + middle + "TOTAL TIME WINDOW    = 100  ns\n" + positions +
           "NOMINAL FREQUENCY    = 100.000000  MHz\nANTENNA SEPARATION   = 0.000000\n"
           "PULSER VOLTAGE (V)   = 400.899994\nNUMBER OF STACKS     = 16\n"
           "SURVEY MODE          = Reflection\nhist line\n\n"},
      {SsHdPrintStyle::kPlain,
       head + "05/06/97\n" + middle + "TOTAL TIME WINDOW    = 100\n" + positions +
           "NOMINAL FREQUENCY    = 100.000000\nANTENNA SEPARATION   = 0.000000\n"
           "PULSER VOLTAGE (V)   = 400\nNUMBER OF STACKS     = 16\n"
           "SURVEY MODE          = Reflection\nhist line\n\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    PrintSsHdInfo(t.File("hd.txt").c_str(), "LINE.HD", &info, c.style);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Press a key to see processing history ...\n");
    EXPECT_EQ(ReadFileText(t.File("hd.txt")), Dos(c.expect));
  }
  // A year the file wrote with four digits is listed as written, not as
  // years since 1900.
  info.year = 126;
  info.year_digits = 4;
  ::testing::internal::CaptureStdout();
  PrintSsHdInfo(t.File("hd.txt").c_str(), "LINE.HD", &info, SsHdPrintStyle::kPlain);
  ::testing::internal::GetCapturedStdout();
  EXPECT_NE(ReadFileText(t.File("hd.txt")).find("\r\n05/06/2026\r\n"), std::string::npos)
      << ReadFileText(t.File("hd.txt"));
}

TEST(PrintSsTraceHdr, Listing) {
  BatchGuard batch;
  TempDir t;
  SsTraceHdr h;
  // The listing ends with the comment text because the comment flag is 1.
  SetSsTraceHdr(3, 1.5f, 512, -2, 2, 3, 32, 100, 4, 0, 60, 1, "Near the fence", &h);
  PrintSsTraceHdr(t.File("tr.txt").c_str(), &h);
  EXPECT_EQ(ReadFileText(t.File("tr.txt")),
            Dos("\nS&S header for trace number 3.000000:\n"
                "position along traverse = 1.500000\n"
                "samples per trace       = 512.000000\n"
                "bytes per sample        = 2.000000\n"
                "number of stacks        = 32.000000\n"
                "time window             = 100.000000\n"
                "time zero adjust        = 4.000000\n"
                "elevation data          = -2.000000\n"
                "OK flag (0 is OK)       = 0.000000\n"
                "seconds past midnight   = 60.000000\n"
                "comment flag            = 1.000000\n"
                "Near the fence\n"));
}

}  // namespace
