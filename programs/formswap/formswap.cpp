// FORMSWAP: converts radar files between storage formats under a command file.
#include <cstdio>

#include "cmd_frame.h"
#include "formswap_info.h"
#include "formswap_output.h"
#include "formswap_params.h"

namespace {

// Exit statuses beyond the frame's: a file's facts could not be read before
// or after its conversion, or the conversion failed.
constexpr int kExitInfoBefore = 2;
constexpr int kExitConvert = 6;
constexpr int kExitInfoAfter = 7;

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  if (const auto end = AnswerUsageWords(argc, argv, PrintUsageMsg, kFrameExitParameters)) return *end;
  CmdFrame& f = ProgramFrame();
  FrameStart(f, kFormswapProgram);
  const CmdProgram& program = kFormswapProgram;

  FormswapParams params;
  FrameProgress(f, "Getting user parameters ...");
  int status = GetParameters(argc, argv, &params);
  FrameEraseProgress(f, program.params_erase_blanks);
  if (status > 0 || FrameSettingRefused(f))
    return FrameParameterFailure(f, status > 0 ? MsgText(GetParametersMsg, status) : nullptr);

  DisplayParameters(&params);
  if (FrameEscPrompt(f)) return kFrameExitUser;

  // The description is put back to the command file's values before every
  // input, so nothing one file supplies reaches the next file's outputs.
  FormswapInfo record;
  for (int i = 0; i < params.num_input_files; ++i) {
    LoadCmdValues(params, DeriveFileNames(params, i), &record);
    const auto& outs = record.info.out_filenames;
    if (const std::string refusal = FirstOutputRefusal({outs[0], outs[1], outs[2], outs[3]}); !refusal.empty()) {
      PrintErrorText(refusal.c_str());
      return kExitConvert;
    }

    FrameProgress(f, "Getting Information ...");
    status = GetInfo(0, &record);
    if (status > 0) {
      PrintErrorText(MsgText(GetInfoMsg, status));
      return kExitInfoBefore;
    }
    FrameEraseProgress(f, program.file_erase_blanks);

    FrameProgress(f, "Converting %s and saving data", record.info.dat_infilename.c_str());
    status = ConvertGprData(&record);
    if (status > 0) {
      PrintErrorText(MsgText(ConvertGprDataMsg, status));
      if (!record.short_input.empty()) PrintErrorText(record.short_input.c_str());
      if (!record.too_long_name.empty()) PrintErrorText(record.too_long_name.c_str());
      return kExitConvert;
    }
    FrameEraseProgress(f, program.work_erase_blanks);

    status = GetInfo(1, &record);
    if (status > 0) {
      PrintErrorText(MsgText(GetInfoMsg, status));
      return kExitInfoAfter;
    }
  }
  return FrameFinish(f, nullptr);
}
