// GRIDFILL: interpolates surveyed points to new positions under a command file.
#include <cstdio>

#include "cmd_frame.h"
#include "gridfill.h"

namespace {

constexpr int kExitError = 1;

// Every failure after the frame starts ends here: params is freed, the message is printed in
// green, output is flushed and exit code 1 is returned.
int FinishWithError(GridfillParams* params) {
  DeallocParams(params);
  ConsoleColour(kColourGreen);
  std::printf("\nGRIDFILL finished with an error.\n");
  ConsoleResetColour();
  std::fflush(stdout);
  return kExitError;
}

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  // Usage words are answered and the program exits before the frame starts.
  if (const auto end = AnswerUsageWords(argc, argv, PrintUsageMsg, kFrameExitParameters)) return *end;
  CmdFrame& f = ProgramFrame();
  FrameStart(f, kGridfillProgram);

  GridfillParams params;
  int status = GetParameters(argc, argv, &params);
  // A refused setting and a parameter error are both printed when both happen.
  if (status > 0 || FrameSettingRefused(f)) {
    if (FrameSettingRefused(f)) PrintErrorText(f.refused_setting.c_str());
    if (status > 0) PrintErrorText(MsgText(GetParametersMsg, status));
    return FinishWithError(&params);
  }
  // The output name is checked before parameters are shown or any work is done.
  if (const std::string refusal = FirstOutputRefusal({params.xyz_outfilename}); !refusal.empty()) {
    PrintErrorText(refusal.c_str());
    return FinishWithError(&params);
  }

  DisplayParameters(&params);
  // Escape at the prompt frees params and exits with the user-exit code, without an error message.
  if (FrameEscPrompt(f)) {
    DeallocParams(&params);
    return kFrameExitUser;
  }

  // The points are interpolated and written as they are made.
  std::printf("\nInterpolating ....");
  std::fflush(stdout);
  status = WriteGridfillOutput(params);
  // Status 3 means the interpolation failed and no output file is left behind.
  if (status == 3) {
    PrintErrorText(MsgText(GridFillMsg, 1));
    return FinishWithError(&params);
  }
  if (status != 0) {
    std::printf(status == 1 ? "\nERROR: Unable to open output XYZ file.\n"
                            : "\nERROR: Unable to write output XYZ file.\n");
    // Only an open failure reports an overly long output name.
    if (status == 1) ReportNameTooLong(params.xyz_outfilename);
    return FinishWithError(&params);
  }
  DeallocParams(&params);
  return FrameFinish(f, nullptr);
}
