// Gathers and command files for the velocity programs' run tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "testsupport.h"

// A one-channel 16-bit DZT of `traces` x `samples` whose sample s of trace k
// is value(k, s) (samples 0 and 1 are the marker words of the file).
inline std::vector<uint8_t> MakeGatherFile(int traces, int samples, float range_ns,
                                           const std::function<uint16_t(int, int)>& value) {
  DztFixture layout;
  layout.traces = traces;
  layout.samples = samples;
  layout.range_ns = range_ns;
  std::vector<uint8_t> bytes = MakeDztFile(layout);
  for (int k = 0; k < traces; ++k)
    for (int s = 2; s < samples; ++s) {
      uint16_t v = value(k, s);
      size_t at = 1024 + (size_t(k) * size_t(samples) + size_t(s)) * 2;
      bytes[at] = uint8_t(v & 0xFF);
      bytes[at + 1] = uint8_t(v >> 8);
    }
  return bytes;
}

// A spike of amplitude 8000 at sample 20 + k, on a small ripple.
inline uint16_t SlopedSpike(int k, int s) { return uint16_t(s == 20 + k ? 40768 : 32768 + (s % 7) * 10); }

// The 16-bit samples of a file after its first 1024 bytes.
inline std::vector<uint16_t> DztSamples(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::vector<uint16_t> out;
  for (size_t at = 1024; at + 1 < bytes.size(); at += 2) out.push_back(uint16_t(bytes[at] | (bytes[at + 1] << 8)));
  return out;
}

inline bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A DZT file of the given description (4 traces of 64 16-bit samples, a
// 48 ns window unless changed), as the velocity programs' input.
inline void WriteVelocityDzt(const std::string& path, const std::function<void(DztFixture&)>& edit = nullptr) {
  DztFixture d;
  if (edit) edit(d);
  WriteFileBytes(path, MakeDztFile(d));
}
