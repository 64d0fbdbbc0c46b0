#include <memory>
#include <string>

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
  for (const auto& entry : patches->GetPatchMap()) {
    CheckForInterrupt();
    if (HasOccupiedRun(entry.second, threshold))
      cleaned->AddPatch(entry.second->Clone());
  }
  return cleaned.release();
}

YearSpan GetYearSpan(TPatches* patches) {
  const auto& byName = patches->GetPatchMap();
  if (byName.empty())
    return {0, -1};
  YearSpan span{byName.begin()->second->GetMinYear(), byName.begin()->second->GetMaxYear()};
  for (const auto& entry : byName) {
    if (entry.second->GetMinYear() < span.first)
      span.first = entry.second->GetMinYear();
    if (entry.second->GetMaxYear() > span.last)
      span.last = entry.second->GetMaxYear();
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

std::vector<long> MakeYearList(TPatches* patches) {
  YearSpan span = GetYearSpan(patches);
  std::vector<long> years;
  years.reserve(static_cast<std::size_t>(span.Count()));
  for (long year = span.first; year <= span.last; ++year)
    years.push_back(year);
  return years;
}

}  // namespace TCentroidTools

}  // namespace tundrel
