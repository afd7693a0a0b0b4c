// WAVEWORK: processes radar files with the steps queued by a command file.
#include <cstdio>

#include "cmd_frame.h"
#include "wavework_params.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  CmdFrame& f = wavework_frame;
  FrameStart(f, kWaveworkProgram);

  WaveworkInfo info{};
  FrameLogCommandFile(f, argc, argv);

  FrameProgress(f, "Getting user parameters ...");
  int status = GetParameters(argc, argv, &info);
  FrameEraseProgress(f);
  if (status > 0) return FrameParameterFailure(f, GetParametersMsg[status]);

  FrameLogModes(f);
  DisplayParameters(&info);
  if (FrameEscPrompt(f)) return kFrameExitUser;

  for (int i = 0; i < info.num_input_files; ++i) {
    SelectInputFile(&info, i);
    const std::string& name = info.dat_infilename[size_t(i)];
    // Reading the grid, processing it and saving the result come here:
    // "Getting file %s ..." / read, "Processing file %s ..." / process,
    // "Saving file %s ..." / save, then the grid is freed.  Until those
    // steps exist every input is reported as not processed.
    FrameFileFailed(f, "WAVEWORK: reading and processing of radar files is not available yet.", i,
                    name, "NOT PROCESSED");
  }

  DeallocInfoStruct(&info);
  return FrameFinish(f, "WAVEWORK finished. Processed data saved to disk.\n");
}
