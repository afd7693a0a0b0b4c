// HEADSHOW's driver and its listings.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "headshow.h"
#include "radarfile.h"

namespace headshow {

namespace {

// Exit statuses that RunHeadshow and the Show functions return. kNoType covers both a file whose
// type cannot be found and a DT1 file whose HD header cannot be read.
enum Status { kDone = 0, kUsage = 1, kNoType = 2, kNotShown = 3, kBadHeader = 4, kListFailed = 6 };

// Printed when there are too few arguments and for the usage words AnswerUsageWords answers.
// Besides /a, RunHeadshow also reads the /d switch listed here.
void PrintUsage() {
  PrintUsageBox({UsageRule(), "   Usage: HEADSHOW gpr_filename [/a]",
                 kSuiteCreditLine,
                 "   This program displays header information for GPR files.",
                 "   Recognized storage formats include: GSSI DZT, S&S DT1/HD, and SEG-Y.",
                 "\n   Required command line arguments:", "     gpr_filename - name of GPR data file",
                 "\n   Optional command line arguments (do not include brackets):",
                 "     /a - DZT files : display 1st two samples from each DZT trace, till Esc",
                 "                      pressed.  Will also attempt to define tick marker ID's.",
                 "        - DT1 and SGY files: display each trace header, till ESC pressed.",
                 "     /d - turn debugging on.",
                 "  Version 1.08.08.01 - Last Revision Date: August 8, 2001 at 14:19:47\n", UsageRule()});
}

// Sets red, prints, then resets the colour so that later output is not coloured.
void PrintRed(const std::string& text) {
  ConsoleColour(kColourRed);
  std::printf("\n%s\n", text.c_str());
  ConsoleResetColour();
}

// err is the errno left by the failed open. ENOENT and ENOTDIR mean a missing name, EACCES and
// EPERM mean denied access, and any other value, including 0, prints as unknown.
void PrintOpenFailure(const char* name, int err) {
  std::printf("\nHEADSHOW - ERROR: Unable to open input file %s\n", name);
  if (err == ENOENT || err == ENOTDIR)
    std::printf("File or path name not found.\n");
  else if (err == EACCES || err == EPERM)
    std::printf("Read Access denied.\n");
  else
    std::printf("Unknown access error.\n");
}

// The count of marked scans: under the suite's mark value, or for a file
// that counts its scans in the first sample, under that convention.
void PrintMarkCount(const PairSearch& search, const char* mark_value) {
  // CountsScans picks the wording. In a file that counts its scans in the first sample, the count
  // is of scans with a non-zero second sample, not of scans holding mark_value.
  if (CountsScans(search.style))
    std::printf("\nNumber of DZT \"marks\" (scan counter, sample 2 not 0) found = %d\n", search.marks);
  else
    std::printf("\nNumber of DZT v.5x \"marks\" (%s) found = %d\n", mark_value, search.marks);
}

// Reads a header of a DZT file and reports a status; false when the
// status is an error rather than a warning.
bool ReadDztHeader(const char* name, int channel, int* num_hdrs, int* num_traces, int* header_bytes, DztHdr* hdr) {
  // Fills the header count, trace count, header size and hdr for the given channel.
  int status = ReadOneDztHeader(name, num_hdrs, num_traces, channel, header_bytes, hdr);
  if (status == 0) return true;
  std::string msg = MsgText(ReadOneDztHeaderMsg, status);
  PrintRed(msg);
  // Any non-zero status has already been printed in red. DztHeaderUsable decides whether the
  // header may still be shown (a warning) or the run must stop.
  return DztHeaderUsable(status);
}

// Reads a key only when one is waiting, so the listing never blocks. Any key other than Esc is
// consumed and ignored.
bool EscWaiting() { return KeyAvailable() && ReadKey() == KEY_ESC; }

// The first two samples of every scan of the first channel.  The sample
// width and the scan size are those of the scans the reader delivers (the
// first header's), whichever header was shown; a scan of one sample has no
// second sample, which counts as 0.
int ListDztSamples(const char* name) {
  GprFileFacts facts;
  // Uses the facts of channel 0, so the listing always uses that channel. When the facts lookup or
  // the open fails, PrintOpenFailure reports whatever errno holds.
  int fs = GetGprFileFacts(name, 0, nullptr, &facts);
  GprTraceReader reader;
  if (fs != 0 || reader.Open(name, facts) != 0) {
    PrintOpenFailure(name, errno);
    return kListFailed;
  }
  const int sample_bytes = DataElementBytes(facts.data_type);
  const int bits = 8 * sample_bytes;
  // With 2-byte samples and a 2-byte scan this is false, and every second sample is shown as 0.
  const bool two_samples = reader.trace_bytes() >= 2 * int64_t(sample_bytes);
  std::printf("Press a key to start displaying first 2 samples from each trace chunk.\n");
  std::printf("  Then press ESC to quit displaying ...");
  std::fflush(stdout);
  // Esc at the start prompt ends the run successfully, with no rows and no summary.
  if (ReadKey() == KEY_ESC) return kDone;
  std::printf("\n");
  // Signed 32-bit samples (the extended header of recent units) are listed
  // as signed values; the older unsigned 32-bit form lists nothing.
  const bool signed32 = bits == 32 && facts.data_type == ELEM_S32;
  PairSearch search;
  search.bytes = sample_bytes;
  // The mark convention only affects how Feed counts marks, not the search for the normal and
  // marker pairs.
  search.style = ReadGprMarkConvention(name, facts).style;
  int64_t count = 0;
  bool stop = false;
  // count is capped at facts.traces, so bytes beyond the last trace in a final block are never
  // listed.
  while (count < facts.traces && !stop) {
    const uint8_t* traces = nullptr;
    // Returns a block of n whole scans. A result of zero or less before all traces are counted is
    // reported as a short read.
    int64_t n = reader.NextBlock(0, &traces);
    if (n <= 0) {
      std::printf("HEADSHOW - ERROR: short count from fread() getting traces.\n");
      return kListFailed;
    }
    for (int64_t k = 0; k < n && count < facts.traces; ++k) {
      // Scans lie back to back, each trace_bytes long, from the start of the block.
      const uint8_t* scan = traces + k * reader.trace_bytes();
      ++count;
      if (bits == 8) {
        unsigned s1 = scan[0], s2 = two_samples ? scan[1] : 0;
        std::printf("trace = %5lld   sample 1 = %02X (%hu)   sample 2 = %02X  (%hu)\n", static_cast<long long>(count),
                    s1, static_cast<unsigned short>(s1), s2, static_cast<unsigned short>(s2));
        search.Feed(s1, s2);
      } else if (bits == 16) {
        // Samples are little-endian. The second sample starts one sample width (2 bytes) after the
        // first.
        unsigned s1 = GetLeU16(scan), s2 = two_samples ? GetLeU16(scan + 2) : 0;
        std::printf("trace = %5lld   sample 1 = %04X (%hu)   sample 2 = %04X  (%hu)\n", static_cast<long long>(count),
                    s1, static_cast<unsigned short>(s1), s2, static_cast<unsigned short>(s2));
        search.Feed(s1, s2);
      } else if (signed32) {
        uint32_t s1 = GetLeU32(scan), s2 = two_samples ? GetLeU32(scan + 4) : 0;
        std::printf("trace = %5lld   sample 1 = %08X (%d)   sample 2 = %08X  (%d)\n", static_cast<long long>(count),
                    unsigned(s1), int(int32_t(s1)), unsigned(s2), int(int32_t(s2)));
        search.Feed(s1, s2);
      }
      // Esc is checked after each scan. The break leaves this block, and stop keeps the outer loop
      // from fetching another.
      if (EscWaiting()) {
        stop = true;
        break;
      }
    }
  }
  // The summary uses the same hex widths as the rows. Pairs the search never found print as 0.
  if (bits == 8) {
    std::printf("\n\n   Normal trace samples          Marker trace samples\n");
    std::printf("[0]=%02X (%05hu) [1]=%02X (%05hu)     [0]=%02X (%05hu) [1]=%02X (%05hu)\n", search.normal1,
                static_cast<unsigned short>(search.normal1), search.normal2,
                static_cast<unsigned short>(search.normal2), search.marker1,
                static_cast<unsigned short>(search.marker1), search.marker2,
                static_cast<unsigned short>(search.marker2));
    PrintMarkCount(search, "0xE8");
  } else if (bits == 16) {
    std::printf("\n\n        Normal trace samples                  Marker trace samples\n");
    std::printf("[0]=%04X (%05hu) [1]=%04X (%05hu)     [0]=%04X (%05hu) [1]=%04X (%05hu)\n", search.normal1,
                static_cast<unsigned short>(search.normal1), search.normal2,
                static_cast<unsigned short>(search.normal2), search.marker1,
                static_cast<unsigned short>(search.marker1), search.marker2,
                static_cast<unsigned short>(search.marker2));
    PrintMarkCount(search, "0xE800");
  } else if (signed32) {
    std::printf("\n\n            Normal trace samples                              Marker trace samples\n");
    std::printf("[0]=%08X (%d) [1]=%08X (%d)     [0]=%08X (%d) [1]=%08X (%d)\n", unsigned(search.normal1),
                int(int32_t(search.normal1)), unsigned(search.normal2), int(int32_t(search.normal2)),
                unsigned(search.marker1), int(int32_t(search.marker1)), unsigned(search.marker2),
                int(int32_t(search.marker2)));
    PrintMarkCount(search, "0xE8000000");
  }
  if (bits == 8 || bits == 16 || signed32) std::printf("\n\"Normal traces\" must repeat at least 10 consecutive times.\n");
  return kDone;
}

int ShowDzt(const char* name, bool list) {
  int num_hdrs = 0, num_traces = 0, header_bytes = 0;
  DztHdr hdr;
  // Channel 0 is read first to learn how many headers the file holds.
  if (!ReadDztHeader(name, 0, &num_hdrs, &num_traces, &header_bytes, &hdr)) return kBadHeader;
  int channel = 0;
  if (num_hdrs > 1) {
    std::printf("\n\nSelect SIR-10A header to use.");
    int choice = 0;
    // Re-prompts until a key from 1 to 9 falls within the range. End of input ends the run instead
    // of looping forever.
    while (choice < 1 || choice > num_hdrs) {
      std::printf("\r                                    \rEnter a number from 1 to %d --->", num_hdrs);
      std::fflush(stdout);
      int key = ReadKey();
      if (key == KEY_END_OF_INPUT) {
        std::printf("\nHEADSHOW - ERROR: no header chosen (end of input).\n");
        return kBadHeader;
      }
      if (key >= '1' && key <= '9') choice = key - '0';
    }
    std::printf("\n");
    channel = choice - 1;
    // Choice 1 is already in hdr, so only another choice reads the header again.
    if (choice != 1 && !ReadDztHeader(name, channel, &num_hdrs, &num_traces, &header_bytes, &hdr))
      return kBadHeader;
  }
  // A current unit keeps its range-gain block beyond the header, in the
  // extended header before the scans.
  std::vector<uint8_t> gain_beyond;
  GprFileFacts chosen;
  // An rh_rgain offset at or beyond DZT_HDR_BYTES puts the gain block past the header. The chosen
  // channel's facts give num_hdrs and data_offset to find it. If the facts fail, gain_beyond stays
  // empty.
  if (hdr.rh_rgain() >= DZT_HDR_BYTES && GetGprFileFacts(name, channel, nullptr, &chosen) == 0)
    gain_beyond = ReadDztGainBlockBeyondHeader(name, hdr, channel, chosen.num_hdrs, chosen.data_offset);
  int ps = PrintOneDztHeader(header_bytes, num_traces, "stdout", name, hdr, gain_beyond);
  if (ps != 0) {
    PrintRed(MsgText(PrintOneDztHeaderMsg, ps));
    return kBadHeader;
  }
  // The samples after an extended header are signed whatever rh_dtype says.
  GprFileFacts facts;
  // The extra line appears only when the facts of channel 0 say signed 32-bit but the header's
  // rh_dtype does not.
  if (hdr.rh_dtype() != DZT_DTYPE_S32 && GetGprFileFacts(name, 0, nullptr, &facts) == 0 &&
      facts.data_type == ELEM_S32)
    std::printf("samples              = signed 32-bit int (extended header)\n");
  // The sample listing uses channel 0 even when another header was shown.
  return list ? ListDztSamples(name) : kDone;
}

// Waits for the Esc prompt between trace headers; true to go on.
bool NextTracePrompt() {
  std::printf("Press <Esc> to quit, other key to continue ...");
  std::fflush(stdout);
  // Only Esc stops the listing; any other key goes on to the next trace header.
  bool esc = WaitKeyIsEsc();
  std::printf("\n");
  return !esc;
}

int ShowDt1(const char* name, bool list) {
  GprFileFacts facts;
  // The status is ignored here. An empty hd_filename falls back to the data name with ".hd".
  GetGprFileFacts(name, 0, nullptr, &facts);
  // The companion as it is named on disk (its letter case may differ).
  std::string hd = facts.hd_filename;
  if (hd.empty()) hd = ReplaceExtension(name, ".hd");
  std::string on_disk = ResolvePath(hd);
  // The resolved name is used only if it exists; otherwise the name as built is tried.
  if (!on_disk.empty() && PathExists(on_disk)) hd = on_disk;
  SsHdInfo info;
  InitSsHdInfo(&info);
  int status = GetSsHdFile(DebugMode() ? 1 : 0, &info, hd.c_str());
  if (status != 0) {
    std::printf("\n%s\n", MsgText(GetSsHdFileMsg, status));
    return kNoType;
  }
  PrintSsHdInfo("stdout", hd.c_str(), &info, SsHdPrintStyle::kPlain);
  if (!list) return kDone;
  // Two bytes per sample, so 512 samples make 1024 bytes. A negative count, or a size beyond the
  // whole file, is refused before anything is allocated.
  const int64_t sample_bytes = int64_t(info.num_samples) * 2;
  if (info.num_samples < 0 || sample_bytes > FileSize(name)) {
    std::printf("HEADSHOW - ERROR: Unable to allocate storage for data block\n");
    return kListFailed;
  }
  // One byte more than a trace's samples is allocated.
  std::vector<uint8_t> samples(size_t(sample_bytes) + 1);
  FileHandle file(OpenFile(name, "rb"));
  if (!file) {
    PrintOpenFailure(name, errno);
    return kListFailed;
  }
  std::printf("Press a key to start displaying each trace header ...");
  std::fflush(stdout);
  ReadKey();
  std::printf("\n");
  for (int64_t shown = 0;;) {
    SsTraceHdr th;
    // Each call reads the next trace header and its samples in turn from the open file.
    int ts = GetSsTrace(sample_bytes, &th, samples.data(), file.get());
    if (ts != 0) {
      std::printf("\n%s\n", MsgText(GetSsTraceMsg, ts));
      return kListFailed;
    }
    std::printf("\n");
    PrintSsTraceHdr("stdout", &th);
    // Stops after info.num_traces headers, or at Esc, whichever comes first.
    if (++shown >= info.num_traces || !NextTracePrompt()) return kDone;
  }
}

int ShowSegy(const char* name, bool list) {
  // Cleared so that PrintOpenFailure sees only the errno set by this open.
  errno = 0;
  FileHandle file(OpenFile(name, "rb"));
  if (!file) {
    PrintOpenFailure(name, errno);
    return kBadHeader;
  }
  int byte_order = 0;
  int64_t num_traces = 0;
  SegyReelHdr reel;
  // Besides the reel header, this gives the byte order and trace count that the trace reads and
  // the loop limit depend on.
  int status = GetSegyReelHdr(&byte_order, &num_traces, &reel, file.get());
  if (status != 0) {
    std::printf("\n%s\n", MsgText(GetSegyReelHdrMsg, status));
    return kBadHeader;
  }
  PrintSegyReelHdr(byte_order, num_traces, "stdout", name, &reel);
  if (!list) return kDone;
  const int format = reel.FormatCode();
  const int64_t samples = reel.SamplesPerTrace();
  // For example, 1000 samples of a 4-byte format need 4000 bytes. A size larger than the file is
  // refused.
  const int64_t sample_bytes = samples * SegyBytesPerSample(format);
  if (sample_bytes > FileSize(name)) {
    std::printf("\nHEADSHOW - ERROR: Unable to allocate storage for data block\n");
    return kListFailed;
  }
  // Four bytes more than a trace's samples are allocated.
  std::vector<uint8_t> block(size_t(sample_bytes) + 4);
  std::printf("Press a key to start displaying each trace header ...");
  std::fflush(stdout);
  ReadKey();
  std::printf("\n");
  for (int64_t shown = 0;;) {
    SegyTraceHdr th;
    int ts = GetSegyTrace(byte_order, format, sample_bytes, samples, &th, block.data(), file.get());
    if (ts != 0) {
      std::printf("\n%s\n", MsgText(GetSegyTraceMsg, ts));
      return kListFailed;
    }
    std::printf("\n");
    PrintSegyTraceHdr("stdout", &th);
    if (++shown >= num_traces || !NextTracePrompt()) return kDone;
  }
}

}  // namespace

// Until the normal pair is found, same_count counts consecutive repeats. The first scan is
// compared with the initial 0,0. For example, a steady pair 80,80 gets 0 on scan 1 and reaches 10
// on scan 11, which fixes the normal pair.
void PairSearch::Feed(uint32_t s1, uint32_t s2) {
  if (!normal_found) {
    same_count = s1 == prev1 && s2 == prev2 ? same_count + 1 : 0;
    if (DebugMode()) std::printf("same_count = %d  uc1 = %u  uc2 = %u\n", same_count, s1, s2);
    if (same_count >= 10) normal_found = true, normal1 = s1, normal2 = s2;
  } else if (!marker_found && (s1 != prev1 || s2 != prev2)) {
    marker_found = true, marker1 = s1, marker2 = s2;
  }
  // Packs the values back into little-endian bytes of the sample width, as in the file, so
  // DztBlockMarked tests them as a block. Marks are counted on every scan, apart from the pair
  // search.
  uint8_t pair[8] = {};
  if (bytes == 1) {
    pair[0] = uint8_t(s1), pair[1] = uint8_t(s2);
  } else if (bytes == 2) {
    PutLeU16(pair, uint16_t(s1)), PutLeU16(pair + 2, uint16_t(s2));
  } else {
    PutLeU32(pair, s1), PutLeU32(pair + 4, s2);
  }
  if (DztBlockMarked(pair, bytes, style)) ++marks;
  prev1 = s1, prev2 = s2;
}

int RunHeadshow(int argc, char** argv) {
  // AnswerUsageWords may end the run on its own, with the status it returns.
  if (const auto end = AnswerUsageWords(argc, argv, PrintUsage, kUsage, IsSlashSwitchWord)) return *end;
  if (argc < 2) {
    PrintUsage();
    return kUsage;
  }
  const char* name = argv[1];
  bool list = false;
  // Text before the first slash is ignored. A letter anywhere after it counts, so "/ad", "/DA" and
  // "x/a" each set their switches.
  for (int i = 2; i < argc; ++i) {
    // Switch letters follow a '/', several to one slash ("/ad").
    std::string arg = UpperCopy(argv[i]);
    size_t slash = arg.find('/');
    if (slash == std::string::npos) continue;
    std::string letters = arg.substr(slash);
    if (letters.find('A') != std::string::npos) list = true;
    if (letters.find('D') != std::string::npos) SetDebugMode(true);
  }
  // GetGprFileType fills all these, but only the status and format are used.
  int header_bytes, num_hdrs, trace_header_bytes, samples, channels, num_traces, data_type, time_window, format;
  int status = GetGprFileType(&header_bytes, &num_hdrs, &trace_header_bytes, &samples, &channels, &num_traces,
                              &data_type, &time_window, &format, name);
  // A file named as DT1 data that its HD does not describe: what disagrees.
  const std::string why = Dt1HdDisagreement(name, nullptr);
  if (status != 0) {
    PrintRed(MsgText(GetGprFileTypeMsg, status));
    // Names a file that could not be opened during recognition, when there is one.
    const std::string unopened = GprFileTypeUnopened(status, name);
    if (!unopened.empty()) PrintRed(UnopenedFileLine(unopened));
    if (!why.empty()) PrintRed(why);
    return kNoType;
  }
  switch (format) {
    case DZT:
    // A modified DZT file is shown the same way as a plain DZT file.
    case MOD_DZT: return ShowDzt(name, list);
    case DT1: return ShowDt1(name, list);
    case SEGY: return ShowSegy(name, list);
    default:
      // Any other recognized format is not shown and ends with kNotShown.
      std::printf("HEADSHOW - ERROR: GPR file storage format is not recognized.\n");
      std::printf("           Use program FORMSWAP to convert user-defined or unrecognized\n");
      std::printf("           format to the GSSI DZT, S&S DT1/HD, or SEG-Y format.\n");
      if (!why.empty()) std::printf("%s\n", why.c_str());
      return kNotShown;
  }
}

}  // namespace headshow
