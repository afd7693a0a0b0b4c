// The frame of the keyword-driven programs: log, colours, prompts, closing texts.
#include "cmd_frame.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// 2^20 bytes, so messages give mebibytes: 209,715,200 bytes prints as 200 MB.
constexpr double kMegabyte = 1048576.0;

}  // namespace

CmdFrame& ProgramFrame() {
  // One frame per process, created on first use; FrameStart resets its log name and refusal for
  // each run.
  static CmdFrame frame;
  return frame;
}

void FrameStart(CmdFrame& f, const CmdProgram& program) {
  f.program = &program;
  f.log_name.clear();
  f.refused_setting.clear();  // a run starts with no setting refused
  // Why the log in the current folder is not written, when it is not; the
  // user is told at once, so that the closing line that names a log never
  // leaves them looking for one that is not there.
  std::string refused;
  // Tries the program's log, then its fallback log. The reason either could not be opened is
  // printed at once and later written to whichever log did open.
  if (program.log_name) {
    f.log_name = program.log_name;
    std::string why;
    if (!f.log.OpenLog(f.log_name, why)) {
      refused = FormatText("The log %s cannot be written: %s.\n", f.log_name.c_str(), why.c_str());
      if (program.fallback_log_name) {
        f.log_name = program.fallback_log_name;
        if (!f.log.OpenLog(f.log_name, why))
          refused += FormatText("Nor can %s: %s.\n", f.log_name.c_str(), why.c_str());
      }
      std::printf("\n%s", refused.c_str());
      if (f.log.IsOpen())
        std::printf("Messages go to %s instead.\n", f.log_name.c_str());
      else
        std::printf("This run keeps no log.\n");
      std::fflush(stdout);
    }
  }
  // The banner (74 asterisks, program, version, local time, credit) starts each run's section of
  // the log, followed by any open failure.
  if (f.log.IsOpen()) {
    LocalTime t = CurrentLocalTime();
    f.log.Printf("\n%s\n", std::string(74, '*').c_str());
    f.log.Printf("Messages from program %s v. %s: %s %d, %d at %d:%02d:%02d\n", program.name,
                 program.version, MonthName(t.month), t.day, t.year, t.hour, t.minute, t.second);
    f.log.Printf("%s\n", program.credit);
    if (!refused.empty()) f.log.Write(refused);
  }
}

std::vector<std::string> FrameJobFiles(const CmdFrame& f, const std::string& cmd_filename) {
  // The command file is always checked. The log is added only when open, so outputs are not
  // checked against a log this run does not write.
  std::vector<std::string> files{cmd_filename};
  if (f.log.IsOpen()) files.push_back(f.log_name);
  return files;
}

void FrameLogCommandFile(CmdFrame& f, int argc, char** argv) {
  if (argc > 1 && argv[1]) FrameLog(f, "Processing command file: %s\n", argv[1]);
}

void FrameSetDebug(int on) { SetDebugMode(on != 0); }

void FrameSetBatch(int on) { SetBatchMode(on != 0); }

void FrameLog(CmdFrame& f, const char* fmt, ...) {
  // Messages sent to the log alone are dropped when no log is open.
  if (!f.log.IsOpen()) return;
  va_list ap;
  va_start(ap, fmt);
  f.log.VPrintf(fmt, ap);
  va_end(ap);
}

void FrameReport(CmdFrame& f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatText(fmt, ap);
  va_end(ap);
  // Ends any open console line first, so the report starts on its own line; the same text then
  // goes to the log.
  ConsoleEndOpenLine();
  std::fputs(text.c_str(), stdout);
  if (f.log.IsOpen()) f.log.Write(text);
}

void FrameWarning(CmdFrame& f, const std::string& line) {
  // Clears a progress line first so the warning does not mix with it. The width is reset so a
  // later erase does not blank the warning.
  if (f.progress_width > 0) {
    EraseProgress(f.progress_width);
    f.progress_width = 0;
  }
  ConsoleEndOpenLine();
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  if (f.log.IsOpen()) f.log.Write(line);
}

void FrameProgress(CmdFrame& f, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = VFormatText(fmt, ap);
  va_end(ap);
  // ShowProgress returns the width written, which FrameWarning and FrameEraseProgress later erase.
  f.progress_width = ShowProgress(text);
}

void FrameEraseProgress(CmdFrame& f, int blanks) {
  // A positive `blanks` overrides the remembered width; either way nothing is remembered
  // afterwards.
  EraseProgress(blanks > 0 ? size_t(blanks) : f.progress_width);
  f.progress_width = 0;
}

void FrameRefuseSetting(CmdFrame& f, const std::string& file, int line, const std::string& text) {
  if (f.refused_setting.empty()) f.refused_setting = "ERROR: " + file + " line " + std::to_string(line) + ": " + text;
}

// The refusal is printed before the caller's message and logged in the same order. The log is
// closed before its note is printed, and the status is always kFrameExitParameters.
int FrameParameterFailure(CmdFrame& f, const char* message) {
  if (FrameSettingRefused(f)) PrintErrorText(f.refused_setting.c_str());
  if (message != nullptr) PrintErrorText(message);
  if (f.log.IsOpen()) {
    if (FrameSettingRefused(f)) FrameLog(f, "%s\n", f.refused_setting.c_str());
    if (message != nullptr) FrameLog(f, "%s\n", message);
    if (f.program->error_log_line) FrameLog(f, "%s", f.program->error_log_line);
    f.log.Close();
    if (f.program->closing_after_parameter_failure) {
      ConsoleColour(kColourGreen);
      std::printf("\n%s finished.\n%s\n", f.program->name,
                  FrameLogNote(f).c_str());
    }
  } else if (f.program->closing_after_parameter_failure) {
    ConsoleColour(kColourGreen);
    std::printf("\n%s finished.\n", f.program->name);
  }
  if (f.program->closing_after_parameter_failure) ConsoleResetColour();
  std::fflush(stdout);
  return kFrameExitParameters;
}

std::string FrameLogNote(const CmdFrame& f) {
  // `failed` set on the log turns the closing note into a warning that the file is incomplete.
  if (f.log.failed)
    return FormatText("File %s on disk holds only part of the messages: it could not be completed (is the disk "
                      "full?).",
                      f.log_name.c_str());
  return FormatText("File %s on disk contains messages.", f.log_name.c_str());
}

void FrameLogModes(CmdFrame& f) {
  if (BatchMode() && f.program->batch_log_line) FrameLog(f, "%s", f.program->batch_log_line);
  if (DebugMode() && f.program->debug_log_line) FrameLog(f, "%s", f.program->debug_log_line);
}

void FramePrintTitle(const CmdProgram& program) {
  LocalTime t = CurrentLocalTime();
  ConsoleColour(kColourYellow);
  std::printf("\n%s v. %s (run time: %02d:%02d:%02d on %s %d, %d)\n", program.name,
              program.version, t.hour, t.minute, t.second, MonthName(t.month), t.day, t.year);
  std::printf("%s\n", program.credit);
  ConsoleResetColour();
}

void FramePrintUsage(const CmdProgram& program, const std::vector<const char*>& body) {
  std::vector<std::string> lines{UsageRule()};
  for (const char* line : body) lines.emplace_back(line);
  lines.push_back(UsageVersionLine(program.version, program.revision_date, program.revision_time));
  lines.push_back(UsageRule());
  PrintUsageBox(lines);
}

void FramePageLine(const CmdFrame& f, int& lines) {
  ++lines;
  // Counts printed lines. At page_lines (or kDefaultPageLines without a program) it pauses unless
  // in batch mode, and the count restarts either way.
  if (lines < (f.program != nullptr ? f.program->page_lines : CmdProgram::kDefaultPageLines)) return;
  if (!BatchMode()) {
    static const char prompt[] = "Press a key to continue ...";
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    WaitKeyIsEsc();
    int blanks = f.program != nullptr ? f.program->page_erase_blanks : 0;
    // sizeof prompt − 1 is the prompt's length without its terminating NUL; a positive
    // page_erase_blanks overrides it.
    EraseConsoleLine(blanks > 0 ? size_t(blanks) : sizeof prompt - 1);
  }
  lines = 0;
}

void FramePrintNameColumns(const CmdFrame& f, const std::vector<std::string>& names, int& lines) {
  size_t longest = 0;
  for (const auto& n : names) longest = std::max(longest, n.size());
  // Names per line: 80 / (longest + 1), held to 1..5. Example: longest 12 gives 6, held to 5;
  // longest 100 gives 0, raised to 1.
  int per_line = int(80 / (longest + 1));
  per_line = std::clamp(per_line, 1, 5);
  for (size_t i = 0; i < names.size(); ++i) {
    std::printf("%s ", names[i].c_str());
    if (i > 0 && (i + 1) % size_t(per_line) == 0) {
      std::printf("\n");
      FramePageLine(f, lines);
    }
  }
  std::printf("\n");
  FramePageLine(f, lines);
}

// Returns true once the user pressed Esc and the closing lines are printed; the caller then stops.
// Batch mode never prompts and returns false.
bool FrameEscPrompt(CmdFrame& f) {
  if (BatchMode()) return false;
  static const char prompt[] = "Press <Esc> to quit or other key to continue ... ";
  std::printf("%s%s", f.program->esc_prompt_on_new_line ? "\n" : "", prompt);
  std::fflush(stdout);
  if (WaitKeyIsEsc()) {
    std::printf("\nProgram terminated by user.\n");
    ConsoleColour(kColourGreen);
    if (f.log.IsOpen()) {
      if (f.program->user_quit_log_line) FrameLog(f, "%s", f.program->user_quit_log_line);
      f.log.Close();
      std::printf("\n%s\n", FrameLogNote(f).c_str());
    }
    std::printf("%s finished.\n", f.program->name);
    ConsoleResetColour();
    std::fflush(stdout);
    return true;
  }
  int blanks = f.program->esc_erase_blanks;
  EraseConsoleLine(blanks > 0 ? size_t(blanks) : sizeof prompt - 1);
  return false;
}

void FrameFileFailed(CmdFrame& f, const char* message, int index, const std::string& name,
                     const char* what) {
  FrameReport(f, "\n%s\n", message);
  FrameReport(f, "File #%d %s %s\n", index, name.c_str(), what);
}

bool FrameOutputsRefused(CmdFrame& f, const std::vector<std::string>& outputs, int index, const std::string& name) {
  const std::string refusal = FirstOutputRefusal(outputs);
  if (refusal.empty()) return false;
  FrameFileFailed(f, refusal.c_str(), index, name, "NOT PROCESSED");
  return true;
}

// Example: need 500 MB, avail 200 MB gives 500/200 + 2 = 4. A zero `avail` is treated as 1 to
// avoid dividing by zero.
uint64_t FrameSkipAdvice(uint64_t need, uint64_t avail) { return need / (avail ? avail : 1) + 2; }

// The console gets mebibytes and the log exact byte counts; both carry the same skip advice.
void FrameGridMemoryAdvice(CmdFrame& f, uint64_t need, uint64_t avail) {
  unsigned long long skip = FrameSkipAdvice(need, avail);
  std::printf("\nSize of GPR data file (%g MB) exceeds memory (%g MB).\n", double(need) / kMegabyte,
              double(avail) / kMegabyte);
  std::printf("Try using THINOUT first with skip_traces set to %llu or higher.\n", skip);
  std::printf("Also, try raising the memory cap GPR_MEMORY_MB given to %s.\n", f.program->name);
  FrameLog(f, "Size of GPR data file (%llu bytes) exceeds memory (%llu bytes).\n",
           (unsigned long long)need, (unsigned long long)avail);
  FrameLog(f, "Try using THINOUT first with skip_traces set %llu or higher.\n", skip);
}

// `need` here includes the 8-byte-per-sample copy as well as the grid.
void FrameCopyMemoryAdvice(CmdFrame& f, uint64_t need, uint64_t avail) {
  unsigned long long skip = FrameSkipAdvice(need, avail);
  double need_mb = double(need) / kMegabyte, avail_mb = double(avail) / kMegabyte;
  std::printf("\nSize of GPR data file and 8-byte copy (%g MB) exceeds memory (%g MB).\n", need_mb,
              avail_mb);
  std::printf("Try using THINOUT first with skip_traces set to %llu or higher.\n", skip);
  std::printf("REMEMBER: STACKing does not occur before the grid is converted to doubles\n");
  std::printf("Also, try raising the memory cap GPR_MEMORY_MB given to %s.\n", f.program->name);
  FrameLog(f, "Size of GPR data file and 8-byte copy (%g MB) exceeds memory (%g MB).\n", need_mb,
           avail_mb);
  FrameLog(f, "Try using THINOUT first with skip_traces set %llu or higher.\n", skip);
}

void FrameErrorTones(const CmdFrame& f) {
  if (!f.program->error_tones || BatchMode()) return;
  // Ten falling tones from 2000 down to 1100 in steps of 100, only when the program asks for them
  // and not in batch mode.
  for (int i = 0; i < 10; ++i) Sound(2000.0 - 100.0 * i, 0.055);
}

int FrameFinish(CmdFrame& f, const char* log_extra, int status) {
  ConsoleColour(kColourGreen);
  // Whether a log was open is taken before Close, since IsOpen is false afterwards. The end lines
  // are written before closing, and the status is passed through unchanged.
  const bool had_log = f.log.IsOpen();
  if (had_log) {
    if (f.program->end_log_line) FrameLog(f, "%s", f.program->end_log_line);
    if (log_extra) FrameLog(f, "%s", log_extra);
    f.log.Close();
  }
  if (f.program->finished_before_log_note) {
    std::printf("%s finished.", f.program->name);
    if (had_log) std::printf("\n%s", FrameLogNote(f).c_str());
  } else {
    if (had_log) std::printf("\n%s\n", FrameLogNote(f).c_str());
    if (f.program->finished_text)
      std::printf("%s\n", f.program->finished_text);
    else
      std::printf("%s finished.\n", f.program->name);
  }
  ConsoleResetColour();
  std::fflush(stdout);
  return status;
}
