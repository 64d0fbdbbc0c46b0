#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <tundrel/model/TPatch.hpp>

namespace tundrel {

namespace TTableLoader::detail {

// Sorts one site's years ascending. Most sites hold a run of years with few gaps, which a
// counting sort orders in linear time; sparse years go to a comparison sort.
class YearSorter {
 public:
  using YearPopulations = TPatch::YearPopulations;

  // The entries by year: `entries` itself when they are in order, else a buffer that stays
  // valid until the next call.
  const YearPopulations& Sort(const YearPopulations& entries, long firstYear, long lastYear) {
    auto byYear = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (std::is_sorted(entries.begin(), entries.end(), byYear))
      return entries;
    auto span = static_cast<std::size_t>(lastYear - firstYear) + 1;
    if (span > 4 * entries.size()) {
      sorted.assign(entries.begin(), entries.end());
      std::sort(sorted.begin(), sorted.end(), byYear);
      return sorted;
    }
    starts.assign(span + 1, 0);
    for (const auto& entry : entries)
      ++starts[static_cast<std::size_t>(entry.first - firstYear) + 1];
    for (std::size_t i = 1; i < starts.size(); ++i)
      starts[i] += starts[i - 1];
    sorted.resize(entries.size());
    for (const auto& entry : entries)
      sorted[starts[static_cast<std::size_t>(entry.first - firstYear)]++] = entry;
    return sorted;
  }

 private:
  YearPopulations sorted;
  std::vector<std::size_t> starts;
};

}  // namespace TTableLoader::detail

}  // namespace tundrel
