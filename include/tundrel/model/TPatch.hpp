#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <tundrel/model/TPoint.hpp>

namespace tundrel {

// One habitat patch: its name, a free second text, its location and its population
// in each year that has one. The patch owns its point. Years are only ever added or
// overwritten, so the year bounds only widen; they start at 99999999 and 0, which is
// also what a patch without years reports.
//
// The populations are kept as (year, population) pairs in ascending year order, one
// block of memory per patch: a model's years are added in order, so storing one is an
// append, and a patch whose years have no gaps finds a year by its offset.
class TPatch {
 public:
  using YearPopulations = std::vector<std::pair<long, double>>;

  TPatch(std::string name, std::string label, double x, double y);
  ~TPatch();
  TPatch(const TPatch&) = delete;
  TPatch& operator=(const TPatch&) = delete;

  bool HasYear(long year) const;
  std::vector<long> GetYearList() const;
  void SetYear(long year, double population);
  // Throws "Year does not exist" when the patch holds no population for the year.
  double GetYear(long year) const;
  long GetMinYear() const { return minYear; }
  long GetMaxYear() const { return maxYear; }
  double GetX() const { return coords->X(); }
  double GetY() const { return coords->Y(); }
  const std::string& GetName() const { return name; }
  const std::string& GetLabel() const { return label; }
  // The years and their populations, ascending; read-only view for sweeps.
  const YearPopulations& GetPopulations() const { return populations; }
  // The population stored for the year, or nullptr when there is none.
  const double* FindYear(long year) const;
  // Room for this many years in all, so that storing them allocates once.
  void ReserveYears(std::size_t years) { populations.reserve(years); }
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
  std::string name;
  std::string label;
  YearPopulations populations;
  long minYear = kNoMinYear;
  long maxYear = kNoMaxYear;
  TPoint* coords;
};

}  // namespace tundrel
