// MIDGATHER's parameter stage for the keyword_params target.
#include "fuzz_keyword_params.h"
#include "fuzz_settings.h"
#include "midgather_params.h"

// Reads MIDGATHER's parameters from cmd, resets the debug and batch state, prints the summary when
// accepted, and releases the info whatever the status.
void KeywordStageMidgather(const std::string& cmd) {
  KeywordArgs a("midgather", cmd);
  MidgInfo info;
  const int status = MidgGetParameters(2, a.argv, &info);
  KeywordQuiet();
  if (FuzzSettingsTaken(status)) MidgDisplayParameters(&info);
  MidgRelease(&info);
}
