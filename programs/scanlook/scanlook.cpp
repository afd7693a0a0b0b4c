// SCANLOOK: shows one radar file on the screen as an image, one pixel per
// scan and display row.
#include "scanlook_info.h"

int main(int argc, char** argv) {
  SetStoppedStatus(4);  // a run stopped by a signal: 3 is an unknown format
  InstallPlatformHandlers();
  return RunScanlook(argc, argv);
}
