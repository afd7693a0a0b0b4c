/*
 * Sets up the platform handlers and then runs FLIPLINE, returning its status.
 */
#include "flipline.h"
#include "platform.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  return FliplineMain(argc, argv);
}
