// The frame of the keyword-driven programs.
//
// How a program plugs in:
//   1. Describe it once in a constant CmdProgram: name, version, log file
//      (or none), credit line, closing log texts, whether fatal errors sound
//      the falling tones.
//   2. Keep one CmdFrame for the run (programs hold it in a global so their
//      modules can read `debug` and `batch`), and call FrameStart first.
//   3. Read the command file with cmd_reader.h: a table of CmdKeyword entries
//      (lower-case names and handlers on the program's own record), a
//      CmdReader whose `frame` points at the CmdFrame, and RunCmdSettings.
//      The `debug` and `batch` handlers call FrameSetDebug/FrameSetBatch.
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

#include "gen_io.h"
#include "platform.h"

constexpr int kFrameExitOk = 0;
constexpr int kFrameExitParameters = 1;
constexpr int kFrameExitUser = 3;

// Colour attributes sent as ESC "[" attr "m" when the console takes them.
constexpr const char* kColourGreen = "32;40";
constexpr const char* kColourYellow = "33;40";
constexpr const char* kColourCyan = "36;40";
constexpr const char* kColourRed = "31;40";
constexpr const char* kColourWhite = "37;40";

// What a program tells the frame about itself.
struct CmdProgram {
  const char* name = "";               // capitals, as printed ("WAVEWORK")
  const char* version = "";            // "1.05.02.01"
  const char* revision_date = "";      // for the usage text
  const char* revision_time = "";
  const char* log_name = nullptr;      // log in the current folder; nullptr: no log
  const char* fallback_log_name = nullptr;  // tried when the first cannot be opened
  const char* credit = "";             // author credit line (banner, title, usage)
  // Log texts; nullptr leaves the line out.
  const char* end_log_line = "End of messages. Program terminated normally.\n";
  const char* error_log_line = nullptr;     // logged before closing on a parameter failure
  const char* user_quit_log_line = "Program terminated by user.\n";
  const char* batch_log_line = "Program in Batch mode.\n";
  const char* debug_log_line = "Program in Debug mode.\n";
  bool error_tones = false;            // fatal errors sound the falling tones
  // Blanks that erase the summary's "Press a key to continue ..." pause;
  // 0: as many as the prompt has characters.
  int page_erase_blanks = 0;
};

// Program-wide state of one run.
struct CmdFrame {
  const CmdProgram* program = nullptr;
  int debug = 0;
  int batch = 0;
  int ansi = 0;             // colour escapes may be sent
  DosTextFile log;          // open for appending from start to exit, or closed
  std::string log_name;     // the log name tried last
  size_t progress_width = 0;  // length of the progress text on screen
};

// Start-up: opens the log (current folder, then the fallback name) and
// writes its banner, and sets the ANSI flag.  A run without a log goes on.
void FrameStart(CmdFrame& f, const CmdProgram& program);
// Logs "Processing command file: %s\n" when a log is open and a name is given.
void FrameLogCommandFile(CmdFrame& f, int argc, char** argv);
// The debug and batch switches.  Batch mode reaches the platform's keyboard:
// no key is read anywhere once it is on, debug waits included.
void FrameSetDebug(CmdFrame& f, int on);
void FrameSetBatch(CmdFrame& f, int on);

// Sends a colour escape when the console takes colours.
void FrameColour(const CmdFrame& f, const char* attr);
// Writes to the log when it is open.
void FrameLog(CmdFrame& f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Prints on screen and writes the same text to the log.
void FrameReport(CmdFrame& f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// A progress text, later erased by a carriage return, blanks over the text
// and a carriage return.
void FrameProgress(CmdFrame& f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void FrameEraseProgress(CmdFrame& f);
// Erases a line of `width` characters the same way.
void FrameEraseLine(int width);

// The parameter step failed: prints and logs the message, logs the error
// line, closes the log, prints the closing text and returns the exit status 1.
int FrameParameterFailure(CmdFrame& f, const char* message);
// Logs the batch and debug mode lines.
void FrameLogModes(CmdFrame& f);
// The summary title in yellow: "<NAME> v. <version> (run time: ...)" and the credit.
void FramePrintTitle(const CmdFrame& f);
// The usage text: an empty line, then in green a line of 79 '#', the body
// lines, the version line and the '#' line again; white after it.
void FramePrintUsage(const CmdFrame& f, const std::vector<const char*>& body);

// Paging of a summary: counts one printed line and, unless in batch mode,
// pauses with "Press a key to continue ..." when 21 lines have been shown.
void FramePageLine(const CmdFrame& f, int& lines);
// File names each followed by a blank, in columns (80 / (longest + 1),
// limited to 1..5), then an empty line; each line counts for paging.
void FramePrintNameColumns(const CmdFrame& f, const std::vector<std::string>& names, int& lines);

// The Esc prompt (skipped in batch mode).  True when the user pressed Esc:
// the closing texts have then been printed and logged and the log closed;
// the caller returns kFrameExitUser.  Two-code keys are consumed whole.
bool FrameEscPrompt(CmdFrame& f);

// Per-file failure: prints and logs "\n%s\n" with the message and
// "File #%d %s <what>\n" (what: "NOT PROCESSED", "NOT SAVED").
void FrameFileFailed(CmdFrame& f, const char* message, int index, const std::string& name,
                     const char* what);

// DataElementBytes (bytes of one element of a DataElementType code) comes
// from the radar-file library's gen_io.h, included above.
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
// "<NAME> finished.", resets the colour and returns `status`.
int FrameFinish(CmdFrame& f, const char* log_extra, int status = kFrameExitOk);
