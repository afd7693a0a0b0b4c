// GRIDFILL's command file through its parameter stage (the input points
// read by GetXyzData or GetXyzpData, the output positions and their tables)
// and the interpolation.  The part before the HD marker is the command
// file; the part after it, when there is one, is the points file "in.xyz"
// (else a small valid four-column file lies there).
#include <cstdlib>
#include <filesystem>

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
  // The tables a chosen output count sizes must pass the memory check of a
  // small machine, so one input cannot spend the run filling gigabytes.
  setenv("GPR_MEMORY_MB", "64", 1);
  GridfillParams params;
  char* argv[] = {const_cast<char*>("gridfill"), const_cast<char*>(cmd.c_str())};
  // The interpolation only; the output file is not written.
  if (GetParameters(2, argv, &params) == 0) GridFill(&params);
  DeallocParams(&params);
  std::filesystem::current_path(here, ec);
}
