// WAVEWORK: the processing pipeline over the current file's grid.
#include "wavework_process.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "gpr_dfx.h"
#include "guarded_alloc.h"

// Grids hold their elements in file order, which is little-endian.
static_assert(std::endian::native == std::endian::little, "grids are read as little-endian elements");

const char* const ProcessGprDataMsg[3] = {
    "ProcessGprData(): No errors.",
    "ProcessGprData() ERROR: Processing function reported error. See log file.",
    "ProcessGprData() ERROR: Unable to allocate storage to convert data to doubles.",
};

namespace {

// How one storage type comes back from doubles: y = x * mul / div + add,
// clamped to lo .. hi.
struct BackRule {
  double mul = 1, div = 1, add = 0, lo = 0, hi = 0;
};

// The constants of one storage type.
struct TypeRule {
  double mid, lo, hi;
  double amp_mul, amp_div;  // instantaneous amplitude
  double pow_div;           // instantaneous power
};

constexpr double kSqrt2 = 1.4142135623730950488;

// Rules by data element type; false for a type that is not stored in grids.
bool RuleOf(int datatype, TypeRule& r) {
  switch (datatype) {
    case ELEM_S8: r = {0, -128, 127, 1, kSqrt2, 255}; return true;
    case ELEM_U8: r = {128, 0, 255, kSqrt2, 1, 127}; return true;
    case ELEM_S16: r = {0, -32768, 32767, 1, kSqrt2, 65535}; return true;
    case ELEM_U16: r = {32768, 0, 65535, kSqrt2, 1, 32767}; return true;
    case ELEM_U12: r = {2048, 0, 4095, kSqrt2, 1, 32767}; return true;
    case ELEM_S32: r = {0, -2147483648.0, 2147483647.0, 1, kSqrt2, 4294967295.0}; return true;
    case ELEM_U32: r = {2147483648.0, 0, 4294967295.0, kSqrt2, 1, 2147483647.0}; return true;
    case ELEM_U24: r = {8388608.0, 0, 16777215.0, kSqrt2, 1, 2147483647.0}; return true;
    case ELEM_F32: r = {0, -double(FLT_MAX), double(FLT_MAX), 1, 1, 1}; return true;
    default: return false;
  }
}

BackRule ProcessedRule(const TypeRule& t, AttribScaling s) {
  switch (s) {
    case AttribScaling::kAmplitude: return {t.amp_mul, t.amp_div, 0, t.lo, t.hi};
    case AttribScaling::kPower: return {1, t.pow_div, 0, t.lo, t.hi};
    case AttribScaling::kNone: break;
  }
  return {1, 1, t.mid, t.lo, t.hi};
}

template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void ToDoubles(const uint8_t* src, double* dst, size_t n, double mid) {
  for (size_t i = 0; i < n; ++i) dst[i] = double(Load<T>(src + i * sizeof(T))) - mid;
}

// `n` elements of `datatype` from `src` as doubles less the mid value.
void ElemsToDoubles(int datatype, const uint8_t* src, double* dst, size_t n) {
  const double mid = MidValue(datatype);
  switch (datatype) {
    case ELEM_S8: ToDoubles<int8_t>(src, dst, n, mid); break;
    case ELEM_U8: ToDoubles<uint8_t>(src, dst, n, mid); break;
    case ELEM_S16: ToDoubles<int16_t>(src, dst, n, mid); break;
    case ELEM_U16:
    case ELEM_U12: ToDoubles<uint16_t>(src, dst, n, mid); break;
    case ELEM_S32: ToDoubles<int32_t>(src, dst, n, mid); break;
    case ELEM_U32:
    case ELEM_U24: ToDoubles<uint32_t>(src, dst, n, mid); break;
    case ELEM_F32: ToDoubles<float>(src, dst, n, mid); break;
    default: GPR_ASSERT(!"grid element type", "wavework");
  }
}

// One run of rows back into storage.  The division is taken only where the
// rule has one, so that the common cases stay a multiply-add.
template <typename T, bool kDivide>
void StoreRun(const double* x, uint8_t* dst, int64_t n, const BackRule& r) {
  for (int64_t i = 0; i < n; ++i) {
    double v = x[i];
    v = v == v ? v : 0.0;  // NaN is zero amplitude
    v = kDivide ? v * r.mul / r.div + r.add : v * r.mul + r.add;
    v = std::min(std::max(v, r.lo), r.hi);
    const T t = static_cast<T>(v);
    std::memcpy(dst + size_t(i) * sizeof(T), &t, sizeof(T));
  }
}

template <typename T>
void StoreRows(const double* x, uint8_t* dst, int64_t n, const BackRule& r) {
  if (r.div != 1.0) StoreRun<T, true>(x, dst, n, r);
  else StoreRun<T, false>(x, dst, n, r);
}

// How the doubles of a grid go back into storage: the rows of each part of
// a trace and the rule of each, and where each trace's header rows come from.
struct BackPlan {
  int64_t header_rows = 0, tick_rows = 0;
  BackRule tick, processed;
  const std::vector<int64_t>* source = nullptr;
};

// The header rows of columns first .. first+count-1 of `grid` from the
// columns they come from (plan.source), in column order: a column's source
// is never before it, so each header row is read before its column is
// written.
void CopyHeaderRows(int64_t first_col, int64_t count, const BackPlan& plan, const GprGridView& grid) {
  const size_t header_bytes = size_t(plan.header_rows) * size_t(grid.elem_bytes);
  if (header_bytes == 0) return;
  for (int64_t c = first_col; c < first_col + count; ++c) {
    const int64_t from = (*plan.source)[size_t(c)];
    if (from != c) std::memmove(grid.Col(c), grid.Col(from), header_bytes);
  }
}

// The rows after the header of columns first .. first+count-1 of `grid`
// from the doubles `x` (those columns, one after the other).
template <typename T>
void BackConvert(const double* x, int64_t first_col, int64_t count, const BackPlan& plan, const GprGridView& grid) {
  const int64_t rows = grid.num_rows;
  const size_t header_bytes = size_t(plan.header_rows) * sizeof(T);
  const int64_t first = plan.header_rows + plan.tick_rows;
  for (int64_t c = first_col; c < first_col + count; ++c, x += rows) {
    uint8_t* out = grid.Col(c);
    StoreRows<T>(x + plan.header_rows, out + header_bytes, plan.tick_rows, plan.tick);
    StoreRows<T>(x + first, out + size_t(first) * sizeof(T), rows - first, plan.processed);
  }
}

void BackConvertCols(int datatype, const double* x, int64_t first_col, int64_t count, const BackPlan& plan,
                     const GprGridView& grid) {
  switch (datatype) {
    case ELEM_S8: BackConvert<int8_t>(x, first_col, count, plan, grid); break;
    case ELEM_U8: BackConvert<uint8_t>(x, first_col, count, plan, grid); break;
    case ELEM_S16: BackConvert<int16_t>(x, first_col, count, plan, grid); break;
    case ELEM_U16:
    case ELEM_U12: BackConvert<uint16_t>(x, first_col, count, plan, grid); break;
    case ELEM_S32: BackConvert<int32_t>(x, first_col, count, plan, grid); break;
    case ELEM_U32:
    case ELEM_U24: BackConvert<uint32_t>(x, first_col, count, plan, grid); break;
    case ELEM_F32: BackConvert<float>(x, first_col, count, plan, grid); break;
    default: break;
  }
}

// The plan for `datatype` (asserted to be a grid type) over traces of `rows`.
BackPlan MakeBackPlan(int datatype, int64_t rows, int header_samps, int tick_rows, AttribScaling scaling,
                      const std::vector<int64_t>& header_source) {
  TypeRule t{};
  GPR_ASSERT(RuleOf(datatype, t) && header_samps >= 0 && tick_rows >= 0, "wavework");
  BackPlan plan{};
  plan.header_rows = std::min<int64_t>(header_samps, rows);
  plan.tick_rows = std::min<int64_t>(tick_rows, rows - plan.header_rows);
  plan.tick = BackRule{1, 1, t.mid, t.lo, t.hi};
  plan.processed = ProcessedRule(t, scaling);
  plan.source = &header_source;
  return plan;
}

// Runs one step; a code without a step record does not run.
StepOutcome RunStep(const WaveworkInfo& in, const ProcStep& s, GprGrid<double>& g, AttribScaling& scaling) {
  const ProcStepRecord* step = FindProcStep(s.type);
  if (step == nullptr || step->run == nullptr) return {0, {}, false};
  return step->run(in, s, g, scaling);
}

}  // namespace

double MidValue(int datatype) {
  TypeRule r{};
  return RuleOf(datatype, r) ? r.mid : 0.0;
}

void GridToDoubles(const GprGridView& grid, int datatype, GprGrid<double>& work) {
  GPR_ASSERT(work.num_cols == grid.num_cols && work.num_rows == grid.num_rows &&
                 grid.elem_bytes == DataElementBytes(datatype),
             "wavework");
  ElemsToDoubles(datatype, grid.data, work.data.data(), size_t(grid.num_cols) * size_t(grid.num_rows));
}

void DoublesToGrid(const GprGrid<double>& work, int datatype, int header_samps, int tick_rows,
                   AttribScaling scaling, const std::vector<int64_t>& header_source, const GprGridView& grid) {
  const BackPlan plan = MakeBackPlan(datatype, work.num_rows, header_samps, tick_rows, scaling, header_source);
  GPR_ASSERT(work.num_cols == grid.num_cols && work.num_rows == grid.num_rows &&
                 grid.elem_bytes == DataElementBytes(datatype) && header_source.size() >= size_t(work.num_cols),
             "wavework");
  CopyHeaderRows(0, work.num_cols, plan, grid);
  BackConvertCols(datatype, work.data.data(), 0, work.num_cols, plan, grid);
}

bool IsPerTraceStep(int type) {
  const ProcStepRecord* step = FindProcStep(type);
  return step != nullptr && step->per_trace;
}

namespace {

// Doubles per block of traces for the per-trace steps: half a megabyte, so
// that a block stays in the core's cache from one step to the next.  The
// pipeline of several threads holds three blocks of each segment at once,
// each with a quarter of a megabyte for each thread.
constexpr int64_t kBlockDoubles = 64 * 1024;
constexpr int64_t kPipelineBlockDoubles = 32 * 1024;
// Tests: doubles per block whatever the thread count (0: as above).
int64_t block_doubles_for_test = 0;
// With several threads each piece of work is cut into this many parts per
// thread, so that a thread the system keeps waiting holds up little.
constexpr int kPartsPerThread = 2;
// The narrowest horizontal smoothing whose runs of rows are shared among the
// threads (measured: a window of 5 gains nothing, one of 17 gains).
constexpr int64_t kSharedSmoothWidth = 9;

// The scaling on the way back: that of the last attribute step queued.
AttribScaling ScalingOf(const std::vector<ProcStep>& steps) {
  for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
    if (s->type == INST_AMP) return AttribScaling::kAmplitude;
    if (s->type == INST_POW) return AttribScaling::kPower;
  }
  return AttribScaling::kNone;
}

// Logs a step's outcome; false when the run must stop.
bool StepSucceeded(const ProcStep& step, const StepOutcome& o) {
  if (o.status <= 0) return true;
  const std::string line = FormatText("%s: %s\n", ProcStepTag(step.type), OutcomeText(o));
  // A step that leaves the traces as they were and lets the run go on says
  // so on the screen too: the output is not what was asked for.
  if (!o.examined) {
    FrameWarning(ProgramFrame(), line);
    return true;
  }
  // The run prints and logs ProcessGprData's message with the file it failed.
  FrameLog(ProgramFrame(), "%s", line.c_str());
  return false;
}

// Worker threads that run one job over parts 0 .. count-1 at a time, each
// part once, taken by whichever thread (the calling one included) comes for
// it first: a thread that the system keeps waiting leaves its parts to the
// others.  Each worker holds an operator storage grant of its own for its
// lifetime.  Which thread runs a part never changes what the part computes.
// A thread out of work waits a tenth of a millisecond for more before it
// blocks: the pipeline hands out a job every few hundred microseconds, and
// waking a blocked thread costs about as much as a part's work.
class WorkerPool {
 public:
  WorkerPool(int threads, int64_t grant_doubles) {
    for (int p = 1; p < threads; ++p) workers_.emplace_back([this, grant_doubles] { Work(grant_doubles); });
  }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_.store(true);
    }
    go_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Size() const { return int(workers_.size()) + 1; }

  void Run(int count, const std::function<void(int)>& job) {
    const uint32_t generation = ++generation_;
    {
      std::lock_guard<std::mutex> lock(m_);
      job_ = &job;
      count_ = count;
      done_count_.store(0);
      next_.store(uint64_t(generation) << 32);
    }
    go_.notify_all();
    Take(generation, count, &job);
    SpinUntil([&] { return done_count_.load() == count; });
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [&] { return done_count_.load() == count; });
  }

 private:
  // Waits a little for `ready` before the caller blocks: the next job (or
  // the last part of this one) usually comes within microseconds, and
  // waking a blocked thread takes longer than that.
  template <class Ready>
  static void SpinUntil(Ready ready) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 1; !ready(); ++k) {
      if (k % 64 == 0 && std::chrono::steady_clock::now() - start > std::chrono::microseconds(100)) return;
    }
  }

  // The generation of the job most recently handed out.
  uint32_t Published() const { return uint32_t(next_.load() >> 32); }

  // Runs the parts of job `generation` that no thread has taken yet.  The
  // generation travels with the next part's number, so that a thread late
  // for one job cannot take a part of the next.
  // (The job is reached only through a part taken: a late thread's job may
  // be gone.)
  void Take(uint32_t generation, int count, const std::function<void(int)>* job) {
    for (;;) {
      uint64_t v = next_.load();
      do {
        if (uint32_t(v >> 32) != generation || int(uint32_t(v)) >= count) return;
      } while (!next_.compare_exchange_weak(v, v + 1));
      (*job)(int(uint32_t(v)));
      if (done_count_.fetch_add(1) + 1 == count) {
        std::lock_guard<std::mutex> lock(m_);
        done_.notify_one();
      }
    }
  }

  void Work(int64_t grant_doubles) {
    OperatorStorageGrant grant(grant_doubles);
    uint32_t seen = 0;
    for (;;) {
      SpinUntil([&] { return Published() != seen || stop_.load(); });
      std::unique_lock<std::mutex> lock(m_);
      go_.wait(lock, [&] { return stop_.load() || Published() != seen; });
      if (stop_.load()) return;
      seen = Published();
      const std::function<void(int)>* job = job_;
      const int count = count_;
      lock.unlock();
      Take(seen, count, job);
    }
  }

  std::vector<std::thread> workers_;
  std::mutex m_;
  std::condition_variable go_, done_;
  const std::function<void(int)>* job_ = nullptr;
  std::atomic<uint64_t> next_{0};  // the job's generation, then its next part
  std::atomic<int> done_count_{0};
  std::atomic<bool> stop_{false};
  uint32_t generation_ = 0;  // (the calling thread's count of jobs)
  int count_ = 0;
};

// One stage of the stream: a run of per-trace steps over each item as it
// comes, or one step across traces with its stream.
struct Stage {
  std::span<const ProcStep> steps;  // per-trace steps (when `across` is null)
  const ProcStep* across = nullptr;
  StepOutcome opened;               // the across step's outcome when opened
  TraceStream stream;
};

// True for a stage whose result for a trace depends on that trace only as
// the stream reaches it: per-trace steps, the second pass of a global
// removal or the equalisation, a step that does not run.
bool TraceWise(const Stage& st) { return st.across == nullptr || !TraceStreamLags(st.stream); }

// What a slot of a segment holds for the link after it: nothing, a block of
// traces (at least one), or the end of the stream.
enum class ItemKind { kNone, kData, kEnd };
struct Item {
  ItemKind kind = ItemKind::kNone;
  int64_t n = 0;     // kData: the traces in the slot's grid (at least one)
  int64_t read = 0;  // the first segment's kData: the first trace converted into it
};

// The traces between two steps across traces (or between the grid and the
// first one, or the last one and the grid): a few slots, each a block in
// doubles with what it holds, and the grids of the runs of traces of the
// segment's trace-wise link (several threads).
struct Segment {
  std::vector<GprGrid<double>> grids;
  std::vector<Item> items;
  std::vector<GprGrid<double>> runs;
};

// A link of the stream.  A trace-wise link runs stages [first, last) over
// the items of its segment in place, in runs of their traces; the first
// segment's converts its items from the grid first, and the last one of
// the writing pass writes them back last.  An across link feeds stage
// `first`'s stream the items of segment `seg` in order and puts its outputs
// into segment `seg` + 1, or (the reducing link of a first pass) takes its
// sums or base trace.
struct Link {
  bool across = false, reduce = false, write = false;
  bool own = false;  // trace-wise runs take grids of their own (per-trace steps run over whole grids)
  size_t first = 0, last = 0;
  int seg = 0;
  int delay = 0;               // iterations from an item of the segment being made to this link's turn
  bool upstream_done = false;  // across: the end came in; the stream gives its last outputs
  bool end_given = false;      // across: the end went out
  // This iteration's work and what came of it.
  Item item{};
  int parts = 0;  // what the work is cut into (0: none)
  int64_t outputs = 0;
  bool reduced = false;
  TraceStreamPos end{};
  std::vector<const ProcStep*> failed_step{};
  std::vector<StepOutcome> outcome{};
};

// The queue as one stream from the stored grid back into it, over blocks of
// traces.  Its links are cut at the steps across traces whose outputs lag
// their inputs (windows, stacking, the spatial median); each step that needs
// a value of every trace first (global removals, equalisation) takes a pass
// of its own over the links before it, its reduction the last link.
//
// On one thread each block goes through every link before the next block is
// read.  With several threads the links form a pipeline: in each iteration
// every link takes the item its upstream link made in the iteration before,
// and all their parts are shared among the threads at once, so that an
// across link, which takes the items one after another, runs beside the
// trace-wise work on other blocks instead of holding it up.  Every part of
// the work is cut the same way whatever the data: a trace-wise link's into
// runs of the item's traces, each taken through the link's stages in a grid
// of its own; an across link's into runs of rows where the stream does
// enough for each value (RowParts), each taking every trace of the item for
// its rows from its own copy of the stream's position.  Each value then
// goes through the operations of one thread, in the same order, whichever
// the thread.
//
// The traces are written back behind those still to be read: an output
// trace c is made only once input trace c has been converted, in an earlier
// iteration (stacking and the windows give no more outputs than they have
// taken inputs).
struct QueueStream {
  WaveworkInfo& in;
  std::vector<Stage> stages{};
  GprGridView grid{};
  BackPlan plan{};
  int64_t per_block = 1;
  WorkerPool* pool = nullptr;  // the threads that share the work; with them the links form a pipeline
  std::vector<Segment> segments{};
  std::vector<Link> links{};
  int64_t next_read = 0;  // the next trace to convert
  bool read_ended = false;
  int64_t written = 0;    // traces written back
  bool failed = false;
  bool done = false;      // the pass's last link has had the end, or the reduction what it needs

  // The parts a trace-wise link's work is cut into: a fixed number for the
  // threads, whatever the data.
  int Parts() const { return pool != nullptr ? kPartsPerThread * pool->Size() : 1; }
  // The runs of rows of stream `s`: one for each thread where the stream
  // does enough for each value (the spatial median, a wide smoothing, the
  // global removals' sums); otherwise one, since the cost of handing the
  // block's values from core to core exceeds what the other threads save.
  int RowParts(const TraceStream& s) const {
    const bool worth = s.kind == TraceStreamKind::kSpatialMedian || TraceStreamReducesByRows(s) ||
                       (s.kind == TraceStreamKind::kSmoothHorizontally && s.w >= kSharedSmoothWidth);
    return pool != nullptr && worth ? pool->Size() : 1;
  }
  // Iterations from a link's turn to its downstream link's: none on a
  // single thread, one in the pipeline.
  int Lag() const { return pool != nullptr ? 1 : 0; }
  // Slots of each segment: one on a single thread; three in the pipeline
  // (an item made, one worked on by the trace-wise link, one read by the
  // next across link).
  static int SlotsFor(bool pipeline) { return pipeline ? 3 : 1; }
  int Slots() const { return SlotsFor(pool != nullptr); }
  int SlotOf(int64_t iteration, int delay) const {
    const int64_t s = Slots();
    return int(((iteration - delay) % s + s) % s);
  }
  int TakeBuffers();
  void BuildLinks(size_t stop);
  int PartsOf(const Link& l) const;
  void Start(Link& l, int64_t iteration);
  void RunPart(Link& l, int p, int parts, int64_t iteration);
  void Settle(Link& l, int64_t iteration);
  void Iterate(std::span<Link> group, int64_t iteration);
  int Pass(size_t stop);
};

// The links of a pass through stages 0 .. stop-1, into stage `stop`'s
// reduction or (stop: the stage count) back into the grid.
void QueueStream::BuildLinks(size_t stop) {
  links.clear();
  int seg = 0;
  size_t i = 0;
  for (;;) {
    Link tw;
    tw.seg = seg;
    tw.first = i;
    while (i < stop && TraceWise(stages[i])) ++i;
    tw.last = i;
    // A segment's items are made by its across link (or converted by its
    // trace-wise one) and worked on by the trace-wise link an iteration later.
    tw.delay = seg == 0 ? 0 : Lag();
    for (size_t j = tw.first; j < tw.last; ++j) tw.own = tw.own || (pool != nullptr && stages[j].across == nullptr);
    tw.write = i == stages.size();
    links.push_back(tw);
    if (i == stop) break;
    Link ac;
    ac.across = true;
    ac.first = ac.last = i;
    ac.seg = seg;
    ac.delay = tw.delay + Lag();
    links.push_back(ac);
    ++seg;
    ++i;
  }
  if (stop < stages.size()) {
    Link r;
    r.across = r.reduce = true;
    r.first = r.last = stop;
    r.seg = seg;
    r.delay = links.back().delay + Lag();  // after the last trace-wise link
    links.push_back(r);
  }
}

// Takes the segments' slots and the runs' grids for the writing pass (the
// first passes use some of them).  Status as ProcessGprData's.
int QueueStream::TakeBuffers() {
  const uint64_t block = uint64_t(per_block) * uint64_t(grid.num_rows);
  BuildLinks(stages.size());
  segments.assign(size_t(links.back().seg + 1), Segment{});
  for (Segment& seg : segments) {
    seg.grids.resize(size_t(Slots()));
    seg.items.assign(size_t(Slots()), Item{});
    for (GprGrid<double>& g : seg.grids) {
      if (!GuardedResize(g.data, block)) return kCopyNoMemory;
      g.num_rows = grid.num_rows;
    }
  }
  const uint64_t run = uint64_t(per_block / Parts() + 1) * uint64_t(grid.num_rows);
  for (const Link& l : links) {
    if (!l.own) continue;
    std::vector<GprGrid<double>>& runs = segments[size_t(l.seg)].runs;
    runs.resize(size_t(Parts()));
    for (GprGrid<double>& g : runs) {
      if (!GuardedResize(g.data, run)) return kCopyNoMemory;
      g.num_rows = grid.num_rows;
    }
  }
  return 0;
}

// The parts of link `l`'s work in this iteration (0: none).
int QueueStream::PartsOf(const Link& l) const {
  if (!l.across) return l.item.kind == ItemKind::kData ? Parts() : 0;
  if (l.item.kind == ItemKind::kData || (!l.reduce && l.upstream_done && !l.end_given))
    return RowParts(stages[l.first].stream);
  return 0;
}

// Gives a slot's grid `cols` traces.
void Shape(GprGrid<double>& g, int64_t cols) {
  g.num_cols = cols;
  g.data.resize(size_t(cols) * size_t(g.num_rows));
}

// Takes link `l`'s item for this iteration: the trace-wise link of the
// first segment converts the next block (or gives the end), the others take
// what their segment's slot holds.  The header rows of an item to be
// written are copied first, in trace order (a stacked trace's come from a
// later trace, which may be in the same item).
void QueueStream::Start(Link& l, int64_t iteration) {
  Segment& seg = segments[size_t(l.seg)];
  const int slot = SlotOf(iteration, l.delay);
  if (!l.across && l.seg == 0) {
    Item& item = seg.items[size_t(slot)];
    if (next_read < grid.num_cols) {
      item = {ItemKind::kData, std::min(per_block, grid.num_cols - next_read), next_read};
      next_read += item.n;
    } else {
      item = {read_ended ? ItemKind::kNone : ItemKind::kEnd, 0, 0};
      read_ended = true;
    }
  }
  l.item = seg.items[size_t(slot)];
  // (the slots' grids were taken whole: these never reallocate)
  Shape(seg.grids[size_t(slot)], l.item.n);
  if (l.across && !l.reduce) Shape(segments[size_t(l.seg + 1)].grids[size_t(SlotOf(iteration, 0))], per_block);
  if (l.across && l.item.kind == ItemKind::kEnd) l.upstream_done = true;
  l.outputs = 0;
  l.reduced = false;
  l.parts = PartsOf(l);
  l.failed_step.assign(size_t(std::max(l.parts, 1)), nullptr);
  l.outcome.assign(size_t(std::max(l.parts, 1)), StepOutcome{});
  if (!l.across && l.write && l.item.kind == ItemKind::kData) CopyHeaderRows(written, l.item.n, plan, grid);
}

// Does part p of link `l`'s work in this iteration.
void QueueStream::RunPart(Link& l, int p, int parts, int64_t iteration) {
  Segment& seg = segments[size_t(l.seg)];
  GprGrid<double>& block = seg.grids[size_t(SlotOf(iteration, l.delay))];
  if (!l.across) {
    const int64_t n = l.item.n;
    const int64_t c0 = n * p / parts, c1 = n * (p + 1) / parts;
    if (c1 == c0) return;
    const size_t rows = size_t(block.num_rows);
    GprGrid<double>* g = &block;  // the run's traces are g's c0 .. c1-1 ...
    int64_t g0 = c0;
    const bool read = l.seg == 0;
    if (l.own) {                  // ... or all of its own grid
      GprGrid<double>& run = seg.runs[size_t(p)];
      Shape(run, c1 - c0);
      if (!read) std::copy_n(block[c0], run.data.size(), run.data.data());
      g = &run;
      g0 = 0;
    }
    if (read) ElemsToDoubles(in.datatype, grid.Col(l.item.read + c0), (*g)[g0], size_t(c1 - c0) * rows);
    for (size_t j = l.first; j < l.last; ++j) {
      const Stage& st = stages[j];
      if (st.across == nullptr) {
        AttribScaling scaling = AttribScaling::kNone;
        for (const ProcStep& step : st.steps) {
          const StepOutcome o = RunStep(in, step, *g, scaling);
          if (o.status > 0) {
            l.failed_step[size_t(p)] = &step;
            l.outcome[size_t(p)] = o;
            if (o.examined) return;
          }
        }
      } else {
        ApplyTraceStream(st.stream, *g, g0, g0 + (c1 - c0));
      }
    }
    if (l.write) BackConvertCols(in.datatype, (*g)[g0], written + c0, c1 - c0, plan, grid);
    else if (g != &block) std::copy_n(g->data.data(), g->data.size(), block[c0]);
    return;
  }
  Stage& st = stages[l.first];
  TraceStream& s = st.stream;
  int64_t r0 = 0, r1 = 0;
  TraceStreamRowRun(s, p, parts, r0, r1);
  TraceStreamPos pos = s.pos;
  if (l.reduce) {
    const bool reduced = ReduceTraceStream(s, pos, block, r0, r1);
    if (p == 0) {
      l.end = pos;
      l.reduced = reduced;
    }
    return;
  }
  GprGrid<double>& out = segments[size_t(l.seg + 1)].grids[size_t(SlotOf(iteration, 0))];
  int64_t outputs = 0;
  if (l.item.kind == ItemKind::kData) {
    for (int64_t c = 0; c < block.num_cols; ++c) {
      if (PutTraceStream(s, pos, block[c], out[outputs], r0, r1)) ++outputs;
    }
  } else {
    while (outputs < per_block && FinishTraceStream(s, pos, out[outputs], r0, r1)) ++outputs;
  }
  if (p == 0) {
    l.end = pos;
    l.outputs = outputs;
  }
}

// What link `l`'s work in this iteration leaves: the stream's new position
// and the item an across link makes; the end of the pass; a failed step
// (the first run's outcome is logged, as one thread would have logged it).
void QueueStream::Settle(Link& l, int64_t iteration) {
  if (!l.across) {
    const int parts = int(l.failed_step.size());
    for (int p = 0; p < parts; ++p) {
      if (l.failed_step[size_t(p)] != nullptr) {
        if (!StepSucceeded(*l.failed_step[size_t(p)], l.outcome[size_t(p)])) failed = true;
        break;
      }
    }
    if (l.write && !failed && l.item.kind == ItemKind::kData) written += l.item.n;
    if (&l == &links.back() && l.item.kind == ItemKind::kEnd) done = true;
    return;
  }
  TraceStream& s = stages[l.first].stream;
  if (l.parts > 0) s.pos = l.end;
  if (l.reduce) {
    if (l.reduced || l.item.kind == ItemKind::kEnd) done = true;
    return;
  }
  Item& made = segments[size_t(l.seg + 1)].items[size_t(SlotOf(iteration, 0))];
  if (l.item.kind == ItemKind::kData) {
    made = l.outputs > 0 ? Item{ItemKind::kData, l.outputs, 0} : Item{};
  } else if (l.upstream_done && !l.end_given) {
    if (l.outputs > 0) {
      made = {ItemKind::kData, l.outputs, 0};
    } else {
      made = {ItemKind::kEnd, 0, 0};
      l.end_given = true;
    }
  } else {
    made = {};
  }
}

// One iteration of the links of `group`: each takes its item, their parts
// run (shared among the threads), each settles.
void QueueStream::Iterate(std::span<Link> group, int64_t iteration) {
  int total = 0;
  for (Link& l : group) {
    Start(l, iteration);
    total += l.parts;
  }
  if (total == 0) {
    for (Link& l : group) Settle(l, iteration);
    return;
  }
  // The parts in link order, an across link's first: it holds up the
  // iteration longest.
  auto run = [&](int k) {
    for (int pass = 0; pass < 2; ++pass) {
      for (Link& l : group) {
        if (l.across != (pass == 0)) continue;
        if (k < l.parts) {
          RunPart(l, k, l.parts, iteration);
          return;
        }
        k -= l.parts;
      }
    }
  };
  if (pool == nullptr || total == 1) {
    for (int k = 0; k < total; ++k) run(k);
  } else {
    pool->Run(total, std::ref(run));  // (by reference: no copy of the job per iteration)
  }
  for (Link& l : group) Settle(l, iteration);
}

// Streams the stored grid through stages 0 .. stop-1 into stage `stop`'s
// reduction, or (stop: the stage count) back into the grid.  Status as
// ProcessGprData's.
int QueueStream::Pass(size_t stop) {
  BuildLinks(stop);
  for (size_t i = 0; i < stop; ++i) RestartTraceStream(stages[i].stream);
  for (Segment& seg : segments) std::fill(seg.items.begin(), seg.items.end(), Item{});
  next_read = 0;
  read_ended = false;
  written = 0;
  done = false;
  for (int64_t iteration = 0; !done && !failed; ++iteration) {
    if (pool == nullptr) {
      for (size_t k = 0; k < links.size() && !failed && !done; ++k) Iterate(std::span<Link>(&links[k], 1), iteration);
    } else {
      Iterate(links, iteration);
    }
  }
  return failed ? 1 : 0;
}

// Opens each step across traces over the traces it will see; *stacked is
// the input traces each output trace stands for.  Status as
// ProcessGprData's.  Measuring, it opens them all whatever fails, logs
// nothing: what the streams take or asked for is then in their records.
int OpenStages(QueueStream& q, std::vector<int64_t>& source, int64_t* stacked, bool measure = false) {
  *stacked = 1;
  int64_t traces = q.grid.num_cols;
  for (Stage& st : q.stages) {
    if (st.across == nullptr) continue;
    const ProcStep& step = *st.across;
    st.opened = FindProcStep(step.type)->open(q.in, step, traces, q.grid.num_rows, st.stream);
    if (measure) {
      // (a stack refused opens as no stack)
    } else if (st.opened.status != 0 && st.stream.no_storage) {
      FrameLog(ProgramFrame(), "%s: %s\n", ProcStepTag(step.type), OutcomeText(st.opened));
      return kCopyNoMemory;
    } else if (!StepSucceeded(step, st.opened)) {
      return 1;
    }
    if (st.stream.kind == TraceStreamKind::kStack) {
      const int64_t k = st.stream.w;
      traces = (traces + k - 1) / k;
      *stacked *= k;
      for (int64_t c = 0; c < traces; ++c) source[size_t(c)] = source[size_t(c * k)];
      source.resize(size_t(traces));
    }
  }
  return 0;
}

// The stages of the queue fitted to the current file, over its grid.
// True where threads pay: everywhere but in a queue of cheap windows alone
// (windowed removals, narrow smoothing, stacking), which runs faster on one
// thread, its blocks staying in one core's cache while the window takes them
// one after another.
bool BuildStages(WaveworkInfo& in, QueueStream& q) {
  q.stages.clear();
  const std::span<const ProcStep> steps(in.file_proc);
  q.grid = in.GridView();
  bool shared = steps.empty();
  for (size_t i = 0; i < steps.size();) {
    size_t end = i;
    while (end < steps.size() && IsPerTraceStep(steps[end].type)) ++end;
    if (end > i) q.stages.emplace_back().steps = steps.subspan(i, end - i);
    shared = shared || end > i;
    if (end < steps.size()) {
      q.stages.emplace_back().across = &steps[end];
      const ProcStep& s = steps[end];
      const bool cheap = s.type == WIND_REM || s.type == WIND_DIFF || s.type == STACK ||
                         (s.type == HSMOOTH && 2 * int64_t(TruncatedStepValue(s.param)) + 1 < kSharedSmoothWidth);
      shared = shared || !cheap;
    }
    i = end + 1;
  }
  return shared;
}

// Blocks for `threads` threads.
void SizeBlocks(const WaveworkInfo& in, QueueStream& q, int threads) {
  // A block holds a cache-sized run of traces for each thread.
  int64_t doubles = threads > 1 ? threads * kPipelineBlockDoubles : kBlockDoubles;
  if (block_doubles_for_test > 0) doubles = block_doubles_for_test;
  q.per_block = std::clamp<int64_t>(doubles / std::max<int64_t>(in.num_rows, 1), 1,
                                    std::max<int64_t>(in.num_cols, 1));
}

// The doubles of the blocks a run on `threads` threads takes: each
// segment's slots and, with several threads, the runs of its trace-wise
// link, over the stages as opened.
uint64_t BlockDoubles(const QueueStream& q, int threads) {
  const uint64_t block = uint64_t(q.per_block) * uint64_t(std::max<int64_t>(q.grid.num_rows, 0));
  uint64_t segments = 1;
  for (const Stage& st : q.stages) {
    // (a window that could not be taken would lag too)
    segments += !TraceWise(st) || (st.across != nullptr && st.stream.no_storage && st.stream.w > 0);
  }
  // (with several threads: the slots and the runs)
  return segments * block * (threads > 1 ? QueueStream::SlotsFor(true) + 1 : 1);
}

}  // namespace

int ProcessGprData(WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  GPR_ASSERT(in.grid_allocated && in.file_proc.size() == size_t(std::max(in.num_proc, 0)), "wavework");

  const std::span<const ProcStep> steps(in.file_proc);
  // A code that is not a step cannot run: the queue is refused before any
  // of it runs.
  for (const ProcStep& s : steps) {
    if (FindProcStep(s.type) == nullptr) {
      FrameLog(ProgramFrame(), "ProcessGprData(): step code %d is not a processing step.\n", s.type);
      return 1;
    }
  }

  QueueStream q{in};
  const bool shared = BuildStages(in, q);
  // source[c]: the input trace whose header rows stacked trace c carries.
  std::vector<int64_t> source(size_t(in.num_cols));
  std::iota(source.begin(), source.end(), int64_t(0));
  // The windows are taken before anything runs; a window that cannot be
  // held leaves the grid as read.
  in.traces_stacked = 1;
  int64_t stacked = 1;
  if (const int status = OpenStages(q, source, &stacked); status != 0) return status;
  const int64_t rows = in.num_rows;
  q.plan = MakeBackPlan(in.datatype, rows, in.header_samps, in.first_proc_samp, ScalingOf(in.file_proc), source);

  // Blocks for several threads are as many times larger, and the pipeline
  // holds three of each segment; where memory is short one thread works
  // with the smallest blocks.
  int threads = shared ? WorkerThreadsAllowed() : 1;
  SizeBlocks(in, q, threads);
  if (threads > 1 && !MemoryAvailableFor(BlockDoubles(q, threads) * sizeof(double))) SizeBlocks(in, q, threads = 1);

  // The per-trace operators' storage is vouched for once per run rather than
  // once per block (no request of theirs exceeds four traces' worth).
  const int64_t grant_doubles = 4 * int64_t(rows) + 16;
  std::optional<OperatorStorageGrant> grant;
  const bool granted = MemoryAvailableFor(uint64_t(grant_doubles) * 8 * sizeof(double) * uint64_t(threads));
  if (granted) grant.emplace(grant_doubles);

  std::optional<WorkerPool> pool;
  if (threads > 1) {
    pool.emplace(threads, granted ? grant_doubles : 0);
    q.pool = &*pool;
  }
  if (const int status = q.TakeBuffers(); status != 0) return status;

  // A first pass for each step that needs a value of every trace, then the
  // pass that writes.
  for (size_t i = 0; i < q.stages.size(); ++i) {
    Stage& st = q.stages[i];
    if (st.across == nullptr || !TraceStreamReduces(st.stream)) continue;
    if (const int status = q.Pass(i); status != 0) return status;
    const StepOutcome o{EndTraceStreamReduction(st.stream), st.opened.msgs, st.opened.examined};
    if (!StepSucceeded(*st.across, o)) return 1;
  }
  if (const int status = q.Pass(q.stages.size()); status != 0) return status;

  in.num_cols = int(source.size());
  in.traces_stacked = stacked;
  in.grid.resize(size_t(in.num_cols) * size_t(in.num_rows) * size_t(DataElementBytes(in.datatype)));
  return 0;
}

void SetBlockDoublesForTest(int64_t doubles) { block_doubles_for_test = doubles; }

uint64_t ProcessBytesNeeded(WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  for (const ProcStep& s : in.file_proc) {
    if (FindProcStep(s.type) == nullptr) return 0;
  }
  // (the figures of one thread, whose blocks are the smallest)
  QueueStream q{in};
  BuildStages(in, q);
  std::vector<int64_t> source(size_t(std::max(in.num_cols, 0)));
  int64_t stacked = 1;
  OpenStages(q, source, &stacked, true);
  SizeBlocks(in, q, 1);
  uint64_t doubles = BlockDoubles(q, 1);
  for (const Stage& st : q.stages) doubles += uint64_t(st.stream.doubles);
  const uint64_t grid_bytes =
      uint64_t(std::max(in.num_cols, 0)) * uint64_t(std::max(in.num_rows, 0)) * uint64_t(DataElementBytes(in.datatype));
  return grid_bytes + doubles * sizeof(double);
}
