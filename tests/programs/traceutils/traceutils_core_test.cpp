/*
 * Tests the trace utilities' core helpers directly, without running the programs. TuApplyRange
 * settles a requested start, end and stack or skip against a trace count, then TuRounds and
 * TuRoundCount split the settled range into rounds whose last one is flagged. PlanTuChunks divides
 * the data of a reversal into chunks of whole records, and ReverseTuRecords writes those records
 * last to first through three callbacks: one edits each record, one writes, one reports each
 * chunk. The naming helpers derive an output's header-file name and its DZT sample type.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "fixtures.h"
#include "testsupport.h"
#include "traceutils_core.h"

namespace {

// ---------------------------------------------------------------- range rules and rounds
struct RangeCase {
  const char* name;
  // n is the file's trace count; start, end and k are the request, with -1 for a whole-file start
  // or end.
  int64_t n, start, end, k;
  // skip picks thinout's reading of k (keep one trace of every k+1) over tracepack's (group k
  // traces).
  bool skip;
  // ok is whether TuApplyRange accepts the request; the case with one trace is refused.
  bool ok;
  // Settled values; the cases show k clamped: a stack of 0 becomes 1, a stack of 200 on 0..99
  // becomes 98, a skip of 50 on 10..20 becomes 9, and an end equal to start becomes the last trace
  // (5..5 becomes 5..99).
  int64_t want_start, want_end, want_k;
  std::vector<int64_t> kept;  // the trace each round's output comes from (its base trace)
};

class RangeAndRounds : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeAndRounds, SettleTheRangeAndVisitEachTraceOnce) {
  const RangeCase& c = GetParam();
  int64_t start = c.start, end = c.end, k = c.k;
  ASSERT_EQ(TuApplyRange(c.n, &start, &end, &k, c.skip), c.ok);
  if (!c.ok) return;
  EXPECT_EQ(start, c.want_start);
  EXPECT_EQ(end, c.want_end);
  EXPECT_EQ(k, c.want_k);
  // The step is the distance between round starts: a skip of 3 steps by 4.
  const int64_t step = c.skip ? k + 1 : k;
  const std::vector<TuRound> rounds = TuRounds(start, end, step);
  ASSERT_EQ(int64_t(rounds.size()), TuRoundCount(start, end, step));
  // On 0..8 with step 4 this is 8/4+1 = 3 rounds, at 0, at 4 and a last one at 8.
  ASSERT_EQ(int64_t(rounds.size()), (end - start) / step + 1);
  std::vector<int64_t> kept;
  int64_t next = start;
  for (const TuRound& r : rounds) {
    EXPECT_EQ(r.first, next) << "rounds cover the range without gaps";
    next = r.first + r.count;
    // A last round's output comes from its final trace, any other round's from its first; on 0..9
    // with step 4 the last round covers 8..9 and keeps 9, giving {0, 4, 9}.
    kept.push_back(r.last ? r.first + r.count - 1 : r.first);
  }
  EXPECT_EQ(next, end + 1) << "the last round reaches end";
  EXPECT_TRUE(rounds.back().last);
  // An empty list skips the comparison, for cases where only the range and the round count are
  // checked.
  if (!c.kept.empty()) {
    EXPECT_EQ(kept, c.kept);
  }
}

// Builds the expected base traces: from, from+step, … up to `to`, then `last`; Every(0, 96, 2, 99)
// gives 49 round starts and 99 for the last round, 50 in all.
std::vector<int64_t> Every(int64_t from, int64_t to, int64_t step, int64_t last) {
  std::vector<int64_t> v;
  for (int64_t t = from; t <= to; t += step) v.push_back(t);
  v.push_back(last);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Traceutils, RangeAndRounds,
    ::testing::Values(
        RangeCase{"WholeFileStack2", 100, -1, -1, 2, false, true, 0, 99, 2, Every(0, 96, 2, 99)},
        RangeCase{"Stack0IsOne", 100, 0, 99, 0, false, true, 0, 99, 1, {}},
        RangeCase{"Stack200Shrinks", 100, 0, 99, 200, false, true, 0, 99, 98, {0, 99}},
        RangeCase{"Skip3On0To8", 100, 0, 8, 3, true, true, 0, 8, 3, {0, 4, 8}},
        RangeCase{"Skip3On0To9", 100, 0, 9, 3, true, true, 0, 9, 3, {0, 4, 9}},
        RangeCase{"Stack4On0To9", 100, 0, 9, 4, false, true, 0, 9, 4, {0, 4, 9}},
        RangeCase{"Skip50On10To20", 100, 10, 20, 50, true, true, 10, 20, 9, {10, 20}},
        RangeCase{"EndEqualStartIsLast", 100, 5, 5, 1, false, true, 5, 99, 1, {}},
        RangeCase{"OneStepStack", 100, 98, 99, 5, false, true, 98, 99, 1, {98, 99}},
        RangeCase{"OneStepSkip", 100, 98, 99, 5, true, true, 98, 99, 0, {98, 99}},
        RangeCase{"EndPastFile", 10, 2, 50, 2, false, true, 2, 9, 2, {2, 4, 6, 9}},
        RangeCase{"SingleTraceFile", 1, -1, -1, 2, false, false, 0, 0, 0, {}}),
    [](const ::testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- chunks of a reversal
struct ChunkCase {
  const char* name;
  // Bytes after the header and the size of one record (one scan or trace).
  int64_t data_bytes, record_bytes;
  // partial is the leftover bytes after the last whole record; a chunk holds whole records up to
  // 64 KiB, so 1 KiB records give 64 per chunk and 1000 records make 15 full chunks plus one of
  // 40.
  int64_t records, partial, chunk_bytes, chunks, last_chunk_records;
};

class ReversalChunks : public ::testing::TestWithParam<ChunkCase> {};

// For 3000-byte records, 21 fit in 63000 bytes and 22 would exceed 65536; 100 records then make 4
// chunks of 21 and a last one of 16.
TEST_P(ReversalChunks, HoldWholeRecordsOfAtMost64KiB) {
  const ChunkCase& c = GetParam();
  const TuChunkPlan p = PlanTuChunks(c.data_bytes, c.record_bytes);
  EXPECT_EQ(p.records, c.records);
  EXPECT_EQ(p.partial_bytes, c.partial);
  EXPECT_EQ(p.chunk_bytes, c.chunk_bytes);
  EXPECT_EQ(p.chunks, c.chunks);
  EXPECT_EQ(p.last_chunk_records, c.last_chunk_records);
  // With no whole record there are no chunks, so the per-chunk identities are only checked when
  // chunks exist.
  if (p.chunks > 0) {
    EXPECT_EQ(p.chunk_bytes % c.record_bytes, 0);
    EXPECT_EQ((p.chunks - 1) * p.records_per_chunk + p.last_chunk_records, p.records);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Traceutils, ReversalChunks,
    ::testing::Values(ChunkCase{"ThousandScansOf1KiB", 1000 * 1024, 1024, 1000, 0, 65536, 16, 40},
                      ChunkCase{"FitsInOneChunk", 10 * 300, 300, 10, 0, 3000, 1, 10},
                      ChunkCase{"PartialRecordLeftOut", 10 * 300 + 7, 300, 10, 7, 3000, 1, 10},
                      ChunkCase{"RecordOver64KiB", 3 * 70000, 70000, 3, 0, 70000, 3, 1},
                      ChunkCase{"OddRecordSize", 100000 * 3, 3000, 100, 0, 63000, 5, 16},
                      ChunkCase{"NoWholeRecord", 100, 300, 0, 100, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ChunkCase>& i) { return std::string(i.param.name); });

TEST(Traceutils, ReversalWritesRecordsLastToFirstAndRenumbers) {
  TempDir d;
  // 60000 bytes fit in 64 KiB and 90000 do not, so 5 records of 30000 bytes make chunks of 2, 2
  // and 1.
  const int64_t R = 30000, n = 5;  // two records per chunk, so three chunks
  std::vector<uint8_t> bytes(size_t(16 + R * n + 3));
  // Record r is filled with r+1, so the first byte of each output record shows which input record
  // it came from.
  for (int64_t r = 0; r < n; ++r) std::fill_n(bytes.begin() + 16 + r * R, R, uint8_t(r + 1));
  WriteFileBytes(d.File("in.bin"), bytes);
  GprTraceReader in;
  ASSERT_EQ(in.Open(d.File("in.bin").c_str(), GprRecordFacts(16, R)), 0);
  // The 16 header bytes are excluded; the 3 trailing bytes are left as a partial record and do not
  // appear in the output.
  const TuChunkPlan plan = PlanTuChunks(int64_t(bytes.size()) - 16, R);
  ASSERT_EQ(plan.chunks, 3);
  std::vector<uint8_t> out;
  std::vector<int64_t> numbers, chunks;
  int64_t written = 0, chunk_at = 0;
  // The edit callback receives the output position, 0 first, and stamps 100+i into byte 1; the
  // write callback returns true to go on.
  const int st = ReverseTuRecords(
      in, R, plan, [&](uint8_t* rec, int64_t i) { numbers.push_back(i), rec[1] = uint8_t(100 + i); },
      [&](const uint8_t* p, size_t b) { return out.insert(out.end(), p, p + b), true; },
      [&](int64_t c) { chunks.push_back(c); }, &written, &chunk_at);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(written, n);
  EXPECT_EQ(numbers, (std::vector<int64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(chunks, (std::vector<int64_t>{0, 1, 2}));
  ASSERT_EQ(int64_t(out.size()), R * n);
  for (int64_t r = 0; r < n; ++r) {
    // Output record r comes from input record n-1-r, whose fill is n-r.
    EXPECT_EQ(out[size_t(r * R)], uint8_t(n - r)) << "record " << r;
    EXPECT_EQ(out[size_t(r * R + 1)], uint8_t(100 + r));
  }
}

TEST(Traceutils, ReversalStopsAtAFailedWrite) {
  TempDir d;
  WriteFileBytes(d.File("in.bin"), std::vector<uint8_t>(200000, 7));
  GprTraceReader in;
  // 200000 bytes of 1000-byte records give 65 records per chunk and 4 chunks.
  ASSERT_EQ(in.Open(d.File("in.bin").c_str(), GprRecordFacts(0, 1000)), 0);
  const TuChunkPlan plan = PlanTuChunks(200000, 1000);
  int calls = 0;
  int64_t written = 0, chunk_at = 0;
  // Only the first write succeeds, and no chunk callback is given; the run stops with status 2 at
  // chunk 1, after exactly one chunk's records.
  const int st = ReverseTuRecords(
      in, 1000, plan, [](uint8_t*, int64_t) {}, [&](const uint8_t*, size_t) { return ++calls < 2; }, {},
      &written, &chunk_at);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(chunk_at, 1);
  EXPECT_EQ(written, plan.records_per_chunk);
}

// ---------------------------------------------------------------- names
TEST(Traceutils, OutputHdNameCutsOnlyTheLastComponent) {
  // Only the last extension is replaced and its case is followed: DT1 becomes HD, dt1 becomes hd;
  // a dot in a folder name is left alone.
  EXPECT_EQ(TuOutputHdName("line1.rev.dt1"), "line1.rev.hd");
  EXPECT_EQ(TuOutputHdName("../d.x/LINE2.DT1"), "../d.x/LINE2.HD");
  EXPECT_EQ(TuOutputHdName("out.bin"), "out.hd");
}

TEST(Traceutils, DztOutputTypeKeepsTheInputsCode) {
  DztHdr h;
  h.set_rh_bits(16);
  // With no type code set, the bit count picks an unsigned type; a signed code set afterwards wins
  // over the 8-bit count.
  EXPECT_EQ(TuDztOutputType(h), DZT_DTYPE_U16);
  h.set_rh_bits(32);
  EXPECT_EQ(TuDztOutputType(h), DZT_DTYPE_U32);
  h.set_rh_bits(8);
  EXPECT_EQ(TuDztOutputType(h), DZT_DTYPE_U8);
  h.set_rh_dtype(DZT_DTYPE_S16);
  EXPECT_EQ(TuDztOutputType(h), DZT_DTYPE_S16);
}

}  // namespace
