// FORMSWAP's description of an input file (DZT, DT1 with its HD, SEG-Y or,
// for data it does not recognise, the command file's raw layout).
#include "formswap_info.h"
#include "fuzz_support.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteRadarFile(FuzzSplit(data, size));
  FormswapParams params;
  params.num_input_files = 1;
  params.dat_infilename = {path};
  params.dat_outfilename = {FuzzWorkDir() + "/out.sgy"};
  // The layout a raw input is read with.
  params.values.input_datatype = 2;
  params.values.in_samps_per_trace = 64;
  params.values.in_time_window = 50.0;
  FrameSetDebug(0);
  FrameSetBatch(1);
  FormswapInfo info;
  LoadCmdValues(params, DeriveFileNames(params, 0), &info);
  if (GetInfo(0, &info) == 0) GetInfo(1, &info);
}
