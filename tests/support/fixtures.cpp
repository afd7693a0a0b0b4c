/*
 * Builds the bytes of DZT, DT1 with its HD text, and SEG-Y test files from fixture descriptions,
 * and writes them to disk. MakeDztFile asks MakeDztHeader for each channel's header and then fills
 * the interleaved sample blocks. WriteDt1Files and WriteDt1WithCompanionHd pair MakeDt1File with
 * MakeHdText, differing only in how the HD file is named. MakeHeaderValues returns one fixed set
 * of header values.
 */
#include "fixtures.h"

#include <algorithm>
#include <cstring>

#include "platform.h"
#include "testsupport.h"

namespace {
// Widths under 8 bits still take a whole byte; 12 bits gives 12 / 8 = 1 byte.
int SampleBytes(int bits) { return bits >= 8 ? bits / 8 : 1; }

void PutSample(uint8_t* p, int bytes, uint32_t v) {
  for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}
}  // namespace

DztHdr MakeDztHeader(const DztFixture& s, int channel) {
  DztHdr h;
  // Channel 0 takes the fixture's tag; any other channel gets channel * 256 + 0xFF, so channel 2
  // gets 0x2FF.
  h.set_rh_tag(uint16_t(channel == 0 ? s.first_tag : channel * 256 + 0xFF));
  // The data offset is the extended header size when one is set, else the headers of all channels
  // together.
  h.set_rh_data(uint16_t(s.extended_header_kb > 0 ? s.extended_header_kb : s.channels * s.header_bytes));
  h.set_rh_nsamp(uint16_t(s.samples));
  h.set_rh_bits(uint16_t(s.bits));
  h.set_rh_zero(int16_t(s.bits == 8 ? 0x80 : s.bits == 16 ? 0x8000 : 0));
  h.set_rh_sps(32.0f);
  h.set_rh_spm(20.0f);
  h.set_rh_mpm(1.0f);
  h.set_rh_position(0.0f);
  h.set_rh_range(s.range_ns);
  h.set_rh_npass(0);
  h.set_rh_create(DztDateStruct{15, 30, 10, 24, 6, 21});
  h.set_rh_modif(DztDateStruct{0, 0, 12, 1, 7, 21});
  size_t at = dzt_off::range_gain;
  h.set_rh_rgain(uint16_t(s.range_gain_at));
  h.set_rh_nrgain(uint16_t(4 * s.range_gain.size() + 2));
  // The gain block goes inside the header only at the standard offset. rh_nrgain counts 2 bytes
  // plus 4 per value, so 3 gains give 14.
  if (size_t(s.range_gain_at) == at) {  // else MakeDztFile writes the block beyond the header
    h.SetU16At(at, uint16_t(s.range_gain.size()));
    for (size_t k = 0; k < s.range_gain.size(); ++k) h.SetF32At(at + 2 + 4 * k, s.range_gain[k]);
    at += 2 + 4 * s.range_gain.size();
  }
  // The text and then the processing history follow the gain block back to back; bytes.at throws
  // if they run past the header.
  h.set_rh_text(uint16_t(at));
  if (!s.text.empty()) {
    h.set_rh_ntext(uint16_t(s.text.size() + 1));
    for (char c : s.text) h.bytes.at(at++) = uint8_t(c);
    h.bytes.at(at++) = 0;
  }
  h.set_rh_proc(uint16_t(at));
  h.set_rh_nproc(uint16_t(s.proc_hist.size()));
  for (uint8_t b : s.proc_hist) h.bytes.at(at++) = b;
  h.set_rh_nchan(uint16_t(s.channels));
  h.set_rh_epsr(9.0f);
  h.set_rh_antname(s.antname);
  // For 1 to 4 channels the mask is 0x0800 plus one bit per channel (3 channels give 0x0807); any
  // other count gives 0.
  h.set_rh_chanmask(uint16_t(s.channels >= 1 && s.channels <= 4 ? 0x0800 | ((1 << s.channels) - 1) : 0));
  h.set_rh_name("FIXTURE");
  if (s.edit) s.edit(h, channel);
  // The checksum is taken after `edit`, so the edits are covered; a fixture asking for an invalid
  // checksum gets one more than the correct value.
  h.set_rh_chksum(uint16_t(DztHdrChecksum(h) + (s.valid_checksum ? 0 : 1)));
  return h;
}

std::vector<uint8_t> MakeDztFile(const DztFixture& s) {
  const int sb = SampleBytes(s.bits);
  const size_t block = size_t(sb) * size_t(s.samples);
  const size_t headers = size_t(s.channels) * size_t(s.header_bytes);
  const size_t data_start = s.extended_header_kb > 0 ? size_t(s.extended_header_kb) * 1024 : headers;
  // The file is pre-filled with 0xA5, so any space between the channel headers and the data start
  // (an extended header) holds that byte.
  std::vector<uint8_t> out(data_start + size_t(s.traces) * size_t(s.channels) * block, 0xA5);
  for (int ch = 0; ch < s.channels; ++ch) {
    DztHdr h = MakeDztHeader(s, ch);
    std::copy_n(h.bytes.begin(), s.header_bytes, out.begin() + ptrdiff_t(ch) * s.header_bytes);
    if (size_t(s.range_gain_at) != dzt_off::range_gain) {
      const size_t at = size_t(ch) * size_t(s.header_bytes) + size_t(s.range_gain_at);
      // A gain block placed outside the header must lie after all channel headers and end before
      // the data.
      GPR_ASSERT(at >= headers && at + 2 + 4 * s.range_gain.size() <= data_start, "fixtures");
      PutLeU16(&out[at], uint16_t(s.range_gain.size()));
      for (size_t k = 0; k < s.range_gain.size(); ++k) PutLeF32(&out[at + 2 + 4 * k], s.range_gain[k]);
    }
  }
  uint8_t* p = out.data() + data_start;
  // Widths of 4 bytes or more skip the shift, since shifting a 32-bit value by 32 is undefined.
  const uint32_t all_ones = sb >= 4 ? 0xFFFFFFFFu : (1u << (8 * sb)) - 1;
  for (int t = 0; t < s.traces; ++t)
    for (int ch = 0; ch < s.channels; ++ch)
      for (int i = 0; i < s.samples; ++i, p += sb) {
        // Sample 0 is all ones and sample 1 has 0xF1 in its top byte. The rest run 1..250: t = 1,
        // ch = 0, i = 2 gives 1 + 9 % 250 = 10.
        uint32_t v = i == 0 ? all_ones : i == 1 ? 0xF1u << (8 * (sb - 1)) : uint32_t(1 + (t * 7 + ch * 3 + i) % 250);
        PutSample(p, sb, v);
      }
  return out;
}

// Uses 32-bit samples, a 128 KB extended header and the gain block at byte 2048. The edit points
// the text and processing offsets at 512 with no text, and sets the 32-bit data type.
DztFixture CurrentUnitDzt32(int samples, int traces, const std::vector<float>& gain) {
  DztFixture s;
  s.bits = 32, s.samples = samples, s.traces = traces;
  s.extended_header_kb = 128;
  s.antname = "3207";
  s.range_gain = gain;
  s.range_gain_at = 2048;
  s.edit = [](DztHdr& h, int) {
    h.set_rh_text(512);
    h.set_rh_ntext(0);
    h.set_rh_proc(512);
    h.set_rh_dtype(DZT_DTYPE_S32);
  };
  return s;
}

std::string MakeHdText(const Dt1Fixture& s) {
  std::vector<std::string> lines = s.hd_lines;
  // The default lines are used only when hd_lines is empty. FINAL POSITION is (traces - 1) * step:
  // 5 traces at step 0.5 give 2.0.
  if (lines.empty()) {
    lines = {"1234",
             "Test line",
             "24/06/21",
             "NUMBER OF TRACES   = " + std::to_string(s.traces),
             "NUMBER OF PTS/TRC  = " + std::to_string(s.samples),
             "TIMEZERO AT POINT  = 10",
             "TOTAL TIME WINDOW  = " + std::to_string(s.time_window_ns) + ".000",
             "STARTING POSITION  = 0.0",
             "FINAL POSITION     = " + FormatText("%.1f", (s.traces - 1) * s.step),
             "STEP SIZE USED     = " + FormatText("%.1f", s.step),
             "POSITION UNITS     = m",
             "NOMINAL FREQUENCY  = 100.0",
             "ANTENNA SEPARATION = 1.0",
             "PULSER VOLTAGE (V) = 400",
             "NUMBER OF STACKS   = 8",
             "SURVEY MODE        = Reflection"};
  }
  std::string text;
  for (const auto& l : lines) text += l + (s.crlf ? "\r\n" : "\n");
  return text;
}

std::vector<uint8_t> MakeDt1File(const Dt1Fixture& s) {
  // Each trace is a 128-byte header followed by 16-bit samples.
  const size_t trace_bytes = 128 + 2 * size_t(s.samples);
  std::vector<uint8_t> out(trace_bytes * size_t(s.traces));
  for (int t = 0; t < s.traces; ++t) {
    uint8_t* h = out.data() + trace_bytes * size_t(t);
    // The trace number is t + 1 at byte 0 and t at byte 4; the samples in the pattern (i * 37 + t)
    // % 2000 - 1000 stay within -1000..999.
    PutLeF32(h, float(t + 1));
    PutLeF32(h + 4, float(t));
    PutLeF32(h + 8, float(s.samples));
    PutLeF32(h + 20, 2.0f);
    PutLeF32(h + 24, s.aux_trace_num ? float(t + 1) : 0.0f);
    PutLeF32(h + 28, 8.0f);
    PutLeF32(h + 32, float(s.time_window_ns));
    for (int i = 0; i < s.samples; ++i) PutLeI16(h + 128 + 2 * i, int16_t((i * 37 + t) % 2000 - 1000));
  }
  return out;
}

void WriteDt1Files(const std::string& dt1_path, const Dt1Fixture& s, const std::string& hd_ext) {
  WriteFileBytes(dt1_path, MakeDt1File(s));
  WriteFileText(ReplaceExtension(dt1_path, hd_ext), MakeHdText(s));
}

std::vector<uint8_t> MakeSegyFile(const SegyFixture& s) {
  // Format 3 gets 2-byte samples and any other format 4 bytes. The file starts with 3200 text
  // bytes and a 400-byte binary header, and each trace has a 240-byte header.
  const int sb = s.format == 3 ? 2 : 4;
  const size_t trace_bytes = 240 + size_t(sb) * size_t(s.samples > 0 ? s.samples : 0);
  std::vector<uint8_t> out(3600 + trace_bytes * size_t(s.traces), 0);
  auto put16 = [&](uint8_t* p, int v) {
    if (s.big_endian) PutBeU16(p, uint16_t(v)); else PutLeU16(p, uint16_t(v));
  };
  auto put32 = [&](uint8_t* p, uint32_t v) {
    if (s.big_endian) PutBeU32(p, v); else PutLeU32(p, v);
  };
  std::string card = "C 1 TEST LINE";
  std::copy(card.begin(), card.end(), out.begin());
  // The rest of the 3200-byte text header is padded with spaces.
  for (size_t i = card.size(); i < 3200; ++i) out[i] = ' ';
  put16(&out[3212], 1);
  put16(&out[3216], s.interval_ps);
  put16(&out[3218], s.interval_ps);
  put16(&out[3220], s.samples);
  put16(&out[3222], s.samples);
  put16(&out[3224], s.format);
  for (int t = 0; t < s.traces; ++t) {
    uint8_t* h = out.data() + 3600 + trace_bytes * size_t(t);
    put32(h, uint32_t(t + 1));
    put16(h + 114, s.samples);
    // A negative per-trace interval falls back to the file's interval.
    put16(h + 116, s.trace_interval_ps >= 0 ? s.trace_interval_ps : s.interval_ps);
    for (int i = 0; i < s.samples; ++i) {
      uint8_t* p = h + 240 + size_t(sb) * size_t(i);
      int v = (i * 13 + t) % 200 - 100;
      if (sb == 2) {
        put16(p, v);
      } else if (s.format == 1) {
        float f = float(v);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        put32(p, u);
      } else {
        put32(p, uint32_t(v));
      }
    }
  }
  return out;
}

void WriteDt1WithCompanionHd(const std::string& dt1_path, const Dt1Fixture& desc) {
  WriteFileBytes(dt1_path, MakeDt1File(desc));
  // Unlike WriteDt1Files, the HD name comes from CompanionHdName rather than from replacing the
  // extension.
  WriteFileText(CompanionHdName(dt1_path), MakeHdText(desc));
}

GprHeaderValues MakeHeaderValues() {
  GprHeaderValues v;
  v.day = 25, v.month = 12, v.year = 97;
  v.num_traces = 40000, v.num_samples = 512, v.time_zero_sample = 10;
  v.total_time_ns = 100;
  v.start_pos = 0.5, v.final_pos = 2.5, v.step_size = 1.0;
  v.pos_units = "metres";
  v.ant_freq = 200.0, v.ant_sep = 1.25, v.pulser_voltage = 400.0;
  v.num_stacks = 64;
  v.survey_mode = "Reflection";
  v.proc_hist = "step one\nstep two\n";
  v.job_number = "JOB17";
  v.title1 = "LINE A";
  v.title2 = "North field";
  return v;
}
