// MARKFIND: lists the tick marks of a DZT file and saves them as an MRK file.
#include "markfind.h"
#include "platform.h"

int main(int argc, char** argv) {
  SetStoppedStatus(6);  // a run stopped by a signal: 3 is too little memory
  InstallPlatformHandlers();
  return markfind::RunMarkfind(argc, argv);
}
