// RADSCOPE's parameter stage for the keyword_params target (the first
// viewport of a run: no screen, so the video mode is not probed).
#include "fuzz_keyword_params.h"
#include "fuzz_settings.h"
#include "radscope_info.h"

void KeywordStageRadscope(const std::string& cmd) {
  KeywordArgs a("radscope", cmd);
  ResetRadscopeRun();
  RadscopeRunState().video_probed = true;
  InfoStruct info;
  const int status = GetParameters(2, a.argv, &info);
  KeywordQuiet();
  if (FuzzSettingsTaken(status)) DisplayParameters(&info);
  DeallocInfoStruct(&info);
}
