// Signal processing of the velocity programs SPEEDFIT and MIDGATHER: the
// range gain that moves down a gather, the constant-velocity moveout
// correction of one trace, the velocity spectrum and the stacked section.
// Also the two programs' parameter records, which these routines take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cmd_files.h"
#include "grid.h"

// Unwritten samples; zero amplitude.
constexpr uint16_t kVelUnwritten = 0x8000;
// Sample 1 of a corrected trace that the moveout left empty (fully muted).
constexpr uint16_t kVelMutedMark = 0x4D00;

// What both programs' records hold: the job's names, the input's layout,
// the positions, and the settings the moveout and the range gain read.
struct VelocitySettings {
  std::string cmd_filename;
  std::string dzt_outfilename;
  std::string inf_outfilename;
  // Where the save steps leave the DZT file and the report uncommitted, so
  // that both are put in place together (null: each is committed at once).
  OutputFile* pending_dzt = nullptr;
  OutputFile* pending_inf = nullptr;
  int storage_format = 0;
  int data_type = 0;
  int display_none = 0;
  int header_bytes = 0, trace_header_bytes = 0;
  int channel = 0;
  int ant_freq = 0;
  long total_traces = 0;
  long total_samps = 0;
  double total_time = 0.0;
  double pos_start = 0.0, pos_final = 0.0, pos_step = 0.0;
  long trace_first = 0, trace_last = 0, trace_num = 0;
  std::string history;
  long samp_first = 0;       // sample of time zero (may be negative)
  double ns_per_samp = 0.0;  // sample interval, ns
  double mute = 50.0;        // stretch limit, compared as a ratio
  int rg_start_trace = 0, rg_start_samp = 0, rg_stop_samp = 0, rg_step = 0;
  int rg_num_on = 0;         // 0 (no range gain) or 2
  double rg_on[2] = {0.0, 0.0};
  int num_gain_off = 0;      // always 0 points
  double gain_off[2] = {0.0, 0.0};
};

// SPEEDFIT's record.  grid holds num_grids gathers of num_traces traces of
// num_samps samples: gather g trace k is GridTrace(g, k).  spectrum holds
// vel_num rows of num_samps samples.
struct SpfitInfo : VelocitySettings {
  std::string dzt_infilename;
  double vel_start = 0.0, vel_final = 0.0, vel_step = 0.0;
  int vel_num = 0;
  int grid_allocated = 0;
  GprGrid<uint16_t> grid;
  int num_grids = 0, num_traces = 0, num_samps = 0;
  int spectrum_allocated = 0;
  GprGrid<uint16_t> spectrum;
  int num_spectrum_rows = 0;

  uint16_t* GridTrace(int g, int k) { return grid[int64_t(g) * num_traces + k]; }
};

// MIDGATHER's record.  dgrid: file i trace g is DTrace(i, g); vgrid: gather
// g file i is VTrace(g, i) (gathers num_gathers.. hold the corrected ones);
// grid: one stacked trace per gather.
// The input list (num_input_files, dat_infilename) is the shared file-list
// record of the command-file reader.
struct MidgInfo : VelocitySettings, CmdFileLists {
  double offset_first = -1.0, offset_incr = -1.0, offset_final = -1.0;
  double velocity = 0.0;
  int grid_allocated = 0;
  GprGrid<uint16_t> grid;
  int num_gathers = 0, num_samps = 0;
  int vgrid_allocated = 0;
  GprGrid<uint16_t> vgrid;
  int num_vgrids = 0, num_files = 0;
  int dgrid_allocated = 0;
  GprGrid<uint16_t> dgrid;

  uint16_t* VTrace(int g, int i) { return vgrid[int64_t(g) * num_files + i]; }
  uint16_t* DTrace(int i, int g) { return dgrid[int64_t(i) * num_gathers + g]; }
};

// Changes `trace` in place between start_samp and stop_samp inclusive by
// the gain rising linearly over the window (gain_on less gain_off, dB).
int ChangeRangeGain16u(long num_samps, int start_samp, int stop_samp, int num_gain_off,
                       const double* gain_off, int num_gain_on, const double* gain_on, double* work_off,
                       double* work_on, uint16_t* trace);
extern const char* const ChangeRangeGain16uMsg[6];

// The range-gain pass over one set of traces: window k moves down by rg_step
// per trace from trace rg_start_trace on and is cut at the end of the trace.
// Returns 0, or the status of the first failing ChangeRangeGain16u (the pass
// then ends there).  The work arrays hold num_samps doubles each.
int RangeGainPass(const VelocitySettings& s, uint16_t* const* traces, int num_traces, long num_samps,
                  double* work_off, double* work_on);

// Corrects `src` for normal moveout at offset x (m) and velocity v (m/ns)
// into `dst`, which holds kVelUnwritten: output sample s takes the source at
// time sqrt(t0^2 + x^2/v^2), t0 = (s - samp_first) * ns_per_samp, from
// sample max(samp_first + 1, 0) down to where the source runs out.  A trace
// whose stretch at its first output sample reaches `mute` is left empty;
// an empty trace gets kVelMutedMark in sample 1.  Status 0, or 3 when the
// sample interval gives no time step.
int NmoCorrectTrace(const uint16_t* src, uint16_t* dst, long num_samps, long samp_first,
                    double ns_per_samp, double x, double v, double mute);

// The correction of one offset and velocity worked out once: output samples
// begin..end-1 take src[i0] + w x (src[i0 + 1] - src[i0]).  Traces recorded
// at the same offset share it.
struct NmoTable {
  long begin = 0, end = 0;
  std::vector<long> i0;
  std::vector<double> w;
};
// Status 0, or 3 as NmoCorrectTrace.
int MakeNmoTable(long num_samps, long samp_first, double ns_per_samp, double x, double v, double mute,
                 NmoTable* table);
// Applies a table to one trace (dst holds kVelUnwritten) and marks an empty result.
void ApplyNmoTable(const NmoTable& table, const uint16_t* src, uint16_t* dst, long num_samps);

int SpfitPerformNMO(SpfitInfo* InfoPtr);
extern const char* const SpfitPerformNMOMsg[5];
int MidgPerformNMO(MidgInfo* InfoPtr);
extern const char* const MidgPerformNMOMsg[5];

// Command 0 computes the spectrum of the corrected gathers, command 1 frees it.
int SpfitCalcVelSpectrum(int command, SpfitInfo* InfoPtr);
extern const char* const SpfitCalcVelSpectrumMsg[5];

// Stacks every corrected gather into one trace of `grid`.
int MidgCalcCmpStackedSection(MidgInfo* InfoPtr);
extern const char* const MidgCalcCmpStackedSectionMsg[2];
