// SPEEDFIT: moveout corrections of one CMP gather at a series of constant
// velocities and their velocity spectrum, saved in one DZT file.
#include <cstdio>

#include "speedfit_params.h"
#include "velocity_files.h"

namespace {

void Release(SpfitInfo& in) {
  if (in.grid_allocated) GetDataAsGrid16u(1, &in);
  if (in.spectrum_allocated) SpfitCalcVelSpectrum(1, &in);
}

// A work step's failure: storage released, the message shown and logged.
int StepFailed(CmdFrame& f, SpfitInfo& in, const char* message, int exit_status, bool after_save = false) {
  Release(in);
  FrameReport(f, "\n%s\n", message);
  return VelocityStepFailure(f, exit_status, after_save);
}

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  if (const auto end = AnswerUsageWords(argc, argv, SpfitPrintUsage, kFrameExitParameters)) return *end;
  CmdFrame& f = ProgramFrame();
  FrameStart(f, kSpeedfitProgram);
  FrameLogCommandFile(f, argc, argv);

  SpfitInfo info;
  FrameProgress(f, "Getting user parameters ...");
  int status = SpfitGetParameters(argc, argv, &info);
  FrameEraseProgress(f);
  if (status > 0 || FrameSettingRefused(f))
    return FrameParameterFailure(f, status > 0 ? MsgText(SpfitGetParametersMsg, status) : nullptr);

  // The outputs may overwrite no input, nor the command file or the log,
  // whatever the letter case.
  bool clash = false;
  for (const std::string* in : {&info.dzt_infilename, &info.cmd_filename, &f.log_name})
    clash = clash || SameFileIgnoringCase(*in, info.dzt_outfilename) || SameFileIgnoringCase(*in, info.inf_outfilename);
  if (clash) {
    std::printf("\nERROR: Input filename is duplicated in output list.\n");
    ConsoleColour(kColourGreen);
    if (f.log.IsOpen()) {
      FrameLog(f, "ERROR: Input filename is duplicated in output list.\n");
      f.log.Close();
      std::printf("\n%s\n", FrameLogNote(f).c_str());
    }
    std::printf("SPEEDFIT finished.\n");
    ConsoleResetColour();
    return 2;
  }
  if (VelocityOutputsRefused(f, info, 7)) return 7;

  FrameLogModes(f);
  if (!info.display_none) {
    SpfitDisplayParameters(&info);
    if (FrameEscPrompt(f)) return kFrameExitUser;
  }

  FrameProgress(f, "Getting Data ...");
  status = GetDataAsGrid16u(0, &info);
  FrameEraseProgress(f);
  if (status > 0) {
    if (status == 1) {
      unsigned long long need = SpfitGridBytes(info), avail = FreeMemoryBytes();
      Release(info);
      std::printf("\n%s\n", GetDataAsGrid16uMsg[1]);
      FrameLog(f, "%s\n", GetDataAsGrid16uMsg[1]);
      std::printf("\nSize of GPR data storage (%llu bytes) exceeds memory (%llu bytes).\n", need, avail);
      FrameLog(f, "Size of GPR data file (%llu bytes) exceeds memory (%llu bytes).\n", need, avail);
      return VelocityStepFailure(f, 4);
    }
    return StepFailed(f, info, MsgText(GetDataAsGrid16uMsg, status), 4);
  }

  FrameProgress(f, "Performing NMOs ...");
  status = SpfitPerformNMO(&info);
  FrameEraseProgress(f);
  if (status > 0) return StepFailed(f, info, MsgText(SpfitPerformNMOMsg, status), 5);

  FrameProgress(f, "Calculating velocity spectrum ...");
  status = SpfitCalcVelSpectrum(0, &info);
  FrameEraseProgress(f);
  if (status > 0) return StepFailed(f, info, MsgText(SpfitCalcVelSpectrumMsg, status), 6);

  // The DZT file and its report are written under temporary names and put
  // in place together at the end: an interrupted run leaves neither.
  OutputFile dzt_out, inf_out;
  info.pending_dzt = &dzt_out;
  info.pending_inf = &inf_out;
  FrameProgress(f, "Saving data and NMOs to disk ...");
  status = SpfitSaveGprData(&info);
  FrameEraseProgress(f);
  if (status > 0) return StepFailed(f, info, MsgText(SpfitSaveGprDataMsg, status), 7, true);

  status = SpfitSaveInfo(&info);
  if (!CommitVelocityOutputs(info, status > 0 ? MsgText(SpfitSaveInfoMsg, status) : nullptr,
                             MsgText(SpfitSaveDztDataMsg, 5)))
    return StepFailed(f, info, MsgText(SpfitSaveGprDataMsg, 2), 7, true);
  Release(info);
  return FrameFinish(f, nullptr);
}
