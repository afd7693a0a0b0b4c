// The parameter stage of each keyword program, as its main runs it on the
// command file `cmd` in the current folder: the command-line and command-file
// reading, the checks and the files they open, then the summary when the
// parameters were accepted.  One function per program, each in its own
// source file compiled with that program's core (see CMakeLists.txt).
#pragma once

#include <string>

#include "cmd_frame.h"

void KeywordStageWavework(const std::string& cmd);
void KeywordStageFormswap(const std::string& cmd);
void KeywordStageGridfill(const std::string& cmd);
void KeywordStageTracewarp(const std::string& cmd);
void KeywordStageSpeedfit(const std::string& cmd);
void KeywordStageMidgather(const std::string& cmd);
void KeywordStageDepthcut(const std::string& cmd);
void KeywordStageRadscope(const std::string& cmd);

// Debug output off and batch mode on again: a command file may have
// changed both.
inline void KeywordQuiet() {
  FrameSetDebug(0);
  FrameSetBatch(1);
}

// The argument vector of a program run with one command file.
struct KeywordArgs {
  std::string program, cmd;
  char* argv[3];
  KeywordArgs(const char* name, const std::string& file) : program(name), cmd(file) {
    argv[0] = program.data();
    argv[1] = cmd.data();
    argv[2] = nullptr;
  }
};
