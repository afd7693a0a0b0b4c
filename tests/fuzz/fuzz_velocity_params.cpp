// SPEEDFIT's and MIDGATHER's command files (the input chooses which: the
// first byte) through their parameter stage and the loading of their DZT
// gathers, on small valid DZT files beside the command file; the part after
// the HD marker, when there is one, replaces the first DZT file.
#include <filesystem>
#include <vector>

#include "fixtures.h"
#include "fuzz_support.h"
#include "fuzz_settings.h"
#include "midgather_params.h"
#include "platform.h"
#include "speedfit_params.h"

namespace {

void WriteGathers(const FuzzParts& parts) {
  static const std::vector<uint8_t> gather = [] {
    DztFixture d;
    d.traces = 6;
    d.samples = 64;
    return MakeDztFile(d);
  }();
  for (const char* name : {"cmp.dzt", "off1.dzt", "off2.dzt"})
    FuzzWriteFile(name, gather.data(), gather.size());
  if (parts.has_hd) FuzzWriteFile("cmp.dzt", parts.hd);
}

void RunSpeedfit(const std::string& cmd) {
  SpfitInfo info;
  char* argv[] = {const_cast<char*>("speedfit"), const_cast<char*>(cmd.c_str())};
  if (!FuzzSettingsTaken(SpfitGetParameters(2, argv, &info))) return;
  // Only gathers the memory check lets through are loaded.
  if (GetDataAsGrid16u(0, &info) == 0) {
    if (SpfitPerformNMO(&info) == 0) SpfitCalcVelSpectrum(0, &info);
    GetDataAsGrid16u(1, &info);
    if (info.spectrum_allocated) SpfitCalcVelSpectrum(1, &info);
  }
}

void RunMidgather(const std::string& cmd) {
  MidgInfo info;
  char* argv[] = {const_cast<char*>("midgather"), const_cast<char*>(cmd.c_str())};
  if (!FuzzSettingsTaken(MidgGetParameters(2, argv, &info))) return;
  if (MidgAllocGrids(&info) == 0 && MidgGetDataAsGrid16u(&info) == 0 && MidgSortData(&info) == 0)
    MidgPerformNMO(&info);
  MidgRelease(&info);
}

}  // namespace

GPR_FUZZ_TARGET() {
  if (size < 1) return;
  const bool speedfit = (data[0] & 1) == 0;
  const FuzzParts parts = FuzzSplit(data + 1, size - 1);
  WriteGathers(parts);
  // Names in the command file are relative to the work folder.
  const std::string cmd = FuzzWriteFile("job.cmd", parts.data);
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  std::filesystem::current_path(FuzzWorkDir(), ec);
  if (ec) return;
  if (speedfit)
    RunSpeedfit(cmd);
  else
    RunMidgather(cmd);
  std::filesystem::current_path(here, ec);
}
