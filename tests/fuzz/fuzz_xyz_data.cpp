// The XYZ coordinate list reader.
#include "fuzz_support.h"
#include "radarfile.h"

GPR_FUZZ_TARGET() {
  const std::string path = FuzzWriteFile("in.xyz", data, size);
  int count = 0;
  std::vector<std::array<double, 3>> points;
  GetXyzData(path.c_str(), &count, &points);
}
