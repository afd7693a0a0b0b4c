/*
 * Builds the headers and trace stream of an output written like its input. Geometry starts from an
 * HD file or SEG-Y cards (HdGeometry, CardGeometry) and may be reshaped by SetTraceGroups.
 * SetOutputValues is the last step on both the HD path (HdHeaderValues, HdValuesLike, WriteHdLike)
 * and the SEG-Y path (HeaderValuesOf, CardValuesLike, BuildSegyReelLike, BuildSegyReelOfStored),
 * so the output's counts, window, history, name and rates override the input's. DZT headers are
 * built apart, from the input header's fields through DztLikeOf and BuildDztHeaderLike. Traces are
 * written in blocks of kWriteBlockBytes.
 */
#include "gpr_write.h"

#include <algorithm>
#include <cstring>

#include "numconv.h"
#include "platform.h"

namespace {
// A window as a header states it: whole nanoseconds, cut toward zero; a
// window no int holds is written as not stated (0).
int WholeNanoseconds(double window_ns) { return CheckedIntCast<int>(window_ns).value_or(0); }

// The grid or block goes to disk in writes of this size (whole traces or
// not: the bytes on disk are the same).
constexpr size_t kWriteBlockBytes = size_t(4) << 20;
}  // namespace

GprOutputGeometry HdGeometry(const SsHdInfo& hd) {
  GprOutputGeometry g;
  g.traces = hd.num_traces;
  g.samples = hd.num_samples;
  g.window_ns = hd.total_time_ns;
  g.start_pos = hd.start_pos;
  g.final_pos = hd.final_pos;
  g.step = hd.step_size;
  return g;
}

GprOutputGeometry CardGeometry(const GprFileInfo& cards) {
  GprOutputGeometry g;
  g.traces = cards.total_traces;
  g.samples = cards.in_samps_per_trace;
  g.window_ns = cards.in_time_window;
  g.start_pos = cards.starting_position;
  g.final_pos = cards.final_position;
  g.step = cards.position_step_size;
  return g;
}

// Walks the history line by line, each line keeping its trailing newline, and drops the lines
// IsWrittenKeyLine accepts; "A\nB" splits into "A\n" and "B", so a last line without a newline is
// kept as it is.
std::string CarriedHistory(const std::string& history, GprHistoryCarry carry) {
  if (carry == GprHistoryCarry::kAsRead) return history;
  std::string kept;
  size_t pos = 0;
  while (pos < history.size()) {
    size_t end = history.find('\n', pos);
    // Taking end + 1 keeps the newline with its line, so joining the kept lines gives back the
    // input without the dropped lines.
    end = end == std::string::npos ? history.size() : end + 1;
    const std::string line = history.substr(pos, end - pos);
    if (!IsWrittenKeyLine(line)) kept += line;
    pos = end;
  }
  return kept;
}

namespace {

// The output's geometry, history, name and the rates it states anew in a
// header's values; every other value stays the input's.
void SetOutputValues(const GprWriteLike& w, const std::string& input_history, GprHeaderValues* v) {
  v->num_traces = long(w.geometry.traces);
  v->num_samples = w.geometry.samples;
  // WholeNanoseconds cuts toward zero: a 99.9 ns window goes out as 99, and one no int holds goes
  // out as 0.
  v->total_time_ns = WholeNanoseconds(w.geometry.window_ns);
  v->start_pos = w.geometry.start_pos;
  v->final_pos = w.geometry.final_pos;
  v->step_size = w.geometry.step;
  // Nothing is inserted between the carried lines and the program's added history.
  v->proc_hist = CarriedHistory(input_history, w.carry) + w.history;
  v->source_filename = w.out_name;
  // A stated rate wins. Otherwise the rate already in `v` is divided, so the caller must fill `v`
  // with the input's values first: 50 traces per second with group 5 gives 10.
  if (w.traces_per_sec) v->traces_per_sec = *w.traces_per_sec;
  else if (w.group > 1) v->traces_per_sec /= double(w.group);
  if (w.meters_per_mark) v->meters_per_mark = *w.meters_per_mark;
}

}  // namespace

void SetTraceGroups(const GprOutputGeometry& input, const GprTraceGroups& groups, GprWriteLike* w) {
  // A group below 1 counts as 1, so the division below never divides by zero.
  const int64_t k = std::max<int64_t>(groups.group, 1);
  GprOutputGeometry& g = w->geometry;
  g = input;
  // For first 10, last 29 and group 5: 19 / 5 + 1 = 4 traces. A last before first gives 0 traces.
  g.traces = groups.last >= groups.first ? (groups.last - groups.first) / k + 1 : 0;
  // Output trace i is input trace first + i * k (or begins with it).
  g.start_pos = double(groups.first) * input.step + input.start_pos;
  // With start 0, step 0.1, first 10 and last 29, the output states start 1.0, final 2.9 and step
  // 0.5.
  g.final_pos = double(groups.last) * input.step + input.start_pos;
  g.step = double(k) * input.step;
  // SetOutputValues and BuildDztHeaderLike read this group later to divide the rates.
  w->group = k;
}

GprHeaderValues HdHeaderValues(const SsHdInfo& hd) {
  GprHeaderValues v;
  v.day = hd.day;
  v.month = hd.month;
  // The year goes out as the input wrote it (2026 stays 2026).
  v.year = HdYearAsWritten(hd);
  v.time_zero_sample = hd.time_zero_sample;
  v.pos_units = hd.pos_units;
  v.ant_freq = hd.ant_freq;
  v.ant_sep = hd.ant_sep;
  v.pulser_voltage = hd.pulser_voltage;
  v.num_stacks = hd.num_stacks;
  v.survey_mode = hd.survey_mode;
  v.job_number = hd.job_number;
  v.title1 = hd.title1;
  v.title2 = hd.title2;
  v.traces_per_sec = hd.traces_per_sec;
  v.meters_per_mark = hd.meters_per_mark;
  v.gain_pts = hd.gain_pts;
  // The counts, window, positions and history as the HD states them.
  GprWriteLike as_read;
  // as_read has group 1, carry kAsRead and no stated rates. SetOutputValues therefore writes only
  // the HD's geometry and full history, an empty source name, and leaves the rates copied above.
  as_read.geometry = HdGeometry(hd);
  SetOutputValues(as_read, hd.proc_hist, &v);
  return v;
}

GprHeaderValues HdValuesLike(const SsHdInfo& hd, const GprWriteLike& w) {
  GprHeaderValues v = HdHeaderValues(hd);
  // The HD values already went through SetOutputValues once with group 1, so `w`'s group divides
  // the HD's rate only once here.
  SetOutputValues(w, hd.proc_hist, &v);
  // The grouped step is rounded through float, the precision an HD's step is read in.
  if (w.group > 1) v.step_size = double(float(v.step_size));
  return v;
}

int WriteHdLike(const SsHdInfo& hd, const GprWriteLike& w, OutputFile& out, SsHdLayout layout) {
  return SaveSsHdFile(HdValuesLike(hd, w), out, layout);
}

GprHeaderValues HeaderValuesOf(const GprFileInfo& info) {
  GprHeaderValues v;
  const DztDateStruct& d = info.time_date_created;
  v.day = int(d.day);
  v.month = int(d.month);
  // The date record counts years from 1980; headers state the year in four
  // digits (a year since 1900 would read 126 in 2026).
  v.year = int(d.year) + 1980;
  v.num_traces = info.total_traces;
  v.num_samples = info.in_samps_per_trace;
  v.time_zero_sample = info.timezero_sample;
  v.total_time_ns = WholeNanoseconds(info.in_time_window);
  v.start_pos = info.starting_position;
  v.final_pos = info.final_position;
  v.step_size = info.position_step_size;
  v.pos_units = info.position_units;
  v.ant_freq = info.nominal_frequency;
  v.ant_sep = info.antenna_separation;
  v.pulser_voltage = info.pulser_voltage;
  v.num_stacks = info.number_of_stacks;
  v.survey_mode = info.survey_mode;
  v.proc_hist = info.proc_hist;
  v.job_number = info.job_number;
  v.title1 = info.title1;
  v.title2 = info.title2;
  v.traces_per_sec = info.traces_per_sec;
  v.meters_per_mark = info.meters_per_mark;
  // Gain points are bounded by both num_gain_pts (a negative count gives 0) and the stored vector:
  // a count of 5 with 3 stored copies 3.
  const size_t gains = std::min(size_t(std::max(info.num_gain_pts, 0)), info.gain_pts.size());
  v.gain_pts.assign(info.gain_pts.begin(), info.gain_pts.begin() + std::ptrdiff_t(gains));
  return v;
}

GprHeaderValues CardValuesLike(const GprFileInfo& cards, const GprWriteLike& w) {
  GprHeaderValues v = HeaderValuesOf(cards);
  // The gain points are dropped before the output's values are set; SetOutputValues never touches
  // them.
  if (!w.keep_gain) v.gain_pts.clear();
  SetOutputValues(w, cards.proc_hist, &v);
  return v;
}

int BuildSegyReelLike(const GprFileInfo& cards, const GprWriteLike& w, int sample_format, SegyReelHdr* out) {
  return SetSgyFileHeader(CardValuesLike(cards, w), cards.text.c_str(), sample_format, out);
}

int BuildSegyReelOfStored(const GprFileInfo& cards, const GprWriteLike& w, const SegyReelHdr& stored,
                          SegyReelHdr* out) {
  GprWriteLike stated = w;
  // 32767 is the largest count a signed 16-bit field holds.
  stated.geometry.samples = std::min(stated.geometry.samples, 32767);
  // The format code the builder writes is replaced by the input's below.
  int status = BuildSegyReelLike(cards, stated, kSgyFormatInt16, out);
  // On status 2 the build is tried once more with the window stated as 0.
  if (status == 2) {
    stated.geometry.window_ns = 0.0;
    status = BuildSegyReelLike(cards, stated, kSgyFormatInt16, out);
  }
  if (status != 0) return status;
  // These five 2-byte fields are taken from `stored`, so the reel states the stored records' own
  // interval, sample counts and format code instead of the capped or zeroed ones.
  for (int off : {int(kSgySampleInterval), int(kSgyFieldSampleInterval), int(kSgySamplesPerTrace),
                  int(kSgyOrigSamplesPerTrace), int(kSgyFormatCode)})
    std::memcpy(out->b + off, stored.b + off, 2);
  return 0;
}

GprDztLike DztLikeOf(const DztHdr& hdr, size_t max_text) {
  GprDztLike opt;
  opt.max_text = max_text;
  opt.samples = hdr.rh_nsamp();
  opt.sps = hdr.rh_sps();
  opt.spm = hdr.rh_spm();
  opt.mpm = hdr.rh_mpm();
  opt.dtype = hdr.rh_dtype();
  // A type byte of 0 is derived from the bit width: 16 gives U16, 32 gives U32, and any other
  // width gives U8.
  if (opt.dtype == 0) {
    switch (hdr.rh_bits()) {
      case 16: opt.dtype = DZT_DTYPE_U16; break;
      case 32: opt.dtype = DZT_DTYPE_U32; break;
      default: opt.dtype = DZT_DTYPE_U8; break;
    }
  }
  return opt;
}

DztHdr BuildDztHeaderLike(const DztHdr& in, int header_bytes, const GprWriteLike& w, const GprDztLike& opt,
                          bool* history_kept) {
  DztHdrBlocks blocks = CopyDztHdrBlocks(in, header_bytes, opt.max_text, kDztLikeGainPoints, opt.max_text);
  std::string text = blocks.text;
  if (opt.trim_text) TrimStr(text);
  // With max_text 100 and 60 characters of text, a 38-character history fits (99 < 100) but a
  // 39-character one does not. A history that does not fit is dropped whole, not cut.
  const bool fits = text.size() + w.history.size() + 1 < opt.max_text;
  if (fits) text += w.history;
  if (history_kept != nullptr) *history_kept = fits;
  DztHeaderValues v;
  v.rh_nsamp = opt.samples, v.rh_bits = in.rh_bits(), v.rh_zero = in.rh_zero();
  v.rh_sps = opt.sps, v.rh_spm = opt.spm, v.rh_mpm = opt.mpm, v.rh_position = in.rh_position();
  // The rates are divided in float. rh_nchan is set to 1 because the output holds one channel.
  if (w.group > 1) {
    v.rh_sps /= float(w.group);
    v.rh_spm /= float(w.group);
  }
  v.rh_range = in.rh_range(), v.rh_npass = in.rh_npass(), v.rh_nchan = 1;
  v.rh_epsr = in.rh_epsr(), v.rh_top = in.rh_top(), v.rh_depth = in.rh_depth(), v.rh_dtype = opt.dtype;
  // The antenna name keeps at most its first 13 characters.
  v.antname = in.rh_antname().substr(0, 13);
  v.name = DztNameOfFile(w.out_name);
  v.text = text;
  v.rg_values = blocks.gain;
  v.proc_hist = blocks.coded_hist;
  v.create_date = in.rh_create();
  DztHdr out;
  SetDzt5xHeader(v, &out);
  return out;
}

bool WriteTraceRecords(OutputFile& out, const uint8_t* data, size_t bytes) {
  // Each write is at most 4 MiB. A failed write stops the loop and returns false; zero bytes
  // returns true without writing.
  while (bytes > 0) {
    const size_t n = std::min(bytes, kWriteBlockBytes);
    if (!out.Write(data, n)) return false;
    data += n;
    bytes -= n;
  }
  return true;
}

bool WriteSegyTraceRecords(OutputFile& out, const SegyReelHdr& reel, uint8_t* data, size_t bytes,
                           size_t record_bytes) {
  // The trace headers are changed in the caller's buffer before any byte is written, so the buffer
  // stays changed even when the write fails.
  StateSegyTraceIntervals(&reel, data, bytes, record_bytes);
  return WriteTraceRecords(out, data, bytes);
}
