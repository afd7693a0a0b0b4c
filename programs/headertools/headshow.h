// HEADSHOW: prints the headers of a DZT, DT1+HD or SEG-Y file and, on
// request, the first two samples of every DZT scan or every trace header.
#pragma once

#include <cstdint>

#include "radarfile.h"

namespace headshow {

// The search for the first two samples of ordinary scans (the pair that
// repeats ten scans running) and of the first scan that differs from them
// afterwards (a marked scan), with the count of marked scans: exact mark
// values, or in a file that counts its scans non-zero second samples
// (DztBlockMarked).
struct PairSearch {
  int bytes = 1;  // sample width: 1, 2, or 4 for signed 32-bit
  DztMarkStyle style = DztMarkStyle::kSuite;  // the file's (ReadGprMarkConvention)
  uint32_t prev1 = 0, prev2 = 0;
  int same_count = 0;
  bool normal_found = false, marker_found = false;
  uint32_t normal1 = 0, normal2 = 0, marker1 = 0, marker2 = 0;
  int marks = 0;

  void Feed(uint32_t s1, uint32_t s2);
};

// The whole program; returns the exit status.
int RunHeadshow(int argc, char** argv);

}  // namespace headshow
