// README's WAVEWORK keyword reference lists the keywords WAVEWORK's table reads,
// and only those.
#include <gtest/gtest.h>

#include "wavework_params.h"
#include "readme_keywords.h"

TEST(WaveworkReadme, ListsEveryKeywordOfTheTableAndNoOther) {
  ExpectReadmeListsKeywords("### WAVEWORK keywords", "WAVEWORK", WaveworkKeywordNames());
}
