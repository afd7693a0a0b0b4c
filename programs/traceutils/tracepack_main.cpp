/*
 * Installs the platform handlers, then returns TracepackMain's status as the exit code.
 */
#include "platform.h"
#include "tracepack.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  return TracepackMain(argc, argv);
}
