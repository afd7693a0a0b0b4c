// The MRK tick-mark list reader.
#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.mrk", data, size);
  int count = 0;
  std::vector<int> marks;
  GetMrkData(path.c_str(), &count, &marks);
}
