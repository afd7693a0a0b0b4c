// Whether a DEPTHCUT command file keeps its outputs, and the folder it
// makes, inside the folder the run starts in: nothing absolute, with a drive
// letter or with a parent step.  Read by GetCmdFileArgs alone, before
// GetParameters makes the output folder.
#pragma once

#include <string>

#include "depthcut.h"

inline bool DepthcutNameLeavesFolder(const std::string& name) {
  return name.find(':') != std::string::npos || name.find("..") != std::string::npos ||
         (!name.empty() && (name[0] == '/' || name[0] == '\\'));
}

// 0 when the command file can be run; otherwise the status of
// GetCmdFileArgs, or -1 for an output that would leave the folder.
inline int DepthcutCmdFileStaysInside(const std::string& cmd) {
  SliceInfo probe;
  probe.cmd_filename = cmd;
  const int status = GetCmdFileArgs(&probe);
  FrameSetDebug(0);
  FrameSetBatch(1);
  if (status != 0) return status;
  if (DepthcutNameLeavesFolder(probe.out_directory)) return -1;
  for (const NamedOutput& o : NamedOutputs(probe))
    if (o.name->find_first_of("/\\:") != std::string::npos) return -1;
  return 0;
}
