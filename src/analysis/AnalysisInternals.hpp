#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <tundrel/model/TPatch.hpp>
#include <tundrel/model/TPoint.hpp>

namespace tundrel {

// Helpers that several files of the centroid analysis share; not part of the toolkit's
// public interface.
namespace TCentroidTools::detail {

// The sums of a weighted centroid, added in the order the caller visits patches.
struct WeightedSums {
  double sumX = 0, sumY = 0, weight = 0;
  void Add(double x, double y, double population) {
    sumX += x * population;
    sumY += y * population;
    weight += population;
  }
  TPoint* Centroid() const { return new TPoint(sumX / weight, sumY / weight); }
};

// The sums of a plain centroid: only patches with a population above 0 count.
struct PlainSums {
  double sumX = 0, sumY = 0;
  long count = 0;
  void Add(double x, double y, double population) {
    if (population > 0) {
      sumX += x;
      sumY += y;
      ++count;
    }
  }
  TPoint* Centroid() const {
    return new TPoint(sumX / static_cast<double>(count), sumY / static_cast<double>(count));
  }
};

// Selection sort's order of the values, as positions into them: its (unstable) order among
// equal values decides which patch an edge reaches first. Index is std::size_t or, for fewer
// than 2^32 - 1 values, std::uint32_t, which halves the memory of a large order.
template <typename Index>
std::vector<Index> SelectionOrder(std::vector<double> values);

// The patches' order along the axis, as positions into `byName`: the order of a
// selection sort, whose (unstable) order among equal coordinates decides which patch an
// edge reaches first.
std::vector<std::size_t> CoordinateOrder(const std::vector<TPatch*>& byName, char axis);

// The boundary rule of an edge. Walks the `count` positions of a coordinate order from
// the first (direction true) or the last, until the share `threshold` of `total` is
// gathered or the order runs out. populationAt(position) gives the year's population of
// the patch there, or nullptr when it lacks the year; take(position, contribution) is
// called right after it for each member: its whole population, or for the patch that
// passes the target the part that was still missing.
template <typename PopulationAt, typename Take>
void GatherEdge(long count, double total, double threshold, bool direction,
                PopulationAt populationAt, Take take) {
  double target = total * threshold;
  double gathered = 0;
  long position = direction ? 0 : count - 1;
  long step = direction ? 1 : -1;
  while (target > gathered && position >= 0 && position < count) {
    double before = gathered;
    if (const double* population = populationAt(position)) {
      double contribution = *population;
      gathered += contribution;
      if (gathered > target)
        contribution = target - before;
      take(position, contribution);
    }
    position += step;
  }
}

}  // namespace TCentroidTools::detail

}  // namespace tundrel
