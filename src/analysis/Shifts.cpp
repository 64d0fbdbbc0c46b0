/*
 * Builds new centroid series by subtracting points: shifts against a fixed reference, differences
 * between two series year by year, changes from one calendar year to the next, and percentages
 * built from these. Every point read through GetCoords is held in a unique_ptr and freed after
 * use, and each result is a newly allocated series that the caller owns.
 */
#include <cmath>
#include <memory>
#include <string>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TundrelError.hpp>

namespace tundrel {

namespace TCentroidTools {

namespace {

using PointPtr = std::unique_ptr<TPoint>;

// start is a position in the year list, valid from 0 to size - 1.
void RequireStartPosition(const std::vector<long>& years, long start) {
  if (start < 0 || static_cast<std::size_t>(start) >= years.size()) {
    throw TundrelError("Start position " + std::to_string(start) + " is outside the " +
                       std::to_string(years.size()) + " years of the series");
  }
}

void RequireYears(const std::vector<long>& years) {
  if (years.empty())
    throw TundrelError("The series holds no year");
}

// reference - point of the year, both read from series.
TPoint* DiffFrom(TPoint* reference, TCentroids* series, long year) {
  // The point read from series is freed on return; only the new difference leaves.
  PointPtr point(series->GetCoords(year));
  return reference->Diff(point.get());
}

}  // namespace

TCentroids* GetRangeCoordShifts(TCentroids* series, long start) {
  std::vector<long> years = series->GetYearList();
  RequireStartPosition(years, start);
  // The reference stays fixed while each year from the start position on is compared with it, so
  // the start year's entry is the reference against itself and years before start get no entry.
  PointPtr reference(series->GetCoords(years[start]));
  std::unique_ptr<TCentroids> shifts(new TCentroids(""));
  for (std::size_t i = start; i < years.size(); ++i)
    shifts->SetCoords(years[i], DiffFrom(reference.get(), series, years[i]));
  return shifts.release();
}

TCentroids* GetDiffs(TCentroids* first, TCentroids* second) {
  std::unique_ptr<TCentroids> diffs(new TCentroids(""));
  for (long year : first->GetYearList()) {
    PointPtr point(first->GetCoords(year));
    // Each year of first minus the same year of second; years found only in second are not
    // visited.
    diffs->SetCoords(year, DiffFrom(point.get(), second, year));
  }
  return diffs.release();
}

// For a start above 0 the reference is the year just before the start position.
TCentroids* GetDiffInitial(TCentroids* first, TCentroids* second, long start) {
  std::vector<long> years = second->GetYearList();
  RequireStartPosition(years, start);
  // Positions come from second's year list, but the reference is read from first: start 3 reads
  // first at position 2, start 0 at position 0.
  PointPtr reference(first->GetCoords(years[start > 0 ? start - 1 : 0]));
  std::unique_ptr<TCentroids> diffs(new TCentroids(""));
  for (std::size_t i = start; i < years.size(); ++i)
    diffs->SetCoords(years[i], DiffFrom(reference.get(), second, years[i]));
  return diffs.release();
}

// Current minus the calendar year before, which the series must hold.
TCentroids* GetYearlyRangeCoordShifts(TCentroids* series) {
  std::vector<long> years = series->GetYearList();
  RequireYears(years);
  std::unique_ptr<TCentroids> shifts(new TCentroids(""));
  // The loop starts at position 1, so the first year has no entry and a one-year series gives an
  // empty result.
  for (std::size_t i = 1; i < years.size(); ++i) {
    PointPtr current(series->GetCoords(years[i]));
    shifts->SetCoords(years[i], DiffFrom(current.get(), series, years[i] - 1));
  }
  return shifts.release();
}

TCentroids* GetPropYearlyRangeCoordShifts(TCentroids* first, TCentroids* second) {
  std::unique_ptr<TCentroids> gaps(GetDiffs(first, second));
  std::unique_ptr<TCentroids> yearly(GetYearlyRangeCoordShifts(second));
  std::unique_ptr<TCentroids> shares(new TCentroids(""));
  for (long year : yearly->GetYearList()) {
    PointPtr change(yearly->GetCoords(year));
    PointPtr gap(gaps->GetCoords(year));
    // Per axis, the yearly change of second as a percentage of the gap between the series in that
    // year: a change of 2 against a gap of 8 gives 25.
    shares->SetCoords(year, new TPoint(change->X() / gap->X() * 100, change->Y() / gap->Y() * 100));
  }
  return shares.release();
}

TCentroids* GetPropInitialRangeCoordShifts(TCentroids* first, TCentroids* second, long start) {
  std::unique_ptr<TCentroids> distances(GetDiffInitial(first, second, start));
  std::vector<long> years = distances->GetYearList();
  RequireYears(years);
  // The base is the distance at the start position, which is the first year of distances.
  PointPtr base(distances->GetCoords(years.front()));
  double baseX = std::abs(base->X());
  double baseY = std::abs(base->Y());
  std::unique_ptr<TCentroids> shares(new TCentroids(""));
  for (long year : years) {
    PointPtr distance(distances->GetCoords(year));
    // The change in absolute distance as a share of the base: with a base x of 10 and a distance x
    // of -4, |4 - 10| / 10 * 100 gives 60; for a nonzero base the first year always gives 0.
    shares->SetCoords(year, new TPoint(std::abs(std::abs(distance->X()) - baseX) / baseX * 100,
                                       std::abs(std::abs(distance->Y()) - baseY) / baseY * 100));
  }
  return shares.release();
}

}  // namespace TCentroidTools

}  // namespace tundrel
