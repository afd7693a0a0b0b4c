// Keyboard behaviour, seen from outside: the probe program reads keys from a
// pipe, a closed or empty input, or a pseudo-terminal, and prints the codes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "testsupport.h"

namespace {

// The probe program's path, as given to the build.
std::string Probe() { return GPR_PLATFORMPROBE; }

// The "keys: ..." line of the probe's output.
std::string KeysLine(const std::string& out) {
  // Without a keys line, the result quotes the whole output, so a failed comparison shows what the
  // probe printed.
  size_t at = out.find("keys: ");
  if (at == std::string::npos) return "(no keys line in: " + out + ")";
  size_t end = out.find('\n', at);
  // at + 6 skips "keys: "; for example, "x\nkeys: 27 -1\n" gives "27 -1".
  return out.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
}

// ------------------------------------------------ decoding of piped bytes
struct DecodeCase {
  const char* label;
  std::string bytes;
  std::string codes;  // what ReadKey returns, ending with -1 at the end of input
};
// gtest prints only the label for a failing case, not the raw bytes with their control characters.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }

class PipedKeyDecoding : public ::testing::TestWithParam<DecodeCase> {};

// Pipes the case's bytes into the probe in `mode` and checks the codes.
void ExpectPipedCodes(const char* mode, const DecodeCase& c) {
  // The bytes go through a pipe that then reaches its end, so each list of codes closes with -1.
  ChildResult r = RunChild(Probe(), {mode}, InputKind::kPipe, c.bytes);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(KeysLine(r.out), c.codes);
}

TEST_P(PipedKeyDecoding, GivesDosCodes) { ExpectPipedCodes("keys", GetParam()); }

// Codes follow the DOS convention, for example Up as 224 72 and F1 as 0 59. An unknown or
// cut-short sequence gives 0 0 rather than a stray Esc, while Esc followed by a byte that starts
// no known sequence gives 27 and that key; "\033O" at the end of input is 27 79. CR, LF and CR LF
// each count as one Enter (13); DEL and Ctrl-H both give 8.
INSTANTIATE_TEST_SUITE_P(
    Keys, PipedKeyDecoding,
    ::testing::Values(
        DecodeCase{"LoneEsc", "\033", "27 -1"},
        DecodeCase{"EscThenLetter", "\033x", "27 120 -1"},
        DecodeCase{"TwoEscs", "\033\033", "27 27 -1"},
        DecodeCase{"EscThenArrow", "\033\033[A", "27 224 72 -1"},
        DecodeCase{"Up", "\033[A", "224 72 -1"},
        DecodeCase{"Down", "\033[B", "224 80 -1"},
        DecodeCase{"Right", "\033[C", "224 77 -1"},
        DecodeCase{"Left", "\033[D", "224 75 -1"},
        DecodeCase{"UpApplicationMode", "\033OA", "224 72 -1"},
        DecodeCase{"HomeLetter", "\033[H", "224 71 -1"},
        DecodeCase{"EndLetter", "\033[F", "224 79 -1"},
        DecodeCase{"HomeTilde", "\033[1~", "224 71 -1"},
        DecodeCase{"EndTilde", "\033[4~", "224 79 -1"},
        DecodeCase{"HomeRxvt", "\033[7~", "224 71 -1"},
        DecodeCase{"EndRxvt", "\033[8~", "224 79 -1"},
        DecodeCase{"PgUp", "\033[5~", "224 73 -1"},
        DecodeCase{"PgDn", "\033[6~", "224 81 -1"},
        DecodeCase{"Ins", "\033[2~", "224 82 -1"},
        DecodeCase{"Del", "\033[3~", "224 83 -1"},
        DecodeCase{"F1ToF4Ss3", "\033OP\033OQ\033OR\033OS", "0 59 0 60 0 61 0 62 -1"},
        DecodeCase{"F1ToF4Tilde", "\033[11~\033[12~\033[13~\033[14~", "0 59 0 60 0 61 0 62 -1"},
        DecodeCase{"F6ToF10", "\033[17~\033[18~\033[19~\033[20~\033[21~",
                   "0 64 0 65 0 66 0 67 0 68 -1"},
        DecodeCase{"F1ToF4LinuxConsole", "\033[[A\033[[B\033[[C\033[[D", "0 59 0 60 0 61 0 62 -1"},
        DecodeCase{"UnknownSequenceIsNotEsc", "\033[Z", "0 0 -1"},
        DecodeCase{"F12IsNotEsc", "\033[24~", "0 0 -1"},
        DecodeCase{"MouseReportIsNotEsc", "\033[<0;3;4Mx", "0 0 120 -1"},
        DecodeCase{"KeypadEnterIsNotEsc", "\033OM", "0 0 -1"},
        DecodeCase{"CutShortSequenceIsNotEsc", "\033[", "0 0 -1"},
        DecodeCase{"EscThenCapitalO", "\033O", "27 79 -1"},
        DecodeCase{"EnterCr", "\r", "13 -1"},
        DecodeCase{"EnterLf", "\n", "13 -1"},
        DecodeCase{"EnterCrLfIsOneKey", "\r\nq", "13 113 -1"},
        DecodeCase{"BackspaceDel", "\x7f", "8 -1"},
        DecodeCase{"BackspaceCtrlH", "\b", "8 -1"},
        DecodeCase{"PlainText", "ab1 ", "97 98 49 32 -1"},
        DecodeCase{"HighByte", "\xe9", "233 -1"},
        DecodeCase{"Empty", "", "-1"}),
    [](const auto& info) { return std::string(info.param.label); });

// ------------------------------------------------ shift flags of piped keys
// Codes with the shift flag byte after each ("/04": Ctrl) when it is not 0.
class PipedShiftState : public ::testing::TestWithParam<DecodeCase> {};

// In this mode the probe prints the shift flags after each code whose flags are not zero.
TEST_P(PipedShiftState, GivesCodesAndFlagByte) { ExpectPipedCodes("shift-keys", GetParam()); }

// As these cases show, Ctrl changes the cursor scan codes (Left 75 becomes 115, Right 77 becomes
// 116), while Shift (/02) and Alt (/08) leave them unchanged. F5 in each of its forms reads as
// Enter with Shift. Flags apply only to the key they came with, and the codes of Ctrl and Shift
// letters come from the key number in CSI-u.
INSTANTIATE_TEST_SUITE_P(
    Keys, PipedShiftState,
    ::testing::Values(
        DecodeCase{"PlainKeysHaveNoFlags", "a\r\033[D", "97 13 224 75 -1"},
        DecodeCase{"CtrlCursorKeysUseTheirOwnScanCodes",
                   "\033[1;5D\033[1;5C\033[1;5A\033[1;5B\033[1;5H\033[1;5F\033[5;5~\033[6;5~",
                   "224/04 115/04 224/04 116/04 224/04 141/04 224/04 145/04 224/04 119/04 224/04 117/04 "
                   "224/04 132/04 224/04 118/04 -1"},
        DecodeCase{"ShiftAndAltKeepTheScanCode", "\033[1;2A\033[1;3B\033[3;2~", "224/02 72/02 224/08 80/08 224/02 83/02 -1"},
        DecodeCase{"CtrlShiftLeft", "\033[1;6D", "224/06 115/06 -1"},
        DecodeCase{"FlagsLastForTheKeyOnly", "\033[1;5Dx", "224/04 115/04 120 -1"},
        DecodeCase{"ShiftEnterCsiU", "\033[13;2u", "13/02 -1"},
        DecodeCase{"ShiftEnterModifyOtherKeys", "\033[27;2;13~", "13/02 -1"},
        DecodeCase{"CtrlShiftEnterKeepsCtrl", "\033[13;6u", "13/06 -1"},
        DecodeCase{"EnterCsiUWithoutShift", "\033[13u", "13 -1"},
        DecodeCase{"F5IsShiftEnter", "\033[15~", "13/02 -1"},
        DecodeCase{"F5OfTheLinuxConsoleIsShiftEnter", "\033[[E", "13/02 -1"},
        DecodeCase{"CtrlF5IsShiftEnterWithCtrl", "\033[15;5~", "13/06 -1"},
        DecodeCase{"CtrlLetterCsiU", "\033[97;5u", "1/04 -1"},
        DecodeCase{"ShiftLetterCsiU", "\033[97;2u", "65/02 -1"},
        DecodeCase{"EscCsiUIsEsc", "\033[27u", "27 -1"},
        DecodeCase{"LockFlagsOfKittyModifiers", "\033[97;193u", "97/60 -1"},
        DecodeCase{"SubParameterEventTypeIgnored", "\033[1;5:1D", "224/04 115/04 -1"},
        DecodeCase{"UnknownCharacterKeyIsNotEsc", "\033[57399u", "0 0 -1"}),
    [](const auto& info) { return std::string(info.param.label); });

// ------------------------------------------------ prompts at a pipe
struct PromptCase {
  const char* label;
  std::string bytes;
  std::string answer;
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.label; }

class PipedPrompt : public ::testing::TestWithParam<PromptCase> {};

// Only a bare Esc answers quit; arrows and function keys, which also start with Esc, continue, and
// so do Enter and end of input.
TEST_P(PipedPrompt, OnlyEscQuits) {
  const auto& c = GetParam();
  ChildResult r = RunChild(Probe(), {"prompt"}, InputKind::kPipe, c.bytes);
  ASSERT_FALSE(r.timed_out);
  EXPECT_NE(r.out.find("continue ... " + c.answer + "\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Keys, PipedPrompt,
                         ::testing::Values(PromptCase{"Esc", "\033", "quit"},
                                           PromptCase{"ArrowKey", "\033[A", "continue"},
                                           PromptCase{"FunctionKey", "\033OP", "continue"},
                                           PromptCase{"Enter", "\n", "continue"},
                                           PromptCase{"EndOfInput", "", "continue"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The writer keeps the pipe open, so no end of input follows the Esc. The probe must give 27 after
// waiting rather than hold out for a sequence, and reading one key leaves no -1 in the line.
TEST(PipedKeys, LoneEscIsSeenWhileTheWriterKeepsThePipeOpen) {
  ChildResult r = RunChild(Probe(), {"keys", "1"}, InputKind::kPipeHeldOpen, "\033", {}, 10);
  ASSERT_FALSE(r.timed_out) << "a lone Esc on an open pipe was never delivered";
  EXPECT_EQ(KeysLine(r.out), "27");
}

// On a pipe, discard drops nothing: the Down key and the q both come through, followed by the end
// of input.
TEST(PipedKeys, DiscardKeepsPipedKeys) {
  ChildResult r = RunChild(Probe(), {"discard"}, InputKind::kPipe, "\033[Bq");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(KeysLine(r.out), "224 80 113 -1");
}

// The line ends at CR LF, and "rest" is not part of the line read.
TEST(PipedKeys, LineInputStopsAtLineEnd) {
  ChildResult r = RunChild(Probe(), {"line"}, InputKind::kPipe, "FILE1.DZT\r\nrest");
  ASSERT_FALSE(r.timed_out);
  EXPECT_NE(r.out.find("line: FILE1.DZT\n"), std::string::npos) << r.out;
}

// ------------------------------------------------ nothing hangs without input
struct EndCase {
  const char* label;
  InputKind kind;
  std::vector<std::string> args;
  // Each closed, null or empty input must give its end answer: -1 for keys, "continue" for the
  // prompt and "end" for a line.
  std::string expect;  // a text the output must contain
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.label; }

class EndOfInput : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfInput, AnswersAtOnce) {
  const auto& c = GetParam();
  ChildResult r = RunChild(Probe(), c.args, c.kind, "", {}, 10);
  // A timeout here means a read blocked on an input that can never deliver a byte.
  ASSERT_FALSE(r.timed_out) << "the program waited for a key that can never come";
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
}

// A closed descriptor 0, /dev/null and a pipe already at its end are each tried in keys, prompt
// and line mode. With a count of 3, every read after the end gives -1 again.
INSTANTIATE_TEST_SUITE_P(
    Inputs, EndOfInput,
    ::testing::Values(
        EndCase{"ClosedKeys", InputKind::kClosed, {"keys"}, "keys: -1\n"},
        EndCase{"ClosedPrompt", InputKind::kClosed, {"prompt"}, "continue\n"},
        EndCase{"ClosedLine", InputKind::kClosed, {"line"}, "end\n"},
        EndCase{"ClosedDiscard", InputKind::kClosed, {"discard"}, "keys: -1\n"},
        EndCase{"ClosedInstalled", InputKind::kClosed, {"--install", "keys"}, "keys: -1\n"},
        EndCase{"DevNullKeys", InputKind::kDevNull, {"keys"}, "keys: -1\n"},
        EndCase{"DevNullPrompt", InputKind::kDevNull, {"prompt"}, "continue\n"},
        EndCase{"DevNullLine", InputKind::kDevNull, {"line"}, "end\n"},
        EndCase{"EmptyPipeKeys", InputKind::kPipe, {"keys"}, "keys: -1\n"},
        EndCase{"EmptyPipePrompt", InputKind::kPipe, {"prompt"}, "continue\n"},
        EndCase{"EmptyPipeLine", InputKind::kPipe, {"line"}, "end\n"},
        EndCase{"KeysAfterTheEndStayEnded", InputKind::kDevNull, {"keys", "3"}, "keys: -1 -1 -1\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// With no byte waiting, the answer's value is not checked, only that it comes at once. With an "x"
// waiting on an open pipe, the answer must be 1.
TEST(EndOfInput, KeyAvailableAnswersWithoutWaiting) {
  for (InputKind kind : {InputKind::kClosed, InputKind::kDevNull, InputKind::kPipeHeldOpen}) {
    ChildResult r = RunChild(Probe(), {"available"}, kind, "", {}, 10);
    ASSERT_FALSE(r.timed_out);
    EXPECT_NE(r.out.find("available: "), std::string::npos) << r.out;
  }
  ChildResult r = RunChild(Probe(), {"available"}, InputKind::kPipeHeldOpen, "x", {}, 10);
  EXPECT_NE(r.out.find("available: 1"), std::string::npos) << r.out;
}

TEST(EndOfInput, FileOpenedWithInputClosedIsNeverReadAsKeys) {
  // With descriptor 0 closed the next file opened would become descriptor 0;
  // its Esc byte must not be read as a key press.
  TempDir t;
  WriteFileText(t.File("DATA.DZT"), "\033\033\033");
  // open-keys opens the named file and then reads keys, so only the end of input, -1, may appear.
  ChildResult r = RunChild(Probe(), {"open-keys", t.File("DATA.DZT")}, InputKind::kClosed, "", {}, 10);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(KeysLine(r.out), "-1");
}

// ------------------------------------------------ on a terminal
TEST(TerminalKeys, ArrowIsNotEscAndEscIsEsc) {
  // Every terminal test skips on machines without pseudo-terminals.
  if (!TerminalChild::Available()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  TerminalChild child;
  ASSERT_TRUE(child.Start(Probe(), {"keys", "3"}));
  // Typing waits until the probe has entered its single-key mode.
  ASSERT_TRUE(child.WaitForKeyMode());
  child.Type("\033[A");
  // A lone Esc is told from a sequence by the pause after it.
  usleep(300000);
  child.Type("\033");
  int status = -1;
  ASSERT_TRUE(child.WaitExit(status));
  EXPECT_EQ(status, 0);
  // The count of 3 refers to codes read, not keys: Up gives two codes (224 72) and Esc gives the
  // third.
  EXPECT_EQ(KeysLine(child.Text()), "224 72 27");
  // After the probe exits, the terminal is back in its line-by-line mode.
  EXPECT_TRUE(child.TerminalIsCooked());
  // Keys typed in single-key mode are not echoed.
  EXPECT_EQ(child.Text().find("^["), std::string::npos) << child.Text();
}

// Keys typed on a pseudo-terminal: decoded as from a pipe.
struct TypedCase {
  const char* label;
  std::vector<std::string> args;
  std::string typed;
  std::string codes;
};
void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.label; }

class TerminalTyping : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TerminalTyping, GivesDosCodes) {
  if (!TerminalChild::Available()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  const TypedCase& c = GetParam();
  TerminalChild child;
  ASSERT_TRUE(child.Start(Probe(), c.args));
  ASSERT_TRUE(child.WaitForKeyMode());
  // Keys are typed only after key mode has started, and the probe exits once it has read as many
  // codes as its count asks for.
  child.Type(c.typed);
  int status = -1;
  ASSERT_TRUE(child.WaitExit(status));
  EXPECT_EQ(KeysLine(child.Text()), c.codes);
}

// A terminal sends CR for Enter and DEL for Backspace, which give 13 and 8. In the second case,
// four keys yield five codes, since Ctrl-Left takes two.
INSTANTIATE_TEST_SUITE_P(
    TerminalKeys, TerminalTyping,
    ::testing::Values(TypedCase{"EnterAndBackspaceAsDos", {"keys", "2"}, "\r\x7f", "13 8"},
                      TypedCase{"ModifiersAndShiftEnterAsOnAPipe", {"shift-keys", "5"},
                                "\033[1;5D\033[13;2u\033[15~\r", "224/04 115/04 13/02 13/02 13"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TerminalKeys, TypedAheadKeysAreDroppedBeforeThePrompt) {
  if (!TerminalChild::Available()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  TerminalChild child;
  // "xy" is typed before the program starts and waits in the terminal.
  ASSERT_TRUE(child.Start(Probe(), {"discard", "1"}, {}, "xy"));
  ASSERT_TRUE(child.WaitForKeyMode());
  child.Type("z");
  int status = -1;
  ASSERT_TRUE(child.WaitExit(status));
  // Only z (122) is read; the typed-ahead "xy" was dropped before the read began.
  EXPECT_EQ(KeysLine(child.Text()), "122");
}

struct InterruptCase {
  const char* label;
  std::vector<std::string> args;
};
void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.label; }

class TerminalInterrupt : public ::testing::TestWithParam<InterruptCase> {};

// The run must stop with status 3 and no keys line, and the terminal must be back in its line
// mode.
TEST_P(TerminalInterrupt, CtrlCExitsWithStatus3AndRestoresTheTerminal) {
  if (!TerminalChild::Available()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  TerminalChild child;
  ASSERT_TRUE(child.Start(Probe(), GetParam().args));
  ASSERT_TRUE(child.WaitForKeyMode());
  ASSERT_FALSE(child.TerminalIsCooked());
  child.Type("\x03");  // Ctrl-C
  int status = -1;
  ASSERT_TRUE(child.WaitExit(status));
  EXPECT_EQ(status, 3);
  EXPECT_TRUE(child.TerminalIsCooked());
  EXPECT_EQ(child.Text().find("keys:"), std::string::npos) << "the read went on after Ctrl-C";
}

// Ctrl-C is tested both with handlers installed at start by --install and with handlers set up by
// the read itself.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalInterrupt,
                         ::testing::Values(InterruptCase{"HandlersInstalledByMain", {"--install", "keys"}},
                                           InterruptCase{"HandlersInstalledByTheRead", {"keys"}}),
                         [](const auto& info) { return std::string(info.param.label); });

// In prompt mode on a terminal, an arrow key continues, and the terminal is restored once the read
// is done.
TEST(TerminalKeys, TerminalIsRestoredAfterEachRead) {
  if (!TerminalChild::Available()) GTEST_SKIP() << "no pseudo-terminal on this machine";
  TerminalChild child;
  ASSERT_TRUE(child.Start(Probe(), {"prompt"}));
  ASSERT_TRUE(child.WaitForKeyMode());
  child.Type("\033[B");
  int status = -1;
  ASSERT_TRUE(child.WaitExit(status));
  EXPECT_EQ(status, 0);
  EXPECT_NE(child.Text().find("continue\n"), std::string::npos) << child.Text();
  EXPECT_TRUE(child.TerminalIsCooked());
}

}  // namespace
