// WAVEWORK's processing steps: one record per step code, holding all the
// program knows of the step (its log name, the keyword that queues it,
// whether it works trace by trace, how it is fitted to a file, how it runs,
// its summary line and its history line).  A code without a record is not
// a step: it is not fitted, described or run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gpr_dfx.h"
#include "grid.h"
#include "wavework_params.h"

// How processed samples are scaled on their way back: as they are (the mid
// value added back), or as instantaneous amplitude or power, whose values
// are spread over the storage type's range.
enum class AttribScaling { kNone, kAmplitude, kPower };

// The outcome of running one step: its status and the operator's message table.
struct StepOutcome {
  int status = 0;
  std::span<const char* const> msgs;
  bool examined = true;  // false: a failure is logged but the run goes on
};
// The operator's text of the outcome's status ("" outside its table).
const char* OutcomeText(const StepOutcome& o);

struct ProcStepRecord {
  int code = 0;
  const char* tag = "";      // the step's name in log lines ("FFT_FILTER")
  const char* keyword = "";  // the keyword that queues it
  // True when the result for a trace depends on that trace only (band-pass,
  // range gains, smoothing and median along the trace, sample slide,
  // amplitude adjustment and scaling, instantaneous attributes); false for
  // the steps across traces.
  bool per_trace = false;
  // Fits the queued values to a grid of `traces` traces of `total_samps`
  // samples `ns_per_samp` apart; nullptr: the step runs as queued.
  void (*fit)(ProcStep& s, int64_t traces, int total_samps, double ns_per_samp) = nullptr;
  // Runs the step over a grid in doubles (`scaling` is set by the attribute steps).
  StepOutcome (*run)(const WaveworkInfo& in, const ProcStep& s, GprGrid<double>& g,
                     AttribScaling& scaling) = nullptr;
  // Prints the step's summary line(s) for DisplayParameters; `lines` counts
  // the lines printed before the last one (the caller counts that one).
  void (*show)(const WaveworkInfo& in, double value, const std::vector<double>& array, int& lines) = nullptr;
  // The step's line of the processing history.
  std::string (*history)(double value, const std::vector<double>& array) = nullptr;
  // A step across traces: opens its stream over `traces` traces of `rows`
  // elements (the stream's kind stays kNone where the step does not run).
  StepOutcome (*open)(const WaveworkInfo& in, const ProcStep& s, int64_t traces, int64_t rows,
                      TraceStream& stream) = nullptr;
};

// The record of a step code, or nullptr when the code is not a step.
const ProcStepRecord* FindProcStep(int code);

// A step's value as the operators take it: truncated toward zero (NaN: 0).
int TruncatedStepValue(double v);
