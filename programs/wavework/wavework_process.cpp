// WAVEWORK: the processing pipeline over the current file's grid.
#include "wavework_process.h"

#include <algorithm>
#include <atomic>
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
// that a block stays in the core's cache from one step to the next.
constexpr int64_t kBlockDoubles = 64 * 1024;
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
  FrameLog(ProgramFrame(), "%s: %s\n", ProcStepTag(step.type), OutcomeText(o));
  if (!o.examined) return true;
  PrintErrorText(ProcessGprDataMsg[1]);
  FrameLog(ProgramFrame(), "%s\n", ProcessGprDataMsg[1]);
  return false;
}

// Worker threads that run one job over parts 0 .. count-1 at a time, each
// part once, taken by whichever thread (the calling one included) comes for
// it first: a thread that the system keeps waiting leaves its parts to the
// others.  Each worker holds an operator storage grant of its own for its
// lifetime.  Which thread runs a part never changes what the part computes.
class WorkerPool {
 public:
  WorkerPool(int threads, int64_t grant_doubles) {
    for (int p = 1; p < threads; ++p) workers_.emplace_back([this, grant_doubles] { Work(grant_doubles); });
  }
  ~WorkerPool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    go_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Size() const { return int(workers_.size()) + 1; }

  void Run(int count, const std::function<void(int)>& job) {
    uint32_t generation = 0;
    {
      std::lock_guard<std::mutex> lock(m_);
      job_ = &job;
      count_ = count;
      done_count_ = 0;
      generation = ++generation_;
      next_.store(uint64_t(generation) << 32);
    }
    go_.notify_all();
    Take(generation, count, &job);
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [this] { return done_count_ == count_; });
  }

 private:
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
      std::lock_guard<std::mutex> lock(m_);
      if (++done_count_ == count_) done_.notify_one();
    }
  }

  void Work(int64_t grant_doubles) {
    OperatorStorageGrant grant(grant_doubles);
    uint32_t seen = 0;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      go_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      const std::function<void(int)>* job = job_;
      const int count = count_;
      lock.unlock();
      Take(seen, count, job);
      lock.lock();
    }
  }

  std::vector<std::thread> workers_;
  std::mutex m_;
  std::condition_variable go_, done_;
  const std::function<void(int)>* job_ = nullptr;
  std::atomic<uint64_t> next_{0};  // the job's generation, then its next part
  uint32_t generation_ = 0;
  int count_ = 0, done_count_ = 0;
  bool stop_ = false;
};

// One stage of the stream: a run of per-trace steps over each block as it
// comes, or one step across traces with its stream and the block of its
// outputs waiting for the next stage.
struct Stage {
  std::span<const ProcStep> steps;  // per-trace steps (when `across` is null)
  const ProcStep* across = nullptr;
  StepOutcome opened;               // the across step's outcome when opened
  TraceStream stream;
  GprGrid<double> out;
};

// True for a stage whose result for a trace depends on that trace only as
// the stream reaches it: per-trace steps, the second pass of a global
// removal or the equalisation, a step that does not run.
bool TraceWise(const Stage& st) { return st.across == nullptr || !TraceStreamLags(st.stream); }

// The queue as one stream from the stored grid back into it: each block of
// traces is converted into doubles, taken through the stages in order and
// written back behind the traces still to be read (a stage's output trace c
// comes after its input trace c, and stacking only shrinks the stream, so
// the writing never overtakes the reading).  The steps across traces that
// need a value of every trace first (global removals, equalisation) each
// take a pass of their own over the stages before them.
//
// With several threads every part of the work is cut the same way whatever
// the data.  The trace-wise stages that follow one another (with the
// conversion before them and the writing after them) run as one job over
// runs of each block's traces, each run taken through them all in a grid of
// its own; the windows, stacking and the global removals' first pass run
// over runs of rows, each part taking every trace of the block for its rows
// from its own copy of the stream's position.  Each value then goes through
// the operations of one thread, in the same order.
struct QueueStream {
  WaveworkInfo& in;
  std::vector<Stage> stages{};
  GprGridView grid{};
  BackPlan plan{};
  int64_t per_block = 1;
  WorkerPool* pool = nullptr;  // the threads that share the work
  std::vector<GprGrid<double>> runs{};  // each run of traces' grid (several threads)
  size_t limit = 0;      // this pass runs stages 0 .. limit-1, then reduces or writes
  int64_t written = 0;   // traces written back
  bool failed = false;
  bool reduced = false;  // the reducing stage of this pass has what it needs

  // The parts each piece of work is cut into: a fixed number for the
  // threads, whatever the data.
  int Parts() const { return pool != nullptr ? kPartsPerThread * pool->Size() : 1; }
  // The runs of rows of stream `s`: one for each thread where the stream
  // does enough for each value (the spatial median, a wide smoothing);
  // otherwise one, since the cost of handing the block's values from core
  // to core exceeds what the other threads save.
  int RowParts(const TraceStream& s) const {
    const bool worth = s.kind == TraceStreamKind::kSpatialMedian ||
                       (s.kind == TraceStreamKind::kSmoothHorizontally && s.w >= kSharedSmoothWidth);
    return pool != nullptr && worth ? pool->Size() : 1;
  }
  void Share(int parts, const std::function<void(int part, int parts)>& job);
  void ShareRows(Stage& st, const std::function<int64_t(TraceStreamPos& pos, int64_t r0, int64_t r1)>& job);
  void Flow(size_t i, GprGrid<double>& block, int64_t read = -1);
  void RunTraceWise(size_t i, size_t k, GprGrid<double>& block, int64_t read, bool write);
  void Reduce(Stage& st, const GprGrid<double>& block);
  void Finish(size_t i);
  int Pass(size_t stop);
};

// Runs job(part, parts) once for each of `parts` parts (on one thread:
// job(0, 1)).
void QueueStream::Share(int parts, const std::function<void(int, int)>& job) {
  if (pool == nullptr || parts == 1) {
    job(0, 1);
    return;
  }
  pool->Run(parts, [&](int p) { job(p, parts); });
}

// Runs job(pos, r0, r1) over runs of the rows of stage `st`'s stream, one
// run for each part, each from a copy of the stream's position; the job
// returns the outputs it wrote into st.out, which then holds that many
// traces, and the stream moves on to where the first run's position ended.
void QueueStream::ShareRows(Stage& st, const std::function<int64_t(TraceStreamPos&, int64_t, int64_t)>& job) {
  st.out.num_cols = per_block;
  st.out.data.resize(size_t(per_block) * size_t(st.out.num_rows));
  TraceStreamPos end;
  int64_t outputs = 0;
  Share(RowParts(st.stream), [&](int p, int parts) {
    int64_t r0 = 0, r1 = 0;
    TraceStreamRowRun(st.stream, p, parts, r0, r1);
    TraceStreamPos pos = st.stream.pos;
    const int64_t k = job(pos, r0, r1);
    if (p == 0) {
      end = pos;
      outputs = k;
    }
  });
  st.stream.pos = end;
  st.out.num_cols = outputs;
  st.out.data.resize(size_t(outputs) * size_t(st.out.num_rows));
}

// Takes `block` through stages i .. limit-1, then into the reduction of
// stage `limit` or back into the grid.  With `read` >= 0 the block is first
// converted from the grid's traces read .. read+block.num_cols-1.
void QueueStream::Flow(size_t i, GprGrid<double>& block, int64_t read) {
  if (failed || block.num_cols == 0) return;
  size_t k = i;
  while (k < limit && TraceWise(stages[k])) ++k;
  const bool write = k == stages.size();
  if (k > i || read >= 0 || write) RunTraceWise(i, k, block, read, write);
  if (failed || write) return;
  if (k == limit) {
    Reduce(stages[k], block);
    return;
  }
  // A window or a stack (a block gives at most one output for each trace
  // put in).
  Stage& st = stages[k];
  ShareRows(st, [&](TraceStreamPos& pos, int64_t r0, int64_t r1) {
    int64_t outputs = 0;
    for (int64_t c = 0; c < block.num_cols; ++c) {
      if (PutTraceStream(st.stream, pos, block[c], st.out[outputs], r0, r1)) ++outputs;
    }
    return outputs;
  });
  Flow(k + 1, st.out);
}

// The trace-wise stages i .. k-1 over the block, as one job over runs of its
// traces: the conversion first (read >= 0), the writing back last (`write`;
// the header rows first, in trace order, since a stacked trace's come from a
// later trace that may be in the same block).  With several parts each run
// of traces is taken through them in a grid of its own and copied back
// unless it is written (where they run per-trace steps: these take whole
// grids).  A step that fails does so on every run of traces:
// the first run's outcome is logged, as one thread would have logged it.
void QueueStream::RunTraceWise(size_t i, size_t k, GprGrid<double>& block, int64_t read, bool write) {
  const int parts = Parts();
  const int64_t n = block.num_cols;
  const size_t rows = size_t(block.num_rows);
  if (write) CopyHeaderRows(written, n, plan, grid);
  bool own = false;  // the runs take grids of their own (the per-trace steps run over whole grids)
  for (size_t j = i; j < k; ++j) own = own || (parts > 1 && stages[j].across == nullptr);
  std::vector<const ProcStep*> failed_step(size_t(parts), nullptr);
  std::vector<StepOutcome> outcome(static_cast<size_t>(parts));
  Share(parts, [&](int p, int) {
    const int64_t c0 = n * p / parts, c1 = n * (p + 1) / parts;
    if (c1 == c0) return;
    GprGrid<double>* g = &block;  // the run's traces are g's c0 .. c1-1 ...
    int64_t g0 = c0;
    if (own) {                    // ... or all of its own grid
      GprGrid<double>& run = runs[size_t(p)];
      run.num_cols = c1 - c0;
      run.num_rows = block.num_rows;
      run.data.resize(size_t(c1 - c0) * rows);
      if (read < 0) std::copy_n(block[c0], run.data.size(), run.data.data());
      g = &run;
      g0 = 0;
    }
    if (read >= 0) ElemsToDoubles(in.datatype, grid.Col(read + c0), (*g)[g0], size_t(c1 - c0) * rows);
    for (size_t j = i; j < k; ++j) {
      const Stage& st = stages[j];
      if (st.across == nullptr) {
        AttribScaling scaling = AttribScaling::kNone;
        for (const ProcStep& step : st.steps) {
          const StepOutcome o = RunStep(in, step, *g, scaling);
          if (o.status > 0) {
            failed_step[size_t(p)] = &step;
            outcome[size_t(p)] = o;
            if (o.examined) return;
          }
        }
      } else {
        ApplyTraceStream(st.stream, *g, g0, g0 + (c1 - c0));
      }
    }
    if (write) BackConvertCols(in.datatype, (*g)[g0], written + c0, c1 - c0, plan, grid);
    else if (g != &block) std::copy_n(g->data.data(), g->data.size(), block[c0]);
  });
  for (int p = 0; p < parts; ++p) {
    if (failed_step[size_t(p)] != nullptr) {
      if (!StepSucceeded(*failed_step[size_t(p)], outcome[size_t(p)])) failed = true;
      break;
    }
  }
  if (write && !failed) written += n;
}

// The first pass of stage `st` over a block: the global removals' sums by
// runs of rows, the equalisation's base trace on one thread.
void QueueStream::Reduce(Stage& st, const GprGrid<double>& block) {
  TraceStream& s = st.stream;
  if (!TraceStreamReducesByRows(s)) {
    if (ReduceTraceStream(s, s.pos, block, 0, s.rows)) reduced = true;
    return;
  }
  TraceStreamPos end;
  Share(pool != nullptr ? pool->Size() : 1, [&](int p, int parts) {
    int64_t r0 = 0, r1 = 0;
    TraceStreamRowRun(s, p, parts, r0, r1);
    TraceStreamPos pos = s.pos;
    ReduceTraceStream(s, pos, block, r0, r1);
    if (p == 0) end = pos;
  });
  s.pos = end;
}

// Stage i's window gives its last outputs, a block at a time.
void QueueStream::Finish(size_t i) {
  Stage& st = stages[i];
  bool more = true;
  while (more && !failed) {
    ShareRows(st, [&](TraceStreamPos& pos, int64_t r0, int64_t r1) {
      int64_t outputs = 0;
      while (outputs < per_block && FinishTraceStream(st.stream, pos, st.out[outputs], r0, r1)) ++outputs;
      return outputs;
    });
    more = st.out.num_cols == per_block;
    Flow(i + 1, st.out);
  }
}

// Streams the stored grid through stages 0 .. stop-1 into stage `stop`'s
// reduction, or (stop: the stage count) back into the grid.  Status as
// ProcessGprData's.
int QueueStream::Pass(size_t stop) {
  limit = stop;
  written = 0;
  reduced = false;
  for (size_t i = 0; i < stop; ++i) RestartTraceStream(stages[i].stream);
  GprGrid<double> block;
  if (!GuardedResize(block.data, uint64_t(per_block) * uint64_t(grid.num_rows))) return kCopyNoMemory;
  block.num_rows = grid.num_rows;
  for (int64_t first = 0; first < grid.num_cols && !failed && !reduced; first += per_block) {
    const int64_t n = std::min(per_block, grid.num_cols - first);
    block.num_cols = n;
    block.data.resize(size_t(n) * size_t(grid.num_rows));
    Flow(0, block, first);
  }
  // The windows give their last outputs, stage after stage.
  for (size_t i = 0; i < stop && !failed && !reduced; ++i) {
    if (stages[i].across != nullptr && TraceStreamLags(stages[i].stream)) Finish(i);
  }
  return failed ? 1 : 0;
}

// Opens each step across traces over the traces it will see.  Status as
// ProcessGprData's.  Measuring, it opens them all whatever fails, logs
// nothing and takes no blocks: what the streams take or asked for is then
// in their records.
int OpenStages(QueueStream& q, std::vector<int64_t>& source, bool measure = false) {
  int64_t traces = q.grid.num_cols;
  for (Stage& st : q.stages) {
    st.out.num_rows = q.grid.num_rows;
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
      for (int64_t c = 0; c < traces; ++c) source[size_t(c)] = source[size_t(c * k)];
      source.resize(size_t(traces));
    }
    if (!measure && TraceStreamLags(st.stream) &&
        !GuardedResize(st.out.data, uint64_t(q.per_block) * uint64_t(q.grid.num_rows)))
      return kCopyNoMemory;
    st.out.num_cols = q.per_block;
  }
  return 0;
}

// The stages of the queue fitted to the current file, over its grid, with
// blocks for `threads` threads; returns `threads`.
int BuildStages(WaveworkInfo& in, QueueStream& q, int threads) {
  q.stages.clear();
  const std::span<const ProcStep> steps(in.file_proc);
  q.grid = GprGridView{in.grid.data(), in.num_cols, in.num_rows, DataElementBytes(in.datatype)};
  // Threads pay where there are per-trace steps or a step across traces
  // that shares its rows among them; a queue of cheap steps across traces
  // runs faster on one thread, its blocks staying in one core's cache.
  bool shared = false;
  for (size_t i = 0; i < steps.size();) {
    size_t end = i;
    while (end < steps.size() && IsPerTraceStep(steps[end].type)) ++end;
    if (end > i) q.stages.emplace_back().steps = steps.subspan(i, end - i);
    shared = shared || end > i;
    if (end < steps.size()) {
      q.stages.emplace_back().across = &steps[end];
      const ProcStep& s = steps[end];
      shared = shared || s.type == SPAT_MED ||
               (s.type == HSMOOTH && 2 * int64_t(TruncatedStepValue(s.param)) + 1 >= kSharedSmoothWidth);
    }
    i = end + 1;
  }
  if (!shared) threads = 1;
  // A block holds a cache-sized run of traces for each thread.
  q.per_block = std::clamp<int64_t>(threads * (kBlockDoubles / std::max<int64_t>(in.num_rows, 1)), 1,
                                    std::max<int64_t>(in.num_cols, 1));
  return threads;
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
      PrintErrorText(ProcessGprDataMsg[1]);
      FrameLog(ProgramFrame(), "%s\n", ProcessGprDataMsg[1]);
      return 1;
    }
  }

  QueueStream q{in};
  int threads = BuildStages(in, q, WorkerThreadsAllowed());
  const int64_t rows = in.num_rows;
  // Blocks for several threads are as many times larger; where memory is
  // short one thread works with the smallest blocks.
  if (threads > 1 && !MemoryAvailableFor(uint64_t(q.per_block) * uint64_t(rows) * sizeof(double) *
                                         uint64_t(q.stages.size() + 1)))
    threads = BuildStages(in, q, 1);

  // source[c]: the input trace whose header rows stacked trace c carries.
  std::vector<int64_t> source(size_t(in.num_cols));
  std::iota(source.begin(), source.end(), int64_t(0));
  // The windows are taken before anything runs; a window that cannot be
  // held leaves the grid as read.
  if (const int status = OpenStages(q, source); status != 0) return status;
  q.plan = MakeBackPlan(in.datatype, rows, in.header_samps, in.first_proc_samp, ScalingOf(in.file_proc), source);

  // The per-trace operators' storage is vouched for once per run rather than
  // once per block (no request of theirs exceeds four traces' worth).
  const int64_t grant_doubles = 4 * int64_t(rows) + 16;
  std::optional<OperatorStorageGrant> grant;
  const bool granted = MemoryAvailableFor(uint64_t(grant_doubles) * 8 * sizeof(double) * uint64_t(threads));
  if (granted) grant.emplace(grant_doubles);

  // Several threads share the work; each run of a block's traces takes a
  // grid of its own.
  std::optional<WorkerPool> pool;
  if (threads > 1) {
    const int parts = kPartsPerThread * threads;
    const uint64_t part = uint64_t(q.per_block / parts + 1) * uint64_t(rows);
    q.runs.resize(size_t(parts));
    for (GprGrid<double>& g : q.runs) {
      if (!GuardedResize(g.data, part)) return kCopyNoMemory;
    }
    pool.emplace(threads, granted ? grant_doubles : 0);
    q.pool = &*pool;
  }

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
  in.grid.resize(size_t(in.num_cols) * size_t(in.num_rows) * size_t(DataElementBytes(in.datatype)));
  return 0;
}

uint64_t ProcessBytesNeeded(WaveworkInfo* InfoPtr) {
  WaveworkInfo& in = *InfoPtr;
  for (const ProcStep& s : in.file_proc) {
    if (FindProcStep(s.type) == nullptr) return 0;
  }
  // (the figures of one thread, whose blocks are the smallest)
  QueueStream q{in};
  const int threads = BuildStages(in, q, 1);
  std::vector<int64_t> source(size_t(std::max(in.num_cols, 0)));
  OpenStages(q, source, true);
  uint64_t doubles = uint64_t(q.per_block) * uint64_t(std::max(in.num_rows, 0));  // the block read
  for (const Stage& st : q.stages) {
    doubles += uint64_t(st.stream.doubles);
    // (a window that could not be taken would lag too)
    if (TraceStreamLags(st.stream) || (st.stream.no_storage && st.stream.w > 0) ||
        (st.across == nullptr && threads > 1))
      doubles += uint64_t(q.per_block) * uint64_t(in.num_rows);
  }
  const uint64_t grid_bytes =
      uint64_t(std::max(in.num_cols, 0)) * uint64_t(std::max(in.num_rows, 0)) * uint64_t(DataElementBytes(in.datatype));
  return grid_bytes + doubles * sizeof(double);
}
