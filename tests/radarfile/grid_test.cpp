// Grid blocks: growing a block's storage leaves new elements unset for the
// caller to fill, so the grid's own sizing must still give zeros.
#include <gtest/gtest.h>

#include <cstdint>

#include "grid.h"

namespace {

TEST(GprGrid, ResizeZeroesEveryElementOverEarlierValues) {
  GprGrid<double> g(3, 4);
  for (double& v : g.data) v = -7.5;
  g.Resize(5, 7);  // larger than before: new storage as well as old
  ASSERT_EQ(g.data.size(), 35u);
  for (int64_t t = 0; t < 5; ++t)
    for (int64_t r = 0; r < 7; ++r) EXPECT_EQ(g[t][r], 0.0) << "trace " << t << " row " << r;

  GprGrid<uint16_t> small(2, 3);
  for (auto& v : small.data) v = 0xBEEF;
  small.Resize(2, 2);  // smaller: old storage reused
  for (auto v : small.data) EXPECT_EQ(v, 0u);
}

TEST(GprGrid, TracesAreContiguousRowsOfOneBlock) {
  GprGrid<int16_t> g(4, 3);
  for (int64_t t = 0; t < 4; ++t)
    for (int64_t r = 0; r < 3; ++r) g[t][r] = int16_t(10 * t + r);
  for (size_t i = 0; i < g.data.size(); ++i) EXPECT_EQ(g.data[i], int16_t(10 * (i / 3) + i % 3)) << i;
  EXPECT_EQ(g.Trace(2).data(), g.data.data() + 6);
  EXPECT_EQ(g.Trace(2).size(), 3u);
}

}  // namespace
