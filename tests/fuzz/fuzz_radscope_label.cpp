// RADSCOPE's label files: any bytes as a label file, executed on a small
// page array (every PLOTKIT command with any numbers and texts).
#include <cstdlib>

#include "fuzz_support.h"
#include "plotkit.h"
#include "radscope_axis.h"
#include "radscope_draw.h"

GPR_FUZZ_TARGET() {
  FuzzQuietStart();
  if (!OpenPageArray(64, 48, 255)) std::abort();
  const std::string path = FuzzWriteFile("label.lbl", data, size);
  if (DrawLabelFile(path.c_str()) != 0) std::abort();
  TerminateGraphicsARRAY(48);
}
