/*
 * Reads S&S HD text headers into an SsHdInfo record, writes them back from GprHeaderValues in one
 * of three layouts, and builds, reads and lists the 128-byte DT1 trace headers. Reading runs
 * ReadHdText, then SplitHdLines, then HdKeyLine per line, so GetSsHdFile (through TakeHdKeyLine)
 * and the viewer's ReadSsHdView share one key reader and one number checker. GetSsHdFile finds a
 * date line among the first ten lines, takes the job and titles from the lines before it, takes
 * every key line, and then splits the lines after SURVEY MODE into written keys and history.
 * Writing builds the whole text in memory and hands it to an OutputFile in a single write. Each
 * message table is indexed by the status its function returns.
 */
#include "ss_io.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "gen_io.h"
#include "hdr_print.h"
#include "text_scan.h"
#include "zr_util1.h"

// Entry i is the text for status i of GetSsHdFile; 5 is returned when not a single key line is
// found.
const char* const GetSsHdFileMsg[6] = {
    "GetSsHdFile(): No errors.",
    "GetSsHdFile() ERROR: NULL pointer in parameter list.",
    "GetSsHdFile() ERROR: Unable to open input file.",
    "GetSsHdFile() ERROR: Unexpected EOF.",
    "GetSsHdFile() ERROR: Unable to allocate storage for proc_hist.",
    "GetSsHdFile() ERROR: This file not recognized as a S&S HD file.",
};

const char* const GetSsTraceMsg[4] = {
    "GetSsTrace(): No errors.",
    "GetSsTrace() ERROR: NULL pointer in parameter list.",
    "GetSsTrace() ERROR: Short count from fread() (header).",
    "GetSsTrace() ERROR: Short count from fread() (data).",
};

// Status 3 also covers a commit that fails after the text was written.
const char* const SaveSsHdFileMsg[4] = {
    "SaveSsHdFile(): No errors.",
    "SaveSsHdFile() ERROR: NULL pointer passed for output HD filename.",
    "SaveSsHdFile() ERROR: Unable to open output HD file.",
    "SaveSsHdFile() ERROR: Short count from fwrite().",
};

namespace {

constexpr const char* kModule = "ss_io";
constexpr size_t kHdReadBlockBytes = 65536;

// The text of an HD file: everything before its first end-of-file mark
// (0x1A), read in large blocks; the padding after the mark is not read.
std::string ReadHdText(FILE* fp) {
  std::string text;
  std::vector<char> block(kHdReadBlockBytes);
  size_t got;
  // The loop ends at the mark, at end of file, or on a read error; without a mark the whole file
  // is read.
  while ((got = std::fread(block.data(), 1, block.size(), fp)) > 0) {
    // The search is limited to the `got` bytes this read filled, so stale bytes from an earlier,
    // longer block are never matched.
    const char* end = static_cast<const char*>(std::memchr(block.data(), 0x1A, got));
    text.append(block.data(), end != nullptr ? size_t(end - block.data()) : got);
    if (end != nullptr) break;
  }
  return text;
}

// The leading integer of a text (blanks, a sign, digits), saturated to 32
// bits; 0 when there is none.
int32_t LeadingInt(std::string_view s) {
  // Clamping before the narrowing keeps out-of-range input defined: "3000000000" gives 2147483647,
  // and a text with no digits gives 0.
  return int32_t(std::clamp<int64_t>(ScanLeadingInteger(s).value_or(0), INT32_MIN, INT32_MAX));
}

std::string Trimmed(std::string s) {
  TrimStr(s);
  return s;
}

// Years of four digits become years since 1900, as the two-digit form.
int YearAsWritten(int year) { return year >= 1900 ? year - 1900 : year; }

// A job or title line: cut to `max` characters, then at its first line
// feed and then at its first carriage return.
std::string HeadLine(const char* s, size_t max) {
  // strnlen stops at a NUL or at `max`, whichever comes first. "JOB\r\nX" with max 10 becomes
  // "JOB\r", then "JOB".
  std::string t(s, strnlen(s, max));
  t = t.substr(0, t.find('\n'));
  return t.substr(0, t.find('\r'));
}

}  // namespace

// Traces: "a\r\r\nb\n" gives "a","b" with last_ended true; "a\n\nb" gives "a","","b" with
// last_ended false; empty text gives no lines. "\n\r" is two line ends, so it leaves an empty
// line.
HdLines SplitHdLines(std::string_view text) {
  HdLines out;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at++];
    if (c != '\r' && c != '\n') {
      line.push_back(c);
      continue;
    }
    // One line end: a line feed, or carriage returns with or without a line
    // feed after them.
    if (c == '\r') {
      while (at < text.size() && text[at] == '\r') ++at;
      if (at < text.size() && text[at] == '\n') ++at;
    }
    // Empty lines are kept, because GetSsHdFile uses them to recognise the double-spaced opener.
    out.lines.push_back(std::move(line));
    line.clear();
  }
  out.last_ended = !text.empty() && line.empty() && (text.back() == '\n' || text.back() == '\r');
  // Trailing text without a line end still becomes the last line.
  if (!line.empty()) out.lines.push_back(std::move(line));
  return out;
}

HdLines ReadHdLines(FILE* fp) { return SplitHdLines(ReadHdText(fp)); }

// Only the first '=' splits the line, so a value may itself contain '='. `value` is written only
// for a known key and stays untouched for -1.
int HdKeyLine(std::string_view line, std::string& value) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return -1;
  const std::string key = UpperCopy(Trimmed(std::string(line.substr(0, eq))));
  const int which = HdKeyOf(key);
  if (which >= 0) value = Trimmed(std::string(line.substr(eq + 1)));
  return which;
}

int TakeHdKeyLine(int debug, std::string_view line, SsHdInfo& info, long line_number) {
  std::string value;
  const int which = HdKeyLine(line, value);
  // Every key but the two texts states a number, read by the checked reader:
  // a word that is no finite number is listed and reaches no field (a
  // window so stated is kept as written, so that a refusal names it).
  double number = 0.0;
  // Units and mode are texts and are never parsed as numbers. An unknown line (-1) skips the
  // parse, matches no branch below, and returns -1 without changing `info`.
  if (which >= 0 && which != kKeyUnits && which != kKeyMode) {
    const std::optional<double> n = ReadHeaderNumber(value, line_number, kGprCardKeys[which], &info.number_faults);
    // A failed number returns early, so the field keeps its earlier value (from InitSsHdInfo or a
    // previous line with the same key).
    if (!n) {
      if (which == kKeyWindow) info.refused_time_window = std::string(FirstWord(value));
      if (debug) std::printf("%s: no number\n", kGprCardKeys[which]);
      return which;
    }
    number = *n;
  }
  // Counts take the whole part ("3" of "3.18"), reals are held in a float.
  const int32_t whole = int32_t(std::clamp(std::trunc(number), -2147483648.0, 2147483647.0));
  // The clamp keeps huge values finite as floats: 1e39 is stored as 3e38, not infinity.
  const float real = float(std::clamp(number, -3.0e38, 3.0e38));
  if (which == kKeyTraces) {
    // Only positive counts overwrite, so "0" or "-5" leaves the earlier count. For a repeated key
    // the last acceptable line wins.
    if (whole > 0) info.num_traces = whole;
    if (debug) std::printf("num_traces = %d\n", info.num_traces);
  } else if (which == kKeySamples) {
    if (whole > 0) info.num_samples = whole;
    if (debug) std::printf("num_samples = %d\n", info.num_samples);
  } else if (which == kKeyTimeZero) {
    // Time zero is the one count that also accepts 0.
    if (whole >= 0) info.time_zero_sample = whole;
    if (debug) std::printf("time_zero_sample = %d\n", info.time_zero_sample);
  } else if (which == kKeyWindow) {
    // A window of 0 or less is recorded as refused, and a later positive window clears that record
    // again.
    if (whole > 0) {
      info.total_time_ns = whole;
      info.refused_time_window.reset();
    } else {
      info.refused_time_window = std::string(FirstWord(value));
    }
    if (debug) std::printf("total_time_ns = %d\n", info.total_time_ns);
  } else if (which == kKeyStart) {
    // Positions and step take any finite value, including zero and negatives.
    info.start_pos = real;
    if (debug) std::printf("start_pos = %g\n", double(info.start_pos));
  } else if (which == kKeyFinal) {
    info.final_pos = real;
    if (debug) std::printf("final_pos = %g\n", double(info.final_pos));
  } else if (which == kKeyStep) {
    info.step_size = real;
    if (debug) std::printf("step_size = %g\n", double(info.step_size));
  } else if (which == kKeyUnits) {
    // The 7 and 31 character cuts match the text limits the record documents.
    info.pos_units = value.substr(0, 7);
    if (debug) std::printf("pos_units = %s\n", info.pos_units.c_str());
  } else if (which == kKeyFrequency) {
    if (real > 0.0f) info.ant_freq = real;
    if (debug) std::printf("ant_freq = %g\n", double(info.ant_freq));
  } else if (which == kKeySeparation) {
    if (real > 0.0f) info.ant_sep = real;
    if (debug) std::printf("ant_sep = %g\n", double(info.ant_sep));
  } else if (which == kKeyVoltage) {
    if (real > 0.0f) info.pulser_voltage = real;
    if (debug) std::printf("pulser_voltage = %g\n", double(info.pulser_voltage));
  } else if (which == kKeyStacks) {
    if (whole > 0) info.num_stacks = whole;
    if (debug) std::printf("num_stacks = %d\n", info.num_stacks);
  } else if (which == kKeyMode) {
    info.survey_mode = value.substr(0, 31);
    if (debug) std::printf("survey_mode = %s\n", info.survey_mode.c_str());
  }
  return which;
}

HdDateForm HdDateLineForm(std::string_view line) {
  // The '=' test comes first, so a key line whose value holds a '/' is never taken for a date. Any
  // other line holding a '/' is taken as slashed.
  if (line.find('=') != std::string_view::npos) return HdDateForm::kNone;
  if (line.find('/') != std::string_view::npos) return HdDateForm::kSlashed;
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return HdDateForm::kNone;
  const std::string_view t = line.substr(start);
  static constexpr char kIso[] = "dddd-dd-dd";
  // sizeof kIso - 1 is the 10 characters of "dddd-dd-dd". "2026-1-13" fails at index 6, where a
  // digit is required.
  if (t.size() < sizeof kIso - 1) return HdDateForm::kNone;
  for (size_t i = 0; i + 1 < sizeof kIso; ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(t[i])) != 0;
    if (kIso[i] == 'd' ? !digit : t[i] != '-') return HdDateForm::kNone;
  }
  return HdDateForm::kIso;
}

std::string HdDateText(std::string_view line) {
  const HdDateForm form = HdDateLineForm(line);
  if (form == HdDateForm::kNone) return {};
  // `inside` is a character of the date (its first '/', or its first non-blank). The word is
  // widened from there to the blanks around it. Trace: "Date 13/12/26 (DD/MM/YY)" gives inside 7,
  // before 4, end 13, so the result is "13/12/26".
  const size_t inside = form == HdDateForm::kSlashed ? line.find('/') : line.find_first_not_of(" \t");
  const size_t before = line.find_last_of(" \t", inside);
  const size_t start = before == std::string_view::npos ? 0 : before + 1;
  const size_t end = line.find_first_of(" \t", inside);
  return std::string(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

void InitSsHdInfo(SsHdInfo* info) {
  GPR_ASSERT(info != NULL, kModule);
  *info = SsHdInfo{};
  // GetSsHdFile clears these texts again after reading. The blanks remain only when it stops
  // earlier, with status 1, 2 or 4.
  info->job_number.assign(15, ' ');
  info->title1.assign(79, ' ');
  info->title2.assign(79, ' ');
  info->pos_units.assign(7, ' ');
  info->survey_mode.assign(31, ' ');
}

int GetSsHdFile(int debug, SsHdInfo* info, const char* hd_filename) {
  if (info == nullptr || hd_filename == nullptr) return 1;
  FILE* fp = OpenFile(hd_filename, "rb");
  if (fp == nullptr) {
    // errno is saved at once, because the printf calls below may change it.
    int err = errno;
    std::printf("\nERROR: Unable to open input file %s\n", hd_filename);
    if (err == ENOENT || err == ENOTDIR) std::printf("File or path name not found.\n");
    else if (err == EACCES || err == EPERM) std::printf("Read Access denied.\n");
    else std::printf("Unknown access error.\n");
    return 2;
  }
  HdLines text;
  try {
    text = ReadHdLines(fp);
  } catch (const std::bad_alloc&) {
    std::fclose(fp);
    return 4;
  }
  std::fclose(fp);
  const std::vector<std::string>& lines = text.lines;

  // The blanks from InitSsHdInfo are removed before any content is known, so even a status-3
  // return leaves these texts empty.
  info->job_number.clear();
  info->title1.clear();
  info->title2.clear();
  info->pos_units.clear();
  info->survey_mode.clear();
  // An empty file, or one whose first byte is the end-of-file mark, counts as an unexpected EOF.
  if (lines.empty()) return 3;

  // The date line: among the first 10 lines, the first day/month/year or
  // ISO date line.
  size_t date_line = lines.size();
  HdDateForm date_form = HdDateForm::kNone;
  // If no date line is found, date_form stays kNone and date_line stays lines.size().
  for (size_t i = 0; i < lines.size() && i < 10; ++i) {
    date_form = HdDateLineForm(lines[i]);
    if (date_form != HdDateForm::kNone) {
      date_line = i;
      break;
    }
  }
  // A file that ends within its first 10 lines without a date line was cut
  // short: a whole header has its date line there, or runs on past them.
  if (date_line == lines.size() && lines.size() < 10) return 3;
  size_t head_end = date_line;
  if (date_form == HdDateForm::kIso) {
    // "yyyy-mm-dd" after blanks (HdDateLineForm checked its digits).
    const std::string& t = lines[date_line];
    const size_t at = t.find_first_not_of(" \t");
    if (debug) std::printf("cp=%s\n", t.substr(at).c_str());
    // HdDateLineForm guaranteed ten date characters after `at`, so these substrings are in range.
    // "2026-12-13" gives year 126, digits 4, month 12, day 13.
    info->year = YearAsWritten(LeadingInt(t.substr(at, 4)));
    info->year_digits = 4;
    info->month = LeadingInt(t.substr(at + 5, 2));
    info->day = LeadingInt(t.substr(at + 8, 2));
    if (debug)
      std::printf("date found %d: year=%d month=%d day=%d\n", int(date_line), info->year,
                  info->month, info->day);
  } else if (date_line < lines.size()) {
    const std::string& t = lines[date_line];
    size_t s1 = t.find('/');
    // The day is taken from up to two characters before the first '/': "Date 13/12/97" reads "13",
    // and "3/12/97" (slash at index 1) reads "3".
    size_t from = s1 >= 2 ? s1 - 2 : 0;
    if (debug) std::printf("cp=%s\n", t.substr(from).c_str());
    info->day = LeadingInt(t.substr(from, s1 - from));
    size_t s2 = t.find('/', s1 + 1);
    // Without a second '/', month and year keep their earlier values.
    if (s2 != std::string::npos) {
      if (debug) std::printf("cp=%s\n", t.substr(s1 + 1).c_str());
      info->month = LeadingInt(t.substr(s1 + 1, s2 - s1 - 1));
      if (debug) std::printf("cp=%s\n", t.substr(s2 + 1).c_str());
      // "97  (DD/MM/YY)" gives 97 with 2 digits, and "2026" gives 126 with 4. year_digits counts
      // only the leading digits of the trimmed text.
      std::string year_text = Trimmed(t.substr(s2 + 1));
      info->year = YearAsWritten(LeadingInt(year_text));
      size_t digits = 0;
      while (digits < year_text.size() && std::isdigit(static_cast<unsigned char>(year_text[digits]))) ++digits;
      info->year_digits = int(digits);
    }
    if (debug)
      std::printf("date found %d: year=%d month=%d day=%d\n", int(date_line), info->year,
                  info->month, info->day);
  } else {
    // Without a date the leading lines up to the first key line are the
    // job and title candidates.
    head_end = 0;
    // Without a date, the candidates end at the first key line, and at most ten lines are taken.
    while (head_end < lines.size() && head_end < 10 &&
           lines[head_end].find('=') == std::string::npos)
      ++head_end;
  }
  // Job and titles: the leading lines in order, skipping empty lines and the
  // "8000" that opens a double-spaced file (an empty line follows it there;
  // a job number "8000" is followed by its title).
  std::string* targets[3] = {&info->job_number, &info->title1, &info->title2};
  // The 9 and 69 character cuts are the record's job and title limits. Missing candidates leave
  // their texts empty, as cleared above.
  const size_t limits[3] = {9, 69, 69};
  int taken = 0;
  for (size_t i = 0; i < head_end && taken < 3; ++i) {
    std::string t = Trimmed(lines[i]);
    const bool spaced_opener = i == 0 && t == "8000" && lines.size() > 1 && Trimmed(lines[1]).empty();
    if (t.empty() || spaced_opener) continue;
    *targets[taken] = t.substr(0, limits[taken]);
    ++taken;
  }
  if (debug) {
    std::printf("job_number = %s\n", info->job_number.c_str());
    std::printf("title1 = %s\n", info->title1.c_str());
    std::printf("title2 = %s\n", info->title2.c_str());
  }

  int fields_found = 0;
  size_t survey_line = lines.size();
  // Every line is offered to the key reader, including the head lines and the lines after SURVEY
  // MODE. Line numbers passed on are 1-based.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (debug) std::printf("%s\n", lines[i].c_str());
    const int which = TakeHdKeyLine(debug, lines[i], *info, long(i) + 1);
    if (which < 0) continue;
    // With repeated SURVEY MODE lines, the last one decides where the history begins.
    if (which == kKeyMode) survey_line = i;
    ++fields_found;
    if (debug) DebugPause();
  }
  if (debug) std::printf("field_found = %d\n", fields_found);
  // Status 5 still leaves the date and the titles filled in.
  if (fields_found == 0) return 5;

  // These are reset before filling, so a reused record keeps no history or gain points from an
  // earlier file.
  info->proc_hist.clear();
  info->written_keys.clear();
  info->traces_per_sec = info->meters_per_mark = 0.0;
  info->gain_pts.clear();
  if (survey_line < lines.size()) {
    try {
      for (size_t i = survey_line + 1; i < lines.size(); ++i) {
        std::string& to = IsWrittenKeyLine(lines[i]) ? info->written_keys : info->proc_hist;
        to += lines[i];
        // Each line gets a line feed except the very last when the file did not end with a line
        // end, so the text's ending is preserved.
        if (i + 1 < lines.size() || text.last_ended) to += '\n';
      }
    } catch (const std::bad_alloc&) {
      // On running out of memory the partly built texts are dropped. The key values already taken
      // remain.
      info->proc_hist.clear();
      info->written_keys.clear();
      return 4;
    }
    // These values come only from the written-key lines; with no SURVEY MODE line they stay 0 and
    // empty.
    GprWrittenKeyValues keys = ReadWrittenKeyValues(info->written_keys);
    info->traces_per_sec = keys.traces_per_sec;
    info->meters_per_mark = keys.meters_per_mark;
    info->gain_pts = std::move(keys.gain_pts);
    if (debug) {
      std::printf("num = %d\n", int(lines.size() - survey_line - 1));
      const std::string after = info->written_keys + info->proc_hist;
      if (!after.empty()) std::printf("proc hist = %s\n", after.c_str());
    }
  }
  return 0;
}

int SaveSsHdFile(const GprHeaderValues& v, const char* hd_filename, SsHdLayout layout) {
  if (hd_filename == nullptr) return 1;
  OutputFile out;
  if (!out.Open(hd_filename)) return 2;
  int status = SaveSsHdFile(v, out, layout);
  // Commit is attempted only after a successful write, so a failed write leaves the output
  // uncommitted.
  if (status == 0 && !out.Commit()) status = 3;
  return status;
}

int SaveSsHdFile(const GprHeaderValues& v, OutputFile& hd, SsHdLayout layout) {
  if (!hd.IsOpen()) return 2;
  // The text is put together in DOS form and written in one piece.
  struct {
    std::string text;
    bool last_was_cr = false;
    // last_was_cr carries AppendDosText's state from one piece to the next, because a line can
    // arrive in several pieces.
    void Write(std::string_view piece) { AppendDosText(text, piece, last_was_cr); }
  } f;
  const bool compact = layout == SsHdLayout::kCompact;
  const bool spaced = layout == SsHdLayout::kDoubleSpaced;
  // A line of its own; the double-spaced layout adds an empty line.
  auto line = [&](const std::string& text) {
    f.Write(text);
    // Every caller of line() gets the layout's line ending. The wrapped gain lines below bypass it
    // on purpose.
    f.Write(spaced ? "\n\n" : "\n");
  };
  // This is the opener the reader skips when an empty line follows it.
  if (spaced) f.Write("8000\n\n");
  // Each text is cut at 10 or 70 characters and at its first line end, so it stays a single line.
  if (Given(v.job_number.c_str())) line(HeadLine(v.job_number.c_str(), 10));
  if (Given(v.title1.c_str())) line(HeadLine(v.title1.c_str(), 70));
  if (Given(v.title2.c_str())) line(HeadLine(v.title2.c_str(), 70));

  const char* units = Given(v.pos_units.c_str()) ? v.pos_units.c_str() : "unknown";
  const char* mode = Given(v.survey_mode.c_str()) ? v.survey_mode.c_str() : "unknown";
  // A key's line: the key padded to the layout's width, then the value; the
  // compact layout ends each with a blank, the labelled ones some with a unit.
  const size_t width = compact ? 19 : 21;
  auto keyed = [&](int key, const std::string& value, const char* unit = "") {
    // Compact ends every key line with a blank and drops the unit. The labelled and double-spaced
    // layouts both append the unit.
    line(CardKeyPrefix(key, int(width)) + value + (compact ? " " : unit));
  };
  // "%02d" pads only: day 5, month 3, year 97 give "05/03/97", while a year of 126 is written as
  // "126".
  const std::string date = FormatText("%02d/%02d/%02d", v.day, v.month, v.year);
  line(compact ? date : date + "  (DD/MM/YY)");
  keyed(kKeyTraces, FormatText("%ld", v.num_traces));
  keyed(kKeySamples, FormatText("%ld", v.num_samples));
  keyed(kKeyTimeZero, FormatText("%ld", v.time_zero_sample));
  keyed(kKeyWindow, FormatText("%d", v.total_time_ns), " ns");
  keyed(kKeyStart, FormatText("%f", v.start_pos));
  keyed(kKeyFinal, FormatText("%f", v.final_pos));
  keyed(kKeyStep, FormatText("%f", v.step_size));
  keyed(kKeyUnits, units);
  keyed(kKeyFrequency, FormatText("%f", v.ant_freq), "  MHz");
  keyed(kKeySeparation, FormatText("%f", v.ant_sep));
  keyed(kKeyVoltage, FormatText("%f", v.pulser_voltage));
  keyed(kKeyStacks, FormatText("%d", v.num_stacks));
  keyed(kKeyMode, mode);
  if (Given(v.source_filename.c_str())) {
    std::string source = "SOURCE DATA FILE";
    // This key is padded here by hand instead of through CardKeyPrefix, to the same width.
    source.resize(width, ' ');
    line(source + "= " + v.source_filename.c_str() + (compact ? " " : ""));
  }
  if (v.traces_per_sec > 0.0) keyed(kKeyTracesPerSec, FormatText("%f", v.traces_per_sec));
  if (v.meters_per_mark > 0.0) keyed(kKeyMetersPerMark, FormatText("%f", v.meters_per_mark));

  if (!v.gain_pts.empty()) {
    line(FormatText(compact ? "NUMBER OF GAIN PTS = %d " : "NUMBER OF GAIN PTS   = %d", int(v.gain_pts.size())));
    const std::string continuation = "GAIN POINTS (db) = ";
    std::string gain_line = "GAIN POINTS (db) =";
    for (int i = 0; i < int(v.gain_pts.size()); ++i) {
      // The wrap is checked before each point. " %7.3f" adds at least 8 characters, so the first
      // line (18 wide) holds 7 points at 74 characters, and each continuation (19 wide) holds 7 at
      // 75.
      if (gain_line.size() > 69) {
        f.Write(gain_line);
        f.Write("\n");
        gain_line = continuation;
      }
      gain_line += FormatText(" %7.3f", v.gain_pts[size_t(i)]);
    }
    // The last gain line goes through line(), so only it gets the double-spaced empty line.
    if (gain_line.size() > continuation.size()) line(gain_line);
  }

  if (Given(v.proc_hist.c_str())) {
    std::string hist(v.proc_hist.c_str());
    if (compact) {
      f.Write(hist);
    } else {
      // Outside compact, the CR of each CR LF pair becomes a blank: "a\r\nb" is written from "a
      // \nb".
      for (size_t i = 0; i + 1 < hist.size(); ++i)
        if (hist[i] == '\r' && hist[i + 1] == '\n') hist[i] = ' ';
      f.Write(hist);
      if (hist.back() != '\n') f.Write("\n");
      // The double-spaced layout adds one empty line after the whole history, not between its
      // lines.
      if (spaced) f.Write("\n");
    }
  }
  return hd.Write(f.text.data(), f.text.size()) ? 0 : 3;
}

void SetSsTraceNumber(uint8_t* trace_hdr, int64_t trace_num) {
  GPR_ASSERT(trace_hdr != NULL, kModule);
  const float number = float(trace_num);
  // Word 6 is compared before word 0 is overwritten. Words 5 and 5 both become 12; words 5 and 800
  // leave 800 in place. Numbers above 16777216 are rounded by the conversion to float.
  if (GetLeF32(trace_hdr + 4 * kSsAuxTraceNum) == GetLeF32(trace_hdr + 4 * kSsTraceNum))
    PutLeF32(trace_hdr + 4 * kSsAuxTraceNum, number);
  PutLeF32(trace_hdr + 4 * kSsTraceNum, number);
}

void SetSsTracePlace(uint8_t* trace_hdr, int64_t trace_num, double position) {
  SetSsTraceNumber(trace_hdr, trace_num);
  PutLeF32(trace_hdr + 4 * kSsPosition, float(position));
}

void SetSsTraceHdr(float trace_num, float position, float num_samples, float elevation,
                   float /*bytes_per_sample*/, float aux_trace_num, float num_stacks,
                   float time_window, float time_zero_adjust, float zero_flag,
                   float seconds_past_midnight, float comment_flag, const char* comment,
                   SsTraceHdr* hdr) {
  GPR_ASSERT(hdr != NULL, kModule);
  // All 128 bytes are zeroed first, so slots that are never set, and the tail of the comment, read
  // as zero.
  std::memset(hdr->b, 0, kSsTraceHdrBytes);
  hdr->SetSlot(kSsTraceNum, trace_num);
  hdr->SetSlot(kSsPosition, position);
  hdr->SetSlot(kSsSamples, num_samples);
  hdr->SetSlot(kSsElevation, elevation);
  hdr->SetSlot(kSsBytesPerSample, 2.0f);
  hdr->SetSlot(kSsAuxTraceNum, aux_trace_num);
  hdr->SetSlot(kSsStacks, num_stacks);
  hdr->SetSlot(kSsTimeWindow, time_window);
  hdr->SetSlot(kSsTimeZeroAdjust, time_zero_adjust);
  hdr->SetSlot(kSsZeroFlag, zero_flag);
  hdr->SetSlot(kSsSecondsPastMidnight, seconds_past_midnight);
  hdr->SetSlot(kSsCommentFlag, comment_flag);
  if (comment_flag != 0.0f && comment != nullptr)
    std::memcpy(hdr->b + 4 * kSsComment, comment, strnlen(comment, kSsCommentBytes));
}

int GetSsTrace(int64_t sample_bytes, SsTraceHdr* hdr, void* samples, FILE* fp) {
  // The caller's `samples` buffer must hold sample_bytes bytes. A sample_bytes of 0 reads only the
  // header.
  if (hdr == nullptr || samples == nullptr || fp == nullptr) return 1;
  GPR_ASSERT(sample_bytes >= 0, kModule);
  // A short header read, such as at end of file, returns 2. A short sample read returns 3 after
  // the header has already been consumed.
  if (std::fread(hdr->b, 1, kSsTraceHdrBytes, fp) != size_t(kSsTraceHdrBytes)) return 2;
  if (std::fread(samples, 1, size_t(sample_bytes), fp) != size_t(sample_bytes)) return 3;
  return 0;
}

int HdYearAsWritten(const SsHdInfo& info) {
  // 126 with 4 digits gives 2026, and 97 with 2 digits stays 97. A record with no date (0 digits)
  // returns the stored year.
  return info.year_digits >= 4 ? info.year + 1900 : info.year;
}

void PrintSsHdInfo(const char* dest, const char* filename, const SsHdInfo* info,
                   SsHdPrintStyle style) {
  GPR_ASSERT(info != NULL, kModule);
  const bool labelled = style == SsHdPrintStyle::kLabelled;
  DiscardKeys();
  HdrPrintDest out(dest);
  out.Printf("\n\nS&S HD info from file %s\n", filename ? filename : "");
  for (const std::string* s : {&info->job_number, &info->title1, &info->title2})
    if (!s->empty()) out.Printf("%s\n", s->substr(0, s->find('\n')).c_str());
  out.Printf(labelled ? "%02d/%02d/%02d  (DD/MM/YY)\n" : "%02d/%02d/%02d\n", info->day,
             info->month, HdYearAsWritten(*info));
  out.Printf("NUMBER OF TRACES     = %d\n", info->num_traces);
  out.Printf("NUMBER OF PTS/TRC    = %d\n", info->num_samples);
  out.Printf("TIMEZERO AT POINT    = %d\n", info->time_zero_sample);
  out.Printf(labelled ? "TOTAL TIME WINDOW    = %d  ns\n" : "TOTAL TIME WINDOW    = %d\n",
             info->total_time_ns);
  out.Printf("STARTING POSITION    = %f\n", double(info->start_pos));
  out.Printf("FINAL POSITION       = %f\n", double(info->final_pos));
  out.Printf("STEP SIZE USED       = %f\n", double(info->step_size));
  out.Printf("POSITION UNITS       = %s\n", info->pos_units.c_str());
  out.Printf(labelled ? "NOMINAL FREQUENCY    = %f  MHz\n" : "NOMINAL FREQUENCY    = %f\n",
             double(info->ant_freq));
  out.Printf("ANTENNA SEPARATION   = %f\n", double(info->ant_sep));
  if (labelled)
    out.Printf("PULSER VOLTAGE (V)   = %f\n", double(info->pulser_voltage));
  else
    out.Printf("PULSER VOLTAGE (V)   = %d\n",
               int(std::clamp(double(info->pulser_voltage), -2147483648.0, 2147483647.0)));
  out.Printf("NUMBER OF STACKS     = %d\n", info->num_stacks);
  out.Printf("SURVEY MODE          = %s\n", info->survey_mode.c_str());
  // This prompt always goes to stdout, whatever `dest` is. The key pressed, Esc included, does not
  // change what is printed next.
  std::printf("Press a key to see processing history ...");
  std::fflush(stdout);
  WaitKeyIsEsc();
  std::printf("\n");
  // All written-key lines are listed first and then the history, not in their file order.
  const std::string after = info->written_keys + info->proc_hist;
  if (!after.empty()) out.Printf("%s\n", after.c_str());
}

void PrintSsTraceHdr(const char* dest, const SsTraceHdr* hdr) {
  GPR_ASSERT(hdr != NULL, kModule);
  DiscardKeys();
  HdrPrintDest out(dest);
  auto slot = [&](int k) { return double(hdr->Slot(k)); };
  out.Printf("\nS&S header for trace number %f:\n", slot(kSsTraceNum));
  out.Printf("position along traverse = %f\n", slot(kSsPosition));
  out.Printf("samples per trace       = %f\n", slot(kSsSamples));
  out.Printf("bytes per sample        = %f\n", slot(kSsBytesPerSample));
  out.Printf("number of stacks        = %f\n", slot(kSsStacks));
  out.Printf("time window             = %f\n", slot(kSsTimeWindow));
  out.Printf("time zero adjust        = %f\n", slot(kSsTimeZeroAdjust));
  out.Printf("elevation data          = %f\n", slot(kSsElevation));
  out.Printf("OK flag (0 is OK)       = %f\n", slot(kSsZeroFlag));
  out.Printf("seconds past midnight   = %f\n", slot(kSsSecondsPastMidnight));
  out.Printf("comment flag            = %f\n", slot(kSsCommentFlag));
  const char* c = reinterpret_cast<const char*>(hdr->Comment());
  // "%.*s" bounds the comment to 28 bytes, because a full comment carries no terminator.
  out.Printf("%.*s\n", int(strnlen(c, kSsCommentBytes)), c);
}

// ---------------------------------------------------------------- the viewer's HD values
void ReadSsHdView(FILE* fp, SsHdView& hd) {
  HdLines text;
  try {
    text = ReadHdLines(fp);
  } catch (const std::bad_alloc&) {
    // If memory runs out, `hd` is left exactly as the caller passed it.
    return;  // nothing read: no samples, so no file the HD describes
  }
  bool title_done = false;
  // `first` marks that the next text line is the job line, which is dropped. `title_done` becomes
  // true at the date line.
  bool first = true;
  const size_t max = kSsHdViewCommentMax;
  for (size_t index = 0; index < text.lines.size(); ++index) {
    const std::string& line = text.lines[index];
    if (IsSkippedHeaderLine(line)) continue;
    // A key line is read wherever it stands, before the date line too, and
    // by the same key reader as the describer's; its number by the checked
    // reader (a word that is none is listed and leaves the value at 0).
    std::string value;
    const int which = HdKeyLine(line, value);
    std::optional<double> number;
    if (which >= 0 && which != kKeyUnits && which != kKeyMode)
      number = ReadHeaderNumber(value, long(index) + 1, kGprCardKeys[which], &hd.number_faults);
    // Unlike TakeHdKeyLine, a failed number here still assigns, setting the field to 0.
    const double real = number.value_or(0.0);
    // Counts take the whole part of the number ("3" of "3.18").
    const int whole = int(std::clamp(std::trunc(real), -2147483648.0, 2147483647.0));
    // The scan count is 64-bit and is clamped to about ±9e18 before conversion.
    if (which == kKeyTraces) hd.num_scans = int64_t(std::clamp(std::trunc(real), -9e18, 9e18));
    else if (which == kKeySamples) hd.samples = whole;
    else if (which == kKeyTimeZero) hd.time_zero = whole;
    else if (which == kKeyWindow) hd.time_window = real;
    else if (which == kKeyStart) hd.start_position = real;
    else if (which == kKeyFinal) hd.final_position = real;
    else if (which == kKeyStep) hd.step = real;
    else if (which == kKeyFrequency) hd.frequency = real;
    else if (which == kKeySeparation) hd.antenna_separation = real;
    if (which == kKeyWindow) {
      if (real > 0.0) hd.refused_time_window.reset();
      else hd.refused_time_window = std::string(FirstWord(value));
    }
    // The numeric keys end here, and they also clear `first`, so a key line before any text line
    // stops the next text line from being dropped. Units, voltage, stacks and mode lines go on as
    // text.
    if (which >= 0 && which != kKeyUnits && which != kKeyVoltage && which != kKeyStacks && which != kKeyMode) {
      first = false;
      continue;
    }
    if (!title_done) {
      if (first) {
        first = false;
        continue;
      }
      // The date line itself sets `date` and is not added to the comment. Without any date line,
      // every later text line stays in this branch.
      if (HdDateLineForm(line) != HdDateForm::kNone) {
        hd.date = HdDateText(line);
        title_done = true;
      } else {
        AppendLimited(hd.comment, line, max);
        AppendLimited(hd.comment, "\n", max);
      }
      continue;
    }
    // After the date, the line's words split at '=' are joined back with '='. All appends share
    // the kSsHdViewCommentMax limit.
    const std::vector<std::string> words = SplitHeaderWords(line, "=");
    for (size_t i = 0; i < words.size(); ++i) {
      if (i > 0) AppendLimited(hd.comment, "=", max);
      AppendLimited(hd.comment, words[i], max);
    }
    AppendLimited(hd.comment, "\n", max);
  }
}
