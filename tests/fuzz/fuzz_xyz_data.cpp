// The XYZ coordinate list reader, with the refusal of a word it names.
#include <cstdlib>

#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.xyz", data, size);
  int count = 0;
  std::vector<std::array<double, 3>> points;
  SideFileFault fault;
  // A refused word is named: the count's word on line 1, or a point's line
  // after it with the word (or the line short of numbers) itself.
  if (GetXyzData(path.c_str(), &count, &points, &fault) == 6 &&
      (fault.word.empty() || (fault.what == SideFileFault::kCount ? fault.line != 1 : fault.line < 2)))
    std::abort();
}
