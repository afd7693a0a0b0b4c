// WAVEWORK's parameter record, its command file and its processing queue.
#pragma once

#include <string>
#include <vector>

#include "cmd_files.h"
#include "cmd_frame.h"
#include "cmd_reader.h"
#include "guarded_alloc.h"
#include "radarfile.h"

// The program as the frame shows it (its log is in ProgramFrame()).
extern const CmdProgram kWaveworkProgram;

constexpr int MAX_PROC_FUNCS = 100;

// Step codes of the processing queue (8, 9 and 10 are not used).
constexpr int FFT_FILTER = 1;
constexpr int AMP_ADJUST = 2;
constexpr int GLOB_REM = 3;
constexpr int WIND_REM = 4;
constexpr int HSMOOTH = 5;
constexpr int VSMOOTH = 6;
constexpr int RG_OFF = 7;
constexpr int AMP_SCALE = 11;
constexpr int STACK = 12;
constexpr int TEMP_MED = 13;
constexpr int SPAT_MED = 14;
constexpr int RG_ON = 15;
constexpr int SAMP_SLIDE = 16;
constexpr int TRACE_EQUALIZE = 17;
constexpr int INST_AMP = 18;
constexpr int INST_POW = 19;
constexpr int GLOB_DIFF = 20;
constexpr int WIND_DIFF = 21;

// The step's name in log lines ("FFT_FILTER", ...); "" for unused codes.
const char* ProcStepTag(int code);

// One step of the queue as it runs on the current file: the queued step
// with its values fitted to that file's grid.
struct ProcStep {
  int type = 0;
  double param = 0.0;
  std::vector<double> array;
};

// The file lists (num_input_files, dat_infilename, dat_outfilename) are the
// frame's CmdFileLists.
struct WaveworkInfo : CmdFileLists {
  std::string cmd_filename;
  int file_index = 0;  // the file being processed
  std::string hd_infilename;
  std::string hd_outfilename;
  int storage_format = 0;
  int datatype = 0;
  int file_header_bytes = 0;
  int trace_header_bytes = 0;
  int channel = 0;  // counted from 0
  int first_proc_samp = 0;
  int header_samps = 0;
  int total_samps = 0;
  int total_traces = 0;
  double total_time = 0.0;
  double ns_per_samp = 0.0;
  int first_trace = 0, last_trace = 0;
  // The queue, in keyword order: num_proc steps, each a code, a value and
  // (FFT_FILTER: low and high cutoff in Hz; RG_OFF/RG_ON: gains in dB) an array.
  int num_proc = 0;
  std::vector<int> proc_type;
  std::vector<double> proc_param;
  std::vector<std::vector<double>> proc_array;
  int num_gain_off = 0, num_gain_on = 0;
  double amp_scale = 0.0;
  int stack = 0;
  double lo_freq_cutoff = 0.0, hi_freq_cutoff = 0.0;  // Hz
  int preprocFFT = 0;
  double amp_adjust = 0.0;
  int glob_bckgrnd_rem = 0, glob_forgrnd_rem = 0;
  int wind_bckgrnd_rem = 0, wind_forgrnd_rem = 0;
  int hsmooth = 0, vsmooth = 0;
  int spatial_median = 0, temporal_median = 0;
  int samp_slide = 0;
  int trace_equalize = 0;
  int inst_amp = 0, inst_pow = 0;
  std::string hist_text;
  int grid_allocated = 0;
  int num_cols = 0, num_rows = 0;
  // Input traces in a row that each trace of the grid stands for: the
  // product of the stacking steps that ran (ProcessGprData), 1 unstacked.
  int64_t traces_stacked = 1;
  // The current file's grid: num_cols traces of num_rows elements of
  // `datatype` (DataElementBytes bytes each) in one block; GridView() gives
  // grid[trace][row] access.  (Taken unset: the reader fills it whole.)
  std::vector<uint8_t, GridAllocator<uint8_t>> grid;
  // The file's marker-word convention (ReadGprMarkConvention; none outside
  // DZT), which the grid's marker rows keep and the output is written in.
  DztMarkConvention marks;
  GprGridView GridView() {
    return {grid.data(), num_cols, num_rows, DataElementBytes(datatype)};
  }

  // Reading state of the command file.
  bool lo_cutoff_seen = false, hi_cutoff_seen = false;
  int pending_gain_off = -1, pending_gain_on = -1;  // queue index of a step awaiting its list

  // ---------------------------------------------------------------- per file
  // The queue fitted to the current file (GetGprDataAsGrid): one entry per
  // queued step, in queue order, holding the values that step runs with on
  // this file.  The queue above is never changed, so a value limited for one
  // file does not carry into the next.
  std::vector<ProcStep> file_proc;
};

// Status texts of GetParameters (and of GetCmdFileArgs, statuses 2-4 and 7).
extern const char* const GetParametersMsg[9];

int GetParameters(int argc, char** argv, WaveworkInfo* InfoPtr);
void InitParameters(WaveworkInfo* InfoPtr);
int GetCmdFileArgs(WaveworkInfo* InfoPtr);
// The keywords of its command files, in the order of its table.
std::vector<std::string> WaveworkKeywordNames();
// The kinds of their values, in the same order.
std::vector<CmdValueKind> WaveworkKeywordKinds();
void DisplayParameters(WaveworkInfo* InfoPtr);
void DeallocInfoStruct(WaveworkInfo* InfoPtr);
void PrintUsageMsg();

// Makes file `index` the current one and derives its HD names afresh with
// CompanionHdName: the last ".DT1" (any letter case) of the last path
// component becomes ".HD" (".hd" after lower-case letters); a name without
// it gives an empty HD name, never the previous file's.
void SelectInputFile(WaveworkInfo* InfoPtr, int index);

