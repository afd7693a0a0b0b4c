// README's TRACEWARP keyword reference lists the keywords TRACEWARP's table reads,
// and only those.
#include <gtest/gtest.h>

#include "tracewarp_info.h"
#include "readme_keywords.h"

TEST(TracewarpReadme, ListsEveryKeywordOfTheTableAndNoOther) {
  ExpectReadmeListsKeywords("### TRACEWARP keywords", "TRACEWARP", TracewarpKeywordNames());
}
