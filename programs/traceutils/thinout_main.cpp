#include "platform.h"
#include "thinout.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  return ThinoutMain(argc, argv);
}
