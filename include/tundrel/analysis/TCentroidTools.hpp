#pragma once

#include <string>
#include <vector>

#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/model/TPoint.hpp>

namespace tundrel {

// The centroid analysis: free functions over patch collections and centroid series.
// Inputs are only read. Every object returned (collection, series, point) is new and
// belongs to the caller. Visits of all patches go in name order, and sums are formed
// in that order, so results are the same bit for bit on every run.
namespace TCentroidTools {

// Cleaning and the year list.
// Copies of the patches holding `threshold` consecutive entries of their own year list
// with a population other than 0; same resolution as the input.
TPatches* CleanPatches(TPatches* patches, long threshold);
// The collection's time steps: every year that a patch holds or that the collection lists
// among its time steps (TPatches::SetTimeSteps), ascending, of any sign and size. Nothing
// is filled in: a table surveyed in 2003, 2005 and 2010 has those three years. Empty for
// an empty collection.
std::vector<long> MakeYearList(TPatches* patches);
// The first and last year of that list without making it ({0, -1} when it is empty).
struct YearSpan {
  long first, last;
  long Count() const { return last >= first ? last - first + 1 : 0; }
};
YearSpan GetYearSpan(TPatches* patches);
// Refuses, with "Too many years to report: ...", a span of more than a million years:
// every analysis that goes through the whole year list of a collection calls it first
// (or its front end does), so that a nonsense start year ends in a message, not in hours
// of work and a memory full of empty rows.
void RequireYearSpanWithinLimit(const YearSpan& span);

// Population sums and means of one year, and their whole-series forms over the year
// list. An empty year gives NaN coordinates.
// The year's populations of the patches holding it.
double SumPopulations(TPatches* patches, long year);
// The population-weighted centroid of the patches holding the year.
TPoint* WeightedMeans(TPatches* patches, long year);
TCentroids* WeightedMeans(TPatches* patches);
// The plain centroid of the patches with a population above 0 in the year.
TPoint* Means(TPatches* patches, long year);
TCentroids* Means(TPatches* patches);
// Positions of the patches with a population above 0 in the year, in name order.
std::vector<TPoint*> GetNonzeroPoints(TPatches* patches, long year);

// Range-edge subpopulations. The direction flag true walks from the smallest
// coordinate (the northern edge), false from the largest (the southern edge); only an
// upper-case 'X' selects the X axis.
// The patch names in ascending order of the coordinate, in a selection sort's tie order.
std::vector<std::string> SortOnOrdinate(TPatches* patches, char axis);
// The year's edge: copies of the patches gathered along `names` until the share
// `threshold` of the year's total is reached, the last one with the part still missing.
TPatches* GetSubpopulation(TPatches* patches, std::vector<std::string> names, double threshold,
                           long year, bool direction);
// The weighted (plain) centroid of the edge in every year of the year list.
TCentroids* GetSubpopulationWeightedMeans(TPatches* patches, double threshold, char axis,
                                          bool direction);
TCentroids* GetSubpopulationMeans(TPatches* patches, double threshold, char axis, bool direction);

// Shifts and differences between series. Points are subtracted coordinate by
// coordinate; a start position outside the years and an empty series where a first year
// is needed are refused with a TundrelError, a missing year with "Year does not exist.".
//
// The point at position `start` of the series' years minus the point of each year from there.
TCentroids* GetRangeCoordShifts(TCentroids* series, long start);
// first minus second, for every year of the first series.
TCentroids* GetDiffs(TCentroids* first, TCentroids* second);
// One point of `first` (the year before position `start` of second's years, or its first
// year for a start of 0) minus the point of `second` in each year from position `start`.
TCentroids* GetDiffInitial(TCentroids* first, TCentroids* second, long start);
// Each year's point minus the point of the calendar year before, from the second year on.
TCentroids* GetYearlyRangeCoordShifts(TCentroids* series);
// The yearly shift of `second` as a signed percentage of the gap first minus second.
TCentroids* GetPropYearlyRangeCoordShifts(TCentroids* first, TCentroids* second);
// How far each year's absolute GetDiffInitial distance is from the first year's, as a
// percentage of that first distance: never negative.
TCentroids* GetPropInitialRangeCoordShifts(TCentroids* first, TCentroids* second, long start);

// Smoothing of series and of number lists. A window covers that many consecutive
// entries; the series forms write each window's value under the year at position
// (window - 1) / 2 of it, so a window longer than the series gives an empty result.
// Windows below 1 are refused with a TundrelError, by this check.
void RequireWindow(long window);
// The mean of each window, x and y apart.
TCentroids* MovingAverage(TCentroids* series, long window);
// The median of each window, x and y apart; an even window takes the upper middle.
TCentroids* MedianSmoothing(TCentroids* series, long window);
// Level = level + alpha * (value - level) from the first entry on, for every year.
TCentroids* ExponentialSmoothing(TCentroids* series, double alpha);
std::vector<double> MovingAverageSmoothing(std::vector<double> values, long window);
std::vector<double> ExponentialSmoothing(std::vector<double> values, double alpha);

// Minimum convex polygon areas of the occupied patches (in squared coordinate units): 0 when
// fewer than three places are occupied or all lie on one line, NaN in a year in which an
// occupied patch has an infinite or NaN coordinate (as an MP file may give), whatever the
// other patches.
double GetMCPArea(TPatches* patches, long year);
std::vector<double> GetMCPAreas(TPatches* patches);

}  // namespace TCentroidTools

}  // namespace tundrel
