// RADSCOPE's image enhancement: operators that change a viewport's 8-bit
// image in place (128 is zero amplitude, 0 the most negative, 255 the most
// positive), and the chain that applies them with the colour table of
// gpr_ifx.h before a viewport is drawn.
#pragma once

#include <array>

#include "grid.h"
#include "radscope_info.h"

// Size of an amplitude-to-colour table.
constexpr int kColourTableSize = 256;
using ColourTable = std::array<int, kColourTableSize>;

// Removes the gain of `gain_off` and applies that of `gain_on` (dB
// breakpoints spread evenly over the rows).  0..4 (ChangeRangeGain8uMsg).
int ChangeRangeGain8u(long num_cols, long num_rows, int num_gain_off, const double* gain_off, int num_gain_on,
                      const double* gain_on, GprImage8* image);
extern const char* const ChangeRangeGain8uMsg[5];

// Subtracts from every row its mean deviation from 128.
void BackgroundRemoval8u(long num_cols, long num_rows, GprImage8* image);
// v -> 2 |v - 128|.
void AbsValImage8u(long num_cols, long num_rows, GprImage8* image);
// v -> (v - 128)^2 / 64.
void SquareImage8u(long num_cols, long num_rows, GprImage8* image);

// Instantaneous amplitude or power of every column (optionally wrapped by
// its envelope).  0 or 1 (no memory).
int InstAmpImage8u(long num_cols, long num_rows, int envelope, GprImage8* image);
extern const char* const InstAmpImage8uMsg[2];
int InstPowImage8u(long num_cols, long num_rows, int envelope, GprImage8* image);
extern const char* const InstPowImage8uMsg[2];

// Stretches the grey levels around the histogram's peak.  0..2.
int HistStretchImage8u(long num_cols, long num_rows, int percent, GprImage8* image);
extern const char* const HistStretchImage8uMsg[3];

// Upper envelope of a trace: natural spline through its first sample, its
// local maxima and its last sample.  0, a Spline status, or 101 (no memory).
int EnvelopeTrace(long n, const double* trace, double* envelope);

// The enhancement chain of one viewport: builds `table` from the record's
// grey-scale settings, changes the record's image by its operators
// (gain, background, absolute value, square, instantaneous amplitude or
// power, histogram stretch) and finishes the table (local stretch,
// brightness, negative).  Failures of an operator are logged and the chain
// goes on.  Called by the drawing routines before the image is drawn.
void EnhanceViewportImage(InfoStruct* InfoPtr, ColourTable& table);
