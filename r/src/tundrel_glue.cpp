// Glue between R and the Tundrel library: R vectors in, lists of columns out. The rules
// of the analysis are the library's; this file only converts. No C++ exception leaves
// it: an error comes back to R as list(error = message), in the program's words, and the
// R side raises it as a condition of class tundrel_error.
#include <Rcpp.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/model/TundrelError.hpp>
#include <tundrel/mpfile/TMPParser.hpp>
#include <tundrel/run/DescribeError.hpp>
#include <tundrel/run/EdgeRun.hpp>
#include <tundrel/run/RunSettings.hpp>
#include <tundrel/table/TTableLoader.hpp>
#include "program/TundrelRun.hpp"

using namespace tundrel;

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

// An R vector that the R side made integer or double, read in place.
TTableLoader::TableColumn Column(SEXP values) {
  auto length = static_cast<std::size_t>(XLENGTH(values));
  if (TYPEOF(values) == INTSXP)
    return std::span<const int>(INTEGER(values), length);
  return std::span<const double>(REAL(values), length);
}

// The patches of a source: list(file, start_year) names an MP file; list(name, code,
// first_code, x, y, year, population, resolution, y_grows) is a table in long form, one row
// per patch and year, whose patch is name[code - first_code], loaded by the library's table
// loader. R's codes (factors, match()) count from 1: a name that no R string can be (R's
// strings hold no NUL byte) takes position 0, so that they index the names without a
// shifted copy. The number columns are integer or double, and a table whose y grows
// northward loads with its patches at -y.
std::unique_ptr<TPatches> LoadPatches(const Rcpp::List& source) {
  if (source.containsElementNamed("file")) {
    std::string file = Rcpp::as<std::string>(source["file"]);
    long startYear = Rcpp::as<int>(source["start_year"]);
    return std::unique_ptr<TPatches>(TMPParser::LoadMP(file, startYear));
  }
  std::vector<std::string> names = Rcpp::as<std::vector<std::string>>(source["name"]);
  if (source.containsElementNamed("first_code") && Rcpp::as<int>(source["first_code"]) == 1)
    names.insert(names.begin(), std::string(1, '\0'));
  SEXP code = source["code"];
  bool northward =
      source.containsElementNamed("y_grows") && Rcpp::as<std::string>(source["y_grows"]) == "north";
  return std::unique_ptr<TPatches>(TTableLoader::LoadTable(
      names, std::span<const int>(INTEGER(code), static_cast<std::size_t>(XLENGTH(code))),
      Column(source["x"]), Column(source["y"]), Column(source["year"]),
      Column(source["population"]), Rcpp::as<double>(source["resolution"]),
      northward ? TTableLoader::YGrows::kNorthward : TTableLoader::YGrows::kSouthward));
}

// A place as the bits of its coordinates, 0 and -0 made one.
struct Place {
  std::uint64_t x, y;

  Place(double x, double y)
      : x(std::bit_cast<std::uint64_t>(x + 0.0)), y(std::bit_cast<std::uint64_t>(y + 0.0)) {}
  bool operator==(const Place&) const = default;
};

struct PlaceHash {
  std::size_t operator()(const Place& place) const {
    std::uint64_t mixed = place.x * 0x9E3779B97F4A7C15ULL ^ place.y;
    mixed ^= mixed >> 29;
    return static_cast<std::size_t>(mixed * 0xBF58476D1CE4E5B9ULL);
  }
};

// R has checked the name: "none" or one of the program's smoothing types.
Smoothing SmoothingNamed(const std::string& name) {
  return name == "none" ? Smoothing::kNone : ReadSmoothingType(name);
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

// The sites of a table without ids, each distinct (x, y) pair one site: the code of every
// row, from 0 in order of first appearance, and the first row of every site, from 1. Rows
// usually repeat a pattern (a site's years together, or the same sites in every year), so
// the previous row's site and the site that followed it last time are tried before the hash.
// [[Rcpp::export(rng = false)]]
SEXP site_pairs(SEXP x, SEXP y) {
  return Guarded([&]() -> SEXP {
    TTableLoader::TableColumn xs = Column(x), ys = Column(y);
    std::size_t rows = std::min(xs.size(), ys.size());
    Rcpp::IntegerVector code(static_cast<R_xlen_t>(rows));
    std::unordered_map<Place, int, PlaceHash> codeOf;
    std::vector<Place> places;
    std::vector<int> successor;
    std::vector<double> firstRow;
    int previous = -1;
    for (std::size_t row = 0; row < rows; ++row) {
      Place place(xs[row], ys[row]);
      int site;
      if (previous >= 0 && places[static_cast<std::size_t>(previous)] == place) {
        site = previous;
      } else if (int next = previous >= 0 ? successor[static_cast<std::size_t>(previous)] : -1;
                 next >= 0 && places[static_cast<std::size_t>(next)] == place) {
        site = next;
      } else {
        auto [slot, added] = codeOf.try_emplace(place, static_cast<int>(places.size()));
        if (added) {
          places.push_back(place);
          successor.push_back(-1);
          firstRow.push_back(static_cast<double>(row) + 1);
        }
        site = slot->second;
      }
      if (previous >= 0 && previous != site)
        successor[static_cast<std::size_t>(previous)] = site;
      code[static_cast<R_xlen_t>(row)] = site;
      previous = site;
    }
    return Rcpp::List::create(Rcpp::Named("code") = code,
                              Rcpp::Named("first") = Rcpp::wrap(firstRow));
  });
}

// The least and the greatest of whole numbers (0 and 0 when there are none); R's NA, the
// least int, comes out as the least. Four at a time in a vector type of GCC and Clang, which
// R's -O2 does not do by itself: a third of the time of min() or max() alone on a column.
// [[Rcpp::export(rng = false)]]
Rcpp::IntegerVector whole_range(SEXP values) {
  using Four = int __attribute__((vector_size(4 * sizeof(int))));
  const int* value = INTEGER(values);
  R_xlen_t length = XLENGTH(values);
  if (length == 0)
    return Rcpp::IntegerVector::create(0, 0);
  Four least = {value[0], value[0], value[0], value[0]}, greatest = least;
  R_xlen_t row = 0;
  for (; row + 4 <= length; row += 4) {
    Four next;
    std::memcpy(&next, value + row, sizeof next);
    // Lane masks, as GCC and Clang both take them: all ones where the comparison holds.
    Four below = next < least;
    Four above = next > greatest;
    least = (next & below) | (least & ~below);
    greatest = (next & above) | (greatest & ~above);
  }
  int low = std::min({least[0], least[1], least[2], least[3]});
  int high = std::max({greatest[0], greatest[1], greatest[2], greatest[3]});
  for (; row < length; ++row) {
    low = std::min(low, value[row]);
    high = std::max(high, value[row]);
  }
  return Rcpp::IntegerVector::create(low, high);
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
