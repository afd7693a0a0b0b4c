#include "platform.h"
#include "thinout.h"

int main(int argc, char** argv) {
  SetStoppedStatus(7);  // a run stopped by a signal: 3 is a header that cannot be read
  InstallPlatformHandlers();
  return ThinoutMain(argc, argv);
}
