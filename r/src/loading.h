// Loading for the glue: an MP file by path, and a table's columns as R gives them, into
// the library's patches. Shared by every analysis's glue, so that all load alike.
#pragma once

#include <Rcpp.h>

#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <tundrel/model/TPatches.hpp>
#include <tundrel/mpfile/TMPParser.hpp>
#include <tundrel/table/TTableLoader.hpp>

namespace tundrel_glue {

namespace TMPParser = tundrel::TMPParser;
namespace TTableLoader = tundrel::TTableLoader;
using tundrel::TPatches;

// An R vector that the R side made integer or double, read in place.
inline TTableLoader::TableColumn Column(SEXP values) {
  auto length = static_cast<std::size_t>(XLENGTH(values));
  if (TYPEOF(values) == INTSXP)
    return std::span<const int>(INTEGER(values), length);
  return std::span<const double>(REAL(values), length);
}

inline std::unique_ptr<TPatches> LoadFile(const std::string& file, int startYear) {
  return std::unique_ptr<TPatches>(TMPParser::LoadMP(file, startYear));
}

// A table in long form, one row per site and year. `site` is NULL (sites are places),
// whole-number ids (`siteNames` NULL), or R's codes into `siteNames`, which count from 1
// (a factor's, match()'s): a name that no R string can be (R's strings hold no NUL byte)
// takes position 0, so that they index the names without a shifted copy.
inline std::unique_ptr<TPatches> LoadSites(SEXP site, SEXP siteNames, SEXP x, SEXP y, SEXP year,
                                           SEXP abundance, double resolution, bool yNorth) {
  TTableLoader::YGrows yGrows =
      yNorth ? TTableLoader::YGrows::kNorthward : TTableLoader::YGrows::kSouthward;
  if (Rf_isNull(site)) {
    return std::unique_ptr<TPatches>(TTableLoader::LoadTable(
        Column(x), Column(y), Column(year), Column(abundance), resolution, yGrows));
  }
  std::span<const int> codes(INTEGER(site), static_cast<std::size_t>(XLENGTH(site)));
  if (Rf_isNull(siteNames)) {
    return std::unique_ptr<TPatches>(TTableLoader::LoadTable(
        codes, Column(x), Column(y), Column(year), Column(abundance), resolution, yGrows));
  }
  std::vector<std::string> names = Rcpp::as<std::vector<std::string>>(siteNames);
  names.insert(names.begin(), std::string(1, '\0'));
  return std::unique_ptr<TPatches>(TTableLoader::LoadTable(
      names, codes, Column(x), Column(y), Column(year), Column(abundance), resolution, yGrows));
}

// The table's patches; `steps`, when not NULL, are time steps of the table even where no
// site has a value (a raster's empty layer).
inline std::unique_ptr<TPatches> LoadTable(SEXP site, SEXP siteNames, SEXP x, SEXP y, SEXP year,
                                           SEXP abundance, double resolution, bool yNorth,
                                           SEXP steps) {
  std::unique_ptr<TPatches> patches =
      LoadSites(site, siteNames, x, y, year, abundance, resolution, yNorth);
  if (!Rf_isNull(steps)) {
    std::vector<long> declared = Rcpp::as<std::vector<long>>(steps);
    declared.insert(declared.end(), patches->GetTimeSteps().begin(), patches->GetTimeSteps().end());
    patches->SetTimeSteps(std::move(declared));
  }
  return patches;
}

}  // namespace tundrel_glue
