// Reading WAVEWORK's current input file into its grid, and fitting the
// processing queue to that file.
#pragma once

#include <cstdint>

#include "wavework_params.h"

// Command 1 frees the grid; any other command reads the current input file
// (dat_infilename[file_index]; a DT1 file's header comes from hd_infilename)
// into InfoPtr->grid with its trace-header words first in every trace, sets
// the file's facts in the record and fits the queue to the file
// (InfoPtr->file_proc).  Big-endian SEG-Y traces are put in little-endian
// order, each header field by its width and each sample by its size.
// Status 0..15 (GetGprDataAsGridMsg); after a failure no grid is held.
int GetGprDataAsGrid(int command, WaveworkInfo* InfoPtr);
extern const char* const GetGprDataAsGridMsg[16];
// The status of a grid that does not fit in memory (the caller gives advice).
constexpr int kGridNoMemory = 14;

// Builds InfoPtr->file_proc from the queue for the current file's facts
// (num_cols, total_samps, ns_per_samp), each step fitted to the grid as it
// will be when the step runs, that is after the stacking steps before it.
//   TRACE_EQUALIZE  -2: the middle trace; -3 and any trace past the end:
//                   the last; below -3: the first
//   HSMOOTH         at most traces / 2 - 1
//   VSMOOTH         at most total_samps / 2 - 1
//   FFT_FILTER      cutoffs inside lowest .. Nyquist (both when reversed)
//   WIND_REM/DIFF   a window as wide as the grid or wider becomes the
//                   global removal (GLOB_REM/GLOB_DIFF)
//   SAMP_SLIDE      within 1 - total_samps .. total_samps - 1
//   RG_OFF/RG_ON    a count of 1, below 0 or without its values becomes 0
void FitQueueToFile(WaveworkInfo* InfoPtr);

// Traces left by a stacking step of `stack` traces per group over `traces`.
int64_t TracesAfterStack(int64_t traces, int64_t stack);
