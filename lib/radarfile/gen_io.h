// gen_io: what a radar file is and how it is laid out, and (in further
// source files of the module) the readers and side files common to all
// storage formats.
#pragma once

#include <cstdint>

#include "grid.h"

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

// ---------------------------------------------------------------- raw readers
// Files laid out as a file header of `file_header_bytes`, then equal
// records of `trace_header_bytes` followed by `total_samps` samples of
// `datatype` (DT1, SEG-Y and user-defined raw files).

// Copies records first_trace.. first_trace+num_cols-1 whole (trace-header
// words, then samples, bytes as on disk) into grid columns 0..num_cols-1.
// The grid's elements must be of the data type's size; it must have at
// least num_cols columns of num_rows rows.
int GetGprSubGrid(const char* filename, int datatype, int64_t file_header_bytes, int64_t trace_header_bytes,
                  int64_t first_trace, int64_t total_samps, int64_t num_cols, int64_t num_rows,
                  const GprGridView& grid);
extern const char* const GetGprSubGridMsg[9];

// Converts a window of the data to an 8-bit image.  Trace mode (if_image
// 0): image[row][col] = sample first_samp + row of the col-th displayed
// record, with up to skip_traces records passed over after each, never
// beyond record last_trace.  Image mode: each record of num_cols samples is
// one image row (first_samp must then be 0, the record holds nothing
// else).  Floats are scaled from [min_data_val, max_data_val].
int GetSubImage8(const char* filename, int datatype, int if_image, double min_data_val, double max_data_val,
                 int64_t file_header_bytes, int64_t trace_header_bytes, int64_t first_trace, int64_t last_trace,
                 int64_t skip_traces, int64_t first_samp, int64_t total_samps, int64_t num_cols,
                 int64_t num_rows, GprImage8* image);
extern const char* const GetSubImage8Msg[9];

// The conversion of GetSubImage8: `n` consecutive samples of `datatype` at
// `src` (little-endian, as stored) become display bytes written
// `out_stride` bytes apart from `out`.  Unsigned types keep their high
// bits; signed integer types are lifted by half their range; 32-bit
// integers in trace mode and floats are scaled linearly from [min_val,
// max_val] (32-bit integers take their full range when min_val >= max_val)
// and clamped to 0..255.  A NaN sample gets the byte of value 0.
// False for an invalid data type.
bool SamplesToImage8(int datatype, int if_image, double min_val, double max_val, const uint8_t* src,
                     int64_t n, uint8_t* out, int64_t out_stride);
