// The steps across traces taken as streams in runs of rows: every kind,
// cut into several runs each with its own copy of the stream's position,
// must give bit for bit the outputs of one run over all rows, and end at
// the same position.  The tick-mark rows of a stack and the empty runs of a
// cut finer than the rows are part of the cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <ostream>
#include <vector>

#include "gpr_dfx.h"

namespace {

using Grid = GprGrid<double>;

constexpr int kFirstSamp = 2;  // tick-mark rows
constexpr int kHeader = 3;     // trace-header rows
constexpr int64_t kCols = 37;
constexpr int64_t kRows = 29;
constexpr double kMark = 0xE800 - 32768.0;  // a marked 16-bit trace

struct StreamCase {
  const char* name;
  TraceStreamKind kind;
  int value;
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

const StreamCase kCases[] = {
    {"WindowedBackground", TraceStreamKind::kWindowedBackground, 7},
    {"WindowedForeground", TraceStreamKind::kWindowedForeground, 6},
    {"SmoothHorizontally", TraceStreamKind::kSmoothHorizontally, 3},
    {"SpatialMedian", TraceStreamKind::kSpatialMedian, 5},
    {"Stack", TraceStreamKind::kStack, 4},
    {"GlobalBackground", TraceStreamKind::kGlobalBackground, 0},
    {"GlobalForeground", TraceStreamKind::kGlobalForeground, 0},
};

// Reproducible values with fractions and ties; every fifth trace marked
// (the others unmarked), so that stacked groups take marks from later
// traces.
Grid MakeGrid() {
  Grid g(kCols, kRows);
  uint32_t s = 12345u;
  for (int64_t c = 0; c < kCols; ++c) {
    for (int64_t r = 0; r < kRows; ++r) {
      s = s * 1664525u + 1013904223u;
      g[c][r] = double((s >> 8) % 4000) / 8.0 - 250.0;
    }
    g[c][kHeader + 1] = c % 5 == 3 ? kMark : 1.0;
  }
  return g;
}

bool SamePos(const TraceStreamPos& a, const TraceStreamPos& b) {
  return a.taken == b.taken && a.given == b.given && a.count == b.count && a.oldest == b.oldest;
}

// The stream's outputs over `grid` with its rows cut into `parts` runs
// (1: all rows at once), one position per run; the outputs one after the
// other in `out`.  The runs must agree on when an output comes.
void RunInParts(const StreamCase& c, const Grid& grid, int parts, std::vector<double>& out, TraceStreamPos& end) {
  TraceStream s;
  ASSERT_EQ(OpenTraceStream(c.kind, kFirstSamp, kHeader, c.value, kCols, kRows, s), 0);
  ASSERT_EQ(s.kind, c.kind);
  std::vector<TraceStreamPos> pos(static_cast<size_t>(parts));
  auto run = [&](int p, int64_t& r0, int64_t& r1) { TraceStreamRowRun(s, p, parts, r0, r1); };
  out.clear();
  if (TraceStreamReduces(s)) {
    ASSERT_TRUE(TraceStreamReducesByRows(s));
    for (int p = parts - 1; p >= 0; --p) {
      int64_t r0 = 0, r1 = 0;
      run(p, r0, r1);
      EXPECT_FALSE(ReduceTraceStream(s, pos[size_t(p)], grid, r0, r1));
    }
    ASSERT_EQ(EndTraceStreamReduction(s), 0);
    Grid applied = grid;
    ApplyTraceStream(s, applied, 0, kCols);
    out.assign(applied.data.begin(), applied.data.end());
  } else {
    std::vector<double> trace(static_cast<size_t>(kRows));
    // The runs go last to first, so that none can lean on another's rows.
    auto collect = [&](auto give) {
      bool any = false;
      for (int p = parts - 1; p >= 0; --p) {
        int64_t r0 = 0, r1 = 0;
        run(p, r0, r1);
        const bool gave = give(pos[size_t(p)], r0, r1);
        if (p == parts - 1) any = gave;
        EXPECT_EQ(gave, any) << "run " << p << " of " << parts;
      }
      if (any) out.insert(out.end(), trace.begin(), trace.end());
      return any;
    };
    for (int64_t col = 0; col < kCols; ++col) {
      collect([&](TraceStreamPos& ps, int64_t r0, int64_t r1) {
        return PutTraceStream(s, ps, grid[col], trace.data(), r0, r1);
      });
    }
    while (collect([&](TraceStreamPos& ps, int64_t r0, int64_t r1) {
      return FinishTraceStream(s, ps, trace.data(), r0, r1);
    })) {
    }
  }
  for (int p = 1; p < parts; ++p) EXPECT_TRUE(SamePos(pos[size_t(p)], pos[0])) << "run " << p;
  end = pos[0];
}

class StreamRowRuns : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamRowRuns, GiveTheOutputsOfOneRunOverAllRows) {
  const StreamCase& c = GetParam();
  const Grid grid = MakeGrid();
  std::vector<double> want;
  TraceStreamPos want_end;
  RunInParts(c, grid, 1, want, want_end);
  ASSERT_FALSE(want.empty());
  if (c.kind == TraceStreamKind::kStack) {
    // The groups' marks come through: a group whose first trace is unmarked
    // takes its marked trace's tick rows.
    ASSERT_EQ(want.size(), size_t((kCols + 3) / 4 * kRows));
    EXPECT_EQ(want[size_t(0 * kRows + kHeader + 1)], kMark);  // traces 0..3 hold trace 3
    EXPECT_EQ(want[size_t(1 * kRows + kHeader + 1)], 1.0);    // traces 4..7 hold none
  }
  for (int parts : {2, 3, 7, 40}) {
    SCOPED_TRACE(parts);
    std::vector<double> got;
    TraceStreamPos got_end;
    RunInParts(c, grid, parts, got, got_end);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(double)), 0);
    EXPECT_TRUE(SamePos(got_end, want_end));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamRowRuns, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The runs cover the rows once, in order, the first one holding every row
// before the processed ones; the equalisation's first pass is not cut.
TEST(StreamRowRuns, CoverTheRowsOnceWithTheUnprocessedRowsInTheFirst) {
  TraceStream s;
  ASSERT_EQ(OpenTraceStream(TraceStreamKind::kWindowedBackground, kFirstSamp, kHeader, 5, kCols, kRows, s), 0);
  for (int parts : {1, 2, 5, 24, 40}) {
    int64_t prev = 0;
    for (int p = 0; p < parts; ++p) {
      int64_t r0 = -1, r1 = -1;
      TraceStreamRowRun(s, p, parts, r0, r1);
      EXPECT_EQ(r0, prev) << parts << " runs, run " << p;
      EXPECT_LE(r0, r1);
      if (p == 0) {
        EXPECT_GE(r1, kFirstSamp + kHeader);
      }
      prev = r1;
    }
    EXPECT_EQ(prev, kRows) << parts << " runs";
  }
  TraceStream e;
  ASSERT_EQ(OpenTraceStream(TraceStreamKind::kEqualize, kFirstSamp, kHeader, 4, kCols, kRows, e), 0);
  EXPECT_TRUE(TraceStreamReduces(e));
  EXPECT_FALSE(TraceStreamReducesByRows(e));
}

}  // namespace
