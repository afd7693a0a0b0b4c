// README's keyword reference of the two velocity programs (one table with a
// Program column) lists the keywords each program's table reads, and only
// those: a row marked "both" must hold for both tables.
#include <gtest/gtest.h>

#include "midgather_params.h"
#include "readme_keywords.h"
#include "speedfit_params.h"

TEST(VelocityReadme, ListsEveryKeywordOfEachTableAndNoOther) {
  ExpectReadmeListsKeywords("### SPEEDFIT keywords", "SPEEDFIT", SpeedfitKeywordNames());
  ExpectReadmeListsKeywords("### MIDGATHER keywords", "MIDGATHER", MidgatherKeywordNames());
}
