#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include <tundrel/model/TPatch.hpp>

namespace tundrel {

// A patch's populations as a year look-up reads them: from one block of memory, by
// offset when the years have no gaps (the case of every patch read from an MP file), by
// binary search otherwise. A view: the patch must outlive it and keep its years.
class PopulationColumn {
 public:
  explicit PopulationColumn(const TPatch::YearPopulations& populations)
      : entries(populations.data()), count(populations.size()) {
    if (count > 0) {
      first = entries[0].first;
      // Unsigned differences cannot overflow, whatever the years.
      auto span =
          static_cast<unsigned long>(entries[count - 1].first) - static_cast<unsigned long>(first);
      withoutGaps = span == count - 1;
    }
  }

  // The population stored for the year, or nullptr when there is none.
  const double* Find(long year) const {
    if (withoutGaps) {
      auto offset = static_cast<unsigned long>(year) - static_cast<unsigned long>(first);
      return offset < count ? &entries[offset].second : nullptr;
    }
    const auto* end = entries + count;
    const auto* found = std::lower_bound(
        entries, end, year, [](const auto& entry, long key) { return entry.first < key; });
    return found != end && found->first == year ? &found->second : nullptr;
  }

 private:
  const std::pair<long, double>* entries;
  std::size_t count;
  long first = 0;
  bool withoutGaps = false;
};

}  // namespace tundrel
