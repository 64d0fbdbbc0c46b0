#include <memory>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include "analysis/AnalysisInternals.hpp"
#include "model/PopulationColumn.hpp"

namespace tundrel {

namespace TCentroidTools {

namespace {

using detail::PlainSums;
using detail::WeightedSums;

// GetSubpopulation and its centroid for every year of a year list, without copying
// patches. The coordinate order is found once; the walk reads, position by position,
// the patch's population column and its place in the name order. The yearly totals come
// from one pass over each patch's years, patches in name order, which adds every year's
// populations in the same order as SumPopulations. Each year's members are marked by
// their place in the name order, so that the centroid's sums visit them in name order as
// the centroid of a copied collection would.
class EdgeWalk {
 public:
  EdgeWalk(TPatches* patches, char axis, double threshold, bool direction,
           const std::vector<long>& years)
      : threshold(threshold), direction(direction) {
    std::vector<TPatch*> byName;
    for (const auto& entry : patches->GetPatchMap()) {
      byName.push_back(entry.second);
      xs.push_back(entry.second->GetX());
      ys.push_back(entry.second->GetY());
    }
    for (std::size_t index : detail::CoordinateOrder(byName, axis)) {
      walkColumns.emplace_back(byName[index]->GetPopulations());
      walkIndices.push_back(index);
    }
    contributions.assign(byName.size(), 0.0);
    members.assign(byName.size(), 0);
    AddTotals(byName, years);
  }

  // The year must be the entry at `yearIndex` of the year list.
  template <typename Sums>
  TPoint* Centroid(long year, std::size_t yearIndex) {
    Gather(year, totals[yearIndex]);
    Sums sums;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i]) {
        sums.Add(xs[i], ys[i], contributions[i]);
        members[i] = 0;
      }
    }
    return sums.Centroid();
  }

 private:
  void AddTotals(const std::vector<TPatch*>& byName, const std::vector<long>& years) {
    totals.assign(years.size(), 0.0);
    if (years.empty())
      return;
    long first = years.front();
    long last = years.back();
    for (TPatch* patch : byName) {
      for (const auto& [year, population] : patch->GetPopulations()) {
        if (year >= first && year <= last)
          totals[static_cast<std::size_t>(year - first)] += population;
      }
    }
  }

  void Gather(long year, double total) {
    detail::GatherEdge(
        static_cast<long>(walkColumns.size()), total, threshold, direction,
        [&](long position) { return walkColumns[position].Find(year); },
        [&](long position, double contribution) {
          std::size_t index = walkIndices[position];
          contributions[index] = contribution;
          members[index] = 1;
        });
  }

  double threshold;
  bool direction;
  std::vector<double> xs, ys;  // by place in the name order
  std::vector<PopulationColumn> walkColumns;
  std::vector<std::size_t> walkIndices;  // place in the name order, by walk position
  std::vector<double> contributions;
  std::vector<char> members;
  std::vector<double> totals;
};

template <typename Sums>
TCentroids* SubpopulationSeries(TPatches* patches, double threshold, char axis, bool direction) {
  std::vector<long> years = MakeYearList(patches);
  EdgeWalk walk(patches, axis, threshold, direction, years);
  std::unique_ptr<TCentroids> series(new TCentroids(""));
  for (std::size_t i = 0; i < years.size(); ++i)
    series->SetCoords(years[i], walk.Centroid<Sums>(years[i], i));
  return series.release();
}

}  // namespace

TCentroids* GetSubpopulationWeightedMeans(TPatches* patches, double threshold, char axis,
                                          bool direction) {
  return SubpopulationSeries<WeightedSums>(patches, threshold, axis, direction);
}

TCentroids* GetSubpopulationMeans(TPatches* patches, double threshold, char axis, bool direction) {
  return SubpopulationSeries<PlainSums>(patches, threshold, axis, direction);
}

}  // namespace TCentroidTools

}  // namespace tundrel
