#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <tundrel/model/TPoint.hpp>

namespace tundrel {

// One habitat patch: its name, a free second text, its location and its population
// in each year that has one. The patch owns its point. Years are only ever added or
// overwritten, so the year bounds only widen. They are the first and last year held, of
// any sign and size; a patch without years reports 99999999 and 0, as it always has.
//
// The populations are kept in ascending year order in one block of memory per patch.
// While the years set one by one have no gaps (always so for a model read from an MP
// file, whose years are added in order) the patch keeps only its first year and the
// values. A gap turns the block into (year, population) pairs, and so do the years that
// a loader hands over with TakeYears, whose block the patch keeps without a copy. Either
// way a patch whose years have no gaps finds a year by its offset.
class TPatch {
 public:
  using YearPopulations = std::vector<std::pair<long, double>>;

  // The years and their populations, ascending, as (year, population) pairs made on the
  // fly. A view, and so are its iterators: valid while the patch lives and keeps its
  // years, whether or not the view itself does.
  class PopulationView {
   public:
    class Iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = std::pair<long, double>;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = value_type;
      struct Arrow {
        value_type entry;
        const value_type* operator->() const { return &entry; }
      };

      Iterator() = default;
      Iterator(const std::pair<long, double>* entries, long firstYear, const double* values,
               std::size_t index)
          : entries(entries), firstYear(firstYear), values(values), index(index) {}
      value_type operator*() const {
        if (entries != nullptr)
          return entries[index];
        // Offsets wrap like the unsigned years they are added to: a patch holds no year past
        // the largest long, so the sum is the stored year.
        return {static_cast<long>(static_cast<unsigned long>(firstYear) + index), values[index]};
      }
      Arrow operator->() const { return {**this}; }
      Iterator& operator++() {
        ++index;
        return *this;
      }
      Iterator operator++(int) {
        Iterator before = *this;
        ++index;
        return before;
      }
      bool operator==(const Iterator& other) const { return index == other.index; }

     private:
      const std::pair<long, double>* entries = nullptr;  // nullptr for values alone
      long firstYear = 0;
      const double* values = nullptr;
      std::size_t index = 0;
    };
    using value_type = std::pair<long, double>;
    using iterator = Iterator;
    using const_iterator = Iterator;

    PopulationView(const std::pair<long, double>* entries, long firstYear, const double* values,
                   std::size_t count)
        : entries(entries), firstYear(firstYear), values(values), count(count) {}
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Iterator begin() const { return {entries, firstYear, values, 0}; }
    Iterator end() const { return {entries, firstYear, values, count}; }
    // The storage itself, for sweeps that read many years of many patches: the pairs, or
    // while Entries() is nullptr the values alone, Values()[i] being the population of year
    // FirstYear() + i.
    const std::pair<long, double>* Entries() const { return entries; }
    long FirstYear() const { return firstYear; }
    const double* Values() const { return values; }
    // Same years and populations (compared as doubles: NaN equals nothing).
    bool operator==(const PopulationView& other) const {
      return count == other.count && std::equal(begin(), end(), other.begin());
    }

   private:
    const std::pair<long, double>* entries;  // nullptr for values alone
    long firstYear;
    const double* values;
    std::size_t count;
  };

  TPatch(std::string name, std::string label, double x, double y);
  ~TPatch();
  TPatch(const TPatch&) = delete;
  TPatch& operator=(const TPatch&) = delete;

  bool HasYear(long year) const;
  std::vector<long> GetYearList() const;
  void SetYear(long year, double population) {
    // The year after the last one, the way a model's years arrive, is an append.
    auto offset = static_cast<unsigned long>(year) - static_cast<unsigned long>(firstYear);
    if (entries.empty() && offset == values.size() && year > firstYear) {
      values.push_back(population);
      return;
    }
    SetYearElsewhere(year, population);
  }
  // Throws "Year does not exist" when the patch holds no population for the year.
  double GetYear(long year) const;
  // The first and last year held; a patch without years reports 99999999 and 0.
  long GetMinYear() const;
  long GetMaxYear() const;
  bool HasYears() const { return !values.empty() || !entries.empty(); }
  double GetX() const { return coords->X(); }
  double GetY() const { return coords->Y(); }
  const std::string& GetName() const { return name; }
  const std::string& GetLabel() const { return label; }
  // The years and their populations, ascending; read-only view for sweeps.
  PopulationView GetPopulations() const {
    if (!entries.empty())
      return {entries.data(), 0, nullptr, entries.size()};
    return {nullptr, firstYear, values.data(), values.size()};
  }
  // The population stored for the year, or nullptr when there is none.
  const double* FindYear(long year) const;
  // Room for this many years in all, so that storing them allocates once.
  void ReserveYears(std::size_t count) {
    if (entries.empty())
      values.reserve(count);
  }
  // Stores years that ascend without repeats, as SetYear would one by one; for a patch
  // without years it keeps their block of memory, so a loader that gathered them in order
  // hands them over without a copy.
  void TakeYears(YearPopulations ascending);

  // Same name, label and coordinates (own point), no years.
  TPatch* ShallowClone() const;
  // ShallowClone plus every year of this patch.
  TPatch* Clone() const;
  // Stores every year of this patch into the target, keeping the target's other years.
  void DeepClone(TPatch* target) const;

  static constexpr long kNoMinYear = 99999999;
  static constexpr long kNoMaxYear = 0;

 private:
  void SetYearElsewhere(long year, double population);
  void SetEntry(long year, double population);

  std::string name;
  std::string label;
  // The populations in ascending year order: as pairs in `entries`, or while that is empty
  // as the values of the years from `firstYear` on.
  std::vector<double> values;
  long firstYear = 0;
  YearPopulations entries;
  TPoint* coords;
};

}  // namespace tundrel
