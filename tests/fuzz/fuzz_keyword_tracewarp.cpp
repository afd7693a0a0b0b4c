// TRACEWARP's parameter stage for the keyword_params target.
#include "fuzz_keyword_params.h"
#include "fuzz_settings.h"
#include "tracewarp_info.h"

// Reads TRACEWARP's parameters from cmd, resets the debug and batch state, prints the summary when
// accepted, and frees the info whatever the status.
void KeywordStageTracewarp(const std::string& cmd) {
  KeywordArgs a("tracewarp", cmd);
  TwarpInfo info;
  const int status = GetParameters(2, a.argv, &info);
  KeywordQuiet();
  if (FuzzSettingsTaken(status)) DisplayParameters(&info);
  DeallocInfoStruct(&info);
}
