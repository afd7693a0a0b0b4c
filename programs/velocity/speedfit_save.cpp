// SPEEDFIT's gather in memory and its outputs: the DZT file and the report.
#include "speedfit_params.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "radarfile.h"
#include "velocity_files.h"

// Indexed by GetDataAsGrid16u's status; for status 1 main prints its own memory report with the
// sizes.
const char* const GetDataAsGrid16uMsg[6] = {
    "GetDataAsGrid16u(): No errors.",
    "GetDataAsGrid16u() ERROR: Not able to allocate storage for GPR grid[][][].",
    "GetDataAsGrid16u() ERROR: Problem getting data from input file.",
    "GetDataAsGrid16u() ERROR: Attemp made to de-allocate storage before allocating.",
    "GetDataAsGrid16u() ERROR: Attemp made to re-allocate storage.  De-allocate first.",
    "GetDataAsGrid16u() ERROR: Unsupported data storage format.",
};
// Indexed by SpfitSaveGprData's status; 2 covers every DZT-writing failure, whose own message is
// shown first.
const char* const SpfitSaveGprDataMsg[3] = {
    "SpfitSaveGprData(): No errors.",
    "SpfitSaveGprData() ERROR: Invalid file storage format.",
    "SpfitSaveGprData() ERROR: Data/information was not saved to disk.",
};
// Indexed by the DZT writer's status; main also shows entry 5 when committing the pending outputs
// fails.
const char* const SpfitSaveDztDataMsg[6] = {
    "SpfitSaveDztData(): No errors.",
    "SpfitSaveDztData() ERROR: Invalid datatype for output DZT file.",
    "SpfitSaveDztData() ERROR: Problem getting input file header.",
    "SpfitSaveDztData() ERROR: Unable to open output NMO file.",
    "SpfitSaveDztData() ERROR: Problem saving header to disk.",
    "SpfitSaveDztData() ERROR: Problem saving data to disk.",
};
const char* const SpfitSaveInfoMsg[3] = {
    "SpfitSaveInfo(): No errors.",
    "SpfitSaveInfo() ERROR: Unable to open output TXT file.",
    "SpfitSaveInfo() ERROR: Problem saving TXT data.",
};

// Command 1 frees the grid (3 if none is held); command 0 refuses a second allocation (4), checks
// the file, allocates num_grids x num_traces columns of num_samps samples, reads the gather into
// grid 0 and copies it into grid 1. A read failure frees the grid again, so grid_allocated is 1
// only on success.
int GetDataAsGrid16u(int command, SpfitInfo* InfoPtr) {
  SpfitInfo& in = *InfoPtr;
  if (command == 1) {
    if (!in.grid_allocated) return 3;
    in.grid.Clear();
    in.grid_allocated = 0;
    return 0;
  }
  if (in.grid_allocated) return 4;
  if (in.num_grids <= 0 || in.num_traces <= 0 || in.num_samps <= 0) return 1;
  // A file the reader would refuse (not 16-bit, too few traces) is refused
  // before its storage is taken.
  if (IsDztFormat(in.storage_format)) {
    const int check = CheckVelocityTraces(in.dzt_infilename, in.channel, in.trace_first, in.num_traces, in.num_samps);
    if (check > 0) {
      const char* message = MsgText(GetDztChSubGrid16Msg, check);
      std::printf("\n%s\n", message);
      FrameLog(ProgramFrame(), "%s\n", message);
      return 2;
    }
  }
  // A failed memory check and a failed allocation both give status 1 with no storage held.
  if (!MemoryAvailableFor(SpfitGridBytes(in))) return 1;
  try {
    in.grid.Resize(int64_t(in.num_grids) * in.num_traces, in.num_samps);
  } catch (const std::bad_alloc&) {
    in.grid.Clear();
    return 1;
  }
  in.grid_allocated = 1;
  // Every sample starts as kVelUnwritten, so columns nothing writes keep that value.
  std::fill(in.grid.data.begin(), in.grid.data.end(), kVelUnwritten);
  // Stays 5, the unsupported-format status, unless the input is DZT.
  int status = 5;
  if (IsDztFormat(in.storage_format)) {
    int read =
        ReadVelocityTraces(in.dzt_infilename, in.channel, in.trace_first, in.num_traces, in.num_samps, ViewOf(in.grid));
    if (read > 0) {
      const char* message = MsgText(GetDztChSubGrid16Msg, read);
      std::printf("\n%s\n", message);
      FrameLog(ProgramFrame(), "%s\n", message);
      status = 2;
    } else {
      status = 0;
    }
  }
  if (status != 0) {
    GetDataAsGrid16u(1, InfoPtr);
    return status;
  }
  // Grid 0's traces are contiguous, so one copy of num_traces x num_samps samples fills grid 1
  // with the same gather.
  std::copy(in.GridTrace(0, 0), in.GridTrace(0, 0) + size_t(in.num_traces) * size_t(in.num_samps),
            in.GridTrace(1, 0));
  return 0;
}

// Accepts only data types -1 and -2 (8- and 16-bit input), marks the traces, then writes the grid
// and the spectrum in that order after one header; statuses index SpfitSaveDztDataMsg.
int SpfitSaveDztData(SpfitInfo* InfoPtr) {
  SpfitInfo& in = *InfoPtr;
  if (in.data_type != -1 && in.data_type != -2) return 1;
  MarkVelocityTraces(in.grid);
  const GprGrid<uint16_t>* blocks[] = {&in.grid, &in.spectrum};
  return WriteVelocityDzt(in.dzt_outfilename, in.dzt_infilename, in.channel, in.pos_step, in.history, blocks,
                          in.pending_dzt);
}

// The history is built first because EndVelocityHistory stores it in in.history, which the DZT
// writer copies; returns 1 for a non-DZT format and 2, via VelocitySaveFailure, when the DZT write
// fails.
int SpfitSaveGprData(SpfitInfo* InfoPtr) {
  SpfitInfo& in = *InfoPtr;
  std::string h = VelocityHistoryHead("SPEEDFIT", kSpeedfitProgram.version);
  Appendf(h, " group=(CMP)+(CMP gained)+(%d NMOs)+(vel.spectrum)\n", in.vel_num);
  Appendf(h, " %d traces in CMP & NMO; Tzero samp=%d\n", in.num_traces, int(in.samp_first));
  Appendf(h, " %d traces in vel.spect.\n", in.vel_num);
  Appendf(h, " CMP=%s 1st trace=%d offset(m.):first=%g last=%g step=%g\n", UpperCopy(in.dzt_infilename).c_str(),
          int(in.trace_first), in.pos_start, in.pos_final, in.pos_step);
  Appendf(h, " vel(m/ns): %g to %g in %g steps; mute=%g%%\n", in.vel_start, in.vel_final, in.vel_step, in.mute);
  EndVelocityHistory(h, in);
  if (!IsDztFormat(in.storage_format)) return 1;
  int status = SpfitSaveDztData(InfoPtr);
  if (status > 0) return VelocitySaveFailure(MsgText(SpfitSaveDztDataMsg, status));
  return 0;
}

// Trace positions follow the grid's layout: with 24 traces and vel_num 3, the CMP fills 0-23, its
// copy 24-47, the NMOs 48-71, 72-95 and 96-119, and the spectrum 120-122.
std::string SpfitInfoText(const SpfitInfo& in) {
  std::string s;
  AppendVelocityInfoHead(s, kSpeedfitProgram, in.cmd_filename);
  Appendf(s, "input CMP file    = %s\n", UpperCopy(in.dzt_infilename).c_str());
  Appendf(s, "dzt_outfilename   = %s\n", UpperCopy(in.dzt_outfilename).c_str());
  Appendf(s, "inf_outfilename   = %s\n", UpperCopy(in.inf_outfilename).c_str());
  AppendVelocityInputInfo(s, in);
  Appendf(s, "\nVelocity analysis information:\n");
  AppendVelocityTraceInfo(s, in);
  Appendf(s, "vel_start      = %g\n", in.vel_start);
  Appendf(s, "vel_final      = %g\n", in.vel_final);
  Appendf(s, "vel_step       = %g\n", in.vel_step);
  Appendf(s, "vel_num        = %d\n", in.vel_num);
  Appendf(s, "mute           = %g percent\n", in.mute);
  Appendf(s, "num_nmos       = %d\n", in.vel_num);
  AppendVelocityRangeGainInfo(s, in);
  const int n = in.num_traces;
  Appendf(s, "\nData set trace location in output DZT file:\n");
  Appendf(s, "Original CMP data:   first trace=%6d  last trace=%6d\n", 0, n - 1);
  Appendf(s, "Gained CMP data:     first trace=%6d  last trace=%6d\n", n, 2 * n - 1);
  Appendf(s, "\nFor NMO files, good traces are 'marked'; Muted traces are not marked.\n");
  // Panel g holds velocity (g - 2) x vel_step + vel_start, the series that ends at vel_final.
  for (int g = 2; g < in.vel_num + 2; ++g)
    Appendf(s, "NMO vel=%.4f m/ns: first trace=%6d  last trace=%6d\n", (g - 2) * in.vel_step + in.vel_start, g * n,
            (g + 1) * n - 1);
  int first = (in.vel_num + 2) * n;
  Appendf(s, "\nVelocity spectrum:   first trace=%6d  last trace=%6d\n", first, first + in.vel_num - 1);
  return s;
}

// Writes the report into pending_inf, which main commits together with the DZT file; 1 means the
// write failed.
int SpfitSaveInfo(SpfitInfo* InfoPtr) {
  return WriteVelocityText(InfoPtr->inf_outfilename, SpfitInfoText(*InfoPtr), InfoPtr->pending_inf) ? 0 : 1;
}
