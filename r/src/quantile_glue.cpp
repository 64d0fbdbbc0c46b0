// Glue for the quantile positions: a file or a table in, the positions of every time step
// at every p out, as list(year, position) with the positions step by step, p within a step.
// Conversion only; no C++ exception leaves it (see guarded.h).
#include <Rcpp.h>

#include <memory>
#include <string>
#include <vector>

#include <tundrel/analysis/QuantilePositions.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/run/EdgeRun.hpp>
#include <tundrel/run/RunSettings.hpp>

#include "edge_rows.h"
#include "guarded.h"
#include "loading.h"

using namespace tundrel;

namespace {

// A burn-in that leaves no step is refused with the edge run's own message.
Rcpp::List QuantileRows(std::unique_ptr<TPatches> patches, const std::string& axis,
                        bool fromSmallest, const Rcpp::NumericVector& p, int burnIn) {
  TCentroidTools::QuantileSeries series = TCentroidTools::GetQuantilePositions(
      patches.get(), axis.at(0), fromSmallest, std::vector<double>(p.begin(), p.end()));
  RunSettings settings;
  settings.burnIn = burnIn;
  RequireYearsToReport(settings, patches->GetNumPatches(), series.years.size(),
                       "the MP file has no patches");
  Rcpp::IntegerVector year(series.years.size());
  for (std::size_t row = 0; row < series.years.size(); ++row)
    year[static_cast<R_xlen_t>(row)] = tundrel_glue::YearForR(series.years[row]);
  return Rcpp::List::create(Rcpp::Named("year") = year,
                            Rcpp::Named("position") = Rcpp::NumericVector(series.positions.begin(),
                                                                          series.positions.end()),
                            Rcpp::Named("resolution") = patches->GetResolution());
}

}  // namespace

// [[Rcpp::export(rng = false)]]
SEXP file_quantiles(std::string file, int start_year, std::string axis, bool from_smallest,
                    Rcpp::NumericVector p, int burn_in) {
  return tundrel_glue::Guarded([&]() -> SEXP {
    return QuantileRows(tundrel_glue::LoadFile(file, start_year), axis, from_smallest, p, burn_in);
  });
}

// The table is loaded as the edges load it (y negated where it grows north), so that its
// sites are named, and tied sites summed, in the same order.
// [[Rcpp::export(rng = false)]]
SEXP table_quantiles(SEXP site, SEXP site_names, SEXP x, SEXP y, SEXP year, SEXP abundance,
                     double resolution, bool y_north, SEXP steps, std::string axis,
                     bool from_smallest, Rcpp::NumericVector p, int burn_in) {
  return tundrel_glue::Guarded([&]() -> SEXP {
    return QuantileRows(tundrel_glue::LoadTable(site, site_names, x, y, year, abundance, resolution,
                                                y_north, steps),
                        axis, from_smallest, p, burn_in);
  });
}
