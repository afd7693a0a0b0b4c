// README's FORMSWAP keyword reference lists the keywords FORMSWAP's table reads,
// and only those.
#include <gtest/gtest.h>

#include "formswap_params.h"
#include "readme_keywords.h"

TEST(FormswapReadme, ListsEveryKeywordOfTheTableAndNoOther) {
  ExpectReadmeListsKeywords("### FORMSWAP keywords", "FORMSWAP", FormswapKeywordNames());
}
