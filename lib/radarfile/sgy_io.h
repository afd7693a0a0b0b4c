// sgy_io: SEG-Y reel headers (40 text cards, the binary file header and an
// extension of our own in the unassigned area) and SEG-Y / SU trace headers.
// The suite writes SEG-Y little-endian; it reads either byte order.  No
// function here writes a file: a writer puts out the 3600-byte reel header,
// then for each trace its 240-byte trace header and its samples.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform.h"
#include "ss_io.h"

constexpr int kSegyTextBytes = 3200;      // 40 cards of 80 characters
constexpr int kSegyCardCount = 40;
constexpr int kSegyCardWidth = 80;
constexpr int kSegyReelHdrBytes = 3600;
constexpr int kSegyTraceHdrBytes = 240;

// Byte offsets of the binary file header and of our extension.
enum SegyReelField : int {
  kSgyJobId = 3200,            // 32-bit
  kSgyLineNumber = 3204,       // 32-bit
  kSgyReelNumber = 3208,       // 32-bit
  kSgyDataTraces = 3212,
  kSgyAuxTraces = 3214,
  kSgySampleInterval = 3216,   // picoseconds for radar data
  kSgyFieldSampleInterval = 3218,
  kSgySamplesPerTrace = 3220,
  kSgyOrigSamplesPerTrace = 3222,
  kSgyFormatCode = 3224,
  kSgySortingCode = 3228,
  kSgyGainRecovered = 3250,
  kSgyAmpRecovery = 3252,
  kSgyMeasurementSystem = 3254,
  // Extension written by this library.
  kSgyExtTraces = 3260,        // 16-bit
  kSgyExtJobNumber = 3400,     // char[10]
  kSgyExtTitle1 = 3410,        // char[70]
  kSgyExtTitle2 = 3480,        // char[20]: bytes 3500-3505 carry the revision,
                               // fixed-length flag and extended-card count of
                               // later SEG-Y readers and are kept zero
  kSgyExtDate = 3550,          // char[20]
  kSgyExtStacks = 3570,        // 16-bit
  kSgyExtPulserVoltage = 3572, // 16-bit
  kSgyExtSurveyMode = 3574,    // char[20]
  kSgyExtFrequency = 3594,     // 32-bit float
};

// Sample format codes.  The suite's own convention reads code 1 as IEEE
// float; code 5 is the standard's IEEE float and is what the writers use.
constexpr int kSgyFormatFloat = 1;
constexpr int kSgyFormatInt32 = 2;
constexpr int kSgyFormatInt16 = 3;
constexpr int kSgyFormatFixedGain = 4;
constexpr int kSgyFormatIeeeFloat = 5;

// Bytes of one sample: 2 for format code 3, 4 for every other code.
inline int SegyBytesPerSample(int format_code) { return format_code == kSgyFormatInt16 ? 2 : 4; }

// Field access on raw SEG-Y bytes in a given byte order (1 big-endian, 0
// little-endian), for bytes that have not been put in host order.
inline int16_t GetSegyI16(const uint8_t* p, int big_endian) {
  return big_endian ? GetBeI16(p) : GetLeI16(p);
}
inline int32_t GetSegyI32(const uint8_t* p, int big_endian) {
  return big_endian ? GetBeI32(p) : GetLeI32(p);
}

// A reel header in memory: 3600 bytes, binary fields little-endian (the
// readers reverse a big-endian header in place).
struct SegyReelHdr {
  uint8_t b[kSegyReelHdrBytes] = {};

  int16_t I16(int off) const { return GetLeI16(b + off); }
  int32_t I32(int off) const { return GetLeI32(b + off); }
  float F32(int off) const { return GetLeF32(b + off); }
  void SetI16(int off, int16_t v) { PutLeI16(b + off, v); }
  void SetI32(int off, int32_t v) { PutLeI32(b + off, v); }
  void SetF32(int off, float v) { PutLeF32(b + off, v); }
  // Samples per trace read as unsigned 16 bits (0..65535).
  int SamplesPerTrace() const { return GetLeU16(b + kSgySamplesPerTrace); }
  int FormatCode() const { return I16(kSgyFormatCode); }
  // Card k (1..40) as 80 characters, without terminator.
  const char* Card(int k) const { return reinterpret_cast<const char*>(b) + (k - 1) * kSegyCardWidth; }
};

// A SEG-Y or SU trace header (240 bytes, little-endian in memory).
struct SegyTraceHdr {
  uint8_t b[kSegyTraceHdrBytes] = {};

  int16_t I16(int off) const { return GetLeI16(b + off); }
  uint16_t U16(int off) const { return GetLeU16(b + off); }
  int32_t I32(int off) const { return GetLeI32(b + off); }
  void SetI16(int off, int16_t v) { PutLeI16(b + off, v); }
  void SetI32(int off, int32_t v) { PutLeI32(b + off, v); }
};

// Byte offsets of the trace-header fields the builders set.
enum SegyTraceField : int {
  kStrTraceSeqLine = 0,
  kStrTraceSeqReel = 4,
  kStrFieldRecord = 8,
  kStrTraceInRecord = 12,
  kStrTraceId = 28,
  kStrVertSum = 30,
  kStrHorizStack = 32,
  kStrDataUse = 34,
  kStrOffset = 36,
  kStrRecElevation = 40,
  kStrSrcElevation = 44,
  kStrRecDatum = 52,
  kStrSrcDatum = 56,
  kStrElevScalar = 68,
  kStrCoordScalar = 70,
  kStrSrcX = 72,
  kStrSrcY = 76,
  kStrRecX = 80,
  kStrRecY = 84,
  kStrCoordUnits = 88,
  kStrLagA = 104,
  kStrSamples = 114,
  kStrSampleInterval = 116,
  kStrGainType = 118,
  kStrYear = 156,
  kStrDayOfYear = 158,
  kStrHour = 160,
  kStrMinute = 162,
  kStrSecond = 164,
  kStrTimeBasis = 166,
  kStrSuCreatorTag = 212,      // char[24]
};

// ---------------------------------------------------------------- readers
// Opens the file by name, reads and (when big-endian) reverses the reel
// header (an EBCDIC text becomes ASCII), and counts the whole traces
// after it.  *byte_order is 1 for a big-endian file, else 0; *num_traces is -1 until it is known.
// Status 0..8 (ReadSegyReelHdrMsg).
int ReadSegyReelHdr(const char* filename, int* byte_order, int64_t* num_traces, SegyReelHdr* hdr);
// How a reel header is taken.  The defaults are the suite's readers'; the
// viewer keeps the text as stored and tells the byte order by the format
// code read as an unsigned number.
struct SegyReelReadOptions {
  bool ebcdic_to_ascii = true;           // an EBCDIC text becomes ASCII
  bool order_by_unsigned_format = false; // big-endian when the little-endian format code,
                                         // read unsigned, is above 255 (else read signed)
};
// The same on a stream the caller holds open: rewinds it, reads the header
// and leaves the stream at byte 3600.  No format-code test.
// Status 0..4 (GetSegyReelHdrMsg).
int GetSegyReelHdr(int* byte_order, int64_t* num_traces, SegyReelHdr* hdr, FILE* fp,
                   const SegyReelReadOptions& options = {});
// Reads the next trace: its header and `sample_bytes` bytes of samples.
// With byte_order 1 the header fields and the samples (at most
// `num_samples`, never more than the block holds) are put in host order.
// Status 0..2 (GetSegyTraceMsg).
int GetSegyTrace(int byte_order, int format_code, int64_t sample_bytes, int64_t num_samples,
                 SegyTraceHdr* trace_hdr, void* samples, FILE* fp);

// A 3200-byte text whose first card starts with the EBCDIC "C" (0xC3) is
// EBCDIC; the reel-header readers turn such a text into ASCII (code page
// 037, characters without an ASCII counterpart become blanks).
bool SegyTextIsEbcdic(const uint8_t* text);
void EbcdicToAscii(uint8_t* text, size_t n);

// Reverses in place every field of a 240-byte trace header by its width
// (the unassigned area as 16-bit words): a big-endian trace header becomes
// little-endian and back.
void SwapSegyTraceHdrBytes(uint8_t* trace_hdr);

// ---------------------------------------------------------------- builders
// The sample-format code a SEG-Y file of `datatype` samples is written
// with: 3 for 16-bit and 2 for 32-bit signed integers, 5 for IEEE floats;
// 0 for any other DataElementType.
int SegyFormatOfElement(int datatype);
// The sample interval in picoseconds of an output whose samples keep the
// spacing of its SEG-Y input's: the interval the input's binary header
// states (`input`, as ReadSegyReelHdr gives it), and only when it states
// none the window over `samples` samples, rounded to whole picoseconds;
// 0 when neither gives one in 1..32767.  The interval is never worked out
// again from a window when the input states it: a window card in whole
// nanoseconds (340 ns over 425 samples) would give another (802 ps where
// the input's headers say 801).
int SegyKeptIntervalPs(const SegyReelHdr& input, double window_ns, int samples);
// Sets the sample interval of the binary header (both fields) to
// SegyKeptIntervalPs, when it gives one.  SetSgyFileHeader works the
// interval out from whole nanoseconds; a writer whose samples keep their
// spacing states its input's interval with this.
void SetSegyReelInterval(const SegyReelHdr& input, double window_ns, int samples, SegyReelHdr* HdrPtr);

// The rule by which every SEG-Y writer puts out its trace headers: a trace
// header (little-endian, as written) whose sample interval is 0 states the
// interval of the reel header `reel` that goes before it; a trace header
// that states an interval keeps it, and a reel header that states none
// changes nothing.  Inputs whose trace headers leave the interval blank,
// and traces a program makes up (an empty bin), so agree with the reel.
void StateSegyTraceInterval(const SegyReelHdr& reel, uint8_t* trace_hdr);
// The same for every whole record of `record_bytes` bytes (a 240-byte trace
// header, then the samples) in `bytes` bytes of `records`.  Without a reel
// header (`reel` null: an output that is no SEG-Y file) nothing changes, so
// a writer of several formats calls it whatever its output.
void StateSegyTraceIntervals(const SegyReelHdr* reel, uint8_t* records, size_t bytes, size_t record_bytes);

// One of the 40 text cards: its number (from 0), its text (up to its first
// zero byte, at most 79 characters) and, for a card holding '=', the text
// before the '=' trimmed and upper-cased and the value after it trimmed
// (both empty otherwise).
struct SegyCardSetting {
  int index = 0;
  std::string card, key, value;
};
std::vector<SegyCardSetting> SegyCardSettings(const SegyReelHdr& reel);

// Fills the reel header from a record of values: text cards with the
// HD-style keys (the comment lines of `text` stand in for absent titles),
// the binary file header and the extension.  `sample_format` is the code of
// the samples that follow (3 for 16-bit, 2 for 32-bit integers, 5 for IEEE
// floats).  Empty texts and a null `text` count as absent.  Reads
// gpr_debug.  Refuses (and leaves the header untouched) what the 16-bit
// fields cannot hold.  Status 0..3 (SetSgyFileHeaderMsg).
int SetSgyFileHeader(const GprHeaderValues& v, const char* text, int sample_format, SegyReelHdr* HdrPtr);
// SEG-Y trace header of one radar trace (all other fields zero).
void SetSgyTraceHeader(long trace_num, double ant_sep, double elevation, double position, int lag,
                       int num_samples, int sample_interval, SegyTraceHdr* hdr);
// SU flavour of the trace header, with coordinates and recording time.
void SetSuTraceHeader(long trace_num, double ant_sep, double elevation, double src_x,
                      double src_y, double rec_x, double rec_y, int lag, int num_samples,
                      int sample_interval, int year, int day_of_year, int hour, int minute,
                      int second, SegyTraceHdr* hdr);

// States the number and position of a trace placed anew in its SEG-Y trace
// header (little-endian, as written): the number in the three trace-number
// fields (bytes 0, 4, 8), the position as source X (byte 72), where
// SetSgyTraceHeader puts a trace's position, under the header's coordinate
// scalar (byte 70: negative divides, positive multiplies), rounded to the
// nearest stored unit and saturated to 32 bits.  A header without a scalar
// (0, as in a trace a program makes up) gets the writers' -1000, its other
// coordinates (source Y, receiver X and Y) restated in thousandths.
void SetSegyTracePlace(uint8_t* trace_hdr, int64_t trace_num, double position);

// A double times 1000, truncated toward zero, saturated to 32 bits.
int32_t SaturatingThousandths(double value);

// ---------------------------------------------------------------- printers
// Destinations: a name containing "stdout" or "stderr" selects that stream,
// any other name a DOS text file (standard output when it cannot be made).
// The printers discard waiting keys and wait for keys at fixed points.
void PrintSegyReelHdr(int byte_order, int64_t num_traces, const char* dest, const char* filename,
                      const SegyReelHdr* hdr);
void PrintSegyTraceHdr(const char* dest, const SegyTraceHdr* hdr);
void PrintSuTraceHdr(const char* dest, const SegyTraceHdr* hdr);

extern const char* const ReadSegyReelHdrMsg[9];
extern const char* const GetSegyReelHdrMsg[5];
extern const char* const GetSegyTraceMsg[3];
extern const char* const SetSgyFileHeaderMsg[4];
