#pragma once

#include <cmath>

namespace tundrel {

// What bounds every sum of some values and of their products with x and y, in any order:
// while these three stay finite, so does every centroid's sum over any of the values. The
// readers check a time step's values with it before the analysis adds them up.
struct SumBound {
  double sums[3] = {0, 0, 0};

  void Add(double x, double y, double value) {
    double size = std::fabs(value);
    sums[0] += size;
    sums[1] += std::fabs(x) * size;
    sums[2] += std::fabs(y) * size;
  }
  bool Finite() const {
    return std::isfinite(sums[0]) && std::isfinite(sums[1]) && std::isfinite(sums[2]);
  }
};

}  // namespace tundrel
