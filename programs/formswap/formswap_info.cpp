// Describing FORMSWAP's input files.
#include "formswap_info.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "dzt_io.h"
#include "gpr_format.h"
#include "numconv.h"
#include "sgy_io.h"
#include "text_scan.h"
#include "ss_io.h"
#include "zr_util1.h"

// Indexed by the status GetInfo returns, so each entry's position is its code: 15 and 16 are the
// MRK and XYZ read failures, 17 their count mismatch, 18 a refused SEG-Y format code and 20 an
// input whose storage format was not found.
const char* const GetInfoMsg[21] = {
    "GetInfo(): No errors.",
    "GetInfo() Error: Attemp made to de-allocate storage before allocating.",
    "GetInfo() Error: Attemp made to re-allocate storage.  De-allocate first.",
    "GetInfo() Error: No recognized data/info input files specified.",
    "GetInfo() Error: Problem de-allocating storage.",
    "GetInfo() Error: Problem getting information about input data file.",
    "GetInfo() Error: Not able to allocate sufficient temporary storage.",
    "GetInfo() Error: Problem getting data from input file.",
    "GetInfo() Error: Invalid channel selection for DZT file.",
    "GetInfo() Error: Invalid type for input data.",
    "GetInfo() Error: Less than one trace in file.",
    "GetInfo() Error: Less than two samples per trace.",
    "GetInfo() Error: Less than one byte per sample.",
    "GetInfo() Error: Less than 0 or 0 ns per sample.",
    "GetInfo() Error: Input Data type not recognized.",
    "GetInfo() Error: Problem getting data from input MRK file.",
    "GetInfo() Error: Problem getting data from input XYZ file.",
    "GetInfo() Error: Number of records in MRK and XYZ disagree.",
    "GetInfo() Error: SEG-Y data type (format) not recognized.",
    "GetInfo() Error: Output Data type not recognized.",
    "GetInfo() Error: Unable to determine input file storage format.",
};

void LoadCmdValues(const FormswapParams& params, const FormswapFileNames& names, FormswapInfo* InfoPtr) {
  FormswapInfo& r = *InfoPtr;
  GprFileInfo& g = r.info;
  const FormswapCmdValues& v = params.values;
  // The record is reset before the command values go in, so a field this function does not set
  // keeps its initial value rather than one from an earlier input.
  InitGprFileInfo(&g);
  r.allocated = 0;
  r.segy_byte_order = 0;
  r.segy_interval_ps = 0;
  // -1 stands until a DZT description states where its scans begin.
  r.data_offset = -1;
  r.num_mrk_ticks = 0;
  r.short_input.clear();
  r.too_long_name.clear();
  r.cmd_proc_hist = v.has_proc_hist ? v.proc_hist : std::string();
  g.cmd_filename = params.cmd_filename;
  g.dat_infilename = names.dat_infilename;
  g.inf_infilename = names.inf_infilename;
  g.mrk_filename = names.mrk_filename;
  g.xyz_filename = names.xyz_filename;
  g.out_filenames[0] = names.dzt_outfilename;
  g.out_filenames[1] = names.dt1_outfilename;
  g.out_filenames[2] = names.hd_outfilename;
  g.out_filenames[3] = names.sgy_outfilename;
  g.input_format = v.input_format;
  g.channel = v.channel;
  g.input_datatype = v.input_datatype;
  g.file_header_bytes = v.file_header_bytes;
  g.trace_header_bytes = v.trace_header_bytes;
  g.in_samps_per_trace = v.in_samps_per_trace;
  g.in_time_window = v.in_time_window;
  g.output_datatype = v.output_datatype;
  g.timezero_sample = v.timezero_sample;
  g.traces_per_sec = v.traces_per_sec;
  g.number_of_stacks = v.number_of_stacks;
  g.nominal_frequency = v.nominal_frequency;
  g.pulser_voltage = v.pulser_voltage;
  g.antenna_separation = v.antenna_separation;
  // An empty command name leaves the name as InitGprFileInfo set it.
  if (!v.antenna_name.empty()) g.antenna_name = v.antenna_name;
  g.traces_per_meter = v.traces_per_meter;
  g.meters_per_mark = v.meters_per_mark;
  g.starting_position = v.starting_position;
  g.final_position = v.final_position;
  g.position_step_size = v.position_step_size;
  g.position_units = v.position_units;
  g.time_date_created = v.time_date_created;
  // Gain points are taken only as a list of at least two whose length matches the stated count; a
  // count of 3 with two values leaves the gain as initialized.
  if (v.num_gain_pts > 1 && int(v.gain_pts.size()) == v.num_gain_pts) {
    g.num_gain_pts = v.num_gain_pts;
    g.gain_pts = v.gain_pts;
  }
  if (v.has_text) {
    g.text = v.text;
    // Sizes count a terminating byte: a text "abc" has text_size 4.
    g.text_size = int(g.text.size()) + 1;
  }
  g.survey_mode = v.survey_mode;
  g.nominal_rdp = v.nominal_rdp;
  if (v.has_proc_hist) {
    g.proc_hist = v.proc_hist;
    g.proc_hist_size = int(g.proc_hist.size()) + 1;
  }
}

namespace {


// Clears every list together with its count and drops the allocated flag; GetInfo calls it both on
// a mode 1 release and after a failed description, so a partial description leaves no lists
// behind.
void Release(FormswapInfo& r) {
  GprFileInfo& g = r.info;
  g.num_ticks = 0;
  g.tick_tracenum.clear();
  g.tick_xyz.clear();
  r.num_mrk_ticks = 0;
  g.num_gain_pts = 0;
  g.gain_pts.clear();
  g.proc_hist_size = 0;
  g.proc_hist.clear();
  g.text_size = 0;
  g.text.clear();
  r.allocated = 0;
}

void PrintRed(const char* message) {
  ConsoleColour(kColourRed);
  std::printf("\n%s\n", message);
  ConsoleResetColour();
}

// The DT1 trace template written into every DT1 trace header of an output.
void FillDt1Template(GprFileInfo& g) {
  // Slot 1 takes the sample count, 3 a fixed 2.0, 4 the stacks and 5 the window; every other slot,
  // including 0 and 2 (read later as position and elevation), is zero here.
  g.dt1_trace_vals.fill(0.0f);
  g.dt1_trace_vals[1] = float(g.in_samps_per_trace);
  g.dt1_trace_vals[3] = 2.0f;
  g.dt1_trace_vals[4] = float(g.number_of_stacks);
  g.dt1_trace_vals[5] = float(g.in_time_window);
  g.dt1_comment.clear();
}

// At most `max` characters of `text` up to and including its first line feed.
std::string FirstLine(const std::string& text, size_t max, bool keep_lf) {
  // For "ab\ncd" this gives "ab\n" with keep_lf and "ab" without; text with no line feed is taken
  // whole; the cut to `max` comes last, so a kept line feed counts toward it.
  size_t lf = text.find('\n');
  std::string line = lf == std::string::npos ? text : text.substr(0, keep_lf ? lf + 1 : lf);
  return line.substr(0, max);
}

// The MRK count sets num_ticks; an XYZ file sets it only when the MRK file gave no marks, and
// otherwise must match, else status 17. Statuses 15 and 16 match GetInfoMsg.
int ReadSideFiles(FormswapInfo& r) {
  GprFileInfo& g = r.info;
  if (!g.mrk_filename.empty()) {
    int n = 0;
    SideFileFault fault;
    int status = GetMrkData(g.mrk_filename.c_str(), &n, &g.tick_tracenum, &fault);
    if (DebugMode()) {
      std::printf("mrk_filename=%s  num_mrk_ticks=%d\n", g.mrk_filename.c_str(), n);
      DebugPause();
    }
    if (status != 0) {
      std::printf("\n%s\n", SideFileStatusText(GetMrkDataMsg, status, g.mrk_filename, fault).c_str());
      return 15;
    }
    r.num_mrk_ticks = n;
    g.num_ticks = n;
  }
  if (!g.xyz_filename.empty()) {
    int n = 0;
    SideFileFault fault;
    int status = GetXyzData(g.xyz_filename.c_str(), &n, &g.tick_xyz, &fault);
    if (DebugMode()) {
      std::printf("xyz_filename=%s  num_xyz_ticks=%d\n", g.xyz_filename.c_str(), n);
      DebugPause();
    }
    if (status != 0) {
      std::printf("\n%s\n", SideFileStatusText(GetXyzDataMsg, status, g.xyz_filename, fault).c_str());
      return 16;
    }
    // An MRK file that was read but held zero marks counts here as no MRK file, so the XYZ count
    // is taken.
    if (r.num_mrk_ticks == 0) g.num_ticks = n;
    else if (n != r.num_mrk_ticks) return 17;
  }
  return 0;
}

// ---------------------------------------------------------------- DZT
int DescribeDzt(FormswapInfo& r, const GprFileFacts& f) {
  GprFileInfo& g = r.info;
  const int header_bytes = f.header_bytes;
  const int64_t num_traces = f.traces;
  // A positive status is always printed, but it stops the description only when DztHeaderUsable
  // rejects it; the rest act as warnings.
  if (f.header_status > 0) {
    PrintRed(MsgText(ReadOneDztHeaderMsg, f.header_status));
    if (!DztHeaderUsable(f.header_status)) return 5;
  }
  if (DebugMode()) {
    PrintOneDztHeader(header_bytes, num_traces, "stdout", g.dat_infilename.c_str(), f.dzt_hdr);
    DebugPause();
  }
  // The blocks are read where the trace utilities' outputs keep them: a
  // current unit's gain block beyond the header (in its extended header)
  // comes into the header as the builders lay it.
  int blocks_end = header_bytes;
  // blocks_end is set through the pointer and bounds the blocks checked below.
  const DztHdr h = DztHeaderWithBlocksInside(g.dat_infilename.c_str(), f.dzt_hdr, f.channel, f.num_hdrs,
                                             f.data_offset, &blocks_end);
  // An unknown element type keeps the command file's input_datatype.
  if (f.data_type != ELEM_UNKNOWN) g.input_datatype = f.data_type;
  g.total_traces = int(num_traces);
  g.num_channels = f.num_hdrs;
  g.file_header_bytes = header_bytes;
  r.data_offset = f.data_offset;
  g.trace_header_bytes = 0;
  g.in_samps_per_trace = h.rh_nsamp();
  g.in_bits_per_samp = h.rh_bits();
  g.in_time_window = h.rh_range();
  g.timezero_sample = f.timezero_sample;
  g.traces_per_sec = f.traces_per_sec;

  // Every block the header points at must lie inside the header.
  const int limit = blocks_end > 0 ? std::min(blocks_end, int(DZT_HDR_BYTES)) : int(DZT_HDR_BYTES);
  auto inside = [&](int at, int n) { return at > 0 && n > 0 && at + n <= limit; };

  const int proc = h.rh_proc(), nproc = h.rh_nproc();
  if (nproc > 0 && inside(proc, nproc)) {
    std::string decoded;
    // The coded history is decoded only to look for the stacking count; the bytes themselves are
    // kept coded further down.
    DecodeProcHist(1024, decoded, nproc, h.data() + proc);
    static constexpr std::string_view kStacking = "Static stacking N=";
    const size_t at = decoded.find(kStacking);
    if (at != std::string::npos) {
      // The decoder writes the count as a whole number; it is read back by
      // the checked reader (a stack count is positive).
      const std::string_view rest = std::string_view(decoded).substr(at + kStacking.size());
      // Only the first word after the marker on its own line is read, in the range 1 to INT_MAX:
      // "Static stacking N=8 x" gives 8; a word out of range or not a number leaves
      // number_of_stacks as it was.
      const std::optional<int64_t> n = ScanWholeWord(FirstWord(rest.substr(0, rest.find('\n'))), 1, INT_MAX);
      if (n) g.number_of_stacks = int(*n);
    }
  }
  // A positive command-file frequency wins over the header's.
  if (g.nominal_frequency <= 0) g.nominal_frequency = f.frequency_mhz;
  g.antenna_name = f.antenna_name;
  g.traces_per_meter = f.traces_per_meter;
  g.meters_per_mark = f.meters_per_mark;
  g.time_date_created = h.rh_create();

  const int rgain = h.rh_rgain(), nrgain = h.rh_nrgain();
  if (rgain != 0 && nrgain != 0 && inside(rgain, 2)) {
    // The block starts with a 16-bit point count, then 4-byte floats. The count is cut to what
    // fits: limit 1024 and rgain 900 allow (1024-900-2)/4 = 30 points.
    int points = h.U16At(size_t(rgain));
    points = std::min(points, (limit - rgain - 2) / 4);  // the points the header holds
    // With no points that fit, the command file's gain points stay.
    if (points > 0) {
      g.gain_pts.resize(size_t(points));
      for (int k = 0; k < points; ++k) g.gain_pts[size_t(k)] = h.F32At(size_t(rgain + 2 + 4 * k));
      g.num_gain_pts = points;
    }
  }
  // A DZT's history is only the header's own coded bytes, never the command
  // file's text.
  g.proc_hist.clear();
  g.proc_hist_size = 0;
  // Unlike the text histories, proc_hist_size here is the byte count itself with no terminator,
  // since the block is copied as raw coded bytes.
  if (proc != 0 && inside(proc, nproc)) {
    g.proc_hist.assign(reinterpret_cast<const char*>(h.data() + proc), size_t(nproc));
    g.proc_hist_size = nproc;  // coded bytes, kept as they are
  }
  const int text = h.rh_text(), ntext = h.rh_ntext();
  // A text given in the command file wins; the header text is read only up to its first zero byte
  // and never includes the block's last byte.
  if (g.text.empty() && text != 0 && inside(text, ntext)) {
    const char* p = reinterpret_cast<const char*>(h.data() + text);
    g.text.assign(p, strnlen(p, size_t(ntext - 1)));
    g.text_size = g.text.empty() ? 0 : int(g.text.size()) + 1;
  }
  // A positive command-file value wins over the header's permittivity.
  if (g.nominal_rdp <= 0.0) g.nominal_rdp = h.rh_epsr();
  g.job_number = "8000";
  // With the line feed kept, the title holds at most 68 text characters when the text has a second
  // line.
  g.title1 = FirstLine(g.text, 69, true);
  g.title2.clear();
  FillDt1Template(g);
  if (DebugMode()) std::printf("GetInfo: end of DZT section\n");
  return 0;
}

// ---------------------------------------------------------------- DT1
// The packed-date year of an HD year: two digits (below 70 in the 2000s),
// years since 1900, or four digits.  -1 when the date field cannot hold it.
int HdYearField(int year) {
  // 95 gives 1995 and field 15; 24 gives 2024 and 44; 105 gives 2005 and 25; 1975 gives -5, and
  // 2108 gives 128, both -1.
  int full = year < 70 ? 2000 + year : year < 1900 ? 1900 + year : year;
  int field = full - 1980;
  return field >= 0 && field <= 127 ? field : -1;
}

// An HD or the SEG-Y cards name no antenna: a DZT output carries the
// frequency in the name of the model that has it, when no name was given.
void NameAntennaByFrequency(GprFileInfo& g) {
  // The blank test works on a copy, so a name that was given is kept as written.
  std::string given_name = g.antenna_name;
  const char* model = DztAntennaModelOfFrequency(g.nominal_frequency);
  if (TrimStr(given_name).empty() && model != nullptr) g.antenna_name = model;
}

int DescribeDt1(FormswapInfo& r, const GprFileFacts& f) {
  GprFileInfo& g = r.info;
  // Recorded before the status check, so a disagreement is kept even when the HD is refused.
  r.short_input = f.disagreement;
  // Any nonzero HD status stops the description, unlike the DZT case where some are only warnings.
  if (f.header_status != 0) {
    std::printf("\n%s\n", MsgText(GetSsHdFileMsg, f.header_status));
    if (!f.unopened.empty()) std::printf("%s\n", UnopenedFileLine(f.unopened).c_str());
    return 5;
  }
  const SsHdInfo& hd = f.hd;
  if (DebugMode()) {
    PrintSsHdInfo("stdout", g.inf_infilename.c_str(), &hd, SsHdPrintStyle::kLabelled);
    DebugPause();
  }
  g.input_datatype = f.data_type;
  g.total_traces = int(f.traces);
  g.num_channels = 1;
  g.channel = 0;
  g.file_header_bytes = f.header_bytes;
  g.trace_header_bytes = f.trace_header_bytes;
  g.in_samps_per_trace = f.samples;
  g.in_bits_per_samp = f.bits_per_sample;
  g.in_time_window = f.time_window_ns;
  g.job_number = hd.job_number.substr(0, 15);
  g.title1 = hd.title1.substr(0, 79);
  g.title2 = hd.title2.substr(0, 79);
  // The text is both titles joined by a line feed, sized with one terminating byte.
  g.text = g.title1 + "\n" + g.title2;
  g.text_size = int(g.text.size()) + 1;
  g.timezero_sample = f.timezero_sample;
  g.number_of_stacks = f.num_stacks;
  g.nominal_frequency = f.frequency_mhz;
  g.pulser_voltage = hd.pulser_voltage;
  g.antenna_separation = f.antenna_separation;
  g.traces_per_meter = f.traces_per_meter;
  g.starting_position = f.start_pos;
  g.final_position = f.final_pos;
  g.position_step_size = f.step_size;
  g.position_units = f.position_units;
  // The date replaces the command file's only when all three fit the packed fields; a month or day
  // of 0 is accepted.
  int year = HdYearField(hd.year);
  if (year >= 0 && hd.month >= 0 && hd.month <= 12 && hd.day >= 0 && hd.day <= 31) {
    g.time_date_created.year = unsigned(year);
    g.time_date_created.month = unsigned(hd.month);
    g.time_date_created.day = unsigned(hd.day);
  }
  // The rates and gain points the HD states; the command file's where it
  // states none.
  if (hd.traces_per_sec > 0.0) g.traces_per_sec = hd.traces_per_sec;
  if (hd.meters_per_mark > 0.0) g.meters_per_mark = hd.meters_per_mark;
  // HD gain points replace the command file's whole, count included.
  if (!hd.gain_pts.empty()) {
    g.gain_pts = hd.gain_pts;
    g.num_gain_pts = int(hd.gain_pts.size());
  }
  NameAntennaByFrequency(g);
  g.survey_mode = hd.survey_mode.substr(0, 31);
  // An empty HD history keeps the command file's history.
  if (!hd.proc_hist.empty()) {
    g.proc_hist = hd.proc_hist;
    g.proc_hist_size = int(g.proc_hist.size()) + 1;
  }
  if (DebugMode()) {
    std::printf("\nInfoPtr->proc_hist=%s\n\nHdInfo.proc_hist=%s", g.proc_hist.c_str(), hd.proc_hist.c_str());
    std::printf("GetInfo: end of DT1 section\n");
  }
  return 0;
}

// ---------------------------------------------------------------- SEG-Y
int DescribeSegy(FormswapInfo& r, const GprFileFacts& f) {
  GprFileInfo& g = r.info;
  // Any nonzero reel header status stops the description with status 5.
  if (f.header_status != 0) {
    std::printf("\n%s\n", MsgText(ReadSegyReelHdrMsg, f.header_status));
    return 5;
  }
  const SegyReelHdr& reel = *f.reel;
  if (DebugMode()) PrintSegyReelHdr(f.byte_order, f.traces, "stdout", g.dat_infilename.c_str(), &reel);
  // FORMSWAP converts sample format codes 1 to 4.  The library also
  // recognises code 5 (the standard's IEEE float) as SEG-Y: such a file is
  // refused while it is described, before any output is begun.
  const int code = reel.FormatCode();
  if (code < kSgyFormatFloat || code > kSgyFormatFixedGain) {
    std::printf("\nSEG-Y sample format code %d: FORMSWAP converts codes 1 to 4.\n", code);
    return 18;
  }
  g.input_datatype = f.data_type;
  g.in_bits_per_samp = f.bits_per_sample;
  r.segy_byte_order = f.byte_order;
  // A negative stated interval is stored as 0, which means none, so the output works its interval
  // out from the window.
  r.segy_interval_ps = std::max<int>(reel.I16(kSgySampleInterval), 0);
  g.num_channels = 1;
  g.channel = 0;
  g.file_header_bytes = f.header_bytes;
  g.trace_header_bytes = f.trace_header_bytes;
  const int samples = f.samples;
  // The trace count is clamped into an int: a negative count gives 0, which the common checks
  // refuse with status 10.
  const int traces = int(std::clamp<int64_t>(f.traces, 0, INT_MAX));
  g.total_traces = traces;
  g.in_samps_per_trace = samples;
  g.in_time_window = f.time_window_ns;
  g.job_number = "8000";
  g.title1.clear();
  g.title2.clear();
  FillDt1Template(g);
  // This runs after the template is filled and before the antenna is named, so a name it supplies
  // is not replaced by a model name.
  ExtractSsInfoFromSegy(&g, &reel);
  NameAntennaByFrequency(g);
  // The layout is the binary header's, whatever the cards say.
  g.total_traces = traces;
  g.in_samps_per_trace = samples;
  // Sized from whatever history stands after the cards were read.
  g.proc_hist_size = g.proc_hist.empty() ? 0 : int(g.proc_hist.size()) + 1;
  if (DebugMode()) std::printf("GetInfo: end of SGY section\n");
  return 0;
}

// ---------------------------------------------------------------- user-defined
int DescribeUserDefined(FormswapInfo& r) {
  GprFileInfo& g = r.info;
  static const char* const kErrors[] = {"",
                                        "file_header_bytes < 0",
                                        "trace_header_bytes < 0",
                                        "in_samps_per_trace < 1",
                                        "in_time_window <= 0.0",
                                        "invalid input_datatype",
                                        "fopen() returned NULL"};
  // Each failing check overwrites the one before, so only the last is reported: a negative header
  // size and a zero window give error 4, and a bad data type, checked last, always gives 5.
  int error = 0;
  if (g.file_header_bytes < 0) error = 1;
  if (g.trace_header_bytes < 0) error = 2;
  if (g.in_samps_per_trace < 1) error = 3;
  if (g.in_time_window <= 0.0) error = 4;
  switch (g.input_datatype) {
    case ELEM_F64: case ELEM_S8: case ELEM_U8: case ELEM_S16: case ELEM_U16: case ELEM_U12:
    case ELEM_S32: case ELEM_F32: case ELEM_U32: case ELEM_U24:
      // Bits come from the element size: a 2-byte type gives 16.
      g.in_bits_per_samp = 8 * DataElementBytes(g.input_datatype);
      break;
    default: g.in_bits_per_samp = 0; error = 5; break;
  }
  if (error == 0) {
    g.num_channels = 1;
    g.channel = 0;
    g.job_number = "8000";
    if (!g.text.empty()) {
      // The titles are the text's first two lines; the text itself is kept whole.
      size_t lf = g.text.find('\n');
      // With no line feed, npos makes the min 69, so title1 is the first 69 characters and title2
      // stays empty.
      g.title1 = g.text.substr(0, std::min(lf, size_t(69)));
      std::string rest = lf == std::string::npos ? std::string() : g.text.substr(lf + 1);
      g.title2 = FirstLine(rest, 69, false);
    }
    FillDt1Template(g);
    GprFileFacts f;
    if (!SetUserDefinedFacts(g.dat_infilename.c_str(), g.input_datatype, g.file_header_bytes,
                             g.trace_header_bytes, g.in_samps_per_trace, g.in_time_window, &f)) {
      error = 6;
      std::printf("GetInfo(): OTHER error occurred attempting to open file %s\n", g.dat_infilename.c_str());
    } else {
      // The trace count comes from the file as measured with the stated layout, clamped into an
      // int.
      g.total_traces = int(std::clamp<int64_t>(f.traces, 0, INT_MAX));
    }
  }
  if (error != 0) {
    // A DT1 file with its HD that recognition did not take: the value of
    // the HD that disagrees with the file, not the missing raw layout.
    const int check = !CompanionHdName(g.dat_infilename).empty()
                          ? CheckDt1AgainstHd(g.dat_infilename.c_str(), nullptr) : kDt1HdDescribes;
    // Only a check result at or above kDt1HdPoints prints the HD's disagreement instead of the
    // layout error; both ways end with status 5.
    if (check >= kDt1HdPoints) {
      std::printf("\n%s\n%s\n", Dt1HdCheckMsg[check], Dt1HdDisagreement(g.dat_infilename.c_str(), nullptr).c_str());
      return 5;
    }
    std::printf("\nError #%d occurred in OTHER datatype info section:\n\t%s", error, kErrors[error]);
    return 5;
  }
  return 0;
}

// A type is known when its element size is non-zero.
bool KnownElementType(int type) { return DataElementBytes(type) != 0; }

// Facts are read first, then warnings, side files, the format's own description and the checks
// common to every format, in that order.
int DescribeInput(FormswapInfo& r) {
  GprFileInfo& g = r.info;
  GprFileFacts f;
  const int facts_status = GetGprFileFacts(g.dat_infilename.c_str(), g.channel, g.inf_infilename.c_str(), &f);
  // Both refusals here return 20 before any side file is read or storage taken.
  if (facts_status == 2) {
    std::printf("\n%s\n", MsgText(GetGprFileTypeMsg, f.type_status));
    if (!f.unopened.empty()) std::printf("%s\n", UnopenedFileLine(f.unopened).c_str());
    if (!f.disagreement.empty()) std::printf("%s\n", f.disagreement.c_str());
    return 20;
  }
  // A header that claims more than the file holds is refused before any
  // storage is taken for its traces.
  if (facts_status == 7) {
    std::printf("\n%s\n%s\n", MsgText(GetGprFileFactsMsg, facts_status), f.disagreement.c_str());
    return 20;
  }
  for (const std::string& warning : HeaderNumberWarnings(f)) std::printf("\n%s\n", warning.c_str());
  const int format = f.storage_format;
  g.input_format = format;
  // Side files are read before the format's description; a failure returns 15, 16 or 17 and
  // GetInfo releases what was read.
  int status = ReadSideFiles(r);
  if (status != 0) return status;
  switch (format) {
    case DZT: case MOD_DZT: status = DescribeDzt(r, f); break;
    case DT1: status = DescribeDt1(r, f); break;
    case SEGY: status = DescribeSegy(r, f); break;
    case USER_DEFINED: status = DescribeUserDefined(r); break;
    // A storage format outside the four handled returns 3.
    default: return 3;
  }
  if (status != 0) return status;
  if (DebugMode()) std::printf("Start of initialize and check section\n");
  // The trace count is checked before the mark list, which is checked against it.
  if (g.total_traces < 1) return 10;
  // Marks from the MRK file go onto the output's traces as they stand: a
  // list out of order or past the line would lose marks without a word.
  if (r.num_mrk_ticks > 0) {
    MarkListFault fault;
    if (CheckMarkList(g.tick_tracenum, g.total_traces, &fault) != 0) {
      std::printf("\n%s\n", MarkListFaultText(g.mrk_filename, fault).c_str());
      return 15;
    }
  }
  if (g.in_samps_per_trace < 2) return 11;
  // Only 8, 16, 32 and 64 bits are accepted; 12- and 24-bit user types are refused here with
  // status 12.
  if (g.in_bits_per_samp != 8 && g.in_bits_per_samp != 16 && g.in_bits_per_samp != 32 &&
      g.in_bits_per_samp != 64)
    return 12;
  if (!TimeWindowPlacesSamples(g.in_time_window)) {
    // A header's window is named as the header states it; a user-defined
    // layout's comes from the command file, whose reader names it.
    if (format != USER_DEFINED)
      std::printf("\n%s\n", TimeWindowFaultText(g.dat_infilename, g.in_time_window, f.time_window_word).c_str());
    // Both window faults return 13, the same code as the int check below.
    return 13;
  }
  // The HD and SEG-Y headers carry the window as a whole number of ns in an int.
  if (!CheckedIntCast<int>(g.in_time_window)) {
    std::printf("\nThe time window of %g ns is larger than the output headers can hold.\n", g.in_time_window);
    return 13;
  }
  // Checked last, so a type with no size fails with 14 only after every layout check passes.
  if (!KnownElementType(g.input_datatype)) return 14;
  LocalTime now = CurrentLocalTime();
  g.time_date_modified.month = unsigned(now.month);
  g.time_date_modified.day = unsigned(now.day);
  // The year is counted from 1980 (2024 gives 44, anything earlier 0), and seconds are kept in
  // two-second steps: 59 s gives 29.
  g.time_date_modified.year = now.year >= 1980 ? unsigned(now.year - 1980) : 0;
  g.time_date_modified.hour = unsigned(now.hour);
  g.time_date_modified.min = unsigned(now.minute);
  g.time_date_modified.sec2 = unsigned(now.second / 2);
  if (DebugMode()) std::printf("End of initialize and check section\n");
  return 0;
}

}  // namespace

// Any mode other than 1 describes. Releasing needs a description in place (else 1), describing
// needs none (else 2), a failed description is released at once, and allocated is set only on
// success, so the two modes must alternate.
int GetInfo(int mode, FormswapInfo* InfoPtr) {
  FormswapInfo& r = *InfoPtr;
  if (mode == 1) {
    if (!r.allocated) return 1;
    Release(r);
    return 0;
  }
  if (r.allocated) return 2;
  int status = DescribeInput(r);
  if (status != 0) {
    Release(r);
    return status;
  }
  r.allocated = 1;
  return 0;
}
