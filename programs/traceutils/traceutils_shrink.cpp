// traceutils_shrink: one output trace per round of the group/keep loop, the
// mean of the round (TRACEPACK) or its first trace (THINOUT), written in the
// input's format under a rebuilt header.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "traceutils_core.h"

namespace {

// Stream buffer of the outputs.
constexpr size_t kShrinkBufferBytes = 64512;

template <typename T>
T LoadAt(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void StoreAt(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Sums of one round's samples: values less `zero`, in double precision
// (single precision for SEG-Y floats).
struct RoundSums {
  std::vector<double> d;
  std::vector<float> f;
};

template <typename T>
void AddSamples(const uint8_t* p, size_t n, double zero, double* sums) {
  for (size_t s = 0; s < n; ++s) sums[s] += double(LoadAt<T>(p + s * sizeof(T))) - zero;
}

// Mean of `count` traces back into samples: sum / count + zero, clamped to
// [lo, hi] and truncated.
template <typename T>
void StoreMeans(uint8_t* p, size_t n, const double* sums, double count, double zero, double lo, double hi) {
  for (size_t s = 0; s < n; ++s) {
    const double r = std::clamp(sums[s] / count + zero, lo, hi);
    StoreAt<T>(p + s * sizeof(T), T(r));
  }
}

}  // namespace

int RunTuShrink(const TuInput& in, const std::string& out_name, int64_t start, int64_t end, int64_t k,
                const TuShrinkJob& job) {
  const int bps = in.bytes_per_sample;
  // The samples' storage as the file's description gives it (a DZT's
  // unsigned widths or signed 32-bit after an extended header, DT1 and
  // integer SEG-Y samples signed); floats are summed apart below.
  const int type = in.facts.data_type;
  // Where a trace's samples start and how many are averaged: traces with
  // marker words (DZT) keep them out of the arithmetic.
  const int64_t first_byte = CarriesMarkerWords(in.marks.style) ? 2 * bps : in.trace_bytes - int64_t(in.samples) * bps;
  const size_t n = size_t((in.trace_bytes - first_byte) / bps);

  std::vector<uint8_t> trace;
  RoundSums sums;
  try {
    trace.resize(size_t(in.trace_bytes));
    if (job.average) {
      if (in.path == TuPath::kSegy && in.bytes_per_sample == 4 &&
          (in.segy_format == kSgyFormatFloat || in.segy_format == kSgyFormatIeeeFloat))
        sums.f.assign(n, 0.0f);
      else
        sums.d.assign(n, 0.0);
    }
  } catch (const std::bad_alloc&) {
    std::printf("%s - ERROR: unable to allocate storage for summing trace.\n", job.program);
    return 4;
  }

  // The outputs: the data file, and for DT1 its HD, both under temporary
  // names until everything is written.
  OutputFile out, hd;
  const std::string hd_name = in.path == TuPath::kDt1 ? TuOutputHdName(out_name) : std::string();
  if (!out.Open(out_name, kShrinkBufferBytes) || (!hd_name.empty() && !hd.Open(hd_name, kShrinkBufferBytes))) {
    const int err = errno;
    ConsoleColour(kColourRed);
    std::printf("%s - ERROR: Unable to open output file %s\n", job.program,
                out.IsOpen() ? hd_name.c_str() : out_name.c_str());
    PrintOpenReason(err, out.IsOpen() ? hd_name : out_name, false, false);
    ConsoleResetColour();
    return 5;
  }

  auto fail = [&](const char* what) {
    ConsoleColour(kColourRed);
    std::printf("%s - ERROR: %s\n", job.program, what);
    ConsoleResetColour();
    out.Discard();
    hd.Discard();
    return 6;
  };

  // Output trace i stands for the k records from start + i * k (the last
  // round's for trace end): the headers state that spacing and rate.
  const GprTraceGroups groups{start, end, k};
  SegyReelHdr reel;
  const SegyReelHdr* interval_reel = nullptr;  // a SEG-Y output's, whose interval its trace headers state
  switch (in.path) {
    case TuPath::kDzt: {
      const DztHdr h = BuildTuDztHeader(in, out_name, job.max_text, job.dzt_lines, k);
      if (!out.Write(h.data(), DZT_HDR_BYTES)) return fail("short count writing the DZT header.");
      break;
    }
    case TuPath::kDt1: {
      const int st = WriteTuHd(in, hd, out_name, groups, job.hd_lines, job.hd_layout);
      if (st != 0) return fail(MsgText(SaveSsHdFileMsg, st));
      break;
    }
    case TuPath::kSegy: {
      const int st = BuildTuReel(in, out_name, groups, job.segy_lines, &reel);
      if (st != 0) return fail(MsgText(SetSgyFileHeaderMsg, st));
      interval_reel = &reel;
      if (!out.Write(reel.b, kSegyReelHdrBytes)) return fail("short count writing the SEG-Y reel header.");
      break;
    }
    case TuPath::kOther: return fail("GPR file storage format is not recognized.");
  }

  const int64_t dot_every = std::max<int64_t>(1, (end - start) / k / 10);
  // A mark on any scan of a round moves to its output trace; a scan
  // counter's mark keeps the first marked scan's own value.
  bool marked = false;
  uint32_t mark_word = 0;
  TuRoundVisitor visit;
  visit.record = [&](const TuRound& round, int64_t r, const uint8_t* rec) {
    if (r == 0 && round.index % dot_every == 0) {
      std::putchar('.');
      std::fflush(stdout);
    }
    const uint8_t* tr = rec + in.channel_offset;
    const bool base = round.last ? r == round.count - 1 : r == 0;
    if (!marked && DztBlockMarked(rec, bps, in.marks.style)) {
      marked = true;
      mark_word = DztBlockSample(rec, bps, 1);
    }
    if (base) std::memcpy(trace.data(), tr, trace.size());
    if (!job.average || (round.last && !base)) return;
    const uint8_t* p = tr + first_byte;
    if (!sums.f.empty()) {
      for (size_t s = 0; s < n; ++s) sums.f[s] += LoadAt<float>(p + 4 * s);
    } else if (type == ELEM_U8) {
      AddSamples<uint8_t>(p, n, 128.0, sums.d.data());
    } else if (type == ELEM_U16) {
      AddSamples<uint16_t>(p, n, 32768.0, sums.d.data());
    } else if (type == ELEM_U32) {
      AddSamples<uint32_t>(p, n, 2147483648.0, sums.d.data());
    } else if (bps == 2) {
      AddSamples<int16_t>(p, n, 0.0, sums.d.data());
    } else {
      AddSamples<int32_t>(p, n, 0.0, sums.d.data());
    }
  };
  visit.done = [&](const TuRound& round) {
    uint8_t* p = trace.data() + first_byte;
    if (job.average) {
      const double count = round.last ? 1.0 : double(round.count);
      if (!sums.f.empty()) {
        for (size_t s = 0; s < n; ++s) {
          const float mean = std::clamp(sums.f[s] / float(count), -FLT_MAX, FLT_MAX);
          StoreAt<float>(p + 4 * s, mean);
          sums.f[s] = 0.0f;
        }
      } else {
        if (type == ELEM_U8) {
          StoreMeans<uint8_t>(p, n, sums.d.data(), count, 128.0, 0.0, 255.0);
        } else if (type == ELEM_U16) {
          StoreMeans<uint16_t>(p, n, sums.d.data(), count, 32768.0, 0.0, 65535.0);
        } else if (type == ELEM_U32) {
          StoreMeans<uint32_t>(p, n, sums.d.data(), count, 2147483648.0, 0.0, 4294967295.0);
        } else if (bps == 2) {
          StoreMeans<int16_t>(p, n, sums.d.data(), count, 0.0, -32768.0, 32767.0);
        } else {
          StoreMeans<int32_t>(p, n, sums.d.data(), count, 0.0, -2147483648.0, 2147483647.0);
        }
        std::fill(sums.d.begin(), sums.d.end(), 0.0);
      }
    }
    // The output trace's number: a DZT's marker words, a DT1's or SEG-Y's
    // trace header (each call leaves the other formats alone).
    PutDztMarkWords(trace.data(), bps, in.marks, round.index, marked, mark_word);
    TuRenumberTrace(in.path, trace.data(), round.index);
    StateSegyTraceIntervals(interval_reel, trace.data(), trace.size(), trace.size());
    marked = false;
    return out.Write(trace.data(), trace.size());
  };

  int64_t written = 0;
  const int st = RunTuRounds(in, start, end, k, visit, &written);
  if (st == 3) {
    out.Discard();
    hd.Discard();
    std::printf("%s - ERROR: unable to allocate storage for one chunk of traces.\n", job.program);
    return 4;
  }
  if (st != 0) {
    const std::string what =
        FormatText("%s at trace %lld; no output written.", st == 1 ? "read error" : "write error",
                   (long long)(start + written * k));
    return fail(what.c_str());
  }
  if (!CommitOutputs({&out, &hd})) return fail("the output files could not be written whole; no output written.");
  return 0;
}

namespace {

void RedLine(const std::string& text) {
  ConsoleColour(kColourRed);
  std::printf("%s", text.c_str());
  ConsoleResetColour();
}

// Loads the input for `channel`; the program's status after its message, or 0.
int LoadForShrink(const char* program, const std::string& name, int channel, bool formswap_on_failure,
                  const std::function<void()>* announce, TuInput* in) {
  const int st = LoadTuInput(name, channel, in);
  if (st == kTuNotRecognised) {
    RedLine(FormatText("%s\n", MsgText(GetGprFileTypeMsg, in->facts.type_status)));
    PrintTuUnrecognisedInput(*in);
    // An input (or its HD) that cannot be opened is no matter of format:
    // both programs end as for any input they cannot read, and FORMSWAP,
    // which converts formats, is no help.
    const int why = in->facts.type_status;
    const bool unopened = (why >= 2 && why <= 4) || (why >= 6 && why <= 8);
    if (!formswap_on_failure || unopened) return 1;
    PrintFormswapLines(program);
    return 3;
  }
  if (st == kTuOtherFormat) {
    PrintFormswapLines(program);
    PrintTuUnrecognisedInput(*in);
    return 3;
  }
  if (announce != nullptr && *announce) (*announce)();
  switch (st) {
    case kTuHeaderFailed: RedLine(FormatText("%s\n", TuHeaderMessage(*in))); return 3;
    case kTuBadSegyFormat: RedLine(FormatText("%s - ERROR: Unvalid SEG-Y sample format code.\n", program)); return 4;
    case kTuBadLayout:
      RedLine(FormatText("%s - ERROR: the traces of %s do not fit in the file.\n", program, name.c_str()));
      PrintTuLayoutDisagreement(*in);
      return 4;
    default: break;
  }
  // Every output scan starts with two mark words (FFFFh, then F1h or E8h
  // in the high byte): a scan shorter than that has no room for them.
  if (in->path == TuPath::kDzt && in->samples < 2) {
    RedLine(FormatText("%s - ERROR: the scans of %s hold %d sample(s), too few for the two mark words; "
                       "no output written.\n",
                       program, name.c_str(), in->samples));
    return 4;
  }
  const GprFileFacts& f = in->facts;
  if (in->path == TuPath::kDzt && f.header_status >= 9)
    std::printf("%s\n", MsgText(ReadOneDztHeaderMsg, f.header_status));
  return 0;
}

}  // namespace

int TuShrinkFront(const char* program, const std::string& in_name, const std::string& out_name, bool batch,
                  bool refuse_signed, bool formswap_on_failure, bool k_is_skip, const std::function<void()>& announce, TuInput* in,
                  int64_t* start, int64_t* end, int64_t* k) {
  const std::string same = FormatText("\n%s - ERROR: input and output filenames are the same.\n", program);
  if (UpperCopy(in_name) == UpperCopy(out_name)) {
    RedLine(same);
    return 2;
  }
  int st = LoadForShrink(program, in_name, 0, formswap_on_failure, &announce, in);
  if (st != 0) return st;
  if (in->path == TuPath::kDzt && in->facts.num_hdrs > 1 && !batch) {
    const int channel = TuChooseChannel(in->facts.num_hdrs);
    if (channel < 0) {
      RedLine(FormatText("\n%s - ERROR: no channel was chosen (no key came); use /b to take channel 0.\n",
                         program));
      return 3;
    }
    if (channel != 0 && (st = LoadForShrink(program, in_name, channel, formswap_on_failure, nullptr, in)) != 0)
      return st;
  }
  const GprFileFacts& f = in->facts;
  // Signed 32-bit samples the library reads as such (the extended header) are
  // stacked as signed; other signed or floating-point type codes are refused.
  if (refuse_signed && f.type_code_not_read) {
    RedLine(FormatText("%s - ERROR: signed or floating-point DZT samples (type code 0x%02X) cannot be stacked.\n",
                       program, unsigned(f.dzt_hdr.rh_dtype())));
    return 4;
  }
  if (DebugMode()) {
    if (in->path == TuPath::kDt1) PrintSsHdInfo("stdout", f.hd_filename.c_str(), &f.hd, SsHdPrintStyle::kLabelled);
    if (in->path == TuPath::kSegy) PrintSegyReelHdr(f.byte_order, f.traces, "stdout", in_name.c_str(), f.reel.get());
  }
  WarnTuTracesShort(program, in_name, *in);
  const int64_t asked_end = *end;
  if (!TuApplyRange(in->records, start, end, k, k_is_skip)) {
    RedLine(FormatText("%s - ERROR: (end - start) is less than 1.\n", program));
    return 4;
  }
  // An END the rules replace by the last trace is said, so that the traces
  // written are no surprise (-1 asks for the last trace).  The line of the
  // announcement before it is still open: the note takes a line of its own.
  if (asked_end != -1 && asked_end != *end)
    std::printf("\n%s: END %lld %s; the last trace, %lld, is taken as END.\n", program, (long long)asked_end,
                asked_end >= in->records ? "is past the last trace" : "is not after START", (long long)*end);
  const std::string out_hd = in->path == TuPath::kDt1 ? TuOutputHdName(out_name) : std::string();
  if (TuOutputsClash({out_name, out_hd}, {in_name, in->path == TuPath::kDt1 ? f.hd_filename : std::string()})) {
    RedLine(same);
    return 2;
  }
  if (ReportOutputsRefused({out_name, out_hd})) return 5;
  return 0;
}
