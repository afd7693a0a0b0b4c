// FORMSWAP: converts radar files between storage formats under a command file.
#include <cstdio>

#include "cmd_frame.h"
#include "formswap_info.h"
#include "formswap_output.h"
#include "formswap_params.h"

namespace {

// The prompt after the summary (skipped in batch mode).  True when the user
// pressed Esc; the closing text has then been printed.
bool EscPrompt(const CmdFrame& f) {
  if (f.batch) return false;
  std::printf("Press <Esc> to quit or other key to continue ... ");
  std::fflush(stdout);
  if (WaitKeyIsEsc()) {
    std::printf("\nProgram terminated by user.\n");
    FrameColour(f, kColourGreen);
    std::printf("FORMSWAP finished.\n");
    FrameColour(f, kColourWhite);
    std::fflush(stdout);
    return true;
  }
  FrameEraseLine(57);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  CmdFrame& f = formswap_frame;
  FrameStart(f, kFormswapProgram);

  FormswapParams params;
  FrameProgress(f, "Getting user parameters ...");
  int status = GetParameters(argc, argv, &params);
  FrameEraseLine(42);
  if (status > 0) {
    std::printf("\n%s\n", GetParametersMsg[status]);
    return kFrameExitParameters;
  }

  DisplayParameters(&params);
  if (EscPrompt(f)) return kFrameExitUser;

  // The description is put back to the command file's values before every
  // input, so nothing one file supplies reaches the next file's outputs.
  FormswapInfo record;
  for (int i = 0; i < params.num_input_files; ++i) {
    LoadCmdValues(params, DeriveFileNames(params, i), &record);

    FrameProgress(f, "Getting Information ...");
    status = GetInfo(0, &record);
    if (status > 0) {
      std::printf("\n%s\n", GetInfoMsg[status]);
      return 2;
    }
    FrameEraseLine(28);

    FrameProgress(f, "Converting %s and saving data", record.info.dat_infilename.c_str());
    status = ConvertGprData(&record);
    if (status > 0) {
      std::printf("\n%s\n", ConvertGprDataMsg[status]);
      return 6;
    }
    FrameEraseLine(64);

    status = GetInfo(1, &record);
    if (status > 0) {
      std::printf("\n%s\n", GetInfoMsg[status]);
      return 7;
    }
  }
  FrameColour(f, kColourGreen);
  std::printf("FORMSWAP finished.  GPR data saved to disk.\n");
  FrameColour(f, kColourWhite);
  return kFrameExitOk;
}
