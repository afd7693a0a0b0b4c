// TRACEWARP's command file through the command-file engine, the input's
// layout and ticks it names, the trace range, the grid and the binning.
// The command file's names are read in the work folder, which holds a
// small DZT line with its MRK and XYZ files and a DT1 line with its HD.
#include <unistd.h>

#include "fixtures.h"
#include "fuzz_support.h"
#include "fuzz_settings.h"
#include "tracewarp_info.h"

namespace {

void PrepareFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  DztFixture dzt;
  dzt.traces = 40;
  dzt.samples = 16;
  const std::vector<uint8_t> bytes = MakeDztFile(dzt);
  FuzzWriteFile("tw.dzt", bytes.data(), bytes.size());
  FuzzWriteFile("tw.mrk", "4\n0\n11\n27\n39\n");
  FuzzWriteFile("tw.xyz", "4\n0 0 1\n0.5 0.1 1\n1.2 0.2 1.5\n1.9 0.2 1\n");
  Dt1Fixture dt1;
  dt1.traces = 30;
  dt1.samples = 20;
  WriteDt1WithCompanionHd(FuzzWorkDir() + "/tw.dt1", dt1);
  if (chdir(FuzzWorkDir().c_str()) != 0) __builtin_trap();
}

}  // namespace

GPR_FUZZ_TARGET() {
  PrepareFolder();
  std::string path = FuzzWriteFile("in.cmd", data, size);
  char program[] = "tracewarp";
  char* argv[] = {program, path.data(), nullptr};
  TwarpInfo info;
  FrameSetDebug(0);
  FrameSetBatch(1);
  int status = GetParameters(2, argv, &info);
  // The file may have turned debug output on and batch mode off.
  FrameSetDebug(0);
  FrameSetBatch(1);
  if (FuzzSettingsTaken(status)) {
    DisplayParameters(&info);
    if (GetGprDataAsGrid(0, &info) == 0) {
      TransformGprData(&info);
      TwarpXyzText(info);
      GetGprDataAsGrid(1, &info);
    }
  }
  DeallocInfoStruct(&info);
}
