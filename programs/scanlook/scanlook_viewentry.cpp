// The viewer's entry from the driver: the key loop with the program's reader.
#include "scanlook_view.h"

int RunScanlookView(ScanlookInfo& info, ScanImage& image) { return RunScanlookKeys(info, image, ReadScanImage); }
