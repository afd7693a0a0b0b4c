// A small program the platform tests run as a child process: it exercises
// one piece of the platform layer on its own standard input, output and
// terminal, and prints what it saw.
//
//   platformprobe [--install] MODE [ARG]
//     --install       call InstallPlatformHandlers first, as a program's main does
//     keys [N]        print the codes ReadKey returns: N codes, or up to the end of input
//     shift-keys [N]  as keys, each code followed by "/XX", KeyShiftState in hex, when not 0
//     open-keys FILE  open FILE, then as keys (a file must never become the keyboard)
//     discard         DiscardKeys, say so, then as keys
//     prompt          WaitKeyIsEsc at a "press Esc to quit" prompt: "quit" or "continue"
//     line            ReadLineInput: "line: TEXT" or "end"
//     available       KeyAvailable: 0 or 1
//     colour          AnsiDriverPresent, and a green text when it allows colour
//     assert          a failing GPR_ASSERT after printing its line number
//     dosversion-null GetDosVersion with a null pointer
//     output T N ACT  open OutputFile T and write N bytes, then ACT: "commit" (prints
//                     "committed" or "commit failed"), "wait" (commits KEPT first,
//                     prints "written", then waits for a key) or "assert" (a failing
//                     GPR_ASSERT)
//     read FILE       OpenFile FILE for reading: "opened" or "refused: " and errno's name
//     outputs A B N   write "first of N" to OutputFile A and N bytes to OutputFile B,
//                     then CommitOutputs both: "committed" or "commit failed"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform.h"
#include "zr_util1.h"

namespace {

void PrintKeys(int max_codes, bool with_shift = false) {
  std::printf("ready\n");
  std::string codes;
  for (int n = 0; max_codes <= 0 || n < max_codes; ++n) {
    int k = ReadKey();
    codes += (codes.empty() ? "" : " ") + std::to_string(k);
    if (with_shift && KeyShiftState() != 0) {
      char flags[8];
      std::snprintf(flags, sizeof flags, "/%02X", unsigned(KeyShiftState()));
      codes += flags;
    }
    if (k == KEY_END_OF_INPUT && max_codes <= 0) break;
  }
  std::printf("keys: %s\n", codes.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int a = 1;
  if (a < argc && std::strcmp(argv[a], "--install") == 0) {
    InstallPlatformHandlers();
    ++a;
  }
  if (a >= argc) return 2;
  std::string mode = argv[a];
  const char* arg = a + 1 < argc ? argv[a + 1] : nullptr;

  if (mode == "keys") {
    PrintKeys(arg ? std::atoi(arg) : 0);
  } else if (mode == "shift-keys") {
    PrintKeys(arg ? std::atoi(arg) : 0, true);
  } else if (mode == "open-keys") {
    FILE* fp = arg ? OpenFile(arg, "rb") : nullptr;
    if (fp == nullptr) return 2;
    PrintKeys(0);
    std::fclose(fp);
  } else if (mode == "discard") {
    DiscardKeys();
    std::printf("discarded\n");
    PrintKeys(arg ? std::atoi(arg) : 0);
  } else if (mode == "prompt") {
    std::printf("\nPress <Esc> to quit or other key to continue ... ");
    std::printf("%s\n", WaitKeyIsEsc() ? "quit" : "continue");
  } else if (mode == "line") {
    std::string line;
    if (ReadLineInput(line))
      std::printf("line: %s\n", line.c_str());
    else
      std::printf("end\n");
  } else if (mode == "available") {
    std::printf("available: %d\n", KeyAvailable() ? 1 : 0);
  } else if (mode == "colour") {
    int ansi = AnsiDriverPresent();
    std::printf("ansi: %d\n", ansi);
    if (ansi) std::printf("%c%c32;40mgreen%c%c37;40m\n", 27, '[', 27, '[');
  } else if (mode == "output") {
    const char* bytes = a + 2 < argc ? argv[a + 2] : "0";
    std::string action = a + 3 < argc ? argv[a + 3] : "commit";
    if (action == "wait") {
      OutputFile kept;
      if (!kept.Open("KEPT") || !kept.Write("kept\n", 5) || !kept.Commit()) return 2;
    }
    OutputFile out;
    if (arg == nullptr || !out.Open(arg)) return 2;
    std::string piece(65536, 'x');
    for (long left = std::atol(bytes); left > 0; left -= long(piece.size()))
      out.Write(piece.data(), size_t(std::min<long>(left, long(piece.size()))));
    if (action == "commit") {
      std::printf("%s\n", out.Commit() ? "committed" : "commit failed");
    } else if (action == "wait") {
      std::printf("written\n");
      std::fflush(stdout);
      ReadKey();
    } else {
      GPR_ASSERT(action.empty(), "probe_mod");
    }
  } else if (mode == "read") {
    FILE* fp = OpenFile(arg != nullptr ? arg : "", "rb");
    const int err = errno;
    if (fp != nullptr) std::fclose(fp);
    std::printf("%s\n", fp != nullptr ? "opened"
                         : err == EINVAL ? "refused: EINVAL"
                         : err == EISDIR ? "refused: EISDIR"
                                         : "refused: other");
  } else if (mode == "outputs") {
    const char* second = a + 2 < argc ? argv[a + 2] : nullptr;
    const long bytes = a + 3 < argc ? std::atol(argv[a + 3]) : 0;
    OutputFile first_out, second_out;
    if (arg == nullptr || second == nullptr || !first_out.Open(arg) || !second_out.Open(second)) return 2;
    const std::string first = "first of " + std::to_string(bytes) + "\n";
    first_out.Write(first.data(), first.size());
    std::string piece(65536, 'y');
    for (long left = bytes; left > 0; left -= long(piece.size()))
      second_out.Write(piece.data(), size_t(std::min<long>(left, long(piece.size()))));
    std::printf("%s\n", CommitOutputs({&first_out, &second_out}) ? "committed" : "commit failed");
  } else if (mode == "assert") {
    std::printf("line %d\n", __LINE__ + 2);
    std::fflush(stdout);
    GPR_ASSERT(std::strlen(argv[0]) == 0, "probe_mod");
  } else if (mode == "dosversion-null") {
    int major_ver = 0, minor_ver = 0;
    GetDosVersion(nullptr, &major_ver, &minor_ver);
  } else {
    return 2;
  }
  return 0;
}
