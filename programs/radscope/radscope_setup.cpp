// RADSCOPE's set-up of one viewport: the steps of GetParameters, the
// screen-mode probe and the checks of the page settings.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cmd_frame.h"
#include "plotkit.h"
#include "radarfile.h"
#include "radscope_axis.h"
#include "radscope_info.h"
#include "radscope_params.h"

namespace {

// The screen modes tried, in order, when the asked-for mode cannot be set.
constexpr int kProbeModes[] = {263, 261, 56, 1024, 8514, 259, 48, 800, 99, 46, 257, 640, 98, 95, 20};

// Horizontal overlay lines (and vertical ones alike): off without an
// interval; the ends not given run across the window in the interval's
// direction.
void CheckOverlayLines(int& add, double& start, double interval, double& stop, double a, double b) {
  if (!add) return;
  if (!Given(interval) || interval == 0.0) {
    add = 0;
    return;
  }
  const double lo = std::min(a, b), hi = std::max(a, b);
  if (!Given(start)) start = interval >= 0.0 ? lo : hi;
  if (!Given(stop)) stop = interval >= 0.0 ? hi : lo;
}

void CheckPlotterPage(InfoStruct& in) {
  if (!in.use_designjet750) return;
  constexpr double kAspect = 1.3333333333333333;
  in.hp_xoff = std::max(in.hp_xoff, 0.0);
  in.hp_yoff = std::max(in.hp_yoff, 0.0);
  if (in.hp_x + in.hp_xoff > 48.0) in.hp_x = 48.0 - in.hp_xoff;
  if (in.hp_y + in.hp_yoff > 36.0) in.hp_y = 36.0 - in.hp_yoff;
  if (in.hp_y != 0.0 && in.hp_x / in.hp_y > kAspect)
    in.hp_x = in.hp_y * kAspect;
  else if (in.hp_y != 0.0 && in.hp_x / in.hp_y < kAspect)
    in.hp_y = in.hp_x / kAspect;
}

void CheckAxis(AxisInfo& a, const char* side) {
  CmdFrame& f = ProgramFrame();
  if (Given(a.max) && Given(a.min) && a.max == a.min) {
    a.max = a.min = INVALID_VALUE;
    FrameLog(f, "INPUT ERROR: %s_max equals %s_min: values reset to default\n", side, side);
  }
  if (a.tick_int == 0.0) {
    a.tick_int = INVALID_VALUE;
    FrameLog(f, "INPUT ERROR: %s_tick_int set to zero: value reset to default\n", side);
  }
  if (Given(a.tick_abs_max) && Given(a.tick_abs_min) && a.tick_abs_max == a.tick_abs_min) {
    a.tick_abs_max = a.tick_abs_min = INVALID_VALUE;
    FrameLog(f, "INPUT ERROR: %s_tick_abs_max equals %s_tick_abs_min: values reset to default\n", side, side);
  }
  if (a.tick_skip < 0) {
    a.tick_skip = 0;
    FrameLog(f, "INPUT ERROR: %s_tick_skip less than zero: value reset to default\n", side);
  }
}

// True when `out` names the same file as one of the viewport's inputs.
bool OutputIsInput(const std::string& out, const std::vector<const std::string*>& inputs) {
  if (out.empty()) return false;
  for (const std::string* in : inputs)
    if (!in->empty() && SameFileIgnoringCase(out, *in)) return true;
  return false;
}

// The file the command-file reader opens for `name` ("view" may be
// "view.cmd"); `name` itself when no form of it opens.
std::string CmdFileAsOpened(const std::string& name) {
  if (name.empty()) return name;
  std::string tried = name;
  FileHandle file{OpenCmdFile(tried)};
  return file.fp != nullptr ? tried : name;
}

// The run's EPS and PCX names must differ from each other, from every file
// the viewport reads, the command files (its own, the override file and the
// next one of the chain) as the reader opens them, and from the open log.
bool OutputsClash(const InfoStruct& in, const std::string& eps, const std::string& pcx) {
  const std::string own = CmdFileAsOpened(in.cmd_filename);
  const std::string override_file = CmdFileAsOpened(in.override_cmd_filename);
  const std::string next = CmdFileAsOpened(in.next_cmd_filename);
  const CmdFrame& f = ProgramFrame();
  const std::string log = f.log.IsOpen() ? f.log_name : std::string();
  const std::vector<const std::string*> inputs = {&in.dat_infilename, &in.inf_infilename, &in.mrk_infilename,
                                                  &in.xyz_infilename, &in.lbl_infilename, &own,
                                                  &override_file, &next, &log};
  if (!eps.empty() && !pcx.empty() && SameFileIgnoringCase(eps, pcx)) return true;
  return OutputIsInput(eps, inputs) || OutputIsInput(pcx, inputs);
}

}  // namespace

int ProbeVideoMode(int asked, double* page_width) {
  auto try_list = [] {
    int mode = 0;
    for (int m : kProbeModes) {
      mode = init_graphics(m, "CRT");
      if (mode >= 20) break;
    }
    return mode;
  };
  int mode = 0;
  if (asked < 20) {
    mode = try_list();
  } else {
    mode = init_graphics(asked, "CRT");
    if (mode != asked || pk_max_color != 255) mode = try_list();
  }
  if (page_width != nullptr && pk_max_y > 0) *page_width = 100.0 * (pk_max_x + 1) / (pk_max_y + 1);
  close_graphics();
  return mode;
}

void CheckPresentation(InfoStruct* InfoPtr) {
  InfoStruct& in = *InfoPtr;
  CheckOverlayLines(in.add_hlines, in.hline_start, in.hline_int, in.hline_stop, in.bottom, in.top);
  CheckOverlayLines(in.add_vlines, in.vline_start, in.vline_int, in.vline_stop, in.left, in.right);
  CheckPlotterPage(in);
  CheckAxis(in.laxis, "laxis");
  CheckAxis(in.raxis, "raxis");
  CheckAxis(in.baxis, "baxis");
  CheckAxis(in.taxis, "taxis");
  // A label file is read line by line while the page is drawn: a device or a
  // file beyond the command-file bound is not read at all.
  if (!in.lbl_infilename.empty() && PathExists(in.lbl_infilename)) {
    SideFileFault fault;
    if (const char* refusal = CmdFileRefusal(in.lbl_infilename)) {
      FrameReport(ProgramFrame(), "INPUT ERROR: label file %s is not read: %s.\n", in.lbl_infilename.c_str(), refusal);
      in.lbl_infilename.clear();
    } else if (!CheckLabelFile(in.lbl_infilename.c_str(), &fault)) {
      // A number that is no number of its kind: the file is not read, as
      // one that cannot be, and the word is named where it stands.
      FrameReport(ProgramFrame(), "%s\nINPUT ERROR: label file %s is not read.\n",
                  SideFileFaultText(in.lbl_infilename, fault).c_str(), in.lbl_infilename.c_str());
      in.lbl_infilename.clear();
    }
  }

  const RadscopeRun& run = RadscopeRunState();
  if (in.wiggle_color == -1) {
    // The first viewport decides the run's outputs.
    const bool paper = run.first_done ? (run.save_eps || run.save_pcx) : (in.save_eps || in.save_pcx);
    in.wiggle_color = paper ? 0 : 255;
  }
  if (in.num_wiggles > 0 && in.wiggle_traceval.empty()) in.num_wiggles = 0;
  if (in.num_wiggles > 0 && !in.Hvals.empty()) {
    const double a = in.Hvals.front(), b = in.Hvals.back();
    const double lo = std::min(a, b), hi = std::max(a, b);
    std::erase_if(in.wiggle_traceval, [&](const std::array<double, 2>& w) { return w[0] < lo || w[0] > hi; });
    in.num_wiggles = int(in.wiggle_traceval.size());
  }
  if (in.num_gain_off > 1 && in.gain_off.empty()) in.num_gain_off = 0;
  if (in.num_gain_on > 1 && in.gain_on.empty()) in.num_gain_on = 0;
  if (in.hyp_vel < 0.01 || in.hyp_vel > 0.3) in.plot_hyperbola = 0;
  if (in.obj_radius < 0.001) in.obj_radius = 0.001;
}

int GetParameters(int argc, char** argv, InfoStruct* InfoPtr) {
  if (argc < 2 || argv == nullptr || argv[1] == nullptr) {
    PrintUsageMsg();
    return 1;
  }
  InfoStruct& in = *InfoPtr;
  RadscopeRun& run = RadscopeRunState();
  InitParameters(InfoPtr);

  in.cmd_filename = argv[1];
  int status = GetCmdFileArgs(InfoPtr);
  if (status != 0) return status;
  if (argc > 2 && argv[2] != nullptr) {
    in.cmd_filename = argv[2];
    in.override_cmd_filename = argv[2];
    status = GetCmdFileArgs(InfoPtr);
    if (status == 2) return 2;
    in.cmd_filename = argv[1];
  }
  // A refused setting ends the run before any file is read (the caller
  // reports it).
  if (FrameSettingRefused(ProgramFrame())) return 0;

  if (!run.video_probed) {
    if (DebugMode()) {
      std::printf("Getparameters() Debug: Press a key to clear screen to get mode ...");
      DebugPause();
    }
    run.probed_mode = ProbeVideoMode(in.video_mode, &run.page_width);
    run.video_probed = true;
  }
  in.video_mode = run.probed_mode;

  const std::string& eps = run.first_done ? run.eps_outfilename : in.eps_outfilename;
  const std::string& pcx = run.first_done ? run.pcx_outfilename : in.pcx_outfilename;
  if (OutputsClash(in, eps, pcx)) return kGetParametersSameFile;

  if ((status = DescribeInput(InfoPtr)) != 0) return status;
  if ((in.input_datatype == ELEM_F32 || in.input_datatype == ELEM_F64) && in.max_data_val <= in.min_data_val)
    return 20;
  if ((status = GetTicksAndCoordinates(InfoPtr)) != 0) return status;

  // The viewport: the page orientation of the run caps it first.
  const int portrait = run.first_done ? run.portrait : in.portrait;
  if (portrait && in.vx2 > 75.0) in.vx2 = 75.0;
  const double page_width = portrait ? 75.0 : run.page_width;
  if (in.vx2 <= in.vx1 || in.vy2 <= in.vy1) {
    DeallocInfoStruct(InfoPtr);
    return 18;
  }
  // Up to the page's exact width: 100 x 1024 / 768 is 133.33..., and a
  // viewport to 133.3 lies on the page.
  if (in.vx2 > page_width || in.vy2 > 100.0) {
    DeallocInfoStruct(InfoPtr);
    return kGetParametersBeyondPage;
  }
  in.local_stretch = in.local_offset != 0.0 && in.local_change != 0.0 ? 1 : 0;

  status = GetDataLimits(InfoPtr);
  if (status > 0) {
    ReportText(GetDataLimitsMsg[status]);
    DeallocInfoStruct(InfoPtr);
    return 16;
  }
  // A window without width or height shows nothing.
  if (in.left == in.right || in.bottom == in.top) {
    DeallocInfoStruct(InfoPtr);
    return 16;
  }
  CheckPresentation(InfoPtr);
  return 0;
}
