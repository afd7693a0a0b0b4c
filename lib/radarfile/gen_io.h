// gen_io: what a radar file is and how it is laid out, and (in further
// source files of the module) the readers and side files common to all
// storage formats.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- storage formats
// The storage-format code the programs switch on.  SEG2 and RAMAC are
// names for display only; 7 is not used.
enum StorageFormat : int32_t {
  DZT = 1,           // GSSI SIR-10A DZT file
  DT1 = 2,           // pulseEKKO DT1 trace file with its HD text header
  SEGY = 3,          // SEG-Y file
  USER_DEFINED = 4,  // raw file described by the user; also any unrecognised file
  SEG2 = 5,
  RAMAC = 6,
  MOD_DZT = 8,  // DZT-like header with an unusual bit width or sample count
};

// ---------------------------------------------------------------- data element types
// How one sample is stored; negative codes are unsigned types whose mid
// value is zero amplitude.  0 is the "unknown" that recognition leaves.
enum DataElementType : int32_t {
  ELEM_UNKNOWN = 0,
  ELEM_S8 = 1,
  ELEM_U8 = -1,
  ELEM_S16 = 2,
  ELEM_U16 = -2,
  ELEM_U12 = -5,  // unsigned 12-bit value in a 16-bit word
  ELEM_S32 = 3,
  ELEM_U32 = -3,
  ELEM_U24 = -6,  // unsigned 24-bit value in a 32-bit word
  ELEM_F32 = 4,
  ELEM_F64 = 8,
};

// Bytes per sample of a data element type; 0 for an invalid code.
int DataElementBytes(int type);

// ---------------------------------------------------------------- recognition
// Classifies a radar file (DZT, then DT1 with its HD file, then SEG-Y) and
// returns its layout.  A file that passes no test is USER_DEFINED with
// status 0.  Every output is preset: header bytes, header count, trace-header
// bytes, samples, channels and traces to -1; element type, time window and
// storage format to 0.  `filename` is not changed.  A header that names a
// format but describes no readable layout (a DZT bit width below 8 or no
// samples, a SEG-Y sample count of 0 or less) does not make the file that
// format.
int GetGprFileType(int* header_bytes, int* num_hdrs, int* trace_header_bytes, int* samples,
                   int* channels, int* num_traces, int* data_type, int* time_window_ns,
                   int* storage_format, const char* filename);
extern const char* const GetGprFileTypeMsg[9];
