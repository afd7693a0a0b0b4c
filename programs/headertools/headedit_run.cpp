// HEADEDIT's frame: command line, header choice, field loop, field
// dialogues and the in-place save.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "headedit.h"
#include "platform.h"
#include "text_scan.h"

namespace headedit {
namespace {

// Runs one edit of a DZT file: it reads the command line, reads all headers, lets the user pick
// one when there are several, then applies either one batch field change or an interactive loop
// that sends each field number to its dialogue. Numeric fields are driven by the kRules table of
// prompts, formats and accepted ranges. Dates, antenna name, file name, range gain and text have
// their own dialogues, and all other fields are only shown. Every dialogue changes the chosen
// in-memory header and records refusals or end of input in a shared Session. The modification date
// is stamped before any edit, and the header is written back in place only after a save decision,
// under the folder lock.
constexpr const char* kWhiteOnBlue = "\x1b[37;44m";
constexpr const char* kWhiteOnBlack = "\x1b[37;40m";

// Exit codes of RunHeadedit: kUsage for bad arguments, kNoOpen when the file cannot be opened for
// update, kBadHeaders when GetDztHdrs fails, kNoDisplay when printing the header fails, and
// kNotSaved when the change did not reach disk or was confirmed incompletely.
enum Status { kDone = 0, kUsage = 1, kNoOpen = 2, kBadHeaders = 3, kNoDisplay = 4, kNotSaved = 5 };

// Right-pads to 79 columns so every usage line fills the coloured band; a 10-character line gets
// 69 spaces, and longer lines are returned unchanged.
std::string Padded(const std::string& text) {
  return text.size() >= 79 ? text : text + std::string(79 - text.size(), ' ');
}

void PrintUsage() {
  const std::string blank(79, ' ');
  // Two plain blank lines come first, then the colour switch and a padded blank row that opens the
  // band; the final printf switches the colour back.
  std::printf("%s\n%s\n%s%s\n%s\n", blank.c_str(), blank.c_str(), kWhiteOnBlue, blank.c_str(), UsageRule().c_str());
  for (const char* line :
       {"   Usage: HEADEDIT dzt_filename [field_number  new_value]",
        "    This program allows users to edit most fields in a SIR-10A header.",
        "    The modified file header is replaced into the input file.", "", "   Required command line arguments:",
        "     dzt_filename - name of the GSSI SIR-10 DZT file.", "", "   Optional command line arguments:",
        "     field_number - the header field number to be modified.",
        "     new_value - the value for the header field.",
        "     Both must be specified and the program will operate in batch mode.",
        "     Only the following fields can be modified in batch mode:",
        "       0, 2, 3, 10, 19           - use unsigned short values",
        "       5, 6, 7, 8, 9, 20, 21, 22 - use floating point values",
        "     All other fields either cannot be modified or must be modified in", "       interactive mode.",
        "     NOTE: Batch mode will not work if the file contains multiple channels.", ""})
    std::printf("%s\n", Padded(line).c_str());
  std::printf("   Last Revision Date: April 23, 2001 at %s\n", "15:44:29");
  std::printf("%s\n%s", UsageRule().c_str(), kWhiteOnBlack);
}

void Banner(const std::string& text) { std::printf("%s%s%s\n", kWhiteOnBlue, text.c_str(), kWhiteOnBlack); }

// These are exactly the fields that have a kRules row, so a batch field always reaches
// EditValueField.
bool IsBatchField(int field) {
  switch (field) {
    case 0: case 2: case 3: case 5: case 6: case 7: case 8: case 9: case 10:
    case 19: case 20: case 21: case 22: return true;
    default: return false;
  }
}

// The answer to one question: typed, or the command-line value in batch mode.
struct Answers {
  // Set only when the command line carries a usable field and value, and cleared again when the
  // file holds several headers.
  bool batch = false;
  std::string batch_value;
};

// A typed line, bounded; false at end of input.
bool ReadAnswer(std::string& line) {
  // Prompts end without a newline, so stdout is flushed to show them before waiting for input.
  std::fflush(stdout);
  bool got = ReadLineInput(line);
  // Long answers are cut to 256 characters, while the return value still reports end of input.
  if (line.size() > 256) line.resize(256);
  return got;
}

// The leading number of a typed answer (no digits counts as 0).
double LeadingNumber(const std::string& s) { return ScanLeadingNumber(s).value_or(0.0); }

// The whole of a batch argument as a finite number, in plain decimals.
bool StrictNumber(const std::string& s, double* v) {
  const std::optional<double> n = ScanFiniteWord(s);
  if (n) *v = *n;
  return n.has_value();
}

// One row per numeric field. `current` shows the stored value. `batch_line` echoes the typed or
// batch value before it is checked. `result` shows the value read back after storing. lo, hi and
// integer feed ValueAccepted, and empty_keeps lets an empty typed answer leave the field
// unchanged.
struct FieldRule {
  int field;
  const char* current;   // printf with the field's value (and rh_zero/chanmask)
  const char* prompt;
  const char* batch_line;
  const char* result;
  const char* refusal;   // null: any finite value
  double lo, hi;         // accepted range (inclusive)
  bool integer;
  bool empty_keeps;
};

// Used as an open bound, so rows with -kAny..kAny pass the range test for any ordinary value.
constexpr double kAny = 1e300;
// The rows for fields 3 and 19 use formats with a second %hX that prints the companion value.
constexpr FieldRule kRules[] = {
    {0, "\nCurrent header tag = 0x%04hX\n", "ENTER the new header number (1 to 4) --->", "New header number = %hu\n",
     "new rh_tag = 0x%04hX\n", "Invalid value: header number must range from 1 to 4.", 1, 4, true, false},
    {2, "\nCurrent number of samples per scan = %hu\n",
     "ENTER new number of samples per scan (256, 512, or 1024) --->", "New number of samples per scan = %hu\n",
     "new rh_nsamp = %hu\n", "Invalid valid: number of samples must be 256, 512, or 1024.", 256, 1024, true, false},
    {3, "\nCurrent number of bits per data word = %hu  (rh_zero = 0x%04hX)\n",
     "ENTER new number of bits per data word (8 or 16) --->", "New number of bits per data word = %hu\n",
     "new rh_bits = %hu  (new rh_zero = 0x%04hX)\n", "Invalid value: number of bits per data word must be 8 or 16.",
     8, 16, true, false},
    {5, "\nCurrent number of scans per second = %f\n", "ENTER new number of scans per second (0.10 or 128.0) --->",
     "New number of scans per second = %f\n", "new rh_sps = %f\n",
     "Invalid value: number of scans per scan must range from 0.10 and 128.0.", 0.1, 128.0, false, false},
    {6, "\nCurrent number of scans per meter = %f\n", "ENTER new number of scans per meter (>= 0) --->",
     "New number of scans per meter = %f\n", "new rh_spm = %f\n",
     "Invalid value: number of scans per meter must be >= 0.", 0, kAny, false, true},
    {7, "\nCurrent number of meters per mark = %f\n", "ENTER new number of meters per mark (>= 0) --->",
     "New number of meters per mark = %f\n", "new rh_mpm = %f\n",
     "Invalid value: number of meters per mark must be >= 0.", 0, kAny, false, true},
    {8, "\nCurrent cursor position in nanoseconds = %f\n", "ENTER the new cursor position in nanoseconds --->",
     "The new cursor position in nanoseconds = %f\n", "new rh_position = %f\n", nullptr, -kAny, kAny, false, true},
    {9, "\nCurrent time range in nanoseconds = %f\n", "ENTER new time range in nanoseconds (0.01 to 10000.0) --->",
     "The new time range in nanoseconds = %f\n", "new rh_range = %f\n",
     "Invalid value: time range must range from 0.01 to 10000.0 ns.", 0.01, 10000.0, false, false},
    {10, "\nCurrent number of scans per pass = %hu\n", "ENTER new number of scans per pass (>= 1) --->",
     "The new number of scans per pass = %i\n", "new rh_npass = %hu\n",
     "Invalid value: number of scans per pass must >= 1.", 1, 65535, true, false},
    {19, "\nCurrent number of channels = %hu  (rh_chanmask = 0x%04hX).\n", "ENTER new number of channels (1 to 4) --->",
     "New number of channels = %hu\n", "new rh_nchan = %hu  (new rh_chanmask = 0x%04hX)\n",
     "Invalid value: number of channels must range from 1 to 4.", 1, 4, true, false},
    {20, "\nCurent average dielectric constant = %f\n", "ENTER new average dielectric constant (0.0 to 100.0) --->",
     "The new average dielectric constant = %f\n", "new rh_epsr = %f\n",
     "Invalid value: average dielectric constant must range from 0.0 to 100.0.", 0, 100, false, true},
    {21, "\nCurent top position in meters = %f\n", "ENTER new top position in meters --->",
     "the new top position in meters = %f\n", "new rh_top = %f\n", nullptr, -kAny, kAny, false, true},
    {22, "\nCurent depth range in meters = %f\n", "ENTER new depth range in meters --->",
     "The new depth range in meters = %f\n", "new rh_depth = %f\n", nullptr, -kAny, kAny, false, true},
};

// Linear search; null for fields without a row, which EditField then routes to the special
// dialogues or to ShowOnly.
const FieldRule* RuleOf(int field) {
  for (const FieldRule& r : kRules)
    if (r.field == field) return &r;
  return nullptr;
}

// The value a field shows, and its companion (rh_zero, rh_chanmask).
double FieldValue(int field, const DztHdr& h) {
  // Returns a double so one path serves both the unsigned short and the float fields; the default
  // case covers field 22.
  switch (field) {
    case 0: return h.rh_tag();
    case 2: return h.rh_nsamp();
    case 3: return h.rh_bits();
    case 5: return h.rh_sps();
    case 6: return h.rh_spm();
    case 7: return h.rh_mpm();
    case 8: return h.rh_position();
    case 9: return h.rh_range();
    case 10: return h.rh_npass();
    case 19: return h.rh_nchan();
    case 20: return h.rh_epsr();
    case 21: return h.rh_top();
    default: return h.rh_depth();
  }
}
// Second printf argument for integer rows: rh_zero for field 3 and rh_chanmask otherwise. Only the
// formats of fields 3 and 19 consume it, and extra printf arguments are ignored.
unsigned short Companion(int field, const DztHdr& h) {
  return field == 3 ? uint16_t(h.rh_zero()) : h.rh_chanmask();
}

void PrintWithValue(const FieldRule& r, const char* fmt, const DztHdr& h, double value) {
  if (fmt == nullptr) return;
  // A typed number of any size is shown as the 16-bit or int value it gives.
  const long long whole = std::fabs(value) < 1e15 ? static_cast<long long>(value) : 0;
  // Float rows print the double; field 10's batch line takes an int, so a typed -1 goes through
  // uint32_t and prints as -1.
  if (!r.integer)
    std::printf(fmt, value);
  else if (r.field == 10 && fmt == r.batch_line)
    std::printf(fmt, static_cast<int>(static_cast<uint32_t>(whole)));
  else
    std::printf(fmt, static_cast<unsigned short>(whole), Companion(r.field, h));
}

// State shared by every dialogue of one run and read by RunHeadedit to choose the save and the
// exit code.
struct Session {
  Answers answers;
  int chosen = 1;     // the header number being edited
  int num_hdrs = 1;   // headers the file holds
  // Set by any rejected value; in batch mode it prevents the save.
  bool refused = false;
  // Set when input ends; FieldLoop then stops, and an unsaved run ending this way returns
  // kNotSaved.
  bool input_ended = false;
};

bool ValueAccepted(const FieldRule& r, double v) {
  // Written in negated form so that a NaN also fails the range test.
  if (!(v >= r.lo && v <= r.hi)) return false;
  // Integer rows reject fractions, e.g. 2.5 for field 0.
  if (r.integer && v != std::floor(v)) return false;
  // A range alone is not enough here: 300 lies within 256..1024 but is refused.
  if (r.field == 2) return v == 256 || v == 512 || v == 1024;
  if (r.field == 3) return v == 8 || v == 16;
  return true;
}

void EditValueField(const FieldRule& r, Session& s, DztHdr& h) {
  double v = FieldValue(r.field, h);
  PrintWithValue(r, r.current, h, v);
  double value = 0;
  bool valid_text = true;
  if (s.answers.batch) {
    // Batch text that is not wholly a number leaves valid_text false, so the echo is skipped and
    // the refusal is printed.
    valid_text = StrictNumber(s.answers.batch_value, &value);
  } else {
    std::printf("%s", r.prompt);
    std::string line;
    // At end of input the line read so far is still processed, and the session is marked so that
    // the field loop stops.
    if (!ReadAnswer(line)) s.input_ended = true;
    TrimPrintable(line);
    // Only rows with empty_keeps treat an empty answer as "keep". For other rows an empty line
    // becomes 0 and usually fails the range, e.g. field 2.
    if (line.empty() && r.empty_keeps) return;
    value = LeadingNumber(line);
  }
  // The echo comes before the check, so the user sees the value that is being refused.
  if (valid_text) PrintWithValue(r, r.batch_line, h, value);
  if (!valid_text || !ValueAccepted(r, value)) {
    std::printf("%s\n", r.refusal != nullptr ? r.refusal : "Invalid value: not a number.");
    s.refused = true;
    return;
  }
  // Changes that would make the file one HEADEDIT (and the readers) refuse.
  if (r.field == 0 && int(value) != s.chosen) {
    std::printf("Invalid value: this is header %d; another header number would make the file unreadable.\n",
                s.chosen);
    s.refused = true;
    return;
  }
  // The channel count may not exceed the number of headers, so a single-header file accepts only
  // 1.
  if (r.field == 19 && int(value) > s.num_hdrs) {
    std::printf("Invalid value: the file holds only %d header(s); more channels would make it unreadable.\n",
                s.num_hdrs);
    s.refused = true;
    return;
  }
  SetDztHeaderField(r.field, value, &h);
  // The result line re-reads the field, so it shows what the header holds after SetDztHeaderField.
  PrintWithValue(r, r.result, h, FieldValue(r.field, h));
}

// Typed number at 1-based column `col` of an answer (0 past its end).
int NumberAtColumn(const std::string& s, size_t col) {
  // `col` is 1-based; with "01:08:1989", column 7 scans "1989". A column past the end yields 0.
  return col - 1 < s.size() ? ScanLeadingInt(std::string_view(s).substr(col - 1)).value_or(0) : 0;
}

void EditDate(int field, Session& s, DztHdr& h) {
  // Field 11 is the create date and field 12 the modification date; both are edited on the local
  // copy `d`.
  const bool create = field == 11;
  DztDateStruct d = create ? h.rh_create() : h.rh_modif();
  // A month of 0 marks a header with no date set.
  if (d.month == 0)
    std::printf(create ? "\nCurrent create date  = no date   time = no time"
                       : "\nCurrent modification date  = no date   time = no time");
  else
    std::printf(create ? "\nCurrent create date = %s %d, %d   time = %d:%02d:%02d\n"
                       : "\nCurrent modification date  = %s %d, %d   time = %d:%02d:%02d\n",
                MonthText(d.month), int(d.day), int(d.year + 1980), int(d.hour), int(d.min), int(d.sec2 * 2));
  std::printf("ENTER new date - month (01-12), day (01-31), year (mm:dd:yyyy) --->");
  std::string line;
  if (!ReadAnswer(line)) s.input_ended = true;
  // A short date answer changes nothing. Since `d` is a local copy, a later short time answer also
  // discards the new date.
  if (line.size() < 10) {
    std::printf("Invalid date entry (valid examples: 01:08:1989 or 10:13:1993).\n");
    return;
  }
  // Parts are clamped rather than refused: month 13 becomes 12, year 1975 becomes offset 0 (1980)
  // and year 2200 becomes 127 (2107).
  d.month = unsigned(std::clamp(NumberAtColumn(line, 1), 1, 12));
  d.day = unsigned(std::clamp(NumberAtColumn(line, 4), 1, 31));
  d.year = unsigned(std::clamp(NumberAtColumn(line, 7) - 1980, 0, 127));
  std::printf("ENTER new time - hr (00-23), min (00-59), sec (00-59) (hh:mm:ss) --->");
  if (!ReadAnswer(line)) s.input_ended = true;
  if (line.size() < 8) {
    std::printf("Invalid time entry (valid examples: 01:08:23 or 15:50:03).\n");
    return;
  }
  d.hour = unsigned(std::clamp(NumberAtColumn(line, 1), 0, 23));
  d.min = unsigned(std::clamp(NumberAtColumn(line, 4), 0, 59));
  // Seconds are stored halved: 59 becomes 29 and is shown as 58.
  d.sec2 = unsigned(std::clamp(NumberAtColumn(line, 7) / 2, 0, 29));
  if (create)
    h.set_rh_create(d);
  else
    h.set_rh_modif(d);
  // The date bytes changed, so the checksum is stored again.
  StoreChecksum(&h);
  std::printf(create ? "new create date = %s %d, %d   time = %d:%02d:%02d\n"
                     : "new modification date  = %s %d, %d   time = %d:%02d:%02d\n",
              MonthText(d.month), int(d.day), int(d.year + 1980), int(d.hour), int(d.min), int(d.sec2 * 2));
}

// Gives a fixed text when AntennaFrequency has no answer.
const char* FrequencyOr(const DztHdr& h) {
  const char* f = AntennaFrequency(h);
  return f != nullptr ? f : "unknown antenna type";
}

void EditAntenna(Session& s, DztHdr& h) {
  std::printf("\nCurrent antenna number = %s (%s)\n", AntennaName(h).c_str(), FrequencyOr(h));
  std::printf("ENTER new antenna number (name or 4-digit integer) --->");
  std::string line;
  if (!ReadAnswer(line)) s.input_ended = true;
  // An empty answer leaves the antenna name unchanged.
  if (line.empty()) return;
  uint8_t* name = h.data() + dzt_off::rh_antname;
  // The whole name area is cleared so that a shorter name leaves none of the old bytes behind.
  std::memset(name, 0, DZT_ANTNAME_BYTES);
  std::memcpy(name, line.data(), std::min<size_t>(line.size(), 13));
  // At most 13 typed bytes are copied. Byte 13 is then set to ')' when the ninth character is '(',
  // and otherwise to 0.
  name[13] = line.size() > 8 && line[8] == '(' ? ')' : 0;
  StoreChecksum(&h);
  std::printf("new rh_antname = %s (%s)", AntennaName(h).c_str(), FrequencyOr(h));
}

void EditName(Session& s, DztHdr& h) {
  std::printf("\nCurrent file name = %s\n", h.rh_name().c_str());
  std::printf("ENTER new file name (first 8 characters, no extension) --->");
  std::string line;
  if (!ReadAnswer(line)) s.input_ended = true;
  if (line.empty()) return;
  // Only the first 8 characters are kept.
  h.set_rh_name(std::string_view(line).substr(0, 8));
  StoreChecksum(&h);
  std::printf("new rh_name = %s\n", h.rh_name().c_str());
}

// kDone and any other value print nothing.
void RefuseBlockChange(BlockChange why) {
  if (why == BlockChange::kUnsoundLayout)
    std::printf("The range gain, text and history blocks of this header do not lie in order inside it; "
                "nothing changed.\n");
  else if (why == BlockChange::kTooLarge)
    std::printf("The new blocks would reach byte %zu of the header; nothing changed.\n", DZT_VARIABLE_END);
}

// Lists up to 8 break points, with sample positions spread evenly over the scan: nsamp 512 and 3
// points give step 255 and positions 0, 255, 510. Gains are read as floats 4 bytes apart, starting
// 2 bytes into the range gain block. An unsound layout shows no points.
void PrintGains(const char* size_line, const char* title, const char* row, const DztHdr& h) {
  HdrLayout l = DescribeLayout(h);
  unsigned n = l.sound ? l.gain_points : 0;
  std::printf(size_line, h.rh_nrgain());
  std::printf("%s", title);
  // Step is 0 with fewer than 2 points or no samples, which avoids a division by zero.
  unsigned step = n >= 2 && h.rh_nsamp() > 0 ? (h.rh_nsamp() - 1u) / (n - 1u) : 0;
  for (unsigned i = 0; i < std::min(n, 8u); ++i)
    std::printf(row, int(i * step), double(h.F32At(dzt_off::range_gain + 2 + 4 * i)));
}

void EditRangeGain(Session& s, DztHdr& h) {
  HdrLayout l = DescribeLayout(h);
  std::printf("\nCurrent number of range gain break points = %hu\n", uint16_t(l.sound ? l.gain_points : 0));
  PrintGains("Current size of range gain function = %hu\n", "Current range gains in db: scan sample     db\n",
             "                              %3d       %7.3f\n", h);
  std::printf("ENTER new number of range gain break points (2 to 8) --->");
  std::string line;
  if (!ReadAnswer(line)) s.input_ended = true;
  double count = LeadingNumber(line);
  // Written in negated form so that NaN is refused; fractional counts are truncated afterwards, so
  // 3.7 means 3.
  if (!(count >= 2 && count <= 8)) {
    std::printf("Invalid value: number of range gain break puts must range from 2 to 8.\n");
    return;
  }
  unsigned n = unsigned(count);
  std::vector<float> gains(n, 0.0f);
  // An empty answer or end of input stops early, and the remaining gains stay 0 but are still
  // applied.
  for (unsigned i = 0; i < n && !s.input_ended; ++i) {
    std::printf("ENTER a floating point number for the RG in db --->");
    if (!ReadAnswer(line)) s.input_ended = true;
    if (line.empty()) break;
    gains[i] = float(LeadingNumber(line));
  }
  // On refusal SetRangeGain's result is reported and the dialogue ends without printing new gains.
  BlockChange why = SetRangeGain(n, gains.data(), &h);
  if (why != BlockChange::kDone) return RefuseBlockChange(why);
  PrintGains("New size of range gain function = %hu\n", "New range gains in db: scan sample     db\n",
             "                          %3d       %7.3f\n", h);
}

// Empty when the text offset is 0 or lies outside the header; strnlen keeps the read inside the
// header.
std::string TextOf(const DztHdr& h) {
  unsigned at = h.rh_text();
  if (at == 0 || at >= DZT_HDR_BYTES) return "";
  const char* p = reinterpret_cast<const char*>(h.data() + at);
  return std::string(p, strnlen(p, DZT_HDR_BYTES - at));
}

void EditText(Session& s, DztHdr& h) {
  std::printf("Current text field is:\n%s\n", TextOf(h).c_str());
  std::printf("ENTER number of lines for new text (1 to 5) --->");
  std::string line;
  if (!ReadAnswer(line)) s.input_ended = true;
  double count = LeadingNumber(line);
  if (!(count >= 1 && count <= 5)) {
    std::printf("Invalid value: number of text lines must range from 1 to 5.\n");
    return;
  }
  std::string text;
  // Lines are cut to 75 characters and joined with CRLF, with none after the last, so "ab" and
  // "cd" become "ab\r\ncd".
  for (int i = 1; i <= int(count); ++i) {
    std::printf("ENTER text for line %d (up to 75 characters)\n", i);
    if (!ReadAnswer(line)) s.input_ended = true;
    text += line.substr(0, 75);
    if (i < int(count)) text += "\r\n";
  }
  BlockChange why = SetText(text, &h);
  if (why != BlockChange::kDone) return RefuseBlockChange(why);
  std::printf("new text field is:\n%s\n", TextOf(h).c_str());
}

// A field that can only be viewed; when present, value_line prints the 16-bit value at `offset`.
struct ShownField {
  int field;
  const char* message;
  const char* value_line;  // null: no value shown
  size_t offset;           // of the 16-bit value shown
};
constexpr ShownField kShown[] = {
    {1, "rh_data (offset to data) is a non-editable field.", "\tcurrent rh_data = %hu\n", dzt_off::rh_data},
    {4, "rh_zero (mid-point of data) is a non-editable field (is set by rh_bits).", "\tcurrent rh_zero = 0x%04hX\n",
     true},
    {13, "rh_rgain (offset to range gain function) is a non-editable field.", "\tcurrent rh_rgain = %hu\n", dzt_off::rh_rgain},
    {14, "rh_nrgain (size of range gain function) is a non-editable field.", "\tcurrent rh_nrgain = %hu\n", dzt_off::rh_nrgain},
    {15, "rh_text (offset to text) is a non-editable field.", "\tcurrent rh_text = %hu\n", dzt_off::rh_text},
    {16, "rh_ntext (size of text) is a non-editable field.", "\tcurrent rh_ntext = %hu\n", dzt_off::rh_ntext},
    {17, "rh_proc (offset to processing history) is a non-editable field.", "\tcurrent rh_proc = %hu\n", dzt_off::rh_proc},
    {18, "rh_nproc (size of processing history) is a non-editable field.", "\tcurrent rh_nproc = %hu\n", dzt_off::rh_nproc},
    {23, "rh_reserved[32] is a non-editable field.", nullptr, 0},
    {25, "rh_chanmask (active channels mask) is a non-editable field.", "\tcurrent rh_chanmask = 0x%04hX\n", dzt_off::rh_chanmask},
    {27, "rh_chksum (checksum for header) is a non-editable field.", nullptr, 0},
};

// Field 31 shows the decoded processing history. A field with no entry in kShown prints nothing.
void ShowOnly(int field, const DztHdr& h) {
  if (field == 31) {
    std::printf("The processing history is a non-editable field at this time.\n");
    std::printf("Current processing history is:\n%s\n", DecodeProcHist(h).c_str());
    return;
  }
  for (const ShownField& f : kShown) {
    if (f.field != field) continue;
    std::printf("%s\n", f.message);
    if (f.value_line != nullptr) std::printf(f.value_line, h.U16At(f.offset));
  }
}

// The kRules table is tried first, then the special dialogues; fields 28 and 29 both open the
// range gain dialogue.
void EditField(int field, Session& s, DztHdr& h) {
  if (const FieldRule* r = RuleOf(field)) return EditValueField(*r, s, h);
  switch (field) {
    case 11: case 12: return EditDate(field, s, h);
    case 24: return EditAntenna(s, h);
    case 26: return EditName(s, h);
    case 28: case 29: return EditRangeGain(s, h);
    case 30: return EditText(s, h);
    default: return ShowOnly(field, h);
  }
}

void PrintHelp() {
  for (const char* line :
       {"field  field_type           field_name      field_description",
        "  0    unsigned short       rh_tag;         select 0 to 3, the header number",
        "  2    unsigned short       rh_nsamp;       samples per scan",
        "  3    unsigned short       rh_bits;        bits per data word",
        "  5    float                rh_sps;         scans per second",
        "  6    float                rh_spm;         scans per meter",
        "  7    float                rh_mpm;         meters per mark",
        "  8    float                rh_position;    position (ns)",
        "  9    float                rh_range;       range (ns)",
        " 10    unsigned short       rh_npass;       scans per pass for 2D files",
        " 11    struct DztDateStruct rh_create;      date/time created",
        " 12    struct DztDateStruct rh_modif;       date/time modified",
        " 19    unsigned short       rh_nchan;       number of channels",
        " 20    float                rh_epsr;        average dielectric constant",
        " 21    float                rh_top;         top position in meters",
        " 22    float                rh_depth;       range in meters",
        " 24    char                 rh_antname[14]; antenna number or name",
        " 26    char                 rh_name[12];    the file name",
        " 28    unsigned short       num_rg_breaks   number of range gain break points",
        " 29    float *              rg_values[]     the range gain values in db",
        " 30    char *               text            comments",
        " 31    char *               proc_hist       coded processing history"})
    std::printf("%s\n", line);
  std::printf("Other fields can not be modified (only viewed).\n\n");
}

void FieldLoop(Session& s, DztHdr& h) {
  for (;;) {
    std::printf("\nEnter a number from 0 to %d (\"h\" = help;  \"d\" = done) ===> ", kLastField);
    std::string line;
    // "d" is echoed at end of input so the transcript reads as if the user finished.
    if (s.input_ended || !ReadAnswer(line)) {
      std::printf("d\n");
      return;
    }
    // Help is checked before done, so a line containing both letters shows help.
    if (line.find_first_of("Hh") != std::string::npos) {
      PrintHelp();
      continue;
    }
    if (line.find_first_of("Dd") != std::string::npos) return;
    TrimPrintable(line);
    if (line.empty()) continue;
    const int64_t field = ScanLeadingInteger(line).value_or(0);
    // Numbers outside 0..kLastField are ignored, and the prompt returns.
    if (field < 0 || field > kLastField) continue;
    EditField(int(field), s, h);
  }
}

// A file that is not there is said as before; any other file that cannot
// be edited in place (a folder, a FIFO, a device, a file that may not be
// written, a read-only file system) is named on one line with the reason.
void PrintOpenFailure(const char* name, int err) {
  // A missing file or path keeps the plain not-found message.
  if (err == ENOENT || err == ENOTDIR)
    std::printf("Unable to open input file %s\nFile or path name not found.\n", name);
  else
    std::printf("Unable to open input file %s: %s.\n", name, WhyNotWritable(name, err).c_str());
}

// True when the header `chosen` of the file `name` still holds the bytes of
// `as_read` (read again through a stream of its own, so that nothing the
// first stream buffered stands for it).
bool HeaderStillAsRead(const char* name, int chosen, const DztHdr& as_read) {
  // Fails when the file cannot be reopened, its headers no longer parse, it now holds fewer
  // headers, or any header byte differs.
  FileHandle again(OpenFile(name, "rb"));
  DztHdr now[kMaxHdrs];
  int num_hdrs = 0;
  int64_t num_traces = 0;
  return again && GetDztHdrs(&num_hdrs, &num_traces, now, again.get()) == 0 && num_hdrs >= chosen &&
         std::memcmp(now[chosen - 1].data(), as_read.data(), DZT_HDR_BYTES) == 0;
}

}  // namespace

int RunHeadedit(int argc, char** argv) {
  // When AnswerUsageWords yields a status, the run ends with it.
  if (const auto end = AnswerUsageWords(argc, argv, PrintUsage, kUsage)) return *end;
  if (argc < 2) {
    PrintUsage();
    return kUsage;
  }
  const char* name = argv[1];
  Session s;
  int batch_field = -1;
  // Only exactly four arguments can start batch mode. A field that is not a whole batch field
  // silently leaves the run interactive.
  if (argc == 4) {
    double f = 0;
    if (StrictNumber(argv[2], &f) && f == std::floor(f) && IsBatchField(int(f)) && f >= 0 && f <= kLastField) {
      batch_field = int(f);
      s.answers.batch = true;
      s.answers.batch_value = argv[3];
    }
  }
  // The header is read, changed and written back under the lock of its
  // file's folder, which every run of the suite takes to change files
  // there, so that no run writes a stale copy of the header over another
  // run's change.  A batch run holds it from the read to the save; a
  // dialogue, which waits for its user, takes it only to save, and first
  // reads the header again: one changed meanwhile is not written over.
  std::optional<FolderLocks> lock;
  // Batch runs take the lock before opening, so it spans the read through the save.
  if (s.answers.batch) LockFolderOf(name, lock.emplace());
  // errno is cleared so that the reported reason comes from this open.
  errno = 0;
  FileHandle file(OpenFile(name, "r+b"));
  if (!file) {
    PrintOpenFailure(name, errno);
    return kNoOpen;
  }
  DztHdr hdrs[kMaxHdrs];
  int num_hdrs = 0;
  int64_t num_traces = 0;
  int status = GetDztHdrs(&num_hdrs, &num_traces, hdrs, file.get());
  if (status != 0) {
    std::printf("\n%s\n", MsgText(GetDztHdrsMsg, status));
    return kBadHeaders;
  }
  s.num_hdrs = num_hdrs;
  // With several headers, batch mode is dropped and the lock is released, because the user must
  // choose by key; with 3 headers only '1' to '3' are accepted.
  if (num_hdrs > 1) {
    s.answers.batch = false;
    lock.reset();
    std::printf("\n\nSelect SIR-10A header to use.");
    for (;;) {
      std::printf("\r                                       \rEnter a number from 1 to %d --->", num_hdrs);
      std::fflush(stdout);
      int key = ReadKey();
      if (key == KEY_END_OF_INPUT) {
        std::printf("\nNo header chosen (end of input).\n");
        Banner("   Changes NOT saved to disk.   ");
        return kNotSaved;
      }
      if (key >= '1' && key < '1' + num_hdrs) {
        std::printf("%c", key);
        s.chosen = key - '0';
        break;
      }
    }
    std::printf("\n\n");
  }
  DztHdr& hdr = hdrs[s.chosen - 1];
  // Copied before the modification stamp, so the comparison before saving is against the header as
  // it was on disk.
  const DztHdr as_read = hdr;
  if (!s.answers.batch) {
    int ps = PrintOneDztHeader(int(DZT_HDR_BYTES), num_traces, "stdout", name, hdr);
    if (ps != 0) {
      std::printf("\n%s\n", MsgText(PrintOneDztHeaderMsg, ps));
      return kNoDisplay;
    }
  }
  // The modification stamp is set before any edit, so a saved header carries this run's time
  // unless field 12 is edited afterwards. The year is clamped to 1980..2107.
  LocalTime now = CurrentLocalTime();
  DztDateStruct stamp;
  stamp.sec2 = unsigned(now.second / 2), stamp.min = unsigned(now.minute), stamp.hour = unsigned(now.hour);
  stamp.day = unsigned(now.day), stamp.month = unsigned(now.month);
  stamp.year = unsigned(std::clamp(now.year - 1980, 0, 127));
  hdr.set_rh_modif(stamp);
  StoreChecksum(&hdr);

  bool save = false;
  if (s.answers.batch) {
    EditField(batch_field, s, hdr);
    // A batch run saves unless its value was refused, including text that is not a number.
    save = !s.refused;
  } else {
    FieldLoop(s, hdr);
    // Pending keys are dropped so that typed-ahead input cannot answer the save prompt.
    DiscardKeys();
    std::printf("\nPress \"S\" to save file header changes to disk, any other key quit ...");
    std::fflush(stdout);
    int key = ReadKey();
    std::printf("\n");
    if (key == KEY_END_OF_INPUT) s.input_ended = true;
    save = key == 'S' || key == 's';
  }
  if (!save) {
    Banner("   Changes NOT saved to disk.   ");
    // Not saving after a batch refusal or at end of input returns kNotSaved; a user who simply
    // declines gets kDone.
    return s.refused && s.answers.batch ? kNotSaved : s.input_ended ? kNotSaved : kDone;
  }
  // Interactive runs lock only now, and refuse to save if the header on disk changed since it was
  // read.
  if (!lock) {
    LockFolderOf(name, lock.emplace());
    if (!HeaderStillAsRead(name, s.chosen, as_read)) {
      std::printf("ERROR: the header of %s was changed by another run while it was edited.  Changes not saved "
                  "to disk.\n",
                  name);
      Banner("   Changes NOT saved to disk.   ");
      return kNotSaved;
    }
  }
  bool unconfirmed = false;
  // Header k starts at (k-1)·DZT_HDR_BYTES, so header 2 starts at DZT_HDR_BYTES; the offset is
  // computed in 64 bits.
  if (!RewriteFileBytes(file.get(), int64_t(s.chosen - 1) * int64_t(DZT_HDR_BYTES), hdr.data(), DZT_HDR_BYTES,
                        &unconfirmed)) {
    // `unconfirmed` separates bytes that were written but not synced from a failed write.
    if (unconfirmed) {
      std::printf("ERROR: the header was written and read back, but the disk did not confirm it (fsync failed).\n");
      Banner("   Changes written, NOT confirmed on disk.   ");
      return kNotSaved;
    }
    std::printf("ERROR: short count returned by fwrite().  Changes not saved to disk.\n");
    Banner("   Changes NOT saved to disk.   ");
    return kNotSaved;
  }
  // Closing can still fail on buffered data, and that failure is reported as not saved.
  if (!file.Close()) {
    std::printf("ERROR: short count returned by fwrite().  Changes not saved to disk.\n");
    return kNotSaved;
  }
  Banner("   Changes to " + std::string(name) + " header saved to disk.   ");
  return kDone;
}

}  // namespace headedit
