// Small positioned profiles for the DEPTHCUT tests: a 16-bit DZT file of
// chosen samples with its MRK and XYZ files, a command file, and a volume
// record of a chosen geometry.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "depthcut.h"
#include "fixtures.h"
#include "testsupport.h"

// A tick: its trace number and position.
struct DcTick {
  int trace;
  double x, y, z;
};

// Writes <stem>.DZT (16-bit unsigned samples as given, one trace per
// vector, time window `range_ns`) with <stem>.MRK and <stem>.XYZ.
inline void WriteDcProfile(const TempDir& dir, const std::string& stem,
                           const std::vector<std::vector<uint16_t>>& traces, float range_ns,
                           const std::vector<DcTick>& ticks) {
  DztFixture shape;
  shape.bits = 16;
  shape.samples = int(traces.at(0).size());
  shape.traces = int(traces.size());
  shape.range_ns = range_ns;
  const DztHdr h = MakeDztHeader(shape, 0);
  std::vector<uint8_t> file(h.bytes.begin(), h.bytes.begin() + shape.header_bytes);
  for (const auto& t : traces)
    for (uint16_t v : t) {
      file.push_back(uint8_t(v & 0xFF));
      file.push_back(uint8_t(v >> 8));
    }
  WriteFileBytes(dir.File(stem + ".DZT"), file);
  std::string mrk = std::to_string(ticks.size()) + "\n", xyz = mrk;
  for (const DcTick& t : ticks) {
    mrk += std::to_string(t.trace) + "\n";
    char line[120];
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", t.x, t.y, t.z);
    xyz += line;
  }
  WriteFileText(dir.File(stem + ".MRK"), mrk);
  WriteFileText(dir.File(stem + ".XYZ"), xyz);
}

// `count` traces of `samples` samples, every sample `value`.
inline std::vector<std::vector<uint16_t>> DcFlatTraces(int count, int samples, uint16_t value) {
  return std::vector<std::vector<uint16_t>>(size_t(count), std::vector<uint16_t>(size_t(samples), value));
}

// A volume record with axes set up (as GetParameters leaves them) and empty
// cells allocated.
inline SliceInfo DcVolume(std::array<double, 3> x, std::array<double, 3> y, std::array<double, 3> z,
                          int direction = kSliceZ) {
  SliceInfo in;
  in.slice_direction = direction;
  SliceAxis* axes[3] = {&in.x, &in.y, &in.z};
  const std::array<double, 3>* given[3] = {&x, &y, &z};
  for (int a = 0; a < 3; ++a) {
    axes[a]->first = (*given[a])[0];
    axes[a]->last = (*given[a])[1];
    axes[a]->count = (*given[a])[2];
    EXPECT_EQ(SetSliceAxis(*axes[a], a == direction), 0) << "axis " << a;
  }
  const size_t total = size_t(in.x.n) * size_t(in.y.n) * size_t(in.z.n);
  in.volume.assign(total, 0);
  in.cells.assign(total, SliceCell{});
  in.mid_level = kMidLevel;
  return in;
}
