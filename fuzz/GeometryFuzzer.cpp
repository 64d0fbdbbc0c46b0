// libFuzzer target: arbitrary doubles as points (huge, tiny, subnormal, infinite, NaN, many
// repeated or on one line), through the turn, the hull, the polygon areas and the minimum
// convex polygon areas of patches standing on them, with the invariants each must keep:
// - a turn keeps its sign under rotation of the three points and reverses it under a swap;
// - the hull of finite points is a closed ring of input points, turning strictly left at
//   every corner, with every input point inside or on it, and an area that is never
//   negative (and finite while the coordinates are far from overflow);
// - a set with an infinite or NaN coordinate gives the ring of its distinct points by x
//   then y, and a NaN area; so does a year of patches with such a point occupied.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/geometry/TPointTools.hpp>
#include <tundrel/model/TPatch.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/model/TPoint.hpp>

#include "FuzzBytes.hpp"
#include "geometry/Orientation.hpp"
#include "util/NaNLastOrder.hpp"

namespace tundrel {
namespace {

using fuzz::Require;
using fuzz::SameBits;

constexpr std::size_t kMaxPoints = 64;
// Heron's formula multiplies four lengths: beyond this the product may overflow.
constexpr double kFarFromOverflow = 1e70;

using Points = std::vector<std::unique_ptr<TPoint>>;

std::vector<TPoint*> Raw(const Points& points) {
  std::vector<TPoint*> raw;
  for (const auto& point : points)
    raw.push_back(point.get());
  return raw;
}

Points Adopt(std::vector<TPoint*> made) {
  Points owned;
  for (TPoint* point : made)
    owned.emplace_back(point);
  return owned;
}

bool IsFinite(const TPoint* point) {
  return std::isfinite(point->X()) && std::isfinite(point->Y());
}

bool AllFinite(const std::vector<TPoint*>& points) {
  return std::all_of(points.begin(), points.end(), IsFinite);
}

bool FarFromOverflow(const std::vector<TPoint*>& points) {
  return std::all_of(points.begin(), points.end(), [](TPoint* point) {
    return std::fabs(point->X()) <= kFarFromOverflow && std::fabs(point->Y()) <= kFarFromOverflow;
  });
}

bool SamePoint(const TPoint* a, const TPoint* b) {
  return SameBits(a->X(), b->X()) && SameBits(a->Y(), b->Y());
}

bool IsInputPoint(const TPoint* point, const std::vector<TPoint*>& input) {
  return std::any_of(input.begin(), input.end(),
                     [&](TPoint* candidate) { return SamePoint(point, candidate); });
}

int Turn(TPoint* a, TPoint* b, TPoint* c) {
  int turn = TPointTools::Orientation(a, b, c);
  Require(turn >= -1 && turn <= 1, "a turn other than -1, 0 or 1");
  return turn;
}

void CheckTurns(const std::vector<TPoint*>& points) {
  for (std::size_t i = 0; i + 2 < points.size() && i < 16; ++i) {
    TPoint *a = points[i], *b = points[i + 1], *c = points[i + 2];
    int turn = Turn(a, b, c);
    Require(Turn(b, c, a) == turn && Turn(c, a, b) == turn, "rotation changed a turn");
    Require(Turn(b, a, c) == -turn && Turn(a, c, b) == -turn && Turn(c, b, a) == -turn,
            "a swap did not reverse a turn");
    if (IsFinite(a) && IsFinite(b))
      Require(Turn(a, a, b) == 0 && Turn(a, b, b) == 0, "a repeated point turned");
    // Exercised for undefined behaviour only: their results are plain floating point.
    static_cast<void>(TPointTools::Theta(a, b));
    static_cast<void>(TPointTools::Heron(a, b, c));
  }
}

void CheckFiniteHull(const std::vector<TPoint*>& input, const std::vector<TPoint*>& ring) {
  std::vector<TPoint*> corners(ring.begin(), ring.end() - 1);
  for (std::size_t i = 0; i < corners.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j)
      Require(!(corners[i]->X() == corners[j]->X() && corners[i]->Y() == corners[j]->Y()),
              "a corner twice in the ring");
  }
  std::size_t count = corners.size();
  if (count >= 3) {
    for (std::size_t i = 0; i < count; ++i) {
      TPoint *from = corners[i], *to = corners[(i + 1) % count];
      Require(Turn(from, to, corners[(i + 2) % count]) > 0, "the ring does not turn left");
      for (TPoint* point : input)
        Require(Turn(from, to, point) >= 0, "an input point outside the hull");
    }
  } else if (count == 2) {
    for (TPoint* point : input)
      Require(Turn(corners[0], corners[1], point) == 0, "a segment hull of points off its line");
  } else {
    for (TPoint* point : input)
      Require(point->X() == corners[0]->X() && point->Y() == corners[0]->Y(),
              "a one-point hull of points elsewhere");
  }
  double area = TPointTools::FindConvexPolygonArea(ring);
  Require(!(area < 0), "a negative hull area");
  if (FarFromOverflow(input))
    Require(std::isfinite(area), "a hull area that is not a number");
}

bool ByXThenY(const TPoint* a, const TPoint* b) {
  return PairAscendingNaNLast(a->X(), a->Y(), b->X(), b->Y());
}

void CheckNonFiniteRing(const std::vector<TPoint*>& input, const std::vector<TPoint*>& ring) {
  for (std::size_t i = 1; i + 1 < ring.size(); ++i)
    Require(ByXThenY(ring[i - 1], ring[i]), "the ring of a non-finite set is not in x, y order");
  std::vector<TPoint*> sorted = input;
  std::sort(sorted.begin(), sorted.end(), ByXThenY);
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i)
    distinct += i == 0 || ByXThenY(sorted[i - 1], sorted[i]) ? 1 : 0;
  Require(ring.size() == distinct + 1, "the ring of a non-finite set lost or added points");
  Require(std::isnan(TPointTools::FindConvexPolygonArea(ring)), "a non-finite set has an area");
}

void CheckHull(const std::vector<TPoint*>& input) {
  Points ring = Adopt(TPointTools::FindConvexHull(input));
  std::vector<TPoint*> raw = Raw(ring);
  if (input.empty()) {
    Require(raw.empty(), "a ring from no points");
    return;
  }
  Require(raw.size() >= 2 && SamePoint(raw.front(), raw.back()), "the ring is not closed");
  for (TPoint* corner : raw)
    Require(IsInputPoint(corner, input), "a ring corner that is no input point");
  if (AllFinite(input))
    CheckFiniteHull(input, raw);
  else
    CheckNonFiniteRing(input, raw);
  std::unique_ptr<TPoint> centre(TPointTools::FindCentroid(input));
}

// Patches on the points, occupied or not in each of two years by the population drawn.
void CheckMCPAreas(const std::vector<TPoint*>& points, const std::vector<double>& populations) {
  TPatches patches;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::unique_ptr<TPatch> patch(
        new TPatch("p" + std::to_string(1000 + i), "", points[i]->X(), points[i]->Y()));
    patch->SetYear(1, populations[2 * i]);
    patch->SetYear(2, populations[2 * i + 1]);
    patches.AddPatch(patch.release());
  }
  std::vector<double> areas = TCentroidTools::GetMCPAreas(&patches);
  Require(areas.size() == (points.empty() ? 0u : 2u), "one area per year");
  for (std::size_t year = 0; year < areas.size(); ++year) {
    std::vector<TPoint*> occupied;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (populations[2 * i + year] > 0)
        occupied.push_back(points[i]);
    }
    double area = areas[year];
    if (!AllFinite(occupied)) {
      Require(std::isnan(area), "an area although an occupied patch is out of reach");
      continue;
    }
    Require(!(area < 0), "a negative polygon area");
    if (occupied.size() < 3)
      Require(area == 0, "an area of fewer than three patches");
    if (FarFromOverflow(occupied))
      Require(std::isfinite(area), "a polygon area that is not a number");
  }
}

double Population(fuzz::FuzzBytes& bytes, std::uint8_t code) {
  switch (code % 4) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return -1;
    default:
      return bytes.Number();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzBytes bytes(data, size);
  Points points;
  std::vector<double> populations;
  while (!bytes.Empty() && points.size() < kMaxPoints) {
    double x = bytes.Kept();
    double y = bytes.Kept();
    points.push_back(std::make_unique<TPoint>(x, y));
    std::uint8_t occupancy = bytes.Byte();
    populations.push_back(Population(bytes, occupancy));
    populations.push_back(Population(bytes, occupancy >> 2));
  }
  std::vector<TPoint*> raw = Raw(points);
  CheckTurns(raw);
  CheckHull(raw);
  CheckMCPAreas(raw, populations);
  return 0;
}

}  // namespace tundrel
