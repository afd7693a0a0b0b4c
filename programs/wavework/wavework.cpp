// WAVEWORK: processes radar files with the steps queued by a command file.
#include <cstdio>

#include "cmd_frame.h"
#include "platform.h"
#include "wavework_grid.h"
#include "wavework_params.h"
#include "wavework_process.h"
#include "wavework_save.h"

namespace {

// Exit status when any file was not processed or not saved.
constexpr int kExitFilesFailed = 2;
// Samples of the traces the reading step asked for.
uint64_t GridSamples(const WaveworkInfo& in) {
  int64_t traces = int64_t(in.last_trace) - in.first_trace + 1;
  return traces > 0 && in.total_samps > 0 ? uint64_t(traces) * uint64_t(in.total_samps) : 0;
}
// Bytes of the grid in its storage type.
uint64_t GridBytesNeeded(const WaveworkInfo& in) {
  return GridSamples(in) * uint64_t(DataElementBytes(in.datatype));
}

}  // namespace

// Ctrl-C ends the run with status 3 from the moment the program is loaded.
GPR_PLATFORM_HANDLERS_AT_LOAD();

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  if (const auto end = AnswerUsageWords(argc, argv, PrintUsageMsg, kFrameExitParameters)) return *end;
  CmdFrame& f = ProgramFrame();
  FrameStart(f, kWaveworkProgram);

  WaveworkInfo info{};
  FrameLogCommandFile(f, argc, argv);

  FrameProgress(f, "Getting user parameters ...");
  int status = GetParameters(argc, argv, &info);
  FrameEraseProgress(f);
  if (status > 0 || FrameSettingRefused(f))
    return FrameParameterFailure(f, status > 0 ? MsgText(GetParametersMsg, status) : nullptr);

  FrameLogModes(f);
  DisplayParameters(&info);
  if (FrameEscPrompt(f)) return kFrameExitUser;

  int failed_files = 0;
  for (int i = 0; i < info.num_input_files; ++i) {
    SelectInputFile(&info, i);
    const std::string name = info.dat_infilename[size_t(i)];
    if (FrameOutputsRefused(f, {info.dat_outfilename[size_t(i)], info.hd_outfilename}, i, name)) {
      ++failed_files;
      continue;
    }

    FrameProgress(f, "Getting file %s ...", name.c_str());
    status = GetGprDataAsGrid(0, &info);
    FrameEraseProgress(f);
    if (status > 0) {
      // The reader frees what it allocated before failing.
      FrameFileFailed(f, MsgText(GetGprDataAsGridMsg, status), i, name, "NOT PROCESSED");
      if (status == kGridNoMemory) FrameGridMemoryAdvice(f, GridBytesNeeded(info), FreeMemoryBytes());
      ++failed_files;
      continue;
    }

    FrameProgress(f, "Processing file %s ...", name.c_str());
    status = ProcessGprData(&info);
    FrameEraseProgress(f);
    if (status > 0) {
      FrameFileFailed(f, MsgText(ProcessGprDataMsg, status), i, name, "NOT PROCESSED");
      if (status == kCopyNoMemory) FrameCopyMemoryAdvice(f, ProcessBytesNeeded(&info), FreeMemoryBytes());
      ++failed_files;
    } else {
      FrameProgress(f, "Saving file %s ...", info.dat_outfilename[size_t(i)].c_str());
      status = SaveGprData(&info);
      FrameEraseProgress(f);
      if (status > 0) {
        FrameFileFailed(f, MsgText(SaveGprDataMsg, status), i, name, "NOT SAVED");
        const std::string too_long = NameTooLongText(info.dat_outfilename[size_t(i)]);
        if (!too_long.empty()) FrameReport(f, "%s\n", too_long.c_str());
        ++failed_files;
      }
    }
    GetGprDataAsGrid(1, &info);
  }

  if (info.grid_allocated) GetGprDataAsGrid(1, &info);
  DeallocInfoStruct(&info);
  // A batch script sees a failed file in the exit status, and the closing
  // texts claim nothing that did not happen.
  if (failed_files > 0)
    return FrameFinish(f, "WAVEWORK finished. Not every file was processed and saved.\n", kExitFilesFailed);
  return FrameFinish(f, "WAVEWORK finished. Processed data saved to disk.\n");
}
