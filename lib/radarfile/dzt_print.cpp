// The readable listing of a DZT header and the decoder of the coded
// processing history that the radar unit's software leaves in it.  Every
// offset and size read from the header is kept inside its 1024 bytes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "dzt_io.h"
#include "hdr_print.h"
#include "text_scan.h"

// ---------------------------------------------------------------- history decoder
namespace {

enum class EntryKind { kEnd, kNF, kTC, kN, kSilent };

struct HistEntry {
  EntryKind kind;
  const char* format;
};

// Entry layouts and texts by code.  kNF and kTC entries are 6 bytes (code,
// signed N, float); kN are 2 bytes (code, signed N); kSilent are 6 bytes
// without text; kEnd ends the history.
HistEntry HistEntryFor(unsigned code) {
  // Any code not listed, 0 among them, ends the history; 21 and 22 are skipped without text, and
  // 23 and 52 share one text.
  switch (code) {
    case 1: return {EntryKind::kNF, "\tVert. IIR low pass  N=%d F=%g\n"};
    case 2: return {EntryKind::kNF, "\tVert. IIR high pass N=%d F=%g\n"};
    case 3: return {EntryKind::kTC, "\tVert. low pass  TC=%g\n"};
    case 4: return {EntryKind::kTC, "\tVert. high pass TC=%g\n"};
    case 5: return {EntryKind::kN, "\tVert. boxcar low pass    N=%d\n"};
    case 6: return {EntryKind::kN, "\tVert. boxcar high pass   N=%d\n"};
    case 7: return {EntryKind::kN, "\tVert. triangle low pass  N=%d\n"};
    case 8: return {EntryKind::kN, "\tVert. triangle high pass N=%d\n"};
    case 9: return {EntryKind::kNF, "\tVert. FIR low pass  N=%d F=%g\n"};
    case 10: return {EntryKind::kNF, "\tVert. FIR high pass N=%d F=%g\n"};
    case 11: return {EntryKind::kNF, "\tHoriz. IIR low pass  N=%d F=%g\n"};
    case 12: return {EntryKind::kNF, "\tHoriz. IIR high pass N=%d F=%g\n"};
    case 13: return {EntryKind::kTC, "\tHoriz. IIR stacking TC=%g\n"};
    case 14: return {EntryKind::kTC, "\tHoriz. IIR background removal TC=%g\n"};
    case 15: return {EntryKind::kN, "\tHoriz. boxcar stacking   N=%d\n"};
    case 16: return {EntryKind::kN, "\tHoriz. boxcar background removal N=%d\n"};
    case 17: return {EntryKind::kN, "\tHoriz. triangle stacking N=%d\n"};
    case 18: return {EntryKind::kN, "\tHoriz. triangle background removal N=%d\n"};
    case 19: return {EntryKind::kNF, "\tHoriz. FIR low pass  N=%d F=%g\n"};
    case 20: return {EntryKind::kNF, "\tHoriz. FIR high pass N=%d F=%g\n"};
    case 21:
    case 22: return {EntryKind::kSilent, nullptr};
    case 23:
    case 52: return {EntryKind::kN, "\tStatic stacking N=%d\n"};
    default: return {EntryKind::kEnd, nullptr};
  }
}

}  // namespace

std::string& DecodeProcHist(unsigned max_len, std::string& text, int size, const uint8_t* coded) {
  text.clear();
  // The text is cleared first, so null or empty input gives an empty string.
  if (coded == nullptr || size <= 0) return text;
  int off = 0;
  while (off < size) {
    HistEntry e = HistEntryFor(coded[off]);
    if (e.kind == EntryKind::kEnd) break;
    // kTC and kSilent entries also take 6 bytes, so the next code is found past their float.
    int entry_bytes = e.kind == EntryKind::kN ? 2 : 6;
    if (off + entry_bytes > size) break;  // a cut entry ends the history
    // The count byte is signed, so 0xFF reads as -1; it is read for every kind but printed only by
    // kNF and kN.
    int n = int(int8_t(coded[off + 1]));
    char line[96] = "";
    switch (e.kind) {
      case EntryKind::kNF:
        // The float is little-endian in bytes 2 to 5 of the entry.
        std::snprintf(line, sizeof line, e.format, n, double(GetLeF32(coded + off + 2)));
        break;
      case EntryKind::kTC:
        std::snprintf(line, sizeof line, e.format, double(GetLeF32(coded + off + 2)));
        break;
      case EntryKind::kN:
        std::snprintf(line, sizeof line, e.format, n);
        break;
      default:
        break;
    }
    // A kSilent entry appends the empty line and so adds nothing.
    text += line;
    off += entry_bytes;
    // Decoding stops once the text's length plus the last line's length passes max_len; that last
    // line stays in the text.
    if (text.size() + std::strlen(line) > max_len) break;
  }
  return text;
}

// ---------------------------------------------------------------- listing
const char* const PrintOneDztHeaderMsg[2] = {
    "PrintOneDztHeader(): No errors.",
    "PrintOneDztHeader(): ERROR: Unable to assign/open output stream.",
};

namespace {

// Console only: waits for a key after a block of lines.
void PauseListing(const HdrPrintDest& out) {
  // Output to a file runs straight through, without pauses.
  if (!out.ToConsole()) return;
  std::fputs("Press a key to continue ...", out.stream);
  std::fflush(out.stream);
  WaitKeyIsEsc();
  std::printf("\n");
}

// Models are searched in this order, and the first code found in the antenna name wins, so the
// order decides which model a name that contains two codes maps to.
constexpr DztAntennaModel kAntennaModels[] = {
    {"0000", "unknown"},     {"3112", "80 MHz"},   {"3224", "15/45/80 MHz"}, {"3207", "100 MHz"},
    {"3020", "120 MHz"},     {"3110", "120 MHz"},  {"3105", "300 MHz"},      {"3205", "300 MHz"},
    {"3102", "500 MHz"},     {"3101", "900 MHz"},  {"3100", "1000 MHz"},     {"4208", "1 GHz"},
    {"4205", "2.5 GHz"},     {"5103", "400 MHz"},  {"5106", "200 MHz"},
};

// nullptr for unlisted codes lets the listing print the raw code.
const char* DtypeText(uint8_t dtype) {
  switch (dtype) {
    case DZT_DTYPE_U8: return "unsigned 8-bit int";
    case DZT_DTYPE_S8: return "signed 8-bit int";
    case DZT_DTYPE_U16: return "unsigned 16-bit int";
    case DZT_DTYPE_S16: return "signed 16-bit int";
    case DZT_DTYPE_S32: return "signed 32-bit int";
    case DZT_DTYPE_U32: return "unsigned 32-bit int";
    case DZT_DTYPE_F32: return "32-bit float";
    case DZT_DTYPE_F64: return "64-bit float (HALVERN)";
    default: return nullptr;
  }
}

void PrintDate(HdrPrintDest& out, const char* label, const DztDateStruct& d) {
  out.Printf("%s= %s\n", label, DztDateText(d).c_str());
}

// The block: its point count, then as many points as it holds whole.
void PrintRangeGain(HdrPrintDest& out, const DztHdr& hdr, std::span<const uint8_t> block) {
  if (block.size() < 2) return;
  int16_t count = int16_t(GetLeU16(block.data()));
  out.Printf("number of rg breaks  = %hd\n", count);
  out.Printf("range gain: scan sample     db\n");
  // Points are 4-byte floats after the 2-byte count; the lesser of the stated count and what fits
  // is printed, so a count past the block's end is cut short, and a negative count prints nothing.
  int fit = int((block.size() - 2) / 4);
  int n = count < fit ? count : fit;
  // One point has no spacing to divide by: it sits at sample 0.
  int step = count > 1 ? (int(hdr.rh_nsamp()) - 1) / (count - 1) : 0;
  for (int k = 0; k < n; ++k)
    out.Printf("               %3d       %7.3f\n", k * step, double(GetLeF32(&block[2 + 4 * size_t(k)])));
}

}  // namespace

int PrintOneDztHeader(int header_bytes, int num_traces, const char* out_name, const char* data_name,
                      const DztHdr& hdr, std::span<const uint8_t> gain_beyond) {
  // Status 1, the second message, covers both a missing output name and an output that cannot be
  // opened.
  if (out_name == nullptr) return 1;
  HdrPrintDest out(out_name);
  if (out.file_failed) return 1;

  out.Printf("SIR-10A header for file %s:\n", data_name != nullptr ? data_name : "");
  out.Printf("number of headers    = %d\n", int(hdr.rh_nchan()));
  out.Printf("file header size     = %d\n", header_bytes);
  // A trace count of 0 or less leaves its line out.
  if (num_traces > 0) out.Printf("number of GPR traces = %d\n", num_traces);
  out.Printf("SIR-10A header ID    = 0x%04x\n", unsigned(hdr.rh_tag()));
  out.Printf("offset to data       = %hd\n", int16_t(hdr.rh_data()));
  out.Printf("samples per scan     = %hu\n", hdr.rh_nsamp());
  out.Printf("bits per data word   = %hu\n", hdr.rh_bits());
  // The offset is also shown as its unsigned 16-bit pattern, so -32768 appears as 0x8000.
  out.Printf("binary offset        = %hd (0x%04X)\n", hdr.rh_zero(), unsigned(uint16_t(hdr.rh_zero())));
  out.Printf("scans per second     = %f\n", double(hdr.rh_sps()));
  out.Printf("scans per meter      = %f\n", double(hdr.rh_spm()));
  out.Printf("meters per mark      = %f\n", double(hdr.rh_mpm()));
  out.Printf("position (ns)        = %f\n", double(hdr.rh_position()));
  out.Printf("range (ns)           = %f\n", double(hdr.rh_range()));
  out.Printf("scans per pass       = %hu\n", hdr.rh_npass());
  PrintDate(out, "create date          ", hdr.rh_create());
  PrintDate(out, "modification date    ", hdr.rh_modif());
  out.Printf("offset to range gain = %hu\n", hdr.rh_rgain());
  out.Printf("size of range gain   = %hu\n", hdr.rh_nrgain());
  out.Printf("offset to text       = %hu\n", hdr.rh_text());
  out.Printf("size of text         = %hu\n", hdr.rh_ntext());
  out.Printf("offset to proc.hist. = %hu\n", hdr.rh_proc());
  out.Printf("size of proc.hist.   = %hu\n", hdr.rh_nproc());
  PauseListing(out);

  out.Printf("number of channels   = %hu\n", hdr.rh_nchan());
  out.Printf("ave. diel. constant  = %f\n", double(hdr.rh_epsr()));
  out.Printf("top pos. in meters   = %f\n", double(hdr.rh_top()));
  out.Printf("range in meters      = %f\n", double(hdr.rh_depth()));
  out.Printf("reserved             = %s\n",
             DztHeaderString(hdr, dzt_off::rh_reserved, DZT_RESERVED_BYTES).c_str());
  // The type line appears when a type code is set or the samples are 8-bit; unlisted codes are
  // printed raw.
  if (hdr.rh_dtype() != 0 || hdr.rh_bits() == 8) {
    const char* type = DtypeText(hdr.rh_dtype());
    if (type != nullptr)
      out.Printf("data element type    = %s\n", type);
    else
      out.Printf("data element type    = unknown (0x%02X)\n", unsigned(hdr.rh_dtype()));
  }
  std::string antname = hdr.rh_antname();
  out.Printf("antenna name         = %s", antname.c_str());
  if (const char* freq = DztAntennaFrequencyText(antname)) out.Printf(" (%s)", freq);
  out.Printf("\n");
  out.Printf("active channels mask = 0x%04X\n", unsigned(hdr.rh_chanmask()));
  out.Printf("this file name       = %s\n", hdr.rh_name().c_str());
  // A stored checksum of 0 is not compared with the calculated one.
  if (hdr.rh_chksum() != 0) {
    uint16_t calc = DztHdrChecksum(hdr);
    out.Printf("checksum for header  = %hu (0x%04X)\n", hdr.rh_chksum(), unsigned(hdr.rh_chksum()));
    out.Printf("calculated checksum  = %hu (0x%04X) [header %s corrupted]\n", calc, unsigned(calc),
               calc == hdr.rh_chksum() ? "is not" : "is");
  }
  if (hdr.rh_rgain() != 0 && hdr.rh_nrgain() != 0) {
    // A block inside the header runs at most to its end.
    const size_t at = hdr.rh_rgain();
    // An offset inside the header reads up to the header's end; an offset at or past 1024 uses
    // `gain_beyond`, the bytes the caller passes for what lies beyond the header.
    if (at < DZT_HDR_BYTES)
      PrintRangeGain(out, hdr, std::span<const uint8_t>(hdr.data() + at, DZT_HDR_BYTES - at));
    else
      PrintRangeGain(out, hdr, gain_beyond);
  }
  PauseListing(out);

  if (hdr.rh_text() == 0)
    out.Printf("no comments\n");
  else
    out.Printf("comments =\n%s\n", DztHeaderString(hdr, hdr.rh_text(), DZT_HDR_BYTES).c_str());
  if (hdr.rh_nproc() == 0) {
    out.Printf("no processing history\n");
  } else {
    int size = 0;
    // The history is clipped to the header's end; an offset past it gives size 0, so nothing is
    // decoded and the listing prints none.
    if (hdr.rh_proc() < DZT_HDR_BYTES) {
      size_t room = DZT_HDR_BYTES - hdr.rh_proc();
      size = int(hdr.rh_nproc() < room ? hdr.rh_nproc() : room);
    }
    std::string text;
    DecodeProcHist(1024, text, size, hdr.data() + (size > 0 ? hdr.rh_proc() : 0));
    out.Printf("Processing History:\n");
    if (text.empty())
      out.Printf("\tnone\n\n");
    else
      out.Printf("%s\n", text.c_str());
  }
  return 0;
}

std::span<const DztAntennaModel> DztAntennaModels() { return kAntennaModels; }

// A plain substring search, so the code may appear anywhere in the name.
const char* DztAntennaFrequencyText(std::string_view antname) {
  for (const auto& m : kAntennaModels)
    if (antname.find(m.code) != std::string_view::npos) return m.frequency;
  return nullptr;
}

std::string DztDateText(const DztDateStruct& date, const DztDateTextOptions& options) {
  static const char* const kMonths[] = {"no date", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul",     "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Month 0 prints "no date" alone only when the options ask for it; otherwise the full date is
  // formatted with that word as the month.
  if (date.month == 0 && options.month_zero_alone) return kMonths[0];
  // The year field is counted from 1980 and seconds are stored in two-second units, so sec2 15
  // prints 30 seconds; months above 12 print "error".
  return FormatText(options.two_digit_hour ? "%s %d, %d (%02d:%02d:%02d)" : "%s %d, %d (%d:%02d:%02d)",
                    date.month <= 12 ? kMonths[date.month] : "error", int(date.day), int(date.year + 1980),
                    int(date.hour), int(date.min), int(date.sec2 * 2));
}

std::string DztHeaderString(const DztHdr& hdr, size_t off, size_t width) {
  if (off >= DZT_HDR_BYTES) return {};
  // The width is cut at the header's end, and the string stops at the first NUL within it.
  if (width > DZT_HDR_BYTES - off) width = DZT_HDR_BYTES - off;
  const uint8_t* p = hdr.data() + off;
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

namespace {

// The frequency of the first model of the table whose code the name
// contains, as the header listing finds the model; 0 for none or "unknown".
int ModelFrequencyMHz(std::string_view antname) {
  const char* text = DztAntennaFrequencyText(antname);
  if (text == nullptr) return 0;
  size_t used = 0;
  const std::optional<double> number = ScanLeadingNumber(text, &used);
  if (!number) return 0;  // "unknown"
  double value = *number;
  // A GHz after the number scales it to MHz, and rounding follows: a leading 2.5 with GHz gives
  // 2500.
  if (std::strstr(text + used, "GHz") != nullptr) value *= 1000.0;
  return int(value + 0.5);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

int AntennaNameFrequencyMHz(std::string_view antname) {
  // Every three-letter unit MHZ or GHZ, in any letter case, is tried from left to right; the first
  // one with a usable number before it wins.
  for (size_t at = 0; at + 3 <= antname.size(); ++at) {
    const char unit = Upper(antname[at]);
    if ((unit != 'M' && unit != 'G') || Upper(antname[at + 1]) != 'H' || Upper(antname[at + 2]) != 'Z') continue;
    // The number before the unit, blanks between allowed: whole digits,
    // with a fraction only after a digit (".400MHz" states 400).
    size_t end = at;
    while (end > 0 && antname[end - 1] == ' ') --end;
    size_t begin = end;
    while (begin > 0 && IsDigit(antname[begin - 1])) --begin;
    if (begin == end) continue;
    // A fraction is taken only after a digit: "2.5GHz" reads 2.5, while ".400MHz" reads 400.
    if (begin >= 2 && antname[begin - 1] == '.' && IsDigit(antname[begin - 2])) {
      --begin;
      while (begin > 0 && IsDigit(antname[begin - 1])) --begin;
    }
    double value = 0.0;
    const char* first = antname.data() + begin;
    if (std::from_chars(first, antname.data() + end, value).ec != std::errc()) continue;
    if (unit == 'G') value *= 1000.0;
    // Values outside 0.5 to under a million MHz are passed over and the search goes on, so
    // "0.2MHz" gives nothing from that unit.
    if (value >= 0.5 && value < 1.0e6) return int(value + 0.5);
  }
  return 0;
}

int DztAntennaFrequencyMHz(const std::string& antname) {
  const int model = ModelFrequencyMHz(antname);
  // The table comes first, so a name holding a model code takes the table's frequency even when
  // the name states another.
  return model > 0 ? model : AntennaNameFrequencyMHz(antname);
}

const char* DztAntennaModelOfFrequency(int mhz) {
  if (mhz <= 0) return nullptr;
  for (const DztAntennaModel& m : kAntennaModels)
    if (ModelFrequencyMHz(m.code) == mhz) return m.code;
  return nullptr;
}

int DztTimezeroSample(double rh_position, double rh_range, int rh_nsamp) {
  if (rh_range <= 0.0 || rh_nsamp <= 0) return 0;
  // Time zero is the sample at which the position offset has been used up: position -5, range 50
  // and 501 samples give sample 50.
  double t = -rh_position / rh_range * (rh_nsamp - 1);
  // NaN, infinite and out-of-int values give sample 0.
  if (!(t > double(INT_MIN) && t < double(INT_MAX))) return 0;
  // The header holds position and range as 32-bit floats: a whole sample
  // written there comes back a few parts in ten million off it (3 as
  // 2.9999999), which truncation would turn into the sample before.
  const double whole = std::round(t);
  // The tolerance grows with the sample, 1e-6 times the larger of 1 and |t|; outside it the value
  // is truncated toward zero, so 2.6 gives 2.
  if (std::fabs(t - whole) <= 1e-6 * std::max(1.0, std::fabs(t))) return int(whole);
  return int(t);
}
