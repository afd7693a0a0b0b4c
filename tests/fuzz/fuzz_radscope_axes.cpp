// RADSCOPE's page decorations from a command file whose axis, tick and
// marker settings the input chooses (after a line that names a small DZT
// line with tick marks, which an override file names again): the parameters,
// the 8-bit image, the page array with the image and its tick-mark bars
// (DrawViewportOnPage), then the frame, the four axes with their ticks and
// annotations and the title drawn into the array and saved as PCX
// (FinishPage).  The page is always the PCX page "page.pcx" in the work
// folder; no EPS file is written.
#include <cstdlib>
#include <vector>

#include "cmd_frame.h"
#include "fixtures.h"
#include "fuzz_support.h"
#include "le.h"
#include "radscope_info.h"
#include "radscope_page.h"
#include "testsupport.h"

namespace {

// A 40-trace DZT line with tick marks on scans 3, 17 and 30, and the
// override file that points at it.
const std::string& DataLine() {
  static const std::string line = [] {
    DztFixture shape;
    shape.traces = 40;
    shape.samples = 32;
    std::vector<uint8_t> bytes = MakeDztFile(shape);
    const size_t scan_bytes = size_t(shape.samples) * 2;
    for (size_t scan : {3, 17, 30}) PutLeU16(&bytes[1024 + scan * scan_bytes + 2], 0xE800);
    WriteFileBytes(FuzzWorkDir() + "/marked.dzt", bytes);
    return "data_infilename = \"" + FuzzWorkDir() + "/marked.dzt\"\n";
  }();
  return line;
}

// The headless screen's 640 x 480 mode, probed once.
struct ProbedMode {
  int mode = 0;
  double page_width = 133;
};
const ProbedMode& Probed() {
  static const ProbedMode probed = [] {
    ProbedMode p;
    p.mode = ProbeVideoMode(257, &p.page_width);
    return p;
  }();
  return probed;
}

}  // namespace

GPR_FUZZ_TARGET() {
  setenv("GPR_HEADLESS", "1", 1);
  unsetenv("GPR_SCREENSHOT");
  // The command file names the line first (the file must name its data);
  // the override file names it again after whatever the input says.
  std::string path = FuzzWriteFile(
      "axes.cmd", DataLine() + std::string(reinterpret_cast<const char*>(data), size));
  std::string over = FuzzWriteFile("marked.cmd", DataLine());
  char program[] = "radscope";
  char* argv[] = {program, path.data(), over.data(), nullptr};
  const ProbedMode& probed = Probed();
  ResetRadscopeRun();
  RadscopeRunState().video_probed = true;
  RadscopeRunState().probed_mode = probed.mode;
  RadscopeRunState().page_width = probed.page_width;
  FrameSetDebug(0);
  FrameSetBatch(1);
  InfoStruct info;
  const int status = GetParameters(3, argv, &info);
  FrameSetDebug(0);
  FrameSetBatch(1);
  if (status != 0 || GetDataAsImage8(&info) != 0) {
    DeallocInfoStruct(&info);
    return;
  }
  info.save_eps = 0;
  info.eps_outfilename.clear();
  info.save_pcx = 1;
  info.pcx_outfilename = FuzzWorkDir() + "/page.pcx";
  PageRunState page;
  InfoStruct* records[1] = {&info};
  if (DrawViewportOnPage(page, &info, info, true) == 0) FinishPage(page, 1, records);
  DeallocInfoStruct(&info);
}
