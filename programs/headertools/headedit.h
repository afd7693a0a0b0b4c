// HEADEDIT: edits one SIR-10A header of a DZT file in place.  The header
// block is read and checked by dzt_io's block reader (with the editor's
// exact 1024-byte rule); it is shown and changed by HEADEDIT's own code over
// the record layout (accessors, offsets, packed dates, checksum) of dzt_io.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "dzt_io.h"

namespace headedit {

constexpr int kMaxHdrs = 4;
constexpr int kLastField = 31;

// Reads the headers of the open file `fp` (1 to 4 of 1024 bytes each) into
// `hdrs`, checks their tags and checksums and the zero tail of the header
// block, and counts the channel traces (0 when a scan has no bytes).
// Status 0..7 (GetDztHdrsMsg).
int GetDztHdrs(int* num_hdrs, int64_t* num_traces, DztHdr hdrs[kMaxHdrs], FILE* fp);
extern const char* const GetDztHdrsMsg[8];

// Shows `hdr` (header size 1024 or 512) on the standard output ("stdout"
// or "stderr" in `dest`) or in a new text file, pausing for a key on the
// console after each block.  Status 0 or 1 (PrintOneDztHeaderMsg).
int PrintOneDztHeader(int header_bytes, int64_t num_traces, const char* dest, const char* filename,
                      const DztHdr& hdr);
extern const char* const PrintOneDztHeaderMsg[2];

// The coded processing history of `hdr` as text (bounded by the header).
std::string DecodeProcHist(const DztHdr& hdr);

// "Jan".."Dec" for 1..12, "no date" for 0, "error" above 12.
const char* MonthText(unsigned month);
// Frequency text of the antenna named in rh_antname by the library's model
// table (DztAntennaFrequencyText), or nullptr.
const char* AntennaFrequency(const DztHdr& hdr);
// The antenna name up to its first zero byte, at most 14 characters.
std::string AntennaName(const DztHdr& hdr);

// The variable blocks of a header: range gain at 128, then the text, then
// the coded history.  Found by DescribeLayout; `sound` is false when they
// do not lie in that order inside the header.
struct HdrLayout {
  bool sound = false;
  unsigned gain_points = 0;  // 0 when there is no gain block
  unsigned gain_end = 128;   // first byte after the gain block
  unsigned text_start = 128, text_size = 0;
  unsigned proc_start = 128, proc_size = 0;
  unsigned end = 128;  // first byte after the history
};
HdrLayout DescribeLayout(const DztHdr& hdr);

// Why a change of the variable blocks was refused (0: done).
enum class BlockChange { kDone, kUnsoundLayout, kTooLarge };
// Sets the range-gain block to `count` points (taking `values`, or zeros),
// moving the text and history behind it.
BlockChange SetRangeGain(unsigned count, const float* values, DztHdr* hdr);
// Replaces the text (non-empty), moving the history behind it.
BlockChange SetText(const std::string& text, DztHdr* hdr);

// Stores rh_chksum from the header's words.
void StoreChecksum(DztHdr* hdr);

// The field setter for the one-value fields (0, 2, 3, 5-10, 19-22) with the
// value already checked; recomputes the checksum.
void SetDztHeaderField(int field, double value, DztHdr* hdr);

// The whole program; returns the exit status.
int RunHeadedit(int argc, char** argv);

}  // namespace headedit
