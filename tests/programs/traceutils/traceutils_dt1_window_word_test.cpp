// Word 6 of a DT1 trace header: units that repeat the trace number there get
// it renumbered with the trace; units that store a constant there (the field
// grid's 400 or 800, which other readers take as the trace's window) or
// leave it 0 keep it through every utility that renumbers traces.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "testsupport.h"

namespace {

// A trace is a 128-byte header of 4-byte little-endian floats followed by 16-bit samples, 328
// bytes here; word 0 at byte 0 is the trace number and word 6 sits at byte 24.
constexpr int kWordSixSamples = 100;
constexpr size_t kWordSixTraceBytes = 128 + 2 * size_t(kWordSixSamples);

struct WordSixForm {
  const char* name;
  bool repeats;   // word 6 repeats the trace number
  float value;    // else the value every trace holds there
};
void PrintTo(const WordSixForm& f, std::ostream* os) { *os << f.name; }

struct Renumberer {
  const char* name;
  const char* program;
  std::vector<std::string> args;
};
void PrintTo(const Renumberer& r, std::ostream* os) { *os << r.name; }
// thinout with a skip of 1 and tracepack with a stack of 2 halve the 12 traces, and flipline
// reverses them; all three renumber the traces.
const Renumberer kRenumberers[] = {{"Flipline", "flipline", {}},
                                   {"Thinout", "thinout", {"-1", "-1", "1"}},
                                   {"Tracepack", "tracepack", {"-1", "-1", "2"}}};

class DtOneWordSix : public testing::TestWithParam<std::tuple<Renumberer, WordSixForm>> {};

TEST_P(DtOneWordSix, KeptUnlessItRepeatsTheTraceNumber) {
  const auto& [writer, form] = GetParam();
  TempDir d;
  Dt1Fixture s;
  s.traces = 12;
  s.samples = kWordSixSamples;
  // In this form word 6 comes from the fixture as the trace number; the other forms overwrite it
  // below.
  s.aux_trace_num = form.repeats;
  WriteDt1Files(d.File("IN.DT1"), s, ".HD");
  if (!form.repeats) {
    std::vector<uint8_t> bytes = ReadFileBytes(d.File("IN.DT1"));
    // Steps over whole traces from byte 0, putting the same value into word 6 of every trace.
    for (size_t at = 0; at + kWordSixTraceBytes <= bytes.size(); at += kWordSixTraceBytes)
      PutLeF32(&bytes[at + 24], form.value);
    WriteFileBytes(d.File("IN.DT1"), bytes);
  }
  std::vector<std::string> args = {"IN.DT1", "OUT.DT1"};
  args.insert(args.end(), writer.args.begin(), writer.args.end());
  const RunResult r = RunProgram(writer.program, args, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<uint8_t> out = ReadFileBytes(d.File("OUT.DT1"));
  // At least two traces must come out; 12 traces halved leave 6.
  ASSERT_GE(out.size(), 2 * kWordSixTraceBytes);
  for (size_t at = 0, t = 0; at + kWordSixTraceBytes <= out.size(); at += kWordSixTraceBytes, ++t) {
    const float number = GetLeF32(&out[at]), six = GetLeF32(&out[at + 24]);
    // Exact float comparison: a repeated number must equal the output's new word 0, and any other
    // value must come through unchanged.
    EXPECT_EQ(six, form.repeats ? number : form.value) << "trace " << t << " numbered " << number;
  }
}

// The field grid's DT1 line holds 800 in word 6 of every trace header.
class DtOneWordSixField : public testing::TestWithParam<Renumberer> {};

// Skips without the field data; the DT1 line and its HD file are both copied so the program finds
// its header beside the traces.
TEST_P(DtOneWordSixField, KeepsTheFieldLinesValue) {
  if (FieldDataDir().empty()) GTEST_SKIP() << FieldDataAbsent();
  TempDir d;
  for (const char* name : {"XLINE00.DT1", "XLINE00.HD"})
    WriteFileBytes(d.File(name), ReadFileBytes(FieldDataDir() + "/" + name));
  const std::vector<uint8_t> in = ReadFileBytes(d.File("XLINE00.DT1"));
  ASSERT_GE(in.size(), size_t(128));
  // The first trace's word 6 is taken as the line's constant, and the next check makes sure it is
  // not the trace number.
  const float value = GetLeF32(&in[24]);
  ASSERT_NE(value, GetLeF32(&in[0])) << "the field line does not repeat the trace number";
  std::vector<std::string> args = {"XLINE00.DT1", "OUT.DT1"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const RunResult r = RunProgram(GetParam().program, args, d.path);
  ASSERT_EQ(r.status, 0) << r.out;
  GprFileFacts f;
  // The trace size comes from the library's reading of the output rather than from a fixed sample
  // count.
  ASSERT_EQ(GetGprFileFacts(d.File("OUT.DT1").c_str(), 0, nullptr, &f), 0);
  const std::vector<uint8_t> out = ReadFileBytes(d.File("OUT.DT1"));
  int wrong = 0;
  // Every trace is counted, but only the first three wrong values are reported.
  for (size_t at = 0; at + size_t(f.trace_bytes) <= out.size(); at += size_t(f.trace_bytes))
    if (GetLeF32(&out[at + 24]) != value && wrong++ < 3)
      ADD_FAILURE() << "trace at byte " << at << ": " << GetLeF32(&out[at + 24]);
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, DtOneWordSixField,
                         testing::ValuesIn(kRenumberers),
                         [](const testing::TestParamInfo<Renumberer>& i) { return std::string(i.param.name); });

// Three programs times four forms give twelve tests, named program_form.
INSTANTIATE_TEST_SUITE_P(
    Forms, DtOneWordSix,
    testing::Combine(testing::ValuesIn(kRenumberers),
                     testing::Values(WordSixForm{"RepeatsTheNumber", true, 0.0f},
                                     WordSixForm{"Window400", false, 400.0f},
                                     WordSixForm{"Window800", false, 800.0f}, WordSixForm{"Zero", false, 0.0f})),
    [](const testing::TestParamInfo<std::tuple<Renumberer, WordSixForm>>& i) {
      return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
    });

}  // namespace
