// RADSCOPE's description of a data file (DZT, DT1 with its HD, SEG-Y or
// the command file's raw layout) and the 8-bit image of its selection,
// then the enhancement chain over that image.
#include "cmd_frame.h"
#include "fuzz_support.h"
#include "radscope_enhance.h"
#include "radscope_info.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteRadarFile(FuzzSplit(data, size));
  // A raw layout is given so that data no reader recognises is read too.
  const std::string cmd = FuzzWriteFile(
      "view.cmd", "data_infilename = \"" + path +
                      "\"\nskip_traces = 1\nmax_data_val = 100\nmin_data_val = -100\n"
                      "background = \"TRUE\"\ninst_amp = \"TRUE\"\nstretch = 20\nrange = 0\n");
  const std::string raw = FuzzWriteFile(
      "raw.cmd", "other_format = \"TRUE\"\ninput_datatype = 2\nsamples_per_trace = 64\ntrace_header_bytes = 8\n");
  std::string c1 = cmd, c2 = raw;
  char program[] = "radscope";
  for (int pass = 0; pass < 2; ++pass) {
    char* argv[] = {program, c1.data(), c2.data(), nullptr};
    ResetRadscopeRun();
    RadscopeRunState().video_probed = true;
    FrameSetDebug(0);
    FrameSetBatch(1);
    InfoStruct info;
    if (GetParameters(pass == 0 ? 2 : 3, argv, &info) == 0 && GetDataAsImage8(&info) == 0) {
      ColourTable table;
      EnhanceViewportImage(&info, table);
    }
    DeallocInfoStruct(&info);
  }
}
