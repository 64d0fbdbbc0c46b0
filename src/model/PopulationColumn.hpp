#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include <tundrel/model/TPatch.hpp>

namespace tundrel {

// A patch's populations as a year look-up reads them: by offset when the years have no
// gaps (the case of every patch read from an MP file), by bisection otherwise. A view:
// the patch must outlive it and keep its years.
class PopulationColumn {
 public:
  explicit PopulationColumn(const TPatch& patch) {
    TPatch::PopulationView view = patch.GetPopulations();
    count = view.size();
    entries = view.Entries();
    if (entries == nullptr) {
      values = view.Values();
      first = view.FirstYear();
      byOffset = true;
    } else if (count > 0) {
      first = entries[0].first;
      // Unsigned differences cannot overflow, whatever the years.
      auto span =
          static_cast<unsigned long>(entries[count - 1].first) - static_cast<unsigned long>(first);
      byOffset = span == count - 1;
    }
  }

  // Where the year's population would be read, or nullptr when no place can be told
  // without a search: for a prefetch ahead of the read.
  const double* Near(long year) const {
    auto offset = static_cast<unsigned long>(year) - static_cast<unsigned long>(first);
    if (!byOffset || offset >= count)
      return nullptr;
    return entries == nullptr ? values + offset : &entries[offset].second;
  }

  // The populations of `count` years from `year` on when they lie side by side (values
  // alone, every year held); nullptr otherwise.
  const double* Run(long year, std::size_t count) const {
    auto offset = static_cast<unsigned long>(year) - static_cast<unsigned long>(first);
    if (entries != nullptr || offset >= this->count || this->count - offset < count)
      return nullptr;
    return values + offset;
  }

  // The population stored for the year, or nullptr when there is none.
  const double* Find(long year) const {
    if (byOffset)
      return Near(year);
    const auto* end = entries + count;
    const auto* found = std::lower_bound(
        entries, end, year, [](const auto& entry, long key) { return entry.first < key; });
    return found != end && found->first == year ? &found->second : nullptr;
  }

 private:
  const std::pair<long, double>* entries = nullptr;  // nullptr for values alone
  const double* values = nullptr;
  std::size_t count = 0;
  long first = 0;
  bool byOffset = false;
};

}  // namespace tundrel
