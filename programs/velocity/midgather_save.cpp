// MIDGATHER's storage, reading and sorting, and its outputs.
#include <algorithm>
#include <cstdio>
#include <new>

#include "midgather_params.h"
#include "radarfile.h"
#include "velocity_files.h"

// Like the other tables below, it is indexed by the status of the step it is named after, with 0
// meaning success.
const char* const MidgAllocGridsMsg[5] = {
    "MidgAllocGrids(): No errors.",
    "MidgAllocGrids() ERROR: Attemp made to re-allocate storage.  De-allocate first.",
    "MidgAllocGrids() ERROR: Unable to allocate storage for dgrid[][][].",
    "MidgAllocGrids() ERROR: Unable to allocate storage for vgrid[][][].",
    "MidgAllocGrids() ERROR: Unable to allocate storage for grid[][].",
};
const char* const MidgGetDataAsGrid16uMsg[4] = {
    "MidgGetDataAsGrid16u(): No errors.",
    "MidgGetDataAsGrid16u() ERROR: dgrid[][][] is NULL.",
    "MidgGetDataAsGrid16u() ERROR: Problem getting data from input file.",
    "MidgGetDataAsGrid16u() ERROR: Unsupported data storage format.",
};
const char* const MidgSortDataMsg[2] = {
    "MidgSortData(): No errors.",
    "MidgSortData() ERROR: vgrid[][][] is NULL.",
};
const char* const MidgSaveGprDataMsg[3] = {
    "MidgSaveGprData(): No errors.",
    "MidgSaveGprData() ERROR: Invalid file storage format.",
    "MidgSaveGprData() ERROR: Data/information was not saved to disk.",
};
const char* const MidgSaveDztDataMsg[6] = {
    "MidgSaveDztData(): No errors.",
    "MidgSaveDztData() ERROR: Invalid datatype for output DZT file.",
    "MidgSaveDztData() ERROR: Problem getting input file header.",
    "MidgSaveDztData() ERROR: Unable to open output NMO file.",
    "MidgSaveDztData() ERROR: Problem saving header to disk.",
    "MidgSaveDztData() ERROR: Problem saving data to disk.",
};
const char* const MidgSaveInfoMsg[3] = {
    "MidgSaveInfo(): No errors.",
    "MidgSaveInfo() ERROR: Unable to open output TXT file.",
    "MidgSaveInfo() ERROR: Problem saving TXT data.",
};

namespace {

// Takes a grid of `cols` traces of `rows` samples after asking whether it fits.
bool TakeGrid(GprGrid<uint16_t>& grid, int64_t cols, int64_t rows) {
  // Refuses an empty or negative size before asking for memory. The byte count is cols × rows × 2,
  // one uint16_t per sample.
  if (cols <= 0 || rows <= 0 || !MemoryAvailableFor(uint64_t(cols) * uint64_t(rows) * 2)) return false;
  try {
    // Left unset here: every step fills or overwrites its whole grid.
    grid.num_cols = cols;
    grid.num_rows = rows;
    grid.data.resize(size_t(cols) * size_t(rows));
  } catch (const std::bad_alloc&) {
    // On a failed resize, the sizes set just above are cleared again, so a refused grid is left
    // empty rather than half described.
    grid.Clear();
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Shows and logs the reader's message for input file `i`.
void ReportFileFailure(int i, int status) {
  const char* message = MsgText(GetDztChSubGrid16Msg, status);
  std::printf("\nfile #%d: %s\n", i, message);
  FrameLog(ProgramFrame(), "file #%d: %s\n", i, message);
}

}  // namespace

// Opens and checks every input before any storage is taken, so a bad file is refused without
// allocating. It stops at the first failing file, which is reported by its 0-based index.
int MidgCheckData(MidgInfo* InfoPtr) {
  MidgInfo& in = *InfoPtr;
  // Status 3 matches the "unsupported format" entry of MidgGetDataAsGrid16uMsg, the table main
  // uses for this step.
  if (!IsDztFormat(in.storage_format)) return 3;
  for (int i = 0; i < in.num_files; ++i) {
    const int status =
        CheckVelocityTraces(in.dat_infilename[size_t(i)], in.channel, in.trace_first, in.num_gathers, in.num_samps);
    if (status > 0) {
      ReportFileFailure(i, status);
      return 2;
    }
  }
  return 0;
}

// Takes dgrid (num_files × num_gathers traces), then vgrid (num_vgrids × num_files traces), then
// grid (num_gathers traces). Each flag is set as soon as its grid is held, so after a failure
// MidgRelease frees the grids taken so far. Any grid already held gives status 1.
int MidgAllocGrids(MidgInfo* InfoPtr) {
  MidgInfo& in = *InfoPtr;
  if (in.dgrid_allocated) return 1;
  if (!TakeGrid(in.dgrid, int64_t(in.num_files) * in.num_gathers, in.num_samps)) return 2;
  in.dgrid_allocated = 1;
  if (in.vgrid_allocated) return 1;
  if (!TakeGrid(in.vgrid, int64_t(in.num_vgrids) * in.num_files, in.num_samps)) return 3;
  in.vgrid_allocated = 1;
  if (in.grid_allocated) return 1;
  if (!TakeGrid(in.grid, in.num_gathers, in.num_samps)) return 4;
  in.grid_allocated = 1;
  return 0;
}

// Resets all three flags, so a second call does nothing and MidgAllocGrids can run again.
void MidgRelease(MidgInfo* InfoPtr) {
  MidgInfo& in = *InfoPtr;
  if (in.grid_allocated) in.grid.Clear();
  if (in.vgrid_allocated) in.vgrid.Clear();
  if (in.dgrid_allocated) in.dgrid.Clear();
  in.grid_allocated = in.vgrid_allocated = in.dgrid_allocated = 0;
}

int MidgGetDataAsGrid16u(MidgInfo* InfoPtr) {
  MidgInfo& in = *InfoPtr;
  if (!in.dgrid_allocated) return 1;
  // The reader writes every sample of every trace it is given.
  if (!IsDztFormat(in.storage_format)) return 3;
  for (int i = 0; i < in.num_files; ++i) {
    GprGridView view = ViewOf(in.dgrid);
    // The view starts at DTrace(i, 0) and spans num_gathers traces. The reader therefore fills
    // file i's block, which requires DTrace(i, 0) through DTrace(i, num_gathers - 1) to be
    // contiguous.
    view.data = reinterpret_cast<uint8_t*>(in.DTrace(i, 0));
    view.num_cols = in.num_gathers;
    int status = ReadVelocityTraces(in.dat_infilename[size_t(i)], in.channel, in.trace_first, in.num_gathers,
                                    in.num_samps, view);
    if (status > 0) {
      ReportFileFailure(i, status);
      return 2;
    }
  }
  return 0;
}

int MidgSortData(MidgInfo* InfoPtr) {
  MidgInfo& in = *InfoPtr;
  if (!in.vgrid_allocated) return 1;
  // The gathers are copied whole; the corrected ones start unwritten.
  std::fill(in.vgrid.data.begin() + ptrdiff_t(size_t(in.num_gathers) * size_t(in.num_files) * size_t(in.num_samps)),
            in.vgrid.data.end(), kVelUnwritten);
  for (int g = 0; g < in.num_gathers; ++g)
    for (int i = 0; i < in.num_files; ++i) std::copy_n(in.DTrace(i, g), in.num_samps, in.VTrace(g, i));
  return 0;
}

int MidgSaveDztData(MidgInfo* InfoPtr) {
  MidgInfo& in = *InfoPtr;
  // Only data types -1 and -2 are written; any other gives status 1 before anything is marked or
  // opened.
  if (in.data_type != -1 && in.data_type != -2) return 1;
  MarkVelocityTraces(in.grid);
  MarkVelocityTraces(in.vgrid);
  // The section is written before the gathers, which gives the trace numbering that MidgInfoText
  // reports.
  const GprGrid<uint16_t>* blocks[] = {&in.grid, &in.vgrid};
  return WriteVelocityDzt(in.dzt_outfilename, in.dat_infilename[0], in.channel, in.pos_step, in.history, blocks,
                          in.pending_dzt);
}

int MidgSaveGprData(MidgInfo* InfoPtr) {
  MidgInfo& in = *InfoPtr;
  // The history is built even when the format check below then refuses the save with status 1.
  std::string h = VelocityHistoryHead("MIDGATHER", kMidgatherProgram.version);
  Appendf(h, " CMP stckd sctn+%d CMP gthrs mutd+%d CMP gthrs NMO\n", in.num_gathers, in.num_gathers);
  Appendf(h, " %d traces in CMP section\n", in.num_gathers);
  Appendf(h, " %d traces in each CMP gather\n", in.num_files);
  Appendf(h, " velocity=%g mute=%g position(m):first=%g last=%g step=%g\n", in.velocity, in.mute, in.pos_start,
          in.pos_final, in.pos_step);
  Appendf(h, " offset(m):first=%g last=%g step=%g\n", in.offset_first, in.offset_final, in.offset_incr);
  EndVelocityHistory(h, in);
  if (!IsDztFormat(in.storage_format)) return 1;
  int status = MidgSaveDztData(InfoPtr);
  // A write failure is passed on through VelocitySaveFailure with the write's own message.
  if (status > 0) return VelocitySaveFailure(MsgText(MidgSaveDztDataMsg, status));
  return 0;
}

std::string MidgInfoText(const MidgInfo& in) {
  std::string s;
  AppendVelocityInfoHead(s, kMidgatherProgram, in.cmd_filename);
  Appendf(s, "input files       =\n");
  for (const std::string& l : VelocityNameLines(in.dat_infilename)) Appendf(s, "%s\n", l.c_str());
  Appendf(s, "dzt_outfilename   = %s\n", UpperCopy(in.dzt_outfilename).c_str());
  Appendf(s, "inf_outfilename   = %s\n", UpperCopy(in.inf_outfilename).c_str());
  AppendVelocityInputInfo(s, in);
  Appendf(s, "\nCMP stacked section information:\n");
  Appendf(s, "offset_first   = %g\n", in.offset_first);
  Appendf(s, "offset_final   = %g\n", in.offset_final);
  Appendf(s, "offset_incr    = %g\n", in.offset_incr);
  AppendVelocityTraceInfo(s, in);
  Appendf(s, "velocity       = %g\n", in.velocity);
  Appendf(s, "mute           = %g percent\n", in.mute);
  AppendVelocityRangeGainInfo(s, in);
  const int n = in.num_gathers, m = in.num_files;
  Appendf(s, "\nData set trace location in output DZT file:\n");
  // For example, with n = 1000 gathers of m = 3 traces, the section covers traces 0 to 999.
  Appendf(s, "\nCMP stacked section: first trace=%6d  last trace=%6d\n", 0, n - 1);
  Appendf(s, "\nFor CMP gathers, good traces are 'marked'; Muted traces are not marked.\n");
  Appendf(s, "There are %d CMP gathers with mute applied.\n", n);
  Appendf(s, "Followed %d CMP gathers with the NMO correction.\n", n);
  Appendf(s, "Each CMP gathers has %d traces in it.\n", m);
  for (int g = 0; g < n; ++g)
    Appendf(s, "CMP gather muted #%d: first trace=%6d  last trace=%6d\n", g, n + g * m, n + (g + 1) * m - 1);
  for (int g = 0; g < n; ++g)
    Appendf(s, "CMP gather muted #%d: first trace=%6d  last trace=%6d\n", g, n + n * m + g * m,
            n + n * m + (g + 1) * m - 1);
  return s;
}

int MidgSaveInfo(MidgInfo* InfoPtr) {
  // The text goes to pending_inf rather than straight to its final name; the result is 0 when it
  // is written and 1 otherwise.
  return WriteVelocityText(InfoPtr->inf_outfilename, MidgInfoText(*InfoPtr), InfoPtr->pending_inf) ? 0 : 1;
}
