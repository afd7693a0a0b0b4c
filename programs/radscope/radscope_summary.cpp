// RADSCOPE's parameter summary of one viewport.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "cmd_frame.h"
#include "radarfile.h"
#include "radscope_info.h"
#include "radscope_params.h"

namespace {

// The names of coordinate modes 1 to 5, in that order; CoordModeName reads entry mode - 1, so a
// mode added here needs the bound there raised as well.
const char* const kCoordModeNames[] = {
    "raw traces (trace number vs. sample time in ns)",
    "geometrically corrected (distance in meters vs. depth in meters)",
    "stationary antenna (trace time in seconds vs. sample time in ns)",
    "horiz. rubbersheeting, no vert. correction (distance vs. sample time in ns)",
    "really raw traces (trace number vs. sample number)",
};

// Any mode outside 1 to 5 (0, a negative value, 6) gets "invalid mode" instead of an index off the
// table; mode 2, for example, reads entry 1, the geometrically corrected line.
const char* CoordModeName(int mode) { return mode >= 1 && mode <= 5 ? kCoordModeNames[mode - 1] : "invalid mode"; }

// Only the three horizontal modes have names; any other value, such as a mode never set, prints as
// "invalid mode".
const char* HorizModeName(int mode) {
  switch (mode) {
    case kHorizX: return "X-coordinates";
    case kHorizY: return "Y-coordinates";
    case kHorizTraverse: return "Traverse distance";
    default: return "invalid mode";
  }
}

// The library's summary-style name for the storage format; a format it has no name for comes back
// null and prints as "unknown", so printf never gets a null %s.
const char* FormatName(int format) {
  const char* name = StorageFormatName(format, GprNameStyle::kSummary);
  return name != nullptr ? name : "unknown";
}

// The same null-to-"unknown" rule as FormatName, for the data element type.
const char* DataTypeName(int type) {
  const char* name = DataElementTypeName(type, GprNameStyle::kSummary);
  return name != nullptr ? name : "unknown";
}

// One summary line; pauses every 23 lines unless in batch mode (the frame's
// paging, with RADSCOPE's page length).
struct Pager {
  // The count of lines printed so far, handed to FramePageLine after each line for the paging; one
  // Pager passed on to AxisLines keeps a single running count across both sections of the summary.
  int lines = 0;
  // Formats through VFormatText, so a line has no fixed length, and adds the newline itself. The
  // format attribute counts the hidden this as argument 1, so fmt is argument 2 and the compiler
  // checks the arguments from 3 on.
  void Line(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = VFormatText(fmt, ap);
    va_end(ap);
    std::printf("%s\n", text.c_str());
    FramePageLine(ProgramFrame(), lines);
  }
};

std::string ValueOrDefault(double x) { return x == INVALID_VALUE ? std::string("default") : FormatText("%g", x); }

// Four pager lines per axis; every limit that may be unset goes through ValueOrDefault so that it
// reads "default" instead of the sentinel number.
void AxisLines(Pager& p, const char* side, const AxisInfo& a) {
  p.Line("%s axis: title = \"%s\"  offset = %g  title size = %g", side, a.title.c_str(), a.title_offset,
         a.title_size);
  p.Line("    min = %s  max = %s  ticks shown = %s  annotated = %s", ValueOrDefault(a.min).c_str(),
         ValueOrDefault(a.max).c_str(), a.tick_show ? "TRUE" : "FALSE", a.tick_ano ? "TRUE" : "FALSE");
  p.Line("    tick start = %s  interval = %s  number = %d  skip = %d  mid skip = %d",
         ValueOrDefault(a.tick_start).c_str(), ValueOrDefault(a.tick_int).c_str(), a.tick_num, a.tick_skip,
         a.tick_mid_skip);
  // The annotation digits print as left.right, so ano_left 3 and ano_right 2 show as "3.2".
  p.Line("    tick abs min = %s  abs max = %s  annotation size = %g  digits = %d.%d",
         ValueOrDefault(a.tick_abs_min).c_str(), ValueOrDefault(a.tick_abs_max).c_str(), a.ano_size, a.ano_left,
         a.ano_right);
}

}  // namespace

// Reads the struct only (const reference): the banner, then one pager line per setting, with
// optional files and features shown only when named or switched on, then an optional second
// section on the axes and overlay lines.
void DisplayParameters(InfoStruct* InfoPtr) {
  const InfoStruct& in = *InfoPtr;
  // The time is taken once, so the hour, minute and date printed all come from the same moment.
  LocalTime t = CurrentLocalTime();
  // The banner is printed straight with printf, outside the pager, so it adds nothing to the page
  // count.
  ConsoleColour(kColourRed);
  std::printf("\nRADSCOPE version %s (run time: %02d:%02d:%02d on %s %d, %d)\n", kRadscopeProgram.version, t.hour,
              t.minute, t.second, MonthName(t.month), t.day, t.year);
  std::printf("%s\n", kRadscopeProgram.credit);
  ConsoleResetColour();
  Pager p;
  p.Line("Command file = %s", in.cmd_filename.c_str());
  if (!in.override_cmd_filename.empty()) p.Line("Override command file = %s", in.override_cmd_filename.c_str());
  p.Line("Data file = %s", in.dat_infilename.c_str());
  if (!in.inf_infilename.empty()) p.Line("HD file = %s", in.inf_infilename.c_str());
  if (!in.mrk_infilename.empty()) p.Line("MRK file = %s", in.mrk_infilename.c_str());
  if (!in.xyz_infilename.empty()) p.Line("XYZ file = %s", in.xyz_infilename.c_str());
  if (!in.lbl_infilename.empty()) p.Line("Label file = %s", in.lbl_infilename.c_str());
  if (!in.next_cmd_filename.empty()) p.Line("Next command file = %s", in.next_cmd_filename.c_str());
  p.Line("Storage format = %s;  data type = %s", FormatName(in.input_format), DataTypeName(in.input_datatype));
  // The channel is stored from zero and shown from one: channel 0 prints as "Channel = 1". It is
  // shown for the two DZT formats only.
  if (in.input_format == DZT || in.input_format == MOD_DZT) p.Line("Channel = %d", in.channel + 1);
  p.Line("Traces %ld to %ld of %ld (skip %ld);  samples %ld to %ld of %ld", in.first_trace, in.last_trace,
         in.total_traces, in.skip_traces, in.first_samp, in.last_samp, in.total_samps);
  p.Line("Time window = %g ns;  ns per sample = %g;  traces per second = %g", in.total_time, in.ns_per_samp,
         in.trace_per_sec);
  p.Line("Image = %ld columns by %ld rows", in.num_cols, in.num_rows);
  p.Line("Coordinate mode %d: %s", in.coord_mode, CoordModeName(in.coord_mode));
  // The horizontal mode and its range are printed only for the two coordinate modes that place
  // traces by distance.
  if (in.coord_mode == kCoordDepth || in.coord_mode == kCoordRubberSheet)
    p.Line("Horizontal mode: %s from %g to %g", HorizModeName(in.horiz_mode), in.horiz_start, in.horiz_stop);
  p.Line("Window: left = %g  right = %g  bottom = %g  top = %g", in.left, in.right, in.bottom, in.top);
  p.Line("Viewport: vx1 = %g  vx2 = %g  vy1 = %g  vy2 = %g", in.vx1, in.vx2, in.vy1, in.vy2);
  p.Line("Grey range = %d  EPC threshold = %d contrast = %d gain = %g sign = %d", in.range, in.epc_threshold,
         in.epc_contrast, in.epc_gain, in.epc_sign);
  p.Line("Background = %d  abs_val = %d  square = %d  inst_amp = %d  inst_pow = %d  envelope = %d",
         in.background, in.abs_val, in.square, in.inst_amp, in.inst_pow, in.envelope);
  p.Line("Stretch = %d%%  local stretch = %g/%g  brightness = %d  negative = %d", in.stretch, in.local_offset,
         in.local_change, in.brightness, in.negative);
  // Each gain list prints as space-separated values after the colon; gain_off {0, 6.5} gives "Gain
  // removed (dB): 0 6.5".
  if (in.change_gain) {
    std::string off, on;
    for (double g : in.gain_off) off += FormatText(" %g", g);
    for (double g : in.gain_on) on += FormatText(" %g", g);
    p.Line("Gain removed (dB):%s", off.c_str());
    p.Line("Gain applied (dB):%s", on.c_str());
  }
  if (in.display_wiggle)
    p.Line("Wiggle traces: colour = %d  fill = %d  width = %g  clip = %g", in.wiggle_color, in.wiggle_fill,
           in.wiggle_width, in.wiggle_clip);
  else
    p.Line("Image display;  %d single wiggles", in.num_wiggles);
  // The whole bad_traces vector is printed, but only when num_bad is positive.
  if (in.num_bad > 0) {
    std::string bad;
    for (long b : in.bad_traces) bad += FormatText(" %ld", b);
    p.Line("Bad traces:%s", bad.c_str());
  }
  // show_markers holds the marker length; zero hides this line.
  if (in.show_markers != 0) p.Line("Markers: length = %d  width = %d", in.show_markers, in.show_marker_width);
  // The page extras chain after the orientation: portrait on the plotter prints "Page: portrait,
  // plotter;".
  p.Line("Page: %s%s%s;  video mode = %d", in.portrait ? "portrait" : "landscape", in.use_11x17 ? ", 11x17" : "",
         in.use_designjet750 ? ", plotter" : "", in.video_mode);
  if (in.save_eps) p.Line("EPS file = %s (%d copies), font %s", in.eps_outfilename.c_str(), in.eps_copies,
                          in.eps_select_font.c_str());
  if (in.save_pcx) p.Line("PCX file = %s", in.pcx_outfilename.c_str());
  if (!in.captions.empty()) p.Line("EPS caption: %zu characters, font size %d", in.captions.size(), in.caption_font_size);
  if (!in.pagenum.empty()) p.Line("EPS page number: %s", in.pagenum.c_str());
  if (in.num_ticks > 0) p.Line("Tick marks: %ld", in.num_ticks);
  // The loop stops at num_layers or at the size of layer_rdp, whichever comes first.
  for (int i = 0; i < in.num_layers && size_t(i) < in.layer_rdp.size(); ++i) {
    // The last layer, and any layer in kLayerInfinite mode, runs to -infinity and its layer_val is
    // not printed; with num_layers 3, layer 3 always shows "-infinity".
    const bool infinite = i == in.num_layers - 1 || in.layer_mode[size_t(i)] == kLayerInfinite;
    if (infinite)
      p.Line("Layer %d: rdp = %g  mode = %d  -infinity", i + 1, in.layer_rdp[size_t(i)], in.layer_mode[size_t(i)]);
    else
      p.Line("Layer %d: rdp = %g  mode = %d  value = %g", i + 1, in.layer_rdp[size_t(i)], in.layer_mode[size_t(i)],
             in.layer_val[size_t(i)]);
  }
  if (in.plot_hyperbola)
    p.Line("Hyperbola: velocity = %g m/ns  depth = %g  radius = %g  location = %g", in.hyp_vel, in.obj_depth,
           in.obj_radius, in.obj_loc);
  // Batch mode skips both the prompt and the axis section, so a batch run never waits here.
  if (!BatchMode()) {
    std::printf("Press <Enter> to see axes/overlay line info or any other key to continue ...");
    std::fflush(stdout);
    const int key = ReadKey();
    // A first code of 0 or 0xE0 starts a two-code key; its second code is read here so that it
    // does not answer the next prompt.
    if (key == 0 || key == 0xE0) ReadKey();
    std::printf("\n");
    // Only Enter opens the second section. Its lines go through the same Pager, so they page on
    // from the count of the first part.
    if (key == KEY_ENTER) {
      p.Line("Title = \"%s\"", in.title.c_str());
      p.Line("Horizontal lines: %s  start = %s  interval = %s  stop = %s  style = %d", in.add_hlines ? "TRUE" : "FALSE",
             ValueOrDefault(in.hline_start).c_str(), ValueOrDefault(in.hline_int).c_str(),
             ValueOrDefault(in.hline_stop).c_str(), in.hline_style);
      p.Line("Vertical lines: %s  start = %s  interval = %s  stop = %s  style = %d", in.add_vlines ? "TRUE" : "FALSE",
             ValueOrDefault(in.vline_start).c_str(), ValueOrDefault(in.vline_int).c_str(),
             ValueOrDefault(in.vline_stop).c_str(), in.vline_style);
      AxisLines(p, "Left", in.laxis);
      AxisLines(p, "Right", in.raxis);
      AxisLines(p, "Top", in.taxis);
      AxisLines(p, "Bottom", in.baxis);
    }
  }
  // The mode note is printed outside the pager and is never paged.
  if (DebugMode())
    std::printf("In TESTing mode.  No graphics\n");
  else if (BatchMode())
    std::printf("In Batch processing mode.\n");
  // Flushes so that the whole summary is shown before the caller goes on.
  std::fflush(stdout);
}
