// HEADEDIT: edits a SIR-10A header of a DZT file in place.
#include "headedit.h"
#include "platform.h"

int main(int argc, char** argv) {
  SetStoppedStatus(6);  // a run stopped by a signal: 3 is a header it will not edit
  InstallPlatformHandlers();
  return headedit::RunHeadedit(argc, argv);
}
