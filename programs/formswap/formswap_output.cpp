// FORMSWAP's conversion of one input: outputs opened under temporary names,
// their headers written from the description, the scans streamed, and the
// outputs committed (or removed on failure).
#include "formswap_output.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "cmd_frame.h"
#include "dzt_io.h"
#include "formswap_convert.h"
#include "gpr_format.h"
#include "gpr_write.h"
#include "numconv.h"
#include "sgy_io.h"
#include "ss_io.h"
#include "zr_util1.h"

const char* const ConvertGprDataMsg[15] = {
    "ConvertGprData() No Errors.",
    "ConvertGprData() Error: Unable to allocate temporary storage.",
    "ConvertGprData() Error: Opening input file, file or path name not found.",
    "ConvertGprData() Error: Opening input file, read and write access denied.",
    "ConvertGprData() Error: Opening input file, unknown access error.",
    "ConvertGprData() Error: Opening output file, file or path name not found.",
    "ConvertGprData() Error: Opening output file, read and write access denied.",
    "ConvertGprData() Error: Opening output file, unknown access error.",
    "ConvertGprData() Error: Unrecognized input storage format.",
    "ConvertGprData() Error: Short count from fread().",
    "ConvertGprData() Error: Short count from fwrite().",
    "ConvertGprData() Error: Problem saving HD file.",
    "ConvertGprData() Error: Problem saving SGY file header file..",
    "ConvertGprData() Error: Floating point input data not supported.",
    "ConvertGprData() Error: DZT output holds at most 32768 samples per trace.",
};

namespace {


bool IsDztInput(const GprFileInfo& g) { return g.input_format == DZT || g.input_format == MOD_DZT; }

// Status of a failed open by the cause in errno: not found, access denied, other.
int OpenFailure(int not_found) {
  if (errno == ENOENT || errno == ENOTDIR) return not_found;
  if (errno == EACCES || errno == EPERM || errno == EROFS) return not_found + 1;
  return not_found + 2;
}

// A text without its leading and trailing blanks; null when nothing is left.
struct Trimmed {
  std::string text;
  explicit Trimmed(const std::string& s) : text(s) { TrimStr(text); }
  const char* c_str() const { return text.empty() ? nullptr : text.c_str(); }
};

std::string BaseName(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The outputs of one conversion; whatever is not committed is removed when
// this goes out of scope.
struct Outputs {
  OutputFile dzt, dt1, hd, sgy;
  DztTraceForm dzt_form;
  Dt1TraceForm dt1_form;
  SgyTraceForm sgy_form;
  bool want_dzt = false, want_dt1 = false, want_sgy = false;

  void ReportDiscarded() {
    for (OutputFile* f : {&dzt, &dt1, &hd, &sgy})
      if (f->IsOpen()) std::printf("\nConvertGprData(): incomplete %s removed.", f->final_name.c_str());
  }
};

// Opens the outputs asked for; the status of the first that fails.  A name
// the system refuses for its length is told in `too_long`.
int OpenOutputs(const GprFileInfo& g, Outputs& o, std::string& too_long) {
  auto open = [&](OutputFile& out, const std::string& name) {
    if (out.Open(name)) return 0;
    const bool long_name = errno == ENAMETOOLONG;
    const int status = OpenFailure(5);
    if (long_name) too_long = NameTooLongText(name);
    return status;
  };
  int status = 0;
  if (o.want_dzt) {
    if ((status = open(o.dzt, g.out_filenames[0])) != 0) return status;
    if (DebugMode()) std::printf("dzt output file opened\n");
  }
  if (o.want_dt1) {
    if ((status = open(o.dt1, g.out_filenames[1])) != 0 || (status = open(o.hd, g.out_filenames[2])) != 0) return status;
    if (DebugMode()) std::printf("dt1 output file opened\n");
  }
  if (o.want_sgy) {
    if ((status = open(o.sgy, g.out_filenames[3])) != 0) return status;
    if (DebugMode()) std::printf("sgy output file opened\n");
  }
  return 0;
}

int WriteDztHeader(FormswapInfo& rec, const DztOutputPlan& plan, Outputs& o) {
  GprFileInfo& g = rec.info;
  if (DebugMode()) std::printf("start of section to save DZT header\n");
  g.output_datatype = plan.datatype;
  g.out_samps_per_trace = plan.out_samples;
  g.out_time_window = plan.range;
  const bool dzt_input = IsDztInput(g);
  const uint8_t* coded = dzt_input && !g.proc_hist.empty() ? reinterpret_cast<const uint8_t*>(g.proc_hist.data())
                                                           : nullptr;
  const uint16_t nproc = coded ? uint16_t(std::min<size_t>(g.proc_hist.size(), DZT_HDR_BYTES)) : 0;
  Trimmed antname(g.antenna_name);
  // File names enter header texts in capitals.
  std::string name = UpperCopy(BaseName(g.out_filenames[0]));
  if (DebugMode()) std::printf("before setting DZT header\n");
  DztHdr hdr;
  // The builder fits the gain block, the text and the coded history inside
  // the header, cutting what does not fit.
  SetDztHeaderNoType(1, uint16_t(plan.out_samples), uint16_t(plan.bits), int16_t(uint16_t(plan.zero)),
                     float(g.traces_per_sec), float(g.traces_per_meter), float(g.meters_per_mark),
                     float(plan.position), float(plan.range), 1, 1, float(g.nominal_rdp), 0.0f, 0.0f,
                     antname.c_str(), name.c_str(), plan.text.empty() ? nullptr : plan.text.c_str(),
                     uint16_t(std::min<size_t>(plan.gain.size(), 0xFFFF)),
                     plan.gain.empty() ? nullptr : plan.gain.data(), nproc, coded, &g.time_date_created, &hdr);
  if (DebugMode()) std::printf("after setting header, before saving to disk\n");
  if (!o.dzt.Write(hdr.data(), DZT_HDR_BYTES)) return 10;
  if (DebugMode()) std::printf("dzt output file header saved\n");
  InitDztTraceForm(o.dzt_form, plan.datatype, g.in_samps_per_trace,
                   rec.num_mrk_ticks > 0 ? &g.tick_tracenum : nullptr);
  return 0;
}

// The history line of a conversion that divided the samples, or nothing.
std::string DivisorLine(int64_t divisor) {
  return divisor > 0 ? "FORMSWAP: " + Signed32NarrowingText(divisor) + "\n" : std::string();
}

// `text` with `line` added as a line of its own.
std::string WithLine(const std::string& text, const std::string& line) {
  if (line.empty()) return text;
  return text.empty() || text.back() == '\n' ? text + line : text + "\n" + line;
}

// A DZT input of signed 32-bit samples: the divisors for 16- and 8-bit
// outputs from one pass over the channel's samples, printed.  Status 0, or
// 2 when the input cannot be read, 9 on a short read.
int FindDivisors(FormswapInfo& rec, bool eight_bit_dzt, bool sixteen_bit_out) {
  GprFileInfo& g = rec.info;
  rec.divisor16 = rec.divisor8 = 0;
  if (!IsDztInput(g) || g.input_datatype != ELEM_S32) return 0;
  GprFileFacts f;
  if (GetGprFileFacts(g.dat_infilename.c_str(), g.channel, nullptr, &f) != 0 || !DztSamplesNarrowedByRange(f))
    return 2;
  Signed32Range range;
  const int status = ScanSigned32Range(g.dat_infilename.c_str(), f, &range);
  if (status == 1) return 2;
  if (status != 0) return 9;
  rec.divisor16 = Signed32NarrowingFactor(range, 16);
  rec.divisor8 = Signed32NarrowingFactor(range, 8);
  const char* const said = "\nSigned 32-bit samples: %s for %d-bit output.";
  if (sixteen_bit_out) std::printf(said, Signed32NarrowingText(rec.divisor16).c_str(), 16);
  if (eight_bit_dzt) std::printf(said, Signed32NarrowingText(rec.divisor8).c_str(), 8);
  std::printf("\n");
  return 0;
}

// The header values of the run's description: texts trimmed, the
// conversion's history, the input's name in capitals as the source.
GprHeaderValues HeaderValuesOfRun(const FormswapInfo& rec) {
  const GprFileInfo& g = rec.info;
  GprHeaderValues v = HeaderValuesOf(g);
  for (std::string* text : {&v.pos_units, &v.survey_mode, &v.job_number, &v.title1, &v.title2}) TrimStr(*text);
  v.proc_hist = WithLine(HistoryText(rec), DivisorLine(rec.divisor16));
  v.source_filename = g.dat_infilename;  // as given: the name of the file on this system
  return v;
}

int WriteHdFile(const FormswapInfo& rec, Outputs& o) {
  const GprFileInfo& g = rec.info;
  if (DebugMode()) std::printf("start of section to save DT1 header\n");
  int status = SaveSsHdFile(HeaderValuesOfRun(rec), o.hd, SsHdLayout::kCompact);
  if (status > 0) {
    std::printf("\n%s\n", MsgText(SaveSsHdFileMsg, status));
    return 11;
  }
  if (DebugMode()) std::printf("dt1 output header saved\n");
  Dt1TraceForm& f = o.dt1_form;
  f.trace_num = g.input_format == USER_DEFINED ? 0.0f : 1.0f;
  f.position = g.dt1_trace_vals[0];
  f.elevation = g.dt1_trace_vals[2];
  f.num_stacks = g.dt1_trace_vals[4];
  f.time_window = IsDztInput(g) ? float(std::trunc(g.in_time_window)) : float(g.in_time_window);
  return 0;
}

int WriteSegyReelHeader(const FormswapInfo& rec, Outputs& o) {
  const GprFileInfo& g = rec.info;
  if (DebugMode()) std::printf("start of section to save SGY header\n");
  SgyTraceForm& f = o.sgy_form;
  const int n = g.in_samps_per_trace;
  const double interval_ns = g.in_time_window / (n - 1);
  f.ant_sep = g.antenna_separation;
  // Time zero times the window, then divided: multiplying by the rounded
  // interval instead can fall just short of a whole nanosecond.
  f.lag = SaturateCast<int>(g.timezero_sample * g.in_time_window / (n - 1));
  // The samples keep their spacing: a SEG-Y input's interval is stated as
  // its header states it (worked out again from the window it can come out
  // a picosecond short), any other input's from its window.
  f.sample_interval =
      rec.segy_interval_ps > 0 ? rec.segy_interval_ps : SaturateCast<int>(interval_ns * 1000.0);
  GprHeaderValues v = HeaderValuesOfRun(rec);
  // The date card of a converted file states the year in four digits.
  v.year = int(g.time_date_created.year) + 1980;
  SegyReelHdr reel;
  int status = SetSgyFileHeader(v, g.text.c_str(), kSgyFormatInt16, &reel);
  if (status > 0) {
    std::printf("\n%s\n", MsgText(SetSgyFileHeaderMsg, status));
    return 12;
  }
  // The builder works the interval out from the window in whole
  // nanoseconds; the reel header states the interval of the traces.
  if (f.sample_interval >= 1 && f.sample_interval <= 32767) {
    reel.SetI16(kSgySampleInterval, int16_t(f.sample_interval));
    reel.SetI16(kSgyFieldSampleInterval, int16_t(f.sample_interval));
  }
  f.reel = reel;
  if (!o.sgy.Write(reel.b, kSegyReelHdrBytes)) return 12;
  if (DebugMode()) std::printf("sgy output header saved\n");
  return 0;
}

// True when an output, or the HD file beside it, is the input or its HD.
bool OutputIsInput(const GprFileInfo& g) {
  for (size_t k : {size_t(0), size_t(1), size_t(2), size_t(3)}) {
    const std::string& out = g.out_filenames[k];
    if (out.empty()) continue;
    if (SameFileIgnoringCase(out, g.dat_infilename)) return true;
    if (!g.inf_infilename.empty() && SameFileIgnoringCase(out, g.inf_infilename)) return true;
  }
  return false;
}

// A DZT output states the permittivity the depths are reckoned with; one
// whose input states none (a DT1 or SEG-Y file, or a DZT without it) and no
// nominal_rdp gets 0.0 there, which programs that compute depths divide by.
void WarnOfNoPermittivity(const GprFileInfo& g) {
  if (g.nominal_rdp > 0.0) return;
  FrameWarning(ProgramFrame(),
               FormatText("WARNING: %s states no dielectric constant and nominal_rdp is not set: %s is written "
                          "with a permittivity of 0.0, which programs that compute depths divide by.\n",
                          g.dat_infilename.c_str(), g.out_filenames[0].c_str()));
}

int Convert(FormswapInfo& rec, Outputs& o) {
  GprFileInfo& g = rec.info;
  if (!GprFormatHasReader(g.input_format)) return 8;
  // Floating-point samples are refused before any output exists.
  if (!ConvertibleInputType(g.input_datatype)) return 13;
  o.want_dzt = !g.out_filenames[0].empty();
  o.want_dt1 = !g.out_filenames[1].empty() && !g.out_filenames[2].empty();
  o.want_sgy = !g.out_filenames[3].empty();
  if (o.want_dzt && DztOutputSamples(g.in_samps_per_trace) == 0) return 14;
  if (OutputIsInput(g)) return 5;
  const bool eight_bit_dzt = o.want_dzt && (g.output_datatype == ELEM_S8 || g.output_datatype == ELEM_U8);
  int status = FindDivisors(rec, eight_bit_dzt, o.want_dt1 || o.want_sgy || (o.want_dzt && !eight_bit_dzt));
  if (status != 0) return status;
  DztOutputPlan plan;
  if (o.want_dzt) plan = PlanDztOutput(rec);
  const ScanLayout layout = LayoutOfInput(rec);

  const ConversionSizes sizes = SizeConversion(layout);
  if (sizes.disk_chunk_bytes <= 0 || sizes.block_bytes < sizes.disk_chunk_bytes) return 1;
  if (DebugMode()) {
    std::printf(
        "disk_trace_bytes = %ld\ndisk_chunk_bytes = %ld\n                       file_bytes = %ld\n"
        "total_file_bytes = %ld\n                       block_bytes = %ld\n",
        long(sizes.disk_trace_bytes), long(sizes.disk_chunk_bytes), long(sizes.file_bytes),
        long(sizes.total_file_bytes), long(sizes.block_bytes));
    std::printf("num_blocks = %ld\n", long(sizes.num_blocks));
    DebugPause();
  }
  GprTraceReader in;
  if (OpenScans(g.dat_infilename.c_str(), sizes, &in) == 1) return OpenFailure(2);

  status = OpenOutputs(g, o, rec.too_long_name);
  if (status == 0 && o.want_dzt) status = WriteDztHeader(rec, plan, o);
  if (status == 0 && o.want_dt1) status = WriteHdFile(rec, o);
  if (status == 0 && o.want_sgy) status = WriteSegyReelHeader(rec, o);
  if (status != 0) return status;
  if (o.want_dzt) WarnOfNoPermittivity(g);

  ConversionOutputs outs;
  if (o.want_dzt) {
    outs.dzt = &o.dzt;
    outs.dzt_form = &o.dzt_form;
  }
  if (o.want_dt1) {
    outs.dt1 = &o.dt1;
    outs.dt1_form = &o.dt1_form;
  }
  if (o.want_sgy) {
    outs.sgy = &o.sgy;
    outs.sgy_form = &o.sgy_form;
  }
  status = StreamScans(layout, sizes, in, outs);
  if (DebugMode()) std::printf("Number of data blocks written = %ld\n", long(sizes.num_blocks));
  if (status != 0) return status;
  if (!CommitOutputs({&o.dzt, &o.dt1, &o.hd, &o.sgy})) return 10;
  return 0;
}

}  // namespace

ScanLayout LayoutOfInput(const FormswapInfo& rec) {
  const GprFileInfo& g = rec.info;
  ScanLayout l;
  l.storage_format = g.input_format;
  l.in_type = g.input_datatype;
  l.big_endian = g.input_format == SEGY && rec.segy_byte_order == 1;
  const bool dzt = IsDztInput(g);
  l.channels = dzt ? std::max(g.num_channels, 1) : 1;
  l.channel = dzt ? g.channel : 0;
  l.file_header_bytes = g.file_header_bytes;
  l.trace_header_bytes = g.trace_header_bytes;
  l.samples = g.in_samps_per_trace;
  l.total_traces = g.total_traces;
  if (dzt) l.data_offset = rec.data_offset;
  l.divisor16 = rec.divisor16;
  l.divisor8 = rec.divisor8;
  return l;
}

DztOutputPlan PlanDztOutput(const FormswapInfo& rec) {
  const GprFileInfo& g = rec.info;
  DztOutputPlan p;
  const bool eight = g.output_datatype == ELEM_S8 || g.output_datatype == ELEM_U8;
  p.datatype = eight ? ELEM_U8 : ELEM_U16;
  p.bits = eight ? 8 : 16;
  p.zero = eight ? 128 : 32768;
  const int n = g.in_samps_per_trace;
  p.out_samples = DztOutputSamples(n);
  if (p.out_samples == 0 || n < 2) return p;
  p.range = g.in_time_window / (n - 1) * (p.out_samples - 1);
  p.position = -g.timezero_sample * p.range / (p.out_samples - 1);
  if (DebugMode())
    std::printf("out_samps = %d  num_fillers = %ld mid_val = %ld\n", p.out_samples, long(p.out_samples - n),
                long(p.zero));
  for (double v : g.gain_pts) p.gain.push_back(float(v));
  // A history given as text goes into the text; a DZT input's coded
  // history stays in its own block.
  const std::string& hist = IsDztInput(g) ? rec.cmd_proc_hist : g.proc_hist;
  if (hist.empty()) {
    p.text = g.text;
  } else {
    p.text = g.text.empty() ? hist : g.text + "\n" + hist;
  }
  p.text = WithLine(p.text, DivisorLine(eight ? rec.divisor8 : rec.divisor16));
  return p;
}

std::string HistoryText(const FormswapInfo& rec) {
  const GprFileInfo& g = rec.info;
  if (!IsDztInput(g)) return g.proc_hist;
  std::string decoded;
  if (!g.proc_hist.empty())
    DecodeProcHist(1024, decoded, int(g.proc_hist.size()), reinterpret_cast<const uint8_t*>(g.proc_hist.data()));
  return decoded.empty() ? g.text : decoded;
}

int ConvertGprData(FormswapInfo* InfoPtr) {
  Outputs outputs;
  int status = Convert(*InfoPtr, outputs);
  if (status != 0) {
    outputs.ReportDiscarded();
    outputs.dzt.Discard();
    outputs.dt1.Discard();
    outputs.hd.Discard();
    outputs.sgy.Discard();
  }
  return status;
}
