// DEPTHCUT: an X-Y-time volume and its slices from many positioned profiles.
#include <cstdio>
#include <filesystem>

#include "depthcut.h"
#include "radarfile.h"

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

void SoundTones() {
  for (int i = 0; i < 10; ++i) Sound(2000.0 - 100.0 * i, 0.055);
}

// Closes the log after `end_line` and names it.
void CloseLog(CmdFrame& f, const char* end_line) {
  if (!f.log.IsOpen()) return;
  FrameLog(f, "%s", end_line);
  f.log.Close();
  std::printf("%s\n", FrameLogNote(f).c_str());
}

// A failed work step: its message, the storage released, the closing texts
// and the tones (unless in batch mode).
int StepFailed(CmdFrame& f, SliceInfo& in, const char* message, int status) {
  std::printf("\n%s\n", message);
  DeallocInfoStruct(&in);
  ConsoleColour(kColourGreen);
  FrameLog(f, "%s\n", message);
  CloseLog(f, kDepthcutProgram.error_log_line);
  std::printf("\nDEPTHCUT finished.\n");
  ConsoleResetColour();
  std::fflush(stdout);
  FrameErrorTones(f);
  return status;
}

// Exit 2 before any work: the closing lines after the step's own texts.
int StopBeforeWork(CmdFrame& f, const char* end_line) {
  CloseLog(f, end_line);
  std::printf("DEPTHCUT finished.\n");
  ConsoleResetColour();
  std::fflush(stdout);
  return 2;
}

// Not enough memory for the volume and its cells (the tones sound in batch
// mode too).  False when the run may go on.
bool MemoryShort(CmdFrame& f, const SliceInfo& in) {
  const double volume = VolumeBytes(in), cells = CellBytes(in);
  const double avail = double(FreeMemoryBytes());
  std::printf("\nYour computer has                    %6.2f MB available.\n", avail / kMegabyte);
  std::printf("The GPR Volume requires              %6.2f MB.\n", volume / kMegabyte);
  std::printf("The Volume Cell information requires %6.2f MB.\n", cells / kMegabyte);
  if (volume + cells <= avail) return false;
  SoundTones();
  ConsoleColour(kColourRed);
  std::printf("\nThe program was stopped becuase there is not enough memory on your computer.\n");
  std::printf("Reduce one or more of X_columns, Y_rows, Z_layers and try again.\n");
  ConsoleColour(kColourGreen);
  FrameLog(f, "Your computer has %6.2f MB available.\n", avail / kMegabyte);
  FrameLog(f, "\nThe GPR Volume requires  = %6.2f MB.\n", volume / kMegabyte);
  FrameLog(f, "The Volume cell information requires %6.2f MB.\n", cells / kMegabyte);
  return true;
}

// An output that exists under overwrite protection, or one that is an input.
bool OutputsRefused(CmdFrame& f, const SliceInfo& in, const std::vector<std::string>& job_files) {
  const std::string clash = OutputClashingWithInput(in, job_files);
  if (!clash.empty()) {
    ConsoleColour("1;31;40");
    std::printf("\nERROR: Output file %s is an input file.\n", clash.c_str());
    ConsoleColour(kColourGreen);
    FrameLog(f, "ERROR: Output file %s is an input file.\n", clash.c_str());
    return true;
  }
  if (!in.overwrite_protect) return false;
  bool exists = false;
  VisitOutputNames(in, [&](const std::string& name) {
    exists = PathExists(name);
    return !exists;
  });
  if (!exists) return false;
  std::error_code ec;
  const std::string folder = std::filesystem::absolute(ResolvePath(in.out_directory), ec).lexically_normal().string();
  ConsoleColour("1;31;40");
  std::printf("\nERROR: Output filename(s) exist but \"overwrite_protect\" is set to TRUE.\n");
  std::printf("Directory searched was %s\n", folder.c_str());
  ConsoleColour("0;35;40");
  FrameLog(f, "ERROR: Output filename(s) exist but \"overwrite_protect\" is set to TRUE.\n");
  FrameLog(f, "ERROR: Directory searched was %s\n", folder.c_str());
  return true;
}

// The first output that cannot be written (a folder, a FIFO, a device, a
// folder that may not be written ...) named with the reason, or "".  An
// out_directory not made yet is made before the outputs are written: its
// names are checked once it is there.
std::string OutputRefusalIn(const SliceInfo& in) {
  if (in.out_directory_given && !PathExists(in.out_directory)) return "";
  std::string refusal;
  VisitOutputNames(in, [&](const std::string& name) {
    refusal = OutputRefusal(name);
    return refusal.empty();
  });
  return refusal;
}

// Whether the run's outputs may be written where they go: none is an input
// or exists under overwrite protection (2), and each can be written (6).
// 0 when they may.
int OutputsStatus(CmdFrame& f, SliceInfo& in) {
  if (OutputsRefused(f, in, FrameJobFiles(f, in.cmd_filename)))
    return StopBeforeWork(f, kDepthcutProgram.error_log_line);
  if (const std::string refusal = OutputRefusalIn(in); !refusal.empty()) return StepFailed(f, in, refusal.c_str(), 6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  if (const auto end = AnswerUsageWords(argc, argv, PrintUsageMsg, kFrameExitParameters)) return *end;
  CmdFrame& f = ProgramFrame();
  FrameStart(f, kDepthcutProgram);
  FrameLogCommandFile(f, argc, argv);

  SliceInfo info;
  FrameProgress(f, "Getting user parameters ...");
  int status = GetParameters(argc, argv, &info);
  FrameEraseProgress(f, kDepthcutProgram.params_erase_blanks);
  if (status > 0 || FrameSettingRefused(f)) {
    // A file of the input list that cannot be opened is named.
    std::string message = status > 0 ? MsgText(GetParametersMsg, status) : "";
    if (!info.unopened.empty()) message += "\n" + UnopenedFileLine(info.unopened);
    const int parameter_status = FrameParameterFailure(f, status > 0 ? message.c_str() : nullptr);
    // A profile, or its XYZ or MRK file, that cannot be opened is a profile
    // that cannot be read, not a fault of the parameters.
    return status >= 14 && status <= 16 ? 5 : parameter_status;
  }

  FrameLogModes(f);
  if (DebugMode()) std::printf("before DisplayParameters()\n");
  DisplayParameters(&info);

  if (MemoryShort(f, info)) return StopBeforeWork(f, "End of messages.  Program terminated because not enough RAM.\n");
  if (FrameEscPrompt(f)) return kFrameExitUser;
  if (const int refused = OutputsStatus(f, info); refused != 0) return refused;

  std::printf("Generating Slices:\n");
  status = GenerateSlices(&info);
  if (status > 0) return StepFailed(f, info, MsgText(GenerateSlicesMsg, status), 5);
  // Every profile and its XYZ and MRK files have been read and taken: the
  // output folder is made now, so that a refused profile leaves none.  A
  // folder just made holds no file; one that could not be made leaves the
  // outputs in the start folder, whose names are checked then.
  MakeOutDirectory(&info);
  if (info.out_directory_given)
    if (const int refused = OutputsStatus(f, info); refused != 0) return refused;

  // Slices, volume and report are written under temporary names and put in
  // place together at the end: a failed or interrupted run leaves none of
  // them and every older file of their names as it was.
  std::deque<OutputFile> outputs;
  info.pending = &outputs;
  FrameProgress(f, "Saving slices to disk ...");
  status = SaveDepthCutData(&info);
  FrameEraseProgress(f);
  if (status > 0) return StepFailed(f, info, MsgText(SaveDepthCutDataMsg, status), 6);

  FrameProgress(f, "Saving slice info to disk ...");
  status = SaveDepthCutInfo(&info);
  FrameEraseProgress(f);
  if (status > 0) return StepFailed(f, info, MsgText(SaveDepthCutInfoMsg, status), 6);
  std::vector<OutputFile*> set;
  for (OutputFile& out : outputs) set.push_back(&out);
  if (!CommitOutputs(set)) return StepFailed(f, info, MsgText(SaveDepthCutDataMsg, 10), 6);

  const int empty = info.empty_cells;
  const std::string folder = info.out_directory;
  DeallocInfoStruct(&info);
  ConsoleColour(kColourGreen);
  if (empty > 0) FrameReport(f, "%d Volume cells were empty. See INF file.\n", empty);
  if (f.log.IsOpen()) {
    FrameLog(f, "%s", kDepthcutProgram.end_log_line);
    FrameLog(f, "DEPTHCUT finished.  Slices saved to disk in %s.\n", folder.c_str());
    f.log.Close();
    std::printf("%s\n", FrameLogNote(f).c_str());
  }
  std::printf("Slices and information saved to disk in %s.\n", folder.c_str());
  std::printf("DEPTHCUT finished.\n");
  ConsoleResetColour();
  std::fflush(stdout);
  return 0;
}
