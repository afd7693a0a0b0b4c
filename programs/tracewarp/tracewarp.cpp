// TRACEWARP: resamples one radar profile recorded at uneven trace spacing
// to traces equally spaced along X or Y, with an MRK file marking every
// output trace and an XYZ file of their positions.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tracewarp_info.h"

namespace {

void LogBinLine(CmdFrame& f, const TwarpInfo& in) {
  FrameLog(f, "bin_size=%g step=%g min_trace_sep=%g max_trace_sep=%g\n", in.bin_size, in.spatial_step,
           in.min_trace_sep, in.max_trace_sep);
}

// The closing lines after a failure: the log named, "TRACEWARP finished.".
void CloseLogAndFinish(CmdFrame& f, const char* finished) {
  if (f.log.IsOpen()) {
    f.log.Close();
    std::printf("%s\n", FrameLogNote(f).c_str());
  }
  std::printf("%s", finished);
  ConsoleResetColour();
  std::fflush(stdout);
}

// Steps 4-7 failed: the message, the log's closing lines, the tones.
int ErrorTail(CmdFrame& f, TwarpInfo& in, const char* text, int status, bool dealloc = true) {
  TwarpDiscardOutputs(&in);
  if (in.grid_allocated) GetGprDataAsGrid(1, &in);
  std::printf("\n%s\n", text);
  if (dealloc) DeallocInfoStruct(&in);
  ConsoleColour(kColourGreen);
  FrameLog(f, "%s\n", text);
  FrameLog(f, "End of messages.  Program terminated with an ERROR.\n");
  CloseLogAndFinish(f, "\nTRACEWARP finished.\n");
  FrameErrorTones(f);
  return status;
}

// True when an output would overwrite an input, the job's own files or
// another output (whatever the letter case).
bool OutputsCollide(const CmdFrame& f, const TwarpInfo& in) {
  std::vector<std::string> outputs;
  for (const std::string* name : {&in.dat_outfilename, &in.inf_outfilename, &in.mrk_outfilename,
                                  &in.xyz_outfilename})
    if (!name->empty()) outputs.push_back(*name);
  std::vector<std::string> inputs = FrameJobFiles(f, in.cmd_filename);
  for (const std::string* name : {&in.dat_infilename, &in.inf_infilename, &in.mrk_infilename, &in.xyz_infilename})
    if (!name->empty()) inputs.push_back(*name);
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (const std::string& input : inputs)
      if (SameFileIgnoringCase(outputs[i], input)) return true;
    for (size_t j = i + 1; j < outputs.size(); ++j)
      if (SameFileIgnoringCase(outputs[i], outputs[j])) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  if (const auto end = AnswerUsageWords(argc, argv, PrintUsageMsg, kFrameExitParameters)) return *end;
  CmdFrame& f = ProgramFrame();
  FrameStart(f, kTracewarpProgram);
  FrameLogCommandFile(f, argc, argv);
  TwarpInfo info;

  // Parameters.
  FrameProgress(f, "Getting user parameters ...");
  int status = GetParameters(argc, argv, &info);
  FrameEraseProgress(f, 42);
  if (status > 0 || FrameSettingRefused(f)) {
    const char* text = status > 0 ? MsgText(GetParametersMsg, status) : f.refused_setting.c_str();
    if (status > 0 && FrameSettingRefused(f)) {
      std::printf("\n%s\n", f.refused_setting.c_str());
      FrameLog(f, "%s\n", f.refused_setting.c_str());
    }
    std::printf("\n%s\n", text);
    DeallocInfoStruct(&info);
    FrameLog(f, "%s\n", text);
    LogBinLine(f, info);
    const bool logged = f.log.IsOpen();
    if (logged) f.log.Close();
    ConsoleColour(kColourGreen);
    std::printf("\nTRACEWARP finished.\n");
    if (logged) std::printf("%s\n", FrameLogNote(f).c_str());
    ConsoleResetColour();
    std::fflush(stdout);
    return 1;
  }

  // No output may overwrite an input or another output.
  if (OutputsCollide(f, info)) {
    std::printf("\nERROR: Input filename is duplicated in output list.\n");
    DeallocInfoStruct(&info);
    ConsoleColour(kColourGreen);
    if (f.log.IsOpen()) {
      FrameLog(f, "ERROR: Input filename is duplicated in output list.\n");
      LogBinLine(f, info);
    }
    CloseLogAndFinish(f, "TRACEWARP finished.\n");
    return 2;
  }
  // Every output must be one that can be written before any work is done.
  const std::string refusal =
      FirstOutputRefusal({info.dat_outfilename, info.inf_outfilename, info.mrk_outfilename, info.xyz_outfilename});
  if (!refusal.empty()) return ErrorTail(f, info, refusal.c_str(), 6);

  // 5-7.
  FrameLogModes(f);
  DisplayParameters(&info);
  if (FrameEscPrompt(f)) {
    DeallocInfoStruct(&info);
    return kFrameExitUser;
  }

  // The input traces.
  FrameProgress(f, "Getting Data ...");
  status = GetGprDataAsGrid(0, &info);
  FrameEraseProgress(f, 28);
  if (status > 0) {
    const char* text = MsgText(GetGprDataAsGridMsg, status);
    if (status == 5) {
      std::printf("\n%s\n", text);
      FrameLog(f, "\n%s\n", text);
      FrameGridMemoryAdvice(f, TwarpGridBytes(info), FreeMemoryBytes());
    }
    return ErrorTail(f, info, text, 4);
  }

  // The resampling.
  FrameProgress(f, "Transforming Data.  Please wait ...");
  status = TransformGprData(&info);
  FrameEraseProgress(f, 38);
  if (status > 0) return ErrorTail(f, info, MsgText(TransformGprDataMsg, status), 5);
  // Bins that no trace reached are zero_level; when that is every bin the
  // output would hold nothing of the input.
  if (std::none_of(info.bin.begin(), info.bin.end(), [](const TwarpBin& b) { return b.num_items > 0; })) {
    const std::string text = FormatText(
        "ERROR: no input trace lies in any bin from %g to %g; nothing was written.", info.spatial_start,
        info.spatial_stop);
    return ErrorTail(f, info, text.c_str(), 8);
  }

  // The outputs, put in place together once all are written.
  FrameProgress(f, "Saving XYZ info to disk ...");
  status = TwarpSaveMrkXyzData(&info);
  FrameEraseProgress(f);
  if (status > 0) return ErrorTail(f, info, MsgText(TwarpSaveMrkXyzDataMsg, status), 6);
  FrameProgress(f, "Saving data to disk ...");
  status = TwarpSaveGprData(&info);
  FrameEraseProgress(f);
  if (status > 0) return ErrorTail(f, info, MsgText(TwarpSaveGprDataMsg, status), 6);
  if (!TwarpCommitOutputs(&info)) return ErrorTail(f, info, TwarpSaveGprDataMsg[2], 6);

  // 12.
  status = GetGprDataAsGrid(1, &info);
  DeallocInfoStruct(&info);
  if (status > 0) return ErrorTail(f, info, MsgText(GetGprDataAsGridMsg, status), 7, false);

  // 13.
  ConsoleColour(kColourGreen);
  if (f.log.IsOpen()) {
    FrameLog(f, "End of error messages.  Program terminated normally.\n");
    FrameLog(f, "TRACEWARP finished.  Grid saved to disk in %s.\n", info.dat_outfilename.c_str());
    f.log.Close();
    std::printf("\n%s\n", FrameLogNote(f).c_str());
  }
  std::printf("TRACEWARP finished.  Grid saved to disk in ");
  ConsoleResetColour();
  std::printf("%s.\n", info.dat_outfilename.c_str());
  std::fflush(stdout);
  return 0;
}
