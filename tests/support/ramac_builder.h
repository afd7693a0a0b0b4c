// Builder of small RAMAC recordings for tests: the .rd3 samples (16-bit
// little-endian, no headers) and the .rad text header with CR LF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RamacFixture {
  int samples = 64;               // SAMPLES
  int traces = 12;                // scans written to the .rd3
  int last_trace = -1;            // LAST TRACE; -1: the traces written
  std::string antennas = "250 MHz shielded";  // ANTENNAS
  double time_window = 120.0;     // TIMEWINDOW
  double distance_interval = 0.05;
  double time_interval = 0.1;
  int distance_flag = 1;
  int time_flag = 0;
  std::string comment;            // COMMENT value (omitted when empty)
  // Lines written instead of the usual header when not empty.
  std::vector<std::string> rad_lines;
};

// Sample value k of trace t as the builder writes it.
int16_t RamacSample(int trace, int k);
std::vector<uint8_t> MakeRd3File(const RamacFixture& shape);
// The .rad text, CR LF line ends.
std::string MakeRadText(const RamacFixture& shape);
// Writes `rd3_path` and the .rad beside it (the name cut at the first '.'
// of its last component, `rad_ext` appended).
void WriteRamacFiles(const std::string& rd3_path, const RamacFixture& shape, const std::string& rad_ext = ".rad");
