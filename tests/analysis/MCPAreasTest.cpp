#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include "support/PatchFixtures.hpp"

namespace tundrel {

namespace {

// A 10 by 10 square with a patch at its centre and one far outside it. Year 1: all of
// the square occupied; year 2: the centre empty; year 3: the far patch has a negative
// population; year 4: one corner only; year 5: two corners only; year 7: no patch.
std::unique_ptr<TPatches> MakeSquare() {
  return MakePatches({
      {"SW", 0, 0, {{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
      {"SE", 10, 0, {{1, 5}, {2, 5}, {3, 5}, {4, 0}, {5, 5}}},
      {"NE", 10, 10, {{1, 5}, {2, 5}, {3, 5}, {4, 0}, {5, 0}}},
      {"NW", 0, 10, {{1, 5}, {2, 5}, {3, 5}, {4, 0}, {5, 0}}},
      {"Centre", 5, 5, {{1, 2}, {2, 0}, {3, 2}}},
      {"Far", 50, 50, {{1, 0}, {2, 0}, {3, -4}}},
  });
}

TEST(MCPAreas, AreaOfOneYear) {
  auto patches = MakeSquare();
  struct Case {
    long year;
    double area;
  };
  for (Case c : {Case{1, 100}, Case{2, 100}, Case{3, 100}, Case{4, 0}, Case{5, 0}, Case{7, 0}}) {
    double area = TCentroidTools::GetMCPArea(patches.get(), c.year);
    EXPECT_NEAR(area, c.area, 1e-12 * c.area) << "year " << c.year;
  }
}

TEST(MCPAreas, OneAreaPerYearOfTheYearList) {
  // Nothing is occupied in year 3: B holds it with population 0, the others not at all.
  auto patches = MakePatches({
      {"A", 0, 0, {{1, 1}, {2, 1}, {4, 1}, {5, 1}}},
      {"B", 6, 0, {{1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}}},
      {"C", 0, 6, {{1, 1}, {2, 0}, {5, 1}}},
      {"D", 6, 6, {{1, 1}, {2, 1}, {5, 1}}},
  });
  std::vector<double> areas = TCentroidTools::GetMCPAreas(patches.get());
  std::vector<double> expected = {36, 18, 0, 0, 36};
  ASSERT_EQ(areas.size(), expected.size());
  for (std::size_t i = 0; i < areas.size(); ++i)
    EXPECT_NEAR(areas[i], expected[i], 1e-12 * expected[i]) << "year " << i + 1;
}

TEST(MCPAreas, CollinearPatchesHaveNoArea) {
  // On a slanted line the fan of flat triangles rounds to a tiny positive value; the
  // area of a segment is exactly 0.
  auto patches = MakePatches(
      {{"A", 0, 0, {{1, 1}}}, {"B", 1, 3, {{1, 1}}}, {"C", 3, 9, {{1, 1}}}, {"D", 2, 6, {{1, 1}}}});
  EXPECT_EQ(TCentroidTools::GetMCPArea(patches.get(), 1), 0.0);
  patches->GetPatch("D")->SetYear(1, 0);
  EXPECT_EQ(TCentroidTools::GetMCPArea(patches.get(), 1), 0.0);
  EXPECT_GT(
      TCentroidTools::GetMCPArea(
          MakePatches({{"A", 0, 0, {{1, 1}}}, {"B", 1, 3, {{1, 1}}}, {"C", 0.1, 0.7, {{1, 1}}}})
              .get(),
          1),
      0.0);
}

TEST(MCPAreas, EmptyCollectionHasNoAreas) {
  TPatches patches;
  EXPECT_TRUE(TCentroidTools::GetMCPAreas(&patches).empty());
}

// An occupied patch out of reach makes its year's area NaN, alone or beside others; empty,
// it does not count.
TEST(MCPAreas, OccupiedPatchWithANonFiniteCoordinateHasNoArea) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto patches = MakePatches({
      {"A", 0, 0, {{1, 1}, {2, 1}, {3, 0}, {4, 0}}},
      {"B", 6, 0, {{1, 1}, {2, 1}, {3, 0}, {4, 0}}},
      {"C", 0, 6, {{1, 1}, {2, 1}, {3, 0}, {4, 1}}},
      {"Far", inf, 3, {{1, 1}, {2, 0}, {3, 1}, {4, 0}}},
      {"Lost", 2, nan, {{1, 0}, {2, 0}, {3, 0}, {4, 1}}},
  });
  std::vector<double> areas = TCentroidTools::GetMCPAreas(patches.get());
  ASSERT_EQ(areas.size(), 4u);
  EXPECT_TRUE(std::isnan(areas[0]));
  EXPECT_NEAR(areas[1], 18, 1e-12 * 18);
  EXPECT_TRUE(std::isnan(areas[2]));
  EXPECT_TRUE(std::isnan(areas[3]));
  // An infinite x beside a y outside the fast exact range of the turn.
  auto far =
      MakePatches({{"1", inf, 20, {{1, 1}}}, {"2", 12, 1e-300, {{1, 1}}}, {"3", 14, 25, {{1, 1}}}});
  EXPECT_TRUE(std::isnan(TCentroidTools::GetMCPArea(far.get(), 1)));
}

// GetMCPAreas reads the patches a block of years at a time and sorts their places once;
// every year's area must be GetMCPArea's to the bit. Random collections: shared places and
// both zeros, now and then an infinity or NaN, coordinates at far magnitudes, years with
// gaps and more years than a block, zero, negative and NaN populations.
TEST(MCPAreas, EveryYearAsGetMCPAreaGivesIt) {
  std::mt19937_64 random(23);
  auto below = [&](int bound) { return static_cast<int>(random() % bound); };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int round = 0; round < 200; ++round) {
    const double scales[] = {1, 1, 1e-300, 1e300, 0x1p-1060};
    double scale = scales[below(5)];
    auto coordinate = [&]() {
      int pick = below(200);
      if (pick == 0)
        return inf;
      if (pick == 1)
        return nan;
      if (pick < 20)
        return pick % 2 == 0 ? 0.0 : -0.0;
      return scale * (below(2) == 0 ? below(8) : below(1000) / 7.0);
    };
    auto patches = std::make_unique<TPatches>();
    int count = below(60);
    long firstYear = 1990 + below(5);
    int span = 1 + below(80);
    for (int i = 0; i < count; ++i) {
      auto* patch = new TPatch("P" + std::to_string(i), "", coordinate(), coordinate());
      bool gaps = below(4) == 0;
      for (long year = firstYear + below(3); year < firstYear + span; ++year) {
        if (gaps && below(3) == 0)
          continue;
        int kind = below(100);
        patch->SetYear(year, kind < 40 ? 0.0 : kind == 99 ? nan : kind >= 95 ? -1.0 : kind);
      }
      patches->AddPatch(patch);
    }
    std::vector<double> areas = TCentroidTools::GetMCPAreas(patches.get());
    std::vector<long> years = TCentroidTools::MakeYearList(patches.get());
    ASSERT_EQ(areas.size(), years.size());
    for (std::size_t i = 0; i < years.size(); ++i) {
      double area = TCentroidTools::GetMCPArea(patches.get(), years[i]);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(areas[i]), std::bit_cast<std::uint64_t>(area))
          << "round " << round << " year " << years[i];
    }
  }
}

}  // namespace

}  // namespace tundrel
