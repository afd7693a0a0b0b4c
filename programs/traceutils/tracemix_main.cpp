#include "platform.h"
#include "tracemix.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  return TracemixMain(argc, argv);
}
