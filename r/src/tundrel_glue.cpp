// Glue between R and the Tundrel library: R vectors in, lists of columns out. The rules
// of the analysis are the library's; this file only converts. No C++ exception leaves
// it: an error comes back to R as list(error = message), in the program's words, and the
// R side raises it as a condition of class tundrel_error.
#include <Rcpp.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/TCentroidTools.hpp"
#include "driver/DescribeError.hpp"
#include "driver/EdgeRun.hpp"
#include "driver/RunSettings.hpp"
#include "driver/TundrelRun.hpp"
#include "model/TCentroids.hpp"
#include "model/TPatches.hpp"
#include "model/TTableLoader.hpp"
#include "model/TundrelError.hpp"
#include "mpfile/TMPParser.hpp"

namespace {

template <typename Work>
SEXP Guarded(Work work) {
  std::string message;
  try {
    return work();
  } catch (Rcpp::LongjumpException&) {
    throw;  // an R error raised inside R's API: R unwinds it itself
  } catch (Rcpp::internal::InterruptedException&) {
    throw;
  } catch (...) {
    message = DescribeError(std::current_exception());
  }
  return Rcpp::List::create(Rcpp::Named("error") = message);
}

// Years travel as R integers. The year list of an analysis is at most a million years
// long, but a start year near the end of the 32-bit range can push the years that a
// file holds beyond it.
int YearForR(long year) {
  if (year <= INT_MIN || year > INT_MAX) {
    throw TundrelError("Year " + std::to_string(year) +
                       " is beyond the range of R's integers; choose an earlier start year");
  }
  return static_cast<int>(year);
}

// The patches of a source: list(file, start_year) names an MP file; list(name, code, x,
// y, year, population, resolution) is a table in long form, one row per patch and year,
// whose patch is name[code] (codes from 0), loaded by the library's table loader.
std::unique_ptr<TPatches> LoadPatches(const Rcpp::List& source) {
  if (source.containsElementNamed("file")) {
    std::string file = Rcpp::as<std::string>(source["file"]);
    long startYear = Rcpp::as<int>(source["start_year"]);
    return std::unique_ptr<TPatches>(TMPParser::LoadMP(file, startYear));
  }
  std::vector<std::string> names = Rcpp::as<std::vector<std::string>>(source["name"]);
  Rcpp::IntegerVector code = source["code"];
  Rcpp::NumericVector x = source["x"], y = source["y"], year = source["year"],
                      population = source["population"];
  auto column = [](const Rcpp::NumericVector& values) {
    return std::span<const double>(values.begin(), values.size());
  };
  return std::unique_ptr<TPatches>(TTableLoader::LoadTable(
      names, std::span<const int>(code.begin(), code.size()), column(x), column(y), column(year),
      column(population), Rcpp::as<double>(source["resolution"])));
}

Smoothing SmoothingNamed(const std::string& name) {
  if (name == "sma")
    return Smoothing::kMovingAverage;
  if (name == "exp")
    return Smoothing::kExponential;
  if (name == "smm")
    return Smoothing::kMovingMedian;
  return Smoothing::kNone;
}

RunSettings EdgeSettings(const Rcpp::List& settings) {
  RunSettings run;
  run.axis = Rcpp::as<std::string>(settings["axis"]).at(0);
  run.threshold = Rcpp::as<double>(settings["threshold"]);
  run.burnIn = Rcpp::as<int>(settings["burn_in"]);
  run.patchSizeThreshold = Rcpp::as<int>(settings["min_occupied_years"]);
  run.smoothing = SmoothingNamed(Rcpp::as<std::string>(settings["smoothing"]));
  run.window = Rcpp::as<int>(settings["window"]);
  return run;
}

// The rows of the report: for each year of the shift series from the first reported
// year on, the northern and then the southern edge, with the edge's centre in that year.
Rcpp::List EdgeRows(const RunSettings& settings, std::unique_ptr<TPatches> patches) {
  if (settings.patchSizeThreshold > 0)
    patches.reset(TCentroidTools::CleanPatches(patches.get(), settings.patchSizeThreshold));
  double resolution = patches->GetResolution();
  EdgeSeries edges = ComputeEdgeRun(settings, patches.get(), [](const std::string&) {});
  patches.reset();
  FirstReportYear(settings, edges);

  std::vector<long> years = edges.northShifts->GetYearList();
  R_xlen_t rows = 2 * static_cast<R_xlen_t>(years.size());
  Rcpp::IntegerVector year(rows), edge(rows);
  Rcpp::NumericVector x(rows), y(rows), shiftX(rows), shiftY(rows);
  R_xlen_t row = 0;
  for (long reportYear : years) {
    for (bool north : {true, false}) {
      TCentroids* centroids = north ? edges.northCentroids.get() : edges.southCentroids.get();
      TCentroids* shifts = north ? edges.northShifts.get() : edges.southShifts.get();
      std::unique_ptr<TPoint> centre(centroids->GetCoords(reportYear));
      std::unique_ptr<TPoint> shift(shifts->GetCoords(reportYear));
      year[row] = YearForR(reportYear);
      edge[row] = north ? 1 : 2;
      x[row] = centre->X();
      y[row] = centre->Y();
      shiftX[row] = shift->X();
      shiftY[row] = shift->Y();
      ++row;
    }
  }
  return Rcpp::List::create(Rcpp::Named("year") = year, Rcpp::Named("edge") = edge,
                            Rcpp::Named("x") = x, Rcpp::Named("y") = y,
                            Rcpp::Named("shift_x") = shiftX, Rcpp::Named("shift_y") = shiftY,
                            Rcpp::Named("resolution") = resolution);
}

}  // namespace

// [[Rcpp::export(rng = false)]]
SEXP mp_tables(std::string file, int startYear) {
  return Guarded([&]() -> SEXP {
    std::vector<std::string> lineNames;
    std::unique_ptr<TPatches> patches(TMPParser::LoadMP(file, startYear, lineNames));
    // A name repeated on several patch lines is the patch of its last line.
    std::vector<long> numbers;
    std::unordered_set<std::string> seen;
    for (long number = static_cast<long>(lineNames.size()); number >= 1; --number) {
      if (seen.insert(lineNames[number - 1]).second)
        numbers.push_back(number);
    }
    std::reverse(numbers.begin(), numbers.end());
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

// [[Rcpp::export(rng = false)]]
SEXP edges_of(Rcpp::List source, Rcpp::List settings) {
  return Guarded([&]() -> SEXP { return EdgeRows(EdgeSettings(settings), LoadPatches(source)); });
}

// [[Rcpp::export(rng = false)]]
SEXP centroids_of(Rcpp::List source, bool weighted) {
  return Guarded([&]() -> SEXP {
    std::unique_ptr<TPatches> patches = LoadPatches(source);
    RequireYearSpanWithinLimit(TCentroidTools::GetYearSpan(patches.get()));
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
    return Rcpp::List::create(Rcpp::Named("year") = year, Rcpp::Named("x") = x,
                              Rcpp::Named("y") = y);
  });
}

// [[Rcpp::export(rng = false)]]
SEXP mcp_areas_of(Rcpp::List source) {
  return Guarded([&]() -> SEXP {
    std::unique_ptr<TPatches> patches = LoadPatches(source);
    RequireYearSpanWithinLimit(TCentroidTools::GetYearSpan(patches.get()));
    std::vector<long> years = TCentroidTools::MakeYearList(patches.get());
    std::vector<double> areas = TCentroidTools::GetMCPAreas(patches.get());
    Rcpp::IntegerVector year(years.size());
    for (std::size_t row = 0; row < years.size(); ++row)
      year[row] = YearForR(years[row]);
    return Rcpp::List::create(Rcpp::Named("year") = year,
                              Rcpp::Named("area") = Rcpp::NumericVector(areas.begin(), areas.end()),
                              Rcpp::Named("resolution") = patches->GetResolution());
  });
}

// [[Rcpp::export(rng = false)]]
SEXP run_program(std::vector<std::string> arguments) {
  return Guarded([&]() -> SEXP {
    std::vector<const char*> argv{"Tundrel"};
    for (const std::string& argument : arguments)
      argv.push_back(argument.c_str());
    std::ostringstream report, message;
    int status = RunTundrel(static_cast<int>(argv.size()), argv.data(), report, message);
    return Rcpp::List::create(Rcpp::Named("status") = status, Rcpp::Named("report") = report.str(),
                              Rcpp::Named("message") = message.str());
  });
}
