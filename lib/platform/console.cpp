/*
 * Chooses whether colour escapes reach standard output, checks the command line for help and
 * unknown option words, and prints usage boxes, error text and progress. One flag records whether
 * text without a line end still stands on the console line: ShowProgress on a terminal and
 * ConsoleLeaveLineOpen set it, and ConsoleEndOpenLine, PrintErrorText and EraseConsoleLine clear
 * it so later output starts a fresh line.
 */
#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

bool ConsoleHasColour() {
  if (std::getenv("NO_COLOR") != nullptr) return false;
  const char* term = std::getenv("TERM");
  // NO_COLOR of any value turns colour off, as does a TERM unset, empty or "dumb"; otherwise
  // colour needs stdout to be a terminal.
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  return isatty(STDOUT_FILENO) == 1;
}

int gpr_debug = 0;

void SetDebugMode(bool on) { gpr_debug = on ? 1 : 0; }
bool DebugMode() { return gpr_debug != 0; }

void GetDosVersion(int* mode, int* major_ver, int* minor_ver) {
  GPR_ASSERT(mode && major_ver && minor_ver, "zr_util1");
  *mode = 0;
  *major_ver = 6;
  *minor_ver = 22;
}

int AnsiDriverPresent() {
  int mode, major_ver, minor_ver;
  GetDosVersion(&mode, &major_ver, &minor_ver);
  // The reported major version is 6, so the answer rests on ConsoleHasColour.
  if (major_ver < 4) return 0;
  return ConsoleHasColour() ? 1 : 0;
}

bool ConsoleIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void ConsoleColour(const char* attr) {
  if (AnsiDriverPresent()) std::printf("%c[%sm", 27, attr);
}

void ConsoleResetColour() {
  if (AnsiDriverPresent()) std::printf("%c[0m", 27);
}

const std::string& UsageRule() {
  static const std::string rule(79, '#');
  return rule;
}

std::string UsageVersionLine(const char* version, const char* date, const char* time) {
  return std::string("  Version ") + version + " - Last Revision Date: " + date + " at " + time;
}

namespace {

bool IsHelpWord(std::string_view word) { return word == "--help" || word == "-h" || word == "/?"; }

// A negative number given as an argument: a minus, then a digit or a point
// and a digit, or a word C's number readers take ("-inf", "-nan"; the
// program's own check then refuses it with its own message).
bool IsSignedNumber(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  const size_t digit = word[1] == '.' ? 2 : 1;
  // For "-.5" the digit is looked for at index 2 and found; for "-." index 2 is past the end, so
  // only the inf/nan test is left.
  if (digit < word.size() && word[digit] >= '0' && word[digit] <= '9') return true;
  const std::string rest = UpperCopy(word.substr(1, 3));
  return rest == "INF" || rest == "NAN";
}

}  // namespace

bool AsksForUsage(int argc, char** argv) {
  return argc >= 2 && argv != nullptr && argv[1] != nullptr && IsHelpWord(argv[1]);
}

const char* UnknownOptionWord(int argc, char** argv, OptionWordTest is_option) {
  if (argv == nullptr) return nullptr;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view word = argv[i];
    // Words not starting with '-', help words and negative numbers are never reported, so "-3"
    // passes while "-q" is reported unless is_option takes it.
    if (!word.starts_with('-') || IsHelpWord(word) || IsSignedNumber(word)) continue;
    if (is_option != nullptr && is_option(word)) continue;
    return argv[i];
  }
  return nullptr;
}

bool IsSlashSwitchWord(std::string_view word) { return word.find('/') != std::string_view::npos; }

std::optional<int> AnswerUsageWords(int argc, char** argv, void (*usage)(), int usage_status,
                                    OptionWordTest is_option) {
  return AnswerUsageWords(argc, argv, usage, usage, usage_status, is_option);
}

std::optional<int> AnswerUsageWords(int argc, char** argv, void (*help)(), void (*mistake)(), int usage_status,
                                    OptionWordTest is_option) {
  // A help word in argv[1] wins even when an unknown option follows, and the status is then 0.
  if (AsksForUsage(argc, argv)) {
    help();
    return 0;
  }
  if (const char* word = UnknownOptionWord(argc, argv, is_option)) {
    mistake();
    PrintErrorText((std::string("Unknown option: ") + word).c_str());
    return usage_status;
  }
  return std::nullopt;
}

void PrintUsageBox(const std::vector<std::string>& lines) {
  std::printf("\n");
  ConsoleColour(kColourGreen);
  for (const auto& line : lines) std::printf("%s\n", line.c_str());
  ConsoleResetColour();
  std::fflush(stdout);
}

namespace {
bool g_line_open = false;  // a text without a line end stands on the console's line
}  // namespace

void ConsoleLeaveLineOpen() { g_line_open = true; }

void ConsoleEndOpenLine() {
  if (!g_line_open) return;
  g_line_open = false;
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void PrintErrorText(const char* text) {
  g_line_open = false;  // the text starts on a line of its own
  std::printf("\n%s\n", text != nullptr ? text : "");
  std::fflush(stdout);
}

size_t ShowProgress(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Off a terminal each progress text ends its own line, since the carriage-return erase is not
  // used there.
  if (!ConsoleIsTerminal()) std::fputc('\n', stdout);
  else g_line_open = true;
  std::fflush(stdout);
  return text.size();
}

void EraseProgress(size_t blanks) {
  if (ConsoleIsTerminal()) EraseConsoleLine(blanks);
}

void EraseConsoleLine(size_t blanks) {
  g_line_open = false;
  // The length ShowProgress returned is the blank count: 12 characters shown are covered by 12
  // spaces between two carriage returns.
  std::printf("\r%s\r", std::string(blanks, ' ').c_str());
  std::fflush(stdout);
}
