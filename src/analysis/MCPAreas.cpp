#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/geometry/TPointTools.hpp>
#include <tundrel/util/Interruption.hpp>
#include "geometry/ConvexHull.hpp"
#include "model/PopulationColumn.hpp"
#include "util/NaNLastOrder.hpp"

namespace tundrel {

namespace TCentroidTools {

namespace {

// Owns a list of points made for one call and deletes them on every way out.
class OwnedPoints {
 public:
  explicit OwnedPoints(std::vector<TPoint*> points) : points(std::move(points)) {}
  ~OwnedPoints() {
    for (TPoint* point : points)
      delete point;
  }
  OwnedPoints(const OwnedPoints&) = delete;
  OwnedPoints& operator=(const OwnedPoints&) = delete;

  const std::vector<TPoint*>& List() const { return points; }

 private:
  std::vector<TPoint*> points;
};

// The area of the hull of a year's occupied places, all of them finite; `sorted` when they
// come sorted as the hull sorts them.
double AreaOfOccupied(const std::vector<TPoint*>& occupied, bool sorted) {
  OwnedPoints hull(sorted ? TPointTools::FindConvexHullOfSorted(occupied)
                          : TPointTools::FindConvexHull(occupied));
  // A ring of fewer than three corners (a point or a segment) encloses nothing; its fan of
  // flat triangles would give rounding noise instead of 0.
  if (hull.List().size() < 4)
    return 0;
  return TPointTools::FindConvexPolygonArea(hull.List());
}

bool IsFinite(const TPoint& place) {
  return std::isfinite(place.X()) && std::isfinite(place.Y());
}

// Years gathered together: each patch's populations of a block lie side by side.
constexpr std::size_t kBlockYears = 32;
// Patches ahead of the gathering whose populations are asked for early: the gathering goes
// through the patches in the order of their places, which memory does not follow.
constexpr std::size_t kPrefetchPatches = 8;

// GetMCPArea of every year of a year list, the patches read a block of years at a time.
// The places are sorted once, as the hull sorts them, so each year's occupied places come
// in that order; the hull and its area are those of the places in any order.
class YearlyAreas {
 public:
  explicit YearlyAreas(TPatches* patches) {
    std::vector<TPatch*> byName;
    for (const auto& entry : patches->GetPatchMap())
      byName.push_back(entry.second);
    std::vector<std::size_t> order(byName.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return PairAscendingNaNLast(byName[a]->GetX(), byName[a]->GetY(), byName[b]->GetX(),
                                  byName[b]->GetY());
    });
    places.reserve(order.size());
    for (std::size_t index : order) {
      places.emplace_back(byName[index]->GetX(), byName[index]->GetY());
      columns.emplace_back(*byName[index]);
    }
  }

  std::vector<double> Areas(const std::vector<long>& years) {
    std::vector<double> areas;
    areas.reserve(years.size());
    for (std::size_t blockStart = 0; blockStart < years.size(); blockStart += kBlockYears) {
      CheckForInterrupt();
      std::size_t blockYears = std::min(kBlockYears, years.size() - blockStart);
      const long* block = years.data() + blockStart;
      // A patch's run of values serves only a block of consecutive years.
      bool consecutive = static_cast<unsigned long>(block[blockYears - 1]) -
                             static_cast<unsigned long>(block[0]) ==
                         blockYears - 1;
      for (std::size_t k = 0; k < places.size(); ++k) {
        if (k + kPrefetchPatches < places.size()) {
          if (const double* near = columns[k + kPrefetchPatches].Near(block[0]))
            __builtin_prefetch(near);
        }
        if (const double* run = consecutive ? columns[k].Run(block[0], blockYears) : nullptr) {
          for (std::size_t j = 0; j < blockYears; ++j) {
            if (run[j] > 0)
              Occupy(j, k);
          }
        } else {
          for (std::size_t j = 0; j < blockYears; ++j) {
            const double* population = columns[k].Find(block[j]);
            if (population != nullptr && *population > 0)
              Occupy(j, k);
          }
        }
      }
      for (std::size_t j = 0; j < blockYears; ++j) {
        areas.push_back(outOfReach[j] ? std::numeric_limits<double>::quiet_NaN()
                                      : AreaOfOccupied(occupied[j], true));
        occupied[j].clear();
        outOfReach[j] = false;
      }
    }
    return areas;
  }

 private:
  // The place at `k` is occupied in the year at `j` of the block.
  void Occupy(std::size_t j, std::size_t k) {
    occupied[j].push_back(&places[k]);
    outOfReach[j] = outOfReach[j] || !IsFinite(places[k]);
  }

  std::vector<TPoint> places;  // in the order of the places
  std::vector<PopulationColumn> columns;
  std::vector<std::vector<TPoint*>> occupied = std::vector<std::vector<TPoint*>>(kBlockYears);
  bool outOfReach[kBlockYears] = {};
};

}  // namespace

double GetMCPArea(TPatches* patches, long year) {
  OwnedPoints occupied(GetNonzeroPoints(patches, year));
  // Before the corner count: one patch out of reach makes the area unknown, not 0.
  for (TPoint* point : occupied.List()) {
    if (!std::isfinite(point->X()) || !std::isfinite(point->Y()))
      return std::numeric_limits<double>::quiet_NaN();
  }
  return AreaOfOccupied(occupied.List(), false);
}

std::vector<double> GetMCPAreas(TPatches* patches) {
  return YearlyAreas(patches).Areas(MakeYearList(patches));
}

}  // namespace TCentroidTools

}  // namespace tundrel
