// The file-description record: its defaults, and reading it back from the
// text cards of a SEG-Y reel header.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gen_io.h"
#include "sgy_io.h"
#include "text_scan.h"
#include "zr_util1.h"

void InitGprFileInfo(GprFileInfo* InfoPtr) {
  GPR_ASSERT(InfoPtr != NULL, "gen_io");
  *InfoPtr = GprFileInfo{};
  InfoPtr->antenna_name.assign(15, ' ');
  InfoPtr->job_number.assign(15, ' ');
  InfoPtr->title1.assign(79, ' ');
  InfoPtr->title2.assign(79, ' ');
  InfoPtr->position_units = "not specified";
  InfoPtr->survey_mode = "not specified";
}

namespace {

// Characters of a card that are read (the 80th is passed over).
constexpr size_t kCardChars = kSegyCardWidth - 1;
// Length of the "Cnn " prefix of a card.
constexpr size_t kCardPrefix = 4;

// The text of a card after the prefix (empty when the card is shorter).
std::string AfterPrefix(const std::string& card, size_t c_skip) {
  return card.size() > c_skip ? card.substr(c_skip) : std::string();
}

// The first `max` characters of a card after the prefix, trimmed.
std::string CardHead(const std::string& card, size_t c_skip, size_t max) {
  std::string text = AfterPrefix(card, c_skip).substr(0, max);
  return TrimStr(text);
}

int DaysInMonth(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The full year of a date card's year: two digits (below 70 in the 2000s),
// three digits (years since 1900) or four digits as they stand.
int FullYear(int64_t year) {
  if (year < 70) return int(2000 + year);
  if (year < 1000) return int(1900 + year);
  return int(year);
}

// Reads the day/month/year of a date card into the creation date when all
// three are there and the date fits the packed field (1980-2107).
void TakeDateCard(const std::string& card, int card_index, DztDateStruct* date) {
  size_t slash1 = card.find('/');
  // The day starts two characters before the first '/', or at the start of
  // the card when the '/' stands nearer to it.
  std::string day_text = card.substr(slash1 >= 2 ? slash1 - 2 : 0);
  if (gpr_debug) std::printf("cp=%s\n", day_text.c_str());
  std::optional<int64_t> day = ScanLeadingInteger(day_text);
  std::string month_text = card.substr(slash1 + 1);
  if (gpr_debug) std::printf("cp=%s\n", month_text.c_str());
  std::optional<int64_t> month = ScanLeadingInteger(month_text);
  std::optional<int64_t> year;
  size_t slash2 = card.find('/', slash1 + 1);
  if (slash2 != std::string::npos) {
    std::string year_text = card.substr(slash2 + 1);
    if (gpr_debug) std::printf("cp=%s\n", year_text.c_str());
    year = ScanLeadingInteger(year_text);
  }
  if (gpr_debug)
    std::printf("date found %d: year=%d month=%d day=%d\n", card_index, int(year.value_or(-1)),
                int(month.value_or(-1)), int(day.value_or(-1)));
  if (!day || !month || !year || *day < 0 || *month < 0 || *year < 0) return;
  int full_year = FullYear(*year);
  if (full_year < 1980 || full_year > 1980 + 127) return;
  if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(int(*month), full_year)) return;
  date->year = unsigned(full_year - 1980);
  date->month = unsigned(*month);
  date->day = unsigned(*day);
  if (gpr_debug) std::printf("time_date_created assigned\n");
}

// Acceptance of a value read from a key card.
enum class Accept { kPositive, kNonNegative, kAny };

bool Accepted(double v, Accept a) {
  return a == Accept::kAny || (a == Accept::kPositive ? v > 0 : v >= 0);
}

void TakeInt(const std::string& value, Accept a, int* field) {
  std::optional<int> v = ScanLeadingInt(value);
  if (v && Accepted(*v, a)) *field = *v;
}

void TakeNumber(const std::string& value, Accept a, double* field) {
  std::optional<double> v = ScanLeadingNumber(value);
  if (v && Accepted(*v, a)) *field = *v;
}

// Gain values being gathered from the cards: the count announced by the
// last "NUMBER OF GAIN PTS" card and the values stored since.
struct GainReading {
  int announced = 0;
  std::vector<double> values;
};

// A count of one is a gain of one point (a current unit's range gain is one
// level for the whole trace), kept as every writer states it.
void TakeGainCount(const std::string& value, GainReading* gain, int* num_gain_pts) {
  std::optional<int> v = ScanLeadingInt(value);
  if (!v || *v < 1) return;
  *num_gain_pts = *v;
  gain->announced = *v;
  // The values are gathered as the cards give them, so a count no card
  // could carry allocates nothing.
  gain->values.clear();
}

void TakeGainValues(const std::string& value, GainReading* gain) {
  std::string_view rest = value;
  while (gain->values.size() < size_t(gain->announced)) {
    size_t used = 0;
    std::optional<double> v = ScanLeadingNumber(rest, &used);
    if (!v) break;
    gain->values.push_back(*v);
    rest.remove_prefix(used);
  }
}

// One "KEY = value" card: the first key of the table that occurs in the
// card's key text sets its field.
void TakeKeyCard(const std::string& key, const std::string& value, GprFileInfo* info,
                 GainReading* gain) {
  const int which = CardKeyIn(key);
  if (which < 0) return;
  switch (which) {
    case kKeyTraces:
      TakeInt(value, Accept::kPositive, &info->total_traces);
      if (gpr_debug) std::printf("total_traces = %d\n", info->total_traces);
      break;
    case kKeySamples:
      TakeInt(value, Accept::kPositive, &info->in_samps_per_trace);
      if (gpr_debug) std::printf("in_samps_per_trace = %d\n", info->in_samps_per_trace);
      break;
    case kKeyTimeZero:
      TakeInt(value, Accept::kNonNegative, &info->timezero_sample);
      if (gpr_debug) std::printf("timezero_sample = %d\n", info->timezero_sample);
      break;
    case kKeyWindow:
      TakeNumber(value, Accept::kPositive, &info->in_time_window);
      if (gpr_debug) std::printf("in_time_window = %g\n", info->in_time_window);
      break;
    case kKeyStart:
      TakeNumber(value, Accept::kAny, &info->starting_position);
      if (gpr_debug) std::printf("starting_position = %g\n", info->starting_position);
      break;
    case kKeyFinal:
      TakeNumber(value, Accept::kAny, &info->final_position);
      if (gpr_debug) std::printf("final_position = %g\n", info->final_position);
      break;
    case kKeyStep:
      TakeNumber(value, Accept::kAny, &info->position_step_size);
      if (gpr_debug) std::printf("position_step_size = %g\n", info->position_step_size);
      break;
    case kKeyUnits:
      info->position_units = value.substr(0, 15);
      if (gpr_debug) std::printf("position_units = %s\n", info->position_units.c_str());
      break;
    case kKeyFrequency: {
      std::optional<double> v = ScanLeadingNumber(value);
      if (v && *v > 0 && *v < 2147483648.0) info->nominal_frequency = int(*v);
      if (gpr_debug) std::printf("nominal_frequency = %g\n", double(info->nominal_frequency));
      break;
    }
    case kKeySeparation:
      TakeNumber(value, Accept::kPositive, &info->antenna_separation);
      if (gpr_debug) std::printf("antenna_separation = %g\n", info->antenna_separation);
      break;
    case kKeyVoltage:
      TakeNumber(value, Accept::kPositive, &info->pulser_voltage);
      if (gpr_debug) std::printf("pulser_voltage = %g\n", info->pulser_voltage);
      break;
    case kKeyStacks:
      TakeInt(value, Accept::kPositive, &info->number_of_stacks);
      if (gpr_debug) std::printf("number_of_stacks = %d\n", info->number_of_stacks);
      break;
    case kKeyMode:
      info->survey_mode = value.substr(0, 31);
      if (gpr_debug) std::printf("survey_mode = %s\n", info->survey_mode.c_str());
      break;
    case kKeyTracesPerSec:
      TakeNumber(value, Accept::kPositive, &info->traces_per_sec);
      if (gpr_debug) std::printf("traces_per_sec = %g\n", info->traces_per_sec);
      break;
    case kKeyMetersPerMark:
      TakeNumber(value, Accept::kPositive, &info->meters_per_mark);
      if (gpr_debug) std::printf("meters_per_mark = %g\n", info->meters_per_mark);
      break;
    case kKeyGainCount:
      TakeGainCount(value, gain, &info->num_gain_pts);
      if (gpr_debug) std::printf("num_gain_pts = %d\n", info->num_gain_pts);
      break;
    case kKeyGainValues:
      TakeGainValues(value, gain);
      break;
  }
  if (gpr_debug) DebugPause();
}

// One written key line into `v`; `gain` gathers the gain points.
void TakeWrittenKeyLine(std::string_view line, GprWrittenKeyValues* v, GainReading* gain) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return;
  std::string key(line.substr(0, eq));
  key = UpperCopy(TrimPrintable(key));
  std::string value(line.substr(eq + 1));
  TrimStr(value);
  int announced = 0;
  switch (CardKeyIn(key)) {
    case kKeyTracesPerSec: TakeNumber(value, Accept::kPositive, &v->traces_per_sec); break;
    case kKeyMetersPerMark: TakeNumber(value, Accept::kPositive, &v->meters_per_mark); break;
    case kKeyGainCount: TakeGainCount(value, gain, &announced); break;
    case kKeyGainValues: TakeGainValues(value, gain); break;
    default: break;
  }
}

// The history: the cards after the SURVEY MODE card, each trimmed and
// without its prefix, up to the last card that holds text (at most card
// 40).  Empty cards between history lines are empty lines.  Nothing when
// no card after SURVEY MODE holds text.
bool TakeHistory(const std::vector<std::string>& cards, size_t c_skip, GprFileInfo* info) {
  size_t survey = cards.size();
  for (size_t i = 0; i < cards.size() && survey == cards.size(); ++i)
    if (UpperCopy(cards[i]).find("SURVEY MODE") != std::string::npos) survey = i;
  std::vector<std::string> lines;
  size_t last_text = 0;
  for (size_t i = survey + 1; i < cards.size(); ++i) {
    std::string card = cards[i];
    if (IsWrittenKeyLine(AfterPrefix(card, c_skip))) continue;
    lines.push_back(AfterPrefix(TrimStr(card), c_skip));
    if (!lines.back().empty()) last_text = lines.size();
  }
  if (last_text == 0) return false;
  std::string hist;
  for (size_t i = 0; i < last_text; ++i) hist += lines[i] + '\n';
  info->proc_hist = std::move(hist);
  info->proc_hist_size = int(info->proc_hist.size() + 1);
  return true;
}

}  // namespace

void ExtractSsInfoFromSegy(GprFileInfo* InfoPtr, const SegyReelHdr* HdrPtr) {
  GPR_ASSERT(HdrPtr != NULL && InfoPtr != NULL, "gen_io.c");
  if (gpr_debug) {
    std::printf("ExtractSsInfoFromSegy():\n");
    DebugPause();
  }
  // The 40 cards, each up to its 79th character or a zero byte.
  std::vector<std::string> cards;
  for (int k = 1; k <= kSegyCardCount; ++k) {
    const char* card = HdrPtr->Card(k);
    cards.emplace_back(card, strnlen(card, kCardChars));
    if (gpr_debug) {
      std::printf("string[%d]=%s\n", k - 1, cards.back().c_str());
      DebugPause();
    }
  }
  size_t c_skip = (!cards[1].empty() && (cards[1][0] == 'C' || cards[1][0] == 'c')) ? kCardPrefix : 0;
  if (gpr_debug) std::printf("c_skip = %d\n", int(c_skip));

  // Job number and titles lead the cards; the date card is the first card
  // with a '/' that is not a key card.
  InfoPtr->job_number.clear();
  InfoPtr->title1.clear();
  InfoPtr->title2.clear();
  auto has = [&](size_t i, char c) { return cards[i].find(c) != std::string::npos; };
  size_t date_card = 0;
  while (date_card < cards.size() && !(has(date_card, '/') && !has(date_card, '='))) ++date_card;
  if (date_card == cards.size()) {
    if (!has(0, '=')) InfoPtr->job_number = CardHead(cards[0], c_skip, 9);
    if (!has(1, '=')) InfoPtr->title1 = CardHead(cards[1], c_skip, 69);
    if (!has(2, '=')) InfoPtr->title2 = CardHead(cards[2], c_skip, 69);
  } else {
    TakeDateCard(cards[date_card], int(date_card), &InfoPtr->time_date_created);
    if (date_card > 0) InfoPtr->job_number = CardHead(cards[0], c_skip, 9);
    if (date_card > 1) InfoPtr->title1 = CardHead(cards[1], c_skip, 69);
    if (date_card > 2) InfoPtr->title2 = CardHead(cards[2], c_skip, 69);
  }
  if (gpr_debug) {
    std::printf("job_number = %s\n", InfoPtr->job_number.c_str());
    std::printf("title1 = %s\n", InfoPtr->title1.c_str());
    std::printf("title2 = %s\n", InfoPtr->title2.c_str());
  }

  GainReading gain;
  for (const std::string& card : cards) {
    std::string text = AfterPrefix(card, c_skip);
    size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    std::string key = text.substr(0, eq);
    key = UpperCopy(TrimPrintable(key));
    std::string value = text.substr(eq + 1);
    TrimStr(value);
    if (gpr_debug) std::printf("cmdstr = %s\ncp=%s\n", key.c_str(), value.c_str());
    TakeKeyCard(key, value, InfoPtr, &gain);
  }
  // The gain points are those the cards carried, however many were announced.
  InfoPtr->num_gain_pts = int(gain.values.size());
  InfoPtr->gain_pts = std::move(gain.values);

  if (TakeHistory(cards, c_skip, InfoPtr) && gpr_debug)
    std::printf("proc_hist = %s\n", InfoPtr->proc_hist.c_str());
}

GprWrittenKeyValues ReadWrittenKeyValues(std::string_view lines) {
  GprWrittenKeyValues v;
  GainReading gain;
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    TakeWrittenKeyLine(lines.substr(0, end), &v, &gain);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
  v.gain_pts = std::move(gain.values);
  return v;
}
