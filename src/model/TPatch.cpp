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
  return PopulationColumn(*this).Find(year);
}

std::vector<long> TPatch::GetYearList() const {
  if (!years.empty())
    return years;
  return KeysOf(GetPopulations());
}

void TPatch::SetYearElsewhere(long year, double population) {
  if (values.empty()) {
    firstYear = year;
    values.push_back(population);
  } else if (years.empty()) {
    auto offset = static_cast<unsigned long>(year) - static_cast<unsigned long>(firstYear);
    if (offset < values.size()) {
      values[offset] = population;
    } else if (static_cast<unsigned long>(firstYear) - static_cast<unsigned long>(year) == 1 &&
               year < firstYear) {
      values.insert(values.begin(), population);
      firstYear = year;
    } else {
      // A gap: the years are listed from here on.
      years.reserve(values.size() + 1);
      for (std::size_t index = 0; index < values.size(); ++index)
        years.push_back(static_cast<long>(static_cast<unsigned long>(firstYear) + index));
      InsertYear(static_cast<std::size_t>(std::lower_bound(years.begin(), years.end(), year) -
                                          years.begin()),
                 year, population);
    }
  } else {
    auto slot = std::lower_bound(years.begin(), years.end(), year);
    if (slot != years.end() && *slot == year)
      values[static_cast<std::size_t>(slot - years.begin())] = population;
    else
      InsertYear(static_cast<std::size_t>(slot - years.begin()), year, population);
  }
  if (year > maxYear)
    maxYear = year;
  if (year < minYear)
    minYear = year;
}

void TPatch::InsertYear(std::size_t index, long year, double population) {
  years.insert(years.begin() + static_cast<std::ptrdiff_t>(index), year);
  values.insert(values.begin() + static_cast<std::ptrdiff_t>(index), population);
  firstYear = years.front();
  DropYearsIfConsecutive();
}

// Filling the last gap returns the patch to its first year and values alone.
void TPatch::DropYearsIfConsecutive() {
  auto span = static_cast<unsigned long>(years.back()) - static_cast<unsigned long>(years.front());
  if (span == years.size() - 1)
    std::vector<long>().swap(years);
}

void TPatch::TakeYears(YearPopulations ascending) {
  if (!values.empty()) {
    for (const auto& [year, population] : ascending)
      SetYear(year, population);
    return;
  }
  if (ascending.empty())
    return;
  minYear = std::min(minYear, ascending.front().first);
  maxYear = std::max(maxYear, ascending.back().first);
  firstYear = ascending.front().first;
  values.reserve(ascending.size());
  for (const auto& entry : ascending)
    values.push_back(entry.second);
  auto span = static_cast<unsigned long>(ascending.back().first) -
              static_cast<unsigned long>(ascending.front().first);
  if (span != ascending.size() - 1) {
    years.reserve(ascending.size());
    for (const auto& entry : ascending)
      years.push_back(entry.first);
  }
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
  copy->values = values;
  copy->years = years;
  copy->firstYear = firstYear;
  copy->minYear = minYear;
  copy->maxYear = maxYear;
  return copy.release();
}

void TPatch::DeepClone(TPatch* target) const {
  for (const auto& [year, population] : GetPopulations())
    target->SetYear(year, population);
}

}  // namespace tundrel
