#pragma once

#include <cmath>

namespace tundrel {

// Orders numbers ascending with every NaN after every number, so that sorting stays a
// strict weak ordering (and cannot read outside its range) when a value is NaN: an empty
// edge gives NaN shifts, and nonsense coordinates give NaN points.
inline bool AscendingNaNLast(double a, double b) {
  return a < b || (!std::isnan(a) && std::isnan(b));
}

// The same order on pairs, the first of each pair deciding.
inline bool PairAscendingNaNLast(double firstA, double secondA, double firstB, double secondB) {
  if (AscendingNaNLast(firstA, firstB))
    return true;
  if (AscendingNaNLast(firstB, firstA))
    return false;
  return AscendingNaNLast(secondA, secondB);
}

}  // namespace tundrel
