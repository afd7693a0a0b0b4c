// gpr_format: the storage formats as drivers behind one registry.  Each
// format has one record: how a file of it is recognised, how its facts are
// described, how its traces are read and (where the format can be written)
// how an output like it is written, with the names the programs show for it.
// GetGprFileType and GetGprFileFacts consult the registry; programs ask it
// instead of switching on the storage-format code themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "gen_io.h"

// ---------------------------------------------------------------- recognition results
// (The layout one recogniser finds, GprFileLayout, is in gen_io.h beside
// the facts that keep it.)
// What a recogniser says of a file: it is the format, it is not, or the
// file is too short to tell.
enum class GprIdentifyResult { kMatch, kNoMatch, kShortRead };

// ---------------------------------------------------------------- the names the programs show
// Each program names the formats and element types in its own words; the
// words are kept here, one column per program's style.
enum class GprNameStyle : int {
  kSummary = 0,  // RADSCOPE's summary of its settings
  kParameters,   // TRACEWARP's parameter display
  kReport,       // PROBEFILE's report
  kCount
};

// ---------------------------------------------------------------- the driver record
struct GprWriteJob;  // an output to be written like its input

struct GprFormatDriver {
  int storage_format;  // StorageFormat
  // Recognition from the file's bytes (null: a format that is never found by
  // its bytes alone).  `fp` is open at the start of the file and may be
  // left anywhere.  Returns 0 with `result` set, or a GetGprFileTypeMsg
  // failure status.
  int (*identify)(FILE* fp, const char* filename, GprFileLayout& layout, GprIdentifyResult& result);
  // The facts of channel `channel` from the format's own headers, the
  // layout recognition found already set in `facts`.  Status of
  // GetGprFileFactsMsg.  Null where the caller gives the layout.
  int (*describe)(const char* filename, int channel, const char* hd_filename, GprFileFacts& facts);
  // Opens a trace reader on the file the facts describe.  Status of
  // GprTraceReaderMsg.  Null where the library reads no traces of the format.
  int (*open_reader)(GprTraceReader& reader, const char* filename, const GprFileFacts& facts);
  // Writes an output like an input of this format (null until the
  // library's writer of the format is registered).
  int (*write)(const GprWriteJob& job);
  // The format's name in each program's words (null: the program has none).
  const char* names[int(GprNameStyle::kCount)];
};

// Every format the suite knows, recognisers first in the order they are
// tried (DZT, DT1 with its HD file, SEG-Y), then the formats found by other
// means (user-defined raw, modified DZT, RAMAC, SEG-2).
std::span<const GprFormatDriver> GprFormatDrivers();
// The driver of a storage format, or null for a code the suite does not use.
const GprFormatDriver* FindGprFormat(int storage_format);

// The name of a storage format in a program's words, or null when the
// program has no name for it.
const char* StorageFormatName(int storage_format, GprNameStyle style);
// The name of a data element type in a program's words, or null when the
// program has no name for it.
const char* DataElementTypeName(int data_type, GprNameStyle style);

// True for the two codes of a DZT file (DZT and MOD_DZT).
bool IsDztFormat(int storage_format);

// Nanoseconds from one sample to the next: the time window over the
// intervals between the samples; 0 without two samples or a positive,
// finite window.
double NsPerSample(double time_window_ns, int64_t samples);
// True when a file's time window places its samples in time: a finite
// number of nanoseconds above 0 (a DZT's rh_range, an HD's TOTAL TIME
// WINDOW, a SEG-Y's interval times its samples).
bool TimeWindowPlacesSamples(double time_window_ns);
// The refusal of a file whose window places no sample in time, naming the
// file and the value: "LINE.DZT states a time window of nan ns, which places
// no sample in time."  A text header's window is named as the file writes
// it (`stated`, GprFileFacts::time_window_word) where it gives one.
std::string TimeWindowFaultText(const std::string& filename, double time_window_ns, std::string_view stated = {});

// Bytes from one scan to the next in the file the facts describe: one trace
// of every channel (a DZT scan holds its channels one after the other; the
// other formats hold one channel).
int64_t GprScanBytes(const GprFileFacts& facts);

// The convention of the marker words of the file the facts describe, the one
// call every program that reads or writes marks asks: a DZT file's as the
// evidence of its first scans shows it (DztMarkConventionOfScans; a scan is
// one block of every channel); every other format holds none (kNone).
DztMarkConvention ReadGprMarkConvention(const char* filename, const GprFileFacts& facts);
// The same for a DZT file a program read the headers of itself: `num_hdrs`
// channels laid out as `hdr` (of any channel) gives them, the first scan at
// `data_offset`.
DztMarkConvention ReadGprMarkConvention(const char* filename, const DztHdr& hdr, int num_hdrs, int64_t data_offset);

// True when the library reads the traces of a storage format (the driver
// has a trace reader): DZT in either form, DT1, SEG-Y and user-defined raw.
bool GprFormatHasReader(int storage_format);

// The samples' worth of trace header that leads each trace (the trace
// header bytes in units of the sample size); 0 for an unknown element type.
int TraceHeaderSamples(const GprFileFacts& facts);

// ---------------------------------------------------------------- driver entries
// The recognisers and describers of the formats, as the registry lists them.
int IdentifyDztFile(FILE* fp, const char* filename, GprFileLayout& layout, GprIdentifyResult& result);
int IdentifyDt1File(FILE* fp, const char* filename, GprFileLayout& layout, GprIdentifyResult& result);
int IdentifySegyFile(FILE* fp, const char* filename, GprFileLayout& layout, GprIdentifyResult& result);

// How a DT1 file is recognised.  The default is the registry's rule
// (IdentifyDt1File): a name holding "DT1", its companion HD file
// (CompanionHdName) read for the layout, and a first trace header that
// repeats its trace number in word 6 or that the HD describes exactly
// (CheckDt1AgainstHd).
struct Dt1RecogniseOptions {
  // The field viewer's rule: any name; the first trace header's bytes per
  // point must be 2.0; the HD file is the name with the extension ".hd" and
  // its values are read into `view` (ReadSsHdView); the HD's samples and
  // window must equal the first trace header's, or else the HD must
  // describe the file exactly (CheckDt1AgainstHd's test, whatever word 6).  Only
  // 16-bit samples are taken.  The stream is rewound before and after.
  bool viewer_rule = false;
  SsHdView* view = nullptr;  // may be null
};
// Recognises a DT1 file open at `fp`.  Returns 0 with `result` set (and the
// layout of a match), or the HD file's open failure: 6-8 of
// GetGprFileTypeMsg (the viewer's rule: 6 when no HD file is beside the
// data).  `hd_name` (may be null) receives the HD name the viewer's rule
// looked for.
int RecogniseDt1File(FILE* fp, const char* filename, const Dt1RecogniseOptions& options, GprFileLayout& layout,
                     GprIdentifyResult& result, std::string* hd_name = nullptr);
int DescribeDztFile(const char* filename, int channel, const char* hd_filename, GprFileFacts& facts);
int DescribeDt1File(const char* filename, int channel, const char* hd_filename, GprFileFacts& facts);
int DescribeSegyFile(const char* filename, int channel, const char* hd_filename, GprFileFacts& facts);
int OpenGprTraceReader(GprTraceReader& reader, const char* filename, const GprFileFacts& facts);
