#pragma once

#include <vector>

#include <tundrel/model/TPatches.hpp>

namespace tundrel {

namespace TCentroidTools {

// Positions along an axis at which a share of each time step's total is reached: edges as
// quantiles of the population's distribution along the axis.
//
// For each step, the patches holding the step with a population other than 0 are ordered
// by their coordinate on the axis ('X' selects x, anything else y), from the smallest
// (`fromSmallest` true) or from the largest. Patches that tie on the coordinate are one
// position a_j, whose value is the sum of theirs (added in name order). C_j is the sum of
// the values of positions 1 to j divided by the step's total (the same sum over every
// position). The position at p is:
//   - a_1 for p = 0, and the last position for p = 1;
//   - a_1 when p <= C_1;
//   - otherwise, for the first j with C_j >= p: a_j when C_j equals p, else
//     a_{j-1} + (p - C_{j-1}) / (C_j - C_{j-1}) * (a_j - a_{j-1}),
//     linear between the positions of neighbouring patches.
// Negative populations count in the sums as they are, so C_j may fall along the order and
// rise above 1; the first position that reaches p still decides. A step whose total is not
// above 0 (no population, or a negative sum) or not finite (a NaN or infinite population)
// gives NaN at every p. A patch with a NaN coordinate (an MP file
// can hold one) comes after every other from either end.
struct QuantileSeries {
  // The steps, those of MakeYearList.
  std::vector<long> years;
  // years.size() rows of one position per p, in the order of the p given:
  // positions[row * p.size() + k] is the position at p[k] in years[row].
  std::vector<double> positions;
};

// Refuses, with a TundrelError, a p outside [0, 1] or NaN. The patches are only read.
QuantileSeries GetQuantilePositions(TPatches* patches, char axis, bool fromSmallest,
                                    const std::vector<double>& p);

}  // namespace TCentroidTools

}  // namespace tundrel
