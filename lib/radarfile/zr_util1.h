// zr_util1: numeric routines and the console and DOS utilities.
#pragma once

#include <string>
#include <vector>

#include "platform.h"

// ---------------------------------------------------------------- console and DOS utilities
// The debug switch (gpr_debug), the colour test (AnsiDriverPresent), tones
// (Sound) and TrimStr are the operating-system layer's: platform.h, included
// above, declares them.
// Creates every missing level of a directory path; on success the caller's
// path ends with a separator.  Returns 0 when a level was created, -1 when
// all existed, 1..7 for the failures of CreateDirMsg.
int CreateDir(std::string& path);

extern const char* const CreateDirMsg[8];

// ---------------------------------------------------------------- FFT, band-pass, attributes
// Transform convention of every routine below: the forward transform is
// H(k) = sum x(j) exp(+2 pi i j k / N) without scaling; the inverse uses the
// negative exponent and divides by N (the number of complex points), so a
// forward transform followed by an inverse one returns the input.  Lengths
// are powers of two; the routines work in place, return nothing and end the
// program through an assertion on bad arguments.

// Complex FFT of `nn` values stored as 2*nn doubles (re, im interleaved).
// isign 1: forward; -1: inverse (scaled by 1/nn).
void ComplexFft(double* data, int nn, int isign);
// Real FFT of `n` doubles through a complex transform of n/2 points.
// Forward (isign 1) packs the spectrum: data[0] = bin 0, data[1] = bin n/2
// (both real), data[2k], data[2k+1] = re, im of bin k for k = 1 .. n/2-1.
// Any other isign is the inverse: packed spectrum back to the trace.
void RealFft(double* data, int n, int isign);
// Band-pass of a trace in the frequency domain: bins below `low_bin` and
// above `high_bin` are removed behind raised-cosine edges `taper` bins wide
// (taper <= 0 means 8; an odd taper is raised by one).  A low bin of 0 (or
// one too close to n/2) leaves the low end open; the same for the high bin.
void FftBandPass(int data_length, int taper, int low_bin, int high_bin, double* data);
// Trace band-pass: removes the mean, optionally tapers 12 samples at each
// end (fewer on traces shorter than 24, so no sample is touched twice),
// band-passes with an 8-bin taper and restores the mean.
void FftFilterTrace(int trace_length, int taper_ends, int low_bin, int high_bin, double* dscan);
// Replaces a trace by its instantaneous amplitude (mode 1) or power (any
// other non-zero mode) through a Hilbert transform; mode 0 and lengths that
// are not powers of two leave the trace untouched.  The mean is removed and
// not restored; taper_ends tapers 12 samples at each end (ignored when
// length < 24).  cscan is the caller's work array of 2*length doubles.
void InstAttribTrace(int length, int taper_ends, int mode, double* dscan, double* cscan);

// ---------------------------------------------------------------- splines and line fit
// Natural cubic spline through (x[i], y[i]), i < n, evaluated at xi[j], j < m,
// into yi[j].  x and xi must be strictly monotonic (either direction; the
// caller's order is restored on return).  Spline requires every xi inside
// [x first, x last]; Spline2 skips the ones outside and leaves their yi.
// Statuses index SplineMsg / Spline2Msg.
int Spline(int n, int m, double* x, double* y, double* xi, double* yi);
int Spline2(int n, int m, double* x, double* y, double* xi, double* yi);
// The work vectors of an envelope through a trace's peaks (knots and the
// positions to evaluate), kept by a caller that wraps many traces so that
// nothing is allocated per trace once they have grown.
struct EnvelopeScratch {
  std::vector<double> kx, ky, xi;
};
// The envelope's knots into scratch.kx/ky: the first sample, every peak (the
// last sample of a rise before a fall) and the last sample.  n >= 1.
void PeakKnots(long n, const double* trace, EnvelopeScratch& scratch);
// Weighted least-squares fit of y = a + b*x.  weight_mode 0: equal weights,
// > 0: 1/sig[i]^2, < 0: 1/|y[i]| (1 when y[i] is 0).  Gives the parameters,
// their standard deviations and the correlation coefficient r; points of
// equal y give their level line (b = 0) and r = 0.  Statuses index
// LinFitMsg; status 3 reports input that has no fit (all x equal, or a zero
// sigma in weight mode 1).
int LinFit(int n, int weight_mode, double* x, double* y, double* sig, double* a, double* siga,
           double* b, double* sigb, double* r);

extern const char* const SplineMsg[6];
extern const char* const Spline2Msg[5];
extern const char* const LinFitMsg[4];
