// HEADSHOW: prints the headers of a radar file.
#include "headshow.h"
#include "platform.h"

int main(int argc, char** argv) {
  SetStoppedStatus(7);  // a run stopped by a signal: 3 is a storage format it does not show
  InstallPlatformHandlers();
  return headshow::RunHeadshow(argc, argv);
}
