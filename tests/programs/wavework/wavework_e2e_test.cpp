// WAVEWORK from command file to output files: DZT, DT1+HD and SEG-Y inputs
// processed by one queue, the outputs read back and their samples compared
// with a computation of the queue made here; failing files; Esc; memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"
#include "radarfile.h"
#include "segy_builder.h"
#include "testsupport.h"

namespace {

constexpr int kTraces = 8;  // stacked by 2 into 4: every mean below is exact in binary
constexpr int kStack = 2;
constexpr double kScale = 2.0;
const char kQueue[] =
    "stack = 2\n"
    "glob_bckgrnd_rem = \"TRUE\"\n"
    "amp_scale = 2.0\n"
    "batch = \"TRUE\"\n";
const char kFixedTime[] = "GPR_FIXED_TIME=2024-03-05 07:08:09";
const char kHistHead[] = "WAVEWORK v.1.05.02.01 (HALVERN-ZR) 3/5/24 [07:08]";

// How a format's traces lie in a file and in the grid.
struct Layout {
  size_t file_header;  // bytes before trace 0
  int header_rows;     // trace-header elements
  int tick_rows;       // rows kept out of processing after them
  int samples;         // elements after the header rows
  int type;            // DataElementType
};

int ElemBytes(int type) { return DataElementBytes(type); }
size_t TraceBytes(const Layout& l) { return size_t(l.header_rows + l.samples) * size_t(ElemBytes(l.type)); }

double Mid(int type) { return type == ELEM_U16 ? 32768.0 : type == ELEM_U8 ? 128.0 : 0.0; }

double Element(const uint8_t* p, int type) {
  switch (type) {
    case ELEM_U16: return GetLeU16(p);
    case ELEM_S16: return GetLeI16(p);
    case ELEM_S32: return GetLeI32(p);
    case ELEM_F32: return GetLeF32(p);
    default: ADD_FAILURE() << "type " << type; return 0;
  }
}

void PutElement(uint8_t* p, int type, double v) {
  switch (type) {
    case ELEM_U16: PutLeU16(p, uint16_t(std::trunc(std::clamp(v, 0.0, 65535.0)))); break;
    case ELEM_S16: PutLeI16(p, int16_t(std::trunc(std::clamp(v, -32768.0, 32767.0)))); break;
    case ELEM_S32: PutLeI32(p, int32_t(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)))); break;
    case ELEM_F32: PutLeF32(p, float(v)); break;
    default: ADD_FAILURE() << "type " << type;
  }
}

// The expected output traces (header rows and all) of the queue: stack by
// 2 (group means; the group's first trace gives the header rows), remove
// the mean trace, scale by 2, back to the storage type.
std::vector<uint8_t> ExpectedTraces(const std::vector<uint8_t>& file, const Layout& l) {
  const int eb = ElemBytes(l.type);
  const int first = l.header_rows + l.tick_rows;
  const int rows = l.header_rows + l.samples;
  const int groups = (kTraces + kStack - 1) / kStack;
  auto at = [&](int t, int r) { return file.data() + l.file_header + size_t(t) * TraceBytes(l) + size_t(r) * eb; };
  std::vector<std::vector<double>> x(size_t(groups), std::vector<double>(size_t(rows), 0.0));
  for (int g = 0; g < groups; ++g) {
    int lo = g * kStack, hi = std::min(lo + kStack, kTraces);
    for (int r = first; r < rows; ++r) {
      double sum = 0;
      for (int t = lo; t < hi; ++t) sum += Element(at(t, r), l.type) - Mid(l.type);
      x[size_t(g)][size_t(r)] = sum / (hi - lo);
    }
  }
  for (int r = first; r < rows; ++r) {
    double mean = 0;
    for (int g = 0; g < groups; ++g) mean += x[size_t(g)][size_t(r)];
    mean /= groups;
    for (int g = 0; g < groups; ++g) x[size_t(g)][size_t(r)] = (x[size_t(g)][size_t(r)] - mean) * kScale;
  }
  std::vector<uint8_t> out(size_t(groups) * TraceBytes(l));
  for (int g = 0; g < groups; ++g) {
    uint8_t* o = out.data() + size_t(g) * TraceBytes(l);
    std::memcpy(o, at(g * kStack, 0), size_t(first) * eb);  // header and tick rows of the group's first trace
    for (int r = first; r < rows; ++r) PutElement(o + size_t(r) * eb, l.type, x[size_t(g)][size_t(r)] + Mid(l.type));
  }
  return out;
}

// The element-by-element difference report of two trace blocks.
void ExpectSameTraces(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, const Layout& l,
                      const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  const int eb = ElemBytes(l.type);
  int reported = 0;
  for (size_t k = 0; k < got.size() && reported < 5; k += size_t(eb))
    if (std::memcmp(&got[k], &want[k], size_t(eb)) != 0) {
      ADD_FAILURE() << what << ": element " << k / size_t(eb) << " is " << Element(&got[k], l.type) << ", expected "
                    << Element(&want[k], l.type);
      ++reported;
    }
}

std::vector<uint8_t> Tail(const std::vector<uint8_t>& bytes, size_t from) {
  return from <= bytes.size() ? std::vector<uint8_t>(bytes.begin() + ptrdiff_t(from), bytes.end())
                              : std::vector<uint8_t>{};
}

// A SEG-Y input with the suite's own text cards (titles, keys, history).
std::vector<uint8_t> WriteSegyInput(const std::string& path, int format, int samples) {
  SegyReelHdr reel;
  GprHeaderValues v;
  v.day = 15, v.month = 6, v.year = 95;
  v.num_traces = kTraces, v.num_samples = samples, v.time_zero_sample = 3;
  v.total_time_ns = int((samples - 1) * 0.1);
  v.start_pos = 0.0, v.final_pos = 7.0, v.step_size = 1.0, v.pos_units = "m";
  v.ant_freq = 250.0, v.ant_sep = 0.5, v.pulser_voltage = 400.0, v.num_stacks = 16;
  v.survey_mode = "Reflection", v.proc_hist = "EARLIER SEGY STEP\n", v.source_filename = "raw.sgy";
  v.job_number = "JOB 17", v.title1 = "LINE A", v.title2 = "SECOND TITLE";
  v.gain_pts = {0.0, 6.0};
  EXPECT_EQ(SetSgyFileHeader(v, nullptr, format, &reel), 0);
  reel.SetI16(kSgySampleInterval, 100);  // 0.1 ns exactly
  std::vector<SegyTestTrace> traces(kTraces);
  for (int t = 0; t < kTraces; ++t) {
    SetSgyTraceHeader(t + 1, 0.5, 0.0, t, 0, samples, 100, &traces[size_t(t)].hdr);
    traces[size_t(t)].samples = SegyTestSamples(format, samples, t);
  }
  WriteSegyTestFile(path, reel, traces, format, false);
  return ReadFileBytes(path);
}

std::string ListCmd(const std::vector<std::string>& in, const std::vector<std::string>& out,
                    const std::string& more_steps = "") {
  std::string s = "num_input_files = " + std::to_string(in.size()) + "\ninput_filelist[] =";
  for (const auto& n : in) s += " " + n;
  s += "\noutput_filelist[] =";
  for (const auto& n : out) s += " " + n;
  return s + "\n" + more_steps + kQueue;
}

TEST(WaveworkEndToEndTest, QueueOverDztDt1AndSegyInputs) {
  TempDir dir;
  DztFixture dzt_shape;
  dzt_shape.bits = 16;
  dzt_shape.samples = 64;
  dzt_shape.traces = kTraces;
  dzt_shape.text = "north field";
  WriteFileBytes(dir.File("LINE1.DZT"), MakeDztFile(dzt_shape));
  Dt1Fixture dt1_shape;
  dt1_shape.traces = kTraces;
  dt1_shape.samples = 50;
  WriteDt1Files(dir.File("LINE2.DT1"), dt1_shape);
  std::vector<uint8_t> sgy16 = WriteSegyInput(dir.File("LINE3.SGY"), kSgyFormatInt16, 101);
  std::vector<uint8_t> sgyf = WriteSegyInput(dir.File("line4.sgy"), kSgyFormatIeeeFloat, 101);
  WriteFileText(dir.File("job.cmd"), ListCmd({"LINE1.DZT", "LINE2.DT1", "LINE3.SGY", "line4.sgy"},
                                             {"OUT1.DZT", "out2.dt1", "OUT3.SGY", "out4.sgy"}));

  RunResult r = RunProgram("wavework", {"job.cmd"}, dir.path, "", {kFixedTime});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("NOT PROCESSED"), std::string::npos);
  EXPECT_EQ(r.out.find("NOT SAVED"), std::string::npos);
  std::string log = ReadFileText(dir.File("wavework_s.log"));
  EXPECT_NE(log.find("WAVEWORK finished. Processed data saved to disk.\r\n"), std::string::npos);

  {  // DZT: one channel of the stacked traces, text followed by the history
    SCOPED_TRACE("DZT");
    Layout l{1024, 0, 2, 64, ELEM_U16};
    int nhdr = 0, ntr = 0, hbytes = 0;
    DztHdr h;
    ASSERT_EQ(ReadOneDztHeader(dir.File("OUT1.DZT").c_str(), &nhdr, &ntr, 0, &hbytes, &h), 0);
    EXPECT_EQ(ntr, 4);
    EXPECT_EQ(h.rh_nchan(), 1);
    EXPECT_EQ(h.rh_nsamp(), 64);
    EXPECT_EQ(h.rh_range(), dzt_shape.range_ns);
    EXPECT_EQ(h.rh_name(), "OUT1");
    std::string text(reinterpret_cast<const char*>(h.data() + h.rh_text()));
    EXPECT_EQ(text, std::string("north field\n") + kHistHead +
                        "\nINPUT: LINE1.DZT\nDATA STACK=2\nGLOB BKGRND\nAMP MULT=2\n\n");
    ExpectSameTraces(Tail(ReadFileBytes(dir.File("OUT1.DZT")), 1024), ExpectedTraces(MakeDztFile(dzt_shape), l),
                     l, "OUT1.DZT");
  }
  {  // DT1: the grid's traces with their own headers; the HD counts them
    SCOPED_TRACE("DT1");
    Layout l{0, 64, 0, 50, ELEM_S16};
    ExpectSameTraces(ReadFileBytes(dir.File("out2.dt1")), ExpectedTraces(MakeDt1File(dt1_shape), l), l, "out2.dt1");
    SsHdInfo hd;
    InitSsHdInfo(&hd);
    ASSERT_EQ(GetSsHdFile(0, &hd, dir.File("out2.hd").c_str()), 0);
    EXPECT_EQ(hd.num_traces, 4);
    EXPECT_EQ(hd.num_samples, 50);
    EXPECT_EQ(hd.total_time_ns, 100);
    EXPECT_NE(hd.proc_hist.find(std::string(kHistHead) + "\nINPUT: LINE2.DT1\nDATA STACK=2\n"), std::string::npos)
        << hd.proc_hist;
  }
  for (auto [in_name, out_name, format, input] :
       {std::tuple{"LINE3.SGY", "OUT3.SGY", kSgyFormatInt16, &sgy16},
        std::tuple{"line4.sgy", "out4.sgy", kSgyFormatIeeeFloat, &sgyf}}) {
    SCOPED_TRACE(out_name);
    const int type = format == kSgyFormatInt16 ? ELEM_S16 : ELEM_F32;
    const int eb = ElemBytes(type);
    Layout l{3600, 240 / eb, 0, 101, type};
    int byte_order = -1;
    int64_t ntr = 0;
    SegyReelHdr reel;
    ASSERT_EQ(ReadSegyReelHdr(dir.File(out_name).c_str(), &byte_order, &ntr, &reel), 0);
    EXPECT_EQ(byte_order, 0);
    EXPECT_EQ(ntr, 4);
    EXPECT_EQ(reel.FormatCode(), format);
    EXPECT_EQ(reel.SamplesPerTrace(), 101);
    EXPECT_EQ(reel.I16(kSgySampleInterval), 100);
    EXPECT_EQ(reel.I16(kSgyExtTraces), 4);
    std::string cards(reinterpret_cast<const char*>(reel.b), kSegyTextBytes);
    EXPECT_NE(cards.find("JOB 17"), std::string::npos);
    EXPECT_NE(cards.find("LINE A"), std::string::npos);
    EXPECT_NE(cards.find("EARLIER SEGY STEP"), std::string::npos);
    EXPECT_NE(cards.find(std::string("INPUT: ") + in_name), std::string::npos);
    EXPECT_LT(cards.find("EARLIER SEGY STEP"), cards.find("DATA STACK=2"));
    ExpectSameTraces(Tail(ReadFileBytes(dir.File(out_name)), 3600), ExpectedTraces(*input, l), l, out_name);
  }
}

TEST(WaveworkEndToEndTest, FailingFilesAreReportedAndTheRestProcessed) {
  TempDir dir;
  DztFixture dzt_shape;
  dzt_shape.traces = kTraces;
  WriteFileBytes(dir.File("GOOD.DZT"), MakeDztFile(dzt_shape));
  Dt1Fixture dt1_shape;
  dt1_shape.traces = kTraces;
  WriteDt1Files(dir.File("B.DT1"), dt1_shape);
  WriteFileBytes(dir.File("C.DZT"), MakeDztFile(dzt_shape));
  WriteFileText(dir.File("job.cmd"), ListCmd({"GOOD.DZT", "MISSING.DZT", "B.DT1", "C.DZT"},
                                             {"O1.DZT", "O2.DZT", "O3.DT1", "no/such/dir/O4.DZT"}));
  RunResult r = RunProgram("wavework", {"job.cmd"}, dir.path, "", {kFixedTime});
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("File #1 MISSING.DZT NOT PROCESSED\n"), std::string::npos) << r.out;
  // The output in a missing folder is refused before the file is read.
  EXPECT_NE(r.out.find("no/such/dir/O4.DZT cannot be written: the folder no/such/dir does not exist.\n"
                       "File #3 C.DZT NOT PROCESSED\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Getting file C.DZT"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("File #0"), std::string::npos);
  EXPECT_EQ(r.out.find("File #2"), std::string::npos);
  EXPECT_TRUE(PathExists(dir.File("O1.DZT")));
  EXPECT_TRUE(PathExists(dir.File("O3.DT1")));
  EXPECT_TRUE(PathExists(dir.File("O3.HD")));
  std::string log = ReadFileText(dir.File("wavework_s.log"));
  EXPECT_NE(log.find("File #1 MISSING.DZT NOT PROCESSED\r\n"), std::string::npos);
  EXPECT_NE(log.find("no/such/dir/O4.DZT cannot be written: the folder no/such/dir does not exist.\r\n"),
            std::string::npos);
  EXPECT_EQ(log.find("Processed data saved to disk"), std::string::npos);
  EXPECT_NE(log.find("WAVEWORK finished. Not every file was processed and saved.\r\n"), std::string::npos);
}

// A DT1 input is written as a DT1 file and its HD file, the HD named after
// the output's .DT1: an output name without one is not saved, and the
// screen and the log say why; nothing is left under either name.
TEST(WaveworkEndToEndTest, Dt1UnderANameWithoutDt1SaysWhyItIsNotSaved) {
  for (const char* out : {"OUT.SGY", "OUT"}) {
    SCOPED_TRACE(out);
    TempDir dir;
    Dt1Fixture shape;
    shape.traces = kTraces;
    WriteDt1Files(dir.File("LINE.DT1"), shape);
    WriteFileText(dir.File("job.cmd"), ListCmd({"LINE.DT1"}, {out}));
    RunResult r = RunProgram("wavework", {"job.cmd"}, dir.path, "", {kFixedTime});
    EXPECT_EQ(r.status, 2) << r.out;
    const std::string said = std::string("SaveDt1Data() ERROR: Problem saving HD file: no HD file name can be derived from ") +
                             out + ", as it holds no .DT1 (WAVEWORK writes a DT1 input as a DT1 file and its HD file).";
    EXPECT_NE(r.out.find("\n" + said + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("File #0 LINE.DT1 NOT SAVED\n"), std::string::npos) << r.out;
    const std::string log = ReadFileText(dir.File("wavework_s.log"));
    EXPECT_NE(log.find(said + "\r\n"), std::string::npos) << log;
    EXPECT_FALSE(PathExists(dir.File(out)));
    EXPECT_FALSE(PathExists(dir.File("OUT.HD")));
  }
}

TEST(WaveworkEndToEndTest, EscAtThePromptReadsNoInput) {
  TempDir dir;
  WriteFileBytes(dir.File("A.DZT"), MakeDztFile(DztFixture{}));
  std::string cmd = ListCmd({"A.DZT"}, {"B.DZT"});
  cmd.erase(cmd.find("batch"));  // the prompt is shown
  WriteFileText(dir.File("job.cmd"), cmd);
  RunResult r = RunProgram("wavework", {"job.cmd"}, dir.path, "\x1b");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out.find("Getting file"), std::string::npos);
  EXPECT_FALSE(PathExists(dir.File("B.DZT")));
}

// A file whose grid, or a window of whose traces in doubles, does not fit
// under the memory cap gets the advice on screen and in the log, and the
// next file is still processed.
TEST(WaveworkEndToEndTest, FileLargerThanMemoryGetsAdviceAndTheNextIsProcessed) {
  struct Case {
    const char* name;
    int traces;  // of 1024 16-bit samples: 768 make 1.5 MB, 1536 make 3 MB
    std::string steps;  // queued before the common queue
    std::string screen;
    std::string log;
  };
  const Case cases[] = {
      {"GridDoesNotFit", 1536, "",
       "File #0 BIG.DZT NOT PROCESSED\n"
       "\nSize of GPR data file (3 MB) exceeds memory (2 MB).\n"
       "Try using THINOUT first with skip_traces set to 3 or higher.\n"
       "Also, try raising the memory cap GPR_MEMORY_MB given to WAVEWORK.\n",
       "File #0 BIG.DZT NOT PROCESSED\r\n"
       "Size of GPR data file (3145728 bytes) exceeds memory (2097152 bytes).\r\n"
       "Try using THINOUT first with skip_traces set 3 or higher.\r\n"},
      // 1.5 MB of samples fit, and so would their 6 MB copy in doubles
      // streamed through the common queue; a window of 301 traces in
      // doubles (2.35 MB) does not.  What the run needs: the grid, blocks of
      // 64 traces read, out of the window and out of the stack (0.5 MB
      // each), the window, its sums, the stack's trace and the mean trace.
      {"WindowDoesNotFit", 768, "wind_bckgrnd_rem = 301\n",
       "File #0 BIG.DZT NOT PROCESSED\n"
       "\nSize of GPR data file and 8-byte copy (5.37497 MB) exceeds memory (2 MB).\n"
       "Try using THINOUT first with skip_traces set to 4 or higher.\n"
       "REMEMBER: STACKing does not occur before the grid is converted to doubles\n"
       "Also, try raising the memory cap GPR_MEMORY_MB given to WAVEWORK.\n",
       "File #0 BIG.DZT NOT PROCESSED\r\n"
       "Size of GPR data file and 8-byte copy (5.37497 MB) exceeds memory (2 MB).\r\n"
       "Try using THINOUT first with skip_traces set 4 or higher.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DztFixture big;
    big.samples = 1024;
    big.traces = c.traces;
    WriteFileBytes(dir.File("BIG.DZT"), MakeDztFile(big));
    DztFixture small;
    small.traces = kTraces;
    WriteFileBytes(dir.File("SMALL.DZT"), MakeDztFile(small));
    WriteFileText(dir.File("job.cmd"), ListCmd({"BIG.DZT", "SMALL.DZT"}, {"O1.DZT", "O2.DZT"}, c.steps));
    RunResult r = RunProgram("wavework", {"job.cmd"}, dir.path, "", {"GPR_MEMORY_MB=2"});
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.screen), std::string::npos) << r.out;
    const std::string log = ReadFileText(dir.File("wavework_s.log"));
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    EXPECT_FALSE(PathExists(dir.File("O1.DZT")));
    EXPECT_TRUE(PathExists(dir.File("O2.DZT")));
  }
}

}  // namespace
