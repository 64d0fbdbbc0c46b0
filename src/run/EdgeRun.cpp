/*
 * Computes the northern and southern edge centroid series of a patch set, their shifts from the
 * burn-in position, and their optional smoothing. ComputeEdgeRun builds the year list and refuses
 * a run with nothing to report. It then walks the patches with EdgeWalk once per edge and calls
 * ShiftAndSmooth, which GridEdgeRun::Finish also uses. RequireYearsToReport raises the "No years
 * to report" errors before the walk, and FirstReportYear raises them after smoothing.
 */
#include <tundrel/run/EdgeRun.hpp>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TundrelError.hpp>
#include "analysis/EdgeWalk.hpp"

namespace tundrel {

namespace {

// Singular only for exactly one: 1 gives "1 year", 3 gives "3 years".
std::string CountOfYears(std::size_t years) {
  return std::to_string(years) + (years == 1 ? " year" : " years");
}

TCentroids* Smooth(const RunSettings& settings, TCentroids* shifts) {
  switch (settings.smoothing) {
    case Smoothing::kMovingAverage:
      return TCentroidTools::MovingAverage(shifts, settings.window);
    case Smoothing::kMovingMedian:
      return TCentroidTools::MedianSmoothing(shifts, settings.window);
    case Smoothing::kExponential:
      // The factor is 2 / (window + 1): a window of 9 gives 0.2.
      return TCentroidTools::ExponentialSmoothing(shifts, 2.0 / (settings.window + 1.0));
    case Smoothing::kNone:
      break;
  }
  // Never reached from SmoothShifts, which returns early when there is no smoothing.
  return nullptr;
}

// Replaces both shift series by their smoothed forms, north first. The median smoothing
// reports its progress: each series is announced, and "Reassign" follows once its
// smoothed form exists.
void SmoothShifts(const RunSettings& settings, EdgeSeries& edges, const ProgressLine& progress) {
  if (settings.smoothing == Smoothing::kNone)
    return;
  bool median = settings.smoothing == Smoothing::kMovingMedian;
  struct Edge {
    const char* announcement;
    // A reference to the pointer held in edges, so assigning to it below replaces that series in
    // place.
    std::unique_ptr<TCentroids>& shifts;
  };
  for (const Edge& edge : {Edge{"Smooth the northern shifts", edges.northShifts},
                           Edge{"Smooth the southern shifts", edges.southShifts}}) {
    if (median)
      progress(edge.announcement);
    // The smoothed series is built from the current one before the assignment frees it.
    std::unique_ptr<TCentroids> smoothed(Smooth(settings, edge.shifts.get()));
    if (median)
      progress("Reassign");
    edge.shifts = std::move(smoothed);
  }
}

// The report's years: the years held, or for an MP file's report the span from at most
// 99999999 to at least 0 (see RunSettings::mpYearBounds).
std::vector<long> RunYears(const RunSettings& settings, TPatches* patches) {
  if (!settings.mpYearBounds)
    return TCentroidTools::MakeYearList(patches);
  TCentroidTools::YearSpan span = TCentroidTools::GetYearSpan(patches);
  // An empty span stays empty, which gives no years, and RequireYearsToReport then refuses the
  // run.
  if (span.Count() > 0) {
    span.first = std::min(span.first, TPatch::kNoMinYear);
    span.last = std::max(span.last, TPatch::kNoMaxYear);
  }
  // Checked before reserving, since widening can make the span long.
  TCentroidTools::RequireYearSpanWithinLimit(span);
  std::vector<long> years;
  years.reserve(static_cast<std::size_t>(span.Count()));
  for (long year = span.first; year <= span.last; ++year)
    years.push_back(year);
  return years;
}

}  // namespace

// The shift series start at position burn-in of the year list; when there is no such
// position the run has nothing to report, and the message says why.
void RequireYearsToReport(const RunSettings& settings, long sites, std::size_t years,
                          const std::string& withoutSites) {
  std::string why;
  // The checks run in this order, so a run without sites says so even with a bad burn-in. With 5
  // years, a burn-in of 5 gives "burn-in 5 is not below the 5 years of the file".
  if (sites == 0) {
    why = settings.patchSizeThreshold > 0 ? "cleaning removed every patch" : withoutSites;
  } else if (years == 0) {
    why = "the patches hold no years";
  } else if (settings.burnIn < 0) {
    why = "burn-in " + std::to_string(settings.burnIn) + " is negative";
  } else if (static_cast<std::size_t>(settings.burnIn) >= years) {
    why = "burn-in " + std::to_string(settings.burnIn) + " is not below the " +
          CountOfYears(years) + " of the file";
  } else {
    return;
  }
  throw TundrelError("No years to report: " + why);
}

void ShiftAndSmooth(const RunSettings& settings, EdgeSeries& edges, const ProgressLine& progress) {
  // Each shift series starts at position burn-in of its centroid series, south first.
  edges.southShifts.reset(
      TCentroidTools::GetRangeCoordShifts(edges.southCentroids.get(), settings.burnIn));
  edges.northShifts.reset(
      TCentroidTools::GetRangeCoordShifts(edges.northCentroids.get(), settings.burnIn));
  SmoothShifts(settings, edges, progress);
}

void CleanForRun(const RunSettings& settings, std::unique_ptr<TPatches>& patches) {
  // reset frees the old patches only after CleanPatches has built the cleaned set from them.
  if (settings.patchSizeThreshold > 0)
    patches.reset(TCentroidTools::CleanPatches(patches.get(), settings.patchSizeThreshold));
}

EdgeSeries ComputeEdgeRun(const RunSettings& settings, TPatches* patches,
                          const ProgressLine& progress) {
  std::vector<long> years = RunYears(settings, patches);
  // The patch count is taken after any cleaning, so an emptied set gets the cleaning message
  // instead of withoutSites.
  RequireYearsToReport(settings, patches->GetNumPatches(), years.size(),
                       "the MP file has no patches");
  EdgeSeries edges;
  // The years move into the walk; false asks for the southern edge and true for the northern one.
  TCentroidTools::detail::EdgeWalk walk(patches, settings.axis, std::move(years));
  edges.southCentroids.reset(walk.WeightedMeans(settings.threshold, false));
  edges.northCentroids.reset(walk.WeightedMeans(settings.threshold, true));
  ShiftAndSmooth(settings, edges, progress);
  return edges;
}

long FirstReportYear(const RunSettings& settings, const EdgeSeries& edges) {
  std::vector<long> years = edges.northShifts->GetYearList();
  if (years.empty()) {
    std::size_t totalYears = edges.northCentroids->GetYearList().size();
    // The shift years are the centroid years less the burn-in. For example, 20 years with burn-in
    // 5 are reported as 15.
    std::size_t shiftYears = totalYears - static_cast<std::size_t>(settings.burnIn);
    throw TundrelError("No years to report: the smoothing window " +
                       std::to_string(settings.window) + " is longer than the " +
                       CountOfYears(shiftYears) + " of the shift series");
  }
  return years.front();
}

}  // namespace tundrel
