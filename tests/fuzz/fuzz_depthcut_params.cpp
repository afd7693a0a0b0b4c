// DEPTHCUT's command file through the command-file engine, the grid
// geometry, the output names and the summary of what it accepted.
#include "depthcut.h"
#include "fuzz_support.h"
#include "fuzz_settings.h"

GPR_FUZZ_TARGET() {
  std::string path = FuzzWriteFile("in.cmd", data, size);
  SliceInfo info;
  info.cmd_filename = path;
  FrameSetDebug(0);
  FrameSetBatch(1);
  const int status = GetCmdFileArgs(&info);
  FrameSetDebug(0);
  FrameSetBatch(1);
  if (!FuzzSettingsTaken(status)) return;
  // The geometry and names as GetParameters derives them (the inputs and
  // the output folder are not looked for).
  SliceAxis* axes[3] = {&info.x, &info.y, &info.z};
  for (int a = 0; a < 3; ++a)
    if (SetSliceAxis(*axes[a], info.slice_direction == a) != 0) return;
  DisplayParameters(&info);
  // The names of at most a few thousand slices.
  if (double(SliceCount(info)) < 5000) OutputFileNames(info);
}
