// MIDGATHER: sorts common-offset lines into CMP gathers, corrects them with
// one velocity, stacks them and saves section and gathers in one DZT file.
#include <cstdio>

#include "midgather_params.h"
#include "velocity_files.h"

namespace {

int StepFailed(CmdFrame& f, MidgInfo& in, const char* message, int exit_status) {
  MidgRelease(&in);
  FrameReport(f, "\n%s\n", message);
  return VelocityStepFailure(f, exit_status);
}

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  if (const auto end = AnswerUsageWords(argc, argv, MidgPrintUsage, kFrameExitParameters)) return *end;
  CmdFrame& f = ProgramFrame();
  FrameStart(f, kMidgatherProgram);
  FrameLogCommandFile(f, argc, argv);

  MidgInfo info;
  FrameProgress(f, "Getting user parameters ...");
  int status = MidgGetParameters(argc, argv, &info);
  FrameEraseProgress(f);
  if (status > 0 || FrameSettingRefused(f))
    return FrameParameterFailure(f, status > 0 ? MsgText(MidgGetParametersMsg, status) : nullptr);

  // The outputs may overwrite no input, nor the command file or the log.
  std::vector<std::string> inputs = info.dat_infilename;
  inputs.push_back(info.cmd_filename);
  inputs.push_back(f.log_name);
  const bool clash = MidgOutputsClash(inputs, info.dzt_outfilename, info.inf_outfilename);
  if (clash) {
    std::printf("\nERROR: Output filename is duplicated in input list.\n");
    ConsoleColour(kColourGreen);
    if (f.log.IsOpen()) {
      FrameLog(f, "ERROR: Output filename is duplicated in input list.\n");
      f.log.Close();
      std::printf("\n%s\n", FrameLogNote(f).c_str());
    }
    std::printf("MIDGATHER finished.\n");
    ConsoleResetColour();
    return 2;
  }
  if (VelocityOutputsRefused(f, info, 7)) return 7;

  FrameLogModes(f);
  if (!info.display_none) {
    MidgDisplayParameters(&info);
    if (FrameEscPrompt(f)) return kFrameExitUser;
  }

  // Every input the reader would refuse is refused before the storage is
  // taken, as the reading step would refuse it.
  status = MidgCheckData(&info);
  if (status > 0) return StepFailed(f, info, MsgText(MidgGetDataAsGrid16uMsg, status), 5);

  FrameProgress(f, "Allocating storage ...");
  status = MidgAllocGrids(&info);
  FrameEraseProgress(f);
  if (status > 0) {
    unsigned long long need = MidgNeedMb(info), avail = FreeMemoryBytes() / 1048576;
    MidgRelease(&info);
    FrameReport(f, "\n%s\n", MsgText(MidgAllocGridsMsg, status));
    if (status >= 2) {
      std::printf("\nSize of required storage (%llu MB) exceeds available memory (%llu MB).\n", need, avail);
      FrameLog(f, "Size of required storage (%llu MB) exceeds available memory (%llu MB).\n", need, avail);
    }
    return VelocityStepFailure(f, 4);
  }

  FrameProgress(f, "Getting Data ...");
  status = MidgGetDataAsGrid16u(&info);
  FrameEraseProgress(f);
  if (status > 0) return StepFailed(f, info, MsgText(MidgGetDataAsGrid16uMsg, status), 5);

  FrameProgress(f, "Sorting into CMP gathers ...");
  status = MidgSortData(&info);
  FrameEraseProgress(f);
  if (status > 0) return StepFailed(f, info, MsgText(MidgSortDataMsg, status), 6);

  FrameProgress(f, "Performing NMOs ...");
  status = MidgPerformNMO(&info);
  FrameEraseProgress(f);
  if (status > 0) return StepFailed(f, info, MsgText(MidgPerformNMOMsg, status), 7);

  FrameProgress(f, "Calculating CMP stacked section ...");
  status = MidgCalcCmpStackedSection(&info);
  FrameEraseProgress(f);
  if (status > 0) return StepFailed(f, info, MsgText(MidgCalcCmpStackedSectionMsg, status), 6);

  // The DZT file and its report are written under temporary names and put
  // in place together at the end: an interrupted or failed run leaves neither.
  OutputFile dzt_out, inf_out;
  info.pending_dzt = &dzt_out;
  info.pending_inf = &inf_out;
  FrameProgress(f, "Saving CMP stacked section and all gathers to disk ...");
  status = MidgSaveGprData(&info);
  FrameEraseProgress(f);
  if (status > 0) {
    FrameReport(f, "\n%s\n", MsgText(MidgSaveGprDataMsg, status));
    MidgRelease(&info);
    return VelocityStepFailure(f, 7, true);
  }

  status = MidgSaveInfo(&info);
  if (!CommitVelocityOutputs(info, status > 0 ? MsgText(MidgSaveInfoMsg, status) : nullptr,
                             MsgText(MidgSaveDztDataMsg, 5))) {
    FrameReport(f, "\n%s\n", MsgText(MidgSaveGprDataMsg, 2));
    MidgRelease(&info);
    return VelocityStepFailure(f, 7, true);
  }
  MidgRelease(&info);
  return FrameFinish(f, nullptr);
}
