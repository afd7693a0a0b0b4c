// The suite's operating-system layer.  Programs and libraries reach the
// console, keyboard, file names, text files, memory, clock, speaker and
// signals only through these functions, so that tests can drive them.
// Environment settings the layer reads:
//   GPR_DRIVE_X     directory that drive letter X: stands for (C: defaults to $HOME)
//   GPR_MEMORY_MB   cap on the free-memory figure, in megabytes
//   GPR_DISK_MB     cap on the free-disk figure, in megabytes
//   GPR_THREADS     cap on the threads a program may work with (1: one thread)
//   GPR_FIXED_TIME  "YYYY-MM-DD HH:MM:SS": the clock reads this instead of the time
//   GPR_FAIL_FSYNC  tests only: when not empty, RewriteFileBytes's flush to the disk fails
//   NO_COLOR, TERM  colour escapes are sent only to a colour-capable terminal
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "le.h"

// ---------------------------------------------------------------- assertions
// Prints "Assertion failed: (expr), file module, line n", then
// "abnormal program termination", and ends the program with
// kAssertionFailedStatus.
// `module` is the source module's role name ("zr_util1", "dzt_io", ...).
// The status of a failed internal check: one no program gives for anything
// else (3 is the status of a run stopped by the user or a signal in several
// programs); 70 is the usual status of an internal software error.
constexpr int kAssertionFailedStatus = 70;
[[noreturn]] void AssertionFailed(const char* expr, const char* module, int line);
#define GPR_ASSERT(expr, module) \
  ((expr) ? (void)0 : AssertionFailed(#expr, module, __LINE__))

// ---------------------------------------------------------------- debug switch
// The suite's one debug switch: programs set it from their `debug` keyword
// or switch; libraries and program modules ask DebugMode() and then print
// their internals.  `gpr_debug` is the same switch under the name the radar
// library reads.
extern int gpr_debug;
void SetDebugMode(bool on);
bool DebugMode();

// ---------------------------------------------------------------- text
// printf into a string, of any length.
std::string FormatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatText(const char* fmt, va_list ap);

// ---------------------------------------------------------------- messages
// The text of a status in a function's message table; statuses outside the
// table (a status the table does not know, or a negative one) give "".
template <size_t N>
const char* MsgText(const char* const (&table)[N], int status) {
  return status >= 0 && size_t(status) < N && table[status] != nullptr ? table[status] : "";
}

// ---------------------------------------------------------------- console
// True when standard output is a terminal, TERM is set and not "dumb", and
// NO_COLOR is not set: only then may colour escapes be sent.
bool ConsoleHasColour();
// True when standard output is a terminal.
bool ConsoleIsTerminal();
// Reports the operating-system version the suite emulates (always at least
// 4, so the colour test is made).  All three pointers must be given.
void GetDosVersion(int* mode, int* major_ver, int* minor_ver);
// 1 when colour escape sequences may be sent to the console, else 0.
int AnsiDriverPresent();

// Colour attributes for ConsoleColour.
constexpr const char* kColourGreen = "32;40";
constexpr const char* kColourYellow = "33;40";
constexpr const char* kColourCyan = "36;40";
constexpr const char* kColourRed = "31;40";
// Sends ESC "[" attr "m" when colours may be sent.
void ConsoleColour(const char* attr);
// Back to the terminal's own colours (ESC "[0m") after coloured text, when
// colours may be sent.
void ConsoleResetColour();

// The usage box: an empty line, then the lines in green (each followed by a
// line end), then the terminal's own colours again.  Programs frame their
// lines with UsageRule() and end them with a UsageVersionLine.
void PrintUsageBox(const std::vector<std::string>& lines);
// True when the first argument asks for the usage text the way users try
// first ("--help", "-h" or "/?"): a program then prints its usage and ends
// with status 0 before it opens or creates any file.
bool AsksForUsage(int argc, char** argv);
// A program's own option words besides the help words (switches such as
// "/a", "-g261", "--mode=4"); null when it has none.
using OptionWordTest = bool (*)(std::string_view word);
// The first argument word that begins with '-' and is no option: not a
// help word, not a number ("-1", "-.5") and not taken by `is_option`; null
// when there is none.
const char* UnknownOptionWord(int argc, char** argv, OptionWordTest is_option = nullptr);
// A word of switch letters after a '/' ("/a", "/ad", "/D"), as the trace
// utilities and HEADSHOW take them: any word that holds a '/'.
bool IsSlashSwitchWord(std::string_view word);
// The answer to the words that come before anything else: for a help word
// first, `usage` is shown and 0 returned; for an unknown option word
// anywhere, `usage` is shown, then "Unknown option: <word>", and
// `usage_status` (the program's status for a wrong command line) returned,
// before any file is opened or created; otherwise nothing, and the program
// goes on.
std::optional<int> AnswerUsageWords(int argc, char** argv, void (*usage)(), int usage_status,
                                    OptionWordTest is_option = nullptr);
// The same for a program that shows its usage one way when asked (`help`,
// to standard output) and another after a mistake (`mistake`, to standard
// error).
std::optional<int> AnswerUsageWords(int argc, char** argv, void (*help)(), void (*mistake)(), int usage_status,
                                    OptionWordTest is_option = nullptr);
// The line every program names its makers with (usage texts, banners, logs
// and reports).
constexpr const char* kSuiteCreditLine =
    "  Written for the GPR radar-survey suite; contact: gpr-suite@survey.example.org";
// A line of 79 '#'.
const std::string& UsageRule();
// "  Version <version> - Last Revision Date: <date> at <time>".
std::string UsageVersionLine(const char* version, const char* date, const char* time);
// Error text on the console: an empty line start, the text and a line end.
void PrintErrorText(const char* text);

// Progress text.  On a terminal it stays on its line, to be erased by
// EraseProgress (carriage return, blanks, carriage return); written
// elsewhere (a pipe, a file) it is a plain line and erasing writes nothing.
// Returns the text's length.
size_t ShowProgress(std::string_view text);
void EraseProgress(size_t blanks);
// Erases a prompt of `blanks` characters the same way, wherever the output goes.
void EraseConsoleLine(size_t blanks);
// The console's line left open by a text without a line end (a progress
// text on a terminal, or one a program writes itself and names here): the
// next message (PrintErrorText, a frame's report or warning) ends that line
// first, so that a refusal stands on a line of its own.  Erasing the line
// closes it.
void ConsoleLeaveLineOpen();
// Ends the open line with a line end; nothing when none is open.
void ConsoleEndOpenLine();

// ---------------------------------------------------------------- keyboard
// Keys use the DOS codes: an ordinary key is its byte (Esc 27, Enter 13,
// Backspace 8); an extended key is two codes, 0 or 224 first, then the scan
// code (arrows 72/80/75/77, Home 71, End 79, PgUp 73, PgDn 81, Ins 82,
// Del 83 after 224; F1..F10 are 59..68 after 0).  ReadKey returns the first
// code and the next call returns the second.
constexpr int KEY_END_OF_INPUT = -1;  // no key will ever come (or batch mode)
constexpr int KEY_ESC = 27;
constexpr int KEY_ENTER = 13;

// Batch mode: no key is read anywhere; ReadKey answers KEY_END_OF_INPUT.
void SetBatchMode(bool on);
bool BatchMode();

// Blocking single-key read (from the terminal without echo, or from the
// bytes of standard input when it is not a terminal).  KEY_END_OF_INPUT at
// end of input, in batch mode, or when standard input is closed.
int ReadKey();
// True when a key can be read without waiting.
bool KeyAvailable();
// Drops keys typed ahead on a terminal; never consumes piped input.
void DiscardKeys();
// Reads a line of text (echoed on a terminal) without its line end.
// False at end of input (or in batch mode).
bool ReadLineInput(std::string& line);
// Tests that give standard input a new source: forgets that input ended and
// drops codes and bytes read ahead, as at the start of a program.
void RestartKeyInputForTest();

// Prompt helpers built on ReadKey.  "Press a key to continue" prompts
// continue at end of input; questions whose answer would write or change a
// file answer no at end of input.
// Returns true when the key read was Esc; two-code keys are consumed whole.
bool WaitKeyIsEsc();
// Debug-mode pause after a traced line: waits for a key unless batch mode.
void DebugPause();

// Resets the terminal to the state it had before the program touched it.
void RestoreTerminal();

// The shift flags of the BIOS keyboard (the byte at 0040:0017h) as they
// were when the last key returned by ReadKey was pressed: 01h right Shift,
// 02h left Shift, 04h Ctrl, 08h Alt, 20h Num Lock, 40h Caps Lock.  Kept for
// both codes of a two-code key; 0 after the end of input.  From a terminal
// or pipe the modifiers of escape sequences are decoded ("ESC[1;5D" is
// Ctrl-Left with 04h; Shift is told as 02h), and so are "ESC[13;2u" and
// "ESC[27;2;13~", Shift-Enter.  F5 stands for Shift-Enter everywhere: it
// gives 13 with 02h, since terminals rarely report Shift with Enter.
uint8_t KeyShiftState();
// The scan code a grey cursor key gives with Ctrl held: Left 115, Right
// 116, Up 141, Down 145, Home 119, End 117, PgUp 132, PgDn 118; other scan
// codes are returned as they are.
int CtrlCursorScanCode(int scan);
constexpr uint8_t KEY_FLAG_RIGHT_SHIFT = 0x01;
constexpr uint8_t KEY_FLAG_LEFT_SHIFT = 0x02;
constexpr uint8_t KEY_FLAG_CTRL = 0x04;
constexpr uint8_t KEY_FLAG_ALT = 0x08;
constexpr uint8_t KEY_FLAG_NUM_LOCK = 0x20;
constexpr uint8_t KEY_FLAG_CAPS_LOCK = 0x40;

// ---------------------------------------------------------------- key bridge
// The one seam through which a display takes part in keyboard input (the
// platform itself knows no windows).  The display registers a bridge; the
// keyboard functions tell it when a wait for a key or a line begins (also
// in batch mode and at the end of input, before answering) and at every
// poll, and while it has a window they take keys from the window and the
// terminal alike.  With a window the end of standard input no longer ends
// key waits: the window still gives keys (closing it gives Esc).
enum class KeyWaitKind { Key, Line, Poll };
// What the bridge's next_key may answer besides a count of codes.
constexpr int KEY_BRIDGE_INTERRUPT = -3;  // Ctrl-C in the window: end as on a Ctrl-C
struct KeyBridge {
  void (*wait_begins)(KeyWaitKind kind) = nullptr;
  // True while a window exists that gives keys.
  bool (*has_window)() = nullptr;
  // The next window key, waiting at most `seconds`: its DOS codes (1 or 2)
  // in `codes` and the shift flags; returns the number of codes, 0 when no
  // key came in time, or KEY_BRIDGE_INTERRUPT.
  int (*next_key)(double seconds, int codes[2], uint8_t* flags) = nullptr;
  // Drops window keys typed ahead.
  void (*discard)() = nullptr;
};
// Registers the bridge (nullptr: none).  The bridge must outlive its use.
void SetKeyBridge(const KeyBridge* bridge);

// ---------------------------------------------------------------- signals
// A signal whose default action would end the program (Ctrl-C, SIGTERM,
// SIGHUP, SIGQUIT, a broken pipe: a reader of the output that went away,
// SIGUSR1/2, the timers' SIGALRM, SIGVTALRM and SIGPROF, a CPU-time limit's
// SIGXCPU, and the others of EndingSignals): the terminal is restored, the
// temporaries of uncommitted output files are removed and the program ends
// at once with its stopped status (SetStoppedStatus), without flushing
// files.  SIGXFSZ is ignored, so a write past a file-size limit fails as on
// a full disk.  A signal ignored when the program starts stays ignored,
// and one that a tool loaded with it handles (a profiler) keeps its handler.
// Also makes sure file descriptor 0 is open (on /dev/null when it was
// closed).  Call once from main.
void InstallPlatformHandlers();
// The signals the handlers catch: every signal whose default action ends
// the process and that can be caught, but for those of a fault in the
// program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT,
// SIGSYS), which are left to the system, the debugger and the sanitizers:
// after one the program's memory, its list of temporaries included, cannot
// be trusted.  SIGXFSZ is not among them (it is ignored).  The output files
// hold these back while they change their list of temporaries.
std::span<const int> EndingSignals();
// The status a run stopped by one of those signals (or by Ctrl-C in the
// display window) ends with: 3 unless the program's main states another
// before anything else, where 3 means something else in its list of
// statuses.
void SetStoppedStatus(int status);
// True when a signal of EndingSignals that will end the program (it has
// the platform's handler or its default action) has come while the signals
// are held back, and ends it as soon as they are let through.
bool StopSignalPending();
// InstallPlatformHandlers in the form of a function the loader calls.
void InstallPlatformHandlersAtLoad(int argc, char** argv, char** envp);
// Written at namespace scope in a program's main source, has the handlers
// installed as the program is loaded, before any other of its code runs
// (the initialisers of the libraries it uses and its own), so that a Ctrl-C
// or SIGTERM that comes while the program starts up already ends it with
// status 3 (a program that does so keeps 3 as its stopped status).  Its
// main still calls InstallPlatformHandlers (then a no-op).
#define GPR_PLATFORM_HANDLERS_AT_LOAD()                                    \
  [[gnu::used, gnu::section(".preinit_array")]] static void (*gpr_handlers_at_load)(int, char**, char**) = \
      InstallPlatformHandlersAtLoad

// ---------------------------------------------------------------- file names
// DOS-style names: backslashes are separators; "X:" maps to $GPR_DRIVE_X
// (C: defaults to $HOME); an unmapped drive cannot be found.
// Returns the Linux form of the name (no existence test); empty when the
// drive letter is unmapped.
std::string MapDosName(std::string_view name);
// The name to open: the mapped name when it exists; otherwise each path
// component resolved against what exists (exact match first, then a unique
// match ignoring letter case); components that do not exist are kept as
// given (so new files can be created).  Empty when the drive is unmapped.
std::string ResolvePath(std::string_view name);
// fopen through ResolvePath.  Null when it fails (errno set); a name that
// exists but is not a regular file (a FIFO, a device, a folder, or a link to
// one) is refused without being opened (errno EINVAL, or EISDIR for a folder).
FILE* OpenFile(std::string_view name, const char* mode);
// Why a file of this name could not be opened for writing, for a sentence
// "... cannot be written: <reason>": what the name is when it is there but
// is no regular file ("it is a folder", "it is a FIFO (named pipe)"), else
// the reason `err` (the open's errno) gives ("permission denied").
std::string WhyNotWritable(std::string_view name, int err);
// Why a name cannot be given to a file for its length, as a sentence
// ("The name X is too long (256 bytes; at most 255 are taken)."), or ""
// when every part of it fits.  Programs print it after a failed open, where
// the system's answer alone ("unknown error") would not tell the user what
// to change.
std::string NameTooLongText(std::string_view name);
// Prints NameTooLongText(name) on a line of its own when there is one; true
// then.
bool ReportNameTooLong(std::string_view name);
// True when the name resolves to an existing regular file or directory.
bool PathExists(std::string_view name);
// True when the name resolves to an existing regular file (not a folder,
// device or pipe).
bool IsRegularFile(std::string_view name);
// Size in bytes of an existing file, or -1.
int64_t FileSize(std::string_view name);
// Size of an open stream, or -1.  The position is kept.
int64_t StreamSize(FILE* fp);
// Bytes free to this user on the disk a file of this name goes to (its
// folder's file system), capped by GPR_DISK_MB when set; UINT64_MAX when
// the folder cannot be asked (a writer then finds out as it writes).
uint64_t FreeDiskBytesFor(std::string_view name);
// True when the two names denote the same file: same device and inode when
// both exist, otherwise the same absolute resolved path.
bool SameFile(std::string_view a, std::string_view b);
// The test the writing programs make before overwriting: true when the two
// names denote the same file on disk, or would on a system that ignores
// letter case in names (neither needs to exist).
bool SameFileIgnoringCase(std::string_view a, std::string_view b);
// What SameFileIgnoringCase compares, worked out once for a name: the
// name's identity as given and upper-cased (device and inode of an existing
// file, else its absolute resolved path; empty for a name on an unmapped
// drive).  Two names pass SameFileIgnoringCase exactly when one of the two
// identities is equal and not empty.  Checking many names against each other
// therefore takes one resolution per name and a comparison of keys.
struct SameFileKeys {
  std::string exact;
  std::string upper;
};
// Directory listings read while resolving many names, so that a directory
// is scanned once for the whole batch rather than once per name.
struct PathLookupCache;
SameFileKeys SameFileKeysOf(std::string_view name, PathLookupCache* cache = nullptr);
// SameFileIgnoringCase on two names' keys.
bool SameFileKeysMatch(const SameFileKeys& a, const SameFileKeys& b);
PathLookupCache* NewPathLookupCache();
void DeletePathLookupCache(PathLookupCache* cache);
// Removes a file; true on success.
bool RemoveFile(std::string_view name);
// Renames a file (replacing the target); true on success.
bool RenameFile(std::string_view from, std::string_view to);

// Extension helpers: only the last path component is looked at ('/' and
// '\\' both separate components).
// The last component of `name` ("../d/LINE1.DT1" -> "LINE1.DT1").
std::string_view LastComponent(std::string_view name);
// Index in `name` of the first '.' of the last component, or npos.
size_t FirstDotOfLastComponent(std::string_view name);
// Cuts the last component at its first '.' and appends `ext` (which
// carries its own leading '.'): ("../d/LINE1.DT1", ".HD") -> "../d/LINE1.HD".
std::string ReplaceExtension(std::string_view name, std::string_view ext);
// The HD name that goes with a DT1 name: the last ".DT1" (any letter case)
// of the last component becomes ".HD" or ".hd" after the case of "DT1"'s
// letters ("x.dt1" -> "x.hd").  Empty when the component holds no ".DT1".
std::string CompanionHdName(std::string_view dt1_name);
// Upper-cased copy (ASCII), for display and comparisons only.
std::string UpperCopy(std::string_view s);

// ---------------------------------------------------------------- open files
// The owner of one stdio stream: the stream is closed when the owner goes
// (or is given another).  Move-only.
struct FileHandle {
  FILE* fp = nullptr;

  FileHandle() = default;
  explicit FileHandle(FILE* f) : fp(f) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : fp(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~FileHandle() { Close(); }

  FILE* get() const { return fp; }
  explicit operator bool() const { return fp != nullptr; }
  // Closes the stream held (if any) and takes `f`.
  void reset(FILE* f = nullptr) {
    Close();
    fp = f;
  }
  FILE* release() {
    FILE* f = fp;
    fp = nullptr;
    return f;
  }
  // Closes the stream; false when the close failed (buffered bytes that did
  // not reach the file).  True when nothing was open.
  bool Close() {
    FILE* f = release();
    return f == nullptr || std::fclose(f) == 0;
  }
};

// ---------------------------------------------------------------- output files
// An output file under construction.  It is written under a temporary name
// in the folder of its target and takes the target's name (replacing what
// was there) only at Commit, when every write and the close succeeded; an
// output that fails, is discarded or is dropped uncommitted is removed.  The
// temporary is created exclusively under a name that does not exist yet, so
// it can never be an existing file (an input).  A target that is a symbolic
// link is written through it: the temporary goes beside the file the link
// points at and replaces that file, and the link stays.  While a temporary
// exists it is listed where the platform's signal handler (Ctrl-C, SIGTERM,
// every signal of EndingSignals) and a failed assertion find it and remove it before the program
// ends.  A target that is a device or a pipe is refused (errno EINVAL)
// unless `device_allowed` says it is a printer, which is written directly.
// The temporary's name is hidden, marked as one and random
// (".NAME.XXXXXX.part~"), so it never takes the form of a name a user gives
// an output and no other run can know it beforehand.  The output keeps the
// temporary's device and file number, and only that file is ever removed
// (on failure, on a signal): where something else has taken the
// temporary's name before the commit (another program), the commit fails
// with errno ESTALE, says so on the console, and touches neither the file
// there nor the target.  The rename puts the output's own file in place
// (its name was made exclusively and could not be known), so nothing is
// checked or undone by name after it: of two runs writing one output, the
// last rename stands.  A commit holds an advisory lock (flock) on the
// folder of every output it puts in place, so the sets of two runs of the
// suite are put in place one after the other, never mixed.  Every file is
// synced to the disk before its rename and every folder after the renames,
// so that after a power cut a name holds the older file or the whole new
// one.  GPR_OUTPUT_HOLD ("STEP:FIFO") holds a commit at a named step for
// tests (output_file.cpp).
constexpr size_t kOutputBufferBytes = 65536;
// The path an output of this name is written to: resolved as ResolvePath
// does, links followed, and absolute where the working folder can be named
// (a working folder deeper than the system names is the base of a relative
// path).  False (errno set) when the name cannot be resolved.
bool OutputTargetPath(std::string_view name, std::string& path);
// True when the last component of `name` names a folder by its form alone:
// nothing after a trailing separator, "." or "..".
bool NamesAFolderByForm(std::string_view name);
// Asked of every output before any work: why a file of this name cannot be
// written, as one sentence that names it ("OUT.DZT cannot be written: it is
// a folder."), or "" when it can.  Refused: a folder (a name ending in "/",
// "." or ".." included), a FIFO, a device such as /dev/null or a socket
// (unless `device_allowed`: a printer), a name in a folder that is missing,
// may not be written or is read-only, another user's file in a shared
// sticky folder, a file that may not be written, a name too long (the
// sentence of NameTooLongText).
std::string OutputRefusal(std::string_view name, bool device_allowed = false);
// OutputRefusal of the first of `names` refused (empty names skipped), or
// "" when every one can be written.
std::string FirstOutputRefusal(const std::vector<std::string>& names);
// Prints FirstOutputRefusal(names) on a line of its own; true when one was
// refused.
bool ReportOutputsRefused(const std::vector<std::string>& names);


struct OutputFile {
  std::string final_name;  // the name given to Open
  std::string target;      // the path Commit renames onto (links followed)
  std::string temp_name;   // the temporary while it exists, else empty
  std::vector<char> buffer;  // the stream's buffer (outlives the stream)
  FileHandle file;
  bool write_failed = false;
  bool direct = false;     // written straight to the target (a printer device)
  // Set before Open for a printer: a target that is a device or a pipe is
  // then written as it is; otherwise such a target is refused.
  bool device_allowed = false;
  int slot = -1;           // place in the list of uncommitted temporaries
  // The temporary as created (device and file number): the commit renames
  // the file under the temporary's name only while it is still this one.
  uint64_t temp_device = 0, temp_inode = 0;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // an output never committed is removed

  // Creates the temporary for target `name` with a stream buffer of
  // `buffer_bytes` (none when 0).  False (errno set, nothing created) when
  // the name cannot be resolved, its folder does not exist or cannot be
  // written, the target is a folder or a file that may not be written.
  bool Open(std::string_view name, size_t buffer_bytes = kOutputBufferBytes);
  bool IsOpen() const { return file.get() != nullptr; }
  // The open stream, for writers that take one; a failed write on it is
  // seen by Commit through the stream's error flag.
  FILE* Stream() const { return file.get(); }
  // Writes `bytes` bytes; false when this or an earlier write failed.
  bool Write(const void* data, size_t bytes);
  // Closes the stream and renames the temporary onto the target; false when
  // any write, the close or the rename failed (the temporary is then removed).
  bool Commit();
  // Closes the stream and keeps the temporary for a later CommitOutputs
  // (a set of many outputs need not hold a stream open for each).  False,
  // the temporary removed, when any write or the close failed.
  bool Finish();
  // Closes and removes the temporary.
  void Discard();
};

// Puts a set of outputs in place together (a DT1 and its HD, a data file and
// its side files): every stream is closed first, and only when all of them
// were written whole are the temporaries renamed onto their targets, under
// the lock of their folders.  In a set of several, an older file of a
// target name is kept aside until every rename succeeded; a rename that
// fails puts back every older file and removes every new one, and so does
// a signal that ends the program (StopSignalPending) arriving while they
// are put in place: it is let through, and ends the run, only after that.
// Outputs neither open nor finished take no part.  False when anything
// failed: then no new file is left and every older file is as it was.
bool CommitOutputs(std::span<OutputFile* const> outputs);
bool CommitOutputs(std::initializer_list<OutputFile*> outputs);

// The locks of folders that every run of the suite holds while it changes
// files there: a commit of outputs, an edit of a file in place.  Released
// when the record goes, or by the system when the process ends however it
// ends.
struct FolderLocks {
  std::vector<int> fds;  // the folders, open and locked
  FolderLocks() = default;
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;
  ~FolderLocks();
};
// Takes the lock of the folder that holds the file `name` (resolved as
// OpenFile does, links followed), the one a commit of outputs there takes,
// waiting while another run holds it (Ctrl-C still ends the wait).  A
// folder that cannot be opened is not locked; one on a file system that
// keeps no locks is said so on the console, once, naming it.
void LockFolderOf(std::string_view name, FolderLocks& locks);

// Rewrites `bytes` bytes at `offset` of a file open for reading and writing,
// only inside the file as it stands (never extending or truncating it), then
// flushes them to the disk and reads them back.  False when the range does
// not lie inside the file or the write, the flush or the read-back failed or
// gave other bytes.  `unconfirmed`, when given, tells the one failure after
// which the bytes are in the file: only the flush to the disk failed, and
// they were read back the same.
bool RewriteFileBytes(FILE* fp, int64_t offset, const void* data, size_t bytes, bool* unconfirmed = nullptr);

// Removes every uncommitted output's temporary, each only while its name
// still holds the file the output created, with async-signal-safe calls
// only (lstat, unlink).  The platform's signal handler and AssertionFailed call it before
// ending the program.
void RemoveUncommittedOutputs();

// ---------------------------------------------------------------- text files
// A DOS text file for writing: every "\n" written goes to disk as "\r\n"
// (an "\r\n" already in the text is kept as it is).  Printf takes the
// printf formats of the programs unchanged.  Write errors are remembered;
// Close reports them together with a failing close.
struct DosTextFile {
  FileHandle file;
  bool failed = false;
  bool last_was_cr = false;
  std::string converted;  // the last text written, in DOS form

  DosTextFile() = default;
  DosTextFile(const DosTextFile&) = delete;
  DosTextFile& operator=(const DosTextFile&) = delete;
  DosTextFile(DosTextFile&& other) noexcept;
  DosTextFile& operator=(DosTextFile&& other) noexcept;
  ~DosTextFile();

  // mode is "w" or "a" (text or binary letters are ignored).  False on failure.
  bool Open(std::string_view name, const char* mode);
  // Opens a log for appending, made when missing.  Only a regular file is a
  // log: a name that is a FIFO, a device, a socket or a folder, a link to
  // one, or a link that points to nothing is refused without being opened
  // or waited on (and nothing is made where a link points); a link to a
  // regular file is appended through.  False on failure, with `why` telling
  // the reason ("it is a FIFO (named pipe)", "permission denied").
  bool OpenLog(std::string_view name, std::string& why);
  bool IsOpen() const { return file.get() != nullptr; }
  void Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void VPrintf(const char* fmt, va_list ap);
  void Write(std::string_view text);
  void Flush();
  // Closes the file; false when any write or the close failed.
  bool Close();
};

// Removes trailing, then leading, blanks and control characters (bytes up to
// 0x20 and 0x7F) in place; bytes of 0x80 and above belong to the text.
char* TrimStr(char* text);
std::string& TrimStr(std::string& text);
// Keywords, header keys and numbers, which are plain ASCII: every byte
// outside the printable characters 0x21..0x7E is trimmed from both ends (a
// byte-order mark or a code-page blank next to them is no part of them).
std::string& TrimPrintable(std::string& text);

// Appends `text` to `out` with every "\n" as "\r\n", as DosTextFile writes
// it; `last_was_cr` carries a "\r" that ended the previous piece.
void AppendDosText(std::string& out, std::string_view text, bool& last_was_cr);

// Reads one text line without its line end ("\n", "\r\n" or a lone "\r"
// before "\n").  A 0x1A byte ends the file.  False at end of file when
// nothing was read.  With `bare_cr_ends` a line also ends at carriage
// returns without a line feed after them (a run of them with or without a
// line feed is one line end), as the HD reader splits its lines.
bool ReadTextLine(FILE* fp, std::string& line, bool bare_cr_ends = false);

// ---------------------------------------------------------------- memory
// Free memory in bytes: the smallest of MemAvailable, the cgroup limit left
// and the address-space limit left, and of the GPR_MEMORY_MB cap when set.
uint64_t FreeMemoryBytes();
// True when a request of `bytes` may be allocated (it does not exceed the
// free figure).  Large allocations ask this first, since Linux over-commits.
bool MemoryAvailableFor(uint64_t bytes);

// Asks the system to back a large block (of at least a few megabytes) that
// is about to be filled whole with large pages where it can, so that filling
// it takes a page fault per two megabytes instead of per four kilobytes.
// Only a request: nothing changes where the system does not take it.
void AdviseLargeBlock(void* p, uint64_t bytes);

// The threads a program may work with: the processors the system reports
// (at least 1, at most 8), capped by GPR_THREADS.
int WorkerThreadsAllowed();

// ---------------------------------------------------------------- clock
struct LocalTime {
  int year = 0;    // four digits
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};
// The current local date and time (or GPR_FIXED_TIME, or the test pin).
LocalTime CurrentLocalTime();
// Pins the clock for tests; std::nullopt releases it.
void PinClockForTest(std::optional<LocalTime> t);
// "January" .. "December" for 1..12, "" otherwise.
const char* MonthName(int month);
// Monotonic seconds, for waits and timing.
double MonotonicSeconds();
// Sleeps on the monotonic clock.
void SleepSeconds(double seconds);

// ---------------------------------------------------------------- speaker
// A speaker tone: frequencies are clamped to 20..20000 Hz (0 only silences),
// durations to at least one 1/18.2 s tick, and the time is rounded down to
// whole ticks.  Returns when the tone has ended.
void Sound(double frequency, double duration);
// Sounds a tone of `hz` for `seconds` where the console can (a Linux
// virtual terminal); otherwise waits the same time in silence.  hz <= 0 only
// silences.  Never writes to standard output.
void PlayTone(double hz, double seconds);
// Tests: while an observer is set, PlayTone hands it the tone instead of
// sounding and waiting.  nullptr restores the real speaker.
using ToneObserver = void (*)(double hz, double seconds);
void ObserveTonesForTest(ToneObserver observer);
