#include "platform.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

bool ConsoleHasColour() {
  if (std::getenv("NO_COLOR") != nullptr) return false;
  const char* term = std::getenv("TERM");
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

bool AsksForUsage(int argc, char** argv) {
  if (argc < 2 || argv == nullptr || argv[1] == nullptr) return false;
  const std::string_view arg = argv[1];
  return arg == "--help" || arg == "-h" || arg == "/?";
}

void PrintUsageBox(const std::vector<std::string>& lines) {
  std::printf("\n");
  ConsoleColour(kColourGreen);
  for (const auto& line : lines) std::printf("%s\n", line.c_str());
  ConsoleResetColour();
  std::fflush(stdout);
}

void PrintErrorText(const char* text) {
  std::printf("\n%s\n", text != nullptr ? text : "");
  std::fflush(stdout);
}

size_t ShowProgress(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (!ConsoleIsTerminal()) std::fputc('\n', stdout);
  std::fflush(stdout);
  return text.size();
}

void EraseProgress(size_t blanks) {
  if (ConsoleIsTerminal()) EraseConsoleLine(blanks);
}

void EraseConsoleLine(size_t blanks) {
  std::printf("\r%s\r", std::string(blanks, ' ').c_str());
  std::fflush(stdout);
}
