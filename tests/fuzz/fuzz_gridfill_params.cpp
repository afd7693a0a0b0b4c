// GRIDFILL's command file through its parameter stage (the input points
// read by GetXyzData or GetXyzpData, the output positions and their tables)
// and the interpolation.  The part before the HD marker is the command
// file; the part after it, when there is one, is the points file "in.xyz"
// (else a small valid four-column file lies there).
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "fuzz_support.h"
#include "gridfill.h"

GPR_FUZZ_TARGET() {
  const FuzzParts parts = FuzzSplit(data, size);
  FuzzWriteFile("in.xyz", parts.has_hd ? parts.hd : std::string_view("4\n0 0 10 1\n30 40 10 2\n30 40 22 3\n60 80 22 4\n"));
  const std::string cmd = FuzzWriteFile("job.cmd", parts.data);
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  std::filesystem::current_path(FuzzWorkDir(), ec);
  if (ec) return;
  // The tables the input's counts size must pass the memory check of a
  // small machine, so one input cannot spend the run filling gigabytes.
  setenv("GPR_MEMORY_MB", "64", 1);
  GridfillParams params;
  char* argv[] = {const_cast<char*>("gridfill"), const_cast<char*>(cmd.c_str())};
  // The interpolation only, of the first points at most (the points are
  // made as they are written, so a huge count would only take time); the
  // output file is not written.
  int64_t made = 0;
  if (GetParameters(2, argv, &params) == 0)
    GridFill(&params, [&made](std::span<const std::array<double, 3>> points) {
      made += int64_t(points.size());
      return made < 100000;
    });
  DeallocParams(&params);
  std::filesystem::current_path(here, ec);
}
