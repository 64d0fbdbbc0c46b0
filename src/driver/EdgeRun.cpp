#include "driver/EdgeRun.hpp"

#include <cstddef>
#include <vector>

#include "analysis/TCentroidTools.hpp"
#include "driver/NumberFormat.hpp"
#include "model/TundrelError.hpp"

namespace {

std::string CountOfYears(std::size_t years) {
  return std::to_string(years) + (years == 1 ? " year" : " years");
}

// The shift series start at position burn-in of the year list; when there is no such
// position the run has nothing to report, and the message says why.
void RequireYearsToReport(const RunSettings& settings, TPatches* current, TCentroids* centroids) {
  std::size_t years = centroids->GetYearList().size();
  std::string why;
  if (current->GetNumPatches() == 0) {
    why = settings.patchSizeThreshold > 0 ? "cleaning removed every patch"
                                          : "the MP file has no patches";
  } else if (years == 0) {
    why = "the patches hold no years";
  } else if (settings.burnIn < 0) {
    why = "burn-in " + FormatInteger(settings.burnIn) + " is negative";
  } else if (static_cast<std::size_t>(settings.burnIn) >= years) {
    why = "burn-in " + FormatInteger(settings.burnIn) + " is not below the " + CountOfYears(years) +
          " of the file";
  } else {
    return;
  }
  throw TundrelError("No years to report: " + why);
}

void ComputeEdges(const RunSettings& settings, TPatches* current, EdgeSeries& edges) {
  edges.southCentroids.reset(TCentroidTools::GetSubpopulationWeightedMeans(
      current, settings.threshold, settings.axis, false));
  RequireYearsToReport(settings, current, edges.southCentroids.get());
  edges.southShifts.reset(
      TCentroidTools::GetRangeCoordShifts(edges.southCentroids.get(), settings.burnIn));
  edges.northCentroids.reset(TCentroidTools::GetSubpopulationWeightedMeans(
      current, settings.threshold, settings.axis, true));
  edges.northShifts.reset(
      TCentroidTools::GetRangeCoordShifts(edges.northCentroids.get(), settings.burnIn));
}

// Replaces both shift series by their smoothed forms, north first. The median smoothing
// reports its progress.
void SmoothShifts(const RunSettings& settings, EdgeSeries& edges, const ProgressLine& progress) {
  auto smooth = [&](TCentroids* shifts) -> TCentroids* {
    switch (settings.smoothing) {
      case Smoothing::kMovingAverage:
        return TCentroidTools::MovingAverage(shifts, settings.window);
      case Smoothing::kMovingMedian:
        return TCentroidTools::MedianSmoothing(shifts, settings.window);
      case Smoothing::kExponential:
        return TCentroidTools::ExponentialSmoothing(shifts, 2.0 / (settings.window + 1.0));
      case Smoothing::kNone:
        break;
    }
    return nullptr;
  };
  if (settings.smoothing == Smoothing::kNone)
    return;
  bool median = settings.smoothing == Smoothing::kMovingMedian;
  if (median)
    progress("Smooth the northern shifts");
  std::unique_ptr<TCentroids> north(smooth(edges.northShifts.get()));
  if (median)
    progress("Reassign");
  edges.northShifts = std::move(north);
  if (median)
    progress("Smooth the southern shifts");
  std::unique_ptr<TCentroids> south(smooth(edges.southShifts.get()));
  if (median)
    progress("Reassign");
  edges.southShifts = std::move(south);
}

// Years beyond this many (a start year far outside 0 to 99999999 stretches the year list
// to billions) would keep the run going for hours and fill memory with empty rows.
constexpr long kMostYears = 1000000;

}  // namespace

void RequireYearSpanWithinLimit(TPatches* patches) {
  TCentroidTools::YearSpan span = TCentroidTools::GetYearSpan(patches);
  if (span.Count() > kMostYears) {
    throw TundrelError("Too many years to report: the patches' years span " +
                       FormatInteger(span.Count()) + " years, from " + FormatInteger(span.first) +
                       " to " + FormatInteger(span.last) + " (at most " +
                       FormatInteger(kMostYears) + ")");
  }
}

EdgeSeries ComputeEdgeRun(const RunSettings& settings, TPatches* patches,
                          const ProgressLine& progress) {
  RequireYearSpanWithinLimit(patches);
  EdgeSeries edges;
  ComputeEdges(settings, patches, edges);
  SmoothShifts(settings, edges, progress);
  return edges;
}

long FirstReportYear(const RunSettings& settings, const EdgeSeries& edges) {
  std::vector<long> years = edges.northShifts->GetYearList();
  if (years.empty()) {
    std::size_t totalYears = edges.northCentroids->GetYearList().size();
    std::size_t shiftYears = totalYears - static_cast<std::size_t>(settings.burnIn);
    throw TundrelError("No years to report: the smoothing window " +
                       FormatInteger(settings.window) + " is longer than the " +
                       CountOfYears(shiftYears) + " of the shift series");
  }
  return years.front();
}
