// Helpers shared by WAVEWORK's tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "testsupport.h"
#include "wavework_params.h"

// WAVEWORK's log, sent to a file of the test's own while a test runs.
struct LogCapture {
  TempDir dir;
  std::string path = dir.File("wavework_s.log");
  LogCapture() { ProgramFrame().log.Open(path, "w"); }
  ~LogCapture() { ProgramFrame().log.Close(); }
  std::string Text() {
    ProgramFrame().log.Flush();
    return ReadFileText(path);
  }
};

// Appends one step to the record's processing queue.
inline void Queue(WaveworkInfo& in, int type, double param, std::vector<double> array = {}) {
  in.proc_type.push_back(type);
  in.proc_param.push_back(param);
  in.proc_array.push_back(std::move(array));
  in.num_proc = int(in.proc_type.size());
}
