// Quantile positions: small collections worked out by hand, then the walk against the
// definition written out plainly, step by step, on random collections.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <tundrel/analysis/QuantilePositions.hpp>
#include "support/ErrorMessage.hpp"
#include "support/PatchFixtures.hpp"

namespace tundrel {

namespace {

using TCentroidTools::GetQuantilePositions;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The positions of one year, in the order of p.
std::vector<double> Row(const TCentroidTools::QuantileSeries& series, long year, std::size_t p) {
  auto found = std::find(series.years.begin(), series.years.end(), year);
  EXPECT_NE(found, series.years.end()) << "year " << year;
  auto row = static_cast<std::size_t>(found - series.years.begin());
  return {series.positions.begin() + static_cast<long>(row * p),
          series.positions.begin() + static_cast<long>((row + 1) * p)};
}

void ExpectPositions(const std::vector<double>& actual, const std::vector<double>& expected,
                     const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    if (std::isnan(expected[k]))
      EXPECT_TRUE(std::isnan(actual[k])) << what << ", p number " << k << ": " << actual[k];
    else
      EXPECT_DOUBLE_EQ(actual[k], expected[k]) << what << ", p number " << k;
  }
}

}  // namespace

// Values 1, 3 and 4 at y = 0, 10 and 20, a total of 8. From the smallest y the shares
// reached are C = 1/8, 4/8, 8/8:
//   p = 0 and p = 0.1 (<= C_1) give 0; p = 0.5 reaches C_2 exactly: 10;
//   p = 0.25 lies between C_1 and C_2: 0 + (0.25 - 0.125) / 0.375 * 10 = 10/3;
//   p = 0.75 between C_2 and C_3: 10 + 0.25 / 0.5 * 10 = 15; p = 1 gives 20.
// From the largest y the order is 20, 10, 0 with C = 4/8, 7/8, 8/8:
//   p = 0, 0.1, 0.25 and 0.5 (<= C_1) give 20;
//   p = 0.75: 20 + (0.75 - 0.5) / 0.375 * (10 - 20) = 20 - 20/3 = 40/3;
//   p = 0.9375: 10 + (0.9375 - 0.875) / 0.125 * (0 - 10) = 5; p = 1 gives 0.
// On X the same values sit at x = 5, 1 and 3 (y apart), so the order from the smallest x
// is 1 (3), 3 (4), 5 (1) with C = 3/8, 7/8, 1: p = 0.5 gives 1 + 0.125 / 0.5 * 2 = 1.5.
TEST(QuantilePositions, HandWorkedBothEndsAndBothAxes) {
  auto patches = MakePatches({{"a", 5, 0, {{2000, 1}}},  //
                              {"b", 1, 10, {{2000, 3}}},
                              {"c", 3, 20, {{2000, 4}}}});
  std::vector<double> p = {0, 0.1, 0.25, 0.5, 0.75, 0.9375, 1};
  auto smallest = GetQuantilePositions(patches.get(), 'Y', true, p);
  EXPECT_EQ(smallest.years, std::vector<long>{2000});
  ExpectPositions(Row(smallest, 2000, p.size()), {0, 0, 10.0 / 3, 10, 15, 18.75, 20},
                  "from the smallest y");
  // p = 0.9375 there: 10 + (0.9375 - 0.5) / 0.5 * 10 = 18.75.
  auto largest = GetQuantilePositions(patches.get(), 'Y', false, p);
  ExpectPositions(Row(largest, 2000, p.size()), {20, 20, 20, 20, 40.0 / 3, 5, 0},
                  "from the largest y");
  auto onX = GetQuantilePositions(patches.get(), 'X', true, {0.5});
  ExpectPositions(Row(onX, 2000, 1), {1.5}, "from the smallest x");
  // Only an upper-case X selects x, as for the edges.
  auto lowerX = GetQuantilePositions(patches.get(), 'x', true, {0.5});
  ExpectPositions(Row(lowerX, 2000, 1), {10}, "'x' is y");
}

// Each case: one year's patches (name, y, value) and the positions expected at p, from the
// smallest y.
TEST(QuantilePositions, TiesZerosAndNegatives) {
  struct Case {
    std::string what;
    std::vector<PatchRow> patches;
    std::vector<double> p, expected;
  };
  std::vector<Case> cases = {
      // Tied sites are one position with their sum: 2 + 2 at y = 0, 4 at y = 10; C = 1/2, 1.
      // p = 0.75: 0 + 0.25 / 0.5 * 10 = 5.
      {"two sites at one y",
       {{"a", 0, 0, {{1, 2}}}, {"b", 0, 0, {{1, 2}}}, {"c", 0, 10, {{1, 4}}}},
       {0.25, 0.5, 0.75},
       {0, 0, 5}},
      // A tie of +4 and -2 at y = 0 is one position of 2 (C = 1/2), not a first site that
      // reaches the whole total alone: p = 0.75 gives 0 + 0.25 / 0.5 * 10 = 5, not 0.
      {"a tie with a negative member",
       {{"a", 0, 0, {{1, 4}}}, {"b", 0, 0, {{1, -2}}}, {"c", 0, 10, {{1, 2}}}},
       {0.75},
       {5}},
      // A site with 0 is not a position: 4 at 0, 0 at 5, 4 at 10, C = 1/2, 1, and p = 0.75
      // interpolates from 0 to 10 (5), not from 5 (7.5). Nor does it start the order: the
      // site with 0 at y = -100 is not the position at p = 0.
      {"sites with 0 are left out",
       {{"z", 0, -100, {{1, 0}}},
        {"a", 0, 0, {{1, 4}}},
        {"m", 0, 5, {{1, 0}}},
        {"c", 0, 10, {{1, 4}}}},
       {0, 0.75, 1},
       {0, 5, 10}},
      // A tie whose values cancel is still a position (its sites hold the step with values
      // other than 0): 10 at 0, +5 and -5 at 4, 10 at 10; C = 1/2, 1/2, 1. p = 0.75 is
      // reached first at y = 10 and interpolates from 4: 4 + 0.25 / 0.5 * 6 = 7.
      {"a tie that sums to 0",
       {{"a", 0, 0, {{1, 10}}},
        {"b", 0, 4, {{1, 5}}},
        {"c", 0, 4, {{1, -5}}},
        {"d", 0, 10, {{1, 10}}}},
       {0.75},
       {7}},
      // Negative values count as they are: 4 at 0, -2 at 10, 2 at 20, total 4, C = 1, 1/2,
      // 1. The first position to reach 0.75 is the first one; p = 1 is the last position.
      {"the share falls and rises again",
       {{"a", 0, 0, {{1, 4}}}, {"b", 0, 10, {{1, -2}}}, {"c", 0, 20, {{1, 2}}}},
       {0.75, 1},
       {0, 20}},
      // A negative first position: -2 at 0, 6 at 10, total 4, C = -1/2, 1. p = 0 is still the
      // first position; p = 0.25 lies between: 0 + 0.75 / 1.5 * 10 = 5.
      {"a negative first position",
       {{"a", 0, 0, {{1, -2}}}, {"b", 0, 10, {{1, 6}}}},
       {0, 0.25},
       {0, 5}},
      // One position: every p gives it.
      {"one site", {{"a", 0, 3, {{1, 7}}}}, {0, 0.3, 1}, {3, 3, 3}},
      // Totals not above 0: nothing, values that cancel, a negative sum.
      {"all zero",
       {{"a", 0, 0, {{1, 0}}}, {"b", 0, 10, {{1, 0}}}},
       {0, 0.5, 1},
       {kNaN, kNaN, kNaN}},
      {"values that cancel",
       {{"a", 0, 0, {{1, 5}}}, {"b", 0, 10, {{1, -5}}}},
       {0, 1},
       {kNaN, kNaN}},
      {"a negative total", {{"a", 0, 0, {{1, 1}}}, {"b", 0, 10, {{1, -5}}}}, {0.5}, {kNaN}},
      {"an infinite value",
       {{"a", 0, 0, {{1, 1}}}, {"b", 0, 10, {{1, std::numeric_limits<double>::infinity()}}}},
       {0, 0.5, 1},
       {kNaN, kNaN, kNaN}},
  };
  for (const Case& c : cases) {
    auto patches = std::make_unique<TPatches>();
    for (const PatchRow& row : c.patches) {
      auto* patch = new TPatch(row.name, "", row.x, row.y);
      for (const auto& [year, population] : row.populations)
        patch->SetYear(year, population);
      patches->AddPatch(patch);
    }
    auto series = GetQuantilePositions(patches.get(), 'Y', true, c.p);
    ExpectPositions(Row(series, 1, c.p.size()), c.expected, c.what);
  }
}

// Every step of the year list has its row, a listed step without values (NaN) and a step
// after a gap included; years that a patch lacks are left out of its step.
TEST(QuantilePositions, EveryStepOfTheYearList) {
  auto patches = MakePatches({{"a", 0, 0, {{2003, 1}, {2010, 3}}},  //
                              {"b", 0, 10, {{2003, 3}}}});
  patches->SetTimeSteps({2005});
  auto series = GetQuantilePositions(patches.get(), 'Y', true, {0.5, 0});
  EXPECT_EQ(series.years, (std::vector<long>{2003, 2005, 2010}));
  // 2003: 1 at 0, 3 at 10, C = 1/4, 1: p = 0.5 gives 0 + 0.25 / 0.75 * 10 = 10/3.
  ExpectPositions(Row(series, 2003, 2), {10.0 / 3, 0}, "2003");
  ExpectPositions(Row(series, 2005, 2), {kNaN, kNaN}, "2005");
  ExpectPositions(Row(series, 2010, 2), {0, 0}, "2010");
}

TEST(QuantilePositions, RefusesSharesOutsideZeroToOne) {
  auto patches = MakePatches({{"a", 0, 0, {{1, 1}}}});
  struct Case {
    double p;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {-0.1, "The share p of a quantile must lie between 0 and 1, not -0.1"},
           {1.5, "The share p of a quantile must lie between 0 and 1, not 1.5"},
           {kNaN, "The share p of a quantile must lie between 0 and 1, not nan"},
       }) {
    EXPECT_EQ(ErrorMessage([&] {
                GetQuantilePositions(patches.get(), 'Y', true, {0.5, c.p});
              }),
              c.message);
  }
  auto none = GetQuantilePositions(patches.get(), 'Y', true, {});
  EXPECT_EQ(none.years, std::vector<long>{1});
  EXPECT_TRUE(none.positions.empty());
}

namespace {

struct Site {
  double x, y;
  std::map<long, double> populations;
};
using Collection = std::map<std::string, Site>;  // name order

// The definition, step by step: the sites holding the year with a value other than 0,
// sorted from the chosen end (NaN coordinates last), ties summed in name order into one
// position, and p looked up in the shares reached.
double ReferencePosition(const Collection& sites, char axis, bool fromSmallest, long year,
                         double p) {
  struct Held {
    double coordinate, value;
  };
  std::vector<Held> held;  // name order
  for (const auto& [name, site] : sites) {
    auto found = site.populations.find(year);
    if (found != site.populations.end() && found->second != 0)
      held.push_back({axis == 'X' ? site.x : site.y, found->second});
  }
  auto before = [&](double a, double b) {
    if (std::isnan(a) || std::isnan(b))
      return !std::isnan(a) && std::isnan(b);
    return fromSmallest ? a < b : a > b;
  };
  std::stable_sort(held.begin(), held.end(), [&](const Held& a, const Held& b) {
    return before(a.coordinate, b.coordinate);
  });
  std::vector<double> positions, cumulative;
  double sum = 0;
  for (std::size_t i = 0; i < held.size();) {
    double tie = 0;
    std::size_t j = i;
    for (; j < held.size() && held[j].coordinate == held[i].coordinate; ++j)
      tie += held[j].value;
    if (j == i)  // a NaN coordinate ties with nothing
      tie = held[j++].value;
    sum += tie;
    positions.push_back(held[i].coordinate);
    cumulative.push_back(sum);
    i = j;
  }
  if (positions.empty() || !(sum > 0) || std::isinf(sum))
    return kNaN;
  if (p == 0)
    return positions.front();
  if (p == 1)
    return positions.back();
  for (std::size_t j = 0; j < positions.size(); ++j) {
    double share = cumulative[j] / sum;
    if (share >= p) {
      if (j == 0 || share == p)
        return positions[j];
      double previousShare = cumulative[j - 1] / sum;
      return positions[j - 1] +
             (p - previousShare) / (share - previousShare) * (positions[j] - positions[j - 1]);
    }
  }
  return kNaN;
}

// Few distinct coordinates (ties, both zeros), now and then a NaN coordinate; years with
// gaps and long runs without (both ways the walk reads a block), some sites without years;
// zero, negative and now and then NaN values. Sometimes more sites than the walk reads
// ahead and more years than a block.
Collection RandomCollection(std::mt19937_64& random) {
  auto below = [&](int bound) { return static_cast<int>(random() % bound); };
  const double coordinates[] = {0.0, -0.0, 1.5, 2, 2, 3, -4, 10, 1e6, 7.25};
  auto coordinate = [&]() {
    int pick = below(100);
    if (pick == 0)
      return kNaN;
    return coordinates[below(10)] + (pick < 50 ? 0.0 : below(1000) / 3.0);
  };
  Collection sites;
  bool large = below(6) == 0;
  int count = below(large ? 120 : 30);
  long firstYear = -5 + below(10);
  int span = 1 + below(large ? 40 : 12);
  for (int i = 0; i < count; ++i) {
    Site site{coordinate(), coordinate(), {}};
    bool gaps = below(3) == 0;
    for (long year = firstYear + below(3); year < firstYear + span; ++year) {
      if (gaps && below(3) == 0)
        continue;
      int kind = below(100);
      double population = kind < 25 ? 0.0 : below(500) / 7.0;
      if (kind == 99)
        population = kNaN;
      else if (kind >= 93)
        population = -population;
      site.populations[year] = population;
    }
    if (below(20) == 0)
      site.populations.clear();
    std::string name = "S";
    name += std::to_string(below(50));
    sites[name] = site;
  }
  return sites;
}

bool SameBits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

TEST(QuantilePositions, MatchesTheDefinitionOnRandomCollections) {
  std::mt19937_64 random(25);
  const std::vector<double> p = {0.975, 0, 0.025, 0.5, 1, 0.25, 0.5, 0.1};
  for (int round = 0; round < 400; ++round) {
    Collection sites = RandomCollection(random);
    auto patches = std::make_unique<TPatches>();
    std::set<long> years;
    for (const auto& [name, site] : sites) {
      auto* patch = new TPatch(name, "", site.x, site.y);
      for (const auto& [year, population] : site.populations) {
        patch->SetYear(year, population);
        years.insert(year);
      }
      patches->AddPatch(patch);
    }
    for (char axis : {'X', 'Y'}) {
      for (bool fromSmallest : {true, false}) {
        auto series = GetQuantilePositions(patches.get(), axis, fromSmallest, p);
        ASSERT_EQ(series.years, std::vector<long>(years.begin(), years.end()));
        ASSERT_EQ(series.positions.size(), years.size() * p.size());
        for (std::size_t row = 0; row < series.years.size(); ++row) {
          for (std::size_t k = 0; k < p.size(); ++k) {
            double expected = ReferencePosition(sites, axis, fromSmallest, series.years[row], p[k]);
            double actual = series.positions[row * p.size() + k];
            ASSERT_TRUE(SameBits(actual, expected))
                << "round " << round << " axis " << axis << " from smallest " << fromSmallest
                << " year " << series.years[row] << " p " << p[k] << ": " << actual << " vs "
                << expected;
          }
        }
      }
    }
  }
}

}  // namespace tundrel
