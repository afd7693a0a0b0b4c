// HEADEDIT: edits a SIR-10A header of a DZT file in place.
#include "headedit.h"
#include "platform.h"

int main(int argc, char** argv) {
  InstallPlatformHandlers();
  return headedit::RunHeadedit(argc, argv);
}
