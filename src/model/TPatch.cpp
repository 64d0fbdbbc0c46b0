/*
 * Stores a patch's populations in one of two forms. While the years are consecutive, they live in
 * `values`, indexed from `firstYear`. After a gap, they live in `entries`, year and population
 * pairs sorted by year. SetYearElsewhere decides which form a new year goes into, GetMinYear and
 * GetMaxYear read whichever form is in use, and Clone copies both. The patch owns `coords`.
 */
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
  return KeysOf(GetPopulations());
}

// With values covering 2000 to 2002 (firstYear 2000, size 3): 2001 gives offset 1 and is
// overwritten, 1999 is prepended and becomes firstYear, and 2005 gives offset 5, past the end, so
// the patch turns sparse.
void TPatch::SetYearElsewhere(long year, double population) {
  if (!entries.empty()) {
    SetEntry(year, population);
  } else if (values.empty()) {
    firstYear = year;
    values.push_back(population);
  } else {
    // Unsigned arithmetic makes a year before firstYear wrap to a huge offset that fails the size
    // test, and it avoids signed overflow.
    auto offset = static_cast<unsigned long>(year) - static_cast<unsigned long>(firstYear);
    if (offset < values.size()) {
      values[offset] = population;
    } else if (static_cast<unsigned long>(firstYear) - static_cast<unsigned long>(year) == 1 &&
               year < firstYear) {
      values.insert(values.begin(), population);
      firstYear = year;
    } else {
      // A gap: the years are kept beside their populations from here on.
      entries.reserve(values.size() + 1);
      // The pairs are copied while the dense form still exists. Swapping with an empty vector then
      // frees the capacity of values.
      for (const auto& entry : GetPopulations())
        entries.push_back(entry);
      std::vector<double>().swap(values);
      SetEntry(year, population);
    }
  }
}

long TPatch::GetMinYear() const {
  if (!entries.empty())
    return entries.front().first;
  return values.empty() ? kNoMinYear : firstYear;
}

long TPatch::GetMaxYear() const {
  if (!entries.empty())
    return entries.back().first;
  if (values.empty())
    return kNoMaxYear;
  // Example: firstYear 2000 with 3 values gives 2002.
  return static_cast<long>(static_cast<unsigned long>(firstYear) + (values.size() - 1));
}

// entries must be non-empty, since back() is read first. Both callers ensure this. A year past the
// last one is appended directly. Otherwise a binary search keeps the years sorted and overwrites
// an existing year.
void TPatch::SetEntry(long year, double population) {
  if (year > entries.back().first) {
    entries.emplace_back(year, population);
    return;
  }
  auto slot = std::lower_bound(entries.begin(), entries.end(), year,
                               [](const auto& entry, long key) { return entry.first < key; });
  if (slot->first == year)
    slot->second = population;
  else
    entries.insert(slot, {year, population});
}

// An empty patch adopts the vector as its sparse form, with its order unchecked. A patch that
// already holds years merges the new ones through SetYear instead. Empty input leaves an empty
// patch unchanged.
void TPatch::TakeYears(YearPopulations ascending) {
  if (!values.empty() || !entries.empty()) {
    for (const auto& [year, population] : ascending)
      SetYear(year, population);
    return;
  }
  if (ascending.empty())
    return;
  entries = std::move(ascending);
}

double TPatch::GetYear(long year) const {
  const double* population = FindYear(year);
  if (population == nullptr)
    throw "Year does not exist";
  return *population;
}

// Copies name, label and coordinates but no populations.
TPatch* TPatch::ShallowClone() const {
  return new TPatch(name, label, coords->X(), coords->Y());
}

// The same as replaying every year through SetYear, in one copy.
TPatch* TPatch::Clone() const {
  std::unique_ptr<TPatch> copy(ShallowClone());
  copy->values = values;
  copy->firstYear = firstYear;
  copy->entries = entries;
  return copy.release();
}

// Adds this patch's years into the target through SetYear, overwriting any years both hold.
void TPatch::DeepClone(TPatch* target) const {
  for (const auto& [year, population] : GetPopulations())
    target->SetYear(year, population);
}

}  // namespace tundrel
