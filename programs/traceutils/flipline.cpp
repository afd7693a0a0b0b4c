// FLIPLINE: reverses the traces of a DZT (whole scans of every channel), DT1
// or SEG-Y file, read backwards in chunks of whole records.
#include "flipline.h"

#include <cerrno>

#include "traceutils_core.h"

namespace {

// Buffer size passed to each output file (the data file and, for DT1, its HD) when it is opened.
constexpr size_t kFlipBufferBytes = 65536;

// Every way out of the program resets the console colour.
struct ColourReset {
  // Because reset is the first local of FliplineMain, this runs on every return, error paths
  // included, so the console never stays red or cyan.
  ~ColourReset() { ConsoleResetColour(); }
};

// Shown when AnswerUsageWords answers a usage word, and when fewer than two file names are given.
void FliplineUsage() {
  PrintUsageBox({UsageRule(),
                 "  Usage: FLIPLINE in_filename out_filename",
                 kSuiteCreditLine,
                 "  This program reverses the traces in a GPR file.",
                 "     Recognized storage formats include: GSSI DZT, S&S DT1/HD, and SEG-Y.",
                 "  Required command line arguments:",
                 "     in_filename  - The name of the input GPR data file.",
                 "     out_filename - The name of the output (reversed) GPR data file.",
                 "  Information from the the input file header is used for the output file",
                 "     header.  If applicable, modification date, comments, and processing",
                 "     history are changed.",
                 "  Example call: FLIPLINE file1.dzt file1r.dzt",
                 UsageVersionLine("1.05.11.01", "May 11, 2001", "13:58:47"),
                 "",
                 UsageRule()});
}

// The step of the reversed line: a step of 0 stays 0 (its negation, -0,
// would be written "-0.000000").
double ReversedStep(double step) { return step == 0 ? 0.0 : -step; }

// Format word for the open-error messages; any path that is neither DZT nor DT1 is reported as
// "SGY".
const char* KindOf(TuPath path) { return path == TuPath::kDzt ? "DZT" : path == TuPath::kDt1 ? "DT1" : "SGY"; }

}  // namespace

// Checks the arguments and names, loads the input, and opens the reader and writers. It then
// writes the headers for the format, reverses the records in chunks, checks the output size and
// commits. Statuses: 0 done, 1 argument or name error, 2 unrecognised, 4 bad SEG-Y code, 5/6/7
// header, open or I/O failures, 10 size mismatch, 99 other format.
int FliplineMain(int argc, char** argv) {
  ColourReset reset;
  // When AnswerUsageWords yields a value, the run ends with that status and nothing else is done.
  if (const auto end = AnswerUsageWords(argc, argv, FliplineUsage, 1)) return *end;
  if (argc < 3) {
    FliplineUsage();
    ConsoleColour(kColourRed);
    std::printf("\nFLIPLINE: ERROR - Insufficient command line arguments.\n");
    return 1;
  }
  const std::string in_name = argv[1], out_name = argv[2];
  // Red is set before the name checks so their errors print in red; cyan replaces it only once
  // every check has passed.
  ConsoleColour(kColourRed);
  const char* const same = "\nFLIPLINE: ERROR - Output filename must be different from input file name.\n";
  // An exact string comparison; the companion HD names are compared later by TuOutputsClash.
  if (in_name == out_name) {
    std::printf("%s", same);
    return 1;
  }

  TuInput in;
  switch (LoadTuInput(in_name, 0, &in)) {
    case kTuLoaded: break;
    case kTuNotRecognised:
      std::printf("\n%s\n", MsgText(GetGprFileTypeMsg, in.facts.type_status));
      PrintTuUnrecognisedInput(in);
      return 2;
    case kTuOtherFormat:
      PrintFormswapLines("FLIPLINE");
      PrintTuUnrecognisedInput(in);
      return 99;
    // A header that cannot be read ends with 6 for DZT input and 5 for DT1 or SEG-Y.
    case kTuHeaderFailed: std::printf("\n%s\n", TuHeaderMessage(in)); return in.path == TuPath::kDzt ? 6 : 5;
    case kTuBadSegyFormat: std::printf("\nFLIPLINE - ERROR: Unvalid SEG-Y sample format code.\n"); return 4;
    default:
      std::printf("\nFLIPLINE: ERROR - the traces of %s do not fit in the file.\n", in_name.c_str());
      PrintTuLayoutDisagreement(in);
      return 6;
  }
  const GprFileFacts& f = in.facts;
  // A DZT header status of 9 or more did not stop the load, so its message is printed as a note
  // and the run goes on.
  if (in.path == TuPath::kDzt && f.header_status >= 9) std::printf("\n%s\n", MsgText(ReadOneDztHeaderMsg, f.header_status));
  const std::string out_hd = in.path == TuPath::kDt1 ? TuOutputHdName(out_name) : std::string();
  // A DT1 output also writes an HD file, so both output names are checked against the input and
  // its own HD.
  if (TuOutputsClash({out_name, out_hd}, {in_name, in.path == TuPath::kDt1 ? f.hd_filename : std::string()})) {
    std::printf("%s", same);
    return 1;
  }
  // The status of a file that cannot be opened: 5 for a DZT line, 7 for the others.
  const int open_status = in.path == TuPath::kDzt ? 5 : 7;
  // An output name that cannot be used gives the same status as an output that fails to open.
  if (ReportOutputsRefused({out_name, out_hd})) return open_status;
  ConsoleColour(kColourCyan);

  // The traces are those the header counts, as every trace utility counts
  // them: a DT1 whose HD gives fewer traces than the file holds has the
  // rest left out, as THINOUT leaves it; only a piece after the last whole
  // trace of the file is worth a warning.
  const int64_t data_bytes =
      in.records < in.file_records ? in.records * in.record_bytes : in.file_size - in.data_offset;
  // Splits the data bytes into whole records and chunks; any bytes left past the last whole record
  // are reported in partial_bytes and never written.
  const TuChunkPlan plan = PlanTuChunks(data_bytes, in.record_bytes);
  if (plan.partial_bytes > 0)
    std::printf("\nFLIPLINE - WARNING: the last %lld bytes of %s are not a whole trace and are left out.\n",
                (long long)plan.partial_bytes, in_name.c_str());
  WarnTuTracesShort("FLIPLINE", in_name, in);

  // A reader short of memory is reported where the reversal would report it.
  GprTraceReader input;
  const int input_status = OpenTuRecords(in, &input);
  // Status 0 is ready and status 2 is carried forward to the reversal step; any other value is an
  // open failure.
  if (input_status != 0 && input_status != 2) {
    // errno is saved before printf can change it.
    const int err = errno;
    ConsoleColour(kColourRed);
    std::printf("\nFLIPLINE: ERROR - Unable to open input %s file %s\n", KindOf(in.path), in_name.c_str());
    PrintOpenReason(err, in_name, false, true);
    return open_status;
  }
  OutputFile out, hd;
  // If the data file fails, the HD file is not tried; the message then names out_name, otherwise
  // it names out_hd.
  if (!out.Open(out_name, kFlipBufferBytes) || (!out_hd.empty() && !hd.Open(out_hd, kFlipBufferBytes))) {
    const int err = errno;
    ConsoleColour(kColourRed);
    std::printf("\nFLIPLINE: ERROR - Unable to open output %s file %s\n", KindOf(in.path),
                out.IsOpen() ? out_hd.c_str() : out_name.c_str());
    PrintOpenReason(err, out.IsOpen() ? out_hd : out_name, true, true);
    return open_status;
  }

  // Note line added to the output header's text: appended to the DZT comment, and passed to the
  // DT1 and SEG-Y header builders.
  const std::string line = FormatText("\nFLIPLINE: traces in %s reversed\n", in_name.c_str());
  int64_t header_bytes_out = 0;
  SegyReelHdr reel;
  const SegyReelHdr* interval_reel = nullptr;  // a SEG-Y output's, whose interval its trace headers state
  switch (in.path) {
    case TuPath::kDzt: {
      // Date and name are computed once and stamped on every channel header alike.
      const uint32_t now = DztDateNow().Pack();
      const std::string name = DztNameOfFile(out_name);
      // One header per channel; each is read again from the input by its index h.
      for (int h = 0; h < f.num_hdrs; ++h) {
        int num_hdrs = 0, num_traces = 0, header_bytes = 0;
        DztHdr hdr;
        const int st = ReadOneDztHeader(in_name.c_str(), &num_hdrs, &num_traces, h, &header_bytes, &hdr);
        if (!DztHeaderUsable(st)) {
          ConsoleColour(kColourRed);
          std::printf("\n%s\n", MsgText(ReadOneDztHeaderMsg, st));
          return 6;
        }
        // Fields 12 and 26 receive the packed date and the file name on every header; only the
        // first header gets the comment text in field 30.
        DztHdr o = TuOutputDztHeader(in, hdr, header_bytes, h);
        SetDztHeaderField(12, &now, &o);
        SetDztHeaderField(26, name.c_str(), &o);
        if (h == 0) {
          std::string text = CopyDztHdrBlocks(hdr, header_bytes, 399, 0, 0).text;
          // The note is appended only if the result stays under 398 characters; for example, 390 +
          // 30 is left as the 390-character text.
          if (text.size() + line.size() < 398) text += line;
          SetDztHeaderField(30, text.c_str(), &o);
        }
        if (!out.Write(o.data(), DZT_HDR_BYTES)) {
          ConsoleColour(kColourRed);
          std::printf("\nFLIPLINE: ERROR - short count from fwrite() to file %s\n", out_name.c_str());
          return 6;
        }
      }
      // The DZT headers are counted into the expected output size; for DT1 this stays 0 because
      // its header goes to the separate HD file.
      header_bytes_out = int64_t(f.num_hdrs) * int64_t(DZT_HDR_BYTES);
      break;
    }
    case TuPath::kDt1: {
      const SsHdInfo& h = f.hd;
      // Start and final positions are swapped and the step negated, so a line from 0 to 10 in
      // steps of 0.05 is described as 10 to 0 in steps of -0.05.
      const int st = WriteTuHd(in, hd, out_name, long(plan.records), h.final_pos, h.start_pos,
                               ReversedStep(h.step_size), line, SsHdLayout::kLabelled);
      if (st != 0) {
        ConsoleColour(kColourRed);
        std::printf("\n%s\n", MsgText(SaveSsHdFileMsg, st));
        return 7;
      }
      break;
    }
    case TuPath::kSegy: {
      const GprFileInfo c = TuSegyCards(in);
      // Same swap and negation for the SEG-Y position cards.
      const int st = BuildTuReel(in, out_name, long(plan.records), c.final_position, c.starting_position,
                                 ReversedStep(c.position_step_size), line, &reel);
      interval_reel = &reel;
      // A build failure and a short reel write both end with 7, each with its own message.
      if (st != 0 || !out.Write(reel.b, kSegyReelHdrBytes)) {
        ConsoleColour(kColourRed);
        std::printf("\n%s\n", st != 0 ? MsgText(SetSgyFileHeaderMsg, st) : "FLIPLINE: ERROR - short count from fwrite().");
        return 7;
      }
      header_bytes_out = kSegyReelHdrBytes;
      break;
    }
    case TuPath::kOther: return 99;
  }

  std::printf("FLIPLINE: Reversing scan order ");
  std::fflush(stdout);
  // A dot is printed on each chunk index divisible by dot_every, about ten dots in all; for
  // example, 35 chunks give dot_every 3.
  const int64_t dot_every = std::max<int64_t>(1, plan.chunks / 10);
  int64_t written = 0, chunk_at = 0;
  // Status 2 from opening skips the reversal and becomes 3 (the allocation error). Otherwise
  // ReverseTuRecords is given three callbacks, one to edit each record, one to write and one for
  // progress, and it reports where it stopped in written and chunk_at.
  const int st = input_status == 2 ? 3 : ReverseTuRecords(
      input, in.record_bytes, plan,
      [&](uint8_t* rec, int64_t index) {
        // Each record is renumbered by its index in the output; the SEG-Y interval is stated only
        // when interval_reel is set, so never for DZT or DT1.
        TuRenumberTrace(in.path, rec, index);
        TuRenumberDztScan(in, rec, index);
        StateSegyTraceIntervals(interval_reel, rec, size_t(in.record_bytes), size_t(in.record_bytes));
      },
      [&](const uint8_t* data, size_t bytes) { return out.Write(data, bytes); },
      [&](int64_t chunk) {
        if (chunk % dot_every == 0) {
          std::putchar('.');
          std::fflush(stdout);
        }
      },
      &written, &chunk_at);
  if (st == 3) {
    ConsoleColour(kColourRed);
    std::printf("\nFLIPLINE: ERROR - Unable to allocate temporary storage.\n");
    return 6;
  }
  if (st != 0) {
    ConsoleColour(kColourRed);
    std::printf("\nFLIPLINE - ERROR: I/O error reported at chunk %d, trace %d\n", int(chunk_at), int(written));
    std::printf("    WARNING: Reverse operation may not be complete!\n");
    return 7;
  }
  // For DZT, written is printed here as well, labelled as trace chunks.
  if (in.path == TuPath::kDzt)
    std::printf("\nFLIPLINE: %ld trace chunks transferred to %s\n", long(written), out_name.c_str());

  // The output must hold its headers and every whole record read.
  std::fflush(out.Stream());
  // The flush at the line before is needed so the size includes buffered bytes.
  const int64_t out_size = StreamSize(out.Stream());
  // Example: two DZT headers and 100 records of 1024 bytes must give 2 * DZT_HDR_BYTES + 102400
  // bytes.
  if (out_size != header_bytes_out + plan.records * in.record_bytes) {
    ConsoleColour(kColourRed);
    std::printf("\nFLIPLINE - ERROR: Sizes of input and output files do not match.\n");
    std::printf("    WARNING: Reverse operation may not be complete!\n");
    return 10;
  }
  // A failed commit is reported with the same I/O text and status 7 as a failed reversal.
  if (!CommitOutputs({&out, &hd})) {
    ConsoleColour(kColourRed);
    std::printf("\nFLIPLINE - ERROR: I/O error reported at chunk %d, trace %d\n", int(chunk_at), int(written));
    std::printf("    WARNING: Reverse operation may not be complete!\n");
    return 7;
  }
  std::printf("\nFLIPLINE: %ld traces transferred to %s\n", long(written), out_name.c_str());
  std::printf("\nFLIPLINE finished.\n");
  return 0;
}
