#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <tundrel/analysis/RangeSteps.hpp>
#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/geometry/Geodesy.hpp>
#include <tundrel/model/TundrelError.hpp>
#include "support/PatchFixtures.hpp"

namespace tundrel {

using namespace TCentroidTools;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Names sort A, B, C. Areas 1, 2, 4. Years 2000, 2002, 2005: A holds all three, B lacks
// 2005, C lacks 2000.
std::unique_ptr<TPatches> ThreeSites() {
  return MakePatches({{"A", 0, 0, {{2000, 2}, {2002, 0}, {2005, 4}}},
                      {"B", 10, 0, {{2000, 2}, {2002, 3}}},
                      {"C", 0, 10, {{2002, 1}, {2005, 4}}}});
}

RangeStepSettings ThreeSiteSettings() {
  RangeStepSettings settings;
  settings.areas = {1, 2, 4};
  settings.coordinates.kmPerUnit = 2;  // y grows south, as in an MP file
  return settings;
}

struct Expected {
  long year;
  double x, y, referenceX, referenceY, distanceKm, bearing, occupied, gained, lost;
  long occupiedSites;
};

void ExpectSteps(const std::vector<RangeStep>& steps, const std::vector<Expected>& expected) {
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const RangeStep& step = steps[i];
    const Expected& want = expected[i];
    SCOPED_TRACE("year " + std::to_string(want.year));
    EXPECT_EQ(step.year, want.year);
    // EXPECT_DOUBLE_EQ takes NaN as unequal to NaN; NaN is expected where nothing counts.
    auto same = [](double got, double wanted) {
      return std::isnan(wanted) ? std::isnan(got) : std::abs(got - wanted) < 1e-12;
    };
    EXPECT_PRED2(same, step.x, want.x);
    EXPECT_PRED2(same, step.y, want.y);
    EXPECT_PRED2(same, step.referenceX, want.referenceX);
    EXPECT_PRED2(same, step.referenceY, want.referenceY);
    EXPECT_PRED2(same, step.move.distanceKm, want.distanceKm);
    EXPECT_PRED2(same, step.move.bearing, want.bearing);
    EXPECT_EQ(step.occupied, want.occupied);
    EXPECT_EQ(step.gained, want.gained);
    EXPECT_EQ(step.lost, want.lost);
    EXPECT_EQ(step.occupiedSites, want.occupiedSites);
  }
}

}  // namespace

TEST(RangeSteps, HandWorkedAgainstTheFirstStep) {
  auto patches = ThreeSites();
  // 2000: A and B hold 2 each: centroid (5, 0); both occupied, area 1 + 2.
  // 2002: A 0, B 3, C 1: centroid (30 / 4, 10 / 4) = (7.5, 2.5). B and C are occupied (2 + 4);
  //   C is gained (4); A, occupied in 2000, is lost (1). The move is 2.5 units east and 2.5
  //   south (y grows south): 2.5 * sqrt(2) * 2 km, bearing 135.
  // 2005: A 4, C 4: centroid (0, 5). A and C occupied (1 + 4), C gained (4), B lost though it
  //   holds no population (2). 5 west and 5 south: 10 * sqrt(2) km, bearing 225.
  ExpectSteps(GetRangeSteps(patches.get(), ThreeSiteSettings()),
              {{2000, 5, 0, 5, 0, 0, kNaN, 3, 0, 0, 2},
               {2002, 7.5, 2.5, 5, 0, 5 * std::sqrt(2.0), 135, 6, 4, 1, 2},
               {2005, 0, 5, 5, 0, 10 * std::sqrt(2.0), 225, 5, 4, 2, 2}});
}

TEST(RangeSteps, StepWithoutPopulationAndALaterReference) {
  auto patches = ThreeSites();
  patches->SetTimeSteps({2003});  // a step that no site holds
  RangeStepSettings settings = ThreeSiteSettings();
  settings.start = 1;  // 2002: B and C occupied, centroid (7.5, 2.5)
  // 2000: A and B occupied; A gained (1), C lost (4). (5, 0) from (7.5, 2.5): 2.5 west, 2.5
  //   north, bearing 315.
  // 2003: nothing: NaN centroid and move, no area; B and C are lost (2 + 4).
  // 2005: A, C occupied; A gained, B lost. (0, 5) from (7.5, 2.5): 15 km west and 5 km south,
  //   sqrt(250) km at atan2(-15, -5) = -108.43 degrees, that is 251.57.
  ExpectSteps(GetRangeSteps(patches.get(), settings),
              {{2000, 5, 0, 7.5, 2.5, 5 * std::sqrt(2.0), 315, 3, 1, 4, 2},
               {2002, 7.5, 2.5, 7.5, 2.5, 0, kNaN, 6, 0, 0, 2},
               {2003, kNaN, kNaN, 7.5, 2.5, kNaN, kNaN, 0, 0, 6, 0},
               {2005, 0, 5, 7.5, 2.5, std::sqrt(250.0),
                std::atan2(-15.0, -5.0) * 180 / std::numbers::pi + 360, 5, 1, 2, 2}});
}

TEST(RangeSteps, BothTimesCountsOnlySitesHeldInBothSteps) {
  auto patches = ThreeSites();
  patches->SetTimeSteps({2003});
  RangeStepSettings settings = ThreeSiteSettings();
  settings.bothTimes = true;
  // Reference 2000 holds A and B; C never counts.
  // 2002: A 0, B 3: centroid (10, 0); their 2000 centroid (5, 0): 5 units east, 10 km, bearing
  //   90. B occupied (2), not gained; A lost (1).
  // 2003: no site: NaN everywhere, no area.
  // 2005: only A (B lacks it): centroid (0, 0), its 2000 centroid too: no move. Nothing lost:
  //   B does not count.
  ExpectSteps(GetRangeSteps(patches.get(), settings),
              {{2000, 5, 0, 5, 0, 0, kNaN, 3, 0, 0, 2},
               {2002, 10, 0, 5, 0, 10, 90, 2, 0, 1, 1},
               {2003, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 0, 0, 0, 0},
               {2005, 0, 0, 0, 0, 0, kNaN, 1, 0, 0, 1}});
}

TEST(RangeSteps, ThresholdAndSitesCountedWithoutAreas) {
  auto patches = ThreeSites();
  RangeStepSettings settings;
  settings.occupiedAbove = 2;  // 2 itself is not above: nothing occupied in 2000
  // 2002: B (3). 2005: A and C (4 each). Every occupied site is gained, none lost.
  std::vector<RangeStep> steps = GetRangeSteps(patches.get(), settings);
  ASSERT_EQ(steps.size(), 3u);
  double expected[][4] = {{0, 0, 0, 0}, {1, 1, 0, 1}, {2, 2, 0, 2}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i].occupied, expected[i][0]);
    EXPECT_EQ(steps[i].gained, expected[i][1]);
    EXPECT_EQ(steps[i].lost, expected[i][2]);
    EXPECT_EQ(steps[i].occupiedSites, static_cast<long>(expected[i][3]));
  }
}

TEST(RangeSteps, RefusesABadStartAndAreasThatAreNotOnePerSite) {
  auto patches = ThreeSites();
  RangeStepSettings settings;
  settings.start = 3;
  try {
    GetRangeSteps(patches.get(), settings);
    FAIL() << "start 3 of 3 years was taken";
  } catch (const TundrelError& error) {
    EXPECT_STREQ(error.what(), "Start position 3 is outside the 3 years of the series");
  }
  settings.start = 0;
  settings.areas = {1, 2};
  try {
    GetRangeSteps(patches.get(), settings);
    FAIL() << "two areas for three sites were taken";
  } catch (const TundrelError& error) {
    EXPECT_STREQ(error.what(), "2 site areas for 3 sites");
  }
  TPatches empty;
  EXPECT_THROW(GetRangeSteps(&empty, {}), TundrelError);
}

namespace {

std::uint64_t Bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

// Gapped years, more years than a sweep's block (256), zero, negative and NaN populations, some
// patches without years and now and then a step that no patch holds.
std::unique_ptr<TPatches> RandomCollection(std::mt19937_64& random) {
  auto below = [&](int bound) { return static_cast<int>(random() % bound); };
  auto patches = std::make_unique<TPatches>();
  int count = 1 + below(below(4) == 0 ? 120 : 12);
  int span = 1 + below(below(3) == 0 ? 600 : 10);
  for (int i = 0; i < count; ++i) {
    auto* patch = new TPatch("P" + std::to_string(i), "", below(40) / 4.0, below(40) / 3.0);
    bool gaps = below(3) == 0;
    for (long year = 1990 + below(3); year < 1990 + span; ++year) {
      if (gaps && below(3) == 0)
        continue;
      int kind = below(100);
      double population = kind < 30 ? 0.0 : below(500) / 7.0;
      if (kind == 99)
        population = kNaN;
      else if (kind >= 96)
        population = -population;
      patch->SetYear(year, population);
    }
    patches->AddPatch(patch);
  }
  if (below(4) == 0)
    patches->SetTimeSteps({1990 + span + below(5)});
  return patches;
}

// The definition, step by step: every patch in name order, looked up year by year.
std::vector<RangeStep> SlowSteps(TPatches* patches, const RangeStepSettings& settings) {
  std::vector<long> years = MakeYearList(patches);
  long referenceYear = years[static_cast<std::size_t>(settings.start)];
  std::vector<RangeStep> steps;
  for (long year : years) {
    double sumX = 0, sumY = 0, weight = 0, refX = 0, refY = 0, refWeight = 0;
    RangeStep step{};
    step.year = year;
    std::size_t index = 0;
    for (const auto& [name, patch] : patches->GetPatchMap()) {
      double area = settings.areas.empty() ? 1 : settings.areas[index++];
      const double* now = patch->FindYear(year);
      const double* then = patch->FindYear(referenceYear);
      if (settings.bothTimes && !(now && then))
        continue;
      bool occupiedNow = now && *now > settings.occupiedAbove;
      bool occupiedThen = then && *then > settings.occupiedAbove;
      if (now) {
        sumX += patch->GetX() * *now;
        sumY += patch->GetY() * *now;
        weight += *now;
      }
      if (settings.bothTimes) {
        refX += patch->GetX() * *then;
        refY += patch->GetY() * *then;
        refWeight += *then;
      }
      if (occupiedNow) {
        step.occupied += area;
        ++step.occupiedSites;
        if (!occupiedThen)
          step.gained += area;
      } else if (occupiedThen) {
        step.lost += area;
      }
    }
    step.x = sumX / weight;
    step.y = sumY / weight;
    step.referenceX = refX / refWeight;
    step.referenceY = refY / refWeight;
    steps.push_back(step);
  }
  if (!settings.bothTimes) {
    for (RangeStep& step : steps) {
      step.referenceX = steps[static_cast<std::size_t>(settings.start)].x;
      step.referenceY = steps[static_cast<std::size_t>(settings.start)].y;
    }
  }
  return steps;
}

}  // namespace

TEST(RangeSteps, SweepEqualsTheDefinitionAndWeightedMeansBitForBit) {
  std::mt19937_64 random(25);
  for (int round = 0; round < 300; ++round) {
    std::unique_ptr<TPatches> patches = RandomCollection(random);
    std::vector<long> years = MakeYearList(patches.get());
    if (years.empty())
      continue;
    RangeStepSettings settings;
    settings.start = static_cast<long>(random() % years.size());
    settings.occupiedAbove = (random() % 3) * 10.0 - 1;
    settings.bothTimes = random() % 2 == 0;
    if (random() % 2 == 0) {
      for (std::size_t i = 0; i < patches->GetPatchMap().size(); ++i)
        settings.areas.push_back(0.1 * static_cast<double>(1 + random() % 30));
    }
    std::vector<RangeStep> steps = GetRangeSteps(patches.get(), settings);
    std::vector<RangeStep> slow = SlowSteps(patches.get(), settings);
    std::unique_ptr<TCentroids> weighted(WeightedMeans(patches.get()));
    ASSERT_EQ(steps.size(), years.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("round " + std::to_string(round) + " year " + std::to_string(years[i]));
      const RangeStep& got = steps[i];
      const RangeStep& want = slow[i];
      ASSERT_EQ(got.year, years[i]);
      EXPECT_EQ(Bits(got.x), Bits(want.x));
      EXPECT_EQ(Bits(got.y), Bits(want.y));
      EXPECT_EQ(Bits(got.referenceX), Bits(want.referenceX));
      EXPECT_EQ(Bits(got.referenceY), Bits(want.referenceY));
      EXPECT_EQ(Bits(got.occupied), Bits(want.occupied));
      EXPECT_EQ(Bits(got.gained), Bits(want.gained));
      EXPECT_EQ(Bits(got.lost), Bits(want.lost));
      EXPECT_EQ(got.occupiedSites, want.occupiedSites);
      if (!settings.bothTimes) {
        std::unique_ptr<TPoint> point(weighted->GetCoords(years[i]));
        EXPECT_EQ(Bits(got.x), Bits(point->X()));
        EXPECT_EQ(Bits(got.y), Bits(point->Y()));
      }
    }
  }
}

TEST(RangeMoves, PlanarInEveryQuadrantForEitherWayOfY) {
  // From (1, 1) by (dx, dy), 3 km per unit. With y growing north, +dy is north; with y
  // growing south (an MP file), +dy is south. A 3-4-5 triangle gives 15 km.
  struct Case {
    double dx, dy;
    bool yGrowsNorth;
    double distanceKm, bearing;
  };
  double toNorth = std::atan2(3.0, 4.0) * 180 / std::numbers::pi;  // 36.87 degrees east of north
  const Case cases[] = {
      {3, 4, true, 15, toNorth},
      {3, -4, true, 15, 180 - toNorth},
      {-3, -4, true, 15, 180 + toNorth},
      {-3, 4, true, 15, 360 - toNorth},
      {3, 4, false, 15, 180 - toNorth},
      {-3, -4, false, 15, 360 - toNorth},
      {0, 2, true, 6, 0},
      {0, 2, false, 6, 180},
      {2, 0, true, 6, 90},
      {-2, 0, false, 6, 270},
      {0, -2, true, 6, 180},
      {0, 0, true, 0, kNaN},
  };
  for (const Case& c : cases) {
    RangeCoordinates coordinates;
    coordinates.kmPerUnit = 3;
    coordinates.yGrowsNorth = c.yGrowsNorth;
    RangeMove move = PlanarMove(1, 1, 1 + c.dx, 1 + c.dy, coordinates);
    SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
    EXPECT_NEAR(move.distanceKm, c.distanceKm, 1e-12);
    if (std::isnan(c.bearing)) {
      EXPECT_TRUE(std::isnan(move.bearing));
    } else {
      EXPECT_NEAR(move.bearing, c.bearing, 1e-12);
      EXPECT_FALSE(std::signbit(move.bearing));
    }
  }
  RangeMove undefined = PlanarMove(0, 0, kNaN, 1, {});
  EXPECT_TRUE(std::isnan(undefined.distanceKm));
  EXPECT_TRUE(std::isnan(undefined.bearing));
}

TEST(RangeMoves, GeodesicAlongAMeridianAndTheEquator) {
  // A degree north along a meridian at the equator is the meridian arc: 110.574 km.
  RangeMove north = GeodesicMove(20, 0, 20, 1);
  EXPECT_NEAR(north.distanceKm, Geodesy::MeridianArcKm(0, 1), 1e-9);
  EXPECT_NEAR(north.distanceKm, 110.574, 0.0005);
  EXPECT_NEAR(north.bearing, 0, 1e-9);
  // South in the southern hemisphere, and west along the equator (a = 6378.137 km:
  // 2 pi a / 360 km per degree).
  EXPECT_NEAR(GeodesicMove(-60, -10, -60, -12).bearing, 180, 1e-9);
  RangeMove west = GeodesicMove(10, 0, 9, 0);
  EXPECT_NEAR(west.distanceKm, 2 * std::numbers::pi * 6378.137 / 360, 1e-6);
  EXPECT_NEAR(west.bearing, 270, 1e-9);
  EXPECT_TRUE(std::isnan(GeodesicMove(5, 5, 5, 5).bearing));
  RangeCoordinates lonLat;
  lonLat.lonLat = true;
  EXPECT_EQ(MoveBetween(20, 0, 20, 1, lonLat).distanceKm, north.distanceKm);
}

TEST(RangeSteps, SiteAreasFromACollectionOfAreas) {
  auto patches = MakePatches({{"A", 0, 0, {{1, 5}}}, {"B", 1, 0, {{1, 5}}}, {"C", 2, 0, {}}});
  auto areas =
      MakePatches({{"A", 0, 0, {{1, 2.5}, {2, 2.5}}}, {"B", 1, 0, {{2, 4}}}, {"C", 2, 0, {}}});
  std::vector<double> byName = SiteAreas(patches.get(), areas.get());
  ASSERT_EQ(byName.size(), 3u);
  EXPECT_EQ(byName[0], 2.5);
  EXPECT_EQ(byName[1], 4);
  EXPECT_TRUE(std::isnan(byName[2]));  // no populations: never counts

  auto differing = MakePatches({{"A", 0, 0, {{1, 2.5}, {3, 2}}}, {"B", 1, 0, {{1, 4}}}});
  auto lacking = MakePatches({{"A", 0, 0, {{1, 2.5}}}});
  struct Case {
    TPatches* areas;
    const char* message;
  };
  for (const Case& c : {Case{differing.get(),
                             "Site \"A\" has one area in year 1 and another in "
                             "year 3"},
                        Case{lacking.get(), "Site \"B\" has no area"}}) {
    try {
      SiteAreas(patches.get(), c.areas);
      FAIL() << "taken: " << c.message;
    } catch (const TundrelError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace tundrel
