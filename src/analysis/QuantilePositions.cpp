#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <sstream>
#include <vector>

#include <tundrel/analysis/QuantilePositions.hpp>
#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TundrelError.hpp>
#include <tundrel/util/Interruption.hpp>
#include "model/PopulationColumn.hpp"
#include "util/NaNLastOrder.hpp"

namespace tundrel {

namespace TCentroidTools {

namespace {

// Years walked together, as in the edge walk: eight populations fill a cache line.
constexpr std::size_t kBlockYears = 8;
// Positions ahead of the walk whose populations are asked for early: the walk goes through
// the patches in coordinate order, which memory does not follow.
constexpr std::size_t kPrefetchPositions = 16;

// A block's years that hold each position, as bits.
using Mask = std::uint64_t;
static_assert(kBlockYears <= 64);

// The patches in coordinate order from the chosen end, ties gathered into positions, their
// members in name order. The order is found once, and the walk reads a block of years at a
// time, so that a patch's neighbouring years are read together.
class QuantileWalk {
 public:
  QuantileWalk(TPatches* patches, char axis, bool fromSmallest) {
    std::vector<const TPatch*> byName;
    std::vector<double> values;
    for (const auto& entry : patches->GetPatchMap()) {
      if (!entry.second->HasYears())
        continue;
      byName.push_back(entry.second);
      values.push_back(axis == 'X' ? entry.second->GetX() : entry.second->GetY());
    }
    std::vector<std::size_t> order(byName.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so that tied patches stay in name order, the order their values are summed in.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return fromSmallest ? AscendingNaNLast(values[a], values[b])
                          : AscendingNaNLast(-values[a], -values[b]);
    });
    for (std::size_t index : order) {
      if (coordinates.empty() || !(values[index] == coordinates.back())) {
        coordinates.push_back(values[index]);
        groupEnds.push_back(columns.size());
      }
      columns.emplace_back(*byName[index]);
      groupEnds.back() = columns.size();
    }
  }

  std::size_t Positions() const { return coordinates.size(); }

  // For the `count` years of a block: in row j of `sums` (Positions() long) the sum of
  // the values of years[j] up to each position, and in bit j of held[position] whether
  // the position holds the year with a value other than 0. A position that does not hold
  // it adds only zeros, which change no sum, so that the loops have no branch that
  // depends on the data.
  void Walk(const long* years, std::size_t count, double* sums, Mask* held) const {
    bool consecutive =
        static_cast<unsigned long>(years[count - 1]) - static_cast<unsigned long>(years[0]) ==
        count - 1;
    double cumulative[kBlockYears] = {};
    std::size_t positions = coordinates.size();
    std::size_t first = 0;
    for (std::size_t group = 0; group < positions; ++group) {
      std::size_t ahead = group + kPrefetchPositions;
      if (ahead < positions) {
        // The block's populations may straddle two cache lines: both are asked for.
        const PopulationColumn& column = columns[groupEnds[ahead] - 1];
        if (const double* run = column.Run(years[0], count)) {
          __builtin_prefetch(run);
          __builtin_prefetch(run + (count - 1));
        } else if (const double* near = column.Near(years[0])) {
          __builtin_prefetch(near);
        }
      }
      double tie[kBlockYears] = {};
      Mask bits = 0;
      for (std::size_t member = first; member < groupEnds[group]; ++member) {
        const PopulationColumn& column = columns[member];
        if (const double* run = consecutive ? column.Run(years[0], count) : nullptr) {
          for (std::size_t j = 0; j < count; ++j) {
            tie[j] += run[j];
            bits |= static_cast<Mask>(run[j] != 0) << j;
          }
          continue;
        }
        for (std::size_t j = 0; j < count; ++j) {
          if (const double* population = column.Find(years[j])) {
            tie[j] += *population;
            bits |= static_cast<Mask>(*population != 0) << j;
          }
        }
      }
      for (std::size_t j = 0; j < count; ++j) {
        cumulative[j] += tie[j];
        sums[j * positions + group] = cumulative[j];
      }
      held[group] = bits;
      first = groupEnds[group];
    }
  }

  double Coordinate(std::size_t position) const { return coordinates[position]; }

 private:
  std::vector<double> coordinates;     // by position
  std::vector<std::size_t> groupEnds;  // the end of each position's members in `columns`
  std::vector<PopulationColumn> columns;
};

// A sum below which the share sum / total is surely below `share`, so that the walk
// divides only near a quantile: p * total lowered by far more than the rounding of the
// products and of the division can raise it. Where the bound is not a normal number the
// rounding is not relative, and every sum is divided.
double BelowShare(double share, double total) {
  double bound = share * total * (1 - 0x1p-50);
  return bound >= std::numeric_limits<double>::min() ? bound
                                                     : -std::numeric_limits<double>::infinity();
}

// The positions at p of the block's step j, written into `row` (left NaN where the step
// has none). `between` lists the p strictly between 0 and 1, ascending: the first position
// that reaches a p never comes before the one that reaches a smaller p, so one pass along
// the order finds them all.
void Resolve(const QuantileWalk& walk, const double* sums, const Mask* held, std::size_t j,
             const std::vector<double>& p, const std::vector<std::size_t>& between, double* row) {
  std::size_t positions = walk.Positions();
  auto holds = [&](std::size_t position) { return (held[position] >> j & 1) != 0; };
  std::size_t first = 0;
  while (first < positions && !holds(first))
    ++first;
  if (first == positions)
    return;
  std::size_t last = positions - 1;
  while (!holds(last))
    --last;
  double total = sums[last];
  if (!(total > 0) || std::isinf(total))
    return;
  std::size_t next = 0;
  double below = BelowShare(p[between[next]], total);
  std::size_t previous = first;
  for (std::size_t at = first; at <= last && next < between.size(); ++at) {
    if (!holds(at))
      continue;
    if (sums[at] < below) {
      previous = at;
      continue;
    }
    double share = sums[at] / total;
    for (; next < between.size() && p[between[next]] <= share; ++next) {
      double target = p[between[next]];
      double position = walk.Coordinate(at);
      if (at != first && target != share) {
        double before = walk.Coordinate(previous);
        double previousShare = sums[previous] / total;
        position =
            before + (target - previousShare) / (share - previousShare) * (position - before);
      }
      row[between[next]] = position;
    }
    if (next < between.size())
      below = BelowShare(p[between[next]], total);
    previous = at;
  }
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (p[k] == 0)
      row[k] = walk.Coordinate(first);
    else if (p[k] == 1)
      row[k] = walk.Coordinate(last);
  }
}

void RequireShares(const std::vector<double>& p) {
  for (double share : p) {
    if (!(share >= 0 && share <= 1)) {
      std::ostringstream message;
      message << "The share p of a quantile must lie between 0 and 1, not " << share;
      throw TundrelError(message.str());
    }
  }
}

}  // namespace

QuantileSeries GetQuantilePositions(TPatches* patches, char axis, bool fromSmallest,
                                    const std::vector<double>& p) {
  RequireShares(p);
  QuantileSeries series;
  series.years = MakeYearList(patches);
  series.positions.assign(series.years.size() * p.size(), std::numeric_limits<double>::quiet_NaN());
  if (p.empty() || series.years.empty())
    return series;
  std::vector<std::size_t> between;
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (p[k] > 0 && p[k] < 1)
      between.push_back(k);
  }
  std::stable_sort(between.begin(), between.end(),
                   [&](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  QuantileWalk walk(patches, axis, fromSmallest);
  std::vector<double> sums(kBlockYears * walk.Positions());
  std::vector<Mask> held(walk.Positions());
  for (std::size_t blockStart = 0; blockStart < series.years.size(); blockStart += kBlockYears) {
    CheckForInterrupt();
    std::size_t blockYears = std::min(kBlockYears, series.years.size() - blockStart);
    walk.Walk(series.years.data() + blockStart, blockYears, sums.data(), held.data());
    for (std::size_t j = 0; j < blockYears; ++j) {
      Resolve(walk, sums.data() + j * walk.Positions(), held.data(), j, p, between,
              series.positions.data() + (blockStart + j) * p.size());
    }
  }
  return series;
}

}  // namespace TCentroidTools

}  // namespace tundrel
