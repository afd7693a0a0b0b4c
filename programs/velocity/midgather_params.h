// MIDGATHER: stacked CMP section from common-offset lines.
#pragma once

#include "cmd_files.h"
#include "cmd_frame.h"
#include "velocity_nmo.h"

extern const CmdProgram kMidgatherProgram;

int MidgGetParameters(int argc, char** argv, MidgInfo* InfoPtr);
extern const char* const MidgGetParametersMsg[19];
int MidgGetCmdFileArgs(MidgInfo* InfoPtr);
// The keywords of its command files, in the order of its table.
std::vector<std::string> MidgatherKeywordNames();
// The kinds of their values, in the same order.
std::vector<CmdValueKind> MidgatherKeywordKinds();
void MidgPrintUsage();
void MidgDisplayParameters(const MidgInfo* InfoPtr);
// Storage the run needs, in whole MB as the advice counts it.
uint64_t MidgNeedMb(const MidgInfo& in);

// The checks of MidgGetDataAsGrid16u made of every input before the
// storage is taken: its status (2 with the file's message shown and logged).
int MidgCheckData(MidgInfo* InfoPtr);
int MidgAllocGrids(MidgInfo* InfoPtr);
extern const char* const MidgAllocGridsMsg[5];
int MidgGetDataAsGrid16u(MidgInfo* InfoPtr);
extern const char* const MidgGetDataAsGrid16uMsg[4];
int MidgSortData(MidgInfo* InfoPtr);
extern const char* const MidgSortDataMsg[2];
int MidgSaveGprData(MidgInfo* InfoPtr);
extern const char* const MidgSaveGprDataMsg[3];
int MidgSaveDztData(MidgInfo* InfoPtr);
extern const char* const MidgSaveDztDataMsg[6];
int MidgSaveInfo(MidgInfo* InfoPtr);
extern const char* const MidgSaveInfoMsg[3];
std::string MidgInfoText(const MidgInfo& in);
// True when the stacked section or the report would overwrite one of
// `inputs` (the data files, the command file, the log), whatever the letter
// case.  Each name is resolved once and every folder listed once for all of
// them, so a list of thousands of names is checked in proportion to its
// length; `keys_of` is where the names' keys come from.
bool MidgOutputsClash(const std::vector<std::string>& inputs, const std::string& dzt_out,
                      const std::string& inf_out, CmdFileKeysFn keys_of = SameFileKeysOf);
// Frees the stacked section, the gathers and the inputs that are held.
void MidgRelease(MidgInfo* InfoPtr);
