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

// Years beyond this many (a start year far outside 0 to 99999999 stretches the year list
// to billions) would keep the run going for hours and fill memory with empty rows.
constexpr long kMostYears = 1000000;

// The shift series start at position burn-in of the year list; when there is no such
// position the run has nothing to report, and the message says why.
void RequireYearsToReport(const RunSettings& settings, TPatches* patches, std::size_t years) {
  std::string why;
  if (patches->GetNumPatches() == 0) {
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

// The centroid series of one edge and its shifts from the burn-in year.
void ComputeEdge(const RunSettings& settings, TPatches* patches, bool direction,
                 std::unique_ptr<TCentroids>& centroids, std::unique_ptr<TCentroids>& shifts) {
  centroids.reset(TCentroidTools::GetSubpopulationWeightedMeans(patches, settings.threshold,
                                                                settings.axis, direction));
  shifts.reset(TCentroidTools::GetRangeCoordShifts(centroids.get(), settings.burnIn));
}

TCentroids* Smooth(const RunSettings& settings, TCentroids* shifts) {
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
    std::unique_ptr<TCentroids>& shifts;
  };
  for (const Edge& edge : {Edge{"Smooth the northern shifts", edges.northShifts},
                           Edge{"Smooth the southern shifts", edges.southShifts}}) {
    if (median)
      progress(edge.announcement);
    std::unique_ptr<TCentroids> smoothed(Smooth(settings, edge.shifts.get()));
    if (median)
      progress("Reassign");
    edge.shifts = std::move(smoothed);
  }
}

}  // namespace

void RequireYearSpanWithinLimit(const TCentroidTools::YearSpan& span) {
  if (span.Count() > kMostYears) {
    throw TundrelError("Too many years to report: the patches' years span " +
                       FormatInteger(span.Count()) + " years, from " + FormatInteger(span.first) +
                       " to " + FormatInteger(span.last) + " (at most " +
                       FormatInteger(kMostYears) + ")");
  }
}

EdgeSeries ComputeEdgeRun(const RunSettings& settings, TPatches* patches,
                          const ProgressLine& progress) {
  TCentroidTools::YearSpan span = TCentroidTools::GetYearSpan(patches);
  RequireYearSpanWithinLimit(span);
  RequireYearsToReport(settings, patches, static_cast<std::size_t>(span.Count()));
  EdgeSeries edges;
  ComputeEdge(settings, patches, false, edges.southCentroids, edges.southShifts);
  ComputeEdge(settings, patches, true, edges.northCentroids, edges.northShifts);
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
