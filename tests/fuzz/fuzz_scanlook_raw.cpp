// SCANLOOK's whole run over a file no recogniser takes, which it reads
// through the raw-layout menu: the layout questions answered by the keys
// the input chooses, the summary, the fit of the scan range to memory, the
// headless screen and the viewer until the keys end.  The input is the file
// (at least 511 bytes are read as a raw layout), the marker line, then the
// keys.  The run takes place in the work folder, where the debug file is
// written.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "scanlook_info.h"

GPR_FUZZ_TARGET() {
  const FuzzParts parts = FuzzSplit(data, size);
  if (!parts.has_hd) return;
  setenv("GPR_HEADLESS", "1", 1);
  unsetenv("GPR_SCREENSHOT");
  // The scans that fit, and so the image, stay small.
  setenv("GPR_MEMORY_MB", "16", 1);
  const std::string path = FuzzWriteFile("layout.raw", parts.data);
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  std::filesystem::current_path(FuzzWorkDir(), ec);
  if (ec) return;
  char program[] = "scanlook";
  char* argv[] = {program, const_cast<char*>(path.c_str()), nullptr};
  FuzzWithKeys(parts.hd, [&] { RunScanlook(2, argv); });
  std::filesystem::current_path(here, ec);
}
