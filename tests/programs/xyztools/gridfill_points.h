// What GRIDFILL makes, collected whole for tests: the output positions of a
// record and every point GridFill hands on.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "gridfill.h"

inline std::vector<double> GridfillPositions(const GridfillParams& p) {
  std::vector<double> positions;
  for (int i = 0; i < p.num_out; ++i) positions.push_back(GridfillPosition(p, i));
  return positions;
}

// GridFill's status, with the points it made in `points`.
inline int GridFillAll(GridfillParams& p, std::vector<std::array<double, 3>>& points) {
  points.clear();
  return GridFill(&p, [&points](std::span<const std::array<double, 3>> block) {
    points.insert(points.end(), block.begin(), block.end());
    return true;
  });
}
