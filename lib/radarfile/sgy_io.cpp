/*
 * Reads SEG-Y reel headers and traces, reversing big-endian binary fields into host order. It
 * builds reel and trace headers for SEG-Y and SU output and prints headers as labelled listings
 * through HdrPrintDest. ReadSegyReelHdr opens a file by name, while GetSegyReelHdr works on an
 * open stream. Both go through ReadReelFromStream, which on success leaves the stream at the first
 * trace, so GetSegyTrace can read trace after trace using the byte order it reported. Status codes
 * index the message tables, and the helpers at the end fill in sample intervals and parse the card
 * texts of an existing header.
 */
#include "sgy_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "gen_io.h"
#include "hdr_print.h"
#include "zr_util1.h"

// Indexed by ReadSegyReelHdr's status, 0 to 8. Status 7 arises only here, since only this caller
// checks the format code.
const char* const ReadSegyReelHdrMsg[9] = {
    "ReadSegyReelHdr(): No errors.",
    "ReadSegyReelHdr() ERROR: NULL pointer in parameter list.",
    "ReadSegyReelHdr() ERROR: Opening file.  File or path name not found.",
    "ReadSegyReelHdr() ERROR: Opening file.  Read Access denied.",
    "ReadSegyReelHdr() ERROR: Opening file.  Unknown access error.",
    "ReadSegyReelHdr() ERROR: Short count from fread().",
    "ReadSegyReelHdr() WARNING: ftell() returned error.",
    "ReadSegyReelHdr() ERROR: Header format is not standard SEG-Y.",
    "ReadSegyReelHdr() ERROR: Samples per trace is zero in the reel header.",
};

// Indexed by GetSegyReelHdr's status. A stream gets no format check, so there is no bad-format
// entry.
const char* const GetSegyReelHdrMsg[5] = {
    "GetSegyReelHdr(): No errors.",
    "GetSegyReelHdr() ERROR: NULL pointer in parameter list.",
    "GetSegyReelHdr() ERROR: Short count from fread().",
    "GetSegyReelHdr() WARNING: ftell() returned error.",
    "GetSegyReelHdr() ERROR: Samples per trace is zero in the reel header.",
};

// Indexed by GetSegyTrace's status: 1 for a null argument, 2 when the header or the samples come
// short.
const char* const GetSegyTraceMsg[3] = {
    "GetSegyTrace(): No errors.",
    "GetSegyTrace() ERROR: NULL pointer in parameter list.",
    "GetSegyTrace() ERROR: Short count from fread().",
};

// Indexed by SetSgyFileHeader's status: one entry per range check, in the order the checks run.
const char* const SetSgyFileHeaderMsg[4] = {
    "SetSgyFileHeader(): No errors.",
    "SetSgyFileHeader() ERROR: Samples per trace must be 0 to 32767.",
    "SetSgyFileHeader() ERROR: Sample interval must be 0 to 32767 picoseconds.",
    "SetSgyFileHeader() ERROR: Sample format code must be 1 to 5.",
};

// ---------------------------------------------------------------- EBCDIC text
bool SegyTextIsEbcdic(const uint8_t* text) { return text[0] == 0xC3; }

// The table is built once by a constexpr lambda. Every code not given a character maps to a blank,
// so the output holds only the listed characters, blanks and zero bytes.
void EbcdicToAscii(uint8_t* text, size_t n) {
  // Code page 037: the printable characters; every other code becomes a blank.
  static constexpr auto kTable = [] {
    std::array<char, 256> t{};
    t.fill(' ');
    t[0x00] = '\0';
    t[0x40] = ' ';
    auto put = [&](int from, const char* chars) {
      for (int i = 0; chars[i] != 0; ++i) t[size_t(from + i)] = chars[i];
    };
    put(0x4B, ".<(+|&");
    t[0x5A] = '!';
    put(0x5B, "$*);");
    t[0x60] = '-';
    t[0x61] = '/';
    put(0x6B, ",%_>?");
    put(0x79, "`:#@'=\"");
    put(0x81, "abcdefghi");
    put(0x91, "jklmnopqr");
    t[0xA1] = '~';
    put(0xA2, "stuvwxyz");
    t[0xB0] = '^';
    put(0xBA, "[]");
    t[0xC0] = '{';
    put(0xC1, "ABCDEFGHI");
    t[0xD0] = '}';
    put(0xD1, "JKLMNOPQR");
    t[0xE0] = '\\';
    put(0xE2, "STUVWXYZ");
    put(0xF0, "0123456789");
    return t;
  }();
  // Exactly n bytes are converted in place, with no stop at a terminator.
  for (size_t i = 0; i < n; ++i) text[i] = uint8_t(kTable[text[i]]);
}

namespace {

constexpr const char* kModule = "sgy_io";

// ---------------------------------------------------------------- reading
enum class ReelRead { kOk, kShort, kTellFailed, kBadFormat, kNoSamples };

// Reverses the binary file header and the extension of a big-endian reel
// header; the text cards are bytes and stay as they are.
void SwapReelHdr(SegyReelHdr* hdr) {
  // The three runs cover bytes 3200 to 3599 without a gap: three 32-bit words, then 24 16-bit
  // fields ending at 3259, then 170 16-bit words of the extension.
  SwapBytesInPlace(hdr->b + 3200, 3, 4);
  SwapBytesInPlace(hdr->b + 3212, 24, 2);
  SwapBytesInPlace(hdr->b + 3260, 170, 2);
}

ReelRead ReadReelFromStream(FILE* fp, int* byte_order, int64_t* num_traces, SegyReelHdr* hdr,
                            bool check_format, const SegyReelReadOptions& options = {}) {
  // A short read returns before the byte order or num_traces are touched, so num_traces keeps the
  // value the caller passed.
  if (std::fread(hdr->b, 1, kSegyReelHdrBytes, fp) != size_t(kSegyReelHdrBytes))
    return ReelRead::kShort;
  // A format code above 255 read little-endian is a small code stored
  // big-endian.
  if (options.ebcdic_to_ascii && SegyTextIsEbcdic(hdr->b)) EbcdicToAscii(hdr->b, kSegyTextBytes);
  // Example: code 1 stored big-endian reads as 256, so the header is reversed. The signed read
  // recognises big-endian codes only up to 127, whose swapped value stays positive; the unsigned
  // option recognises them up to 255.
  const int format_as_stored =
      options.order_by_unsigned_format ? int(GetLeU16(hdr->b + kSgyFormatCode)) : int(GetLeI16(hdr->b + kSgyFormatCode));
  if (format_as_stored > 255) {
    *byte_order = 1;
    SwapReelHdr(hdr);
  } else {
    *byte_order = 0;
  }
  // Only ReadSegyReelHdr asks for this check. It runs after the swap, so a valid big-endian code
  // passes.
  if (check_format) {
    int fmt = hdr->FormatCode();
    if (fmt < 1 || fmt > kSgyFormatIeeeFloat) return ReelRead::kBadFormat;
  }
  *num_traces = -1;
  // The position is saved and restored around the seek to the end, so on success the stream sits
  // right after the reel header.
  long here = std::ftell(fp);
  if (here < 0 || std::fseek(fp, 0, SEEK_END) != 0) return ReelRead::kTellFailed;
  long end = std::ftell(fp);
  std::fseek(fp, here, SEEK_SET);
  if (end < 0) return ReelRead::kTellFailed;
  int samples = hdr->SamplesPerTrace();
  // A zero or negative count is refused here, so the trace size below is never built from it.
  if (samples <= 0) return ReelRead::kNoSamples;
  // Example: 512 samples of a 2-byte format make 240 + 1024 = 1264-byte traces. A file of 3600 +
  // 100*1264 + 500 bytes gives 100 traces, and the partial tail is dropped.
  int64_t trace_bytes = kSegyTraceHdrBytes + int64_t(samples) * SegyBytesPerSample(hdr->FormatCode());
  *num_traces = end > kSegyReelHdrBytes ? (int64_t(end) - kSegyReelHdrBytes) / trace_bytes : 0;
  return ReelRead::kOk;
}

// Field widths of a trace header, in order: (count, width).
constexpr int kTraceHdrRuns[][2] = {{7, 4}, {4, 2}, {8, 4}, {2, 2}, {4, 4}, {46, 2}, {30, 2}};

void SwapTraceHdr(SegyTraceHdr* hdr) { SwapSegyTraceHdrBytes(hdr->b); }

// ---------------------------------------------------------------- building
// Up to `max_lines` lines of a multi-line text, each without its line end.
std::vector<std::string> LeadingLines(const char* text, size_t max_lines) {
  std::vector<std::string> lines;
  if (!Given(text)) return lines;
  std::string_view rest(text);
  // Example: "A\r\nB\nC" with max_lines 2 gives "A" and "B". An empty line in between is kept as
  // an empty string, and a final line end adds no extra line.
  while (!rest.empty() && lines.size() < max_lines) {
    size_t nl = rest.find('\n');
    std::string line(rest.substr(0, nl));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  return lines;
}

// Out-of-range values stick at the nearest int16 bound rather than wrapping.
int16_t Saturate16(int64_t v) {
  return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// The cards of a reel header being built: texts go to the next card, cut at
// the card's width; texts after card 40 are dropped.
struct CardWriter {
  SegyReelHdr* hdr;
  int next = 1;  // number of the next card to fill (1..40)

  // Each card starts with the four-character "Cnn " prefix written by SetSgyFileHeader, so its
  // text starts four bytes in. With 80-byte cards, card 2's text starts at byte 84.
  int TextOffset(int card) const { return (card - 1) * kSegyCardWidth + 4; }
  void Put(int card, std::string_view text, size_t max_chars) {
    // Cards outside 1 to kSegyCardCount are ignored. The copy is cut at the smallest of the text,
    // max_chars and the card's text width, and no terminator is written, so the blanks already
    // there remain.
    if (card < 1 || card > kSegyCardCount) return;
    size_t n = std::min({text.size(), max_chars, size_t(kSegyCardWidth - 4)});
    std::memcpy(hdr->b + TextOffset(card), text.data(), n);
  }
  void Next(std::string_view text, size_t max_chars = kSegyCardWidth - 4) {
    Put(next, text, max_chars);
    // next stops one past the last card, so every later text reaches Put with an out-of-range card
    // and is dropped.
    if (next <= kSegyCardCount) ++next;
  }
};

void DebugPiece(int offset, const char* name, const std::string& text) {
  // Nothing is printed unless gpr_debug is set. The "||" marks where the text ends, so trailing
  // blanks show.
  if (!gpr_debug) return;
  std::printf("offset = %d  %s = %s||\n", offset, name, text.c_str());
  DebugPause();
}

// SetSgyFileHeader zeroes the binary part before any PutText call, so the byte left free ends the
// text.
void PutText(SegyReelHdr* hdr, int offset, const std::string& text, size_t field_bytes) {
  size_t n = std::min(text.size(), field_bytes - 1);  // room for the terminator
  std::memcpy(hdr->b + offset, text.data(), n);
}

}  // namespace

// The runs of kTraceHdrRuns add up to 240 bytes. Each run reverses count fields of the given
// width, and then p moves past them to the next run.
void SwapSegyTraceHdrBytes(uint8_t* p) {
  for (const auto& run : kTraceHdrRuns) {
    SwapBytesInPlace(p, uint64_t(run[0]), run[1]);
    p += run[0] * run[1];
  }
}

// Truncates toward zero: 1.2345 gives 1234 and -0.0019 gives -1. NaN gives 0, and values beyond
// the int32 range, infinities included, stick at its bounds.
int32_t SaturatingThousandths(double value) {
  double v = std::trunc(value * 1000.0);
  if (std::isnan(v)) return 0;
  if (v >= double(INT32_MAX)) return INT32_MAX;
  if (v <= double(INT32_MIN)) return INT32_MIN;
  return int32_t(v);
}

namespace {

// Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3. NaN and out-of-range values are
// handled as in SaturatingThousandths.
int32_t SaturatingRound(double value) {
  const double v = std::round(value);
  if (std::isnan(v)) return 0;
  if (v >= double(INT32_MAX)) return INT32_MAX;
  if (v <= double(INT32_MIN)) return INT32_MIN;
  return int32_t(v);
}

}  // namespace

void SetSegyTracePlace(uint8_t* trace_hdr, int64_t trace_num, double position) {
  GPR_ASSERT(trace_hdr != NULL, kModule);
  const int32_t number = int32_t(std::clamp<int64_t>(trace_num, INT32_MIN, INT32_MAX));
  for (int off : {kStrTraceSeqLine, kStrTraceSeqReel, kStrFieldRecord}) PutLeI32(trace_hdr + off, number);
  int scalar = GetLeI16(trace_hdr + kStrCoordScalar);
  // A zero scalar is replaced by -1000. The other three coordinates, held unscaled until now, are
  // multiplied by 1000 so they keep their value under the new scalar.
  if (scalar == 0) {
    scalar = -1000;
    PutLeI16(trace_hdr + kStrCoordScalar, int16_t(scalar));
    for (int off : {kStrSrcY, kStrRecX, kStrRecY})
      PutLeI32(trace_hdr + off, SaturatingRound(GetLeI32(trace_hdr + off) * 1000.0));
  }
  // A negative scalar multiplies by its magnitude and a positive one divides: with -1000, position
  // 12.3456 is stored as 12346, and with 10 as 1.
  const double stored = scalar < 0 ? position * -double(scalar) : position / double(scalar);
  PutLeI32(trace_hdr + kStrSrcX, SaturatingRound(stored));
}

int ReadSegyReelHdr(const char* filename, int* byte_order, int64_t* num_traces, SegyReelHdr* hdr) {
  if (filename == nullptr || byte_order == nullptr || num_traces == nullptr || hdr == nullptr)
    return 1;
  FILE* fp = OpenFile(filename, "rb");
  if (fp == nullptr) {
    // errno from the failed open picks the status: a missing path gives 2, a refused access 3, and
    // anything else 4.
    if (errno == ENOENT || errno == ENOTDIR) return 2;
    if (errno == EACCES || errno == EPERM) return 3;
    return 4;
  }
  ReelRead r = ReadReelFromStream(fp, byte_order, num_traces, hdr, true);
  // The file is closed before the read result is mapped, so no stream is left open for the caller.
  std::fclose(fp);
  // On failure the outputs keep whatever ReadReelFromStream had already written.
  switch (r) {
    case ReelRead::kOk: return 0;
    case ReelRead::kShort: return 5;
    case ReelRead::kTellFailed: return 6;
    case ReelRead::kBadFormat: return 7;
    case ReelRead::kNoSamples: return 8;
  }
  return 0;
}

int GetSegyReelHdr(int* byte_order, int64_t* num_traces, SegyReelHdr* hdr, FILE* fp,
                   const SegyReelReadOptions& options) {
  if (byte_order == nullptr || num_traces == nullptr || hdr == nullptr || fp == nullptr) return 1;
  // Rewinding makes the read start at byte 0 whatever the stream's position was.
  std::rewind(fp);
  switch (ReadReelFromStream(fp, byte_order, num_traces, hdr, false, options)) {
    case ReelRead::kOk: return 0;
    case ReelRead::kShort: return 2;
    case ReelRead::kTellFailed: return 3;
    case ReelRead::kBadFormat: return 0;  // not tested on a stream
    case ReelRead::kNoSamples: return 4;
  }
  return 0;
}

int GetSegyTrace(int byte_order, int format_code, int64_t sample_bytes, int64_t num_samples,
                 SegyTraceHdr* trace_hdr, void* samples, FILE* fp) {
  if (trace_hdr == nullptr || samples == nullptr || fp == nullptr) return 1;
  GPR_ASSERT(sample_bytes >= 0, kModule);
  // A short header read and a short sample read both return 2, and the stream is then past
  // whatever was read.
  if (std::fread(trace_hdr->b, 1, kSegyTraceHdrBytes, fp) != size_t(kSegyTraceHdrBytes)) return 2;
  if (std::fread(samples, 1, size_t(sample_bytes), fp) != size_t(sample_bytes)) return 2;
  // With big-endian data the header is always reversed, but the samples only for the listed 2-byte
  // and 4-byte codes; samples of other format codes are left as read.
  if (byte_order) {
    SwapTraceHdr(trace_hdr);
    int width = 0;
    if (format_code == kSgyFormatInt16) width = 2;
    else if (format_code == kSgyFormatFloat || format_code == kSgyFormatInt32 ||
             format_code == kSgyFormatFixedGain || format_code == kSgyFormatIeeeFloat)
      width = 4;
    if (width > 0) {
      // Only whole words inside the buffer are swapped: with 1024 sample bytes and width 2,
      // num_samples 600 swaps 512 samples. A negative count swaps none.
      int64_t count = std::clamp<int64_t>(num_samples, 0, sample_bytes / width);
      SwapBytesInPlace(static_cast<uint8_t*>(samples), uint64_t(count), width);
    }
  }
  return 0;
}

int SetSgyFileHeader(const GprHeaderValues& v, const char* text, int sample_format, SegyReelHdr* HdrPtr) {
  GPR_ASSERT(HdrPtr != NULL, kModule);
  // The three checks run before the header is touched, so a failing call leaves HdrPtr unchanged.
  if (v.num_samples < 0 || v.num_samples > 32767) return 1;
  int64_t interval = 0;
  // The interval in picoseconds spreads the window over n-1 gaps: 50 ns over 512 samples gives
  // 50000/511 = 97 by integer division. With fewer than 2 samples it stays 0. 100 ns over 2
  // samples gives 100000, which is refused as status 2.
  if (v.num_samples >= 2) interval = int64_t(v.total_time_ns) * 1000 / (v.num_samples - 1);
  if (interval < 0 || interval > 32767) return 2;
  if (sample_format < 1 || sample_format > kSgyFormatIeeeFloat) return 3;

  SegyReelHdr& h = *HdrPtr;
  // The text area is filled with blanks, and each card gets its "Cnn " prefix, C01 to C40, before
  // any text goes in.
  std::memset(h.b, ' ', kSegyTextBytes);
  for (int k = 1; k <= kSegyCardCount; ++k) {
    char prefix[16];  // room for any int, though k stays within 1..40
    std::snprintf(prefix, sizeof prefix, "C%02d ", k);
    std::memcpy(h.b + (k - 1) * kSegyCardWidth, prefix, 4);
  }
  CardWriter cards{&h};
  // The job number goes to card 1, at most 10 characters of it. Card 2 is the first card for the
  // following texts whether or not card 1 was used.
  if (Given(v.job_number.c_str())) {
    std::string job(v.job_number.c_str());
    DebugPiece(cards.TextOffset(1), "job_number", job);
    cards.Put(1, job, 10);
  }
  cards.next = 2;
  // The first two lines of text are taken once and used twice: as card texts when there is no
  // title1, and as extension titles below.
  std::vector<std::string> text_lines = LeadingLines(text, 2);
  if (Given(v.title1.c_str())) {
    DebugPiece(cards.TextOffset(cards.next), "title1", v.title1.c_str());
    cards.Next(v.title1.c_str(), 69);
    // title2 is used only together with title1. Without title1, the text lines take the place of
    // both titles.
    if (Given(v.title2.c_str())) {
      DebugPiece(cards.TextOffset(cards.next), "title2", v.title2.c_str());
      cards.Next(v.title2.c_str(), 69);
    }
  } else {
    for (const std::string& line : text_lines) {
      DebugPiece(cards.TextOffset(cards.next), "cp_next", line);
      cards.Next(line, 69);
    }
  }

  // From here each value takes the next free card in a fixed order. Once all 40 cards are used,
  // CardWriter drops the rest.
  cards.Next(FormatText("%02d/%02d/%02d  (DD/MM/YY)", v.day, v.month, v.year));
  cards.Next(CardKeyPrefix(kKeyTraces, 21) + FormatText("%ld", v.num_traces));
  cards.Next(CardKeyPrefix(kKeySamples, 21) + FormatText("%ld", v.num_samples));
  cards.Next(CardKeyPrefix(kKeyTimeZero, 21) + FormatText("%ld", v.time_zero_sample));
  cards.Next(CardKeyPrefix(kKeyWindow, 21) + FormatText("%d  ns", v.total_time_ns));
  cards.Next(CardKeyPrefix(kKeyStart, 21) + FormatText("%f", v.start_pos));
  cards.Next(CardKeyPrefix(kKeyFinal, 21) + FormatText("%f", v.final_pos));
  cards.Next(CardKeyPrefix(kKeyStep, 21) + FormatText("%f", v.step_size));
  const char* units_text = Given(v.pos_units.c_str()) ? v.pos_units.c_str() : "unknown";
  cards.Next(CardKeyPrefix(kKeyUnits, 21) + FormatText("%s", units_text));
  cards.Next(CardKeyPrefix(kKeyFrequency, 21) + FormatText("%f  MHz", v.ant_freq));
  cards.Next(CardKeyPrefix(kKeySeparation, 21) + FormatText("%f", v.ant_sep));
  cards.Next(CardKeyPrefix(kKeyVoltage, 21) + FormatText("%f", v.pulser_voltage));
  cards.Next(CardKeyPrefix(kKeyStacks, 21) + FormatText("%d", v.num_stacks));
  const char* mode_text = Given(v.survey_mode.c_str()) ? v.survey_mode.c_str() : "unknown";
  cards.Next(CardKeyPrefix(kKeyMode, 21) + FormatText("%s", mode_text));
  // The source file name and the two rates get a card only when given or positive, and the cards
  // after them move up one for each that is left out.
  if (Given(v.source_filename.c_str())) cards.Next(FormatText("SOURCE DATA FILE     = %s", v.source_filename.c_str()));
  if (v.traces_per_sec > 0.0) cards.Next(CardKeyPrefix(kKeyTracesPerSec, 21) + FormatText("%f", v.traces_per_sec));
  if (v.meters_per_mark > 0.0)
    cards.Next(CardKeyPrefix(kKeyMetersPerMark, 21) + FormatText("%f", v.meters_per_mark));

  const bool have_gain = !v.gain_pts.empty();
  if (have_gain) {
    cards.Next(CardKeyPrefix(kKeyGainCount, 21) + FormatText("%d", int(v.gain_pts.size())));
    const std::string continuation = "GAIN POINTS (db) = ";
    // The first line has no blank after '=' and continuation lines have one. A line is flushed
    // once it reaches 66 characters, so with 8-character values six fit on each card (18 + 6*8 =
    // 66).
    std::string line = "GAIN POINTS (db) =";
    for (int i = 0; i < int(v.gain_pts.size()); ++i) {
      if (line.size() >= 66) {
        cards.Next(line);
        line = continuation;
      }
      line += FormatText(" %7.3f", v.gain_pts[size_t(i)]);
    }
    // The last line is written only if it holds a value beyond the continuation text. The first
    // line always does, since at least one value was added to it.
    if (line.size() > continuation.size()) cards.Next(line);
  }

  if (Given(v.proc_hist.c_str())) {
    std::string hist(v.proc_hist.c_str());
    // A CR before an LF becomes a blank, so DOS line ends split like plain LF ends, and the blank
    // is cleaned later.
    for (size_t i = 0; i + 1 < hist.size(); ++i)
      if (hist[i] == '\r' && hist[i + 1] == '\n') hist[i] = ' ';
    size_t pos = 0;
    // Each history line takes one card, cut to 74 characters here and to the card width by Put,
    // until the cards run out.
    while (pos < hist.size() && cards.next <= kSegyCardCount) {
      size_t nl = hist.find('\n', pos);
      if (nl == std::string::npos) nl = hist.size();
      cards.Next(std::string_view(hist).substr(pos, nl - pos), 74);
      pos = nl + 1;
    }
  }

  // Every byte outside printable ASCII in the whole text area becomes a blank, line ends and tabs
  // included.
  for (int i = 0; i < kSegyTextBytes; ++i)
    if (h.b[i] < 0x21 || h.b[i] > 0x7E) h.b[i] = ' ';

  // Binary file header.
  std::memset(h.b + kSegyTextBytes, 0, kSegyReelHdrBytes - kSegyTextBytes);
  std::string units = Given(v.pos_units.c_str()) ? v.pos_units.c_str() : "";
  for (char& c : units) c = char(std::tolower(static_cast<unsigned char>(c)));
  int16_t measure = 0;
  // Units are matched as lower-case substrings: "Meters" gives 1, "feet" or "inches" gives 2, and
  // any other text or none gives 0.
  if (units.find("meter") != std::string::npos || units.find("metre") != std::string::npos)
    measure = 1;
  else if (units.find("feet") != std::string::npos || units.find("inches") != std::string::npos)
    measure = 2;
  // The sample count has already passed the 0 to 32767 check and the interval its own check, so
  // these int16 casts do not wrap.
  h.SetI16(kSgyDataTraces, 1);
  h.SetI16(kSgySampleInterval, int16_t(interval));
  h.SetI16(kSgyFieldSampleInterval, int16_t(interval));
  h.SetI16(kSgySamplesPerTrace, int16_t(v.num_samples));
  h.SetI16(kSgyOrigSamplesPerTrace, int16_t(v.num_samples));
  h.SetI16(kSgyFormatCode, int16_t(sample_format));
  h.SetI16(kSgySortingCode, 3);
  // These two codes depend on whether gain points were given.
  h.SetI16(kSgyGainRecovered, have_gain ? 1 : 2);
  h.SetI16(kSgyAmpRecovery, have_gain ? 4 : 1);
  h.SetI16(kSgyMeasurementSystem, measure);

  // Extension.
  h.SetI16(kSgyExtTraces, Saturate16(v.num_traces));
  // The extension applies the same choice between titles and text lines as the cards, and each
  // PutText leaves the last byte of its field zero.
  if (Given(v.job_number.c_str())) PutText(&h, kSgyExtJobNumber, v.job_number.c_str(), 10);
  if (Given(v.title1.c_str())) {
    PutText(&h, kSgyExtTitle1, v.title1.c_str(), 70);
    if (Given(v.title2.c_str())) PutText(&h, kSgyExtTitle2, v.title2.c_str(), 20);
  } else {
    if (text_lines.size() > 0) PutText(&h, kSgyExtTitle1, text_lines[0], 70);
    if (text_lines.size() > 1) PutText(&h, kSgyExtTitle2, text_lines[1], 20);
  }
  PutText(&h, kSgyExtDate, FormatText("%02d/%02d/%02d (D/M/Y)", v.day, v.month, v.year), 20);
  h.SetI16(kSgyExtStacks, Saturate16(v.num_stacks));
  // NaN gives 0. Other voltages are clamped to ±1e9 before the integer cast and then saturated to
  // int16.
  h.SetI16(kSgyExtPulserVoltage,
           std::isnan(v.pulser_voltage) ? 0 : Saturate16(int64_t(std::clamp(v.pulser_voltage, -1e9, 1e9))));
  if (Given(v.survey_mode.c_str())) PutText(&h, kSgyExtSurveyMode, v.survey_mode.c_str(), 20);
  // The frequency is stored as a 32-bit float.
  h.SetF32(kSgyExtFrequency, float(v.ant_freq));
  return 0;
}

void SetSgyTraceHeader(long trace_num, double ant_sep, double elevation, double position, int lag,
                       int num_samples, int sample_interval, SegyTraceHdr* hdr) {
  GPR_ASSERT(hdr != NULL, kModule);
  // The whole header is zeroed first, so every field not set here reads 0.
  std::memset(hdr->b, 0, kSegyTraceHdrBytes);
  int32_t tn = int32_t(std::clamp<long>(trace_num, INT32_MIN, INT32_MAX));
  hdr->SetI32(kStrTraceSeqLine, tn);
  hdr->SetI32(kStrTraceSeqReel, tn);
  hdr->SetI32(kStrFieldRecord, tn);
  hdr->SetI32(kStrTraceInRecord, 1);
  hdr->SetI16(kStrTraceId, 100);
  hdr->SetI16(kStrVertSum, 1);
  hdr->SetI16(kStrHorizStack, 1);
  hdr->SetI16(kStrDataUse, 1);
  // Distances are stored in thousandths under scalar -1000: an antenna separation of 1.0 gives
  // 1000, and 0.25 gives 250.
  hdr->SetI32(kStrOffset, SaturatingThousandths(ant_sep));
  hdr->SetI32(kStrRecElevation, SaturatingThousandths(elevation));
  hdr->SetI32(kStrSrcElevation, SaturatingThousandths(elevation));
  hdr->SetI16(kStrElevScalar, -1000);
  hdr->SetI16(kStrCoordScalar, -1000);
  hdr->SetI32(kStrSrcX, SaturatingThousandths(position));
  hdr->SetI16(kStrCoordUnits, 1);
  // The lag is saturated to int16 rather than wrapped.
  hdr->SetI16(kStrLagA, Saturate16(lag));
  // Sample count and interval are unsigned 16-bit fields.
  PutLeU16(hdr->b + kStrSamples, uint16_t(std::clamp(num_samples, 0, 65535)));
  PutLeU16(hdr->b + kStrSampleInterval, uint16_t(std::clamp(sample_interval, 0, 65535)));
  hdr->SetI16(kStrGainType, 1);
}

// The creator tag names the sibling program; the contact address is left out.
static constexpr char kSuCreatorTag[] = "SEISOUT ";

void SetSuTraceHeader(long trace_num, double ant_sep, double elevation, double src_x,
                      double src_y, double rec_x, double rec_y, int lag, int num_samples,
                      int sample_interval, int year, int day_of_year, int hour, int minute,
                      int second, SegyTraceHdr* hdr) {
  GPR_ASSERT(hdr != NULL, kModule);
  // The layout is that of SetSgyTraceHeader, but with a different trace ID, all four elevation
  // fields, both coordinate pairs, the recording time and the creator tag.
  std::memset(hdr->b, 0, kSegyTraceHdrBytes);
  int32_t tn = int32_t(std::clamp<long>(trace_num, INT32_MIN, INT32_MAX));
  hdr->SetI32(kStrTraceSeqLine, tn);
  hdr->SetI32(kStrTraceSeqReel, tn);
  hdr->SetI32(kStrFieldRecord, tn);
  hdr->SetI32(kStrTraceInRecord, 1);
  hdr->SetI16(kStrTraceId, 200);
  hdr->SetI16(kStrVertSum, 1);
  hdr->SetI16(kStrHorizStack, 1);
  hdr->SetI16(kStrDataUse, 1);
  hdr->SetI32(kStrOffset, SaturatingThousandths(ant_sep));
  int32_t elev = SaturatingThousandths(elevation);
  for (int off : {kStrRecElevation, kStrSrcElevation, kStrRecDatum, kStrSrcDatum})
    hdr->SetI32(off, elev);
  hdr->SetI16(kStrElevScalar, -1000);
  hdr->SetI16(kStrCoordScalar, -1000);
  hdr->SetI32(kStrSrcX, SaturatingThousandths(src_x));
  hdr->SetI32(kStrSrcY, SaturatingThousandths(src_y));
  hdr->SetI32(kStrRecX, SaturatingThousandths(rec_x));
  hdr->SetI32(kStrRecY, SaturatingThousandths(rec_y));
  hdr->SetI16(kStrCoordUnits, 1);
  // SU keeps lag and interval in thousandths, in the low 16 bits.
  PutLeU16(hdr->b + kStrLagA, uint16_t(int64_t(lag) * 1000));
  PutLeU16(hdr->b + kStrSamples, uint16_t(std::clamp(num_samples, 0, 65535)));
  PutLeU16(hdr->b + kStrSampleInterval, uint16_t(int64_t(sample_interval) * 1000));
  hdr->SetI16(kStrGainType, 0);
  // The time fields are clamped to their calendar ranges, so an hour of 25 becomes 23.
  hdr->SetI16(kStrYear, int16_t(std::clamp(year, 0, 4000)));
  hdr->SetI16(kStrDayOfYear, int16_t(std::clamp(day_of_year, 0, 366)));
  hdr->SetI16(kStrHour, int16_t(std::clamp(hour, 0, 23)));
  hdr->SetI16(kStrMinute, int16_t(std::clamp(minute, 0, 59)));
  hdr->SetI16(kStrSecond, int16_t(std::clamp(second, 0, 59)));
  hdr->SetI16(kStrTimeBasis, 1);
  // The tag is copied without its terminator, so it takes exactly its own characters in the
  // header.
  std::memcpy(hdr->b + kStrSuCreatorTag, kSuCreatorTag, sizeof kSuCreatorTag - 1);
}

// ---------------------------------------------------------------- printers
namespace {

struct BinField {
  const char* label;
  int offset;
  int width;  // 4 or 2
};

constexpr BinField kReelFields[] = {
    {"SEG-Y job ID", 3200, 4},          {"line number", 3204, 4},
    {"reel number", 3208, 4},           {"data traces/record", 3212, 2},
    {"aux. traces/record", 3214, 2},    {"reel sample interval", 3216, 2},
    {"fld. sample interval", 3218, 2},  {"samples per trace", 3220, 2},
    {"orig. samples/trace", 3222, 2},   {"sample format code", 3224, 2},
    {"CDP fold", 3226, 2},              {"trace sorting code", 3228, 2},
    {"vertical sum code", 3230, 2},     {"start sweep freq.", 3232, 2},
    {"end sweep freq.", 3234, 2},       {"sweep length", 3236, 2},
    {"sweep type code", 3238, 2},       {"trace no. of sweep ch", 3240, 2},
    {"sweep taper length", 3242, 2},    {"sweep taper length", 3244, 2},
    {"sweep taper type", 3246, 2},      {"correl. trace code", 3248, 2},
    {"bin. gain rec. code", 3250, 2},   {"amp. rec. method", 3252, 2},
    {"meas. system code", 3254, 2},     {"impuls sig. pol. code", 3256, 2},
    {"vib. pol. code", 3258, 2},
};

// Trace-header fields from byte 4; width 3 marks an unsigned 16-bit field.
constexpr BinField kTraceFields[] = {
    {"trace seq. in reel", 4, 4},      {"field record number", 8, 4},
    {"trace num in fld num", 12, 4},   {"energy src pt num", 16, 4},
    {"CDP ensemble num", 20, 4},       {"trace num in CDP ens", 24, 4},
    {"trace ID code", 28, 2},          {"num vert sum traces", 30, 2},
    {"num horiz sum traces", 32, 2},   {"data use", 34, 2},
    {"dist from src to rec", 36, 4},   {"rec elev above SL", 40, 4},
    {"src elev above SL", 44, 4},      {"src depth below surf", 48, 4},
    {"rec datum elevation", 52, 4},    {"src datum elevation", 56, 4},
    {"water depth at src", 60, 4},     {"water depth at rec", 64, 4},
    {"scale factor prev 7", 68, 2},    {"scale factor next 4", 70, 2},
    {"X source coord", 72, 4},         {"Y source coord", 76, 4},
    {"X group coord", 80, 4},          {"Y group coord", 84, 4},
    {"coord units code", 88, 2},       {"weathering velocity", 90, 2},
    {"subweathering vel", 92, 2},      {"src uphole time", 94, 2},
    {"rec group uphole time", 96, 2},  {"src static correction", 98, 2},
    {"group static correct", 100, 2},  {"total static applied", 102, 2},
    {"lag time A", 104, 2},            {"lag time B", 106, 2},
    {"delay record time", 108, 2},     {"mute time--start", 110, 2},
    {"mute time--end", 112, 2},        {"num samps in trace", 114, 3},
    {"sample interval", 116, 3},       {"gain type code", 118, 2},
    {"instrum gain const", 120, 2},    {"instrum early gain", 122, 2},
    {"correlated (y/n)", 124, 2},      {"sweep freq start", 126, 2},
    {"sweep freq end", 128, 2},        {"sweep length", 130, 2},
    {"sweep type code", 132, 2},       {"sweep taper at start", 134, 2},
    {"sweep taper at end", 136, 2},    {"taper type", 138, 2},
    {"alias filter freq", 140, 2},     {"alias filter slope", 142, 2},
    {"notch filter freq", 144, 2},     {"notch filter slope", 146, 2},
    {"low cut freq", 148, 2},          {"high cut freq", 150, 2},
    {"low cut slope", 152, 2},         {"high cut slope", 154, 2},
    {"year data recorded", 156, 2},    {"day of year", 158, 2},
    {"hour of day", 160, 2},           {"minute of hour", 162, 2},
    {"second of minute", 164, 2},      {"time basis code", 166, 2},
    {"trace wgt factor", 168, 2},      {"geoph grp no roll sw", 170, 2},
    {"geoph grp no trace 1", 172, 2},  {"geoph grp no last tr", 174, 2},
    {"gap size", 176, 2},              {"overtravel taper code", 178, 2},
};

// Width 4 prints a signed 32-bit field, width 3 an unsigned 16-bit one, and any other width a
// signed 16-bit one.
void PrintField(HdrPrintDest& out, const BinField& f, const uint8_t* p) {
  if (f.width == 4) out.Printf("%-21s= %ld\n", f.label, long(GetLeI32(p + f.offset)));
  else if (f.width == 3) out.Printf("%-21s= %hu\n", f.label, GetLeU16(p + f.offset));
  else out.Printf("%-21s= %hd\n", f.label, GetLeI16(p + f.offset));
}

// Whether an SU listing shows the field at `offset`.
bool SuShows(int offset) {
  // The offsets are field starts: 4 to 59 covers the sequence, ID and elevation fields; 68 to 88
  // the scalars and coordinates; 104 lag A; 114 to 118 the sample count, interval and gain type;
  // 156 to 164 the date and time.
  return (offset >= 4 && offset <= 59) || (offset >= 68 && offset <= 88) || offset == 104 ||
         (offset >= 114 && offset <= 118) || (offset >= 156 && offset <= 164);
}

}  // namespace

void PrintSegyReelHdr(int byte_order, int64_t num_traces, const char* dest, const char* filename,
                      const SegyReelHdr* hdr) {
  GPR_ASSERT(hdr != NULL, kModule);
  DiscardKeys();
  // out is destroyed when the function returns, which commits a file destination or flushes the
  // stream.
  HdrPrintDest out(dest);
  out.Printf("\n\nSEG-Y reel header for file %s:\n", filename ? filename : "");
  // A count of zero or below, such as the -1 left by a failed size measurement, is not printed.
  if (num_traces > 0) out.Printf("number of GPR traces  = %lld\n", static_cast<long long>(num_traces));
  out.Printf(byte_order ? "Byte storage order is big-endian (Motorola style)\n"
                        : "Byte storage order is little-endian (Intel style)\n");
  for (int k = 1; k <= kSegyCardCount; ++k) {
    char card[kSegyCardWidth];
    // Each card is copied into a local buffer and terminated, so width-1 bytes are printed, and a
    // zero byte inside a card ends it early.
    std::memcpy(card, hdr->Card(k), kSegyCardWidth - 1);
    card[kSegyCardWidth - 1] = '\0';
    out.Printf("%s\n", card);
    // WaitKeyIsEsc is called after cards 21 and 40 and again after the amplitude recovery field,
    // and its result is not used.
    if (k == 21 || k == 40) WaitKeyIsEsc();
  }
  if (byte_order) out.Printf("NOTE: byte storage order has been reversed for Intel PC use\n");
  for (const BinField& f : kReelFields) {
    PrintField(out, f, hdr->b);
    if (f.offset == kSgyAmpRecovery) WaitKeyIsEsc();
  }
  out.Printf("Unassigned (optional buffer) not displayed\n");
}

void PrintSegyTraceHdr(const char* dest, const SegyTraceHdr* hdr) {
  GPR_ASSERT(hdr != NULL, kModule);
  DiscardKeys();
  HdrPrintDest out(dest);
  // The trace number shown is the 32-bit field at offset 0, which kTraceFields does not list
  // because it starts at 4.
  out.Printf("SEG-Y header for trace number %ld:\n", long(hdr->I32(0)));
  for (const BinField& f : kTraceFields) {
    PrintField(out, f, hdr->b);
    if (f.offset == 80 || f.offset == 132) WaitKeyIsEsc();
  }
  out.Printf("Unassigned (optional buffer) not displayed\n");
}

void PrintSuTraceHdr(const char* dest, const SegyTraceHdr* hdr) {
  GPR_ASSERT(hdr != NULL, kModule);
  DiscardKeys();
  HdrPrintDest out(dest);
  out.Printf("SU header for trace number %ld:\n", long(hdr->I32(0)));
  for (const BinField& f : kTraceFields) {
    if (!SuShows(f.offset)) continue;
    PrintField(out, f, hdr->b);
    if (f.offset == kStrCoordUnits) WaitKeyIsEsc();
  }
}

// ---------------------------------------------------------------- writer helpers
int SegyFormatOfElement(int datatype) {
  // Element types without a SEG-Y format return 0. That is outside the range SetSgyFileHeader
  // accepts, so it refuses them with status 3.
  switch (datatype) {
    case ELEM_S16: return kSgyFormatInt16;
    case ELEM_S32: return kSgyFormatInt32;
    case ELEM_F32: return kSgyFormatIeeeFloat;
    default: return 0;
  }
}

// The input's own interval wins when it is positive. Otherwise the interval comes from the window:
// 50 ns over 512 samples gives 97.85, rounded to 98. Fewer than 2 samples, NaN, or a result
// outside 1 to 32767 gives 0.
int SegyKeptIntervalPs(const SegyReelHdr& input, double window_ns, int samples) {
  const int stated = input.I16(kSgySampleInterval);
  if (stated >= 1) return stated;
  if (samples < 2) return 0;
  const double ps = window_ns * 1000.0 / (samples - 1);
  if (!(ps >= 1.0 && ps < 32767.5)) return 0;
  return int(ps + 0.5);
}

void SetSegyReelInterval(const SegyReelHdr& input, double window_ns, int samples, SegyReelHdr* HdrPtr) {
  GPR_ASSERT(HdrPtr != NULL, "sgy_io");
  const int ps = SegyKeptIntervalPs(input, window_ns, samples);
  // 0 means no interval could be kept, and the target header is then left as it was.
  if (ps == 0) return;
  HdrPtr->SetI16(kSgySampleInterval, int16_t(ps));
  HdrPtr->SetI16(kSgyFieldSampleInterval, int16_t(ps));
}

void StateSegyTraceInterval(const SegyReelHdr& reel, uint8_t* trace_hdr) {
  GPR_ASSERT(trace_hdr != NULL, "sgy_io");
  const int stated = reel.I16(kSgySampleInterval);
  // Only an empty trace interval is filled, and only from a positive reel interval, so an interval
  // already in a trace is kept.
  if (stated >= 1 && GetLeU16(trace_hdr + kStrSampleInterval) == 0)
    PutLeU16(trace_hdr + kStrSampleInterval, uint16_t(stated));
}

void StateSegyTraceIntervals(const SegyReelHdr* reel, uint8_t* records, size_t bytes, size_t record_bytes) {
  if (reel == nullptr || record_bytes < size_t(kSegyTraceHdrBytes)) return;
  // The records are taken as lying back to back from the buffer's start, and a partial record at
  // the end is left untouched.
  for (size_t at = 0; at + record_bytes <= bytes; at += record_bytes) StateSegyTraceInterval(*reel, records + at);
}

std::vector<SegyCardSetting> SegyCardSettings(const SegyReelHdr& reel) {
  // kSegyCardCount entries are returned every time, indexed from 0 while the cards are numbered
  // from 1.
  std::vector<SegyCardSetting> cards(kSegyCardCount);
  for (int k = 0; k < kSegyCardCount; ++k) {
    SegyCardSetting& c = cards[size_t(k)];
    c.index = k;
    c.card.assign(reel.Card(k + 1), kSegyCardWidth - 1);
    // The card text stops at its first zero byte.
    c.card = c.card.substr(0, c.card.find('\0'));
    const size_t eq = c.card.find('=');
    // A card without '=' keeps its text but leaves key and value unset.
    if (eq == std::string::npos) continue;
    c.key = c.card.substr(0, eq);
    // The key is trimmed and upper-cased, while the value keeps its case and is only trimmed.
    c.key = UpperCopy(TrimPrintable(c.key));
    c.value = c.card.substr(eq + 1);
    TrimStr(c.value);
  }
  return cards;
}

