// The viewport record's defaults, its release and the run's program-wide
// state.
#include "radscope_info.h"

// A function-local static, built on the first call and shared by every caller until the program
// ends; each call returns the same object.
RadscopeRun& RadscopeRunState() {
  static RadscopeRun run;
  return run;
}

// Assigns a default-built run, so every flag is cleared, page_width goes back to 133 and the first
// record's names are emptied; the object's address stays the same, so references taken earlier
// remain valid.
void ResetRadscopeRun() { RadscopeRunState() = RadscopeRun{}; }

// Replaces the whole record with its member initialisers, including names, captions and pagenum;
// taxis gets its 1.1 title size from TopAxisDefaults.
void InitParameters(InfoStruct* InfoPtr) { *InfoPtr = InfoStruct{}; }

// Assigning empty braces empties each list, and zeroing its count keeps the rule that a count
// equals its list's size; settings, captions and pagenum are left as they were.
void DeallocInfoStruct(InfoStruct* InfoPtr) {
  InfoStruct& r = *InfoPtr;
  r.num_bad = 0;
  r.bad_traces = {};
  r.num_ticks = 0;
  r.tick_tracenum = {};
  r.tick_xyz = {};
  r.num_wiggles = 0;
  r.wiggle_traceval = {};
  r.num_gain_off = 0;
  r.gain_off = {};
  r.num_gain_on = 0;
  r.gain_on = {};
  r.num_layers = 0;
  r.layer_rdp = {};
  r.layer_mode = {};
  r.layer_val = {};
  r.Hvals = {};
  r.Vvals = {};
  r.Zvals = {};
  // Clearing image_allocated with the image matters: GetDataAsImage8 returns 3 while the flag is
  // set, so only after this can the record be read again.
  r.image = GprImage8{};
  r.image_allocated = 0;
  r.num_cols = 0;
  r.num_rows = 0;
}

// Indexed by GetParameters' status, so the order must match its codes: index 22 is
// kGetParametersSameFile and 23 kGetParametersBeyondPage.
const char* const GetParametersMsg[24] = {
    "GetParameters(): No errors.",
    "GetParameters() ERROR: Insufficient command line arguments.",
    "GetCmdFileArgs() ERROR: Unable to open input command file.",
    "GetCmdFileArgs() ERROR: Input file(s) not specified.",
    "GetParameters() ERROR: Problem getting information about input data file.",
    "GetParameters() ERROR: Invalid channel selection for DZT file.",
    "GetParameters() ERROR: No recognizable data/info input files specified.",
    "GetParameters() ERROR: Problem getting data from MRK file.",
    "GetParameters() ERROR: Problem getting data from XYZ file.",
    "GetParameters() ERROR: Number of tick marks not same in MRK and XYZ files.",
    "GetParameters() ERROR: GetCoordRanges() returned an error.",
    "GetParameters() ERROR: Depth correction requested but no model given.",
    "GetParameters() ERROR: Invalid coord_mode specified.",
    "GetParameters() ERROR: Problem getting info from HD file.",
    "GetParameters() ERROR: Not able to allocate sufficient temporary storage.",
    "GetParameters() ERROR: Tick mark trace numbers and XYZ location mot found.",
    "GetParameters() ERROR: Problem getting viewport limits for data.",
    "GetParameters() ERROR: Time section requested but insufficient information.",
    "GetParameters() ERROR: Viewport limits invalid; Check VX2 > VX1 and VY2 > VY1.",
    "GetParameters() ERROR: Problem getting info from SGY file.",
    "GetParameters() ERROR: Max and min values must be given for floating point data.",
    "GetParameters() ERROR: Storage format not recognized.  Must define in CMD file.",
    "GetParameters() ERROR: Output file is the same as an input file.",
    "GetParameters() ERROR: Viewport beyond the page; Check VX2 <= 100 x columns / rows and VY2 <= 100.",
};

// Indexed by GetCoordRanges' status 0..6; 0 is success.
const char* const GetCoordRangesMsg[7] = {
    "GetCoordRanges() No error.",
    "GetCoordRanges() ERROR: Coord_mode must be 2 or 4",
    "GetCoordRanges() ERROR: Tick marks and coordinates needed for rubber-sheeting.",
    "GetCoordRanges() ERROR: Tick marks for rubber-sheeting outside data range.",
    "GetCoordRanges() ERROR: Requested horizontal limits outside of data range.",
    "GetCoordRanges() ERROR: Problem splining data topography.",
    "GetCoordRanges() ERROR: Not able to allocate sufficient temporary storage.",
};

// Indexed by GetDataLimits' status 0..3.
const char* const GetDataLimitsMsg[4] = {
    "GetDataLimits(): No errors.",
    "GetDataLimits() ERROR: Unrecognized layer model mode.",
    "GetDataLimits() ERROR: Unrecognized coordinate system mode.",
    "GetDataLimits() ERROR: horiz_start or horiz_stop == INVALID_VALUE.",
};

// GetDataAsImage8 returns 1 when the size is zero, negative or cannot be allocated, 2 when reading
// fails and 3 when image_allocated is still set.
const char* const GetDataAsImage8Msg[4] = {
    "GetDataAsImage8(): No errors.",
    "GetDataAsImage8() ERROR: Not able to allocate storage for GPR image[][].\n\t\tTry increasing value of skip_traces.",
    "GetDataAsImage8() ERROR: Problem getting data from input file.",
    "GetDataAsImage8() ERROR: image[][] in this struct must be deallocated first.",
};
