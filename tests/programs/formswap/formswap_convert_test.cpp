// The conversion loop: scans of every input kind into DZT, DT1 and SEG-Y traces.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "formswap_convert.h"
#include "platform.h"
#include "testsupport.h"

namespace {

// status stays -1 until StreamScans runs; each byte vector stays empty unless that output was
// asked for, the stream returned 0 and the file committed.
struct StreamResult {
  int status = -1;
  std::vector<uint8_t> dzt, dt1, sgy;
};

// Streams `input` (a file of `bytes`) into the outputs asked for and reads
// back what they hold.
StreamResult Stream(const ScanLayout& layout, const std::vector<uint8_t>& bytes, bool dzt, bool dt1, bool sgy,
           const std::vector<int>* marks = nullptr, int64_t cut = 0) {
  // `cut` drops that many bytes from the end of the input to make a short file; it must not exceed
  // bytes.size().
  TempDir dir;
  std::vector<uint8_t> shortened(bytes.begin(), bytes.end() - cut);
  WriteFileBytes(dir.File("in.raw"), shortened);
  // The same sizes go to both OpenScans and StreamScans, so reader and writer agree on the trace
  // layout.
  const ConversionSizes sizes = SizeConversion(layout);
  GprTraceReader in;
  EXPECT_EQ(OpenScans(dir.File("in.raw").c_str(), sizes, &in), 0);
  OutputFile fdzt, fdt1, fsgy;
  DztTraceForm dform;
  Dt1TraceForm tform;
  SgyTraceForm sform;
  ConversionOutputs outs;
  if (dzt) {
    EXPECT_TRUE(fdzt.Open(dir.File("o.dzt")));
    InitDztTraceForm(dform, 0, layout.samples, marks);
    outs.dzt = &fdzt;
    outs.dzt_form = &dform;
  }
  if (dt1) {
    EXPECT_TRUE(fdt1.Open(dir.File("o.dt1")));
    // User-defined input (storage_format 4) numbers its DT1 traces from 0 and every other kind
    // numbers them from 1, matching the checks in the tests below.
    tform.trace_num = layout.storage_format == 4 ? 0.0f : 1.0f;
    outs.dt1 = &fdt1;
    outs.dt1_form = &tform;
  }
  if (sgy) {
    EXPECT_TRUE(fsgy.Open(dir.File("o.sgy")));
    sform.sample_interval = 1000;
    outs.sgy = &fsgy;
    outs.sgy_form = &sform;
  }
  // The stream's console output is captured and dropped, keeping test output readable.
  testing::internal::CaptureStdout();
  StreamResult r;
  r.status = StreamScans(layout, sizes, in, outs);
  testing::internal::GetCapturedStdout();
  // Files are read back only after a zero status and a successful Commit.
  if (r.status == 0) {
    if (dzt && fdzt.Commit()) r.dzt = ReadFileBytes(dir.File("o.dzt"));
    if (dt1 && fdt1.Commit()) r.dt1 = ReadFileBytes(dir.File("o.dt1"));
    if (sgy && fsgy.Commit()) r.sgy = ReadFileBytes(dir.File("o.sgy"));
  }
  return r;
}

ScanLayout UserLayout(int type, int samples, int traces, int file_header, int trace_header) {
  ScanLayout l;
  l.storage_format = 4;
  l.in_type = type;
  l.samples = samples;
  l.total_traces = traces;
  l.file_header_bytes = file_header;
  l.trace_header_bytes = trace_header;
  return l;
}

TEST(StreamScansTest, UserDefined24BitBecomesSigned16InDt1AndSegy) {
  // Sample = 0x800000 + (t-i)*65536; e.g. t=2, i=0 gives 0x820000, which the DT1 and SEG-Y must
  // hold as (0x820000-0x800000)/256 = 512 and the DZT as 0x820000/256 = 33280.
  const int samples = 6, traces = 3000;  // two blocks; values past 127 * 256 wrap in 16 bits
  // A 16-byte file header and an 8-byte header per trace, both skipped by the reader.
  ScanLayout l = UserLayout(-6, samples, traces, 16, 8);
  std::vector<uint8_t> bytes(16);
  for (int t = 0; t < traces; ++t) {
    bytes.insert(bytes.end(), 8, 0xAA);  // trace header, skipped
    for (int i = 0; i < samples; ++i) {
      uint8_t s[4];
      PutLeU32(s, uint32_t(0x800000 + (t - i) * 65536));
      bytes.insert(bytes.end(), s, s + 4);
    }
  }
  StreamResult r = Stream(l, bytes, true, true, true);
  ASSERT_EQ(r.status, 0);
  // DT1 traces carry a 128-byte header and SEG-Y traces a 240-byte one, each followed by 2 bytes
  // per sample: 140 and 252 bytes here.
  const size_t dt1_trace = 128 + 2 * samples, sgy_trace = 240 + 2 * samples;
  ASSERT_EQ(r.dt1.size(), dt1_trace * traces);
  ASSERT_EQ(r.sgy.size(), sgy_trace * traces);
  // DZT output pads each 6-sample trace to 8 samples of 2 bytes, 16 bytes a trace.
  ASSERT_EQ(r.dzt.size(), size_t(8 * 2 * traces));
  for (int t = 0; t < traces; ++t) {
    const uint8_t* d = &r.dt1[dt1_trace * size_t(t)];
    EXPECT_EQ(GetLeF32(d + 4 * kSsTraceNum), float(t));  // user-defined input numbers from 0
    const uint8_t* s = &r.sgy[sgy_trace * size_t(t)];
    EXPECT_EQ(GetLeI32(s + kStrTraceSeqLine), t);
    EXPECT_EQ(GetLeI16(s + kStrSamples), samples);
    const uint8_t* z = &r.dzt[size_t(16 * t)];
    for (int i = 0; i < samples; ++i) {
      ASSERT_EQ(GetLeI16(d + 128 + 2 * i), int16_t((t - i) * 256)) << t << " " << i;
      ASSERT_EQ(GetLeI16(s + 240 + 2 * i), int16_t((t - i) * 256));
      // Only DZT samples 2 to 5 are compared; samples 0 and 1 of each DZT trace are left
      // unchecked.
      if (i > 1) {
        ASSERT_EQ(GetLeU16(z + 2 * i), uint16_t((0x800000 + (t - i) * 65536) / 256));
      }
    }
    // Byte 12 is sample 6, the first of the padding samples.
    EXPECT_EQ(GetLeU16(z + 12), 32768);  // fill to 8 samples
  }
}

TEST(StreamScansTest, Dt1InputIsCopiedRawToDt1AndKeepsPositionsInSegy) {
  const int samples = 4, traces = 3;
  ScanLayout l;
  l.storage_format = 2;
  l.in_type = 2;
  l.samples = samples;
  l.total_traces = traces;
  l.trace_header_bytes = 128;
  std::vector<uint8_t> bytes;
  for (int t = 0; t < traces; ++t) {
    SsTraceHdr h;
    // Trace t gets trace number t+1 and position 2.5*t, so the second trace's position is 2.5.
    SetSsTraceHdr(float(t + 1), 2.5f * t, samples, 7.0f, 2, float(t + 1), 1, 10, 0, 0, 0, 0, nullptr, &h);
    bytes.insert(bytes.end(), h.b, h.b + 128);
    for (int i = 0; i < samples; ++i) {
      uint8_t s[2];
      PutLeI16(s, int16_t(-1000 * i + t));
      bytes.insert(bytes.end(), s, s + 2);
    }
  }
  StreamResult r = Stream(l, bytes, false, true, true);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.dt1, bytes);
  ASSERT_EQ(r.sgy.size(), size_t(traces * (240 + 8)));
  // The second SEG-Y trace starts at 240 + 4*2 = 248 bytes.
  const uint8_t* second = &r.sgy[248];
  for (int i = 0; i < samples; ++i) EXPECT_EQ(GetLeI16(second + 240 + 2 * i), -1000 * i + 1);
  // Only a nonzero source X is required, not its exact scaled value.
  EXPECT_NE(GetLeI32(second + kStrSrcX), 0);  // the DT1 trace's position 2.5 reached the header
}

TEST(StreamScansTest, BigEndian32BitSegyIsConvertedNotCopied) {
  const int samples = 3, traces = 2;
  ScanLayout l;
  l.storage_format = 3;
  l.in_type = 3;
  l.big_endian = true;
  l.samples = samples;
  l.total_traces = traces;
  l.trace_header_bytes = 240;
  EXPECT_FALSE(SegyRawCopy(l));
  // A 3600-byte SEG-Y file header (3200 text plus 400 binary), left as zeros.
  std::vector<uint8_t> bytes(3600, 0);
  for (int t = 0; t < traces; ++t) {
    bytes.insert(bytes.end(), 240, 0);
    for (int i = 0; i < samples; ++i) {
      uint8_t s[4];
      // Stored big-endian as (i-1)*6553600; dividing by 65536 gives the expected (i-1)*100, e.g.
      // -100 for i=0.
      PutBeU32(s, uint32_t(int32_t((i - 1) * 65536 * 100)));
      bytes.insert(bytes.end(), s, s + 4);
    }
  }
  StreamResult r = Stream(l, bytes, false, true, true);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.sgy.size(), size_t(traces * (240 + 6)));
  for (int i = 0; i < samples; ++i) {
    EXPECT_EQ(GetLeI16(&r.sgy[240 + 2 * size_t(i)]), (i - 1) * 100);
    EXPECT_EQ(GetLeI16(&r.dt1[128 + 2 * size_t(i)]), (i - 1) * 100);
  }
  EXPECT_EQ(GetLeF32(&r.dt1[0]), 1.0f);  // DT1 traces of other inputs number from 1
}

TEST(StreamScansTest, SelectedChannelOfATwoChannelDztReachesEveryOutput) {
  const int samples = 4, traces = 5;
  ScanLayout l;
  l.storage_format = 1;
  l.in_type = -2;
  l.channels = 2;
  l.channel = 1;
  l.samples = samples;
  l.total_traces = traces;
  l.file_header_bytes = 1024;
  // Sample data begins after 2048 zero bytes; each trace holds channel 0 then channel 1, 4 samples
  // apiece.
  std::vector<uint8_t> bytes(2048, 0);
  for (int t = 0; t < traces; ++t)
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < samples; ++i) {
        uint8_t s[2];
        uint16_t v = i == 0 ? 0xFFFF : i == 1 ? (t == 2 ? 0xE800 : 0xF100) : uint16_t(1000 * c + 10 * t + i);
        PutLeU16(s, v);
        bytes.insert(bytes.end(), s, s + 2);
      }
  StreamResult r = Stream(l, bytes, true, true, false);
  ASSERT_EQ(r.status, 0);
  // Only the chosen channel is written: 4 samples of 2 bytes, 8 bytes a trace.
  ASSERT_EQ(r.dzt.size(), size_t(traces * 8));
  for (int t = 0; t < traces; ++t) {
    EXPECT_EQ(GetLeU16(&r.dzt[size_t(8 * t) + 2]), t == 2 ? 0xE800 : 0xF100);
    EXPECT_EQ(GetLeU16(&r.dzt[size_t(8 * t) + 6]), 1000 + 10 * t + 3);
    // DT1 shifts unsigned samples to signed by subtracting 32768: trace 0's sample 3 is 1003,
    // giving -31765; it sits at 128 + 3*2 in a 136-byte trace.
    EXPECT_EQ(GetLeI16(&r.dt1[size_t(136 * t) + 128 + 6]), 1000 + 10 * t + 3 - 32768);
  }
}

// 4 traces of 10 two-byte samples fill the 80 bytes; cutting 5 leaves a short last trace and
// status 9, while input type 4, the floating-point case, fails with 13.
TEST(StreamScansTest, ShortInputAndFloatingPointFail) {
  ScanLayout l = UserLayout(2, 10, 4, 0, 0);
  std::vector<uint8_t> bytes(80, 1);
  EXPECT_EQ(Stream(l, bytes, false, true, false, nullptr, 5).status, 9);
  ScanLayout f = UserLayout(4, 10, 2, 0, 0);
  EXPECT_EQ(Stream(f, bytes, false, true, false).status, 13);
}

}  // namespace
