// README's DEPTHCUT keyword reference lists the keywords DEPTHCUT's table reads,
// and only those.
#include <gtest/gtest.h>

#include "depthcut.h"
#include "readme_keywords.h"

TEST(DepthcutReadme, ListsEveryKeywordOfTheTableAndNoOther) {
  ExpectReadmeListsKeywords("### DEPTHCUT keywords", "DEPTHCUT", DepthcutKeywordNames());
}
