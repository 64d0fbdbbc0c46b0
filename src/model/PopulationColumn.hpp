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
    values = view.Values();
    years = view.Years();
    count = view.size();
    first = view.FirstYear();
  }

  // Where the year's population would be read, or nullptr when no place can be told
  // without a search: for a prefetch ahead of the read.
  const double* Near(long year) const {
    auto offset = static_cast<unsigned long>(year) - static_cast<unsigned long>(first);
    return years == nullptr && offset < count ? values + offset : nullptr;
  }

  // The population stored for the year, or nullptr when there is none.
  const double* Find(long year) const {
    if (years == nullptr) {
      // Unsigned differences cannot overflow, whatever the years.
      auto offset = static_cast<unsigned long>(year) - static_cast<unsigned long>(first);
      return offset < count ? values + offset : nullptr;
    }
    const long* end = years + count;
    const long* found = std::lower_bound(years, end, year);
    return found != end && *found == year ? values + (found - years) : nullptr;
  }

 private:
  const double* values = nullptr;
  const long* years = nullptr;  // nullptr while the years have no gaps
  std::size_t count = 0;
  long first = 0;
};

}  // namespace tundrel
