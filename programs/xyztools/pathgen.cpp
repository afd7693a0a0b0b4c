// PATHGEN: writes an XYZ file of evenly spaced stations along a line.
#include "platform.h"
#include "sidegen.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  return RunPathgen(argc, argv);
}
