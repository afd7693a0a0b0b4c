// Radar files with chosen sample values, and conversion outputs read back.
#include "converted_files.h"

#include <cstdio>
#include <cstring>

#include "testsupport.h"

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
  const size_t scans = channels.empty() ? 0 : channels[0].size();
  for (size_t t = 0; t < scans; ++t)
    for (const TraceValues& ch : channels) {
      std::vector<uint8_t> s = EncodeSamples(type, ch[t]);
      bytes.insert(bytes.end(), s.begin(), s.end());
    }
  WriteFileBytes(path, bytes);
}

void WriteRawValues(const std::string& path, int type, int file_header_bytes, int trace_header_bytes,
                    const TraceValues& traces) {
  std::vector<uint8_t> bytes(size_t(file_header_bytes), 0x5A);
  for (const auto& t : traces) {
    bytes.insert(bytes.end(), size_t(trace_header_bytes), 0xA5);
    std::vector<uint8_t> s = EncodeSamples(type, t);
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  WriteFileBytes(path, bytes);
}

DztContent ReadDztContent(const std::string& path, int channel) {
  DztContent c;
  int num_hdrs = 0, header_bytes = 0;
  c.status = ReadOneDztHeader(path.c_str(), &num_hdrs, &c.num_traces, channel, &header_bytes, &c.hdr);
  if (c.status != 0 && c.status < 9) return c;
  const int n = c.hdr.rh_nsamp();
  if (c.hdr.rh_bits() == 8) {
    GprGrid<uint8_t> g(c.num_traces, n);
    int s = GetDztChSubGrid8(path.c_str(), channel, 0, c.num_traces, n, &g);
    if (s != 0) c.status = 100 + s;
    for (int t = 0; t < c.num_traces; ++t) c.traces.push_back(DecodeSamples(-1, g[t], size_t(n)));
  } else {
    GprGrid<uint16_t> g(c.num_traces, n);
    int s = GetDztChSubGrid16(path.c_str(), channel, 0, c.num_traces, n, &g);
    if (s != 0) c.status = 100 + s;
    for (int t = 0; t < c.num_traces; ++t) c.traces.emplace_back(g[t], g[t] + n);
  }
  return c;
}

Dt1Content ReadDt1Content(const std::string& dt1_path) {
  Dt1Content c;
  InitSsHdInfo(&c.hd);
  c.status = GetSsHdFile(0, &c.hd, CompanionHdName(dt1_path).c_str());
  if (c.status != 0) return c;
  const int n = c.hd.num_samples, rows = 64 + n;
  GprGrid<int16_t> g(c.hd.num_traces, rows);
  int s = GetGprSubGrid(dt1_path.c_str(), 2, 0, 128, 0, n, c.hd.num_traces, rows, ViewOf(g));
  if (s != 0) {
    c.status = 100 + s;
    return c;
  }
  for (int t = 0; t < c.hd.num_traces; ++t) {
    SsTraceHdr h;
    std::memcpy(h.b, g[t], 128);
    c.headers.push_back(h);
    c.traces.emplace_back(g[t] + 64, g[t] + rows);
  }
  return c;
}

SegyContent ReadSegyContent(const std::string& path) {
  SegyContent c;
  int64_t traces = 0;
  c.status = ReadSegyReelHdr(path.c_str(), &c.byte_order, &traces, &c.reel);
  if (c.status != 0) return c;
  const int format = c.reel.FormatCode(), n = c.reel.SamplesPerTrace();
  const int bytes = SegyBytesPerSample(format);
  FILE* fp = OpenFile(path, "rb");
  if (fp == nullptr || std::fseek(fp, kSegyReelHdrBytes, SEEK_SET) != 0) {
    if (fp) std::fclose(fp);
    c.status = 100;
    return c;
  }
  std::vector<uint8_t> samples(size_t(n) * size_t(bytes));
  for (int64_t t = 0; t < traces; ++t) {
    SegyTraceHdr h;
    if (GetSegyTrace(c.byte_order, format, int64_t(samples.size()), n, &h, samples.data(), fp) != 0) {
      c.status = 100;
      break;
    }
    c.headers.push_back(h);
    c.traces.push_back(DecodeSamples(format == kSgyFormatInt16 ? 2 : 3, samples.data(), size_t(n)));
  }
  std::fclose(fp);
  return c;
}
