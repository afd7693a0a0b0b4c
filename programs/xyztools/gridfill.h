// GRIDFILL: interpolates surveyed points to new positions.
//
// The command file names an XYZ file (or a four-column XYZP file), the
// independent value (X, Y, Z, the distance travelled along the points, or
// the fourth column P), the method (straight lines or a natural cubic
// spline) and the output positions; the other coordinates are computed at
// those positions and written as a new XYZ file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cmd_frame.h"
#include "cmd_reader.h"
#include "radarfile.h"

// The program as the frame shows it (no log, no batch or debug keyword).
extern const CmdProgram kGridfillProgram;

struct GridfillParams {
  std::string cmd_filename;
  std::string xyz_infilename;   // as given in the command file
  std::string xyz_outfilename;
  int interp_method = 1;  // 1 linear, 2 cubic spline
  int indep_value = 0;    // 1 X, 2 Y, 3 Z, 4 traverse distance, 5 fourth column P
  int num_in = 0;
  std::vector<std::array<double, 4>> in_xyzp;  // X, Y, Z, P (P 0 for an XYZ file)
  std::vector<double> traverse;                // indep_value 4
  double in_start = INVALID_VALUE;
  double in_stop = INVALID_VALUE;
  int num_out = 0;
  // The positions of an out_indep[] list; empty when they are evenly spaced
  // (out_start + i x out_step, made as they are needed, so that no table
  // grows with num_out).
  std::vector<double> out_indep;
  double out_start = INVALID_VALUE;
  double out_stop = INVALID_VALUE;
  double out_step = INVALID_VALUE;
  // Evenly spaced positions whose step was worked out from out_start and
  // out_stop: the last one is out_stop itself.
  bool last_is_stop = false;
  // Work arrays: input abscissae, input ordinates.
  std::vector<double> work_x, work_y;
};

extern const char* const GetParametersMsg[19];
extern const char* const GetXyzpDataMsg[7];
extern const char* const GridFillMsg[2];
extern const char* const LinearInterpMsg[4];

void InitParameters(GridfillParams* params);
int GetParameters(int argc, char** argv, GridfillParams* params);
int GetCmdFileArgs(GridfillParams* params);
// The keywords of its command files, in the order of its table.
std::vector<std::string> GridfillKeywordNames();
// The kinds of their values, in the same order.
std::vector<CmdValueKind> GridfillKeywordKinds();
int GetXyzpData(const char* filename, int* num_sets, std::vector<std::array<double, 4>>* xyzp,
                SideFileFault* fault = nullptr);
void DisplayParameters(GridfillParams* params);
void DeallocParams(GridfillParams* params);
void PrintUsageMsg();

// The position of output `index` (0 .. num_out - 1).
double GridfillPosition(const GridfillParams& params, int index);
// The least number of bytes the output file takes (its shortest lines).
uint64_t GridfillOutputBytesAtLeast(int num_out);

// Receives the output points (X, Y, Z) a block at a time, in order; false
// stops the work.
using GridfillSink = std::function<bool(std::span<const std::array<double, 3>> points)>;
// The other coordinates at the output positions, handed to `sink` as they
// are made; the memory taken does not grow with num_out.  Everything that
// can be checked before the first point is (the sink is then never called).
// 0; 1 when the interpolation fails (statuses index GridFillMsg; a failing
// interpolation routine's message is printed); 2 when the sink stopped it.
int GridFill(GridfillParams* params, const GridfillSink& sink);
// Straight lines between neighbouring points (x[i], y[i]), i < n, evaluated
// at xo[j], j < m, into yo[j].  x must be strictly monotonic, in either
// direction; each output finds its own segment, and outputs beyond the end
// points extend the first or the last segment.  Statuses index
// LinearInterpMsg.
int LinearInterp(int n, int m, const double* x, const double* y, const double* xo, double* yo);

// One line of the output file: X, Y and Z as "%9.3f  %9.3f  %9.3f" and a
// DOS line end, appended to `out`.
void AppendGridfillLine(std::string& out, const std::array<double, 3>& point);
// Interpolates (GridFill) and writes the output file as the points are made
// (the count, then X, Y, Z of each output point, as DOS text) under a
// temporary name, renamed when complete; the file is opened only once the
// checks GridFill makes first have passed.
// 0, 1 when it cannot be opened, 2 when a write or the close failed, 3 when
// the interpolation failed (nothing is left after a failure).
int WriteGridfillOutput(GridfillParams& params);
