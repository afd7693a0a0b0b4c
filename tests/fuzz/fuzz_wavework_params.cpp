// WAVEWORK's command file through the command-file engine, and the
// parameter summary of what it accepted.
#include "fuzz_support.h"
#include "fuzz_settings.h"
#include "wavework_params.h"

GPR_FUZZ_TARGET() {
  std::string path = FuzzWriteFile("in.cmd", data, size);
  char program[] = "wavework";
  char* argv[] = {program, path.data(), nullptr};
  WaveworkInfo info;
  FrameSetDebug(0);
  FrameSetBatch(1);
  int status = GetParameters(2, argv, &info);
  // The file may have turned debug output on and batch mode off.
  FrameSetDebug(0);
  FrameSetBatch(1);
  if (FuzzSettingsTaken(status)) DisplayParameters(&info);
  DeallocInfoStruct(&info);
}
