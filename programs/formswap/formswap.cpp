// FORMSWAP: converts radar files between storage formats under a command file.
#include <cstdio>

#include "cmd_frame.h"
#include "formswap_params.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  CmdFrame& f = formswap_frame;
  FrameStart(f, kFormswapProgram);

  FormswapParams params;
  FrameProgress(f, "Getting user parameters ...");
  int status = GetParameters(argc, argv, &params);
  FrameEraseProgress(f);
  if (status > 0) {
    std::printf("\n%s\n", GetParametersMsg[status]);
    return kFrameExitParameters;
  }

  DisplayParameters(&params);
  if (FrameEscPrompt(f)) return kFrameExitUser;

  for (int i = 0; i < params.num_input_files; ++i) {
    FormswapFileNames names = DeriveFileNames(params, i);
    std::printf("\nFORMSWAP: conversion of %s is not available yet.\n", names.dat_infilename.c_str());
    return 2;
  }
  FrameColour(f, kColourGreen);
  std::printf("FORMSWAP finished.  GPR data saved to disk.\n");
  FrameColour(f, kColourWhite);
  return kFrameExitOk;
}
