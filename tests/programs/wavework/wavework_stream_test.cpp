// WAVEWORK's streamed queue against a plain run over a whole copy of the
// grid in doubles: random queues of up to 12 steps over random grids of
// every storage type, large enough to span several blocks of traces, on one
// thread and on several, must give the same bytes, the same trace count and
// the same status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gpr_dfx.h"
#include "wavework_grid.h"
#include "wavework_params.h"
#include "wavework_process.h"
#include "wavework_steps.h"
#include "wavework_test_util.h"

namespace {

// The reference: the grid into doubles whole, each step's operator over the
// whole copy in queue order, the copy back.  Status as ProcessGprData's.
int RunOverWholeCopy(WaveworkInfo& in) {
  GprGrid<double> g(in.num_cols, in.num_rows);
  GridToDoubles(in.GridView(), in.datatype, g);
  std::vector<int64_t> source(size_t(in.num_cols));
  std::iota(source.begin(), source.end(), int64_t(0));
  AttribScaling scaling = AttribScaling::kNone;
  for (const ProcStep& s : in.file_proc) {
    const StepOutcome o = FindProcStep(s.type)->run(in, s, g, scaling);
    if (o.status > 0 && o.examined) return 1;
    if (size_t(g.num_cols) != source.size()) {
      const int64_t k = TruncatedStepValue(s.param);
      for (int64_t c = 0; c < g.num_cols; ++c) source[size_t(c)] = source[size_t(c * k)];
      source.resize(size_t(g.num_cols));
    }
  }
  GprGridView view = in.GridView();
  view.num_cols = g.num_cols;
  DoublesToGrid(g, in.datatype, in.header_samps, in.first_proc_samp, scaling, source, view);
  in.num_cols = int(g.num_cols);
  in.grid.resize(size_t(in.num_cols) * size_t(in.num_rows) * size_t(DataElementBytes(in.datatype)));
  return 0;
}

const int kTypes[] = {1, -1, 2, -2, -5, 3, -3, -6, 4};

// The stored value that marks a DZT trace in its second tick-mark row.
double MarkValue(int type) {
  switch (type) {
    case -1: return 0xE8;
    case -2: return 0xE800;
    case -3: return 4076863488.0;  // 0xE8000000
    default: return 0;
  }
}

// A random stored value of `type`, often near zero amplitude.
double RandomValue(std::mt19937& rng, int type) {
  std::uniform_real_distribution<double> u(0, 1);
  const double mid = MidValue(type);
  double span = 0;
  switch (type) {
    case 1: case -1: span = 127; break;
    case 2: case -2: span = 32767; break;
    case -5: span = 2047; break;
    case 3: case -3: span = 2147483647.0; break;
    case -6: span = 8388607; break;
    default: span = 1e6; break;
  }
  if (u(rng) < 0.05) return mid;
  const double scale = u(rng) < 0.5 ? span : span / 64;
  const double v = mid + (2 * u(rng) - 1) * scale;
  return type == 4 ? v : std::floor(v);
}

// A random step, its value in the range where it runs (or, now and then,
// where the fitting or the operator refuses it).
void QueueRandomStep(std::mt19937& rng, WaveworkInfo& in, std::ostream& log) {
  const int kCodes[] = {FFT_FILTER, AMP_ADJUST, GLOB_REM, WIND_REM, HSMOOTH, VSMOOTH, RG_OFF, AMP_SCALE, STACK,
                        TEMP_MED, SPAT_MED, RG_ON, SAMP_SLIDE, TRACE_EQUALIZE, INST_AMP, INST_POW, GLOB_DIFF,
                        WIND_DIFF};
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  const int code = kCodes[pick(0, int(std::size(kCodes)) - 1)];
  double param = 1;
  std::vector<double> array;
  switch (code) {
    case FFT_FILTER: {
      const double lo = real(0, 4e8);
      array = {lo, real(lo, 1.1e9)};
      break;
    }
    case AMP_ADJUST: param = real(-100, 100); break;
    case WIND_REM:
    case WIND_DIFF: param = pick(1, in.num_cols + 4); break;
    case HSMOOTH:
    case VSMOOTH: param = pick(1, 9); break;
    case RG_OFF:
    case RG_ON: {
      param = pick(2, 4);
      for (int k = 0; k < param; ++k) array.push_back(real(-6, 24));
      break;
    }
    case AMP_SCALE: param = real(0.25, 3); break;
    case STACK: param = pick(1, 5); break;
    case TEMP_MED:
    case SPAT_MED: param = pick(2, 10); break;
    case SAMP_SLIDE: param = pick(-6, 6); break;
    case TRACE_EQUALIZE: param = pick(-4, in.num_cols + 2); break;
    default: break;
  }
  Queue(in, code, param, array);
  log << ProcStepTag(code) << "(" << param << ") ";
}

// Sets GPR_THREADS while it lives.
struct ThreadCap {
  explicit ThreadCap(int n) { setenv("GPR_THREADS", std::to_string(n).c_str(), 1); }
  ~ThreadCap() { unsetenv("GPR_THREADS"); }
};

// Blocks of a few traces while it lives.
struct SmallBlocks {
  explicit SmallBlocks(int64_t doubles) { SetBlockDoublesForTest(doubles); }
  ~SmallBlocks() { SetBlockDoublesForTest(0); }
};

// On one thread, on three and on eight (blocks cut into runs of traces of
// unequal counts, the links a pipeline); the values must not depend on it.
// Half the rounds take blocks of 1 to 40 traces, so that many blocks are in
// the pipeline at once and the windows' last outputs (up to hundreds of
// traces) come out over several blocks.
class StreamedQueue : public testing::TestWithParam<int> {};

TEST_P(StreamedQueue, GivesTheBytesOfTheWholeCopyForRandomQueuesAndGrids) {
  const ThreadCap cap(GetParam());
  std::mt19937 rng(20261212 + unsigned(GetParam()));
  int ran = 0, refused = 0;
  for (int round = 0; round < 160; ++round) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int type = kTypes[pick(0, int(std::size(kTypes)) - 1)];
    // Up to 700 traces of up to 400 rows: a run's blocks (64 K doubles on
    // one thread, 32 K per thread on several) hold 164 traces or more, so
    // many grids fit in one block; the rounds with small blocks span many.
    const int cols = pick(1, 4) == 1 ? pick(1, 30) : pick(30, 700);
    const int rows = pick(1, 3) == 1 ? pick(8, 40) : pick(40, 400);
    const int header = pick(0, 1) ? 0 : pick(1, 4);
    const bool dzt = MarkValue(type) != 0 && header == 0 && pick(0, 1);
    const int tick_rows = dzt ? 2 : pick(0, 1);
    std::vector<double> values(size_t(cols) * size_t(rows));
    for (int c = 0; c < cols; ++c) {
      const bool marked = pick(0, 5) == 0;
      for (int r = 0; r < rows; ++r) {
        double v = RandomValue(rng, type);
        if (dzt && r == 0) v = MidValue(type) * 2 - 1;
        if (dzt && r == 1) v = marked ? MarkValue(type) : MidValue(type) + 1;
        if (c % 17 == 5 && r >= header + tick_rows) v = MidValue(type);  // dead traces now and then
        values[size_t(c) * size_t(rows) + size_t(r)] = v;
      }
    }
    WaveworkInfo in = GridInfo(type, cols, rows, header, tick_rows,
                               [&](int c, int r) { return values[size_t(c) * size_t(rows) + size_t(r)]; });
    std::ostringstream queue;
    const int steps = pick(1, 12);
    for (int k = 0; k < steps; ++k) QueueRandomStep(rng, in, queue);
    FitQueueToFile(&in);
    SCOPED_TRACE("round " + std::to_string(round) + ", type " + std::to_string(type) + ", " +
                 std::to_string(cols) + " x " + std::to_string(rows) + ", header " + std::to_string(header) +
                 ", ticks " + std::to_string(tick_rows) + ": " + queue.str());
    const int64_t block = pick(0, 1) ? int64_t(rows) * pick(1, 40) : 0;
    SCOPED_TRACE("blocks of " + (block > 0 ? std::to_string(block / rows) + " traces" : std::string("a run")));
    WaveworkInfo reference = in;
    const int want = RunOverWholeCopy(reference);
    const auto before = in.grid;
    {
      const SmallBlocks small(block);
      ASSERT_EQ(ProcessGprData(&in), want);
    }
    if (want == 0) {
      ++ran;
      ASSERT_EQ(in.num_cols, reference.num_cols);
      // The first element that differs, for the report.
      const int eb = DataElementBytes(type);
      const auto diff = std::mismatch(in.grid.begin(), in.grid.end(), reference.grid.begin());
      if (diff.first != in.grid.end()) {
        const size_t e = size_t(diff.first - in.grid.begin()) / size_t(eb);
        ADD_FAILURE() << "trace " << e / size_t(rows) << " row " << e % size_t(rows) << ": "
                      << Stored(in, int(e / size_t(rows)), int(e % size_t(rows))) << " against "
                      << Stored(reference, int(e / size_t(rows)), int(e % size_t(rows)));
      }
      ASSERT_TRUE(in.grid == reference.grid);
    } else {
      ++refused;
      ASSERT_EQ(in.num_cols, cols);
      ASSERT_TRUE(in.grid == before);
    }
  }
  // Both outcomes were met.
  EXPECT_GT(ran, 80);
  EXPECT_GT(refused, 5);
}

INSTANTIATE_TEST_SUITE_P(Threads, StreamedQueue, testing::Values(1, 3, 8),
                         [](const auto& info) { return "Threads" + std::to_string(info.param); });

}  // namespace
