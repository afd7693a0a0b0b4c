// The XYZ coordinate list reader, with the refusal of a word it names.
#include <cstdlib>

#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.xyz", data, size);
  int count = 0;
  std::vector<std::array<double, 3>> points;
  SideFileFault fault;
  // A refused word is named: a line after the count's and the word itself.
  if (GetXyzData(path.c_str(), &count, &points, &fault) == 6 && (fault.line < 2 || fault.word.empty()))
    std::abort();
}
