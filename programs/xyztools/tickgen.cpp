// TICKGEN: writes an MRK file of evenly stepped tick-mark values.
#include "platform.h"
#include "sidegen.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  return RunTickgen(argc, argv);
}
