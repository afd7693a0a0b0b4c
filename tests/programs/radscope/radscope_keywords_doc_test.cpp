// README's RADSCOPE keyword reference lists the keywords RADSCOPE's table
// reads, and only those.  The axis keywords are documented once, for the
// left axis; each such row holds for the right, top and bottom axes alike.
#include <gtest/gtest.h>

#include "radscope_params.h"
#include "readme_keywords.h"

TEST(RadscopeReadme, ListsEveryKeywordOfTheTableAndNoOther) {
  ExpectReadmeListsKeywords("### RADSCOPE keywords", "RADSCOPE", RadscopeKeywordNames(),
                            {{"laxis_", {"laxis_", "raxis_", "taxis_", "baxis_"}}});
}
