// RADSCOPE's label files: any bytes as a label file, checked for numbers
// that are none (a refused word is named on a line of the file), then
// executed on a small page array (every PLOTKIT command with any numbers
// and texts).
#include <cstdlib>

#include "fuzz_support.h"
#include "plotkit.h"
#include "radscope_axis.h"
#include "radscope_draw.h"

GPR_FUZZ_TARGET() {
  FuzzQuietStart();
  if (!OpenPageArray(64, 48, 255)) std::abort();
  const std::string path = FuzzWriteFile("label.lbl", data, size);
  SideFileFault fault;
  if (!CheckLabelFile(path.c_str(), &fault) && fault.line < 1) std::abort();
  if (DrawLabelFile(path.c_str()) != 0) std::abort();
  TerminateGraphicsARRAY(48);
}
