// RADSCOPE's page pixel array and the drawing of one viewport into it: the
// data as an image of coloured pixels (with gap filling, column blending,
// tick-mark bars and a layered depth conversion), as wiggle traces, single
// wiggles over an image, and a diffraction hyperbola.
//
// The page array is PLOTKIT's array device: vrows rows of vcols colour
// bytes, row 0 the top of the page.  It is opened once per run and stays
// open until the page is written.  Every drawing stays inside the array.
#pragma once

#include "radscope_info.h"

// A coordinate truncated to an int.  Values far off the page (a window far
// from the data, a page setting of 1e12) stay far off at +-1e9; NaN goes
// to -1e9.
inline int ClampToInt(double v) {
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return int(v);
}

// Opens the page array: learns the size of screen `video_mode`, narrows it
// to 0.75 × the height for a portrait page, allocates the rows (white when
// `array_flag` is 1, else black) and opens the array device (not in debug
// mode).  0, or 1 when the rows cannot be allocated (nothing is then open).
int InitGraphicsARRAY(int array_flag, int video_mode, int portrait, int* vcols, int* vrows);
// Closes the device and frees the page array.
void TerminateGraphicsARRAY(int vrows);
// Allocates a page array of `cols` × `rows` filled with `background` and
// opens the array device on it (not in debug mode), with a page of
// page_cols × page_rows pixels for its scale (0: the array's size).  The
// step of InitGraphicsARRAY after the screen size is known.  False when it
// cannot be allocated.
bool OpenPageArray(int cols, int rows, int background, int page_cols = 0, int page_rows = 0);
// The page array's size and background (0 × 0 when none is open).
int PageArrayCols();
int PageArrayRows();
int PageBackground();
// Pixels of the page per page unit as PLOTKIT draws frames, axes and text
// (a hundredth of the shorter side of the screen the page was sized on).
double PagePixelsPerUnit();

// Fits a depth-mode viewport to true scale times `vert_exag`, shrinking it
// about its centre.  0..2 (SetDataViewportMsg); the limits change only on 0.
int SetDataViewport(int vcols, int vrows, double vert_exag, double left, double right, double bottom, double top,
                    double* vx1, double* vx2, double* vy1, double* vy2);
extern const char* const SetDataViewportMsg[3];

// The pixel rectangle of a viewport and the pixels per window unit.
struct ViewportPixels {
  int px1 = 0, px2 = 0, py1 = 0, py2 = 0;  // as the viewport maps (may lie off the page)
  double kx = 0, ky = 0;
};
ViewportPixels ViewportPixelRect(int vcols, int vrows, double vx1, double vx2, double vy1, double vy2,
                                 double left, double right, double bottom, double top);

// The viewport's data as an image into the page array.  0..4 (DisplayImage8Msg).
int DisplayImage8(int vcols, int vrows, InfoStruct* InfoPtr);
extern const char* const DisplayImage8Msg[5];
// The viewport's data as wiggle traces.  0..4 (DisplayWiggle8Msg).
int DisplayWiggle8(int vrows, InfoStruct* InfoPtr);
extern const char* const DisplayWiggle8Msg[5];
// Single wiggles over the image DisplayImage8 drew.  0..3 (PlotSelectWiggles8Msg).
int PlotSelectWiggles8(int vrows, InfoStruct* InfoPtr);
extern const char* const PlotSelectWiggles8Msg[5];
// The travel-time curve of a buried cylinder (coordinate mode 4 only).  0..1.
int PlotHyperbola8(InfoStruct* InfoPtr);
extern const char* const PlotHyperbola8Msg[2];

// Hatch lines the wiggle fills have drawn since the program started.
long HatchLinesDrawn();

// Points of the hyperbola's curve.
constexpr int kHyperbolaPoints = 101;
// Two-way travel time at profile position x for the record's object.
double HyperbolaTime(const InfoStruct& info, double x);
