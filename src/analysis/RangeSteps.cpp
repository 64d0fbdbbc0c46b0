/*
 * Computes, for each year of a patch collection's year list, a population-weighted centroid and
 * the occupied area, with the area gained and lost against a reference year, plus the distance and
 * bearing of the centroid's move from a reference point. RangeSweep's constructor checks the
 * settings and gathers each patch's place, area and reference-year population once. Steps then
 * sweeps the years in blocks, fills one StepSums per year, builds a RangeStep row from each, and
 * lastly fills each row's move through MoveBetween, which picks a geodesic or a planar measure.
 * SiteAreas turns a second collection into the per-patch areas the settings may carry.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include <tundrel/analysis/RangeSteps.hpp>
#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/geometry/Geodesy.hpp>
#include <tundrel/model/TundrelError.hpp>
#include <tundrel/util/Interruption.hpp>
#include "analysis/AnalysisInternals.hpp"
#include "model/PopulationColumn.hpp"

namespace tundrel {

namespace TCentroidTools {

namespace {

using detail::WeightedSums;

// Years swept together: a patch's populations of a block are read side by side, and the
// block's sums stay in the first level of the cache.
constexpr std::size_t kBlockYears = 256;

// A move of zero, negative, NaN or infinite length has no direction, so its bearing becomes NaN; a
// planar move of 0 km comes back as {0, NaN}.
RangeMove Directed(double distanceKm, double bearing) {
  if (!(distanceKm > 0) || !std::isfinite(distanceKm))
    bearing = std::nan("");
  return {distanceKm, bearing};
}

// What a patch brings to every step: its place, area and reference population.
struct SiteFacts {
  PopulationColumn column;
  double x, y, area;
  // True when the patch holds the reference year; with bothTimes, patches without it are left out
  // of every step.
  bool inReference;
  // The reference-year population, or 0 when the patch lacks that year.
  double reference;
  // Compared strictly with occupiedAbove, so a reference population equal to the limit counts as
  // unoccupied.
  bool occupiedInReference;
};

// One year's running totals: step weighs the year's populations, reference weighs the same sites'
// reference populations and is filled only with bothTimes; occupied, gained and lost are areas,
// occupiedSites a count.
struct StepSums {
  WeightedSums step, reference;
  double occupied = 0, gained = 0, lost = 0;
  long occupiedSites = 0;
};

class RangeSweep {
 public:
  RangeSweep(TPatches* patches, const RangeStepSettings& settings)
      : settings(settings), years(MakeYearList(patches)) {
    // start is a position in the year list, not a year: with years 2000 to 2009, start 3 names
    // 2003.
    if (settings.start < 0 || static_cast<std::size_t>(settings.start) >= years.size()) {
      throw TundrelError("Start position " + std::to_string(settings.start) + " is outside the " +
                         std::to_string(years.size()) + " years of the series");
    }
    const auto& patchMap = patches->GetPatchMap();
    // An empty area list gives every site area 1, so occupied then counts sites; otherwise there
    // must be one area per patch, in the map's order.
    if (!settings.areas.empty() && settings.areas.size() != patchMap.size()) {
      throw TundrelError(std::to_string(settings.areas.size()) + " site areas for " +
                         std::to_string(patchMap.size()) + " sites");
    }
    long referenceYear = years[static_cast<std::size_t>(settings.start)];
    sites.reserve(patchMap.size());
    for (const auto& entry : patchMap) {
      TPatch* patch = entry.second;
      PopulationColumn column(*patch);
      const double* reference = column.Find(referenceYear);
      // sites.size() is the index of the patch being added, which keeps it aligned with the area
      // list.
      double area = settings.areas.empty() ? 1.0 : settings.areas[sites.size()];
      sites.push_back({column, patch->GetX(), patch->GetY(), area, reference != nullptr,
                       reference ? *reference : 0.0,
                       reference != nullptr && *reference > settings.occupiedAbove});
    }
  }

  std::vector<RangeStep> Steps() const {
    std::vector<RangeStep> steps;
    steps.reserve(years.size());
    // Blocks hold at most kBlockYears: 600 years give blocks of 256, 256 and 88. The interrupt
    // check runs once per block.
    for (std::size_t blockStart = 0; blockStart < years.size(); blockStart += kBlockYears) {
      CheckForInterrupt();
      SweepBlock(blockStart, std::min(kBlockYears, years.size() - blockStart), steps);
    }
    // Without bothTimes each row's reference is the start year's own centroid. It is copied only
    // after all blocks are done, because that row may lie in any block; the per-row reference sums
    // are empty in this mode and are overwritten here.
    if (!settings.bothTimes) {
      const RangeStep& reference = steps[static_cast<std::size_t>(settings.start)];
      double referenceX = reference.x, referenceY = reference.y;
      for (RangeStep& step : steps) {
        step.referenceX = referenceX;
        step.referenceY = referenceY;
      }
    }
    // Each move runs from the reference point to the year's centroid, so without bothTimes the
    // start year's row has a move of length 0.
    for (RangeStep& step : steps) {
      step.move =
          MoveBetween(step.referenceX, step.referenceY, step.x, step.y, settings.coordinates);
    }
    return steps;
  }

 private:
  // Every patch in name order, and for each the years of the block, so that each step's
  // sums are formed in name order, as WeightedMeans forms them.
  void SweepBlock(std::size_t blockStart, std::size_t blockYears,
                  std::vector<RangeStep>& steps) const {
    // One StepSums per possible block year, zeroed on each call; only the first blockYears are
    // used.
    StepSums sums[kBlockYears];
    const long* blockYearList = years.data() + blockStart;
    // Consecutive years let a patch without gaps hand over the block's values at once.
    bool consecutive = static_cast<unsigned long>(blockYearList[blockYears - 1]) -
                           static_cast<unsigned long>(blockYearList[0]) ==
                       blockYears - 1;
    for (const SiteFacts& site : sites) {
      // With bothTimes, a site without the reference year adds to no sum, so the step and
      // reference centroids cover the same sites.
      if (settings.bothTimes && !site.inReference)
        continue;
      // Run is tried only for a consecutive block; when it gives a pointer, run[j] is the value of
      // the block's j-th year and no year is missing.
      if (const double* run =
              consecutive ? site.column.Run(blockYearList[0], blockYears) : nullptr) {
        for (std::size_t j = 0; j < blockYears; ++j)
          AddValue(sums[j], site, run[j]);
        continue;
      }
      // Otherwise each year is looked up on its own, and Find gives null for a year the patch
      // lacks.
      for (std::size_t j = 0; j < blockYears; ++j)
        Add(sums[j], site, site.column.Find(blockYearList[j]));
    }
    for (std::size_t j = 0; j < blockYears; ++j) {
      const StepSums& step = sums[j];
      RangeStep row{};
      row.year = blockYearList[j];
      // Sums are divided once per row, after every site has been added in name order.
      row.x = step.step.sumX / step.step.weight;
      row.y = step.step.sumY / step.step.weight;
      row.referenceX = step.reference.sumX / step.reference.weight;
      row.referenceY = step.reference.sumY / step.reference.weight;
      row.occupied = step.occupied;
      row.gained = step.gained;
      row.lost = step.lost;
      row.occupiedSites = step.occupiedSites;
      steps.push_back(row);
    }
  }

  void Add(StepSums& sums, const SiteFacts& site, const double* population) const {
    if (population == nullptr) {
      // A missing year counts as a loss for a site occupied in the reference year, but only
      // without bothTimes, where such sites still take part in the step.
      if (!settings.bothTimes && site.occupiedInReference)
        sums.lost += site.area;
      return;
    }
    AddValue(sums, site, *population);
  }

  // Without branches on occupancy, which the data decides at random: adding 0 leaves a
  // sum as it was.
  void AddValue(StepSums& sums, const SiteFacts& site, double population) const {
    sums.step.Add(site.x, site.y, population);
    if (settings.bothTimes)
      sums.reference.Add(site.x, site.y, site.reference);
    // Occupied means strictly above occupiedAbove: with area 2, a reference of 5, a limit of 0 and
    // a current 0, now is false and then is true, so lost grows by 2.
    bool now = population > settings.occupiedAbove;
    bool then = site.occupiedInReference;
    sums.occupied += now ? site.area : 0.0;
    sums.occupiedSites += now ? 1 : 0;
    sums.gained += now && !then ? site.area : 0.0;
    sums.lost += !now && then ? site.area : 0.0;
  }

  // Held by reference, so the settings passed to the constructor must outlive the sweep, as they
  // do within GetRangeSteps.
  const RangeStepSettings& settings;
  std::vector<long> years;
  std::vector<SiteFacts> sites;  // in name order
};

}  // namespace

RangeMove PlanarMove(double fromX, double fromY, double toX, double toY,
                     const RangeCoordinates& coordinates) {
  // Offsets in coordinate units become kilometres through kmPerUnit; when y grows downward, the
  // north component changes sign.
  double east = (toX - fromX) * coordinates.kmPerUnit;
  double north = (toY - fromY) * coordinates.kmPerUnit;
  if (!coordinates.yGrowsNorth)
    north = -north;
  // atan2(east, north) measures clockwise from north: due east gives 90 and due west -90, which
  // becomes 270 below.
  double bearing = std::atan2(east, north) * (180 / std::numbers::pi);
  // Adding 0 turns the -0 of a move due north into 0.
  bearing = bearing < 0 ? bearing + 360 : bearing + 0.0;
  return Directed(std::hypot(east, north), bearing);
}

RangeMove GeodesicMove(double fromLongitude, double fromLatitude, double toLongitude,
                       double toLatitude) {
  // Inverse takes latitude before longitude, while x and y here are longitude and latitude, so
  // each pair is swapped in the call.
  Geodesy::GeodesicLine line =
      Geodesy::Inverse(fromLatitude, fromLongitude, toLatitude, toLongitude);
  return Directed(line.distanceKm, line.bearing);
}

RangeMove MoveBetween(double fromX, double fromY, double toX, double toY,
                      const RangeCoordinates& coordinates) {
  // With lonLat the coordinates are read as degrees, and kmPerUnit and yGrowsNorth play no part.
  if (coordinates.lonLat)
    return GeodesicMove(fromX, fromY, toX, toY);
  return PlanarMove(fromX, fromY, toX, toY, coordinates);
}

std::vector<RangeStep> GetRangeSteps(TPatches* patches, const RangeStepSettings& settings) {
  return RangeSweep(patches, settings).Steps();
}

std::vector<double> SiteAreas(TPatches* patches, TPatches* areas) {
  std::vector<double> byName;
  byName.reserve(patches->GetPatchMap().size());
  const auto& areaMap = areas->GetPatchMap();
  for (const auto& [name, patch] : patches->GetPatchMap()) {
    // A patch with no populations gets NaN as its area and needs no entry in the area collection.
    if (patch->GetPopulations().empty()) {
      byName.push_back(std::nan(""));
      continue;
    }
    auto found = areaMap.find(name);
    // A name missing from areas becomes an empty view, so it fails with the same message as a site
    // whose area series is empty.
    TPatch::PopulationView view = found == areaMap.end()
                                      ? TPatch::PopulationView(nullptr, 0, nullptr, 0)
                                      : found->second->GetPopulations();
    if (view.empty())
      throw TundrelError("Site \"" + name + "\" has no area");
    auto first = *view.begin();
    for (const auto& [year, area] : view) {
      // Written as !(==) so that a NaN area also fails; areas of 3 in 2000 and 4 in 2001 throw,
      // naming both years.
      if (!(area == first.second)) {
        throw TundrelError("Site \"" + name + "\" has one area in year " +
                           std::to_string(first.first) + " and another in year " +
                           std::to_string(year));
      }
    }
    byName.push_back(first.second);
  }
  return byName;
}

}  // namespace TCentroidTools

}  // namespace tundrel
