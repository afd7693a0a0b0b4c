// Helpers shared by WAVEWORK's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "radarfile.h"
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

// One stored element as a number, and a number stored (little-endian).
inline double ReadElem(const uint8_t* p, int type) {
  switch (type) {
    case 1: return int8_t(p[0]);
    case -1: return p[0];
    case 2: return GetLeI16(p);
    case -2:
    case -5: return GetLeU16(p);
    case 3: return GetLeI32(p);
    case -3:
    case -6: return GetLeU32(p);
    case 4: return GetLeF32(p);
  }
  ADD_FAILURE() << "type " << type;
  return 0;
}

inline void WriteElem(uint8_t* p, int type, double v) {
  switch (type) {
    case 1:
    case -1: p[0] = uint8_t(int64_t(v)); return;
    case 2:
    case -2:
    case -5: PutLeU16(p, uint16_t(int64_t(v))); return;
    case 3:
    case -3:
    case -6: PutLeU32(p, uint32_t(int64_t(v))); return;
    case 4: PutLeF32(p, float(v)); return;
  }
  ADD_FAILURE() << "type " << type;
}

// A record holding a grid of `type` filled by value(col, row) (stored values).
inline WaveworkInfo GridInfo(int type, int cols, int rows, int header_samps, int first_proc_samp,
                      const std::function<double(int, int)>& value) {
  WaveworkInfo in;
  InitParameters(&in);
  in.datatype = type;
  in.num_cols = cols;
  in.num_rows = rows;
  in.header_samps = header_samps;
  in.first_proc_samp = first_proc_samp;
  in.total_samps = rows - header_samps;
  in.total_traces = cols;
  in.first_trace = 0;
  in.last_trace = cols - 1;
  in.ns_per_samp = 0.5;
  const int eb = DataElementBytes(type);
  in.grid.assign(size_t(cols) * size_t(rows) * size_t(eb), 0);
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) WriteElem(in.grid.data() + (size_t(c) * rows + r) * eb, type, value(c, r));
  in.grid_allocated = 1;
  return in;
}

inline double Stored(WaveworkInfo& in, int col, int row) {
  GprGridView v = in.GridView();
  return ReadElem(v.Col(col) + size_t(row) * v.elem_bytes, in.datatype);
}

