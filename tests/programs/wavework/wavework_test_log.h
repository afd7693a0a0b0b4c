// WAVEWORK's log, sent to a file of the test's own while a test runs.
#pragma once

#include <string>

#include "testsupport.h"
#include "wavework_params.h"

struct LogCapture {
  TempDir dir;
  std::string path = dir.File("wavework_s.log");
  LogCapture() { wavework_frame.log.Open(path, "w"); }
  ~LogCapture() { wavework_frame.log.Close(); }
  std::string Text() {
    wavework_frame.log.Flush();
    return ReadFileText(path);
  }
};
