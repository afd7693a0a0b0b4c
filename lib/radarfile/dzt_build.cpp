// DZT header builders, the single-field setter and the bounded copy of a
// header's blocks into a new one.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "dzt_io.h"
#include "zr_util1.h"

namespace {

constexpr int kEnd = int(DZT_VARIABLE_END);
constexpr int kGainAt = int(dzt_off::range_gain);
// Most gain points whose block still ends by kEnd.
constexpr int kMaxGainPoints = (kEnd - kGainAt - 2) / 4;

uint16_t BuilderChannelMask(unsigned nchan) {
  return nchan >= 1 && nchan <= 4 ? uint16_t(0x0800 | ((1u << nchan) - 1)) : 0;
}
uint16_t SetterChannelMask(unsigned nchan) { return uint16_t(0x5300 | ((1u << nchan) - 1)); }

bool Given(const char* s) { return s != nullptr && s[0] != 0; }

// Lays the variable part out as every built header has it: the range-gain
// block at byte 128, the text right after it and the coded history after the
// text, all ending by kEnd (the history cut first, then the text, which keeps
// a terminating zero; gain points that would not fit are dropped).  The
// bytes from 128 on must be zero.
void LayBlocks(DztHdr& h, std::span<const float> gain, const char* text, std::span<const uint8_t> proc) {
  // Signed arithmetic throughout.
  int points = std::min<int>(uint16_t(gain.size()), kMaxGainPoints);
  int text_at = kGainAt + 4 * points + 2;
  int text_len = Given(text) ? int(std::strlen(text)) : 0;
  int ntext = text_len > 0 ? text_len + 1 : 0;
  int nproc = uint16_t(proc.size());
  if (text_at + ntext > kEnd) {
    ntext = kEnd - text_at;  // the cut text keeps its last byte as terminator
    if (ntext < 2) ntext = 0;
  }
  int proc_at = text_at + ntext;
  if (proc_at + nproc > kEnd) nproc = kEnd - proc_at;
  h.set_rh_rgain(uint16_t(kGainAt));
  h.set_rh_nrgain(uint16_t(4 * points + 2));
  h.set_rh_text(uint16_t(text_at));
  h.set_rh_ntext(uint16_t(ntext));
  h.set_rh_proc(uint16_t(proc_at));
  h.set_rh_nproc(uint16_t(nproc));
  h.SetU16At(size_t(kGainAt), uint16_t(points));
  for (int k = 0; k < points; ++k) h.SetF32At(size_t(kGainAt + 2 + 4 * k), gain[size_t(k)]);
  if (ntext > 0) std::memcpy(&h.bytes[size_t(text_at)], text, size_t(ntext - 1));  // zero follows
  if (nproc > 0 && proc[0] != 0) std::memcpy(&h.bytes[size_t(proc_at)], proc.data(), size_t(nproc));
}

void BuildHeader(const DztHeaderValues& v, uint8_t rh_dtype, DztHdr* hdr) {
  GPR_ASSERT(hdr != nullptr, "dzt_io");
  DztHdr& h = *hdr;
  h.Clear();
  if (v.hdr_num >= 1 && v.hdr_num <= 4) h.set_rh_tag(uint16_t((v.hdr_num - 1) * 256 + 0xFF));
  h.set_rh_data(uint16_t(v.rh_nchan * DZT_HDR_BYTES));
  h.set_rh_nsamp(v.rh_nsamp);
  h.set_rh_bits(v.rh_bits);
  h.set_rh_zero(v.rh_zero);
  h.set_rh_sps(v.rh_sps);
  h.set_rh_spm(v.rh_spm);
  h.set_rh_mpm(v.rh_mpm);
  h.set_rh_position(v.rh_position);
  h.set_rh_range(v.rh_range);
  h.set_rh_npass(v.rh_npass);
  if (v.create_date) h.set_rh_create(*v.create_date);
  h.set_rh_modif(DztDateNow());

  h.set_rh_nchan(v.rh_nchan);
  h.set_rh_epsr(v.rh_epsr);
  h.set_rh_top(v.rh_top);
  h.set_rh_depth(v.rh_depth);
  h.set_rh_dtype(rh_dtype);
  if (Given(v.antname.c_str())) h.set_rh_antname(std::string_view(v.antname.c_str()).substr(0, DZT_ANTNAME_BYTES - 1));
  h.set_rh_chanmask(BuilderChannelMask(v.rh_nchan));
  if (Given(v.name.c_str())) h.set_rh_name(std::string_view(v.name.c_str()).substr(0, 8));

  LayBlocks(h, v.rg_values, v.text.c_str(), v.proc_hist);
  h.set_rh_chksum(DztHdrChecksum(h));
}

}  // namespace

void SetDzt5xHeader(const DztHeaderValues& v, DztHdr* hdr) {
  if (gpr_debug) {
    const char* rg_values = nullptr;
    if (!v.rg_values.empty()) rg_values = reinterpret_cast<const char*>(v.rg_values.data());
    std::printf("hdr_num = %d rh_nsamp = %hu rh_bits = %hu rh_zero = %hd\n", v.hdr_num, v.rh_nsamp, v.rh_bits,
                v.rh_zero);
    std::printf("rh_sps = %g rh_spm = %g rh_mpm = %g,rh_position = %g\n", double(v.rh_sps), double(v.rh_spm),
                double(v.rh_mpm), double(v.rh_position));
    std::printf("rh_range = %g rh_npass = %hu rh_nchan = %hu rh_epsr = %f\n", double(v.rh_range), v.rh_npass,
                v.rh_nchan, double(v.rh_epsr));
    std::printf("rh_top = %f rh_depth = %g rh_dtype = %x antname = %s rh_name = %s\n", double(v.rh_top),
                double(v.rh_depth), unsigned(v.rh_dtype), v.antname.c_str(), v.name.c_str());
    std::printf("text = %s rg_breaks = %hu rg_values = %p\n", v.text.c_str(), uint16_t(v.rg_values.size()),
                static_cast<const void*>(rg_values));
    // The coded history is binary; only its printable start is shown.
    const uint16_t rh_nproc = uint16_t(v.proc_hist.size());
    std::string shown;
    for (int i = 0; i < rh_nproc && v.proc_hist[size_t(i)] != 0; ++i)
      shown += v.proc_hist[size_t(i)] >= 0x20 && v.proc_hist[size_t(i)] < 0x7F ? char(v.proc_hist[size_t(i)]) : '.';
    std::printf("rh_nproc = %hu  proc_hist = %s  hdrPtr = %p\n", rh_nproc, shown.c_str(),
                static_cast<const void*>(hdr));
    DebugPause();
  }
  BuildHeader(v, v.rh_dtype, hdr);
}

void SetDztHeaderNoType(int hdr_num, uint16_t rh_nsamp, uint16_t rh_bits, int16_t rh_zero, float rh_sps,
                        float rh_spm, float rh_mpm, float rh_position, float rh_range, uint16_t rh_npass,
                        uint16_t rh_nchan, float rh_epsr, float rh_top, float rh_depth, const char* antname,
                        const char* name, const char* text, uint16_t rg_breaks, const float* rg_values,
                        uint16_t rh_nproc, const uint8_t* proc_hist, const DztDateStruct* create_date,
                        DztHdr* hdr) {
  if (gpr_debug) {
    std::printf(
        "hdr_num = %d rh_nsamp = %hu rh_bits = %hu rh_zero = %hd\nrh_sps = %g rh_spm = %g rh_mpm = %g "
        "rh_position = %g\nrh_range = %g rh_npass = %hu rh_nchan = %hu rh_epsr = %f\nrh_top = %f "
        "rh_depth = %g antname = %s rh_name = %s\ntext = %s rg_breaks = %hu rg_values = %p\nrh_nproc = %hu "
        "hdrPtr = %p\n",
        hdr_num, rh_nsamp, rh_bits, rh_zero, double(rh_sps), double(rh_spm), double(rh_mpm),
        double(rh_position), double(rh_range), rh_npass, rh_nchan, double(rh_epsr), double(rh_top),
        double(rh_depth), antname ? antname : "", name ? name : "", text ? text : "", rg_breaks,
        static_cast<const void*>(rg_values), rh_nproc, static_cast<const void*>(hdr));
    DebugPause();
  }
  DztHeaderValues v;
  v.hdr_num = hdr_num;
  v.rh_nsamp = rh_nsamp, v.rh_bits = rh_bits, v.rh_zero = rh_zero;
  v.rh_sps = rh_sps, v.rh_spm = rh_spm, v.rh_mpm = rh_mpm, v.rh_position = rh_position, v.rh_range = rh_range;
  v.rh_npass = rh_npass, v.rh_nchan = rh_nchan;
  v.rh_epsr = rh_epsr, v.rh_top = rh_top, v.rh_depth = rh_depth;
  if (antname != nullptr) v.antname = antname;
  if (name != nullptr) v.name = name;
  if (text != nullptr) v.text = text;
  // Gain points or history without their values are zeros, as the cleared
  // header holds them.
  v.rg_values.assign(rg_breaks, 0.0f);
  if (rg_values != nullptr) std::copy(rg_values, rg_values + rg_breaks, v.rg_values.begin());
  v.proc_hist.assign(rh_nproc, 0);
  if (proc_hist != nullptr) std::copy(proc_hist, proc_hist + rh_nproc, v.proc_hist.begin());
  if (create_date != nullptr) v.create_date = *create_date;
  BuildHeader(v, 0, hdr);
}

// ---------------------------------------------------------------- field setter
namespace {

// The header's variable part as its offsets and counts describe it, when
// every block lies inside [128, kEnd).
struct VarLayout {
  int gain_end = kGainAt;  // end of the gain block (128 when there is none)
  int points = 0;
  bool sound = false;
};

VarLayout ReadLayout(const DztHdr& h) {
  VarLayout v;
  int rgain = h.rh_rgain(), nrgain = h.rh_nrgain();
  if (rgain == kGainAt && nrgain > 0) {
    v.points = h.U16At(size_t(kGainAt));
    if (v.points > kMaxGainPoints || nrgain != 4 * v.points + 2) return v;
    v.gain_end = kGainAt + nrgain;
  } else if (nrgain != 0) {
    return v;
  }
  // Text and history lie after the gain block, inside the variable part,
  // and do not overlap.
  int text = h.rh_text(), ntext = h.rh_ntext(), proc = h.rh_proc(), nproc = h.rh_nproc();
  auto block_ok = [&](int at, int n) { return n == 0 || (at >= v.gain_end && at + n <= kEnd); };
  bool apart = ntext == 0 || nproc == 0 || text + ntext <= proc || proc + nproc <= text;
  // An empty block is filled where its offset points (0: not placed yet),
  // so that offset must not lie among the fixed fields, in the gain block
  // or inside the other block.
  auto empty_ok = [&](int at, int n, int other_at, int other_n) {
    return n != 0 || at == 0 || (at >= v.gain_end && !(at > other_at && at < other_at + other_n));
  };
  v.sound = block_ok(text, ntext) && block_ok(proc, nproc) && apart && empty_ok(text, ntext, proc, nproc) &&
            empty_ok(proc, nproc, text, ntext);
  return v;
}

// Moves the bytes from `from` up to kEnd by `delta` (what passes kEnd is
// lost; what a downward move leaves behind is cleared), then shifts the text
// and history offsets that lay at or above `from` and cuts them at kEnd.
void MoveTail(DztHdr& h, int from, int delta) {
  if (delta == 0 || from >= kEnd) return;
  uint8_t* b = h.data();
  if (delta > 0) {
    int n = kEnd - from - delta;
    if (n > 0) std::memmove(b + from + delta, b + from, size_t(n));
  } else {
    std::memmove(b + from + delta, b + from, size_t(kEnd - from));
    std::memset(b + kEnd + delta, 0, size_t(-delta));
  }
  auto shift = [&](size_t off_field, size_t size_field, bool zero_end) {
    int at = h.U16At(off_field), n = h.U16At(size_field);
    if (n == 0 || at < from) return;
    at += delta;
    if (at >= kEnd) {
      at = kEnd;
      n = 0;
    } else if (at + n > kEnd) {
      n = kEnd - at;
      if (zero_end) b[kEnd - 1] = 0;
    }
    h.SetU16At(off_field, uint16_t(at));
    h.SetU16At(size_field, uint16_t(n));
  };
  shift(dzt_off::rh_text, dzt_off::rh_ntext, true);
  shift(dzt_off::rh_proc, dzt_off::rh_nproc, false);
}

// Puts a zero-terminated string into the area at `at` whose current size is
// in `size_field`, moving what follows; the string is cut to end by kEnd.
void PutArea(DztHdr& h, int at, size_t size_field, const char* s) {
  int old_n = h.U16At(size_field);
  int len = int(std::strlen(s)) + 1;
  if (at + len > kEnd) len = kEnd - at;
  if (len < 2) return;
  // The area itself must not be shifted by its own move: lift its size to
  // zero first, so only what follows it moves.
  h.SetU16At(size_field, 0);
  MoveTail(h, at + old_n, len - old_n);
  std::memcpy(h.data() + at, s, size_t(len - 1));
  h.bytes[size_t(at + len - 1)] = 0;
  h.SetU16At(size_field, uint16_t(len));
}

void SetVariableField(int field, const void* value, DztHdr& h) {
  VarLayout lay = ReadLayout(h);
  if (!lay.sound) return;
  if (field == 28) {
    int n = *static_cast<const uint16_t*>(value);
    if (n < 2 || n > 8) return;
    int new_end = kGainAt + 4 * n + 2;
    MoveTail(h, lay.gain_end, new_end - lay.gain_end);
    for (int k = lay.points; k < n; ++k) h.SetF32At(size_t(kGainAt + 2 + 4 * k), 0.0f);
    h.set_rh_rgain(uint16_t(kGainAt));
    h.SetU16At(size_t(kGainAt), uint16_t(n));
    h.set_rh_nrgain(uint16_t(4 * n + 2));
    // Blocks that were present moved with the tail; empty ones are placed
    // in order after the gain block.
    if (h.rh_ntext() == 0) h.set_rh_text(uint16_t(new_end));
    if (h.rh_nproc() == 0) h.set_rh_proc(uint16_t(h.rh_text() + h.rh_ntext()));
  } else if (field == 29) {
    const float* v = static_cast<const float*>(value);
    // As many values as the block holds (its point count), however many.
    int n = lay.points;
    if (lay.gain_end == kGainAt) n = 0;  // no gain block to fill
    for (int k = 0; k < n; ++k) h.SetF32At(size_t(kGainAt + 2 + 4 * k), v[k]);
  } else if (field == 30) {
    if (h.rh_text() == 0) {
      int at = h.rh_rgain() + h.rh_nrgain();
      h.set_rh_text(uint16_t(at == 0 ? kGainAt : at));
    }
    const char* s = static_cast<const char*>(value);
    if (s[0] == 0) return;
    PutArea(h, h.rh_text(), dzt_off::rh_ntext, s);
    if (h.rh_nproc() == 0) h.set_rh_proc(uint16_t(h.rh_text() + h.rh_ntext()));
  } else if (field == 31) {
    if (h.rh_proc() == 0) {
      int at = h.rh_ntext() > 0 ? h.rh_text() + h.rh_ntext() : lay.gain_end;
      h.set_rh_proc(uint16_t(at));
    }
    const char* s = static_cast<const char*>(value);
    if (s[0] == 0) return;
    PutArea(h, h.rh_proc(), dzt_off::rh_nproc, s);
  }
}

}  // namespace

void SetDztHeaderField(int field, const void* value, DztHdr* hdr) {
  GPR_ASSERT(hdr != nullptr, "dzt_io");
  DztHdr& h = *hdr;
  auto u16 = [&] { return *static_cast<const uint16_t*>(value); };
  auto f32 = [&] { return *static_cast<const float*>(value); };
  bool needs_value = !(field == 1 || field == 4 || field == 13 || field == 14 || field == 15 ||
                       field == 16 || field == 17 || field == 18 || field == 23 || field == 25 || field == 27);
  if (field >= 0 && field <= 31 && (value != nullptr || !needs_value)) {
    switch (field) {
      case 0:
        if (u16() <= 3) h.set_rh_tag(uint16_t(u16() * 256 + 0xFF));
        break;
      case 1: h.set_rh_data(uint16_t(DZT_HDR_BYTES)); break;
      case 2: h.set_rh_nsamp(u16()); break;
      case 3:
        if (u16() == 8 || u16() == 16) {
          h.set_rh_bits(u16());
          h.set_rh_zero(int16_t(1u << (u16() - 1)));
        }
        break;
      case 4:
        if (h.rh_bits() == 8 || h.rh_bits() == 16) h.set_rh_zero(int16_t(1u << (h.rh_bits() - 1)));
        break;
      case 5:
        if (f32() >= 0.1f && f32() <= 128.0f) h.set_rh_sps(f32());
        break;
      case 6: h.set_rh_spm(f32()); break;
      case 7: h.set_rh_mpm(f32()); break;
      case 8: h.set_rh_position(f32()); break;
      case 9: h.set_rh_range(f32()); break;
      case 10:
        if (u16() != 0) h.set_rh_npass(u16());
        break;
      case 11: h.set_rh_create_packed(*static_cast<const uint32_t*>(value)); break;
      case 12: h.set_rh_modif_packed(*static_cast<const uint32_t*>(value)); break;
      case 13: h.set_rh_rgain(uint16_t(kGainAt)); break;
      case 15:
        if (h.rh_rgain() != 0 && h.rh_nrgain() != 0 && h.rh_rgain() + h.rh_nrgain() <= kEnd)
          h.set_rh_text(uint16_t(h.rh_rgain() + h.rh_nrgain()));
        break;
      case 17:
        if (h.rh_text() != 0 && h.rh_ntext() != 0 && h.rh_text() + h.rh_ntext() <= kEnd)
          h.set_rh_proc(uint16_t(h.rh_text() + h.rh_ntext()));
        break;
      case 19:
        if (u16() >= 1 && u16() <= 4) {
          h.set_rh_nchan(u16());
          h.set_rh_chanmask(SetterChannelMask(u16()));
        }
        break;
      case 20: h.set_rh_epsr(f32()); break;
      case 21: h.set_rh_top(f32()); break;
      case 22: h.set_rh_depth(f32()); break;
      case 24: {
        std::string_view s(static_cast<const char*>(value));
        h.set_rh_antname(s.substr(0, DZT_ANTNAME_BYTES - 1));
        uint8_t* a = &h.bytes[dzt_off::rh_antname];
        a[13] = a[8] == '(' ? ')' : 0;
        break;
      }
      case 25:
        if (h.rh_nchan() >= 1 && h.rh_nchan() <= 4) h.set_rh_chanmask(SetterChannelMask(h.rh_nchan()));
        break;
      case 26: h.set_rh_name(std::string_view(static_cast<const char*>(value)).substr(0, 8)); break;
      case 28:
      case 29:
      case 30:
      case 31: SetVariableField(field, value, h); break;
      default: break;  // 14, 16, 18, 23, 27: nothing to set
    }
  }
  h.set_rh_chksum(DztHdrChecksum(h));
}

bool DztHeaderBlocksSound(const DztHdr& hdr) { return ReadLayout(hdr).sound; }

void SetDztHeaderBlocks(const DztHdrBlocks& blocks, DztHdr* hdr) {
  GPR_ASSERT(hdr != nullptr, "dzt_io");
  std::fill(hdr->bytes.begin() + kGainAt, hdr->bytes.end(), uint8_t(0));
  LayBlocks(*hdr, blocks.gain, blocks.text.c_str(), blocks.coded_hist);
  hdr->set_rh_chksum(DztHdrChecksum(*hdr));
}

DztHdr DztHeaderWithBlocksInside(const char* filename, const DztHdr& hdr, int channel, int num_hdrs,
                                 int64_t data_offset, int* header_bytes) {
  GPR_ASSERT(header_bytes != nullptr, "dzt_io");
  DztHdr out = hdr;
  if (*header_bytes > 0 && size_t(*header_bytes) < DZT_HDR_BYTES)
    std::fill(out.bytes.begin() + *header_bytes, out.bytes.end(), uint8_t(0));
  if (DztHeaderBlocksSound(out)) return out;
  constexpr size_t kAll = DZT_HDR_BYTES;  // the builder's fitting cuts what does not fit
  DztHdrBlocks blocks = CopyDztHdrBlocks(out, *header_bytes, kAll, kAll, kAll);
  if (blocks.gain.empty())
    blocks.gain = ReadDztGainBeyondHeader(filename, hdr, channel, num_hdrs, data_offset, kAll);
  SetDztHeaderBlocks(blocks, &out);
  *header_bytes = int(DZT_HDR_BYTES);
  return out;
}

// ---------------------------------------------------------------- copying blocks
DztHdrBlocks CopyDztHdrBlocks(const DztHdr& hdr, int header_bytes, size_t max_text, size_t max_gain_points,
                              size_t max_coded) {
  DztHdrBlocks b;
  const size_t end = std::clamp(size_t(std::max(header_bytes, 0)), size_t(0), DZT_HDR_BYTES);
  const uint8_t* p = hdr.data();
  // Text: rh_ntext bytes at rh_text, up to the first zero byte.
  size_t at = hdr.rh_text(), n = hdr.rh_ntext();
  if (at < end && n > 0) {
    n = std::min({n, end - at, max_text});
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(p + at, 0, n));
    if (zero != nullptr) n = size_t(zero - (p + at));
    b.text.assign(reinterpret_cast<const char*>(p + at), n);
  }
  // Range gain: a point count, then the points as floats.
  at = hdr.rh_rgain();
  if (at != 0 && hdr.rh_nrgain() >= 2 && at + 2 <= end) {
    size_t points = GetLeU16(p + at);
    points = std::min({points, size_t(hdr.rh_nrgain() - 2) / 4, (end - at - 2) / 4, max_gain_points});
    for (size_t k = 0; k < points; ++k) b.gain.push_back(GetLeF32(p + at + 2 + 4 * k));
  }
  // Coded history, copied as bytes.
  at = hdr.rh_proc();
  n = hdr.rh_nproc();
  if (at < end && n > 0) {
    n = std::min({n, end - at, max_coded});
    b.coded_hist.assign(p + at, p + at + n);
  }
  return b;
}

std::string DztNameOfFile(std::string_view filename) {
  size_t start = filename.find_last_of("/\\:");
  std::string_view last = start == std::string_view::npos ? filename : filename.substr(start + 1);
  return std::string(last.substr(0, last.find('.')));
}

DztDateStruct DztDateNow() {
  LocalTime t = CurrentLocalTime();
  DztDateStruct d;
  d.sec2 = unsigned(t.second / 2);
  d.min = unsigned(t.minute);
  d.hour = unsigned(t.hour);
  d.day = unsigned(t.day);
  d.month = unsigned(t.month);
  d.year = t.year >= 1980 ? unsigned(t.year - 1980) : 0;
  return d;
}
