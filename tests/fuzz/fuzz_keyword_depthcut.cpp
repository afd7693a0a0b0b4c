// DEPTHCUT's parameter stage for the keyword_params target (a command file
// whose output folder would leave the current one is not run: the stage
// makes that folder).
#include "fuzz_depthcut_guard.h"
#include "fuzz_keyword_params.h"
#include "fuzz_settings.h"

void KeywordStageDepthcut(const std::string& cmd) {
  if (DepthcutCmdFileStaysInside(cmd) != 0) return;
  KeywordArgs a("depthcut", cmd);
  SliceInfo info;
  const int status = GetParameters(2, a.argv, &info);
  KeywordQuiet();
  if (FuzzSettingsTaken(status)) DisplayParameters(&info);
  DeallocInfoStruct(&info);
}
