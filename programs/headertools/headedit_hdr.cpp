// HEADEDIT's header access: reading and checking the headers, the listing,
// the history decoder and the setters that move the variable blocks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "headedit.h"
#include "platform.h"

namespace headedit {

// Indexed by status. Status 1 is this function's own null check; the rest are the status values
// that ReadDztHeaderBlock returns.
const char* const GetDztHdrsMsg[8] = {
    "GetDztHdrs(): No errors.",
    "GetDztHdrs() ERROR: Function argument list contains a NULL pointer.",
    "GetDztHdrs() ERROR: Unable to get header 1 from (DZT) data file.",
    "GetDztHdrs() ERROR: Unable to header 2, 3, or 4 from (DZT) data file.",
    "GetDztHdrs() ERROR: Header ID is incorrect (not 0x0xFF).",
    "GetDztHdrs() ERROR: Possible header corruption -- checksum is wrong.",
    "GetDztHdrs() ERROR: File has 512-byte headers; only 1024-byte headers can be edited in place.",
    "GetDztHdrs() ERROR: Header block does not end in zeros (not a SIR-10A header)."};

// Indexed by the 0 or 1 that PrintOneDztHeader returns.
const char* const PrintOneDztHeaderMsg[2] = {"PrintOneDztHeader(): No errors.",
                                             "PrintOneDztHeader(): ERROR: Unable to assign/open output stream."};

namespace {

// Index 0 is "no date", 1 to 12 are the months, and 13 is the "error" entry that MonthText clamps
// to.
constexpr const char* kMonths[14] = {"no date", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul",     "Aug", "Sep", "Oct", "Nov", "Dec", "error"};

bool IsConsole(const char* dest) {
  // This is a substring test, so a destination such as "my_stdout.txt" counts as a console.
  return std::strstr(dest, "stdout") != nullptr || std::strstr(dest, "stderr") != nullptr;
}

// Pauses only on a console, waits for ReadKey, then ends the prompt line.
void PauseForKey(FILE* out, bool console) {
  if (!console) return;
  std::fputs("Press a key to continue ...", out);
  std::fflush(out);
  ReadKey();
  std::fputs("\n", out);
}

void PrintDate(FILE* out, const char* label, const DztDateStruct& d) {
  if (d.month == 0) {
    std::fprintf(out, "%s = no date\n", label);
    return;
  }
  // Years are stored from 1980 and seconds in two-second units: year 25 with sec2 15 prints 2005
  // and :30.
  std::fprintf(out, "%s = %s %d, %d (%d:%02d:%02d)\n", label, MonthText(d.month), int(d.day), int(d.year + 1980),
               int(d.hour), int(d.min), int(d.sec2 * 2));
}

// The zero-terminated text at `start`, cut at the end of the header.
std::string TextAt(const DztHdr& hdr, unsigned start) {
  // An offset at or past the header end gives empty text. strnlen stops unterminated text at the
  // header end.
  if (start >= DZT_HDR_BYTES) return "";
  const char* p = reinterpret_cast<const char*>(hdr.data() + start);
  return std::string(p, strnlen(p, DZT_HDR_BYTES - start));
}

}  // namespace

// Any month above 12 clamps to 13, the "error" entry.
const char* MonthText(unsigned month) { return kMonths[std::min(month, 13u)]; }

std::string AntennaName(const DztHdr& hdr) {
  const char* p = reinterpret_cast<const char*>(hdr.data() + dzt_off::rh_antname);
  // Bounded by DZT_ANTNAME_BYTES, so a name with no zero byte does not run into the next field.
  return std::string(p, strnlen(p, DZT_ANTNAME_BYTES));
}

const char* AntennaFrequency(const DztHdr& hdr) { return DztAntennaFrequencyText(hdr.rh_antname()); }

void StoreChecksum(DztHdr* hdr) {
  // The field is cleared first, so the sum is taken with it at 0 rather than with its old value.
  hdr->set_rh_chksum(0);
  hdr->set_rh_chksum(DztHdrChecksum(*hdr));
}

int GetDztHdrs(int* num_hdrs, int64_t* num_traces, DztHdr hdrs[kMaxHdrs], FILE* fp) {
  // Fails with status 1 before anything is read.
  if (num_hdrs == nullptr || num_traces == nullptr || hdrs == nullptr || fp == nullptr) return 1;
  // The headers are written back in place, so only the exact 1024-byte
  // layout with right tags and checksums is taken; the statuses are the
  // block reader's.
  DztHeaderOptions options;
  options.max_headers = kMaxHdrs;
  options.strict_ids = true;
  options.exact_1024 = true;
  DztHeaderBlock block;
  const int status = ReadDztHeaderBlock(fp, options, &block);
  if (status != 0) return status;
  const int count = block.num_hdrs;
  // Only the headers read are copied; the entries of hdrs beyond count keep whatever they held.
  std::copy_n(block.hdrs.begin(), count, hdrs);
  *num_hdrs = count;
  *num_traces = block.num_scans;
  return 0;
}

// Entries are either 2 bytes (code and a signed count) or 6 bytes (code, count and a float).
// Decoding stops at a code outside 1 to 23, at a cut entry or at the header end. The size check
// runs before each entry, so the text can pass 1024 by one line.
std::string DecodeProcHist(const DztHdr& hdr) {
  std::string text;
  const unsigned start = hdr.rh_proc();
  if (start >= DZT_HDR_BYTES) return text;
  // The end is clamped to the header, so rh_nproc cannot lead the loop past the header.
  const unsigned end = std::min<unsigned>(start + hdr.rh_nproc(), DZT_HDR_BYTES);
  for (unsigned at = start; at + 2 <= end && text.size() <= 1024;) {
    int code = hdr.bytes[at];
    // The count is signed: byte 0xFF shows as N=-1.
    int n = int8_t(hdr.bytes[at + 1]);
    bool six = !(code == 5 || code == 6 || code == 7 || code == 8 || code == 15 || code == 16 || code == 17 ||
                 code == 18 || code == 23);
    if (code < 1 || code > 23) break;
    // A 6-byte entry cut by the end stops decoding rather than reading past it.
    if (six && at + 6 > end) break;
    double f = six ? hdr.F32At(at + 2) : 0.0;
    switch (code) {
      case 1: text += FormatText("\tVert. IIR low pass  N=%d F=%g\n", n, f); break;
      case 2: text += FormatText("\tVert. IIR high pass N=%d F=%g\n", n, f); break;
      case 3: text += FormatText("\tVert. low pass  TC=%g\n", f); break;
      case 4: text += FormatText("\tVert. high pass TC=%g\n", f); break;
      case 5: text += FormatText("\tVert. boxcar low pass    N=%d\n", n); break;
      case 6: text += FormatText("\tVert. boxcar high pass   N=%d\n", n); break;
      case 7: text += FormatText("\tVert. triangle low pass  N=%d\n", n); break;
      case 8: text += FormatText("\tVert. triangle high pass N=%d\n", n); break;
      case 9: text += FormatText("\tVert. FIR low pass  N=%d F=%g\n", n, f); break;
      case 10: text += FormatText("\tVert. FIR high pass N=%d F=%g\n", n, f); break;
      case 11: text += FormatText("\tHoriz. IIR low pass  N=%d F=%g\n", n, f); break;
      case 12: text += FormatText("\tHoriz. IIR high pass N=%d F=%g\n", n, f); break;
      case 13: text += FormatText("\tHoriz. IIR stacking TC=%g\n", f); break;
      case 14: text += FormatText("\tHoriz. IIR background removal TC=%g\n", f); break;
      case 15: text += FormatText("\tHoriz. boxcar stacking   N=%d\n", n); break;
      case 16: text += FormatText("\tHoriz. boxcar background removal N=%d\n", n); break;
      case 17: text += FormatText("\tHoriz. triangle stacking N=%d\n", n); break;
      case 18: text += FormatText("\tHoriz. triangle background removal N=%d\n", n); break;
      case 19: text += FormatText("\tHoriz. FIR low pass  N=%d F=%g\n", n, f); break;
      case 20: text += FormatText("\tHoriz. FIR high pass N=%d F=%g\n", n, f); break;
      case 23: text += FormatText("\tStatic stacking N=%d\n", n); break;
      // Codes 21 and 22 still take 6 bytes, so the step below stays in line.
      default: break;  // 21, 22: no text
    }
    // Example: code 1 at start takes 6 bytes and code 5 at start+6 takes 2, so the next entry is
    // at start+8.
    at += six ? 6 : 2;
  }
  return text;
}

// Writes to stdout or stderr, or otherwise to an OutputFile committed at the end. Returns 1 when
// that file cannot be opened or committed.
int PrintOneDztHeader(int header_bytes, int64_t num_traces, const char* dest, const char* filename,
                      const DztHdr& hdr) {
  const bool console = IsConsole(dest);
  OutputFile file;
  FILE* out = nullptr;
  // stdout is checked first, so a destination naming both goes to stdout.
  if (std::strstr(dest, "stdout") != nullptr) {
    out = stdout;
  } else if (std::strstr(dest, "stderr") != nullptr) {
    out = stderr;
  } else {
    if (!file.Open(dest)) return 1;
    out = file.Stream();
  }
  std::fprintf(out, "SIR-10A header for file %s:\n", filename);
  std::fprintf(out, "number of headers    = %d\n", int(hdr.rh_nchan()));
  std::fprintf(out, "file header size     = %d\n", header_bytes);
  // The trace count is printed only when positive (GetDztHdrs gives 0 for an empty scan).
  if (num_traces > 0) std::fprintf(out, "number of GPR traces = %lld\n", static_cast<long long>(num_traces));
  std::fprintf(out, "SIR-10A header ID    = 0x%04x\n", unsigned(hdr.rh_tag()));
  std::fprintf(out, "offset to data       = %hu\n", hdr.rh_data());
  std::fprintf(out, "samples per scan     = %hu\n", hdr.rh_nsamp());
  std::fprintf(out, "bits per data word   = %hu\n", hdr.rh_bits());
  // Printed both as a signed value and as its 16-bit pattern.
  std::fprintf(out, "binary offset        = %hd (0x%04X)\n", hdr.rh_zero(), unsigned(uint16_t(hdr.rh_zero())));
  std::fprintf(out, "scans per second     = %f\n", double(hdr.rh_sps()));
  std::fprintf(out, "scans per meter      = %f\n", double(hdr.rh_spm()));
  std::fprintf(out, "meters per mark      = %f\n", double(hdr.rh_mpm()));
  std::fprintf(out, "position (ns)        = %f\n", double(hdr.rh_position()));
  std::fprintf(out, "range (ns)           = %f\n", double(hdr.rh_range()));
  std::fprintf(out, "scans per pass       = %hu\n", hdr.rh_npass());
  PrintDate(out, "create date         ", hdr.rh_create());
  PrintDate(out, "modification date   ", hdr.rh_modif());
  std::fprintf(out, "offset to range gain = %hu\n", hdr.rh_rgain());
  std::fprintf(out, "size of range gain   = %hu\n", hdr.rh_nrgain());
  std::fprintf(out, "offset to text       = %hu\n", hdr.rh_text());
  std::fprintf(out, "size of text         = %hu\n", hdr.rh_ntext());
  std::fprintf(out, "offset to proc.hist. = %hu\n", hdr.rh_proc());
  std::fprintf(out, "size of proc.hist.   = %hu\n", hdr.rh_nproc());
  // On a console, the pauses split the listing into screens.
  PauseForKey(out, console);
  std::fprintf(out, "number of channels   = %hu\n", hdr.rh_nchan());
  std::fprintf(out, "ave. diel. constant  = %f\n", double(hdr.rh_epsr()));
  std::fprintf(out, "top pos. in meters   = %f\n", double(hdr.rh_top()));
  std::fprintf(out, "range in meters      = %f\n", double(hdr.rh_depth()));
  // A 512-byte header ends after the depth field, so the listing stops here.
  if (header_bytes == int(DZT_OLD_HDR_BYTES)) {
    PauseForKey(out, console);
    // Only a file is committed; a failed commit returns 1.
    return file.IsOpen() && !file.Commit() ? 1 : 0;
  }
  const char* reserved = reinterpret_cast<const char*>(hdr.rh_reserved());
  // Bounded to 32 bytes in case no zero byte ends the reserved field.
  std::fprintf(out, "reserved             = %s\n", std::string(reserved, strnlen(reserved, 32)).c_str());
  std::fprintf(out, "antenna name         = %s", AntennaName(hdr).c_str());
  if (const char* freq = AntennaFrequency(hdr)) std::fprintf(out, " (%s)", freq);
  std::fprintf(out, "\n");
  std::fprintf(out, "active channels mask = 0x%04X\n", unsigned(hdr.rh_chanmask()));
  std::fprintf(out, "this file name       = %s\n", hdr.rh_name().c_str());
  std::fprintf(out, "checksum for header  = %hu (0x%04X)\n", hdr.rh_chksum(), unsigned(hdr.rh_chksum()));
  uint16_t sum = DztHdrChecksum(hdr);
  // This compares the recomputed sum with the stored one.
  std::fprintf(out, "calculated checksum  = %hu (0x%04X) [header %s corrupted]\n", sum, unsigned(sum),
               sum == hdr.rh_chksum() ? "is not" : "is");
  PauseForKey(out, console);
  // The carriage returns blank out the pause prompt line.
  if (console) std::fputs("\r                                \r", out);
  // The gain block is listed only when its offset and size are both set and its count word lies
  // inside the header.
  if (hdr.rh_rgain() != 0 && hdr.rh_nrgain() != 0 && hdr.rh_rgain() + 2u <= DZT_HDR_BYTES) {
    unsigned n = hdr.U16At(hdr.rh_rgain());
    std::fprintf(out, "number of rg breaks  = %hd\n", int16_t(n));
    std::fprintf(out, "range gain: scan sample     db\n");
    // Spreads the points across the scan: 512 samples and 5 points give a step of 127, so rows at
    // samples 0, 127, 254, 381 and 508.
    unsigned step = n >= 2 ? (hdr.rh_nsamp() - 1u) / (n - 1u) : 0;
    // With 0 samples, nsamp - 1 would wrap to the unsigned maximum, so the step is forced to 0.
    if (hdr.rh_nsamp() == 0) step = 0;
    // Points that would run past the header end are not printed.
    for (unsigned i = 0; i < n && hdr.rh_rgain() + 2u + 4u * (i + 1) <= DZT_HDR_BYTES; ++i)
      std::fprintf(out, "               %3u       %7.3f\n", i * step,
                   double(hdr.F32At(hdr.rh_rgain() + 2u + 4u * i)));
    PauseForKey(out, console);
  }
  if (hdr.rh_text() != 0) std::fprintf(out, "comments =\n%s\n", TextAt(hdr, hdr.rh_text()).c_str());
  if (hdr.rh_nproc() != 0) {
    std::string hist = DecodeProcHist(hdr);
    std::fprintf(out, "Processing History:\n");
    // A history that decodes to nothing (for example, a first code outside 1 to 23) prints "none".
    if (hist.empty())
      std::fprintf(out, "\tnone\n\n");
    else
      std::fprintf(out, "%s\n", hist.c_str());
  }
  std::fflush(out);
  return file.IsOpen() && !file.Commit() ? 1 : 0;
}

// A gain block is accepted only at the fixed offset; any other offset returns the default layout
// with sound false. A missing block starts where the previous one ends, so the defaults chain
// gain, then text, then history.
HdrLayout DescribeLayout(const DztHdr& hdr) {
  HdrLayout l;
  constexpr unsigned kGainAt = dzt_off::range_gain;
  if (hdr.rh_rgain() != 0) {
    if (hdr.rh_rgain() != kGainAt) return l;
    l.gain_points = hdr.U16At(kGainAt);
    // Example: 5 points end at 128 + 2 + 20 = 150.
    l.gain_end = kGainAt + 2 + 4 * l.gain_points;
  }
  l.text_start = hdr.rh_text() != 0 ? hdr.rh_text() : l.gain_end;
  l.text_size = hdr.rh_text() != 0 ? hdr.rh_ntext() : 0;
  l.proc_start = hdr.rh_nproc() != 0 ? hdr.rh_proc() : l.text_start + l.text_size;
  l.proc_size = hdr.rh_nproc();
  l.end = l.proc_start + l.proc_size;
  // Sound means each block starts no earlier than the previous one ends and the whole layout ends
  // inside the header.
  l.sound = l.gain_end <= DZT_HDR_BYTES && l.text_start >= l.gain_end &&
            l.proc_start >= l.text_start + l.text_size && l.end <= DZT_HDR_BYTES;
  return l;
}

namespace {

// Moves the bytes [from, end) of the header by `delta` (either way) and
// zeroes what a shrink leaves behind.
void MoveTail(DztHdr* hdr, unsigned from, unsigned end, int delta) {
  // memmove allows the overlapping move either way. On a shrink, the last -delta bytes of the old
  // range are zeroed; for example from 150, end 300 and delta -8 moves the bytes to 142..292 and
  // clears 292..300.
  if (delta == 0 || end <= from) return;
  uint8_t* b = hdr->data();
  std::memmove(b + int(from) + delta, b + from, end - from);
  if (delta < 0) std::memset(b + int(end) + delta, 0, size_t(-delta));
}

}  // namespace

// Refuses an unsound layout, and refuses any change after which the moved tail would pass
// DZT_VARIABLE_END; in both cases nothing is written.
BlockChange SetRangeGain(unsigned count, const float* values, DztHdr* hdr) {
  HdrLayout l = DescribeLayout(*hdr);
  if (!l.sound) return BlockChange::kUnsoundLayout;
  constexpr unsigned kGainAt = dzt_off::range_gain;
  const unsigned new_gain_end = kGainAt + 2 + 4 * count;
  const int delta = int(new_gain_end) - int(l.gain_end);
  if (int(l.end) + delta > int(DZT_VARIABLE_END)) return BlockChange::kTooLarge;
  MoveTail(hdr, l.gain_end, l.end, delta);
  // The gap opened by a growth is cleared before the points are stored in it.
  if (delta > 0) std::memset(hdr->data() + l.gain_end, 0, size_t(delta));
  hdr->SetU16At(kGainAt, uint16_t(count));
  // A non-null values must hold count floats; null stores zeros.
  for (unsigned i = 0; i < count; ++i) hdr->SetF32At(kGainAt + 2 + 4 * i, values != nullptr ? values[i] : 0.0f);
  hdr->set_rh_rgain(uint16_t(kGainAt));
  // The size counts the 2-byte count word: 5 points give 22.
  hdr->set_rh_nrgain(uint16_t(4 * count + 2));
  // The text and history offsets shift by the same delta as the moved bytes.
  hdr->set_rh_text(uint16_t(int(l.text_start) + delta));
  hdr->set_rh_proc(uint16_t(int(l.proc_start) + delta));
  StoreChecksum(hdr);
  return BlockChange::kDone;
}

BlockChange SetText(const std::string& text, DztHdr* hdr) {
  // Empty text changes nothing and reports kDone.
  if (text.empty()) return BlockChange::kDone;
  HdrLayout l = DescribeLayout(*hdr);
  if (!l.sound) return BlockChange::kUnsoundLayout;
  // The size includes the terminating zero: "ABC" takes 4 bytes.
  const unsigned size = unsigned(text.size()) + 1;
  const int delta = int(size) - int(l.text_size);
  if (int(l.end) + delta > int(DZT_VARIABLE_END) || size > DZT_VARIABLE_END) return BlockChange::kTooLarge;
  // Only what lies after the old text (any gap and the history) moves; the new text is then
  // written over the start.
  MoveTail(hdr, l.text_start + l.text_size, l.end, delta);
  std::memcpy(hdr->data() + l.text_start, text.data(), text.size());
  hdr->bytes[l.text_start + size - 1] = 0;
  hdr->set_rh_text(uint16_t(l.text_start));
  hdr->set_rh_ntext(uint16_t(size));
  hdr->set_rh_proc(uint16_t(int(l.proc_start) + delta));
  StoreChecksum(hdr);
  return BlockChange::kDone;
}

void SetDztHeaderField(int field, double value, DztHdr* hdr) {
  // The whole-number fields are checked to lie in 0..65535 before they get here.
  const uint16_t u = value >= 0 && value <= 65535 ? uint16_t(value) : 0;
  const float f = float(value);
  switch (field) {
    // The header count goes into the high byte and 0xFF into the low one: 2 gives 0x01FF.
    case 0: hdr->set_rh_tag(uint16_t(((u - 1) << 8) | 0xFF)); break;
    case 2: hdr->set_rh_nsamp(u); break;
    case 3:
      hdr->set_rh_bits(u);
      // The binary offset is set to half the range: 16 bits give 0x8000 (stored as -32768), and 8
      // bits give 128.
      hdr->set_rh_zero(int16_t(uint16_t(1u << (u - 1))));
      break;
    case 5: hdr->set_rh_sps(f); break;
    case 6: hdr->set_rh_spm(f); break;
    case 7: hdr->set_rh_mpm(f); break;
    case 8: hdr->set_rh_position(f); break;
    case 9: hdr->set_rh_range(f); break;
    case 10: hdr->set_rh_npass(u); break;
    case 19: {
      static constexpr uint16_t kMasks[4] = {0x5301, 0x5303, 0x5307, 0x530F};
      hdr->set_rh_nchan(u);
      // The mask is chosen by the channel count clamped to 1 to 4: 0 gives 0x5301 and 3 gives
      // 0x5307.
      hdr->set_rh_chanmask(kMasks[std::clamp<int>(u, 1, 4) - 1]);
      break;
    }
    case 20: hdr->set_rh_epsr(f); break;
    case 21: hdr->set_rh_top(f); break;
    case 22: hdr->set_rh_depth(f); break;
    default: break;
  }
  // The checksum is recomputed even for a field number the switch does not handle.
  StoreChecksum(hdr);
}

}  // namespace headedit
