// RADSCOPE's command file through the command-file engine: the whole
// set-up of a viewport and the parameter summary of what it accepted; once
// as written (its data file need not exist) and once over a small DZT file,
// so that the selection, coordinates, window limits and page checks see the
// fuzzed settings too.
#include "cmd_frame.h"
#include "fixtures.h"
#include "fuzz_support.h"
#include "radscope_info.h"
#include "testsupport.h"

namespace {

// A 40-trace DZT line and the override file that points at it.
const std::string& DataOverride() {
  static const std::string path = [] {
    DztFixture shape;
    shape.traces = 40;
    WriteFileBytes(FuzzWorkDir() + "/line.dzt", MakeDztFile(shape));
    return FuzzWriteFile("data.cmd", "data_infilename = \"" + FuzzWorkDir() + "/line.dzt\"\n");
  }();
  return path;
}

}  // namespace

GPR_FUZZ_TARGET() {
  std::string path = FuzzWriteFile("in.cmd", data, size);
  std::string over = DataOverride();
  char program[] = "radscope";
  for (int pass = 0; pass < 2; ++pass) {
    char* argv[] = {program, path.data(), over.data(), nullptr};
    ResetRadscopeRun();
    RadscopeRunState().video_probed = true;  // no screen: the mode is not probed
    FrameSetDebug(0);
    FrameSetBatch(1);
    InfoStruct info;
    const int status = GetParameters(pass == 0 ? 2 : 3, argv, &info);
    FrameSetDebug(0);
    FrameSetBatch(1);
    if (status == 0 || pass == 1) DisplayParameters(&info);
    DeallocInfoStruct(&info);
  }
}
