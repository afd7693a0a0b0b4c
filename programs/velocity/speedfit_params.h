// SPEEDFIT: velocity spectrum of one common-midpoint gather.
#pragma once

#include "cmd_frame.h"
#include "cmd_reader.h"
#include "velocity_nmo.h"

extern const CmdProgram kSpeedfitProgram;

int SpfitGetParameters(int argc, char** argv, SpfitInfo* InfoPtr);
extern const char* const SpfitGetParametersMsg[17];
int SpfitGetCmdFileArgs(SpfitInfo* InfoPtr);
// The keywords of its command files, in the order of its table.
std::vector<std::string> SpeedfitKeywordNames();
// The kinds of their values, in the same order.
std::vector<CmdValueKind> SpeedfitKeywordKinds();
void SpfitPrintUsage();
void SpfitDisplayParameters(const SpfitInfo* InfoPtr);
// Grid bytes of the run: traces x samples x 2 x (vel_num + 2).
uint64_t SpfitGridBytes(const SpfitInfo& in);

// Command 0 allocates the grid and reads the gather, command 1 frees it.
int GetDataAsGrid16u(int command, SpfitInfo* InfoPtr);
extern const char* const GetDataAsGrid16uMsg[6];
int SpfitSaveGprData(SpfitInfo* InfoPtr);
extern const char* const SpfitSaveGprDataMsg[3];
int SpfitSaveDztData(SpfitInfo* InfoPtr);
extern const char* const SpfitSaveDztDataMsg[6];
int SpfitSaveInfo(SpfitInfo* InfoPtr);
extern const char* const SpfitSaveInfoMsg[3];
// The report's text.
std::string SpfitInfoText(const SpfitInfo& in);
