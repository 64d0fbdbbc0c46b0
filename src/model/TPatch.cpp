#include <tundrel/model/TPatch.hpp>

#include <algorithm>
#include <memory>

#include "model/PopulationColumn.hpp"
#include "util/Listing.hpp"

namespace tundrel {

TPatch::TPatch(std::string name, std::string label, double x, double y)
    : name(std::move(name)), label(std::move(label)), coords(new TPoint(x, y)) {}

TPatch::~TPatch() {
  delete coords;
}

bool TPatch::HasYear(long year) const {
  return FindYear(year) != nullptr;
}

const double* TPatch::FindYear(long year) const {
  return PopulationColumn(populations).Find(year);
}

std::vector<long> TPatch::GetYearList() const {
  return KeysOf(populations);
}

void TPatch::SetYear(long year, double population) {
  if (populations.empty() || year > populations.back().first) {
    populations.emplace_back(year, population);
  } else {
    auto slot = std::lower_bound(populations.begin(), populations.end(), year,
                                 [](const auto& entry, long key) { return entry.first < key; });
    if (slot->first == year)
      slot->second = population;
    else
      populations.insert(slot, {year, population});
  }
  if (year > maxYear)
    maxYear = year;
  if (year < minYear)
    minYear = year;
}

void TPatch::TakeYears(YearPopulations ascending) {
  if (!populations.empty()) {
    for (const auto& [year, population] : ascending)
      SetYear(year, population);
    return;
  }
  if (ascending.empty())
    return;
  minYear = std::min(minYear, ascending.front().first);
  maxYear = std::max(maxYear, ascending.back().first);
  populations = std::move(ascending);
}

double TPatch::GetYear(long year) const {
  const double* population = FindYear(year);
  if (population == nullptr)
    throw "Year does not exist";
  return *population;
}

TPatch* TPatch::ShallowClone() const {
  return new TPatch(name, label, coords->X(), coords->Y());
}

// The same as replaying every year through SetYear, in one copy.
TPatch* TPatch::Clone() const {
  std::unique_ptr<TPatch> copy(ShallowClone());
  copy->populations = populations;
  copy->minYear = minYear;
  copy->maxYear = maxYear;
  return copy.release();
}

void TPatch::DeepClone(TPatch* target) const {
  for (const auto& [year, population] : populations)
    target->SetYear(year, population);
}

}  // namespace tundrel
