// WAVEWORK's reading of an input file into its grid (DZT, DT1 with its HD,
// SEG-Y), and the queue fitted to the file.
#include "fuzz_support.h"
#include "wavework_grid.h"
#include "wavework_params.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteRadarFile(FuzzSplit(data, size));
  WaveworkInfo info;
  InitParameters(&info);
  info.num_input_files = 1;
  info.dat_infilename = {path};
  info.dat_outfilename = {FuzzWorkDir() + "/out.dat"};
  SelectInputFile(&info, 0);
  // A queue with a step of every kind that depends on the file's facts.
  for (int type : {TRACE_EQUALIZE, HSMOOTH, VSMOOTH, FFT_FILTER, WIND_REM, SAMP_SLIDE, RG_ON, STACK}) {
    info.proc_type.push_back(type);
    info.proc_param.push_back(type == TRACE_EQUALIZE ? -2.0 : 3.0);
    info.proc_array.push_back(type == FFT_FILTER ? std::vector<double>{1e7, 1e9} : std::vector<double>{0, 6, 12});
  }
  info.num_proc = int(info.proc_type.size());
  if (GetGprDataAsGrid(0, &info) == 0) GetGprDataAsGrid(1, &info);
}
