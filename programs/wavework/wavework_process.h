// WAVEWORK's processing pipeline: the current file's grid in doubles, the
// queued operators over it, and the result back in the storage type.
#pragma once

#include <cstdint>
#include <vector>

#include "grid.h"
#include "wavework_params.h"
#include "wavework_steps.h"

// Runs the queue fitted to the current file (InfoPtr->file_proc, set by
// GetGprDataAsGrid) over the grid as read and stores the result back into
// InfoPtr->grid.  The grid is streamed through the queue in cache-sized
// blocks of traces in doubles, the conversions fused with the steps: the
// per-trace steps (IsPerTraceStep) run over each block, each step across
// traces holds only its window of traces, and the global removals and the
// equalisation take a first pass of their own for the value they need of
// every trace (or of the base trace).  The work is shared among up to
// WorkerThreadsAllowed() threads (one where memory is short, or for a queue
// of cheap windows alone): the links of the queue between the steps across
// traces then form a pipeline, each working on another block at once, and
// each link's work is cut into a fixed number of parts for the thread
// count: the conversions and the per-trace steps into runs of each block's
// traces, the wide windows and the global removals' sums into runs of rows.
// The values are bit for bit those of running each step over a whole copy
// of the grid in doubles, whatever the thread count.  A stacking step
// reduces InfoPtr->num_cols (InfoPtr->traces_stacked: the input traces in
// each trace of the result).  Trace-header rows and DZT tick-mark rows
// are written back as they were (after stacking: those of the trace the
// stacked trace took them from).  Every window is taken and every step's
// arguments checked before any trace is written, so a refused step or a
// window that cannot be held (status 2) leaves the grid as read.  A queue
// holding a code that is not a step (FindProcStep) is refused before
// anything runs (status 1).
// Status 0..2 (ProcessGprDataMsg).
int ProcessGprData(WaveworkInfo* InfoPtr);
extern const char* const ProcessGprDataMsg[3];
// The status of doubles that do not fit in memory (a window of traces too
// wide to be held).
constexpr int kCopyNoMemory = 2;

// The bytes a run of the current file's fitted queue needs: the grid as
// read, the block of traces in doubles, and each step across traces' window
// and block of outputs.
uint64_t ProcessBytesNeeded(WaveworkInfo* InfoPtr);

// Tests: blocks of `doubles` doubles (at least one trace) whatever the
// thread count, so that small grids flow through many blocks; 0 restores
// the sizes of a run.
void SetBlockDoublesForTest(int64_t doubles);

// True for a step whose result for a trace depends on that trace only (its
// record says so); false for the steps across traces and for a code that is
// not a step.
bool IsPerTraceStep(int type);

// The stored value that is zero amplitude: 128, 32768, 2048, 2^31 or 2^23
// for the unsigned types, 0 for the others.
double MidValue(int datatype);

// Every element of `grid` (of `datatype`) as a double less the mid value.
// `work` must have the grid's shape.
void GridToDoubles(const GprGridView& grid, int datatype, GprGrid<double>& work);

// Writes `work` back into `grid` (same columns and rows, `datatype`).  Rows
// below `header_samps` are copied byte for byte from column
// header_source[col] of `grid` itself (header_source[col] >= col, so the
// copy runs forward in place); the next `tick_rows` rows take their value
// plus the mid value; the processed rows are scaled, a NaN taken as zero
// amplitude, clamped to the type's range and truncated toward zero (type 4:
// the nearest 32-bit float).
void DoublesToGrid(const GprGrid<double>& work, int datatype, int header_samps, int tick_rows,
                   AttribScaling scaling, const std::vector<int64_t>& header_source, const GprGridView& grid);
