// The MRK tick-mark list reader, with the refusal of a word it names.
#include <cstdlib>

#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.mrk", data, size);
  int count = 0;
  std::vector<int> marks;
  SideFileFault fault;
  // A refused word is named: a line after the count's and the word itself.
  if (GetMrkData(path.c_str(), &count, &marks, &fault) == 6 && (fault.line < 2 || fault.word.empty()))
    std::abort();
}
