// GRIDFILL's parameters: command line, command file, input points, output
// positions, the summary and the usage text.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <span>

#include "cmd_files.h"
#include "gen_io.h"
#include "gridfill.h"

const CmdProgram kGridfillProgram = [] {
  CmdProgram p;
  p.name = "GRIDFILL";
  p.version = "1";
  p.revision_date = "Jun 27 1997";
  p.revision_time = "11:19:54";
  p.esc_prompt_on_new_line = false;
  p.finished_text = "\nGRIDFILL finished.";
  return p;
}();

const char* const GetParametersMsg[19] = {
    "GetParameters(): No errors.",
    "GetParameters() ERROR: Insufficient command line arguments.",
    "GetCmdFileArgs() ERROR: Unable to open input command file.",
    "GetCmdFileArgs() ERROR: Input XYZ file not specified.",
    "GetCmdFileArgs() ERROR: Output XYZ file not specified.",
    "GetParameters() ERROR: Problem getting data from XYZ file.",
    "GetParameters() ERROR: Invalid input independant value.",
    "GetParameters() ERROR: Not able to allocate sufficient temporary storage.",
    "GetParameters() ERROR: num_out equals 0.",
    "GetParameters() ERROR: out_start or out_stop are invalid.",
    "GetParameters() ERROR: out_start or out_step are invalid.",
    "GetParameters() ERROR: out_start or out_stop is outside of input range.",
    "GetParameters() ERROR: Unable to allocate storage for out_xyz[].",
    "GetParameters() ERROR: Unable to allocate storage for out_xyz[][].",
    "GetParameters() ERROR: Output XYZ filename same as input filename.",
    "GetParameters() ERROR: Unable to allocate storage work arrays.",
    "GetParameters() ERROR: Unable to allocate storage for out_indep.",
    "GetParameters() ERROR: Invalid or unrecognized interpolation method.",
    "GetParameters() ERROR: The output XYZ file would not fit on its disk.",
};

const char* const GetXyzpDataMsg[7] = {
    "GetXyzpData() No Errors.",
    "GetXyzpData() Error: Unable to open XYZ file.",
    "GetXyzpData() Error: Problem getting data from XYZ file.",
    "GetXyzpData() Error: Unable to allocate storage for XYZ values.",
    "GetXyzpData() Error: EOF reached or error before all values retreived.",
    "GetXyzpData() Error: Less than two sets in file.",
    "GetXyzpData() Error: A value is no finite number.",
};

namespace {

using Params = GridfillParams;
using K = CmdValueKind;

// Names are kept whole, as given; they are upper-cased for the summary only.
constexpr size_t kWholeName = std::string::npos;

void ReadOutIndep(CmdReader& rd, Params& p, std::string& value) {
  if (p.num_out <= 0) return;
  std::vector<double> positions;
  // A refused list leaves an earlier one in force; a short list is dropped.
  if (ReadCmdRealList(rd, value, p.num_out, positions, FormatText("num_out = %d", p.num_out)) == CmdListRead::kRefused) return;
  p.out_indep = std::move(positions);
}

constexpr CmdKeyword<Params> kKeywords[] = {
    {"xyz_infilename", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdFileName(rd, v, p.xyz_infilename, kWholeName, "xyz_infilename");
     }, K::kString},
    {"xyz_outfilename", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdFileName(rd, v, p.xyz_outfilename, kWholeName, "xyz_outfilename");
     }, K::kString},
    {"interp_method", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdIntInRange(rd, v, p.interp_method, 0, 2, "interp_method");
     }, K::kInt},
    {"indep_value", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdIntInRange(rd, v, p.indep_value, 0, 5, "indep_value");
     }, K::kInt},
    {"num_out", [](CmdReader& rd, Params& p, std::string& v) {
       SetCmdIntAbove(rd, v, p.num_out, 0, "num_out");
     }, K::kInt},
    {"out_start", [](CmdReader& rd, Params& p, std::string& v) { SetCmdRealIf(rd, v, p.out_start, kCmdAnyValue, nullptr); },
     K::kReal},
    {"out_stop", [](CmdReader& rd, Params& p, std::string& v) { SetCmdRealIf(rd, v, p.out_stop, kCmdAnyValue, nullptr); },
     K::kReal},
    {"out_step", [](CmdReader& rd, Params& p, std::string& v) { SetCmdRealIf(rd, v, p.out_step, kCmdAnyValue, nullptr); },
     K::kReal},
    {"out_indep[]", ReadOutIndep, K::kRealList},
};

// Sizes a table of `count` elements after asking whether the memory is
// free; false when it is not.
template <class T>
bool SizeTable(std::vector<T>& table, int64_t count) {
  if (count < 0 || !MemoryAvailableFor(uint64_t(count) * sizeof(T))) return false;
  try {
    table.assign(size_t(count), T{});
  } catch (const std::bad_alloc&) {
    table.clear();
    return false;
  }
  return true;
}

// The column of the input points that holds the independent value
// (X, Y, Z or P); -1 for the traverse distance and invalid choices.
int IndepColumn(int indep_value) {
  switch (indep_value) {
    case 1: case 2: case 3: return indep_value - 1;
    case 5: return 3;
    default: return -1;
  }
}

// Reads the input points; prints the reader's message on a failure.
bool ReadInputPoints(Params& p) {
  int status;
  std::string message;
  SideFileFault fault;
  if (p.indep_value == 5) {
    status = GetXyzpData(p.xyz_infilename.c_str(), &p.num_in, &p.in_xyzp, &fault);
    message = SideFileStatusText(GetXyzpDataMsg, status, p.xyz_infilename, fault);
  } else {
    std::vector<std::array<double, 3>> xyz;
    status = GetXyzData(p.xyz_infilename.c_str(), &p.num_in, &xyz, &fault);
    message = SideFileStatusText(GetXyzDataMsg, status, p.xyz_infilename, fault);
    if (status == 0 && !SizeTable(p.in_xyzp, p.num_in)) status = 3, message = MsgText(GetXyzDataMsg, 3);
    for (size_t i = 0; status == 0 && i < xyz.size(); ++i)
      p.in_xyzp[i] = {xyz[i][0], xyz[i][1], xyz[i][2], 0.0};
  }
  if (status != 0) {
    std::printf("\n%s\n", message.c_str());
    p.num_in = 0;
    p.in_xyzp.clear();
    return false;
  }
  return true;
}

// The output positions: the list, or out_start with out_step or out_stop.
// 0 or the status of GetParameters.
int SetOutputPositions(Params& p) {
  if (p.out_indep.empty()) {
    const bool step_from_ends = p.out_step == INVALID_VALUE;
    if (step_from_ends) {
      if (p.out_start == INVALID_VALUE || p.out_stop == INVALID_VALUE) return 9;
      p.out_step = p.num_out > 1 ? (p.out_stop - p.out_start) / double(p.num_out - 1) : 0.0;
    } else if (p.out_start == INVALID_VALUE) {
      return 10;
    }
    // With the step worked out from both ends, the last output is the
    // given end itself: start + (n-1) x step may round a hair past it and
    // fail the range test on an output range that ends where the input does.
    p.last_is_stop = step_from_ends && p.num_out > 1;
  }
  // The range test is made on the first and the last output position.
  const double first = GridfillPosition(p, 0), last = GridfillPosition(p, p.num_out - 1);
  p.out_start = first;
  p.out_stop = last;
  return 0;
}

}  // namespace

void InitParameters(GridfillParams* params) { *params = GridfillParams{}; }

void DeallocParams(GridfillParams* params) {
  GridfillParams& p = *params;
  p.in_xyzp = {};
  p.traverse = {};
  p.out_indep = {};
  p.work_x = {};
  p.work_y = {};
  p.num_in = 0;
}

double GridfillPosition(const GridfillParams& p, int index) {
  if (!p.out_indep.empty()) return p.out_indep[size_t(index)];
  if (p.last_is_stop && index == p.num_out - 1) return p.out_stop;
  return p.out_start + double(index) * p.out_step;
}

uint64_t GridfillOutputBytesAtLeast(int num_out) {
  // The count line, then lines of three numbers of at least nine
  // characters, two blanks between them and CR LF.
  return uint64_t(std::to_string(num_out).size()) + 2 + uint64_t(std::max(num_out, 0)) * (3 * 9 + 2 * 2 + 2);
}

int GetXyzpData(const char* filename, int* num_sets, std::vector<std::array<double, 4>>* xyzp,
                SideFileFault* fault) {
  return ReadXyzpPoints(filename, num_sets, xyzp, fault);
}

int GetCmdFileArgs(GridfillParams* params) {
  Params& p = *params;
  CmdReader reader;
  reader.frame = &ProgramFrame();
  reader.program = &kGridfillProgram;
  if (!reader.Open(p.cmd_filename)) return 2;
  RunCmdSettings<Params>(reader, std::span<const CmdKeyword<Params>>(kKeywords), p);
  reader.Close();
  // A list read under an earlier count no longer gives the positions.
  if (int(p.out_indep.size()) != p.num_out) p.out_indep.clear();
  if (p.xyz_infilename.empty()) return 3;
  if (p.xyz_outfilename.empty()) return 4;
  return 0;
}

int GetParameters(int argc, char** argv, GridfillParams* params) {
  InitParameters(params);
  Params& p = *params;
  if (argc < 2) {
    PrintUsageMsg();
    return 1;
  }
  p.cmd_filename = argv[1];
  int status = GetCmdFileArgs(params);
  if (status != 0) return status;
  // A refused setting ends the run before any file is read (the caller
  // reports it).
  if (FrameSettingRefused(ProgramFrame())) return 0;
  if (!ReadInputPoints(p)) return 5;
  if (p.interp_method != 1 && p.interp_method != 2) return 17;

  const size_t last = size_t(p.num_in - 1);
  if (p.indep_value == 4) {
    if (!SizeTable(p.traverse, p.num_in)) return 7;
    p.traverse[0] = 0.0;
    for (size_t i = 1; i <= last; ++i) {
      const auto& a = p.in_xyzp[i - 1];
      const auto& b = p.in_xyzp[i];
      const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
      p.traverse[i] = p.traverse[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    p.in_start = p.traverse[0];
    p.in_stop = p.traverse[last];
  } else {
    const int column = IndepColumn(p.indep_value);
    if (column < 0) return 6;
    p.in_start = p.in_xyzp[0][size_t(column)];
    p.in_stop = p.in_xyzp[last][size_t(column)];
  }

  if (p.num_out == 0) return 8;
  status = SetOutputPositions(p);
  if (status != 0) return status;
  // Both end outputs must lie in the input's range, whichever way the input
  // and the outputs run.
  const double lo = std::min(p.in_start, p.in_stop), hi = std::max(p.in_start, p.in_stop);
  auto inside = [&](double v) { return v >= lo && v <= hi; };
  if (!inside(p.out_start) || !inside(p.out_stop)) return 11;

  if (SameFileIgnoringCase(p.xyz_infilename, p.xyz_outfilename) || SameFileIgnoringCase(p.cmd_filename, p.xyz_outfilename))
    return 14;
  // The points are written as they are made, so no memory grows with
  // num_out; a count whose shortest lines would not fit on the disk is
  // refused here, before anything is written.
  const uint64_t need = GridfillOutputBytesAtLeast(p.num_out), free_bytes = FreeDiskBytesFor(p.xyz_outfilename);
  if (need > free_bytes) {
    std::printf("\n%d output points take at least %llu bytes; the disk of %s has %llu free.\n", p.num_out,
                (unsigned long long)need, p.xyz_outfilename.c_str(), (unsigned long long)free_bytes);
    return 18;
  }
  if (!SizeTable(p.work_x, p.num_in) || !SizeTable(p.work_y, p.num_in)) return 15;
  return 0;
}

void PrintUsageMsg() {
  auto padded = [](std::string s) {
    if (s.size() < 79) s.resize(79, ' ');
    return s;
  };
  const std::string blank(79, ' ');
  PrintUsageBox({
      blank,
      UsageRule(),
      padded("   Usage: GRIDFILL cmd_filename"),
      padded("   This program reads XYZ data and calculates, using linear or cubic spline"),
      padded("   interpolation, a new set of dependent values.  The independent value may be"),
      padded("   X, Y, Z, position number or traverse distance."),
      blank,
      padded("   Required command line arguments:"),
      padded("     cmd_filename - name of ASCII command file that follows the \"CMD\" format."),
      blank,
      padded("   Inspect \"GRIDFILL.CMD\" for command file format and valid parameters."),
      blank,
      FormatText("   Version %s - Last Revision Date: %s at %s      ", kGridfillProgram.version,
                 kGridfillProgram.revision_date, kGridfillProgram.revision_time),
      UsageRule(),
  });
}

namespace {

// Waits for a key and gives its first code; the second code of a two-code
// key is read and dropped.
int ReadOneKey() {
  int key = ReadKey();
  if (key == 0 || key == 224) ReadKey();
  return key;
}

}  // namespace

void DisplayParameters(GridfillParams* params) {
  const Params& p = *params;
  ConsoleColour(kColourRed);
  std::printf("\nGRIDFILL v. %s (Latest Program Compile Date = %s at %s):\n", kGridfillProgram.version,
              kGridfillProgram.revision_date, kGridfillProgram.revision_time);
  ConsoleResetColour();
  std::printf("cmd_filename     = %s\n", UpperCopy(p.cmd_filename).c_str());
  std::printf("xyz_infilename   = %s\n", UpperCopy(p.xyz_infilename).c_str());
  std::printf("xyz_outfilename  = %s\n", UpperCopy(p.xyz_outfilename).c_str());
  std::printf("Interpolation method: %s\n", p.interp_method == 2 ? "cubic spline" : "linear");
  static const char* const kIndepNames[] = {"", "X", "Y", "Z", "traverse"};
  if (p.indep_value >= 1 && p.indep_value <= 4)
    std::printf("Independant value: %s\n", kIndepNames[p.indep_value]);
  std::printf("number of input XYZ sets = %d\n", p.num_in);
  std::printf("in_start  = %g  in_stop  = %g\n", p.in_start, p.in_stop);
  std::printf("number of output XYZ sets = %d\n", p.num_out);
  std::printf("out_start = %g  out_stop = %g  out_step = %g\n", p.out_start, p.out_stop, p.out_step);

  std::printf("Press <space bar> to see input XYZ sets and output independant values ...");
  std::fflush(stdout);
  const int key = ReadOneKey();
  std::printf("\r%s\r", std::string(75, ' ').c_str());
  if (key != ' ') return;

  int lines = 10;
  auto before_line = [&lines] {
    if (lines > 22) {
      static const char prompt[] = "Press a key to continue ...";
      std::fputs(prompt, stdout);
      std::fflush(stdout);
      WaitKeyIsEsc();
      EraseConsoleLine(sizeof prompt - 1);
      lines = 0;
    }
    ++lines;
  };
  for (int i = 0; i < p.num_in; ++i) {
    const auto& pt = p.in_xyzp[size_t(i)];
    before_line();
    std::printf("Input XYZ [%d] = %g %g %g", i, pt[0], pt[1], pt[2]);
    if (p.indep_value == 5) std::printf("  %G", pt[3]);
    std::printf("\n");
  }
  for (int i = 0; i < p.num_out; ++i) {
    before_line();
    std::printf("Output independant [%d] = %g\n", i, GridfillPosition(p, i));
  }
  std::fflush(stdout);
}

std::vector<std::string> GridfillKeywordNames() { return CmdKeywordNames<GridfillParams>(kKeywords); }
std::vector<CmdValueKind> GridfillKeywordKinds() { return CmdKeywordKinds<GridfillParams>(kKeywords); }
