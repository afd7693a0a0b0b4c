// TRACEMIX: checks that two inputs have one layout, then combines their
// traces in blocks and writes the first input's layout with its header
// updated.
#include "tracemix.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstring>

#include "traceutils_core.h"

namespace {

// Buffer size passed to each output file when it is opened.
constexpr size_t kMixBufferBytes = 64512;
// Target size of one read block; per_block is derived from it.
constexpr size_t kMixBlockBytes = size_t(1) << 20;

// Declared first in TracemixMain, so every return resets the console colour.
struct ColourReset {
  ~ColourReset() { ConsoleResetColour(); }
};

// Shown for a usage word, or when there are fewer than three file names.
void TracemixUsage() {
  std::printf("\n");
  PrintUsageBox({"",
                 UsageRule(),
                 "   Usage: TRACEMIX in_filename1 in_filename2 out_filename [/a /b /d]",
                 "     This program subtracts/adds in_filename2 from/to in_filename1 and stores",
                 "       the results to disk as out_filename.",
                 "     Recognized storage formats include: GSSI DZT, S&S DT1/HD, and SEG-Y.",
                 "",
                 "   Required command line arguments:",
                 "     in_filename1 - The name of the first input GPR data file.",
                 "     in_filename2 - The name of the second input GPR data file.",
                 "     out_filename - The name of the output GPR data file.",
                 "   Information from the the first file header is used for the output file",
                 "     header - if applicable, modification date, comments, and processing",
                 "     history are changed.",
                 "   NOTE: Files MUST HAVE the same number of traces, one channel (DZT files),",
                 "      same number of samples per trace, same sample rate (time interval between",
                 "      samples), and the same storage format.",
                 "   Optional command line arguments (do not include brackets):",
                 "     /a - add the data sets instead of the default which is to subtract them.",
                 "     /b - turn batch processing on.",
                 "     /d - turn debugging on.",
                 FormatText(" Version 1.00 - Last Revision Date: %s at %s", __DATE__, __TIME__),
                 "",
                 UsageRule()});
}

// memcpy reads values at any byte offset in the record, in the machine's own byte order.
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

// r = (a - zero) -/+ (b - zero) + zero over n samples, clamped and truncated;
// the result replaces a.
template <typename T>
void Mix(uint8_t* a, const uint8_t* b, size_t n, bool add, double zero, double lo, double hi) {
  for (size_t s = 0; s < n; ++s) {
    const double x = double(LoadAt<T>(a + s * sizeof(T))) - zero, y = double(LoadAt<T>(b + s * sizeof(T))) - zero;
    StoreAt<T>(a + s * sizeof(T), T(std::clamp((add ? x + y : x - y) + zero, lo, hi)));
  }
}

// Combines one trace of the second input into the first's, in place.
void MixTrace(const TuInput& in, uint8_t* a, const uint8_t* b, bool add) {
  const int bps = in.bytes_per_sample;
  if (in.path == TuPath::kDzt) {
    // The marker words stay the first input's.
    const size_t n = size_t(in.samples - 2), at = size_t(2 * bps);
    if (bps == 1) Mix<uint8_t>(a + at, b + at, n, add, 128.0, 0.0, 255.0);
    else if (bps == 2) Mix<uint16_t>(a + at, b + at, n, add, 32768.0, 0.0, 65535.0);
    else if (in.facts.data_type == ELEM_S32) Mix<int32_t>(a + at, b + at, n, add, 0.0, -2147483648.0, 2147483647.0);
    else Mix<uint32_t>(a + at, b + at, n, add, 2147483648.0, 0.0, 4294967295.0);
    return;
  }
  // For DT1 and SEG-Y the samples fill the end of the record after the trace header; for example,
  // 1264 trace bytes with 512 two-byte samples start the data at byte 240.
  const size_t at = size_t(in.trace_bytes - int64_t(in.samples) * bps), n = size_t(in.samples);
  // 2-byte samples are signed with zero level 0.
  if (bps == 2) {
    Mix<int16_t>(a + at, b + at, n, add, 0.0, -32768.0, 32767.0);
  } else if (in.segy_format == kSgyFormatFloat || in.segy_format == kSgyFormatIeeeFloat) {
    for (size_t s = 0; s < n; ++s) {
      const double x = LoadAt<float>(a + at + 4 * s), y = LoadAt<float>(b + at + 4 * s);
      StoreAt<float>(a + at + 4 * s, float(std::clamp(add ? x + y : x - y, -double(FLT_MAX), double(FLT_MAX))));
    }
  } else {
    // All other sample types are mixed as signed 32-bit.
    Mix<int32_t>(a + at, b + at, n, add, 0.0, -2147483648.0, 2147483647.0);
  }
}

// The refusal of two inputs whose layouts differ: status and text, or 0.
int CompareInputs(const TuInput& a, const TuInput& b, std::string* text) {
  auto refuse = [&](int status, const char* what) {
    *text = what;
    return status;
  };
  if (a.path == TuPath::kDzt) {
    const DztHdr &x = a.facts.dzt_hdr, &y = b.facts.dzt_hdr;
    if (a.facts.num_hdrs > 1 || b.facts.num_hdrs > 1)
      return refuse(7, "\nTRACEMIX: ERROR - Both input DZT files must have only one channel\n");
    if (x.rh_bits() != y.rh_bits()) return refuse(7, "\nTRACEMIX: ERROR - Both input DZT files must have same sample size\n");
    if (x.rh_nsamp() != y.rh_nsamp())
      return refuse(7, "\nTRACEMIX: ERROR - Both input DZT files must have same number of samples\n");
    if (x.rh_nsamp() < 2) return refuse(7, "\nTRACEMIX: ERROR - DZT traces must hold more than their two marker words\n");
    // Signedness is the library's reading of the file (the extended header of
    // recent units: signed 32-bit samples, zero level 0); a type code the
    // library does not read that way names samples that cannot be mixed.
    const bool signed_a = a.facts.data_type == ELEM_S32, signed_b = b.facts.data_type == ELEM_S32;
    if (a.facts.type_code_not_read || b.facts.type_code_not_read)
      return refuse(7, "\nTRACEMIX: ERROR - signed or floating-point DZT samples cannot be mixed\n");
    if (signed_a != signed_b)
      return refuse(7, "\nTRACEMIX: ERROR - One input DZT file holds signed samples and the other unsigned ones; "
                       "both must be of the same kind\n");
    if (x.rh_range() != y.rh_range())
      return refuse(7, "\nTRACEMIX: ERROR - Both input DZT files must have the same time range (sample rate)\n");
    return 0;
  }
  // For DT1, only the sample count and the total time window are compared.
  if (a.path == TuPath::kDt1) {
    if (a.facts.hd.num_samples != b.facts.hd.num_samples)
      return refuse(6, "\nTRACEMIX: ERROR - Both input DT1 files must have same number of samples\n");
    if (a.facts.hd.total_time_ns != b.facts.hd.total_time_ns)
      return refuse(6, "\nTRACEMIX: ERROR - Both input DT1 files must have the same time window (sample rate)\n");
    return 0;
  }
  // For SEG-Y, the reel headers are compared on sample count, format code, byte order and sample
  // interval.
  const SegyReelHdr &x = *a.facts.reel, &y = *b.facts.reel;
  if (x.SamplesPerTrace() != y.SamplesPerTrace())
    return refuse(6, "\nTRACEMIX: ERROR - Both input SGY files must have same number of samples\n");
  if (a.segy_format != b.segy_format || a.big_endian != b.big_endian)
    return refuse(6, "\nTRACEMIX: ERROR - Both input SGY files must have the same sample format and byte order\n");
  if (x.I16(kSgySampleInterval) != y.I16(kSgySampleInterval))
    return refuse(6, "\nTRACEMIX: ERROR - Both input SGY files must have the same sample interval\n");
  return 0;
}

}  // namespace

// Parses names and switches, loads both inputs and checks they match, and opens the reader and
// writers. It then writes the first input's header, mixes block by block into the first input's
// buffer, and commits. Failures after the outputs open discard them.
int TracemixMain(int argc, char** argv) {
  ColourReset reset;
  if (const auto end = AnswerUsageWords(argc, argv, TracemixUsage, 1, IsSlashSwitchWord)) return *end;
  if (argc < 4) {
    TracemixUsage();
    return 1;
  }
  const std::string in1 = argv[1], in2 = argv[2], out_name = argv[3];
  // Names are compared in upper case, so names that differ only in letter case count as the same
  // file.
  const std::string up1 = UpperCopy(in1), up2 = UpperCopy(in2), up_out = UpperCopy(out_name);
  bool add = false;
  // Every word after the third is checked for /A, /D and /B anywhere in it.
  for (int a = 4; a < argc; ++a) {
    const std::string arg = UpperCopy(argv[a]);
    if (arg.find("/A") != std::string::npos) add = true;
    if (arg.find("/D") != std::string::npos) SetDebugMode(true);
    if (arg.find("/B") != std::string::npos) SetBatchMode(true);
  }
  ConsoleColour(kColourRed);
  const char* const same_out = "\nTRACEMIX: ERROR - Output filename must be different from input file names.\n";
  if (up1 == up2) {
    std::printf("\nTRACEMIX: ERROR - Input filenames must be different.\n");
    return 1;
  }
  if (up_out == up1 || up_out == up2) {
    std::printf("%s", same_out);
    return 1;
  }

  TuInput a, b;
  int loaded[2] = {0, 0};
  // The status of a goes to loaded[0] and that of b to loaded[1]; only unrecognised and
  // other-format files stop the run here, and the rest wait until the formats are compared.
  for (TuInput* in : {&a, &b}) {
    const int st = loaded[in == &b] = LoadTuInput(in == &a ? in1 : in2, 0, in);
    if (st == kTuNotRecognised) {
      std::printf("%s\n", MsgText(GetGprFileTypeMsg, in->facts.type_status));
      PrintTuUnrecognisedInput(*in);
      return 2;
    }
    if (st == kTuOtherFormat) {
      PrintFormswapLines("TRACEMIX");
      PrintTuUnrecognisedInput(*in);
      return 99;
    }
  }
  // Mismatched formats are reported before any header or layout error.
  if (a.path != b.path) {
    std::printf("\nTRACEMIX: ERROR - Both input files must have same storage format\n");
    return 3;
  }
  // Header failures give 6 for DZT and 5 otherwise; a bad SEG-Y code gives 4; a bad layout gives 7
  // for DZT and 6 otherwise.
  for (TuInput* in : {&a, &b}) {
    const int st = loaded[in == &b];
    if (st == kTuHeaderFailed) {
      std::printf("\n%s\n", TuHeaderMessage(*in));
      return in->path == TuPath::kDzt ? 6 : 5;
    }
    if (st == kTuBadSegyFormat) {
      std::printf("\nTRACEMIX - ERROR: Unvalid SEG-Y sample format code.\n");
      return 4;
    }
    if (st == kTuBadLayout) {
      std::printf("\nTRACEMIX: ERROR - the traces of %s do not fit in the file.\n", in->name.c_str());
      PrintTuLayoutDisagreement(*in);
      return in->path == TuPath::kDzt ? 7 : 6;
    }
  }
  // Equal trace counts are checked as equal file sizes.
  if (a.file_size != b.file_size) {
    std::printf("\nTRACEMIX: ERROR - Both input files must have the same number of traces\n");
    return 4;
  }
  std::string refusal;
  if (int st = CompareInputs(a, b, &refusal); st != 0) {
    std::printf("%s", refusal.c_str());
    return st;
  }
  const std::string out_hd = a.path == TuPath::kDt1 ? TuOutputHdName(out_name) : std::string();
  // The output and its HD must differ from both inputs and from both input HD names.
  if (TuOutputsClash({out_name, out_hd}, {in1, in2, a.facts.hd_filename, b.facts.hd_filename})) {
    std::printf("%s", same_out);
    return 1;
  }
  // The status of a file that cannot be opened: 5 for DZT lines, 7 for the others.
  const int open_status = a.path == TuPath::kDzt ? 5 : 7;
  if (ReportOutputsRefused({out_name, out_hd})) return open_status;
  ConsoleColour(kColourCyan);

  const std::string line = FormatText(add ? "\nTRACEMIX: %s added to %s\n" : "\nTRACEMIX: %s subtracted from %s\n",
                                      up2.c_str(), up1.c_str());
  const char* kind = a.path == TuPath::kDzt ? "DZT" : a.path == TuPath::kDt1 ? "DT1" : "SGY";
  GprTraceReader fa, fb;
  const int status_a = OpenTuRecords(a, &fa), status_b = OpenTuRecords(b, &fb);
  // Status 1 is an open failure; the file named is in1 if a failed, otherwise in2. Status 2 is
  // handled once the blocks are set up.
  if (status_a == 1 || status_b == 1) {
    const int err = errno;
    std::printf("\nTRACEMIX: ERROR - Unable to open input %s file %s\n", kind, (status_a != 1 ? in2 : in1).c_str());
    PrintOpenReason(err, status_a != 1 ? in2 : in1, false, true);
    return open_status;
  }
  OutputFile out, hd;
  if (!out.Open(out_name, kMixBufferBytes) || (!out_hd.empty() && !hd.Open(out_hd, kMixBufferBytes))) {
    const int err = errno;
    std::printf("\nTRACEMIX: ERROR - Unable to open output %s file %s\n", kind,
                (out.IsOpen() ? out_hd : out_name).c_str());
    PrintOpenReason(err, out.IsOpen() ? out_hd : out_name, true, true);
    return open_status;
  }
  // Discards both outputs and ends with 9, so no partial file is left behind.
  auto io_failure = [&](const char* what) {
    ConsoleColour(kColourRed);
    std::printf("\nTRACEMIX: ERROR - %s; no output written.\n", what);
    out.Discard();
    hd.Discard();
    return 9;
  };

  SegyReelHdr reel;
  const SegyReelHdr* interval_reel = nullptr;  // a SEG-Y output's, whose interval its trace headers state
  switch (a.path) {
    case TuPath::kDzt: {
      // The DZT header comes from the first input, and its field 30 is replaced by the note line
      // alone.
      DztHdr o = TuOutputDztHeader(a, a.facts.dzt_hdr, a.facts.header_bytes, 0);
      const uint32_t now = DztDateNow().Pack();
      const std::string name = DztNameOfFile(out_name);
      SetDztHeaderField(12, &now, &o);
      SetDztHeaderField(26, name.c_str(), &o);
      SetDztHeaderField(30, line.c_str(), &o);
      if (!out.Write(o.data(), DZT_HDR_BYTES)) return io_failure("short count writing the DZT header");
      break;
    }
    case TuPath::kDt1: {
      const SsHdInfo& h = a.facts.hd;
      // Unlike a reversal, positions keep their order and the step keeps its sign.
      const int st = WriteTuHd(a, hd, out_name, long(a.records), h.start_pos, h.final_pos, h.step_size, line,
                               SsHdLayout::kLabelled);
      if (st != 0) return io_failure(MsgText(SaveSsHdFileMsg, st));
      break;
    }
    case TuPath::kSegy: {
      const GprFileInfo c = TuSegyCards(a);
      const int st = BuildTuReel(a, out_name, long(a.records), c.starting_position, c.final_position,
                                 c.position_step_size, line, &reel);
      if (st != 0) return io_failure(MsgText(SetSgyFileHeaderMsg, st));
      interval_reel = &reel;
      if (!out.Write(reel.b, kSegyReelHdrBytes)) return io_failure("short count writing the SEG-Y reel header");
      break;
    }
    case TuPath::kOther: return 99;
  }

  std::printf(add ? "\nTRACEMIX: Adding file %s to %s ..." : "\nTRACEMIX: Subtracting file %s from %s ...",
              up2.c_str(), up1.c_str());
  std::fflush(stdout);
  const int64_t R = a.record_bytes;
  // Records per block: 1024-byte records give 1024; a record larger than the block size gives 1.
  const int64_t per_block = std::max<int64_t>(1, int64_t(kMixBlockBytes) / R);
  std::vector<uint8_t> ba, bb;
  bool have_blocks = status_a != 2 && status_b != 2;  // the readers' own blocks
  try {
    if (have_blocks) {
      ba.resize(size_t(per_block * R));
      bb.resize(size_t(per_block * R));
    }
  } catch (const std::bad_alloc&) {
    // A failed allocation is treated like a reader that had no blocks: both end with 8.
    have_blocks = false;
  }
  if (!have_blocks) {
    std::printf("\nTRACEMIX: ERROR - Unable to allocate temporary storage for traces.\n");
    out.Discard();
    hd.Discard();
    return 8;
  }
  // Any status other than 0 left here is reported as a positioning failure.
  if (status_a != 0 || status_b != 0) return io_failure("unable to position the inputs at their first trace");
  // The loop covers the smaller of the two record counts.
  const int64_t records = std::min(a.records, b.records);
  int64_t done = 0;
  while (done < records) {
    // The last block may hold fewer than per_block records.
    const size_t n = size_t(std::min(per_block, records - done));
    if (!ReadTuRecords(fa, R, ba.data(), int64_t(n)) || !ReadTuRecords(fb, R, bb.data(), int64_t(n)))
      return io_failure("short count reading the input traces");
    for (size_t t = 0; t < n; ++t) {
      // A dot is printed every 100 traces, counted across blocks.
      if ((done + int64_t(t)) % 100 == 0) std::putchar('.');
      uint8_t* ta = ba.data() + t * size_t(R);
      uint8_t* tb = bb.data() + t * size_t(R);
      // The result replaces the trace in ba; bb is only read.
      MixTrace(a, ta, tb, add);
    }
    std::fflush(stdout);
    // The interval is stated on the whole block just before writing; interval_reel is null for DZT
    // and DT1.
    StateSegyTraceIntervals(interval_reel, ba.data(), n * size_t(R), size_t(R));
    if (!out.Write(ba.data(), n * size_t(R))) return io_failure("short count writing the output traces");
    done += int64_t(n);
  }
  if (!CommitOutputs({&out, &hd})) return io_failure("the output files could not be written whole");
  // done is printed as an unsigned value.
  std::printf("\nNew file %s contains %u traces\n", up_out.c_str(), unsigned(done));
  std::printf("\nTRACEMIX finished.\n");
  return 0;
}
