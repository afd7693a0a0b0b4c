// Seed inputs of the fuzz targets, made by code from the test fixture
// builders and the survey generator (no binary file is checked in).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct FuzzSeed {
  std::string name;   // file name in a corpus folder
  std::string bytes;  // the input as the target takes it
};

// The seeds of a target by its name ("dzt_header", "ss_hd", ...); empty
// for an unknown name.
std::vector<FuzzSeed> FuzzSeedsFor(std::string_view target);
// The seeds of the targets that run a whole program path (FuzzSeedsFor
// includes them).
std::vector<FuzzSeed> FuzzPathSeedsFor(std::string_view target);
