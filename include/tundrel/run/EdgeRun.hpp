#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/run/RunSettings.hpp>

namespace tundrel {

// Both edges' centroid series and their shift series, owned here. North walks from the
// smallest coordinate, south from the largest.
struct EdgeSeries {
  std::unique_ptr<TCentroids> northCentroids, southCentroids, northShifts, southShifts;
};

// Receives each progress line of the median smoothing ("Smooth the northern shifts",
// "Reassign", ...).
using ProgressLine = std::function<void(const std::string&)>;

// The patches a run analyses: with a patch size threshold above 0, the copies of those
// that pass cleaning replace the loaded ones.
void CleanForRun(const RunSettings& settings, std::unique_ptr<TPatches>& patches);

// The year-span check, both edges, the "No years to report" checks that come before
// smoothing, the shifts from the burn-in year, and the smoothing asked for (shift series
// replaced by their smoothed forms). The patches are only read.
EdgeSeries ComputeEdgeRun(const RunSettings& settings, TPatches* patches,
                          const ProgressLine& progress);

// Refuses, with "No years to report: ...", a run that has nothing to report: no patches
// or sites (`withoutSites` says why there are none), no years, or a burn-in outside them.
void RequireYearsToReport(const RunSettings& settings, long sites, std::size_t years,
                          const std::string& withoutSites);

// What a run does once both edges' centroid series exist: the shifts from the burn-in
// year and the smoothing asked for.
void ShiftAndSmooth(const RunSettings& settings, EdgeSeries& edges, const ProgressLine& progress);

// The first reported year; throws "No years to report: the smoothing window W is longer
// than ..." when none.
long FirstReportYear(const RunSettings& settings, const EdgeSeries& edges);

}  // namespace tundrel
