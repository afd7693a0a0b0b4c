// FORMSWAP's command file through the command-file engine, the summary of
// what it accepted and the names it derives for each input.
#include "formswap_params.h"
#include "fuzz_support.h"
#include "fuzz_settings.h"

GPR_FUZZ_TARGET() {
  std::string path = FuzzWriteFile("in.cmd", data, size);
  char program[] = "formswap";
  char* argv[] = {program, path.data(), nullptr};
  FormswapParams params;
  FrameSetDebug(0);
  FrameSetBatch(1);
  int status = GetParameters(2, argv, &params);
  FrameSetDebug(0);
  FrameSetBatch(1);
  if (!FuzzSettingsTaken(status)) return;
  DisplayParameters(&params);
  for (int i = 0; i < params.num_input_files && i < int(params.dat_infilename.size()); ++i)
    DeriveFileNames(params, i);
}
