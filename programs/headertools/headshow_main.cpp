// HEADSHOW: prints the headers of a radar file.
#include "headshow.h"
#include "platform.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  return headshow::RunHeadshow(argc, argv);
}
