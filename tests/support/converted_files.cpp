// Radar files with chosen sample values, and conversion outputs read back.
#include "converted_files.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include "testsupport.h"

// Each value is cast to uint64_t, so a negative value keeps its two's-complement low bytes and
// anything wider than the type is cut to its low bytes. Byte b of the value lands at b
// (little-endian) or at bytes-1-b (big-endian). Example: a 2-byte type with value -2 is 0xFFFE,
// written {FE, FF} little-endian or {FF, FE} big-endian.
std::vector<uint8_t> EncodeSamples(int type, const std::vector<int64_t>& values, bool big_endian) {
  const int bytes = DataElementBytes(type);
  std::vector<uint8_t> out(values.size() * size_t(bytes));
  for (size_t i = 0; i < values.size(); ++i) {
    uint64_t v = uint64_t(values[i]);
    uint8_t* p = &out[i * size_t(bytes)];
    for (int b = 0; b < bytes; ++b) p[big_endian ? bytes - 1 - b : b] = uint8_t(v >> (8 * b));
  }
  return out;
}

// Positive type codes are read as signed and negative ones as unsigned; -5 is read like -2 and -6
// like -3. A type with no case yields zeros rather than failing.
std::vector<int64_t> DecodeSamples(int type, const uint8_t* p, size_t n) {
  std::vector<int64_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    switch (type) {
      case 1: out[i] = int8_t(p[i]); break;
      case -1: out[i] = p[i]; break;
      case 2: out[i] = GetLeI16(p + 2 * i); break;
      case -2: case -5: out[i] = GetLeU16(p + 2 * i); break;
      case 3: out[i] = GetLeI32(p + 4 * i); break;
      case -3: case -6: out[i] = GetLeU32(p + 4 * i); break;
      default: out[i] = 0; break;
    }
  }
  return out;
}

void WriteDztValues(const std::string& path, const std::vector<DztHdr>& headers, int type,
                    const std::vector<TraceValues>& channels) {
  std::vector<uint8_t> bytes;
  for (const DztHdr& h : headers) bytes.insert(bytes.end(), h.bytes.begin(), h.bytes.end());
  // The scan count comes from channel 0; ch[t] is indexed unchecked, so every other channel must
  // hold at least as many blocks.
  const size_t scans = channels.empty() ? 0 : channels[0].size();
  // Scans are interleaved: scan t writes channel 0's block, then channel 1's, and so on.
  for (size_t t = 0; t < scans; ++t)
    for (const TraceValues& ch : channels) {
      std::vector<uint8_t> s = EncodeSamples(type, ch[t]);
      bytes.insert(bytes.end(), s.begin(), s.end());
    }
  WriteFileBytes(path, bytes);
}

void WriteRawValues(const std::string& path, int type, int file_header_bytes, int trace_header_bytes,
                    const TraceValues& traces) {
  // The file header is filled with 0x5A and each trace header with 0xA5, so only the sample bytes
  // carry values.
  std::vector<uint8_t> bytes(size_t(file_header_bytes), 0x5A);
  for (const auto& t : traces) {
    bytes.insert(bytes.end(), size_t(trace_header_bytes), 0xA5);
    std::vector<uint8_t> s = EncodeSamples(type, t);
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  WriteFileBytes(path, bytes);
}

namespace {

// Every trace the reader delivers, each as trace_bytes bytes.
int ReadAllTraces(const std::string& path, const GprFileFacts& f,
                  const std::function<void(const uint8_t*)>& take) {
  // Returns Open's status, the reader's status after the last block, or 5 when the number of
  // traces delivered differs from f.traces; 0 only when all of them arrived.
  GprTraceReader reader;
  int status = reader.Open(path.c_str(), f);
  if (status != 0) return status;
  const uint8_t* block = nullptr;
  int64_t got = 0;
  // NextBlock returns the number of whole traces in the block and 0 at the end; reader.status()
  // then tells a clean end from an error.
  while (int64_t n = reader.NextBlock(0, &block)) {
    for (int64_t k = 0; k < n; ++k) take(block + k * reader.trace_bytes());
    got += n;
  }
  if (reader.status() != 0) return reader.status();
  return got == f.traces ? 0 : 5;
}

}  // namespace

DztContent ReadDztContent(const std::string& path, int channel) {
  DztContent c;
  GprFileFacts f;
  const int facts = GetGprFileFacts(path.c_str(), channel, nullptr, &f);
  // Status 2, or a file recognised as something other than DZT or MOD_DZT, is reported as 200 +
  // the type status, before any header status.
  if (facts == 2 || (facts == 0 && f.storage_format != DZT && f.storage_format != MOD_DZT)) {
    c.status = 200 + f.type_status;
    return c;
  }
  // The header status is kept even when the facts failed, so a broken header reports its own code.
  c.status = f.header_status;
  if (facts != 0) return c;
  c.num_traces = int(f.traces);
  c.hdr = f.dzt_hdr;
  const int s = ReadAllTraces(path, f, [&](const uint8_t* t) {
    // Each trace is decoded as f.samples elements, markers included, from the selected channel's
    // block.
    c.traces.push_back(DecodeSamples(f.data_type, t, size_t(f.samples)));
  });
  // A reader failure s becomes 100 + s, which replaces the header status.
  if (s != 0) c.status = 100 + s;
  return c;
}

Dt1Content ReadDt1Content(const std::string& dt1_path) {
  Dt1Content c;
  InitSsHdInfo(&c.hd);
  GprFileFacts f;
  const int facts = GetDt1FileFacts(dt1_path.c_str(), nullptr, &f);
  c.status = f.header_status;
  if (facts != 0) return c;
  c.hd = f.hd;
  const int s = ReadAllTraces(dt1_path, f, [&](const uint8_t* t) {
    SsTraceHdr h;
    std::memcpy(h.b, t, kSsTraceHdrBytes);
    c.headers.push_back(h);
    c.traces.push_back(DecodeSamples(ELEM_S16, t + kSsTraceHdrBytes, size_t(f.samples)));
  });
  if (s != 0) c.status = 100 + s;
  return c;
}

SegyContent ReadSegyContent(const std::string& path) {
  SegyContent c;
  GprFileFacts f;
  const int facts = GetGprFileFacts(path.c_str(), 0, nullptr, &f);
  if (facts == 2 || (facts == 0 && f.storage_format != SEGY)) {
    c.status = 200 + f.type_status;
    return c;
  }
  c.status = f.header_status;
  if (facts != 0) return c;
  c.byte_order = f.byte_order;
  c.reel = *f.reel;
  // Any reel format code other than 16-bit integer is decoded as signed 32-bit.
  const int type = f.reel->FormatCode() == kSgyFormatInt16 ? ELEM_S16 : ELEM_S32;
  const int s = ReadAllTraces(path, f, [&](const uint8_t* t) {
    SegyTraceHdr h;
    std::memcpy(h.b, t, kSegyTraceHdrBytes);
    c.headers.push_back(h);
    c.traces.push_back(DecodeSamples(type, t + kSegyTraceHdrBytes, size_t(f.samples)));
  });
  // Here the status is 100 whatever the reader returned, unlike the DZT and DT1 readers.
  if (s != 0) c.status = 100;
  return c;
}
