// GRIDFILL's parameter stage for the keyword_params target.
#include "fuzz_keyword_params.h"
#include "gridfill.h"

void KeywordStageGridfill(const std::string& cmd) {
  KeywordArgs a("gridfill", cmd);
  GridfillParams params;
  const int status = GetParameters(2, a.argv, &params);
  KeywordQuiet();
  if (status == 0) DisplayParameters(&params);
  DeallocParams(&params);
}
