// The registry of storage formats and the names the programs give them.
#include "gpr_format.h"

#include <algorithm>
#include <cmath>


namespace {

// Recognisers first, in the order they are tried: a DZT header is told by
// its own bytes, a DT1 file needs its name and HD file, and SEG-Y is the
// last test because its reel header has no tag of its own.
constexpr GprFormatDriver kDrivers[] = {
    {DZT, IdentifyDztFile, DescribeDztFile, OpenGprTraceReader, nullptr,
     {"GSSI SIR-10A DZT", "GSSI SIR-10 or SIR-2", "GSSI SIR-10 or SIR-2"}},
    {DT1, IdentifyDt1File, DescribeDt1File, OpenGprTraceReader, nullptr,
     {"Sensors & Software DT1", "S&S PulsEKKO", "S&S PulseEKKO"}},
    {SEGY, IdentifySegyFile, DescribeSegyFile, OpenGprTraceReader, nullptr, {"SEG-Y", "SEG-Y", "SEG-Y"}},
    // Found by DZT's recogniser when the header's sample width or count is
    // unusual; described and read as DZT.
    {MOD_DZT, nullptr, DescribeDztFile, OpenGprTraceReader, nullptr,
     {"modified DZT", "modified GSSI DZT", "modified GSSI DZT"}},
    // Any file no recogniser takes; its layout is the user's.
    {USER_DEFINED, nullptr, nullptr, OpenGprTraceReader, nullptr, {"user-defined", "USER DEFINED", "USER DEFINED"}},
    // SCANLOOK's rd3/rad pairs: the driver's functions are registered where
    // the RAMAC reader lives.
    {RAMAC, nullptr, nullptr, nullptr, nullptr, {nullptr, "MALA RAMAC/GPR", "Mala RAMAC"}},
    // A name only: no program reads or writes SEG-2.
    {SEG2, nullptr, nullptr, nullptr, nullptr, {nullptr, "SEG-2", nullptr}},
};

// Element types in each program's words.
struct ElementTypeNames {
  int type;
  const char* names[int(GprNameStyle::kCount)];
};

constexpr ElementTypeNames kElementTypes[] = {
    {ELEM_S8, {"signed 8-bit integers", "8-bit signed integers", "1-byte signed characters"}},
    {ELEM_U8, {"unsigned 8-bit integers", "8-bit unsigned integers", "1-byte unsigned characters"}},
    {ELEM_S16, {"signed 16-bit integers", "16-bit signed integers", "2-byte signed short integers"}},
    {ELEM_U16, {"unsigned 16-bit integers", "16-bit unsigned integers", "2-byte unsigned short integers"}},
    {ELEM_U12, {"unsigned 12-bit integers", "12-bit unsigned integers", "2-byte unsigned short integers"}},
    {ELEM_S32, {"signed 32-bit integers", "32-bit signed integers", "4-byte signed long integers"}},
    {ELEM_U32, {"unsigned 32-bit integers", "32-bit unsigned integers", "4-byte unsigned long integers"}},
    {ELEM_U24, {"unsigned 24-bit integers", "24-bit unsigned integers", "4-byte unsigned long integers"}},
    {ELEM_F32, {"32-bit floating point", "32-bit floating point", "4-byte floating point real"}},
    {ELEM_F64, {"64-bit floating point", "64-bit floating point", "8-byte floating point real"}},
};

bool ValidStyle(GprNameStyle style) { return int(style) >= 0 && style < GprNameStyle::kCount; }

}  // namespace

std::span<const GprFormatDriver> GprFormatDrivers() { return kDrivers; }

const GprFormatDriver* FindGprFormat(int storage_format) {
  for (const GprFormatDriver& d : kDrivers)
    if (d.storage_format == storage_format) return &d;
  return nullptr;
}

const char* StorageFormatName(int storage_format, GprNameStyle style) {
  const GprFormatDriver* d = FindGprFormat(storage_format);
  return d != nullptr && ValidStyle(style) ? d->names[int(style)] : nullptr;
}

const char* DataElementTypeName(int data_type, GprNameStyle style) {
  if (!ValidStyle(style)) return nullptr;
  for (const ElementTypeNames& t : kElementTypes)
    if (t.type == data_type) return t.names[int(style)];
  return nullptr;
}

bool IsDztFormat(int storage_format) { return storage_format == DZT || storage_format == MOD_DZT; }

double NsPerSample(double time_window_ns, int64_t samples) {
  return samples >= 2 && TimeWindowPlacesSamples(time_window_ns) ? time_window_ns / double(samples - 1) : 0.0;
}

bool TimeWindowPlacesSamples(double time_window_ns) {
  return std::isfinite(time_window_ns) && time_window_ns > 0.0;
}

std::string TimeWindowFaultText(const std::string& filename, double time_window_ns, std::string_view stated) {
  const std::string value = stated.empty() ? FormatText("%g", time_window_ns) : std::string(stated);
  return FormatText("%s states a time window of %s ns, which places no sample in time.", filename.c_str(),
                    value.c_str());
}

int TraceHeaderSamples(const GprFileFacts& facts) {
  const int bytes = DataElementBytes(facts.data_type);
  return bytes > 0 ? facts.trace_header_bytes / bytes : 0;
}

int64_t GprScanBytes(const GprFileFacts& facts) { return facts.trace_bytes * std::max(facts.channels, 1); }

bool GprFormatHasReader(int storage_format) {
  const GprFormatDriver* d = FindGprFormat(storage_format);
  return d != nullptr && d->open_reader != nullptr;
}
