// RADSCOPE's command file through the command-file engine: the whole
// set-up of a viewport (the data file it names need not exist) and the
// parameter summary of what it accepted.
#include "cmd_frame.h"
#include "fuzz_support.h"
#include "radscope_info.h"

GPR_FUZZ_TARGET() {
  std::string path = FuzzWriteFile("in.cmd", data, size);
  char program[] = "radscope";
  char* argv[] = {program, path.data(), nullptr};
  ResetRadscopeRun();
  RadscopeRunState().video_probed = true;  // no screen: the mode is not probed
  FrameSetDebug(0);
  FrameSetBatch(1);
  InfoStruct info;
  int status = GetParameters(2, argv, &info);
  FrameSetDebug(0);
  FrameSetBatch(1);
  if (status == 3 || status == 2) {
    // The reader alone, for files that name no data.
    InitParameters(&info);
    info.cmd_filename = path;
    GetCmdFileArgs(&info);
    FrameSetDebug(0);
    FrameSetBatch(1);
  }
  DisplayParameters(&info);
  DeallocInfoStruct(&info);
}
