/*
 * Tests the table loader by building tables of rows (site, x, y, year, abundance) and loading them
 * through four routes: sites named by strings, sites coded as positions in a name list, and
 * columns read in place with whole-number years, with y growing either way. A model's patches,
 * turned into rows and loaded back in any row order, must give the same patch description and the
 * same edge centroids bit for bit. Bad input must be reported at its first offending row with an
 * exact message. Seeded random tables are checked against a slow map-based reading, so any failing
 * seed can be rerun.
 */
#include <tundrel/table/TTableLoader.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TundrelError.hpp>
#include <tundrel/mpfile/TMPParser.hpp>
#include "MPGenerator.hpp"
#include "support/PatchesText.hpp"
#include "support/ProgramRun.hpp"

namespace tundrel {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Row {
  std::string site;
  double x, y, year, abundance;
};

// Columns are parallel vectors of equal length, except where a test shortens or clears one
// directly to make the columns differ in length.
struct Table {
  std::vector<std::string> sites;
  std::vector<double> x, y, years, abundance;

  Table() = default;
  Table(std::initializer_list<Row> rows) {
    for (const Row& row : rows)
      Add(row);
  }
  void Add(const Row& row) {
    sites.push_back(row.site);
    x.push_back(row.x);
    y.push_back(row.y);
    years.push_back(row.year);
    abundance.push_back(row.abundance);
  }
  // Rebuilds row i from the columns; i must be below the length of every column.
  Row At(std::size_t i) const { return {sites[i], x[i], y[i], years[i], abundance[i]}; }
  std::size_t Size() const { return sites.size(); }
};

// The same rows in the order of `order`.
Table Reordered(const Table& table, const std::vector<std::size_t>& order) {
  // `order` may repeat or leave out indices: RandomTable uses it to insert an extra row in the
  // middle.
  Table reordered;
  for (std::size_t i : order)
    reordered.Add(table.At(i));
  return reordered;
}

// The same rows in year order, each year's sites as before: a stack of yearly grids.
Table ByYear(const Table& table) {
  std::vector<std::size_t> order(table.Size());
  std::iota(order.begin(), order.end(), 0);
  // stable_sort keeps each year's rows in their earlier order: years {2001, 2000, 2001} at rows 0,
  // 1, 2 give the order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t i, std::size_t j) { return table.years[i] < table.years[j]; });
  return Reordered(table, order);
}

Table Shuffled(const Table& table, unsigned seed) {
  std::vector<std::size_t> order(table.Size());
  std::iota(order.begin(), order.end(), 0);
  // A fixed seed gives the same order on every run with the same standard library, so a failing
  // order can be reproduced.
  std::mt19937 random(seed);
  std::shuffle(order.begin(), order.end(), random);
  return Reordered(table, order);
}

// Every patch's every year as a row, patch after patch.
Table RowsOf(TPatches* patches) {
  Table table;
  // A patch without years yields no row, so it can only come back if the model has none.
  for (const auto& [name, patch] : patches->GetPatchMap()) {
    for (const auto& [year, population] : patch->GetPopulations())
      table.Add({name, patch->GetX(), patch->GetY(), static_cast<double>(year), population});
  }
  return table;
}

// Only the loader's default y direction is used here; the in-place route names the direction
// explicitly.
TPatches* LoadStrings(const Table& table, double resolution) {
  return TTableLoader::LoadTable(table.sites, table.x, table.y, table.years, table.abundance,
                                 resolution);
}

// The sites of a table coded by position in their names, which are in descending order so
// that codes and name order differ.
struct SiteCodes {
  std::vector<std::string> names;
  std::vector<int> codes;

  // Names go in descending order with duplicates removed, so each row's code is its name's
  // position in that list. For the sites {"a", "b", "a"}, names become {"b", "a"} and codes {1, 0,
  // 1}: code 0 is the name that sorts last.
  explicit SiteCodes(const Table& table) : names(table.sites.begin(), table.sites.end()) {
    std::sort(names.begin(), names.end(), std::greater<>());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& site : table.sites) {
      // The name is always in the list, so lower_bound under the same descending order lands on it
      // exactly.
      auto at = std::lower_bound(names.begin(), names.end(), site, std::greater<>());
      codes.push_back(static_cast<int>(at - names.begin()));
    }
  }
};

TPatches* LoadCoded(const Table& table, double resolution) {
  SiteCodes sites(table);
  return TTableLoader::LoadTable(sites.names, sites.codes, table.x, table.y, table.years,
                                 table.abundance, resolution);
}

// The same table through columns read in place: the years as integers when they all are
// 32-bit integers, and with `northward` every y negated, loaded as growing northward, which
// must give the patches back at the table's y.
TPatches* LoadInPlace(const Table& table, double resolution, bool northward) {
  // The years become integers only if every one converts; otherwise the double column is passed
  // unchanged.
  SiteCodes sites(table);
  std::vector<int> wholeYears;
  for (double year : table.years) {
    // Written as a negated test so a NaN, which fails every comparison, also stops the conversion:
    // {2000, 2000.5} keeps one integer, and the doubles are used.
    if (!(year >= INT32_MIN && year <= INT32_MAX && year == std::trunc(year)))
      break;
    wholeYears.push_back(static_cast<int>(year));
  }
  bool whole = wholeYears.size() == table.years.size();
  std::vector<double> y = table.y;
  // The loader negates y for kNorthward (see the northward test), so negating first gives the
  // loaded patches the table's own y again.
  if (northward)
    std::transform(y.begin(), y.end(), y.begin(), std::negate<>());
  return TTableLoader::LoadTable(
      sites.names, sites.codes, table.x, y,
      whole ? TTableLoader::TableColumn(wholeYears) : TTableLoader::TableColumn(table.years),
      table.abundance, resolution,
      northward ? TTableLoader::YGrows::kNorthward : TTableLoader::YGrows::kSouthward);
}

// Comparing exact bit patterns makes 0 and -0, or a change in the last bit of a centroid, count as
// a difference.
std::string Bits(double value) {
  return std::to_string(std::bit_cast<std::uint64_t>(value));
}

// The edge centroids of every year, both axes and both directions, by their bits.
std::string DescribeEdges(TPatches* patches) {
  std::ostringstream text;
  // Both axes, each in both directions of GetSubpopulationWeightedMeans, with a share of 0.1, over
  // the years each series lists.
  for (char axis : {'X', 'Y'}) {
    for (bool direction : {false, true}) {
      std::unique_ptr<TCentroids> series(
          TCentroidTools::GetSubpopulationWeightedMeans(patches, 0.1, axis, direction));
      for (long year : series->GetYearList()) {
        std::unique_ptr<TPoint> point(series->GetCoords(year));
        text << axis << direction << ' ' << year << ' ' << Bits(point->X()) << ' '
             << Bits(point->Y()) << '\n';
      }
    }
  }
  return text.str();
}

// Only TundrelError is caught, so any other exception fails the test; on success the patches are
// freed and the marker text returned.
std::string LoadError(const Table& table) {
  try {
    std::unique_ptr<TPatches> patches(LoadStrings(table, 1.0));
  } catch (const TundrelError& error) {
    return error.what();
  }
  return "(no error)";
}

// Fixed generator options and seed make the same model on every run.
std::unique_ptr<TPatches> GeneratedModel() {
  MPGenerator::Options options;
  options.patches = 300;
  options.years = 60;
  options.seed = 11;
  options.tieShare = 0.2;
  options.resolution = 0.25;
  std::istringstream in(MPGenerator::MakeText(options));
  return std::unique_ptr<TPatches>(TMPParser::LoadMP(in, 1990));
}

std::unique_ptr<TPatches> ExampleModel() {
  return std::unique_ptr<TPatches>(TMPParser::LoadMP(ProgramRun::ExamplePath(), 1990));
}

}  // namespace

// The patch description, year list and edge centroids of each model are the reference for every
// row order and every load route below.
TEST(TTableLoader, TableOfAModelsPatchesGivesTheSameCollectionAndEdges) {
  std::unique_ptr<TPatches> models[] = {ExampleModel(), GeneratedModel()};
  for (auto& model : models) {
    ASSERT_GT(model->GetNumPatches(), 10);
    std::string expected = DescribePatches(model.get());
    std::string expectedEdges = DescribeEdges(model.get());
    Table bySite = RowsOf(model.get());
    // Rows patch by patch, as yearly grids, and in two shuffled orders: the loaded result must not
    // depend on the order of rows.
    for (const Table& table : {bySite, ByYear(bySite), Shuffled(bySite, 1), Shuffled(bySite, 2)}) {
      // The lambdas capture nothing, so unary + turns them into plain function pointers, letting
      // one list hold them with LoadStrings and LoadCoded.
      auto inPlace = [](const Table& rows, double resolution) {
        return LoadInPlace(rows, resolution, false);
      };
      auto northward = [](const Table& rows, double resolution) {
        return LoadInPlace(rows, resolution, true);
      };
      for (auto load : {+LoadStrings, +LoadCoded, +inPlace, +northward}) {
        // The model's resolution is passed through so the descriptions can match exactly.
        std::unique_ptr<TPatches> loaded(load(table, model->GetResolution()));
        // ASSERT stops at a wrong collection, before edges of a different collection are compared.
        ASSERT_EQ(DescribePatches(loaded.get()), expected);
        EXPECT_EQ(TCentroidTools::MakeYearList(loaded.get()),
                  TCentroidTools::MakeYearList(model.get()));
        EXPECT_EQ(DescribeEdges(loaded.get()), expectedEdges);
      }
    }
  }
}

TEST(TTableLoader, RowsSetYearsAndNaNAbundanceIsNoValue) {
  Table table = {
      {"b", 2, 3, 2002, -4}, {"a", 1, 1, 2001, kNaN}, {"b", 2, 3, 2000, 7},
      {"a", 1, 1, 2003, 0},  {"c", 0, 5, 1999, kNaN}, {"c", -0.0, 5, 2001, kNaN},
  };
  std::unique_ptr<TPatches> patches(LoadStrings(table, 0.5));
  EXPECT_EQ(patches->GetResolution(), 0.5);
  ASSERT_EQ(patches->GetNames(), (std::vector<std::string>{"a", "b", "c"}));

  TPatch* a = patches->GetPatch("a");
  // Year 2001 had a NaN abundance and makes no year, while 2003's zero is kept as a value.
  EXPECT_EQ(a->GetYearList(), std::vector<long>{2003});
  EXPECT_FALSE(a->HasYear(2001));
  TPatch* b = patches->GetPatch("b");
  // Years come back sorted though row 3 came after row 1, and the negative abundance -4 is kept as
  // given.
  EXPECT_EQ(b->GetYearList(), (std::vector<long>{2000, 2002}));
  EXPECT_EQ(b->GetYear(2002), -4);
  // A site with NaN rows only is a patch without years. Its rows put it at 0 and -0, one
  // place; the patch keeps the first row's. Its years are still time steps of the table.
  TPatch* c = patches->GetPatch("c");
  EXPECT_FALSE(std::signbit(c->GetX()));
  EXPECT_TRUE(c->GetYearList().empty());
  EXPECT_EQ(c->GetMinYear(), 99999999);
  EXPECT_EQ(c->GetMaxYear(), 0);
  EXPECT_EQ(TCentroidTools::MakeYearList(patches.get()),
            (std::vector<long>{1999, 2000, 2001, 2002, 2003}));
}

TEST(TTableLoader, EmptyTableAndExtremeYears) {
  // An empty table gives no patches but still keeps the resolution it was given.
  std::unique_ptr<TPatches> empty(LoadStrings(Table(), 2.0));
  EXPECT_EQ(empty->GetNumPatches(), 0);
  EXPECT_EQ(empty->GetResolution(), 2.0);

  // Both ends of the signed 32-bit range are accepted as years and listed in increasing order.
  Table extremes = {{"a", 0, 0, 2147483647.0, 1}, {"a", 0, 0, -2147483648.0, 2}};
  std::unique_ptr<TPatches> patches(LoadStrings(extremes, 1.0));
  EXPECT_EQ(patches->GetPatch("a")->GetYearList(), (std::vector<long>{-2147483648L, 2147483647L}));
}

TEST(TTableLoader, BadInputNamesTheFirstOffendingRow) {
  struct Case {
    const char* what;
    Table table;
    std::string message;
  };
  // Rows are counted from 1, and the first offending row in row order is reported whatever the
  // kind of fault: in "bad value before a repeat", row 2's half year comes before row 3's repeat
  // of row 1. A NaN abundance still takes its year, so a later row for that year repeats it. In
  // "products overflow", 1e300 times 1e10 is about 1e310, past the largest double.
  Case cases[] = {
      {"x NaN",
       {{"A", 1, 2, 2000, 5}, {"A", kNaN, 2, 2001, 5}},
       "Table row 2: x is NaN, not a finite number"},
      {"y infinite", {{"A", 1, -kInf, 2000, 5}}, "Table row 1: y is -inf, not a finite number"},
      {"year NaN", {{"A", 1, 2, kNaN, 5}}, "Table row 1: year is NaN, not a finite number"},
      {"year infinite", {{"A", 1, 2, kInf, 5}}, "Table row 1: year is inf, not a finite number"},
      {"year not whole",
       {{"A", 1, 2, 2000.5, 5}},
       "Table row 1: year 2000.5 is not a whole number"},
      {"year too late",
       {{"A", 1, 2, 2147483648.0, 5}},
       "Table row 1: year 2147483648 is outside the signed 32-bit range"},
      {"year too early",
       {{"A", 1, 2, -2147483649.0, 5}},
       "Table row 1: year -2147483649 is outside the signed 32-bit range"},
      {"site moved",
       {{"A", 1, 2, 2000, 5}, {"B", 5, 5, 2000, 1}, {"A", 1, 2.5, 2001, 5}},
       "Table row 3: site \"A\" is at (1, 2.5), but row 1 put it at (1, 2)"},
      {"year repeated",
       {{"A", 1, 2, 2000, 5}, {"A", 1, 2, 2000, 5}},
       "Table row 2: site \"A\" has year 2000 already in row 1"},
      {"year repeated out of order",
       {{"A", 1, 2, 2001, 5}, {"A", 1, 2, 2000, 5}, {"B", 1, 2, 2001, 5}, {"A", 1, 2, 2001, 6}},
       "Table row 4: site \"A\" has year 2001 already in row 1"},
      {"year repeated without a value",
       {{"A", 1, 2, 2000, kNaN}, {"A", 1, 2, 2000, 5}},
       "Table row 2: site \"A\" has year 2000 already in row 1"},
      {"repeat before a bad value",
       {{"B", 1, 2, 2001, 5}, {"B", 1, 2, 2000, 5}, {"B", 1, 2, 2001, 5}, {"B", kNaN, 2, 2002, 5}},
       "Table row 3: site \"B\" has year 2001 already in row 1"},
      {"bad value before a repeat",
       {{"B", 1, 2, 2001, 5}, {"C", 1, 2, 2000.5, 5}, {"B", 1, 2, 2001, 5}},
       "Table row 2: year 2000.5 is not a whole number"},
      {"abundance infinite",
       {{"A", 1, 2, 2000, 5}, {"A", 1, 2, 2001, -kInf}},
       "Table row 2: abundance is -inf, not a finite number"},
      // The sums of one year pass the largest double, in either order of their rows; the
      // same values spread over two years do not.
      {"abundances overflow",
       {{"A", 1, 0.5, 2000, 1e308}, {"B", 0.5, 1, 2001, 1e308}, {"B", 0.5, 1, 2000, 1e308}},
       "Table row 3: the abundances of year 2000, or their products with x or y, add up "
       "beyond the largest number (about 1.8e308)"},
      {"products overflow",
       {{"A", 1e300, 2, 2000, 1e10}},
       "Table row 1: the abundances of year 2000, or their products with x or y, add up "
       "beyond the largest number (about 1.8e308)"},
      {"move before a repeat",
       {{"B", 1, 2, 2001, 5}, {"B", 1, 3, 2000, 5}, {"B", 1, 2, 2001, 5}},
       "Table row 2: site \"B\" is at (1, 3), but row 1 put it at (1, 2)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadError(c.table), c.message) << c.what;
  // The same three values, one per year, never share a sum, and their products with x or y (1 or
  // 0) stay finite.
  Table apart = {{"A", 1, 1, 2000, 1e308}, {"A", 1, 1, 2001, 1e308}, {"B", 0, 0, 2002, 1e308}};
  EXPECT_EQ(LoadError(apart), "(no error)");

  Table table = {{"A", 1, 2, 2000, 5}, {"A", 1, 2, 2001, 5}};
  // With the year column one short, row 2 is the first row not found in every column, and the
  // message lists each column's length.
  table.years.pop_back();
  EXPECT_EQ(LoadError(table),
            "Table row 2 is incomplete: the columns differ in length (site 2, x 2, y 2, year 1, "
            "abundance 2)");
  // With no site at all, row 1 is already incomplete.
  table.sites.clear();
  EXPECT_EQ(LoadError(table),
            "Table row 1 is incomplete: the columns differ in length (site 0, x 2, y 2, year 1, "
            "abundance 2)");
}

TEST(TTableLoader, CodedSitesMustNameDistinctSites) {
  std::vector<double> x = {1, 1}, y = {2, 2}, years = {2000, 2001}, abundance = {5, 6};
  // Each case loads the same two rows through the given names and codes and returns the error
  // text, or a marker when loading succeeds.
  auto error = [&](std::vector<std::string> names, std::vector<int> codes) -> std::string {
    try {
      std::unique_ptr<TPatches> patches(
          TTableLoader::LoadTable(names, codes, x, y, years, abundance, 1.0));
    } catch (const TundrelError& error) {
      return error.what();
    }
    return "(no error)";
  };
  // A code must lie in [0, number of names): -1 is rejected at row 2, the row that holds it.
  EXPECT_EQ(error({"A", "B"}, {1, -1}),
            "Table row 2: site code -1 is not a position in the 2 site names");
  EXPECT_EQ(error({"A", "B"}, {2, 0}),
            "Table row 1: site code 2 is not a position in the 2 site names");
  // A repeated name is an error even when no code points at the repeat.
  EXPECT_EQ(error({"A", "B", "A"}, {0, 1}), "Table site name \"A\" is given twice");
  // Here the code column sets the site length, 1, so row 2 is incomplete.
  EXPECT_EQ(error({"A", "B"}, {0}),
            "Table row 2 is incomplete: the columns differ in length (site 1, x 2, y 2, year 2, "
            "abundance 2)");

  // A name that no row uses makes no patch.
  std::unique_ptr<TPatches> patches(TTableLoader::LoadTable(std::vector<std::string>{"unused", "A"},
                                                            std::vector<int>{1, 1}, x, y, years,
                                                            abundance, 1.0));
  // Both rows use code 1, so both are site "A" and make a single patch.
  EXPECT_EQ(patches->GetNames(), std::vector<std::string>{"A"});
}

TEST(TTableLoader, IntegerColumnsReadAsTheirDoubles) {
  Table table = {{"b", -3, 7, 2002, -4}, {"a", 1, 0, 2001, 12}, {"b", -3, 7, 1999, 0}};
  std::vector<int> x = {-3, 1, -3}, y = {7, 0, 7}, years = {2002, 2001, 1999},
                   abundance = {-4, 12, 0};
  SiteCodes sites(table);
  // Every column as integers, compared with the same values loaded as doubles through LoadCoded.
  std::unique_ptr<TPatches> whole(TTableLoader::LoadTable(
      sites.names, sites.codes, x, y, years, abundance, 2.0, TTableLoader::YGrows::kSouthward));
  std::unique_ptr<TPatches> doubles(LoadCoded(table, 2.0));
  EXPECT_EQ(DescribePatches(whole.get()), DescribePatches(doubles.get()));
}

TEST(TTableLoader, NorthwardYLoadsNegatedAndMessagesQuoteTheTable) {
  Table table = {{"a", 1, 0, 2000, 5}, {"b", 2, 3.5, 2000, 1}, {"b", 2, 3.5, 2001, 1}};
  SiteCodes sites(table);
  auto load = [&](const Table& rows) {
    return std::unique_ptr<TPatches>(
        TTableLoader::LoadTable(sites.names, sites.codes, rows.x, rows.y, rows.years,
                                rows.abundance, 1.0, TTableLoader::YGrows::kNorthward));
  };
  std::unique_ptr<TPatches> patches = load(table);
  // Loaded northward, the table's y of 3.5 is stored negated.
  EXPECT_EQ(patches->GetPatch("b")->GetY(), -3.5);
  EXPECT_EQ(patches->GetPatch("b")->GetX(), 2);
  // Site "a" has y 0, which the negation turns into -0.
  EXPECT_TRUE(std::signbit(patches->GetPatch("a")->GetY()));

  // Moving row 3 makes a fault; the message must quote the table's y values, 4 and 3.5, not the
  // negated ones the loader stores.
  table.y[2] = 4;
  std::string message = ErrorMessage([&] { load(table); });
  EXPECT_EQ(message, "Table row 3: site \"b\" is at (2, 4), but row 2 put it at (2, 3.5)");
}

namespace {

// The slow, obvious reading: rows in order into maps, stopping at the first bad row.
std::string ReferenceOutcome(const Table& table, double resolution) {
  // Checks each row in order (finite x, y and year; a whole year within 32 bits; the same place as
  // the site's first row; no year given twice) and stops at the first failure, as the loader must.
  // Abundances are not checked: RandomTable's values and places keep every sum far below overflow.
  struct Site {
    double x, y;
    std::map<long, double> values;
    std::map<long, std::size_t> rowOfYear;
  };
  std::map<std::string, Site> sites;
  for (std::size_t row = 0; row < table.Size(); ++row) {
    auto fault = [&] { return "error: Table row " + std::to_string(row + 1) + ":"; };
    double x = table.x[row], y = table.y[row], year = table.years[row];
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(year) ||
        std::trunc(year) != year || year < -2147483648.0 || year > 2147483647.0)
      return fault();
    auto [site, added] = sites.try_emplace(table.sites[row], Site{x, y, {}, {}});
    if (!added && (site->second.x != x || site->second.y != y))
      return fault();
    // The year is recorded before the NaN test, so a NaN row still blocks a later row with the
    // same year.
    if (!site->second.rowOfYear.emplace(static_cast<long>(year), row).second)
      return fault();
    if (!std::isnan(table.abundance[row]))
      site->second.values[static_cast<long>(year)] = table.abundance[row];
  }
  // Sites come out of the map in name order with sorted years, giving the description the loader's
  // patches must match.
  TPatches patches;
  patches.SetResolution(resolution);
  for (const auto& [name, site] : sites) {
    auto* patch = new TPatch(name, "", site.x, site.y);
    for (const auto& [year, value] : site.values)
      patch->SetYear(year, value);
    patches.AddPatch(patch);
  }
  return DescribePatches(&patches);
}

// A few sites with years dense or sparse, NaN, negative and zero abundances, rows in some
// order, and now and then faults: a repeated row, a moved site, a bad coordinate or year.
Table RandomTable(std::mt19937_64& random) {
  // A number in [0, bound); bound must be positive.
  auto below = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
  // Names include the empty string and "Pop 10", which sorts before "Pop 2" as text; siteCount
  // never passes the six names.
  const char* names[] = {"a", "b", "Pop 1", "Pop 10", "Pop 2", ""};
  const double values[] = {0, 1, 2.5, -3, kNaN, 1e300};
  Table table;
  int siteCount = 1 + below(6);
  // Sites with many years go through the loader's per-site stages, with few straight on.
  long years = below(2) == 0 ? 12 : 60;
  for (int s = 0; s < siteCount; ++s) {
    // Places come from a 3 by 3 grid, so distinct sites can share a place.
    double x = below(3), y = below(3);
    // Wide steps and a base at the 32-bit minimum stay in range: -2147483648 + 59 * 1000003 is
    // -2088483471.
    long step = below(4) == 0 ? 1000003 : 1;
    long base = below(8) == 0 ? -2147483648L : 1990 + below(5);
    for (long i = 0; i < years; ++i) {
      // Each year is kept with chance 2/3, leaving gaps in a site's years.
      if (below(3) > 0)
        table.Add({names[s], x, y, static_cast<double>(base + i * step), values[below(6)]});
    }
  }
  // Rows stay by site, go by year, or are shuffled, each with chance 1/3.
  switch (below(3)) {
    case 0:
      break;  // by site
    case 1:
      table = ByYear(table);
      break;
    default:
      table = Shuffled(table, static_cast<unsigned>(random()));
  }
  // Up to three faults, each at a random row; cases 4 and 5 change nothing, so many tables stay
  // good.
  for (int faults = below(4); faults > 0 && table.Size() > 0; --faults) {
    std::size_t at = static_cast<std::size_t>(below(static_cast<int>(table.Size())));
    switch (below(6)) {
      case 0: {
        Row copy = table.At(at);
        copy.abundance = values[below(6)];
        // `to` lies in [at + 1, Size()], so the copy, a repeated year with its own abundance,
        // always lands after the row it repeats; at Size() it goes at the end.
        std::size_t to =
            at + 1 + static_cast<std::size_t>(below(static_cast<int>(table.Size() - at)));
        std::vector<std::size_t> order(table.Size());
        std::iota(order.begin(), order.end(), 0);
        table.Add(copy);
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), table.Size() - 1);
        table = Reordered(table, order);
        break;
      }
      // Moves this row one unit in x away from its site's other rows; a site with only this row
      // still loads.
      case 1:
        table.x[at] += 1;
        break;
      case 2:
        table.y[at] = below(2) ? kNaN : -kInf;
        break;
      // Either a half year or 3e9, past the signed 32-bit range.
      case 3:
        table.years[at] = below(2) ? table.years[at] + 0.5 : 3e9;
        break;
      default:
        break;  // most tables stay good
    }
  }
  return table;
}

// "error: Table row N:" from a full message, to compare with the reference's.
std::string FaultRow(const std::string& outcome) {
  // Any outcome not starting with "error: " is returned whole, so good tables are compared by
  // their full description.
  if (outcome.rfind("error: ", 0) != 0)
    return outcome;
  // The search starts past the prefix, so the cut falls at the colon after the row number: "error:
  // Table row 3: site ..." becomes "error: Table row 3:".
  return outcome.substr(0, outcome.find(':', 7) + 1);
}

}  // namespace

TEST(TTableLoader, AgreesWithASlowReadingOfRandomTables) {
  int failures = 0;
  for (std::uint64_t seed = 0; seed < 400; ++seed) {
    std::mt19937_64 random(seed);
    Table table = RandomTable(random);
    std::string expected = ReferenceOutcome(table, 1.5);
    // The string route is compared with the reference only up to the row number, since the
    // reference writes no message text.
    std::string fromStrings = DescribeOutcome([&] { return LoadStrings(table, 1.5); });
    ASSERT_EQ(FaultRow(fromStrings), expected) << "seed " << seed;
    // The coded route must give the string route's outcome exactly, message included.
    ASSERT_EQ(DescribeOutcome([&] { return LoadCoded(table, 1.5); }), fromStrings)
        << "seed " << seed;
    // In-place loading, in both y directions, must fault at the same row or give the same
    // description.
    for (bool northward : {false, true}) {
      ASSERT_EQ(FaultRow(DescribeOutcome([&] { return LoadInPlace(table, 1.5, northward); })),
                FaultRow(fromStrings))
          << "seed " << seed << (northward ? " northward" : "");
    }
    // Counts the seeds whose table has a fault.
    failures += expected.rfind("error", 0) == 0 ? 1 : 0;
  }
  // Both outcomes occur often enough to mean something.
  EXPECT_GT(failures, 80);
  // Of 400 seeds, more than 80 and fewer than 320 must fault.
  EXPECT_LT(failures, 320);
}

}  // namespace tundrel
