// RADSCOPE's driver.
#include "radscope_run.h"

#include "radscope_info.h"

int RadscopeMain(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    PrintUsageMsg();
    return 1;
  }
  return 1;
}
