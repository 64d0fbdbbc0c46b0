#pragma once

#include <cstddef>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TPatches.hpp>
#include "model/PopulationColumn.hpp"

namespace tundrel {

namespace TCentroidTools::detail {

// GetSubpopulation and its centroid for every year of the year list, without copying
// patches, for either edge of one collection along one axis. What both edges share is
// found once: the coordinate order, each patch's population column in that order, and
// the yearly totals. The totals come from one pass over each patch's years, patches in
// name order, which adds every year's populations in the same order as SumPopulations.
//
// The walks go a block of consecutive years at a time: at each position of the order
// every year of the block that still gathers takes the patch's population, so a patch's
// neighbouring years are read together rather than once a year. Each year's members are
// marked by their place in the name order, so that the centroid's sums visit them in
// name order as the centroid of a copied collection would. The collection must outlive
// the walk and keep its years.
class EdgeWalk {
 public:
  EdgeWalk(TPatches* patches, char axis) : EdgeWalk(patches, axis, MakeYearList(patches)) {}
  // Over the given years, ascending: they may leave out years the patches hold, and list
  // years that no patch holds (whose centroids are NaN).
  EdgeWalk(TPatches* patches, char axis, std::vector<long> years);

  // The series of GetSubpopulationWeightedMeans and GetSubpopulationMeans; the caller owns
  // it.
  TCentroids* WeightedMeans(double threshold, bool direction) const;
  TCentroids* Means(double threshold, bool direction) const;

 private:
  template <typename Sums>
  TCentroids* Series(double threshold, bool direction) const;
  void AddTotals(const std::vector<TPatch*>& byName);

  std::vector<long> years;
  std::vector<double> totals;  // by place in the year list
  std::vector<double> xs, ys;  // by place in the name order
  std::vector<PopulationColumn> walkColumns;
  std::vector<std::size_t> walkIndices;  // place in the name order, by walk position
};

}  // namespace TCentroidTools::detail

}  // namespace tundrel
