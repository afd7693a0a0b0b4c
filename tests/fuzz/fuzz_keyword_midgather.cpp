// MIDGATHER's parameter stage for the keyword_params target.
#include "fuzz_keyword_params.h"
#include "midgather_params.h"

void KeywordStageMidgather(const std::string& cmd) {
  KeywordArgs a("midgather", cmd);
  MidgInfo info;
  const int status = MidgGetParameters(2, a.argv, &info);
  KeywordQuiet();
  if (status == 0) MidgDisplayParameters(&info);
  MidgRelease(&info);
}
