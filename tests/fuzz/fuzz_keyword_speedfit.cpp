// SPEEDFIT's parameter stage for the keyword_params target.
#include "fuzz_keyword_params.h"
#include "fuzz_settings.h"
#include "speedfit_params.h"

void KeywordStageSpeedfit(const std::string& cmd) {
  KeywordArgs a("speedfit", cmd);
  SpfitInfo info;
  const int status = SpfitGetParameters(2, a.argv, &info);
  KeywordQuiet();
  if (FuzzSettingsTaken(status)) SpfitDisplayParameters(&info);
}
