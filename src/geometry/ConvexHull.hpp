#pragma once

#include <vector>

#include <tundrel/model/TPoint.hpp>

namespace tundrel {

namespace TPointTools {

// FindConvexHull of points already sorted by x then y (NaN last), as it sorts them: for a
// caller that measures many subsets of one sorted set. Among equal points any order will do,
// since the hull keeps one of them.
std::vector<TPoint*> FindConvexHullOfSorted(std::vector<TPoint*> points);

}  // namespace TPointTools

}  // namespace tundrel
