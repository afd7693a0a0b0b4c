// The trace utilities end to end: each program run on every input layout,
// its outputs read back through the library and compared with a plain
// computation over the input's traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"
#include "fixtures.h"
#include "output_safety.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// Twenty-three traces is not a multiple of three. Rounds(0, 22, 3) therefore gives seven full
// rounds starting at 0, 3, …, 18, then a short last round {21, 2, true}, so every shrink output
// has 8 traces and the short round is checked on its own.
constexpr int kTraces = 23;

// ---------------------------------------------------------------- inputs
struct InputCase {
  const char* name;
  const char* file;  // the input's name in the test folder
  // Lays the input file or files into the given folder under the name in file. For DT1 this
  // includes the HD beside it.
  std::function<void(const std::string& dir)> write;
};

// DZT scans of `layout`, with channel 0 of scans `marked` carrying the mark.
void WriteDzt(const std::string& path, DztFixture layout, const std::vector<int>& marked = {4, 21}) {
  // Forces the scan count whatever the layout says, so every DZT case shrinks into the same
  // rounds.
  layout.traces = kTraces;
  std::vector<uint8_t> bytes = MakeDztFile(layout);
  const int sb = layout.bits / 8;
  // A scan holds one trace per channel, so its byte length is sample bytes × samples × channels.
  // For 16-bit, 64 samples and two channels that is 2 × 64 × 2 = 256.
  const size_t scan = size_t(sb) * size_t(layout.samples) * size_t(layout.channels);
  // The data starts after one header per channel. For example, two channels with 1024-byte headers
  // put scan 0 at byte 2048.
  const size_t start = size_t(layout.channels) * size_t(layout.header_bytes);
  for (int t : marked) {
    // Adding sb skips sample 0, so w points at sample 1 of channel 0 in scan t.
    uint8_t* w = bytes.data() + start + size_t(t) * scan + size_t(sb);
    std::memset(w, 0, size_t(sb));
    // Only the top byte of the little-endian sample is set, giving the value 0xE8 << 8·(sb−1) that
    // Marked compares against. For 16-bit that is 0xE800.
    w[sb - 1] = 0xE8;
  }
  WriteFileBytes(path, bytes);
}

DztFixture Dzt(int bits, int channels, int header_bytes = 1024) {
  DztFixture s;
  // Sixty-four samples keep each file small; the default header is 1024 bytes, and the last case
  // overrides it with 512.
  s.bits = bits, s.channels = channels, s.header_bytes = header_bytes, s.samples = 64;
  s.text = "survey line one";
  return s;
}

SegyFixture Segy(int format, bool big_endian) {
  SegyFixture s;
  s.format = format, s.big_endian = big_endian, s.traces = kTraces, s.samples = 50;
  return s;
}

// Built once and shared: the same twelve layouts parameterise both the shrink and the flip suites.
const std::vector<InputCase>& Inputs() {
  static const std::vector<InputCase> cases = {
      {"Dzt8", "in.dzt", [](const std::string& d) { WriteDzt(d + "/in.dzt", Dzt(8, 1)); }},
      {"Dzt16", "in.dzt", [](const std::string& d) { WriteDzt(d + "/in.dzt", Dzt(16, 1)); }},
      {"Dzt32", "in.dzt", [](const std::string& d) { WriteDzt(d + "/in.dzt", Dzt(32, 1)); }},
      {"Dzt16TwoChannels", "in.dzt", [](const std::string& d) { WriteDzt(d + "/in.dzt", Dzt(16, 2)); }},
      {"Dzt16Header512", "in.dzt", [](const std::string& d) { WriteDzt(d + "/in.dzt", Dzt(16, 1, 512)); }},
      {"Dt1", "in.dt1",
       [](const std::string& d) {
         Dt1Fixture s;
         s.traces = kTraces;
         WriteDt1Files(d + "/in.dt1", s, ".hd");
       }},
      {"Segy1Little", "in.sgy", [](const std::string& d) { WriteFileBytes(d + "/in.sgy", MakeSegyFile(Segy(1, false))); }},
      {"Segy1Big", "in.sgy", [](const std::string& d) { WriteFileBytes(d + "/in.sgy", MakeSegyFile(Segy(1, true))); }},
      {"Segy2Little", "in.sgy", [](const std::string& d) { WriteFileBytes(d + "/in.sgy", MakeSegyFile(Segy(2, false))); }},
      {"Segy2Big", "in.sgy", [](const std::string& d) { WriteFileBytes(d + "/in.sgy", MakeSegyFile(Segy(2, true))); }},
      {"Segy3Little", "in.sgy", [](const std::string& d) { WriteFileBytes(d + "/in.sgy", MakeSegyFile(Segy(3, false))); }},
      {"Segy3Big", "in.sgy", [](const std::string& d) { WriteFileBytes(d + "/in.sgy", MakeSegyFile(Segy(3, true))); }},
  };
  return cases;
}

// Keeps the input's extension from its first dot on, so "in.sgy" gives "out.sgy".
std::string OutName(const InputCase& c) {
  std::string f = c.file;
  return "out" + f.substr(f.find('.'));
}

// ---------------------------------------------------------------- reading back
struct Traces {
  GprFileFacts facts;
  std::vector<std::vector<uint8_t>> t;  // host order, each trace header and samples
};

// Uses EXPECT rather than ASSERT so a failed open is reported yet the caller still gets a Traces,
// empty when no block was read. Each trace is copied whole, header included, and NextBlock is
// called until it returns 0 or less.
Traces ReadTraces(const std::string& path, int channel = 0) {
  Traces r;
  EXPECT_EQ(GetGprFileFacts(path.c_str(), channel, nullptr, &r.facts), 0) << path;
  GprTraceReader reader;
  EXPECT_EQ(reader.Open(path.c_str(), r.facts), 0) << path;
  const uint8_t* p = nullptr;
  for (int64_t n; (n = reader.NextBlock(0, &p)) > 0;)
    for (int64_t i = 0; i < n; ++i)
      r.t.emplace_back(p + i * r.facts.trace_bytes, p + (i + 1) * r.facts.trace_bytes);
  return r;
}

// Skips the trace header and decodes sample i as a little-endian value of the file's element type.
// An unknown type records a failure and yields 0.
double Sample(const Traces& tr, size_t trace, int i) {
  const uint8_t* p = tr.t[trace].data() + tr.facts.trace_header_bytes;
  switch (tr.facts.data_type) {
    case ELEM_U8: return p[i];
    case ELEM_U16: return GetLeU16(p + 2 * i);
    case ELEM_U32: return GetLeU32(p + 4 * i);
    case ELEM_S16: return GetLeI16(p + 2 * i);
    case ELEM_S32: return GetLeI32(p + 4 * i);
    case ELEM_F32: return GetLeF32(p + 4 * i);
    default: ADD_FAILURE() << "type " << tr.facts.data_type; return 0;
  }
}

bool IsDzt(const GprFileFacts& f) { return f.storage_format == DZT || f.storage_format == MOD_DZT; }

// The trace count the output's own header announces.
int64_t AnnouncedTraces(const std::string& path, const GprFileFacts& f) {
  // DT1 announces its count in the HD. SEG-Y has it read straight from the file bytes as a 16-bit
  // little-endian value at kSgyExtTraces. Other layouts fall back to the count the library
  // derived.
  if (f.storage_format == DT1) return f.hd.num_traces;
  if (f.storage_format == SEGY) {
    const std::vector<uint8_t> b = ReadFileBytes(path);
    return GetLeU16(b.data() + kSgyExtTraces);
  }
  return f.traces;
}

// Trace number fields of a DT1 or SEG-Y trace.
double TraceNumber(const Traces& tr, size_t trace) {
  const uint8_t* h = tr.t[trace].data();
  // A DT1 trace header opens with a float trace number; SEG-Y is read here as a little-endian
  // 32-bit integer.
  return tr.facts.storage_format == DT1 ? GetLeF32(h) : GetLeI32(h);
}

// The test's own rounds: (first, count, last) over start..end by k.
struct Round {
  int64_t first, count;
  bool last;
};
std::vector<Round> Rounds(int64_t start, int64_t end, int64_t k) {
  std::vector<Round> r;
  int64_t pos = start;
  // Takes full rounds while at least k traces remain after pos. The remainder, from one to k
  // traces, becomes the last round: for 0..22 by 3 that is {21, 2}. An exact fit such as 0..5 by 3
  // gives {0,3} and then a last round {3,3}.
  for (; end - pos >= k; pos += k) r.push_back({pos, k, false});
  r.push_back({pos, end - pos + 1, true});
  return r;
}

bool Marked(const Traces& ch0, size_t trace) {
  const int sb = ch0.facts.bits_per_sample / 8;
  // Sample 1 must hold exactly the value WriteDzt put there. For 8-bit that is 0xE8; for 32-bit it
  // is 0xE8000000.
  return Sample(ch0, trace, 1) == double(uint64_t(0xE8) << (8 * (sb - 1)));
}

// ---------------------------------------------------------------- shrinking, every layout
struct ShrinkCase {
  InputCase input;
  bool pack;  // TRACEPACK (stack 3) or THINOUT (skip 2, step 3)
};

class ShrinkEveryLayout : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkEveryLayout, WritesOneTracePerRoundWithItsCountInTheHeader) {
  const ShrinkCase& c = GetParam();
  TempDir d;
  c.input.write(d.path);
  const std::string out = OutName(c.input);
  const std::vector<std::string> args = c.pack ? std::vector<std::string>{c.input.file, out, "-1", "-1", "3", "/b"}
                                               : std::vector<std::string>{c.input.file, out, "-1", "-1", "/b", "2"};
  const ChildResult r = RunChild(GPR_BIN_DIR "/" + std::string(c.pack ? "tracepack" : "thinout"), args,
                                 InputKind::kDevNull, "", {}, 20, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Traces in = ReadTraces(d.File(c.input.file));
  const Traces res = ReadTraces(d.File(out));
  // Eight rounds, so eight output traces, with the count also stated in the output's own header.
  const std::vector<Round> rounds = Rounds(0, kTraces - 1, 3);
  ASSERT_EQ(res.t.size(), rounds.size());
  EXPECT_EQ(AnnouncedTraces(d.File(out), res.facts), int64_t(rounds.size()));
  EXPECT_EQ(res.facts.samples, in.facts.samples);
  EXPECT_EQ(res.facts.data_type, in.facts.data_type);
  EXPECT_EQ(res.facts.channels, 1);
  const bool dzt = IsDzt(in.facts);
  // DZT scans are compared from sample 2, because sample 1 holds the mark checked below.
  const int first = dzt ? 2 : 0;
  const int sb = in.facts.bits_per_sample / 8;
  // DZT samples are unsigned around 2^(8·sb−1), for example 32768 for 16-bit. Other layouts are
  // centred on 0.
  const double zero = dzt ? std::ldexp(1.0, 8 * sb - 1) : 0.0;
  for (size_t i = 0; i < rounds.size(); ++i) {
    const Round& g = rounds[i];
    // THINOUT keeps the first trace of each round, and both programs keep the line's last trace
    // for the final round. For {21, 2} the base is 22.
    const size_t base = size_t(g.last ? g.first + g.count - 1 : g.first);
    for (int s = first; s < in.facts.samples; ++s) {
      double want = Sample(in, base, s);
      if (c.pack && !g.last) {
        double sum = 0;
        float fsum = 0;  // floats are summed in single precision
        for (int64_t t = g.first; t < g.first + g.count; ++t) {
          sum += Sample(in, size_t(t), s) - zero;
          fsum += float(Sample(in, size_t(t), s));
        }
        // The mean is taken about the centre and truncated after adding it back. For 16-bit
        // samples 32769, 32770 and 32770 the offsets sum to 5, and trunc(5/3 + 32768) = 32769.
        // Float data is instead averaged in single precision.
        want = in.facts.data_type == ELEM_F32 ? double(fsum / float(g.count)) : std::trunc(sum / double(g.count) + zero);
      }
      ASSERT_DOUBLE_EQ(Sample(res, i, s), want) << "output " << i << " sample " << s;
    }
    if (dzt) {
      bool any = false;
      // An output scan carries the mark if any scan of its round did, for both programs.
      for (int64_t t = g.first; t < g.first + g.count; ++t) any = any || Marked(in, size_t(t));
      EXPECT_EQ(Marked(res, i), any) << "output " << i;
    } else {
      // DT1 and SEG-Y outputs are renumbered from 0 in output order.
      EXPECT_EQ(TraceNumber(res, i), double(i));
    }
  }
  if (dzt) {
    // Trace 4 lies in round 3..5, whose THINOUT sample source is trace 3, so output 1 can only be
    // marked by carrying the round's mark over.
    EXPECT_TRUE(Marked(res, 1)) << "the mark of skipped trace 4 survives";
  }
}

std::vector<ShrinkCase> ShrinkCases() {
  std::vector<ShrinkCase> v;
  // This makes 24 cases: THINOUT on all twelve layouts, then TRACEPACK.
  for (bool pack : {false, true})
    for (const InputCase& c : Inputs()) v.push_back({c, pack});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Traceutils, ShrinkEveryLayout, ::testing::ValuesIn(ShrinkCases()),
                         [](const ::testing::TestParamInfo<ShrinkCase>& i) {
                           return std::string(i.param.pack ? "Tracepack" : "Thinout") + i.param.input.name;
                         });

// ---------------------------------------------------------------- reversal, every layout
class FlipEveryLayout : public ::testing::TestWithParam<InputCase> {};

TEST_P(FlipEveryLayout, TwiceGivesBackTheSamples) {
  const InputCase& c = GetParam();
  TempDir d;
  c.write(d.path);
  // Drops "out" from OutName, leaving ".dzt", ".dt1" or ".sgy".
  const std::string ext = OutName(c).substr(3);
  RunResult r1 = RunProgram("flipline", {c.file, "rev" + ext}, d.path);
  ASSERT_EQ(r1.status, 0) << r1.out;
  RunResult r2 = RunProgram("flipline", {"rev" + ext, "back" + ext}, d.path);
  ASSERT_EQ(r2.status, 0) << r2.out;
  const Traces in = ReadTraces(d.File(c.file)), rev = ReadTraces(d.File("rev" + ext)),
               back = ReadTraces(d.File("back" + ext));
  ASSERT_EQ(rev.t.size(), in.t.size());
  ASSERT_EQ(back.t.size(), in.t.size());
  // Trace headers are left out of the sample comparison, since the reversed file renumbers them.
  const size_t hb = size_t(in.facts.trace_header_bytes);
  for (size_t t = 0; t < in.t.size(); ++t) {
    // Output trace n−1−t must hold the samples of input trace t.
    EXPECT_TRUE(std::equal(in.t[t].begin() + ptrdiff_t(hb), in.t[t].end(), rev.t[in.t.size() - 1 - t].begin() + ptrdiff_t(hb)))
        << "reversed trace " << t;
    EXPECT_TRUE(std::equal(in.t[t].begin() + ptrdiff_t(hb), in.t[t].end(), back.t[t].begin() + ptrdiff_t(hb)))
        << "trace " << t;
    if (!IsDzt(in.facts)) {
      EXPECT_EQ(TraceNumber(rev, t), double(t));
    }
  }
  if (IsDzt(in.facts) && in.facts.channels > 1) {
    // Channel 1 is compared whole, header included, after two reversals.
    const Traces in1 = ReadTraces(d.File(c.file), 1), back1 = ReadTraces(d.File("back" + ext), 1);
    EXPECT_EQ(in1.t, back1.t) << "every channel is reversed with its scan";
  }
  EXPECT_EQ(AnnouncedTraces(d.File("rev" + ext), rev.facts), int64_t(in.t.size()));
}

INSTANTIATE_TEST_SUITE_P(Traceutils, FlipEveryLayout, ::testing::ValuesIn(Inputs()),
                         [](const ::testing::TestParamInfo<InputCase>& i) { return std::string(i.param.name); });

}  // namespace
