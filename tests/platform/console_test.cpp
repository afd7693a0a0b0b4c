// Console helpers: message lookup, colours and progress away from a terminal.
#include <gtest/gtest.h>

#include <string>

#include "platform.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Three entries, so only statuses 0, 1 and 2 have a text.
const char* const kTable[3] = {"zero", "one", "two"};

TEST(MsgTextTest, StatusesOutsideTheTableGiveAnEmptyText) {
  struct Case { int status; const char* text; };
  // One past the end, a negative status and a very large status each give an empty string rather
  // than reading outside the table.
  for (Case c : {Case{0, "zero"}, Case{2, "two"}, Case{3, ""}, Case{-1, ""}, Case{1 << 30, ""}})
    EXPECT_STREQ(MsgText(kTable, c.status), c.text) << c.status;
}

// The tests' standard output is captured into a file: not a terminal.
TEST(ConsoleTest, AwayFromATerminalProgressIsAPlainLineAndColoursAreNotSent) {
  CaptureStdout();
  size_t width = ShowProgress("Reading ...");
  EraseProgress(width);
  ConsoleColour(kColourGreen);
  ConsoleResetColour();
  PrintErrorText("It failed.");
  // The colour calls write nothing. The progress text and the error text each end their own line,
  // with one empty line between them.
  EXPECT_EQ(GetCapturedStdout(), "Reading ...\n\nIt failed.\n");
  // The width returned is the length of the text shown, 11 characters.
  EXPECT_EQ(width, 11u);
}

TEST(ConsoleTest, UsageBoxFramesTheLines) {
  CaptureStdout();
  PrintUsageBox({UsageRule(), "  Usage: X", UsageVersionLine("1.2", "May 2, 2001", "15:20:01"), UsageRule()});
  // Each rule is 79 '#' characters, and the box starts with an empty line.
  const std::string rule(79, '#');
  EXPECT_EQ(GetCapturedStdout(),
            "\n" + rule + "\n  Usage: X\n  Version 1.2 - Last Revision Date: May 2, 2001 at 15:20:01\n" + rule + "\n");
}

}  // namespace
