// README's GRIDFILL keyword reference lists the keywords GRIDFILL's table reads,
// and only those.
#include <gtest/gtest.h>

#include "gridfill.h"
#include "readme_keywords.h"

TEST(GridfillReadme, ListsEveryKeywordOfTheTableAndNoOther) {
  ExpectReadmeListsKeywords("### GRIDFILL keywords", "GRIDFILL", GridfillKeywordNames());
}
