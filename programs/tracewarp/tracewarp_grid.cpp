// TRACEWARP's input grid: the traces first_trace..last_trace of the input,
// read whole (trace header, then samples) in host byte order.
#include <cstdio>

#include "guarded_alloc.h"
#include "tracewarp_info.h"

const char* const GetGprDataAsGridMsg[7] = {
    "GetGprDataAsGrid(): No errors.",
    "GetGprDataAsGrid() ERROR: Attemp made to de-allocate storage before allocating.",
    "GetGprDataAsGrid() ERROR: Attemp made to re-allocate storage.  De-allocate first.",
    "GetGprDataAsGrid() ERROR: Invalid input data element type .",
    "GetGprDataAsGrid() ERROR: No recognized data/info input files specified.",
    "GetGprDataAsGrid() ERROR: Not able to allocate storage for grid.",
    "GetGprDataAsGrid() ERROR: Problem getting data from input file.",
};

namespace {

void FreeGrid(TwarpInfo& in) {
  in.grid.clear();
  in.grid.shrink_to_fit();
  in.grid_allocated = 0;
}

// True when the file holds every trace the grid is to be read from, as the
// headers lay the traces out.
bool FileHoldsTraces(const TwarpInfo& in) {
  const int64_t scans = ScansInDataFile(in);
  return scans >= 0 && scans >= in.first_trace + in.num_cols;
}

}  // namespace

int64_t ScansInDataFile(const TwarpInfo& in) {
  const GprFileFacts& f = in.facts;
  const int64_t size = FileSize(in.dat_infilename);
  if (size < 0 || f.trace_bytes <= 0 || f.data_offset < 0 || size < f.data_offset) return -1;
  const int64_t scan_bytes = GprScanBytes(f);
  return (size - f.data_offset) / scan_bytes;
}

int GetGprDataAsGrid(int command, TwarpInfo* InfoPtr) {
  TwarpInfo& in = *InfoPtr;
  if (command == 1) {
    if (!in.grid_allocated) return 1;
    FreeGrid(in);
    return 0;
  }
  if (in.grid_allocated) return 2;
  const int size = DataElementBytes(in.input_datatype);
  if (size == 0) return 3;
  const int format = in.storage_format;
  if (!GprFormatHasReader(format)) return 4;
  if (IsDztFormat(format) && in.input_datatype != ELEM_U8 && in.input_datatype != ELEM_U16) {
    // The way on, as WAVEWORK and SCANLOOK name it.
    const std::string advice =
        in.dat_infilename + " holds " + std::to_string(in.facts.bits_per_sample) +
        "-bit samples: convert it to 16 bits with FORMSWAP first.";
    std::printf("\nSorry, only 8-bit and 16-bit GSSI data supported at this time.\n%s", advice.c_str());
    FrameLog(ProgramFrame(), "Sorry, only 8-bit and 16-bit GSSI data supported at this time.\n%s\n", advice.c_str());
    return 6;
  }
  // The grid's traces must be whole traces of the reader's layout.
  if (in.facts.trace_bytes != in.num_rows * size) {
    FrameLog(ProgramFrame(), "GetGprDataAsGrid(): the traces of %s are not %lld bytes long.\n",
             in.dat_infilename.c_str(), (long long)(in.num_rows * size));
    return 6;
  }
  // Counts from headers and cards are held against the file's size first.
  if (!FileHoldsTraces(in)) {
    const char* text = MsgText(GprTraceReaderMsg, 5);
    std::printf("\n%s\n", text);
    FrameLog(ProgramFrame(), "%s\n", text);
    return 6;
  }
  uint64_t bytes = 0;
  if (!AllocationBytes(uint64_t(in.num_cols) * uint64_t(in.num_rows), uint64_t(size), bytes) ||
      !GuardedResize(in.grid, bytes))
    return 5;
  GprTraceReader reader;
  int status = reader.Open(in.dat_infilename.c_str(), in.facts);
  if (status == 0) {
    reader.Seek(in.first_trace);
    status = reader.ReadGrid(in.GridView(), 0, in.num_cols);
  }
  if (status != 0) {
    const char* text = MsgText(GprTraceReaderMsg, status);
    std::printf("\n%s\n", text);
    FrameLog(ProgramFrame(), "%s\n", text);
    FreeGrid(in);
    return 6;
  }
  in.grid_allocated = 1;
  return 0;
}
