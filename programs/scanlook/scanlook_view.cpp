// SCANLOOK's viewer: the key loop over the data on the screen.
#include "plotkit.h"
#include "scanlook_info.h"

int RunScanlookView(ScanlookInfo& info, ScanImage& image) {
  DrawScanData(info, image);
  for (;;) {
    const int key = ReadKey();
    if (key == KEY_END_OF_INPUT || key == KEY_ESC) return kScanlookExitOk;
    if (key == 0 || key == 0xE0) ReadKey();  // the second code of an extended key
  }
}
