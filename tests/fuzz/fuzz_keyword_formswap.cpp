// FORMSWAP's parameter stage for the keyword_params target.
#include "formswap_params.h"
#include "fuzz_keyword_params.h"
#include "fuzz_settings.h"

// Reads FORMSWAP's parameters from cmd, resets the debug and batch state the file may change, then
// prints the summary only when accepted.
void KeywordStageFormswap(const std::string& cmd) {
  KeywordArgs a("formswap", cmd);
  FormswapParams params;
  const int status = GetParameters(2, a.argv, &params);
  KeywordQuiet();
  if (FuzzSettingsTaken(status)) DisplayParameters(&params);
}
