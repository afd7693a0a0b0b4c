// gpr_write: writing an output like its input.  The headers of the output
// are the input's (its DZT header, HD file or SEG-Y text cards) with the
// output's own geometry (traces, samples, window, positions and step), its
// name and the history the program adds; the traces are streamed into an
// OutputFile.  The rules every program shares when it carries an input's
// header over live here once: how the year of an HD date or a SEG-Y date
// card goes out again, how the window becomes whole nanoseconds, how the
// input's history lines are carried and where the added history fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "dzt_io.h"
#include "gen_io.h"
#include "sgy_io.h"
#include "ss_io.h"

// ---------------------------------------------------------------- geometry
// What an output changes of its input's layout.  Programs start from the
// input's geometry (HdGeometry, CardGeometry) and set what is new.
struct GprOutputGeometry {
  int64_t traces = 0;
  int samples = 0;
  double window_ns = 0.0;
  double start_pos = 0.0, final_pos = 0.0, step = 0.0;
};

// The geometry an HD file states.
GprOutputGeometry HdGeometry(const SsHdInfo& hd);
// The geometry a SEG-Y file's text cards state (as ExtractSsInfoFromSegy
// reads them).
GprOutputGeometry CardGeometry(const GprFileInfo& cards);

// How an output carries the history lines of its input's HD file or cards.
enum class GprHistoryCarry {
  kAsRead,              // every line as read, key lines included
  kWithoutWrittenKeys,  // without the lines of keys the writers state anew
};

// The input's history lines as `carry` keeps them.  kWithoutWrittenKeys
// drops the lines of the keys the header writers put out themselves
// (TRACES PER SECOND, METERS PER MARK, the gain points), so an output states
// them once.
std::string CarriedHistory(const std::string& history, GprHistoryCarry carry);

// ---------------------------------------------------------------- HD and SEG-Y cards
// The header values of a file description: its creation date with the year
// as years since 1900 (2026 as 126), its counts, its window cut to whole
// nanoseconds, positions, antenna, texts as they are, history, rates and at
// most num_gain_pts gain points.  The data file's name is left empty.
GprHeaderValues HeaderValuesOf(const GprFileInfo& info);

// An output written like its input: its data file's name (the header's
// SOURCE DATA FILE line and a DZT header's name), its geometry, the history
// lines the program adds after the input's, and the values an output
// states anew.
struct GprWriteLike {
  std::string out_name;
  GprOutputGeometry geometry;
  std::string history;
  GprHistoryCarry carry = GprHistoryCarry::kAsRead;
  // The rates an output states anew; without one the input's goes out.
  std::optional<double> traces_per_sec;
  std::optional<double> meters_per_mark;
  bool keep_gain = true;  // SEG-Y: the cards' gain points go out again
  // Input traces in a row that each output trace stands for (stacked into
  // it, or dropped but for one): the output's traces come that many times
  // less often, so the input's traces per second (unless stated above) and
  // a DZT's scans per second and per metre go out divided by it.  Its
  // marks stay where they were: metres per mark are the input's.
  int64_t group = 1;
};

// ---------------------------------------------------------------- traces combined or dropped
// An output made of the input's traces first .. last taken `group` at a
// time from trace first on, one output trace for each group (their mean,
// or one of them kept), the last group ending at trace last.
struct GprTraceGroups {
  int64_t first = 0, last = 0, group = 1;
};
// Makes `w` such an output of an input of geometry `input`: it states
// (last - first) / group + 1 traces, the positions of traces first and last
// as its first and final positions, `group` times the input's step, and
// its rates divided by `group` (GprWriteLike::group).  Samples and window
// stay those of `input`.  Every program that combines or drops traces
// states its output's spacing and rates by this one rule.
void SetTraceGroups(const GprOutputGeometry& input, const GprTraceGroups& groups, GprWriteLike* w);

// Every value of an HD file as the writers state it: date (the year as
// the file wrote it), counts, window, positions, antenna, texts, history,
// rates and gain points.  The data file's name is left empty.
GprHeaderValues HdHeaderValues(const SsHdInfo& hd);

// The values of the output's HD file: the input's HD values
// (HdHeaderValues) with the output's geometry (its sample count; the window
// in whole nanoseconds), history, name and the rates `w` states.  The date
// goes out as the input wrote it (a year of four digits stays four digits).
// The step of grouped traces (w.group above 1) is stated in the single
// precision an HD's step is read in.
GprHeaderValues HdValuesLike(const SsHdInfo& hd, const GprWriteLike& w);
// Writes the output's HD file (HdValuesLike) into `hd`, which the caller
// opened and commits together with the DT1.  Status of SaveSsHdFileMsg.
int WriteHdLike(const SsHdInfo& hd, const GprWriteLike& w, OutputFile& out, SsHdLayout layout);

// The values of the output's SEG-Y cards: the input's card values
// (HeaderValuesOf) with the output's geometry, history and name.
GprHeaderValues CardValuesLike(const GprFileInfo& cards, const GprWriteLike& w);
// Builds the output's reel header from the input's cards (CardValuesLike)
// for samples of `sample_format`.  Status of SetSgyFileHeaderMsg.
int BuildSegyReelLike(const GprFileInfo& cards, const GprWriteLike& w, int sample_format, SegyReelHdr* out);

// The reel header of an output whose traces are the input's records as
// stored: the cards as BuildSegyReelLike makes them (at most 32767 samples
// stated; a window whose interval the binary header cannot hold is stated
// as 0), with the input's sample intervals, sample counts and format code
// from `stored`.  Status of SetSgyFileHeaderMsg.
int BuildSegyReelOfStored(const GprFileInfo& cards, const GprWriteLike& w, const SegyReelHdr& stored,
                          SegyReelHdr* out);

// ---------------------------------------------------------------- DZT
// How an output's DZT header takes its input's: at most `max_text`
// characters of text and bytes of coded history and kDztLikeGainPoints gain
// points are copied; the history is appended to the text when both fit
// below max_text - 1 characters (after trimming the text when `trim_text`).
// The sample count, the scan rates and the sample-type byte are the
// output's: DztLikeOf gives the input's.
constexpr size_t kDztLikeGainPoints = 8;
struct GprDztLike {
  size_t max_text = 0;
  bool trim_text = false;
  uint16_t samples = 0;
  float sps = 0.0f, spm = 0.0f, mpm = 0.0f;
  uint8_t dtype = 0;
};
// The input's sample count, scan rates and sample type (a header without a
// type byte: unsigned of its bit width) with the given text limit.
GprDztLike DztLikeOf(const DztHdr& hdr, size_t max_text);

// Builds header number 1 of a one-channel output from the input's header
// (`header_bytes` of it are the input's): the fields the input has, the
// output's samples, rates (scans per second and per metre divided by
// w.group) and type, the name of `w.out_name`, the input's
// text with `w.history` appended where it fits, its gain points and coded
// history, its creation date; the modification date is now.  False in
// *history_kept (when given) when the history did not fit.
DztHdr BuildDztHeaderLike(const DztHdr& in, int header_bytes, const GprWriteLike& w, const GprDztLike& opt,
                          bool* history_kept = nullptr);

// ---------------------------------------------------------------- traces
// Writes `bytes` bytes of whole trace records (as the grid or block holds
// them) in large writes; false on a short write.
bool WriteTraceRecords(OutputFile& out, const uint8_t* data, size_t bytes);
// The same for SEG-Y trace records of `record_bytes` bytes each (a 240-byte
// trace header, then the samples) that follow the reel header `reel`: every
// trace header goes out by StateSegyTraceInterval, changed in place.
bool WriteSegyTraceRecords(OutputFile& out, const SegyReelHdr& reel, uint8_t* data, size_t bytes,
                           size_t record_bytes);
