// The parameter stage of every keyword program: the input's first byte
// chooses WAVEWORK, FORMSWAP, GRIDFILL, TRACEWARP, SPEEDFIT, MIDGATHER,
// DEPTHCUT or RADSCOPE (byte mod 8, in that order), the rest is its command
// file.  Beside the command file lies a small valid survey that the command
// files may name: line.dzt (40 traces, with line.MRK and line.XYZ, and the
// same as line.mrk and line.xyz), line.DT1 with line.HD, line.sgy, the
// gathers cmp.dzt, off1.dzt and off2.dzt, and the points file pts.xyz.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fixtures.h"
#include "fuzz_keyword_params.h"
#include "fuzz_support.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

const std::string& SurveyFolder() {
  static const std::string dir = [] {
    const std::string d = FuzzWorkDir() + "/survey";
    std::error_code ec;
    fs::create_directories(d, ec);
    DztFixture line;
    line.traces = 40;
    line.samples = 32;
    WriteFileBytes(d + "/line.dzt", MakeDztFile(line));
    const std::string ticks = "4\n0\n13\n26\n39\n";
    const std::string places = "4\n0 0.5 0\n1.3 0.5 0\n2.6 0.6 0\n4 0.5 0\n";
    for (const char* mrk : {"/line.MRK", "/line.mrk"}) WriteFileText(d + mrk, ticks);
    for (const char* xyz : {"/line.XYZ", "/line.xyz"}) WriteFileText(d + xyz, places);
    Dt1Fixture dt1;
    dt1.traces = 12;
    dt1.samples = 32;
    WriteDt1WithCompanionHd(d + "/line.DT1", dt1);
    SegyFixture segy;
    segy.traces = 8;
    segy.samples = 32;
    WriteFileBytes(d + "/line.sgy", MakeSegyFile(segy));
    DztFixture gather;
    gather.traces = 6;
    gather.samples = 64;
    for (const char* name : {"/cmp.dzt", "/off1.dzt", "/off2.dzt"}) WriteFileBytes(d + name, MakeDztFile(gather));
    WriteFileText(d + "/pts.xyz", "4\n0 0 10\n30 40 10\n30 40 22\n60 80 22\n");
    return d;
  }();
  return dir;
}

}  // namespace

GPR_FUZZ_TARGET() {
  if (size < 1) return;
  static void (*const kStages[8])(const std::string&) = {
      KeywordStageWavework,  KeywordStageFormswap, KeywordStageGridfill, KeywordStageTracewarp,
      KeywordStageSpeedfit, KeywordStageMidgather, KeywordStageDepthcut, KeywordStageRadscope};
  const std::string& survey = SurveyFolder();
  const std::string cmd = FuzzWriteFile("survey/job.cmd", data + 1, size - 1);
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  fs::current_path(survey, ec);
  if (ec) return;
  // Tables sized by the command file's counts must pass the memory check of
  // a small machine.
  setenv("GPR_MEMORY_MB", "64", 1);
  KeywordQuiet();
  kStages[data[0] % 8](cmd);
  KeywordQuiet();
  fs::current_path(here, ec);
}
