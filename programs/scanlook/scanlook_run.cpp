// SCANLOOK's driver: from the command line through the format recognition
// and the text dialogue to the data on the screen and the viewer.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "plotkit.h"
#include "scanlook_info.h"
#include "scanlook_view.h"

namespace {

constexpr const char* kDebugFileName = "gpdebug.txt";

int Fail(const char* text) {
  std::printf("%s", text);
  std::fflush(stdout);
  return kScanlookExitError;
}

// Title file: the data name with the extension "tle"; two lines.
void ReadTitleFile(ScanlookInfo& info) {
  const std::string name = ReplaceExtension(info.file_name, ".tle");
  if (!IsRegularFile(name)) return;
  FileHandle f(OpenFile(name, "rb"));
  if (!f) return;
  std::string line;
  for (std::string& title : info.title) {
    if (!ReadTextLine(f.get(), line)) break;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    title = line.substr(0, kScanlookTitleMax);
  }
}

// What the recognition found, for the set-up of the chosen format.
struct Recognised {
  DztHeaderBlock dzt;
  SsHdView hd;
  RamacHeader rad;
  SegyReelHdr reel;
  bool byte_swap = false;
  int64_t test_scans = 0;
  std::string header_name;  // the .rad or HD file read with the data
};

// Recognition in the fixed order: RAMAC, DZT, DT1 + HD, SEG-Y (with -y),
// user-defined.  Returns 0 or an exit status (the message printed).
int RecogniseFormat(ScanlookInfo& info, const ScanlookArgs& args, Recognised& r) {
  FILE* fp = info.data.get();
  std::string companion;
  const int ramac = IdentifyRamacFile(info.file_name.c_str(), &r.rad, &companion);
  if (ramac == kScanTestNoCompanion) {
    std::printf("\nMala data should have separate header file.\n");
    std::printf("Unable to open %s.\n", companion.c_str());
    return kScanlookExitNoFile;
  }
  if (ramac == kScanTestAccepted) {
    info.format = ScanFormat::Ramac;
    r.header_name = companion;
    return 0;
  }
  DztHeaderOptions viewer;
  viewer.viewer_rule = true;
  viewer.file_name = info.file_name;
  const int d = ReadDztHeaderBlock(fp, viewer, &r.dzt);
  if (DztViewerTakesBlock(d)) {
    info.format = ScanFormat::Dzt;
    info.channels = r.dzt.hdrs[0].rh_nchan();
    info.checksum_failed = r.dzt.wrong_checksum;
    return 0;
  }
  Dt1RecogniseOptions dt1_viewer;
  dt1_viewer.viewer_rule = true;
  dt1_viewer.view = &r.hd;
  GprFileLayout dt1_layout;
  GprIdentifyResult dt1 = GprIdentifyResult::kNoMatch;
  if (RecogniseDt1File(fp, info.file_name.c_str(), dt1_viewer, dt1_layout, dt1, &companion) != 0) {
    std::printf("\npulseEKKO format should have separate header file.\n");
    std::printf("Unable to open %s.\n", companion.c_str());
    return kScanlookExitNoFile;
  }
  if (dt1 == GprIdentifyResult::kMatch) {
    info.format = ScanFormat::PulseEkko;
    r.header_name = companion;
    return 0;
  }
  if (args.segy) {
    if (TestSegyFile(r.byte_swap, r.test_scans, r.reel, fp) != kScanTestAccepted)
      return Fail("\nSEGY flag specified, but file fails SEGY format check.\n");
    info.format = ScanFormat::Segy;
    return 0;
  }
  int64_t bytes = 0;
  if (TestFileSize(bytes, fp) == kScanTestAccepted) {
    info.format = ScanFormat::User;
    return 0;
  }
  std::printf("\nData format unknown.  Unable to continue with this file.\n");
  return kScanlookExitUnknownFormat;
}

int SetUpDzt(ScanlookInfo& info, const DztHeaderBlock& dzt) {
  info.is_signed = 0;
  info.file_header_bytes = int64_t(info.channels) * 1024;
  info.trace_header_bytes = 0;
  info.channel = 0;
  if (info.channels > 1) {
    const int n = AskDataset(info.channels);
    if (n < 1) return kScanlookExitError;
    info.channel = n - 1;
    std::printf("Dataset %d of %d in this file.", n, info.channels);
    std::fflush(stdout);
    info.data_name += FormatText("  Dataset %d of %d", n, info.channels);
  }
  // Each dataset's own header gives its samples and bits.
  const DztHdr& h = dzt.hdrs[size_t(info.channel)];
  info.samples = h.rh_nsamp();
  info.bits = h.rh_bits();
  if (info.samples == 0) return Fail("\nNo samples.  Bad data set.\n");
  if (info.bits == 32)
    return Fail("\nOnly 8- and 16-bit DZT data can be shown.\n"
                "This file holds 32-bit samples: convert it to 16 bits with FORMSWAP first.\n");
  if (info.bits != 8 && info.bits != 16) return Fail("\nOnly 8- and 16-bit DZT data can be shown.\n");
  info.bytes_per_scan = int64_t(info.bits / 8) * info.samples * info.channels;
  info.dzt_marks = ReadGprMarkConvention(info.file_name.c_str(), h, info.channels, info.file_header_bytes).style;
  // The complete scans the file holds in this dataset's layout.
  info.file_scans = std::max<int64_t>(info.file_size - info.file_header_bytes, 0) / info.bytes_per_scan;
  const float window = h.rh_range();
  info.time_window = std::isfinite(window) ? window : 0.0;
  info.date_text = DztDateText(h.rh_create(), {.month_zero_alone = false, .two_digit_hour = true});
  // The model's frequency text, or else the frequency the name states.
  const char* antenna = DztAntennaFrequencyText(h.rh_antname());
  const int named_mhz = DztAntennaFrequencyMHz(h.rh_antname());
  info.antenna_text = antenna != nullptr ? antenna : named_mhz > 0 ? FormatText("%d MHz", named_mhz) : "";
  info.comment = DztHeaderString(h, h.rh_text(), kScanlookCommentMax);
  return 0;
}

// The numbers of a text header (HD, .rad) that are no finite number, each
// named as a warning (the value is taken as 0), and a window the header
// states that places no sample in time, refused naming what it states.
// Returns 0, or the exit status of the refusal.
int CheckHeaderNumbers(const ScanlookInfo& info, const std::string& header_name,
                       const std::vector<HeaderNumberFault>& faults, const std::optional<std::string>& refused_window,
                       double window) {
  const HeaderNumberFault* window_fault = nullptr;
  for (const HeaderNumberFault& fault : faults) {
    if (refused_window && (fault.key == kGprCardKeys[kKeyWindow] || fault.key == "TIMEWINDOW"))
      window_fault = &fault;
    else
      std::printf("\nWARNING: %s.", HeaderNumberFaultText(header_name, fault).c_str());
  }
  if (!refused_window) return 0;
  if (window_fault != nullptr) std::printf("\nERROR: %s.", HeaderNumberFaultText(header_name, *window_fault).c_str());
  const std::string stated = refused_window->empty() ? "\"\"" : *refused_window;
  return Fail(("\nERROR: " + TimeWindowFaultText(info.data_name, window, stated) + "\n").c_str());
}

void SetUpPulseEkko(ScanlookInfo& info, const SsHdView& hd) {
  info.bits = 16;
  info.is_signed = 1;
  info.file_header_bytes = 0;
  info.trace_header_bytes = 128;
  info.samples = hd.samples;
  info.bytes_per_scan = 2 * int64_t(std::max(hd.samples, 0)) + 128;
  info.file_scans = std::min<int64_t>(std::max<int64_t>(hd.num_scans, 0), info.file_size / info.bytes_per_scan);
  info.time_window = hd.time_window;
  info.time_zero_sample = hd.time_zero;
  info.start_position = hd.start_position;
  info.final_position = hd.final_position;
  info.trace_interval = hd.step;
  info.frequency = hd.frequency;
  info.antenna_separation = hd.antenna_separation;
  info.antenna_text = FormatText("%d MHz", int(std::clamp(hd.frequency, -1e9, 1e9)));
  info.date_text = hd.date;
  info.comment = hd.comment;
}

void SetUpRamac(ScanlookInfo& info, const RamacHeader& rad) {
  GprFileFacts facts;
  GetRamacFileFacts(info.file_name.c_str(), rad, &facts);
  info.bits = 16;
  info.is_signed = 1;
  info.file_header_bytes = 0;
  info.trace_header_bytes = 0;
  info.samples = rad.samples;
  info.bytes_per_scan = 2 * int64_t(std::max(rad.samples, 0));
  info.file_scans = facts.traces;
  info.frequency = RamacFrequencyMHz(rad);
  info.time_window = RamacTimeWindowNs(rad);
  info.antenna_separation = rad.antenna_separation;
  info.distance_interval = rad.distance_interval;
  info.time_interval = rad.time_interval;
  info.trace_interval = rad.distance_interval == 0 ? rad.time_interval : rad.distance_interval;
  info.antenna_text = FormatText("%d MHz", int(std::clamp(info.frequency, -1e9, 1e9)));
  info.comment = rad.comment;
}

// The position (trace-header bytes 72-75, in thousandths) of a 16-bit
// SEG-Y file's trace `trace`; false when it cannot be read.
bool SegyTracePosition(const ScanlookInfo& info, int64_t trace, double& position) {
  GprFileFacts facts;
  facts.storage_format = SEGY;
  facts.data_type = ELEM_S16;
  facts.channels = 1;
  facts.trace_header_bytes = 240;
  facts.data_offset = 3600;
  facts.trace_bytes = info.bytes_per_scan;
  GprTraceReader reader;
  if (reader.Open(info.file_name.c_str(), facts) != 0) return false;
  reader.Seek(trace);
  const uint8_t* th = nullptr;
  if (reader.NextBlock(1, &th) != 1) return false;
  position = GetLeI32(th + kStrSrcX) * 0.001;
  return true;
}

int SetUpSegy(ScanlookInfo& info, const SegyReelHdr& reel, bool byte_swap, int64_t test_scans) {
  if (byte_swap) {
    std::printf("\nThis SEGY data is still structured for a Unix machine.  It needs to\n");
    return Fail("have the upper and lower bytes swapped to be correctly read on a PC.\n");
  }
  if (GetLeU16(&reel.b[kSgyFormatCode]) != 3) {
    std::printf("\nThis program can only handle 16-bit (2-byte) fixed point SEGY data,\n");
    std::printf("or standard GPR formats (SIR10A (.dzt), pulse-EKKO (.dt1), or DT6000).\n");
    return Fail("There are many seismic packages that can read and display this SEGY data.\n");
  }
  info.bits = 16;
  info.is_signed = 1;
  info.file_header_bytes = 3600;
  info.trace_header_bytes = 240;
  info.samples = reel.I16(kSgySamplesPerTrace);
  info.bytes_per_scan = 2 * int64_t(info.samples) + 240;
  info.file_scans = test_scans;
  info.time_window = GetLeU16(&reel.b[kSgySampleInterval]) * double(info.samples - 1) * 0.001;

  // The reel text, terminated, gives the comment, the date and the antenna.
  std::string text(reinterpret_cast<const char*>(reel.b), kSegyTextBytes);
  text.resize(std::strlen(text.c_str()));
  info.comment = text;
  const size_t slash = text.find('/');
  if (slash != std::string::npos && slash >= 2 && slash - 2 + 8 <= text.size() && text[slash + 3] == '/') {
    // DD/MM/YY, or DD/MM/YYYY as the suite writes its cards.
    const auto year = text.begin() + std::ptrdiff_t(slash + 4);
    const bool full_year = slash + 8 <= text.size() &&
                           std::all_of(year, year + 4, [](char c) { return c >= '0' && c <= '9'; });
    info.date_text = text.substr(slash - 2, full_year ? 10 : 8);
  }
  const size_t freq = text.find("NOMINAL FREQUENCY");
  if (freq != std::string::npos) {
    const size_t eq = text.find('=', freq);
    if (eq != std::string::npos) info.antenna_text = text.substr(eq + 1, 5);
  }
  if (info.file_scans < 1) return 0;  // no trace to read positions from

  if (!SegyTracePosition(info, 0, info.start_position)) return Fail("Error reading first trace header of SEGY data.\n");
  if (!SegyTracePosition(info, info.file_scans - 1, info.final_position))
    return Fail("Error reading last trace header of SEGY data.\n");
  info.trace_interval =
      info.file_scans > 1 ? (info.final_position - info.start_position) / double(info.file_scans - 1) : 0.0;
  return 0;
}

// Tells whether the range asked for on the command line is used.
void TakeRange(ScanlookInfo& info, const ScanlookArgs& args) {
  info.first_given = args.first_given;
  info.first_scan = args.first_given ? args.first : 0;
  info.last_given = args.last_given;
  info.last_scan = args.last_given ? args.last : -1;
}

// The data file's name as shown: the name tried, its last part as the file
// on disk spells it (a name tried as "XLINE00.dt1" opens XLINE00.DT1).
std::string ShownDataName(const std::string& name) {
  const std::string_view own = LastComponent(name);
  const std::string path = ResolvePath(name);
  const std::string_view on_disk = LastComponent(path);
  if (own.empty() || on_disk.size() != own.size()) return name;
  return name.substr(0, name.size() - own.size()) + std::string(on_disk);
}

int Finish(ScanlookInfo& info, int status) {
  // A failed run that wrote nothing to the debug file leaves an older one
  // as it was.
  if (status != kScanlookExitOk && !info.debug_written) info.debug_out.Discard();
  FinishScanlookDebug(info);
  // A run that went well still fails when its debug file, or a file asked
  // for in the window, was not written.
  if ((info.debug_unwritten || !info.unwritten.empty()) && status == kScanlookExitOk) return kScanlookExitNoFile;
  return status;
}

}  // namespace

void ScanlookDebugPrintf(ScanlookInfo& info, const char* fmt, ...) {
  if (!info.debug_out.IsOpen()) return;
  va_list ap;
  va_start(ap, fmt);
  const std::string text = VFormatText(fmt, ap);
  va_end(ap);
  // (the output file buffers its writes)
  std::string dos;
  AppendDosText(dos, text, info.debug_last_cr);
  info.debug_out.Write(dos.data(), dos.size());
  if (!dos.empty()) info.debug_written = true;
}

void FinishScanlookDebug(ScanlookInfo& info) {
  if (!info.debug_out.IsOpen()) return;
  if (!info.debug_out.Commit()) {
    std::printf("\nUnable to write dbfile %s\n", kDebugFileName);
    info.debug_unwritten = true;
  }
}

int OpenScanlookData(const std::string& arg, ScanlookInfo& info) {
  for (const std::string& name : ScanlookTrialNames(arg)) {
    FileHandle f(OpenFile(name, "rb"));
    // A name that is there but is no regular file (a FIFO, a device, a
    // folder) ends the search: it is refused, not passed over for another.
    if (!f && (errno == EINVAL || errno == EISDIR)) break;
    if (!f) continue;
    info.file_name = name;
    info.data_name = ShownDataName(name);
    info.data = std::move(f);
    info.file_size = StreamSize(info.data.get());
    return 0;
  }
  std::printf("\nUnable to open file named: %s\n", arg.c_str());
  return kScanlookExitNoFile;
}

int RunScanlook(int argc, char** argv) {
  if (const auto end = AnswerUsageWords(argc, argv, PrintScanlookUsage, kScanlookExitError, IsScanlookOption))
    return *end;
  ScanlookArgs args;
  const int parsed = ParseScanlookArgs(argc, argv, args);
  if (parsed == kArgsUsage) {
    PrintScanlookUsage();
    return kScanlookExitError;
  }
  ScanlookInfo info;
  if (int s = OpenScanlookData(args.file_arg, info); s != 0) return s;
  if (parsed == kArgsBadScan)
    std::printf("\n%s.\n", NumberFaultText("SCANLOOK", args.bad_scan_what, args.bad_scan_word, "is no whole number").c_str());
  if (parsed == kArgsBadVideo)
    std::printf("\nThe video code of %s is not a whole number above 0.\n", args.video_arg.c_str());
  if (parsed != kArgsOk) return Fail("Type SCANLOOK with no parameters to see usage.\n");
  TakeRange(info, args);

  // The video mode: the one asked for must be a graphics mode; otherwise
  // the first of the probe list that opens in high resolution.  A mode the
  // adapter cannot set falls back: the mode kept, and named in the
  // summary, is the one the screen shows.
  if (args.video_given) {
    const bool known = pk_mode_known(args.video_mode) != 0;
    const int shown = init_graphics(args.video_mode, "CRT");
    const bool graphics = pk_max_color > 0;
    const int opened = pk_mode;
    close_graphics();
    if (!graphics) {
      std::printf("\nGraphics mode %d cannot be used.\n", args.video_mode);
      return kScanlookExitError;
    }
    // A code the video library does not know opens another mode: the view
    // would not be the one asked for.
    if (!known) {
      std::printf("\nGraphics mode %d cannot be used: it is no video code of the usage's table (mode %d "
                  "would be shown).\n",
                  args.video_mode, opened);
      return Fail("Type SCANLOOK with no parameters to see usage.\n");
    }
    info.video_mode = shown;
  } else {
    info.video_mode = ProbeScanlookMode();
  }

  // The debug file, never over the data file.
  const bool over_data = SameFileIgnoringCase(info.file_name, kDebugFileName);
  const std::string refusal = over_data ? std::string() : OutputRefusal(kDebugFileName);
  if (over_data || !refusal.empty() || !info.debug_out.Open(kDebugFileName)) {
    std::printf("\nUnable to open dbfile %s\n", kDebugFileName);
    if (!refusal.empty())
      std::printf("%s\n", refusal.c_str());
    else
      std::printf("%s cannot be written: %s.\n", kDebugFileName,
                  over_data ? "it is the data file" : WhyNotWritable(kDebugFileName, errno).c_str());
    return kScanlookExitNoFile;
  }
  ReadTitleFile(info);

  Recognised found;
  if (int s = RecogniseFormat(info, args, found); s != 0) return Finish(info, s);
  int status = 0;
  switch (info.format) {
    case ScanFormat::Dzt:
      status = SetUpDzt(info, found.dzt);
      break;
    case ScanFormat::PulseEkko:
      status = CheckHeaderNumbers(info, found.header_name, found.hd.number_faults, found.hd.refused_time_window,
                                  found.hd.time_window);
      if (status == 0) SetUpPulseEkko(info, found.hd);
      break;
    case ScanFormat::Ramac:
      status = CheckHeaderNumbers(info, found.header_name, found.rad.number_faults, found.rad.refused_time_window,
                                  found.rad.time_window);
      if (status == 0) SetUpRamac(info, found.rad);
      break;
    case ScanFormat::Segy:
      status = SetUpSegy(info, found.reel, found.byte_swap, found.test_scans);
      break;
    case ScanFormat::User:
      status = AskUserLayout(info);
      break;
    case ScanFormat::None:
      break;
  }
  if (status != 0) return Finish(info, kScanlookExitError);
  if (info.samples < 1) return Finish(info, Fail("\nNo samples.  Bad data set.\n"));
  if (info.file_scans < 1) return Finish(info, Fail("\nNo complete scan in this file.\n"));

  const int summary = PrintScanlookSummary(info);
  if (summary == 1) return Finish(info, kScanlookExitOk);
  if (summary != 0) return Finish(info, kScanlookExitError);
  if (FitScanRange(info, FreeMemoryBytes()) != 0) return Finish(info, kScanlookExitError);

  if (OpenScanlookDisplay(info) != 0) return Finish(info, kScanlookExitError);
  ScanImage image;
  if (ReadScanImage(info, image, true) != kReadOk) return Finish(info, kScanlookExitError);
  const int view = RunScanlookView(info, image);
  close_graphics();
  for (const std::string& note : ScreenTextNotes()) std::printf("%s\n", note.c_str());
  for (const std::string& text : info.unwritten) std::printf("%s\n", text.c_str());
  return Finish(info, view);
}
