#include "platform.h"
#include "tracemix.h"

int main(int argc, char** argv) {
  SetStoppedStatus(10);  // a run stopped by a signal: 3 is inputs of different storage formats
  InstallPlatformHandlers();
  return TracemixMain(argc, argv);
}
