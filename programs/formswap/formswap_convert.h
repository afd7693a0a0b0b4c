// FORMSWAP's conversion loop: reads the input in blocks of whole scans and
// hands every scan to each output (DZT, DT1, SEG-Y, in that order).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "formswap_stream.h"
#include "gen_io.h"
#include "sgy_io.h"
#include "ss_io.h"

// The DT1 output's trace former: a 128-byte trace header, then the
// samples as signed 16-bit.
struct Dt1TraceForm {
  float trace_num = 1.0f;       // 1 for the first trace (0 for user-defined input)
  float position = 0.0f;
  float elevation = 0.0f;
  float num_stacks = 1.0f;
  float time_window = 0.0f;
  std::vector<int16_t> samples;
  SsTraceHdr hdr;
};

// The SEG-Y output's trace former: a 240-byte trace header, then the
// samples as signed 16-bit little-endian.
struct SgyTraceForm {
  long trace_num = 0;           // 0 for the first trace
  double ant_sep = 0.0;
  int lag = 0;                  // ns
  int sample_interval = 0;      // ps
  std::vector<int16_t> samples;
  SegyTraceHdr hdr;
  SegyReelHdr reel;             // the reel header written, whose interval the trace headers state
};

// The outputs of one conversion; a null file means the format is not written.
struct ConversionOutputs {
  OutputFile* dzt = nullptr;
  DztTraceForm* dzt_form = nullptr;
  OutputFile* dt1 = nullptr;
  Dt1TraceForm* dt1_form = nullptr;
  OutputFile* sgy = nullptr;
  SgyTraceForm* sgy_form = nullptr;
};

// True when a SEG-Y input goes to a SEG-Y output unchanged: only 16-bit
// little-endian samples are copied as they are.
bool SegyRawCopy(const ScanLayout& layout);

// Opens the input's scans for StreamScans: every scan (a trace of each
// channel with its trace headers) is one record as stored.  Status of
// GprTraceReader::Open.
int OpenScans(const char* filename, const ConversionSizes& sizes, GprTraceReader* reader);

// Streams the scans of an open input (positioned anywhere) into the outputs,
// whose headers are already written.  Prints a "." every progress step.
// Returns a ConvertGprData status: 0, 1 (no block buffer), 9 (short read),
// 10 (short write) or 13 (floating-point input).
int StreamScans(const ScanLayout& layout, const ConversionSizes& sizes, GprTraceReader& in,
                ConversionOutputs& outs);
