#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/util/Interruption.hpp>
#include "analysis/AnalysisInternals.hpp"
#include "analysis/EdgeWalk.hpp"

namespace tundrel {

namespace TCentroidTools {

namespace detail {

namespace {

// Years walked together: eight populations fill a cache line.
constexpr std::size_t kBlockYears = 8;
// Positions ahead of the walk whose populations are asked for early: the walk goes through
// the patches in coordinate order, which memory does not follow.
constexpr long kPrefetchPositions = 8;

// The members of each year of a block, as bits by place in the name order, and their
// contributions, a patch's years side by side.
class BlockMembers {
 public:
  explicit BlockMembers(std::size_t patches)
      : words((patches + 63) / 64),
        bits(kBlockYears * words, 0),
        contributions(kBlockYears * patches) {}

  void Take(std::size_t year, std::size_t index, double contribution) {
    bits[year * words + index / 64] |= std::uint64_t{1} << (index % 64);
    contributions[index * kBlockYears + year] = contribution;
  }

  // Visits the year's members in name order, with their contributions, and forgets them.
  template <typename Visit>
  void Drain(std::size_t year, Visit visit) {
    std::uint64_t* row = bits.data() + year * words;
    for (std::size_t word = 0; word < words; ++word) {
      for (std::uint64_t set = row[word]; set != 0; set &= set - 1) {
        std::size_t index = word * 64 + static_cast<std::size_t>(std::countr_zero(set));
        visit(index, contributions[index * kBlockYears + year]);
      }
      row[word] = 0;
    }
  }

 private:
  std::size_t words;
  std::vector<std::uint64_t> bits;
  std::vector<double> contributions;
};

}  // namespace

EdgeWalk::EdgeWalk(TPatches* patches, char axis, std::vector<long> years)
    : years(std::move(years)) {
  std::vector<TPatch*> byName;
  for (const auto& entry : patches->GetPatchMap()) {
    byName.push_back(entry.second);
    xs.push_back(entry.second->GetX());
    ys.push_back(entry.second->GetY());
  }
  for (std::size_t index : CoordinateOrder(byName, axis)) {
    walkColumns.emplace_back(*byName[index]);
    walkIndices.push_back(index);
  }
  AddTotals(byName);
}

// A year list without gaps (every list of an MP file) places a year by its offset;
// others by bisection. Years outside the list are not counted.
void EdgeWalk::AddTotals(const std::vector<TPatch*>& byName) {
  totals.assign(years.size(), 0.0);
  if (years.empty())
    return;
  auto first = static_cast<unsigned long>(years.front());
  bool byOffset = static_cast<unsigned long>(years.back()) - first == years.size() - 1;
  for (TPatch* patch : byName) {
    TPatch::PopulationView view = patch->GetPopulations();
    if (view.empty())
      continue;
    if (byOffset && view.Entries() == nullptr) {
      auto start = static_cast<unsigned long>(view.FirstYear()) - first;
      if (start < years.size() && view.size() <= years.size() - start) {
        double* slots = totals.data() + start;
        const double* values = view.Values();
        for (std::size_t i = 0; i < view.size(); ++i)
          slots[i] += values[i];
        continue;
      }
    }
    if (byOffset) {
      for (const auto& [year, population] : view) {
        auto offset = static_cast<unsigned long>(year) - first;
        if (offset < years.size())
          totals[offset] += population;
      }
      continue;
    }
    auto from = years.begin();
    for (const auto& [year, population] : view) {
      from = std::lower_bound(from, years.end(), year);
      if (from == years.end())
        break;
      if (*from == year)
        totals[static_cast<std::size_t>(from - years.begin())] += population;
    }
  }
}

// GatherEdge's rule, for every year of a block at once: a year gathers while its target
// is above what it gathered, and each year sees the positions in the same order.
template <typename Sums>
TCentroids* EdgeWalk::Series(double threshold, bool direction) const {
  std::unique_ptr<TCentroids> series(new TCentroids(""));
  auto count = static_cast<long>(walkColumns.size());
  BlockMembers members(xs.size());
  for (std::size_t blockStart = 0; blockStart < years.size(); blockStart += kBlockYears) {
    CheckForInterrupt();
    std::size_t blockYears = std::min(kBlockYears, years.size() - blockStart);
    double target[kBlockYears];
    double gathered[kBlockYears];
    std::size_t gathering = 0;
    for (std::size_t j = 0; j < blockYears; ++j) {
      target[j] = totals[blockStart + j] * threshold;
      gathered[j] = 0;
      if (target[j] > gathered[j])
        ++gathering;
    }
    long step = direction ? 1 : -1;
    for (long position = direction ? 0 : count - 1;
         gathering > 0 && position >= 0 && position < count; position += step) {
      long ahead = position + kPrefetchPositions * step;
      if (ahead >= 0 && ahead < count) {
        if (const double* near =
                walkColumns[static_cast<std::size_t>(ahead)].Near(years[blockStart]))
          __builtin_prefetch(near);
      }
      const PopulationColumn& column = walkColumns[static_cast<std::size_t>(position)];
      std::size_t index = walkIndices[static_cast<std::size_t>(position)];
      for (std::size_t j = 0; j < blockYears; ++j) {
        if (!(target[j] > gathered[j]))
          continue;
        if (const double* population = column.Find(years[blockStart + j])) {
          double before = gathered[j];
          double contribution = *population;
          gathered[j] += contribution;
          if (gathered[j] > target[j])
            contribution = target[j] - before;
          members.Take(j, index, contribution);
          if (!(target[j] > gathered[j]))
            --gathering;
        }
      }
    }
    for (std::size_t j = 0; j < blockYears; ++j) {
      Sums sums;
      members.Drain(
          j, [&](std::size_t i, double contribution) { sums.Add(xs[i], ys[i], contribution); });
      series->SetCoords(years[blockStart + j], sums.Centroid());
    }
  }
  return series.release();
}

TCentroids* EdgeWalk::WeightedMeans(double threshold, bool direction) const {
  return Series<WeightedSums>(threshold, direction);
}

TCentroids* EdgeWalk::Means(double threshold, bool direction) const {
  return Series<PlainSums>(threshold, direction);
}

}  // namespace detail

TCentroids* GetSubpopulationWeightedMeans(TPatches* patches, double threshold, char axis,
                                          bool direction) {
  return detail::EdgeWalk(patches, axis).WeightedMeans(threshold, direction);
}

TCentroids* GetSubpopulationMeans(TPatches* patches, double threshold, char axis, bool direction) {
  return detail::EdgeWalk(patches, axis).Means(threshold, direction);
}

}  // namespace TCentroidTools

}  // namespace tundrel
