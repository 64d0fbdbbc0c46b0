// Glue for the whole range per time step: centroid, its move from the reference step, and
// occupied, gained and lost area. It converts only; every definition is the library's.
#include <Rcpp.h>

#include <memory>
#include <string>
#include <vector>

#include <tundrel/analysis/RangeSteps.hpp>
#include <tundrel/model/TPatches.hpp>

#include "edge_rows.h"
#include "guarded.h"
#include "loading.h"

using namespace tundrel;
using tundrel_glue::Guarded;
using tundrel_glue::YearForR;

namespace {

Rcpp::List RangeRows(TPatches* patches, const TCentroidTools::RangeStepSettings& settings) {
  std::vector<TCentroidTools::RangeStep> steps = TCentroidTools::GetRangeSteps(patches, settings);
  auto count = static_cast<R_xlen_t>(steps.size());
  Rcpp::IntegerVector year(count), sites(count);
  Rcpp::NumericVector x(count), y(count), referenceX(count), referenceY(count), distance(count),
      bearing(count), occupied(count), gained(count), lost(count);
  for (R_xlen_t row = 0; row < count; ++row) {
    const TCentroidTools::RangeStep& step = steps[static_cast<std::size_t>(row)];
    year[row] = YearForR(step.year);
    x[row] = step.x;
    y[row] = step.y;
    referenceX[row] = step.referenceX;
    referenceY[row] = step.referenceY;
    distance[row] = step.move.distanceKm;
    bearing[row] = step.move.bearing;
    occupied[row] = step.occupied;
    gained[row] = step.gained;
    lost[row] = step.lost;
    sites[row] = static_cast<int>(step.occupiedSites);
  }
  return Rcpp::List::create(Rcpp::Named("year") = year, Rcpp::Named("x") = x, Rcpp::Named("y") = y,
                            Rcpp::Named("ref_x") = referenceX, Rcpp::Named("ref_y") = referenceY,
                            Rcpp::Named("distance_km") = distance, Rcpp::Named("bearing") = bearing,
                            Rcpp::Named("occupied") = occupied, Rcpp::Named("gained") = gained,
                            Rcpp::Named("lost") = lost, Rcpp::Named("occupied_sites") = sites,
                            Rcpp::Named("resolution") = patches->GetResolution());
}

TCentroidTools::RangeStepSettings RangeSettings(int burnIn, double occupiedAbove, bool bothTimes) {
  TCentroidTools::RangeStepSettings settings;
  settings.start = burnIn;
  settings.occupiedAbove = occupiedAbove;
  settings.bothTimes = bothTimes;
  return settings;
}

}  // namespace

// Areas come back as counts of patches: R gives them the patches' area.
// [[Rcpp::export(rng = false)]]
SEXP file_range(std::string file, int start_year, int burn_in, double occupied_above,
                bool both_times) {
  return Guarded([&]() -> SEXP {
    std::unique_ptr<TPatches> patches = tundrel_glue::LoadFile(file, start_year);
    TCentroidTools::RangeStepSettings settings = RangeSettings(burn_in, occupied_above, both_times);
    settings.coordinates.kmPerUnit = patches->GetResolution();
    return RangeRows(patches.get(), settings);
  });
}

// The table's y as it is, `y_north` saying which way it grows. `area`, when not NULL, gives
// each row's site area: it is loaded as a table of its own, whose sites are named as those of
// the abundances; otherwise areas come back as counts of sites.
// [[Rcpp::export(rng = false)]]
SEXP table_range(SEXP site, SEXP site_names, SEXP x, SEXP y, SEXP year, SEXP abundance, SEXP area,
                 double resolution, bool lonlat, bool y_north, int burn_in, double occupied_above,
                 bool both_times, SEXP steps) {
  return Guarded([&]() -> SEXP {
    std::unique_ptr<TPatches> patches =
        tundrel_glue::LoadTable(site, site_names, x, y, year, abundance, resolution, false, steps);
    TCentroidTools::RangeStepSettings settings = RangeSettings(burn_in, occupied_above, both_times);
    settings.coordinates.lonLat = lonlat;
    settings.coordinates.kmPerUnit = resolution;
    settings.coordinates.yGrowsNorth = y_north;
    if (!Rf_isNull(area)) {
      std::unique_ptr<TPatches> areas = tundrel_glue::LoadTable(site, site_names, x, y, year, area,
                                                                resolution, false, R_NilValue);
      settings.areas = TCentroidTools::SiteAreas(patches.get(), areas.get());
    }
    return RangeRows(patches.get(), settings);
  });
}
