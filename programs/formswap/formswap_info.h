// FORMSWAP's description of one input file: the record put back to the
// command file's values before every input, then filled from the input's
// own headers (or the user-defined layout keywords) and its side files.
#pragma once

#include "formswap_params.h"
#include <cstdint>

#include "gen_io.h"

// The file description of one conversion and what FORMSWAP keeps beside it.
struct FormswapInfo {
  GprFileInfo info;
  int allocated = 0;        // 1 between a successful description and its release
  int segy_byte_order = 0;  // 1 when a SEG-Y input is stored big-endian
  // The sample interval (ps) a SEG-Y input's binary header states, 0 for
  // none and for every other input.
  int segy_interval_ps = 0;
  int64_t data_offset = -1;  // first byte of a DZT input's scans; -1 right after its headers
  int num_mrk_ticks = 0;    // marks read from the MRK file (they place the DZT marks)
  // A DT1 input that holds fewer traces than its HD states: that count and
  // what the file holds, named when the conversion stops short.
  std::string short_input;
  // An output name the system refused for its length, as a sentence.
  std::string too_long_name;
  // The command file's history text.  A DZT input's own history is its
  // coded block, so for a DZT input this text is written as text.
  std::string cmd_proc_hist;
  // A DZT input of signed 32-bit samples: the power of two its samples are
  // divided by for 16-bit and for 8-bit outputs (found from its range before
  // the conversion); 0 for every other input, which keeps the fixed factors.
  int64_t divisor16 = 0, divisor8 = 0;
};

// Puts the record back to the command file's values and sets the names of
// input `index`, so that nothing read from an earlier input carries over.
void LoadCmdValues(const FormswapParams& params, const FormswapFileNames& names, FormswapInfo* InfoPtr);

// Mode 0 describes the input named in the record, mode 1 releases the
// description.  Status 0..20 (GetInfoMsg).
int GetInfo(int mode, FormswapInfo* InfoPtr);
extern const char* const GetInfoMsg[21];
