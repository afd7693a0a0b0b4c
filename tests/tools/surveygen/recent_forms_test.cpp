// The two forms current field units write, as surveygen makes them (a DT1
// whose trace headers hold no second trace number and no time window; a
// 32-bit DZT with signed samples after a 128 x 1024-byte extended header),
// read by every program that takes the format, without a raw layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "example_commands.h"
#include "radarfile.h"
#include "survey_file.h"
#include "testsupport.h"

namespace {

constexpr int kTraces = 40, kSamples = 256;

// Writes the survey in the recent form of `format` ("dt1" or "dzt") as
// LINE.DT1 (with LINE.HD) or LINE.DZT; returns its name.
std::string WriteRecentSurvey(const TempDir& d, const std::string& format) {
  SurveyFileOptions opt;
  opt.recent = true;
  opt.model.traces = kTraces;
  opt.model.samples = kSamples;
  opt.model.tick_every = 10;
  std::string error;
  const std::string name = format == "dt1" ? "LINE.DT1" : "LINE.DZT";
  int status = 0;
  if (format == "dt1") {
    status = WriteDt1Survey(d.File(name).c_str(), opt, &error);
  } else {
    opt.bits = 32;
    status = WriteDztSurvey(d.File(name).c_str(), opt, &error);
  }
  EXPECT_EQ(status, 0) << error;
  return name;
}

struct ProgramCase {
  std::string name;
  // Runs the program on `file` in `d`; checks what it made.
  std::function<void(const TempDir& d, const std::string& file, bool dt1)> run;
};

struct FormCase {
  std::string format;
  ProgramCase program;
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.format << "_" << c.program.name; }

class RecentForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(RecentForms, ProgramReadsTheFileWithoutARawLayout) {
  TempDir d;
  const std::string file = WriteRecentSurvey(d, GetParam().format);
  GetParam().program.run(d, file, GetParam().format == "dt1");
}

// Facts of a program's output file, expected recognised with the input's traces.
void ExpectOutput(const TempDir& d, const std::string& name, int format, int64_t traces) {
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File(name).c_str(), 0, nullptr, &f), 0) << name;
  EXPECT_EQ(f.storage_format, format) << name;
  EXPECT_EQ(f.traces, traces) << name;
}

std::vector<uint8_t> TraceSamples(const std::string& path, int64_t trace) {
  GprFileFacts f;
  EXPECT_EQ(GetGprFileFacts(path.c_str(), 0, nullptr, &f), 0);
  GprTraceReader r;
  EXPECT_EQ(r.Open(path.c_str(), f), 0);
  std::vector<uint8_t> t(size_t(f.trace_bytes));
  r.Seek(trace);
  EXPECT_EQ(r.ReadGrid(GprGridView{t.data(), 1, f.trace_bytes, 1}, 0, 1), 0);
  // DZT traces keep their marker words out of the comparison.
  const size_t skip = size_t(f.trace_header_bytes) + (f.storage_format == DZT ? 2u * size_t(DataElementBytes(f.data_type)) : 0u);
  return std::vector<uint8_t>(t.begin() + std::ptrdiff_t(skip), t.end());
}


// The palette indices of an 8-bit PCX file's image (run-length coded rows
// after the 128-byte header, the 769-byte palette at the end).
std::vector<uint8_t> PcxPixels(const std::string& path) {
  const std::vector<uint8_t> b = ReadFileBytes(path);
  std::vector<uint8_t> px;
  if (b.size() < 128 + 769 || b[0] != 0x0A || b[3] != 8 || b[b.size() - 769] != 0x0C) return px;
  const size_t width = size_t(GetLeU16(&b[8]) - GetLeU16(&b[4]) + 1), height = size_t(GetLeU16(&b[10]) - GetLeU16(&b[6]) + 1);
  const size_t line = size_t(GetLeU16(&b[66])), end = b.size() - 769;
  std::vector<uint8_t> all;
  for (size_t i = 128; i < end && all.size() < line * height;) {
    if ((b[i] & 0xC0) == 0xC0 && i + 1 < end) {
      all.insert(all.end(), size_t(b[i] & 0x3F), b[i + 1]);
      i += 2;
    } else {
      all.push_back(b[i++]);
    }
  }
  for (size_t y = 0; y < height && (y + 1) * line <= all.size(); ++y)
    px.insert(px.end(), all.begin() + std::ptrdiff_t(y * line), all.begin() + std::ptrdiff_t(y * line + width));
  return px;
}

// Runs FORMSWAP on `file` with the one output `out`.
RunResult Formswap(const TempDir& d, const std::string& file, const std::string& out) {
  WriteFileText(d.File("JOB.CMD"), ExampleCommands("FORMSWAP.CMD", {{"num_input_files", "1"},
                                                                    {"input_filelist[]", file},
                                                                    {"output_filelist[]", out}}));
  return RunProgram("formswap", {"JOB.CMD"}, d.path, "", {"GPR_FIXED_TIME=1"});
}

// The output of a DT1 input holds the HD's positions and step; every output
// holds the input's traces of kSamples samples.
void ExpectConverted(const TempDir& d, const std::string& out, int format, bool dt1) {
  GprFileFacts f;
  ASSERT_EQ(GetGprFileFacts(d.File(out).c_str(), 0, nullptr, &f), 0) << out;
  EXPECT_EQ(f.storage_format, format) << out;
  EXPECT_EQ(f.traces, kTraces) << out;
  EXPECT_EQ(f.samples, kSamples) << out;
  if (dt1 && format == DZT) {  // a DZT header holds the step as scans per meter
    EXPECT_NEAR(f.traces_per_meter, 50.0, 1e-4) << out;
  } else if (dt1) {
    EXPECT_NEAR(f.step_size, 0.02, 1e-6) << out;
    EXPECT_NEAR(f.start_pos, 0.0, 1e-6) << out;
    EXPECT_NEAR(f.final_pos, 0.02 * (kTraces - 1), 1e-5) << out;
  }
}

const ProgramCase kPrograms[] = {
    {"Probefile",
     [](const TempDir& d, const std::string& file, bool dt1) {
       RunResult r = RunProgram("probefile", {file}, d.path);
       EXPECT_EQ(r.status, 0);
       EXPECT_NE(r.out.find(dt1 ? "S&S" : "GSSI"), std::string::npos) << r.out;
       EXPECT_NE(r.out.find(dt1 ? "2-byte signed short integers" : "4-byte signed long integers"), std::string::npos)
           << r.out;
       EXPECT_NE(r.out.find("Number of traces per channel: " + std::to_string(kTraces)), std::string::npos) << r.out;
     }},
    {"Headshow",
     [](const TempDir& d, const std::string& file, bool dt1) {
       RunResult r = RunProgram("headshow", {file}, d.path);
       EXPECT_EQ(r.status, 0) << r.out;
       EXPECT_EQ(r.out.find("not recognized"), std::string::npos) << r.out;
       EXPECT_NE(r.out.find(dt1 ? "NUMBER OF TRACES" : "signed 32-bit int"), std::string::npos) << r.out;
       RunResult a = RunProgram("headshow", {file, "/a"}, d.path, std::string(200, ' '));
       EXPECT_EQ(a.out.find("not recognized"), std::string::npos) << a.out;
     }},
    {"Flipline",
     [](const TempDir& d, const std::string& file, bool dt1) {
       const std::string ext = dt1 ? ".DT1" : ".DZT";
       ASSERT_EQ(RunProgram("flipline", {file, "REV" + ext}, d.path).status, 0);
       ASSERT_EQ(RunProgram("flipline", {"REV" + ext, "BACK" + ext}, d.path).status, 0);
       ExpectOutput(d, "REV" + ext, dt1 ? DT1 : DZT, kTraces);
       EXPECT_EQ(TraceSamples(d.File("REV" + ext), 0), TraceSamples(d.File(file), kTraces - 1));
       for (int64_t t : {0, 17, kTraces - 1})
         EXPECT_EQ(TraceSamples(d.File("BACK" + ext), t), TraceSamples(d.File(file), t)) << t;
     }},
    {"Thinout",
     [](const TempDir& d, const std::string& file, bool dt1) {
       const std::string out = dt1 ? "THIN.DT1" : "THIN.DZT";
       ASSERT_EQ(RunProgram("thinout", {file, out, "-1", "-1", "3"}, d.path).status, 0);
       ExpectOutput(d, out, dt1 ? DT1 : DZT, 10);  // rounds of 3 over the line's 39 steps, and the last
       EXPECT_EQ(TraceSamples(d.File(out), 0), TraceSamples(d.File(file), 0));
     }},
    {"Tracepack",
     [](const TempDir& d, const std::string& file, bool dt1) {
       const std::string out = dt1 ? "PACK.DT1" : "PACK.DZT";
       RunResult r = RunProgram("tracepack", {file, out, "-1", "-1", "2"}, d.path);
       // Signed DZT samples the library reads as such are stacked as signed.
       ASSERT_EQ(r.status, 0) << r.out;
       ExpectOutput(d, out, dt1 ? DT1 : DZT, kTraces / 2);
       // The mean of two signed samples lies between them.
       const std::vector<uint8_t> a = TraceSamples(d.File(file), 0), b = TraceSamples(d.File(file), 1),
                                  m = TraceSamples(d.File(out), 0);
       const int bytes = dt1 ? 2 : 4;
       for (size_t i = 0; i + size_t(bytes) <= m.size(); i += size_t(bytes)) {
         auto v = [&](const std::vector<uint8_t>& s) {
           return bytes == 2 ? double(GetLeI16(&s[i])) : double(GetLeI32(&s[i]));
         };
         EXPECT_GE(v(m), std::min(v(a), v(b)) - 1) << i;
         EXPECT_LE(v(m), std::max(v(a), v(b)) + 1) << i;
       }
     }},
    {"Tracemix",
     [](const TempDir& d, const std::string& file, bool dt1) {
       const std::string out = dt1 ? "MIX.DT1" : "MIX.DZT", copy = dt1 ? "COPY.DT1" : "COPY.DZT";
       WriteFileBytes(d.File(copy), ReadFileBytes(d.File(file)));
       if (dt1) WriteFileBytes(d.File("COPY.HD"), ReadFileBytes(d.File("LINE.HD")));
       RunResult r = RunProgram("tracemix", {file, copy, out}, d.path);
       ASSERT_EQ(r.status, 0) << r.out;
       ExpectOutput(d, out, dt1 ? DT1 : DZT, kTraces);
       // A line less itself is zero in every sample (signed: zero level 0).
       for (int64_t t = 0; t < kTraces; ++t) {
         const std::vector<uint8_t> m = TraceSamples(d.File(out), t);
         ASSERT_EQ(m.size(), size_t(kSamples - (dt1 ? 0 : 2)) * (dt1 ? 2 : 4));
         ASSERT_EQ(std::count(m.begin(), m.end(), uint8_t(0)), std::ptrdiff_t(m.size())) << "trace " << t;
       }
     }},
    {"Formswap",
     [](const TempDir& d, const std::string& file, bool dt1) {
       WriteFileText(d.File("JOB.CMD"),
                     ExampleCommands("FORMSWAP.CMD", {{"num_input_files", "1"},
                                                      {"input_filelist[]", file},
                                                      {"output_filelist[]", "OUT.SGY"}}));
       RunResult r = RunProgram("formswap", {"JOB.CMD"}, d.path, "", {"GPR_FIXED_TIME=1"});
       ASSERT_EQ(r.status, 0) << r.out;
       ExpectOutput(d, "OUT.SGY", SEGY, kTraces);
       GprFileFacts f;
       ASSERT_EQ(GetGprFileFacts(d.File("OUT.SGY").c_str(), 0, nullptr, &f), 0);
       if (dt1) {
         EXPECT_NEAR(f.step_size, 0.02, 1e-6);  // the HD's step carried to the output
       }
     }},
    {"FormswapToEachFormat",
     [](const TempDir& d, const std::string& file, bool dt1) {
       for (const auto& [out, format] : {std::pair<std::string, int>{"CONV.SGY", SEGY}, {"CONV.DZT", DZT}, {"CONV.DT1", DT1}}) {
         RunResult r = Formswap(d, file, out);
         ASSERT_EQ(r.status, 0) << out << "\n" << r.out;
         ExpectConverted(d, out, format, dt1);
       }
       // Signed 16-bit DT1 samples become DZT samples offset by 32768.
       if (dt1) {
         const std::vector<uint8_t> in = TraceSamples(d.File(file), 5), z = TraceSamples(d.File("CONV.DZT"), 5);
         ASSERT_EQ(z.size() + 4, in.size());
         for (size_t i = 0; i < z.size(); i += 2)
           ASSERT_EQ(GetLeU16(&z[i]), GetLeI16(&in[i + 4]) + 32768) << i;
       }
     }},
    {"Wavework",
     [](const TempDir& d, const std::string& file, bool dt1) {
       const std::string out = dt1 ? "PROC.DT1" : "PROC.DZT";
       WriteFileText(d.File("WW.CMD"), "num_input_files = 1\ninput_filelist[] = " + file + "\noutput_filelist[] = " + out +
                                           "\nlow_freq_cutoff = 100\nhigh_freq_cutoff = 800\nglob_bckgrnd_rem = \"TRUE\"\n"
                                           "batch = \"TRUE\"\n");
       RunResult r = RunProgram("wavework", {"WW.CMD"}, d.path);
       if (!dt1) {
         EXPECT_NE(r.status, 0);
         const std::string log = ReadFileText(d.File("wavework_s.log"));
         EXPECT_NE(log.find("32-bit GSSI data (signed samples after an extended header) are not supported"),
                   std::string::npos) << log;
         // The console says so too, with the way on.
         EXPECT_NE(r.out.find("32-bit GSSI data (signed samples after an extended header) are not supported"),
                   std::string::npos) << r.out;
         EXPECT_NE(r.out.find(file + " holds 32-bit samples: convert it to 16 bits with FORMSWAP first."),
                   std::string::npos) << r.out;
         EXPECT_FALSE(PathExists(d.File(out)));
         return;
       }
       ASSERT_EQ(r.status, 0) << r.out;
       ExpectConverted(d, out, DT1, dt1);
       // After the background removal every sample's mean over the traces is
       // zero, up to the rounding to 16 bits; the input's is not.
       std::vector<double> mean(kSamples, 0.0), in_mean(kSamples, 0.0);
       for (int64_t t = 0; t < kTraces; ++t) {
         const std::vector<uint8_t> p = TraceSamples(d.File(out), t), q = TraceSamples(d.File(file), t);
         ASSERT_EQ(p.size(), size_t(2 * kSamples));
         for (int i = 0; i < kSamples; ++i) {
           mean[size_t(i)] += GetLeI16(&p[size_t(2 * i)]) / double(kTraces);
           in_mean[size_t(i)] += GetLeI16(&q[size_t(2 * i)]) / double(kTraces);
         }
       }
       double in_largest = 0;
       for (int i = 0; i < kSamples; ++i) {
         EXPECT_LE(std::abs(mean[size_t(i)]), 1.0) << i;
         in_largest = std::max(in_largest, std::abs(in_mean[size_t(i)]));
       }
       EXPECT_GT(in_largest, 100.0);
     }},
    {"Tracewarp",
     [](const TempDir& d, const std::string& file, bool dt1) {
       if (!dt1) GTEST_SKIP() << "positions from a header step: DT1 and SEG-Y only";
       // Every other trace by the HD's step of 0.02: bins 0.02 wide, 0.04 apart.
       WriteFileText(d.File("TW.CMD"), "batch = \"TRUE\"\ndat_infilename = \"" + file +
                                           "\"\ndat_outfilename = \"WARP.DT1\"\nspatial_dir = 0\nspatial_start = 0\n"
                                           "spatial_stop = 0.76\nspatial_step = 0.04\nbin_size = 0.02\n");
       RunResult r = RunProgram("tracewarp", {"TW.CMD"}, d.path);
       ASSERT_EQ(r.status, 0) << r.out;
       GprFileFacts f;
       ASSERT_EQ(GetGprFileFacts(d.File("WARP.DT1").c_str(), 0, nullptr, &f), 0);
       EXPECT_EQ(f.traces, kTraces / 2);
       EXPECT_EQ(f.samples, kSamples);
       EXPECT_NEAR(f.step_size, 0.04, 1e-6);
       EXPECT_NEAR(f.final_pos, 0.76, 1e-6);
       for (int64_t b : {0, 7, kTraces / 2 - 1})
         EXPECT_EQ(TraceSamples(d.File("WARP.DT1"), b), TraceSamples(d.File(file), 2 * b)) << b;
     }},
    {"Depthcut",
     [](const TempDir& d, const std::string&, bool dt1) {
       // Two profiles of the site, each with its MRK and XYZ file, in the
       // recent form and as plain 16-bit DZT files: the same volume.  The
       // signed 32-bit samples of the recent DZT are narrowed by the one rule,
       // so their volume is that of FORMSWAP's 16-bit DZT of the same lines.
       auto volume = [&](const std::string& prefix, const std::vector<std::string>& form, const std::string& ext,
                         bool converted = false) {
         std::string inputs;
         for (int p = 0; p < 2; ++p) {
           const std::string name = prefix + std::to_string(p);
           std::vector<std::string> args = form;
           for (const std::string& a : std::vector<std::string>{"--traces=" + std::to_string(kTraces), "--samples=" + std::to_string(kSamples),
                                        "--ticks=10", "--site-y=" + std::to_string(p), "--mrk=" + name + ".MRK",
                                        "--xyz=" + name + ".XYZ", name + ext})
             args.push_back(a);
           EXPECT_EQ(RunProgram("surveygen", args, d.path).status, 0) << name;
           if (!converted) {
             inputs += " " + name + ext;
             continue;
           }
           EXPECT_EQ(Formswap(d, name + ext, name + "C.DZT").status, 0) << name;
           WriteFileBytes(d.File(name + "C.MRK"), ReadFileBytes(d.File(name + ".MRK")));
           WriteFileBytes(d.File(name + "C.XYZ"), ReadFileBytes(d.File(name + ".XYZ")));
           inputs += " " + name + "C.DZT";
         }
         WriteFileText(d.File(prefix + ".CMD"),
                       "batch = 1\nnum_input_files = 2\ninput_filelist[] =" + inputs + "\ntxt_outfilename = \"" + prefix +
                           "\"\nt3d_outfilename = \"" + prefix + "\"\nx_first = 0\nx_last = 0.6\nx_columns = 4\n"
                           "y_first = -0.5\ny_last = 1.5\ny_rows = 2\nz_first = 0\nz_last = 50\nz_layers = 4\n");
         RunResult r = RunProgram("depthcut", {prefix + ".CMD"}, d.path);
         EXPECT_EQ(r.status, 0) << r.out;
         return ReadFileBytes(d.File(prefix + ".T3D"));
       };
       const std::vector<std::string> current_unit = {"--recent", "--bits=32", "--amplitude=2000000"};
       const std::vector<uint8_t> recent =
           dt1 ? volume("P", {"--recent", "--format=dt1"}, ".DT1") : volume("Q", current_unit, ".DZT");
       const std::vector<uint8_t> plain = dt1 ? volume("R", {}, ".DZT") : volume("S", current_unit, ".DZT", true);
       ASSERT_EQ(recent.size(), 4u * 2 * 4);
       EXPECT_EQ(recent, plain);
       EXPECT_GT(*std::max_element(recent.begin(), recent.end()), *std::min_element(recent.begin(), recent.end()));
     }},
    {"Radscope",
     [](const TempDir& d, const std::string& file, bool) {
       WriteFileText(d.File("VIEW.CMD"), "batch = \"TRUE\"\ndisplay_none = \"TRUE\"\ndata_infilename = \"" + file +
                                             "\"\npcx_outfilename = \"VIEW.PCX\"\nstretch = 1\n");
       RunResult r = RunProgram("radscope", {"VIEW.CMD"}, d.path, "", {"GPR_HEADLESS=1"});
       ASSERT_EQ(r.status, 0) << r.out;
       const std::vector<uint8_t> px = PcxPixels(d.File("VIEW.PCX"));
       ASSERT_FALSE(px.empty());
       // The image is grey between the black and white of the frame and
       // annotation, over several levels (the stretch keeps a few around
       // the peak); samples misread as unsigned leave it black.
       std::vector<int64_t> count(256, 0);
       for (uint8_t v : px) ++count[v];
       int64_t grey = 0;
       int levels = 0;
       for (int v = 1; v < 255; ++v) {
         grey += count[size_t(v)];
         levels += count[size_t(v)] > 50 ? 1 : 0;
       }
       EXPECT_GT(grey, int64_t(px.size() / 4));
       EXPECT_GE(levels, 6);
     }},
};

std::vector<FormCase> AllCases() {
  std::vector<FormCase> out;
  for (const char* format : {"dt1", "dzt"})
    for (const ProgramCase& p : kPrograms) out.push_back({format, p});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, RecentForms, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.format + "_" + info.param.program.name; });

}  // namespace
