// The frame of the keyword-driven programs.
//
// How a program plugs in:
//   1. Describe it once in a constant CmdProgram: name, version, log file
//      (or none), credit line, closing texts, erase widths, trace style,
//      whether fatal errors sound the falling tones.
//   2. The run has one frame, ProgramFrame(); main calls FrameStart first.
//      Modules log through it; whether the run is in debug or batch mode is
//      asked of the platform (DebugMode(), BatchMode()), which the `debug`
//      and `batch` keywords set through FrameSetDebug/FrameSetBatch.
//   3. Read the command file with cmd_reader.h: a table of CmdKeyword entries
//      (lower-case names, handlers on the program's own record, value kinds),
//      the file-list keywords of cmd_files.h, a CmdReader whose `frame` is the
//      program's frame, and RunCmdSettings.
//   4. main: FrameStart, FrameLogCommandFile, FrameProgress/FrameEraseProgress
//      around GetParameters, `return FrameParameterFailure(...)` on a failure,
//      FrameLogModes, the program's summary (FramePageLine and
//      FramePrintNameColumns for paging), `if (FrameEscPrompt(f)) return
//      kFrameExitUser;`, the file loop (FrameReport/FrameFileFailed, memory
//      advice), and `return FrameFinish(f, ...)`.
// Statuses: kFrameExitOk, kFrameExitParameters, kFrameExitUser; a program's
// further statuses are its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

constexpr int kFrameExitOk = 0;
constexpr int kFrameExitParameters = 1;
constexpr int kFrameExitUser = 3;

// What a program tells the frame about itself.
struct CmdProgram {
  const char* name = "";               // capitals, as printed ("WAVEWORK")
  const char* version = "";            // "1.05.02.01"
  const char* revision_date = "";      // for the usage text
  const char* revision_time = "";
  const char* log_name = nullptr;      // log in the current folder; nullptr: no log
  const char* fallback_log_name = nullptr;  // tried when the first cannot be opened
  const char* credit = kSuiteCreditLine;  // author credit line (banner, title, usage)
  // Log texts; nullptr leaves the line out.
  const char* end_log_line = "End of messages. Program terminated normally.\n";
  const char* error_log_line = nullptr;     // logged before closing on a parameter failure
  const char* user_quit_log_line = "Program terminated by user.\n";
  const char* batch_log_line = "Program in Batch mode.\n";
  const char* debug_log_line = "Program in Debug mode.\n";
  bool error_tones = false;            // fatal errors sound the falling tones
  // Blanks that erase the summary's "Press a key to continue ..." pause and
  // the progress texts of the parameter step, of reading a file's facts and
  // of working on a file; 0: as many as the text has characters.
  int page_erase_blanks = 0;
  static constexpr int kDefaultPageLines = 21;
  int page_lines = kDefaultPageLines;  // summary lines between the pauses
  int params_erase_blanks = 0;
  int file_erase_blanks = 0;
  int work_erase_blanks = 0;
  // The Esc prompt: on a line of its own (after an empty line) or not, and
  // the blanks that erase it (0: its length).
  bool esc_prompt_on_new_line = true;
  int esc_erase_blanks = 0;
  // After a parameter failure's message: the closing texts, or nothing more.
  bool closing_after_parameter_failure = true;
  // The screen's last line at a normal end; nullptr: "<NAME> finished.".
  const char* finished_text = nullptr;
  // At a normal end, "<NAME> finished." comes before the line naming the
  // log ("SPEEDFIT finished.\nFile %s on disk contains messages.") instead
  // of after it.
  bool finished_before_log_note = false;
  // Printed when the `debug` keyword turns debug mode on; nullptr: the
  // setting's usual trace.
  const char* debug_on_trace = nullptr;
  // Between keyword and value in the debug traces of settings.
  const char* trace_equals = "=";
  // The least count num_input_files takes (0 or 1).
  int least_input_files = 0;
};

// Program-wide state of one run.
struct CmdFrame {
  const CmdProgram* program = nullptr;
  DosTextFile log;          // open for appending from start to exit, or closed
  std::string log_name;     // the log name tried last
  size_t progress_width = 0;  // length of the progress text on screen
  // The first setting the command file gave that makes the run a parameter
  // error by itself (a name too long, a file count that disagrees with its
  // list), as a whole line naming file, line and values; empty when none.
  std::string refused_setting;
};

// The frame of this run.
CmdFrame& ProgramFrame();

// Start-up: opens the log (current folder, then the fallback name) and
// writes its banner.  A run without a log goes on.
void FrameStart(CmdFrame& f, const CmdProgram& program);
// The files of the job itself, which no output may overwrite: the command
// file and, when one is open, the log.
std::vector<std::string> FrameJobFiles(const CmdFrame& f, const std::string& cmd_filename);
// Logs "Processing command file: %s\n" when a log is open and a name is given.
void FrameLogCommandFile(CmdFrame& f, int argc, char** argv);
// The debug and batch switches: the platform's (DebugMode(), BatchMode()).
// No key is read anywhere once batch mode is on, debug waits included.
void FrameSetDebug(int on);
void FrameSetBatch(int on);
// Records a refused setting (the first one is kept): "ERROR: <file> line
// <n>: <text>".  The program's parameter step then fails.
void FrameRefuseSetting(CmdFrame& f, const std::string& file, int line, const std::string& text);
// True when a setting was refused.
inline bool FrameSettingRefused(const CmdFrame& f) { return !f.refused_setting.empty(); }
// The closing line that names the log, once it is closed: "File X on disk
// contains messages.", or, where a write to it failed (a full disk), that it
// holds only part of them.
std::string FrameLogNote(const CmdFrame& f);

// Writes to the log when it is open.
void FrameLog(CmdFrame& f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Prints on screen and writes the same text to the log.
void FrameReport(CmdFrame& f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// A warning line (ending in a line end), on screen and in the log; a
// progress text on the terminal's line is erased first.
void FrameWarning(CmdFrame& f, const std::string& line);

// A progress text (ShowProgress: kept on its line on a terminal, a plain
// line elsewhere), later erased with `blanks` blanks (0: the text's length).
void FrameProgress(CmdFrame& f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void FrameEraseProgress(CmdFrame& f, int blanks = 0);

// The parameter step failed: prints and logs the refused setting (if any)
// and the message (if not null), logs the error line, closes the log, prints
// the closing text (unless the program ends without one) and returns the
// exit status 1.
int FrameParameterFailure(CmdFrame& f, const char* message);
// Logs the batch and debug mode lines.
void FrameLogModes(CmdFrame& f);
// The summary title in yellow: "<NAME> v. <version> (run time: ...)" and the credit.
void FramePrintTitle(const CmdProgram& program);
// The usage text (PrintUsageBox): a line of 79 '#', the body lines, the
// version line and the '#' line again.
void FramePrintUsage(const CmdProgram& program, const std::vector<const char*>& body);

// Paging of a summary: counts one printed line and, unless in batch mode,
// pauses with "Press a key to continue ..." when 21 lines have been shown.
void FramePageLine(const CmdFrame& f, int& lines);
// File names each followed by a blank, in columns (80 / (longest + 1),
// limited to 1..5), then an empty line; each line counts for paging.
void FramePrintNameColumns(const CmdFrame& f, const std::vector<std::string>& names, int& lines);

// The Esc prompt (skipped in batch mode).  True when the user pressed Esc:
// the closing texts have then been printed and logged and the log closed;
// the caller returns kFrameExitUser.  Two-code keys are consumed whole.
// Another key erases the prompt (CmdProgram::esc_erase_blanks).
bool FrameEscPrompt(CmdFrame& f);

// Per-file failure: prints and logs "\n%s\n" with the message and
// "File #%d %s <what>\n" (what: "NOT PROCESSED", "NOT SAVED").
void FrameFileFailed(CmdFrame& f, const char* message, int index, const std::string& name,
                     const char* what);
// A file's outputs checked before its work: the first of `outputs` (empty
// names skipped) that cannot be written is named with the reason
// (OutputRefusal) and the file reported failed as FrameFileFailed does with
// "NOT PROCESSED".  True when one was refused.
bool FrameOutputsRefused(CmdFrame& f, const std::vector<std::string>& outputs, int index, const std::string& name);

// The skip value the memory advice proposes: need / avail + 2 (a free figure
// of 0 counts as 1 byte, so nothing divides by zero).
uint64_t FrameSkipAdvice(uint64_t need, uint64_t avail);
// Memory advice when a grid of `need` bytes does not fit in `avail`.
void FrameGridMemoryAdvice(CmdFrame& f, uint64_t need, uint64_t avail);
// Memory advice when the grid and its copy in doubles (`need` bytes together)
// do not fit.
void FrameCopyMemoryAdvice(CmdFrame& f, uint64_t need, uint64_t avail);

// Ten falling tones (2000 Hz down to 1100 Hz, 0.055 s each) for a fatal
// error, when the program sounds them and not in batch mode.
void FrameErrorTones(const CmdFrame& f);

// End of a run: in green, logs the closing lines (the program's end line and
// `log_extra`, when given), closes the log and names it, prints
// "<NAME> finished." (or the program's finished_text), goes back to the
// terminal's colours and returns `status`.
int FrameFinish(CmdFrame& f, const char* log_extra, int status = kFrameExitOk);
