#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <tundrel/model/TundrelError.hpp>
#include <tundrel/util/Interruption.hpp>

#include <tundrel/analysis/TCentroidTools.hpp>

namespace tundrel {

namespace TCentroidTools {

namespace {

// A run of `length` consecutive entries of the patch's own year list, all with a
// population other than 0 (NaN and negative values count as occupied).
bool HasOccupiedRun(TPatch* patch, long length) {
  if (length <= 0)
    return length == 0;
  long run = 0;
  for (const auto& entry : patch->GetPopulations()) {
    run = entry.second != 0 ? run + 1 : 0;
    if (run >= length)
      return true;
  }
  return false;
}

// Years beyond this many (a start year far outside 0 to 99999999 stretches the year list
// to billions) would keep an analysis going for hours and fill memory with empty rows.
constexpr long kMostYearsInList = 1000000;

}  // namespace

TPatches* CleanPatches(TPatches* patches, long threshold) {
  std::unique_ptr<TPatches> cleaned(new TPatches());
  cleaned->SetResolution(patches->GetResolution());
  cleaned->SetTimeSteps(patches->GetTimeSteps());
  for (const auto& entry : patches->GetPatchMap()) {
    CheckForInterrupt();
    if (HasOccupiedRun(entry.second, threshold))
      cleaned->AddPatch(entry.second->Clone());
  }
  return cleaned.release();
}

YearSpan GetYearSpan(TPatches* patches) {
  YearSpan span{0, -1};
  bool any = false;
  auto widen = [&](long first, long last) {
    span.first = any ? std::min(span.first, first) : first;
    span.last = any ? std::max(span.last, last) : last;
    any = true;
  };
  const std::vector<long>& steps = patches->GetTimeSteps();
  if (!steps.empty())
    widen(steps.front(), steps.back());
  for (const auto& entry : patches->GetPatchMap()) {
    if (entry.second->HasYears())
      widen(entry.second->GetMinYear(), entry.second->GetMaxYear());
  }
  return span;
}

void RequireYearSpanWithinLimit(const YearSpan& span) {
  if (span.Count() > kMostYearsInList) {
    throw TundrelError("Too many years to report: the patches' years span " +
                       std::to_string(span.Count()) + " years, from " + std::to_string(span.first) +
                       " to " + std::to_string(span.last) + " (at most " +
                       std::to_string(kMostYearsInList) + ")");
  }
}

// The patches of a collection mostly hold the same years, so each patch is first checked
// against the list so far (a run of years by its ends, others year by year) and merged
// in only when it adds a year.
std::vector<long> MakeYearList(TPatches* patches) {
  std::vector<long> years = patches->GetTimeSteps();
  std::vector<long> merged;
  for (const auto& entry : patches->GetPatchMap()) {
    TPatch::PopulationView view = entry.second->GetPopulations();
    if (view.empty())
      continue;
    long first = entry.second->GetMinYear();
    long last = entry.second->GetMaxYear();
    auto span = static_cast<unsigned long>(last) - static_cast<unsigned long>(first);
    auto from = std::lower_bound(years.begin(), years.end(), first);
    auto offset = static_cast<std::size_t>(from - years.begin());
    bool covered;
    if (span == view.size() - 1) {
      covered = from != years.end() && span < years.size() - offset && years[offset + span] == last;
    } else {
      covered = true;
      for (auto it = view.begin(); covered && it != view.end(); ++it) {
        from = std::lower_bound(from, years.end(), (*it).first);
        covered = from != years.end() && *from == (*it).first;
      }
    }
    if (covered)
      continue;
    CheckForInterrupt();
    merged.clear();
    merged.reserve(years.size() + view.size());
    auto held = view.begin();
    auto kept = years.begin();
    while (held != view.end() || kept != years.end()) {
      if (kept == years.end() || (held != view.end() && (*held).first < *kept)) {
        merged.push_back((*held).first);
        ++held;
      } else {
        if (held != view.end() && (*held).first == *kept)
          ++held;
        merged.push_back(*kept);
        ++kept;
      }
    }
    years.swap(merged);
  }
  return years;
}

}  // namespace TCentroidTools

}  // namespace tundrel
