// DEPTHCUT's whole run after its command file, as its main takes it: the
// parameters (GetParameters), the summary, the memory and output checks, the
// volume (GenerateSlices) and every output (SaveDepthCutData: TXT and PCX
// slices, T3D, SLD; SaveDepthCutInfo: the report).  The input is the command
// file; beside it lies a small valid site of two positioned 40-trace lines
// (site1.dzt and site2.dzt with their MRK and XYZ files).  The outputs go to
// the site's folder "out", emptied before each input, whatever out_directory
// says (the folder it names is still made); a command file whose outputs or
// folder would leave the work folder is not run.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "depthcut.h"
#include "fuzz_depthcut_guard.h"
#include "fixtures.h"
#include "fuzz_support.h"
#include "platform.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;

// Volumes larger than this many cells, or with more slices, are not built:
// one input must not spend the run writing files.
constexpr double kMaxCells = 2e6;
constexpr int kMaxSlices = 64;

// The site: two lines crossing the square 0..4 x 0..2, each with four ticks.
const std::string& SiteFolder() {
  static const std::string dir = [] {
    const std::string d = FuzzWorkDir() + "/site";
    std::error_code ec;
    fs::create_directories(d, ec);
    DztFixture line;
    line.traces = 40;
    line.samples = 32;
    line.range_ns = 40.0f;
    const std::vector<uint8_t> bytes = MakeDztFile(line);
    for (const char* stem : {"site1", "site2"}) WriteFileBytes(d + "/" + stem + ".dzt", bytes);
    WriteFileText(d + "/site1.MRK", "4\n0\n13\n26\n39\n");
    WriteFileText(d + "/site1.XYZ", "4\n0 0.5 0\n1.3 0.5 0\n2.6 0.6 0\n4 0.5 0\n");
    WriteFileText(d + "/site2.MRK", "4\n0\n10\n30\n39\n");
    WriteFileText(d + "/site2.XYZ", "4\n0 1.5 0\n1 1.4 0\n3 1.5 0\n4 1.5 0\n");
    return d;
  }();
  return dir;
}

void Run(const std::string& cmd) {
  char program[] = "depthcut";
  char* argv[] = {program, const_cast<char*>(cmd.c_str()), nullptr};
  // The command file alone first: where its outputs would go decides
  // whether the run may make folders and write files.
  if (DepthcutCmdFileStaysInside(cmd) != 0) return;
  SliceInfo info;
  const int status = GetParameters(2, argv, &info);
  FrameSetDebug(0);
  FrameSetBatch(1);
  if (status != 0) return;
  info.out_directory = SiteFolder() + "/out";
  DisplayParameters(&info);
  if (VolumeBytes(info) + CellBytes(info) > double(FreeMemoryBytes())) return;
  if (double(info.x.n) * info.y.n * info.z.n > kMaxCells || SliceCount(info) > kMaxSlices) return;
  if (!OutputClashingWithInput(info, {cmd}).empty()) return;
  if (GenerateSlices(&info) == 0 && SaveDepthCutData(&info) == 0) SaveDepthCutInfo(&info);
  DeallocInfoStruct(&info);
}

}  // namespace

GPR_FUZZ_TARGET() {
  const std::string& site = SiteFolder();
  std::error_code ec;
  fs::remove_all(site + "/out", ec);
  fs::create_directories(site + "/out", ec);
  const std::string cmd = FuzzWriteFile("site/job.cmd", data, size);
  const fs::path here = fs::current_path(ec);
  fs::current_path(site, ec);
  if (ec) return;
  // The volume and its cells must pass the memory check of a small machine.
  setenv("GPR_MEMORY_MB", "64", 1);
  Run(cmd);
  fs::current_path(here, ec);
}
