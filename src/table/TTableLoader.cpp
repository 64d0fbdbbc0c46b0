#include <tundrel/table/TTableLoader.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <tundrel/model/TPatch.hpp>
#include <tundrel/model/TundrelError.hpp>
#include <tundrel/util/Interruption.hpp>
#include "table/SiteAppender.hpp"
#include "table/SiteCoder.hpp"
#include "table/SiteNames.hpp"
#include "table/YearSorter.hpp"
#include "util/SumBound.hpp"

namespace tundrel {

namespace TTableLoader {

namespace {

using YearPopulations = TPatch::YearPopulations;

// A few milliseconds of rows: often enough for an interrupt to answer at once, rarely enough
// to cost nothing.
constexpr std::size_t kRowsBetweenChecks = 1 << 16;

struct Columns {
  TableColumn x, y, years, abundance;
};

std::string RowText(std::size_t row) {
  return "Table row " + std::to_string(row + 1);
}

std::string Quoted(std::string_view name) {
  std::string text = "\"";
  text.append(name);
  text += '"';
  return text;
}

std::string Place(double x, double y) {
  std::string text = "(";
  text += detail::NumberText(x);
  text += ", ";
  text += detail::NumberText(y);
  text += ')';
  return text;
}

void CheckLengths(std::size_t sites, const Columns& columns) {
  std::size_t lengths[] = {sites, columns.x.size(), columns.y.size(), columns.years.size(),
                           columns.abundance.size()};
  auto [shortest, longest] = std::minmax_element(std::begin(lengths), std::end(lengths));
  if (*shortest != *longest) {
    throw TundrelError(RowText(*shortest) + " is incomplete: the columns differ in length (site " +
                       std::to_string(sites) + ", x " + std::to_string(lengths[1]) + ", y " +
                       std::to_string(lengths[2]) + ", year " + std::to_string(lengths[3]) +
                       ", abundance " + std::to_string(lengths[4]) + ")");
  }
}

// Whole and within the signed 32-bit range; false for NaN and infinities too.
bool IsYear(double year) {
  return year >= std::numeric_limits<std::int32_t>::min() &&
         year <= std::numeric_limits<std::int32_t>::max() &&
         static_cast<double>(static_cast<std::int32_t>(year)) == year;
}

std::string YearFault(double year) {
  if (!std::isfinite(year))
    return "year is " + detail::NumberText(year) + ", not a finite number";
  if (std::trunc(year) != year)
    return "year " + detail::NumberText(year) + " is not a whole number";
  return "year " + detail::NumberText(year) + " is outside the signed 32-bit range";
}

// Checks a coded table and builds its patches. The rows are read in order up to the first
// bad one. The good rows are then gathered by site, into buffers sized from the counts of
// the first reading, and each buffer becomes its patch's storage, without a copy. When each
// site's years ascend down the rows, as in a table by site or by year, no year can repeat,
// so only the rows with a value are gathered, already in order. Otherwise every row is, and
// each site's years are sorted, checked for repeats and cleared of rows without a value.
// Either way the load needs little memory beyond the patches.
class CodedTable {
 public:
  CodedTable(std::span<const std::string> names, std::span<const int> codes, const Columns& columns,
             YGrows yGrows)
      : names(names), codes(codes), columns(columns), yGrows(yGrows), sites(names.size()) {}

  TPatches* Load(double resolution) {
    std::string badRow = ScanRows();
    if (badRow.empty() && !magnitudes.Finite())
      badRow = FindOverflow();
    std::unique_ptr<TPatches> patches(new TPatches());
    patches->SetResolution(resolution);
    // A year whose rows all lack a value is still one of the table's time steps.
    if (badRow.empty())
      patches->SetTimeSteps(std::move(yearsWithoutValue));
    bool inOrder = badRow.empty() && yearsAscend;
    std::vector<YearPopulations> bySite = GatherBySite(inOrder);
    detail::YearSorter sorter;
    std::vector<std::pair<int, long>> repeats;
    for (std::size_t code = 0; code < sites.size(); ++code) {
      const Site& site = sites[code];
      if (site.rows == 0)
        continue;
      if (!inOrder) {
        const YearPopulations& ascending = sorter.Sort(bySite[code], site.firstYear, site.lastYear);
        FindRepeats(ascending, static_cast<int>(code), repeats);
        if (!repeats.empty() || !badRow.empty()) {
          YearPopulations().swap(bySite[code]);
          continue;
        }
        KeepValues(ascending, site.values, bySite[code]);
      }
      patches->AddPatch(MakePatch(site, names[code], std::move(bySite[code]), yGrows));
    }
    if (!repeats.empty())
      throw TundrelError(DescribeFirstRepeat(repeats));
    if (!badRow.empty())
      throw TundrelError(badRow);
    return patches.release();
  }

 private:
  // What the rows read so far say of one site.
  struct Site {
    double x = 0, y = 0;
    std::size_t firstRow = 0;
    std::size_t rows = 0;    // NaN abundances included: they still take their year
    std::size_t values = 0;  // rows with an abundance
    long firstYear = 0, lastYear = 0;
  };

  // Reads rows up to the first bad one and returns its message; empty when all are good.
  std::string ScanRows() {
    for (std::size_t row = 0; row < codes.size(); ++row) {
      if (row % kRowsBetweenChecks == 0)
        CheckForInterrupt();
      int code = codes[row];
      if (code < 0 || static_cast<std::size_t>(code) >= names.size()) {
        return RowText(row) + ": site code " + std::to_string(code) + " is not a position in the " +
               std::to_string(names.size()) + " site names";
      }
      double x = columns.x[row];
      double y = columns.y[row];
      if (!std::isfinite(x))
        return RowText(row) + ": x is " + detail::NumberText(x) + ", not a finite number";
      if (!std::isfinite(y))
        return RowText(row) + ": y is " + detail::NumberText(y) + ", not a finite number";
      if (!IsYear(columns.years[row]))
        return RowText(row) + ": " + YearFault(columns.years[row]);
      auto year = static_cast<long>(columns.years[row]);
      Site& site = sites[static_cast<std::size_t>(code)];
      if (site.rows == 0) {
        site.x = x;
        site.y = y;
        site.firstRow = row;
        site.firstYear = site.lastYear = year;
      } else if (x != site.x || y != site.y) {
        return RowText(row) + ": site " + Quoted(names[code]) + " is at " + Place(x, y) +
               ", but row " + std::to_string(site.firstRow + 1) + " put it at " +
               Place(site.x, site.y);
      } else if (year <= site.lastYear) {
        yearsAscend = false;
      }
      double abundance = columns.abundance[row];
      if (std::isinf(abundance))
        return RowText(row) + ": abundance is " + detail::NumberText(abundance) +
               ", not a finite number";
      site.firstYear = std::min(site.firstYear, year);
      site.lastYear = std::max(site.lastYear, year);
      ++site.rows;
      if (std::isnan(abundance)) {
        if (yearsWithoutValue.empty() || yearsWithoutValue.back() != year)
          yearsWithoutValue.push_back(year);
      } else {
        ++site.values;
        magnitudes.Add(x, y, abundance);
      }
      goodRows = row + 1;
    }
    return {};
  }

  // The magnitudes of all rows together passed the largest double: find the row at which
  // those of one year do, if any.
  std::string FindOverflow() {
    std::map<long, SumBound> byYear;
    for (std::size_t row = 0; row < goodRows; ++row) {
      double abundance = columns.abundance[row];
      if (std::isnan(abundance))
        continue;
      auto year = static_cast<long>(columns.years[row]);
      SumBound& sums = byYear[year];
      sums.Add(columns.x[row], columns.y[row], abundance);
      if (!sums.Finite()) {
        return RowText(row) + ": the abundances of year " + std::to_string(year) +
               ", or their products with x or y, add up beyond the largest number (about "
               "1.8e308)";
      }
    }
    return {};
  }

  // Each site's good rows as (year, abundance), in row order; with `valuesOnly`, only the
  // rows with an abundance.
  std::vector<YearPopulations> GatherBySite(bool valuesOnly) {
    std::vector<YearPopulations> bySite(sites.size());
    std::vector<std::pair<long, double>*> starts(sites.size());
    std::size_t entries = 0;
    for (std::size_t code = 0; code < sites.size(); ++code) {
      bySite[code].resize(valuesOnly ? sites[code].values : sites[code].rows);
      starts[code] = bySite[code].data();
      entries += bySite[code].size();
    }
    detail::SiteAppender appender(std::move(starts), entries);
    for (std::size_t row = 0; row < goodRows; ++row) {
      if (row % kRowsBetweenChecks == 0)
        CheckForInterrupt();
      double abundance = columns.abundance[row];
      if (valuesOnly && std::isnan(abundance))
        continue;
      appender.Append(static_cast<std::size_t>(codes[row]), static_cast<long>(columns.years[row]),
                      abundance);
    }
    appender.Finish();
    return bySite;
  }

  // The site's years with a value, in `kept`; `ascending` may be `kept` itself.
  static void KeepValues(const YearPopulations& ascending, std::size_t values,
                         YearPopulations& kept) {
    if (&ascending == &kept && values == kept.size())
      return;
    YearPopulations withValues;
    withValues.reserve(values);
    for (const auto& entry : ascending) {
      if (!std::isnan(entry.second))
        withValues.push_back(entry);
    }
    kept = std::move(withValues);
  }

  // Adds each year that repeats in the site's sorted years, once, to the (code, year) pairs,
  // which stay ascending.
  static void FindRepeats(const YearPopulations& ascending, int code,
                          std::vector<std::pair<int, long>>& repeats) {
    for (std::size_t i = 1; i < ascending.size(); ++i) {
      std::pair<int, long> key(code, ascending[i].first);
      if (key.second == ascending[i - 1].first && (repeats.empty() || repeats.back() != key))
        repeats.push_back(key);
    }
  }

  static TPatch* MakePatch(const Site& site, const std::string& name, YearPopulations ascending,
                           YGrows yGrows) {
    double y = yGrows == YGrows::kNorthward ? -site.y : site.y;
    std::unique_ptr<TPatch> patch(new TPatch(name, "", site.x, y));
    patch->TakeYears(std::move(ascending));
    return patch.release();
  }

  // Gathered rows no longer say which of a repeat came first: read the rows again, watching
  // only the repeated sites and years.
  std::string DescribeFirstRepeat(const std::vector<std::pair<int, long>>& repeats) {
    std::map<std::pair<int, long>, std::size_t> firstRows;
    for (std::size_t row = 0; row < goodRows; ++row) {
      std::pair<int, long> key(codes[row], static_cast<long>(columns.years[row]));
      if (!std::binary_search(repeats.begin(), repeats.end(), key))
        continue;
      auto [seen, inserted] = firstRows.try_emplace(key, row);
      if (!inserted) {
        return RowText(row) + ": site " + Quoted(names[key.first]) + " has year " +
               std::to_string(key.second) + " already in row " + std::to_string(seen->second + 1);
      }
    }
    return {};
  }

  std::span<const std::string> names;
  std::span<const int> codes;
  Columns columns;
  YGrows yGrows;
  std::vector<Site> sites;
  std::size_t goodRows = 0;
  bool yearsAscend = true;
  SumBound magnitudes;                  // of every row with a value
  std::vector<long> yearsWithoutValue;  // each site's years, in the order of its rows
};

void RequireDistinctNames(std::span<const std::string> names) {
  std::vector<std::string_view> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end());
  auto twice = std::adjacent_find(sorted.begin(), sorted.end());
  if (twice != sorted.end())
    throw TundrelError("Table site name " + Quoted(*twice) + " is given twice");
}

}  // namespace

TPatches* LoadTable(std::span<const std::string> sites, std::span<const double> x,
                    std::span<const double> y, std::span<const double> years,
                    std::span<const double> abundance, double resolution) {
  Columns columns{x, y, years, abundance};
  CheckLengths(sites.size(), columns);
  detail::SiteCoder coder;
  coder.Code(sites.size(), [&](std::size_t row) -> const std::string& { return sites[row]; });
  return CodedTable(coder.keys, coder.codes, columns, YGrows::kSouthward).Load(resolution);
}

TPatches* LoadTable(std::span<const std::string> siteNames, std::span<const int> siteCodes,
                    std::span<const double> x, std::span<const double> y,
                    std::span<const double> years, std::span<const double> abundance,
                    double resolution) {
  return LoadTable(siteNames, siteCodes, x, y, years, abundance, resolution, YGrows::kSouthward);
}

TPatches* LoadTable(std::span<const std::string> siteNames, std::span<const int> siteCodes,
                    TableColumn x, TableColumn y, TableColumn years, TableColumn abundance,
                    double resolution, YGrows yGrows) {
  Columns columns{x, y, years, abundance};
  CheckLengths(siteCodes.size(), columns);
  RequireDistinctNames(siteNames);
  return CodedTable(siteNames, siteCodes, columns, yGrows).Load(resolution);
}

TPatches* LoadTable(std::span<const int> siteIds, TableColumn x, TableColumn y, TableColumn years,
                    TableColumn abundance, double resolution, YGrows yGrows) {
  detail::SiteCodes sites = detail::CodeWholeNumberSites(siteIds);
  std::span<const int> codes = sites.codes.empty() ? siteIds : std::span<const int>(sites.codes);
  return LoadTable(sites.names, codes, x, y, years, abundance, resolution, yGrows);
}

TPatches* LoadTable(TableColumn x, TableColumn y, TableColumn years, TableColumn abundance,
                    double resolution, YGrows yGrows) {
  detail::SiteCodes sites = detail::CodeSitesByPlace(x, y, yGrows);
  return LoadTable(sites.names, sites.codes, x, y, years, abundance, resolution, yGrows);
}

}  // namespace TTableLoader

}  // namespace tundrel
