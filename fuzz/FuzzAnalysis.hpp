#pragma once

// The analysis a run does, for the fuzz targets to run on every collection they load:
// cleaning, the edges in both directions, shifts, each smoothing type and the minimum convex
// polygon areas, with the sizes each result must have.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TPatch.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/model/TundrelError.hpp>

#include "FuzzBytes.hpp"

namespace tundrel::fuzz {

// Bounds that keep one input well under a second: the analysis is quadratic in the
// patches (ordering, hull walks) and linear in patches times the span of the year list.
inline constexpr long kMaxPatches = 256;
inline constexpr long kMaxYearSpan = 1024;
inline constexpr long kMaxPatchYears = 16 * 1024;

struct Settings {
  double threshold = 0.1;
  char axis = 'Y';
  long burnIn = 0;
  long cleaning = 0;
  long window = 3;
  long startYear = 2000;
};

// The year list spans from the smallest first year to the largest last year; a patch
// without years reports 99999999 and 0, which can stretch it far beyond the file.
inline bool WithinBounds(TPatches& patches) {
  long count = patches.GetNumPatches();
  if (count > kMaxPatches)
    return false;
  if (count == 0)
    return true;
  long first = 0, last = 0, entries = 0;
  bool seen = false;
  for (const auto& entry : patches.GetPatchMap()) {
    TPatch* patch = entry.second;
    entries += static_cast<long>(patch->GetPopulations().size());
    if (!seen || patch->GetMinYear() < first)
      first = patch->GetMinYear();
    if (!seen || patch->GetMaxYear() > last)
      last = patch->GetMaxYear();
    seen = true;
  }
  long span = last >= first ? last - first + 1 : 0;
  return entries <= kMaxPatchYears && span <= kMaxYearSpan && span * count <= 16 * kMaxYearSpan;
}

using Series = std::unique_ptr<TCentroids>;

inline std::size_t SizeOf(const Series& series) {
  return series->GetPointMap().size();
}

// A smoothed series by windows of w has an entry for each window start, under the year at
// start + (w - 1) / 2.
inline void CheckWindowed(const Series& input, const Series& smoothed, long window) {
  std::vector<long> years = input->GetYearList();
  long count = static_cast<long>(years.size());
  long expected = count >= window ? count - window + 1 : 0;
  Require(static_cast<long>(SizeOf(smoothed)) == expected, "windowed series has the wrong length");
  if (expected > 0)
    Require(smoothed->YearExists(years[(window - 1) / 2]), "windowed series starts elsewhere");
}

inline void Smooth(const Series& shifts, long window) {
  Series average(TCentroidTools::MovingAverage(shifts.get(), window));
  CheckWindowed(shifts, average, window);
  Series median(TCentroidTools::MedianSmoothing(shifts.get(), window));
  CheckWindowed(shifts, median, window);
  Series exponential(TCentroidTools::ExponentialSmoothing(shifts.get(), 2.0 / (window + 1.0)));
  Require(SizeOf(exponential) == SizeOf(shifts), "exponential smoothing dropped years");
}

inline void AnalyseChecked(TPatches* loaded, const Settings& settings) {
  std::unique_ptr<TPatches> cleaned;
  TPatches* current = loaded;
  if (settings.cleaning > 0) {
    cleaned.reset(TCentroidTools::CleanPatches(loaded, settings.cleaning));
    Require(cleaned->GetNumPatches() <= loaded->GetNumPatches(), "cleaning added patches");
    current = cleaned.get();
  }
  std::size_t years = TCentroidTools::MakeYearList(current).size();
  for (bool direction : {false, true}) {
    Series centroids(TCentroidTools::GetSubpopulationWeightedMeans(current, settings.threshold,
                                                                   settings.axis, direction));
    Require(SizeOf(centroids) == years, "one centroid per year of the year list");
    // A run reports "No years to report" instead of asking for shifts it cannot have.
    if (settings.burnIn < 0 || static_cast<std::size_t>(settings.burnIn) >= years)
      continue;
    Series shifts(TCentroidTools::GetRangeCoordShifts(centroids.get(), settings.burnIn));
    Require(SizeOf(shifts) == years - settings.burnIn, "one shift per year from the burn-in on");
    Smooth(shifts, settings.window);
  }
  if (current->GetNumPatches() > 0) {
    std::vector<double> areas = TCentroidTools::GetMCPAreas(current);
    Require(areas.size() == years, "one area per year of the year list");
    for (double area : areas)
      Require(!(area < 0), "negative polygon area");
  }
}

// The fixed messages mean a missing year or patch, which a run never meets once a collection
// is loaded; the analysis's own guards (TundrelError) are expected outcomes.
inline void Analyse(TPatches* patches, const Settings& settings) {
  try {
    AnalyseChecked(patches, settings);
  } catch (const char* message) {
    Fault(std::string("analysis raised \"") + message + "\"");
  } catch (const TundrelError&) {
  }
}

}  // namespace tundrel::fuzz
