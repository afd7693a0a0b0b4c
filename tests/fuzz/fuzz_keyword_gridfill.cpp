// GRIDFILL's parameter stage for the keyword_params target.
#include "fuzz_keyword_params.h"
#include "fuzz_settings.h"
#include "gridfill.h"

// Reads GRIDFILL's parameters from cmd, resets the debug and batch state, prints the summary when
// accepted, and frees the params whatever the status.
void KeywordStageGridfill(const std::string& cmd) {
  KeywordArgs a("gridfill", cmd);
  GridfillParams params;
  const int status = GetParameters(2, a.argv, &params);
  KeywordQuiet();
  if (FuzzSettingsTaken(status)) DisplayParameters(&params);
  DeallocParams(&params);
}
