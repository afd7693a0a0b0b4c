// The settings of a command file as the program takes them: where the frame
// refused a setting (a list that disagrees with its count, a NUL byte in a
// name), the program ends right after the command file, so a target goes no
// further with such settings either.  The refusal is cleared, so that the
// next input starts as a new run does.
#pragma once

#include "cmd_frame.h"

inline bool FuzzSettingsTaken(int status) {
  CmdFrame& f = ProgramFrame();
  const bool taken = status == 0 && !FrameSettingRefused(f);
  f.refused_setting.clear();
  return taken;
}
