#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include <tundrel/model/TPatches.hpp>

namespace tundrel {

// Builds a patch collection from a table in long form: one row per site and year, given as
// columns of equal length. Model projections, simulator output and gridded counts become
// patches here, and from then on meet the same analysis as an MP file.
//
// - Every distinct site is one patch, named by its id exactly as given. The collection orders
//   names byte by byte, so "site 10" comes before "site 2", and name order decides which of
//   two patches at the same coordinate an edge reaches first. Give ids that sort as wanted:
//   whole numbers as decimals padded with zeros to one width ("0002", "0010"), for example.
// - A row sets the site's population in its year. A NaN abundance is no value: the patch
//   lacks that year, exactly as a patch of a file that lacks it, and a site whose rows are all
//   NaN is a patch without years. Negative abundances are kept.
// - A site stands where its rows put it; they must all agree (compared as numbers, so 0 and
//   -0 are one place).
// - Rows may come in any order; every patch holds its years ascending. The year list of the
//   collection runs from the earliest to the latest year, as for a file.
//
// Bad input builds nothing and throws a TundrelError that names the first offending row,
// counted from 1: the first row at which the rows so far stop forming a valid table. Bad
// input is: columns of different lengths; an x or y that is NaN or infinite; a year that is
// NaN, infinite, not whole or outside the signed 32-bit range; a site at two different places;
// the same site and year twice, NaN abundances included. A table may have at most 2147483647
// sites.
//
// The caller owns the collection returned.
namespace TTableLoader {

// A column of numbers, read in place: doubles, or 32-bit integers read as the doubles they
// equal. A caller that keeps whole numbers (years, counts) as integers, as R does, hands them
// over without a converted copy.
class TableColumn {
 public:
  TableColumn(std::span<const double> values)
      : doubles(values.data()), count(values.size()), whole(false) {}
  TableColumn(std::span<const int> values)
      : ints(values.data()), count(values.size()), whole(true) {}
  TableColumn(const std::vector<double>& values) : TableColumn(std::span<const double>(values)) {}
  TableColumn(const std::vector<int>& values) : TableColumn(std::span<const int>(values)) {}

  double operator[](std::size_t row) const {
    return whole ? static_cast<double>(ints[row]) : doubles[row];
  }
  std::size_t size() const { return count; }

 private:
  const double* doubles = nullptr;
  const int* ints = nullptr;
  std::size_t count;
  bool whole;
};

// Which way y grows on the table's map. MP files count y from the top of the map down, and
// the analysis takes the smallest y for the north. A table in map coordinates, whose y grows
// northward, loads with every patch at -y (negation is exact), so that its northern edge is
// the one at its largest y; messages still quote the table's own y.
enum class YGrows { kSouthward, kNorthward };

// Row i is site `sites[i]` at (x[i], y[i]) with `abundance[i]` in year `years[i]`; the
// resolution is kilometres per coordinate unit.
TPatches* LoadTable(std::span<const std::string> sites, std::span<const double> x,
                    std::span<const double> y, std::span<const double> years,
                    std::span<const double> abundance, double resolution);

// The same table with its sites coded by position: row i is site `siteNames[siteCodes[i]]`,
// positions counted from 0 (an R factor's codes minus one). This form spares a caller who
// holds codes a string per row, and its load needs hardly any memory beyond the collection it
// returns (the form above adds an int per row). Names no row uses make no patch. The names
// must be distinct, and a code that is no position in them is bad input of its row.
TPatches* LoadTable(std::span<const std::string> siteNames, std::span<const int> siteCodes,
                    std::span<const double> x, std::span<const double> y,
                    std::span<const double> years, std::span<const double> abundance,
                    double resolution);

// The coded form with columns of either kind and y growing either way.
TPatches* LoadTable(std::span<const std::string> siteNames, std::span<const int> siteCodes,
                    TableColumn x, TableColumn y, TableColumn years, TableColumn abundance,
                    double resolution, YGrows yGrows);

// Sites named by whole-number ids (a model's cell numbers, say): row i is site `siteIds[i]`.
// Each id is named by its decimal digits, padded with zeros after any sign to the width of
// the widest id of the table ("0007" beside "1024"), so that names sort as the numbers do
// (among ids of one sign) and decide ties at an edge's boundary in numeric order.
TPatches* LoadTable(std::span<const int> siteIds, TableColumn x, TableColumn y, TableColumn years,
                    TableColumn abundance, double resolution, YGrows yGrows);

// A table without site ids: every distinct place (x, y) is one site, 0 and -0 being one
// place. Sites are named by their rank from the north (the largest y when y grows
// northward, the smallest when it grows southward) and then from the smallest x, zero-padded
// to one width and followed by the place ("07 (3.5, 12)"), so that the order of the rows
// does not change the result. A place with a NaN coordinate ranks last; the load then
// refuses its row.
TPatches* LoadTable(TableColumn x, TableColumn y, TableColumn years, TableColumn abundance,
                    double resolution, YGrows yGrows);

}  // namespace TTableLoader

}  // namespace tundrel
