// SCANLOOK: shows one radar file on the screen as an image, one pixel per
// scan and display row.
#include "scanlook_info.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  return RunScanlook(argc, argv);
}
