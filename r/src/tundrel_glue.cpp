// Glue between R and the Tundrel library: R vectors in, lists of columns out. The rules
// of the analysis, how a table's sites are named included, are the library's; this file
// only converts. No C++ exception leaves
// it: an error comes back to R as list(error = message), in the program's words, and the
// R side raises it as a condition of class tundrel_error.
#include <Rcpp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/geometry/Geodesy.hpp>
#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/model/TundrelError.hpp>
#include <tundrel/mpfile/TMPParser.hpp>
#include <tundrel/run/EdgeRun.hpp>
#include <tundrel/run/RunSettings.hpp>
#include <tundrel/table/TTableLoader.hpp>

#include "edge_rows.h"
#include "guarded.h"
#include "loading.h"

using namespace tundrel;
using tundrel_glue::EdgeSettings;
using tundrel_glue::Guarded;
using tundrel_glue::LoadFile;
using tundrel_glue::LoadTable;
using tundrel_glue::YearForR;

namespace {

// The rows of the report: for each year of the shift series from the first reported
// year on, the northern and then the southern edge, with the edge's centre in that year;
// and each edge's centre in the reference year (north, south), from which R measures
// shifts in longitude and latitude.
Rcpp::List EdgeRows(const RunSettings& settings, std::unique_ptr<TPatches> patches) {
  CleanForRun(settings, patches);
  double resolution = patches->GetResolution();
  EdgeSeries edges = ComputeEdgeRun(settings, patches.get(), [](const std::string&) {});
  patches.reset();
  return tundrel_glue::EdgeRowsOf(settings, edges, resolution);
}

// The whole population's centroid in every year of the year list.
Rcpp::List CentroidRows(std::unique_ptr<TPatches> patches, bool weighted) {
  std::unique_ptr<TCentroids> series(weighted ? TCentroidTools::WeightedMeans(patches.get())
                                              : TCentroidTools::Means(patches.get()));
  const auto& points = series->GetPointMap();
  Rcpp::IntegerVector year(points.size());
  Rcpp::NumericVector x(points.size()), y(points.size());
  R_xlen_t row = 0;
  for (const auto& [pointYear, point] : points) {
    year[row] = YearForR(pointYear);
    x[row] = point->X();
    y[row] = point->Y();
    ++row;
  }
  return Rcpp::List::create(Rcpp::Named("year") = year, Rcpp::Named("x") = x, Rcpp::Named("y") = y);
}

// The area of the minimum convex polygon in every year of the year list.
Rcpp::List AreaRows(std::unique_ptr<TPatches> patches) {
  std::vector<long> years = TCentroidTools::MakeYearList(patches.get());
  std::vector<double> areas = TCentroidTools::GetMCPAreas(patches.get());
  Rcpp::IntegerVector year(years.size());
  for (std::size_t row = 0; row < years.size(); ++row)
    year[row] = YearForR(years[row]);
  return Rcpp::List::create(Rcpp::Named("year") = year,
                            Rcpp::Named("area") = Rcpp::NumericVector(areas.begin(), areas.end()),
                            Rcpp::Named("resolution") = patches->GetResolution());
}

}  // namespace

// [[Rcpp::export(rng = false)]]
SEXP mp_tables(std::string file, int startYear) {
  return Guarded([&]() -> SEXP {
    std::vector<std::string> lineNames;
    std::unique_ptr<TPatches> patches(TMPParser::LoadMP(file, startYear, lineNames));
    std::vector<long> numbers = TMPParser::KeptPatchLines(lineNames);
    R_xlen_t patchCount = static_cast<R_xlen_t>(numbers.size());
    R_xlen_t valueCount = 0;
    for (long number : numbers)
      valueCount += patches->GetPatch(lineNames[number - 1])->GetPopulations().size();

    Rcpp::IntegerVector patchNumber(patchCount), valuePatch(valueCount), valueYear(valueCount);
    Rcpp::CharacterVector name(patchCount);
    Rcpp::NumericVector x(patchCount), y(patchCount), population(valueCount);
    R_xlen_t value = 0;
    for (R_xlen_t row = 0; row < patchCount; ++row) {
      TPatch* patch = patches->GetPatch(lineNames[numbers[row] - 1]);
      patchNumber[row] = static_cast<int>(numbers[row]);
      name[row] = patch->GetName();
      x[row] = patch->GetX();
      y[row] = patch->GetY();
      for (const auto& [year, amount] : patch->GetPopulations()) {
        valuePatch[value] = patchNumber[row];
        valueYear[value] = YearForR(year);
        population[value] = amount;
        ++value;
      }
    }
    Rcpp::List patchTable =
        Rcpp::List::create(Rcpp::Named("patch") = patchNumber, Rcpp::Named("name") = name,
                           Rcpp::Named("x") = x, Rcpp::Named("y") = y);
    Rcpp::List populationTable =
        Rcpp::List::create(Rcpp::Named("patch") = valuePatch, Rcpp::Named("year") = valueYear,
                           Rcpp::Named("population") = population);
    return Rcpp::List::create(
        Rcpp::Named("patches") = patchTable, Rcpp::Named("populations") = populationTable,
        Rcpp::Named("resolution") = patches->GetResolution(),
        Rcpp::Named("years") =
            static_cast<double>(TCentroidTools::GetYearSpan(patches.get()).Count()));
  });
}

// The row (from 1) of the first NA of a vector, or 0: anyNA() of a factor costs a logical
// vector as long as the table.
// [[Rcpp::export(rng = false)]]
double first_na(SEXP values) {
  R_xlen_t length = XLENGTH(values);
  switch (TYPEOF(values)) {
    case INTSXP: {
      const int* value = INTEGER(values);
      for (R_xlen_t row = 0; row < length; ++row) {
        if (value[row] == NA_INTEGER)
          return static_cast<double>(row) + 1;
      }
      return 0;
    }
    case REALSXP: {
      const double* value = REAL(values);
      for (R_xlen_t row = 0; row < length; ++row) {
        if (std::isnan(value[row]))
          return static_cast<double>(row) + 1;
      }
      return 0;
    }
    case STRSXP:
      for (R_xlen_t row = 0; row < length; ++row) {
        if (STRING_ELT(values, row) == NA_STRING)
          return static_cast<double>(row) + 1;
      }
      return 0;
    default:
      return 0;
  }
}

// [[Rcpp::export(rng = false)]]
SEXP file_edges(std::string file, int start_year, std::string axis, double threshold, int burn_in,
                int min_occupied_years, std::string smoothing, int window) {
  return Guarded([&]() -> SEXP {
    RunSettings settings =
        EdgeSettings(axis, threshold, burn_in, min_occupied_years, smoothing, window);
    settings.mpYearBounds = true;  // the program's report, row for row
    return EdgeRows(settings, LoadFile(file, start_year));
  });
}

// [[Rcpp::export(rng = false)]]
SEXP table_edges(SEXP site, SEXP site_names, SEXP x, SEXP y, SEXP year, SEXP abundance,
                 double resolution, bool y_north, std::string axis, double threshold, int burn_in,
                 int min_occupied_years, std::string smoothing, int window, SEXP steps,
                 bool mp_year_bounds) {
  return Guarded([&]() -> SEXP {
    RunSettings settings =
        EdgeSettings(axis, threshold, burn_in, min_occupied_years, smoothing, window);
    settings.mpYearBounds = mp_year_bounds;
    return EdgeRows(settings,
                    LoadTable(site, site_names, x, y, year, abundance, resolution, y_north, steps));
  });
}

// [[Rcpp::export(rng = false)]]
SEXP file_centroids(std::string file, int start_year, bool weighted) {
  return Guarded([&]() -> SEXP { return CentroidRows(LoadFile(file, start_year), weighted); });
}

// The toolkit takes y as it is: neither a centroid nor an area depends on where north is.
// [[Rcpp::export(rng = false)]]
SEXP table_centroids(SEXP site, SEXP site_names, SEXP x, SEXP y, SEXP year, SEXP abundance,
                     double resolution, bool weighted, SEXP steps) {
  return Guarded([&]() -> SEXP {
    return CentroidRows(
        LoadTable(site, site_names, x, y, year, abundance, resolution, false, steps), weighted);
  });
}

// [[Rcpp::export(rng = false)]]
SEXP file_mcp_areas(std::string file, int start_year) {
  return Guarded([&]() -> SEXP { return AreaRows(LoadFile(file, start_year)); });
}

// [[Rcpp::export(rng = false)]]
SEXP table_mcp_areas(SEXP site, SEXP site_names, SEXP x, SEXP y, SEXP year, SEXP abundance,
                     double resolution, SEXP steps) {
  return Guarded([&]() -> SEXP {
    return AreaRows(LoadTable(site, site_names, x, y, year, abundance, resolution, false, steps));
  });
}

// The least and greatest of a numeric vector, NaN and NA left out (c(Inf, -Inf) when
// nothing is left), in one pass: range() costs several times as much on a long column.
// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector finite_range(SEXP values) {
  double least = R_PosInf, greatest = R_NegInf;
  R_xlen_t length = XLENGTH(values);
  if (TYPEOF(values) == INTSXP) {
    const int* value = INTEGER(values);
    for (R_xlen_t row = 0; row < length; ++row) {
      if (value[row] == NA_INTEGER)
        continue;
      least = std::min(least, static_cast<double>(value[row]));
      greatest = std::max(greatest, static_cast<double>(value[row]));
    }
  } else if (TYPEOF(values) == REALSXP) {
    const double* value = REAL(values);
    for (R_xlen_t row = 0; row < length; ++row) {
      if (std::isnan(value[row]))
        continue;
      least = std::min(least, value[row]);
      greatest = std::max(greatest, value[row]);
    }
  }
  return Rcpp::NumericVector::create(least, greatest);
}

// Lengths on the WGS84 ellipsoid for shifts in longitude and latitude, element by element
// (R recycles neither: the R side gives vectors of one length, and a mismatch is refused).
// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector meridian_arc_km(Rcpp::NumericVector from, Rcpp::NumericVector to) {
  if (from.size() != to.size())
    Rcpp::stop("meridian_arc_km(): `from` and `to` differ in length");
  Rcpp::NumericVector km(from.size());
  for (R_xlen_t i = 0; i < from.size(); ++i)
    km[i] = Geodesy::MeridianArcKm(from[i], to[i]);
  return km;
}

// [[Rcpp::export(rng = false)]]
Rcpp::NumericVector parallel_km_per_degree(Rcpp::NumericVector latitude) {
  Rcpp::NumericVector km(latitude.size());
  for (R_xlen_t i = 0; i < latitude.size(); ++i)
    km[i] = Geodesy::ParallelKmPerDegree(latitude[i]);
  return km;
}

// A new process hands freed heap memory back to the system as soon as 128 KiB of it lie
// at the top, so each file's patches fault their pages in anew: a fifth to a third of
// the time of a file of 2000 patches x 500 years in a new multisession worker or Rscript
// job. glibc raises that limit to twice the largest block of at most 32 MiB that it has
// mapped and taken back, as in any R session that has freed a large vector: one block of
// 16 MiB when the package loads brings a new process to that state, so that up to 32 MiB
// of freed memory stay for the next file. Elsewhere it is only an allocation. The volatile
// pointer keeps the compiler from dropping the pair.
// [[Rcpp::export(rng = false)]]
void settle_heap() {
  static void* volatile block;
  block = std::malloc(std::size_t{16} << 20);
  std::free(block);
}
