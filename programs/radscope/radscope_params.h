// RADSCOPE's program description and the command-file reading helpers that
// the set-up and its tests share.
#pragma once

#include "cmd_frame.h"
#include "cmd_reader.h"
#include "radscope_info.h"

extern const CmdProgram kRadscopeProgram;

// The keyword table of RADSCOPE's command files (189 keywords).
size_t RadscopeKeywordCount();

// The names of RADSCOPE's command-file keywords, in the order of its table.
std::vector<std::string> RadscopeKeywordNames();
// The kinds of their values, in the same order.
std::vector<CmdValueKind> RadscopeKeywordKinds();
