// Glue of the layer-by-layer run of a raster: R holds the run behind an external pointer and
// hands it one layer at a time, read in place, so that no more than a layer is in memory at
// once. Every call returns list(error = message) on an error, like the rest of the glue.
#include <Rcpp.h>

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <tundrel/model/TundrelError.hpp>
#include <tundrel/run/EdgeRun.hpp>
#include <tundrel/run/GridEdgeRun.hpp>
#include <tundrel/run/RunSettings.hpp>
#include <tundrel/table/TTableLoader.hpp>

#include "edge_rows.h"
#include "guarded.h"

using namespace tundrel;
using tundrel_glue::Guarded;

namespace {

// The run and the settings that its rows need at the end.
struct GridRun {
  RunSettings settings;
  std::unique_ptr<GridEdgeRun> run;
};

using GridPointer = Rcpp::XPtr<GridRun>;

// The run behind the pointer; a pointer restored from a saved session points nowhere.
GridEdgeRun& RunOf(SEXP pointer) {
  GridRun* grid = GridPointer(pointer).get();
  if (grid == nullptr || !grid->run)
    throw TundrelError("The raster run is no longer available: start it again");
  return *grid->run;
}

std::span<const double> Layer(SEXP values) {
  if (TYPEOF(values) != REALSXP)
    throw TundrelError("A raster layer must come as doubles");
  return {REAL(values), static_cast<std::size_t>(XLENGTH(values))};
}

}  // namespace

// [[Rcpp::export(rng = false)]]
SEXP grid_run_new(std::string axis, double threshold, int burn_in, int min_occupied_years,
                  std::string smoothing, int window, std::vector<double> column_x,
                  std::vector<double> row_y, bool y_north,
                  Rcpp::Nullable<Rcpp::NumericVector> row_weights) {
  return Guarded([&]() -> SEXP {
    std::unique_ptr<GridRun> grid(new GridRun);
    grid->settings =
        tundrel_glue::EdgeSettings(axis, threshold, burn_in, min_occupied_years, smoothing, window);
    std::vector<double> weights;
    if (row_weights.isNotNull())
      weights = Rcpp::as<std::vector<double>>(row_weights.get());
    grid->run = std::make_unique<GridEdgeRun>(
        grid->settings, std::move(column_x), std::move(row_y),
        y_north ? TTableLoader::YGrows::kNorthward : TTableLoader::YGrows::kSouthward,
        std::move(weights));
    return GridPointer(grid.release(), true);
  });
}

// [[Rcpp::export(rng = false)]]
SEXP grid_scan(SEXP run, SEXP values, double layer) {
  return Guarded([&]() -> SEXP {
    RunOf(run).ScanLayer(Layer(values), static_cast<long>(layer));
    return R_NilValue;
  });
}

// [[Rcpp::export(rng = false)]]
SEXP grid_choose(SEXP run, double steps) {
  return Guarded([&]() -> SEXP {
    RunOf(run).ChooseSites(static_cast<std::size_t>(steps));
    return R_NilValue;
  });
}

// [[Rcpp::export(rng = false)]]
SEXP grid_add(SEXP run, double step, SEXP values, double layer) {
  return Guarded([&]() -> SEXP {
    RunOf(run).AddLayer(static_cast<long>(step), Layer(values), static_cast<long>(layer));
    return R_NilValue;
  });
}

// The run's memory goes once its rows exist, without waiting for R's collector.
// [[Rcpp::export(rng = false)]]
SEXP grid_finish(SEXP run, double resolution) {
  return Guarded([&]() -> SEXP {
    GridRun* grid = GridPointer(run).get();
    EdgeSeries edges = RunOf(run).Finish([](const std::string&) {});
    grid->run.reset();
    return tundrel_glue::EdgeRowsOf(grid->settings, edges, resolution);
  });
}
