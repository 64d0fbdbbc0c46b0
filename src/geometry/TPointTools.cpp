#include <tundrel/geometry/TPointTools.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

#include "geometry/ConvexHull.hpp"
#include "geometry/Orientation.hpp"
#include "util/Listing.hpp"
#include "util/NaNLastOrder.hpp"

namespace tundrel {

namespace TPointTools {

namespace {

bool ByXThenY(TPoint* a, TPoint* b) {
  return PairAscendingNaNLast(a->X(), a->Y(), b->X(), b->Y());
}

bool ByYThenX(TPoint* a, TPoint* b) {
  return PairAscendingNaNLast(a->Y(), a->X(), b->Y(), b->X());
}

bool SamePlace(TPoint* a, TPoint* b) {
  return !ByXThenY(a, b) && !ByXThenY(b, a);
}

bool IsNonFinite(TPoint* point) {
  return !std::isfinite(point->X()) || !std::isfinite(point->Y());
}

bool AnyNonFinite(const std::vector<TPoint*>& points) {
  return std::any_of(points.begin(), points.end(), IsNonFinite);
}

// One monotone chain over points sorted by x then y: keeps only strict left turns, so
// points on an edge and repeated points never become corners.
template <int (*Turn)(TPoint*, TPoint*, TPoint*)>
std::vector<TPoint*> ChainOfLeftTurns(const std::vector<TPoint*>& sorted) {
  std::vector<TPoint*> chain;
  for (TPoint* point : sorted) {
    while (chain.size() >= 2 && Turn(chain[chain.size() - 2], chain.back(), point) <= 0)
      chain.pop_back();
    chain.push_back(point);
  }
  return chain;
}

// The distinct corners of the hull of points sorted by x then y, counterclockwise from the
// lowest corner (the leftmost of the lowest): where a wrapping walk from the lowest point
// starts, so points in general position give the same ring as that walk.
std::vector<TPoint*> HullCornersOfSorted(std::vector<TPoint*> points) {
  points.erase(std::unique(points.begin(), points.end(), SamePlace), points.end());
  // A set with a point out of reach has no hull to find: it keeps every distinct point.
  if (AnyNonFinite(points))
    return points;
  std::vector<TPoint*> corners = points;
  if (points.size() > 2) {
    // The same turns either way; points of moderate magnitude take them mostly inline.
    bool fitting = std::all_of(points.begin(), points.end(), [](TPoint* point) {
      return FitsTurnFilter(point->X()) && FitsTurnFilter(point->Y());
    });
    auto chain = fitting ? ChainOfLeftTurns<OrientationOfFitting> : ChainOfLeftTurns<Orientation>;
    auto turn = fitting ? OrientationOfFitting : Orientation;
    // A corner other than the two ends lies strictly below the line from the leftmost to
    // the rightmost point (lower chain) or strictly above it (upper chain), so each chain
    // needs only its side.
    TPoint* left = points.front();
    TPoint* right = points.back();
    std::vector<TPoint*> below{left}, above{left};
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      int side = turn(left, right, points[i]);
      if (side < 0)
        below.push_back(points[i]);
      else if (side > 0)
        above.push_back(points[i]);
    }
    below.push_back(right);
    above.push_back(right);
    corners = chain(below);
    std::reverse(above.begin(), above.end());
    std::vector<TPoint*> upper = chain(above);
    // Each chain ends where the other starts.
    corners.pop_back();
    corners.insert(corners.end(), upper.begin(), upper.end() - 1);
  }
  std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end(), ByYThenX),
              corners.end());
  return corners;
}

}  // namespace

double Theta(TPoint* p1, TPoint* p2) {
  double dx = p1->X() - p2->X();
  double dy = p1->Y() - p2->Y();
  double t = 0;
  if (!(dx == 0 && dy == 0))
    t = dy / (std::fabs(dx) + std::fabs(dy));
  if (dx < 0)
    t = 2 - t;
  else if (dy < 0)
    t = t + 4;
  return t * 90;
}

double Heron(TPoint* a, TPoint* b, TPoint* c) {
  double d1 = a->Distance(b);
  double d2 = a->Distance(c);
  double d3 = b->Distance(c);
  double s = (d1 + d2 + d3) * 0.5;
  double product = s * (s - d1) * (s - d2) * (s - d3);
  // Rounding can push the product of a flat triangle below 0; its area is 0, not NaN.
  if (product <= 0)
    product = 0;
  return std::sqrt(product);
}

TPoint* FindCentroid(std::vector<TPoint*> points) {
  double sumX = 0;
  double sumY = 0;
  for (TPoint* point : points) {
    sumX += point->X();
    sumY += point->Y();
  }
  double count = static_cast<double>(points.size());
  return new TPoint(sumX / count, sumY / count);
}

double FindConvexPolygonArea(std::vector<TPoint*> points) {
  // Heron's formula would give NaN or infinity by chance of the coordinates; the area of a
  // shape with a corner out of reach is unknown.
  if (AnyNonFinite(points))
    return std::numeric_limits<double>::quiet_NaN();
  std::unique_ptr<TPoint> centre(FindCentroid(points));
  double area = 0;
  for (std::size_t k = 1; k < points.size(); ++k)
    area += Heron(points[k], points[k - 1], centre.get());
  return area;
}

// A closed ring: one point gives the point twice, a segment its two ends and the first
// again, so every result of finite points measures 0 or the hull's area in
// FindConvexPolygonArea.
std::vector<TPoint*> FindConvexHull(std::vector<TPoint*> points) {
  std::sort(points.begin(), points.end(), ByXThenY);
  return FindConvexHullOfSorted(std::move(points));
}

std::vector<TPoint*> FindConvexHullOfSorted(std::vector<TPoint*> points) {
  std::vector<TPoint*> corners = HullCornersOfSorted(std::move(points));
  if (corners.empty())
    return {};
  corners.push_back(corners.front());
  std::vector<std::unique_ptr<TPoint>> ring;
  ring.reserve(corners.size());
  for (TPoint* corner : corners)
    ring.emplace_back(corner->Clone());
  return ReleasePoints(ring);
}

}  // namespace TPointTools

}  // namespace tundrel
