/*
 * Checks that CleanPatches keeps only the patches whose occupied entries run long enough, copying
 * them whole into a new collection that keeps the resolution and outlives its source. It also
 * checks that MakeYearList and GetYearSpan report every year any patch holds plus the collection's
 * own time steps, ascending and once each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include "support/PatchFixtures.hpp"

namespace tundrel {

using namespace TCentroidTools;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Years from `first` upward, one per population: Consecutive(1, {5, 0, 7}) gives {1: 5, 2: 0, 3:
// 7}.
std::map<long, double> Consecutive(long first, std::vector<double> populations) {
  std::map<long, double> years;
  for (double population : populations)
    years[first++] = population;
  return years;
}
}  // namespace

TEST(CleanPatches, KeepsPatchesWithARunOfOccupiedEntries) {
  // Each case is a threshold, one patch's years and whether the patch survives. With threshold 3,
  // {5, 0, 7, 8, 9, 0} passes on the run 7, 8, 9, while {5, 0, 7, 8, 0, 9} has no run longer than
  // 2. A NaN and a negative count toward a run here, a -0.0 breaks it, and threshold 0 passes a
  // patch without years.
  struct Case {
    long threshold;
    std::map<long, double> populations;
    bool passes;
  } cases[] = {
      {3, Consecutive(1, {5, 0, 7, 8, 9, 0}), true},
      {3, Consecutive(1, {5, 0, 7, 8, 0, 9}), false},
      {4, Consecutive(1, {5, 6, 7}), false},
      {2, {{2000, 1}, {2005, 1}, {2010, 1}}, true},
      {3, Consecutive(1, {1, kNaN, -2}), true},
      {2, Consecutive(1, {1, -0.0, 1}), false},
      {1, {}, false},
      {0, {}, true},
      {-1, Consecutive(1, {1, 1}), false},
  };
  for (const Case& c : cases) {
    auto patches = MakePatches({{"A", 1, 2, c.populations}});
    patches->SetResolution(2.5);
    std::unique_ptr<TPatches> cleaned(CleanPatches(patches.get(), c.threshold));
    // The threshold goes into the failure message so that a failing case can be told apart.
    EXPECT_EQ(cleaned->GetNumPatches(), c.passes ? 1 : 0) << c.threshold;
    EXPECT_EQ(cleaned->GetResolution(), 2.5);
  }
}

TEST(CleanPatches, ResultHoldsIndependentFullCopies) {
  auto patches = MakePatches({{"A", 1, 2, Consecutive(1, {5, 0, 7, 8, 9, 0})},
                              {"B", 3, 4, Consecutive(1, {0, 0, 0, 0, 0, 0})}});
  std::unique_ptr<TPatches> cleaned(CleanPatches(patches.get(), 3));
  // Dropping the source before reading the result shows that the copies hold their own data.
  patches.reset();
  ASSERT_EQ(cleaned->GetNames(), std::vector<std::string>{"A"});
  TPatch* copy = cleaned->GetPatch("A");
  EXPECT_EQ(copy->GetYearList(), (std::vector<long>{1, 2, 3, 4, 5, 6}));
  // The trailing zero year is kept: the copy holds every entry, not just the occupied run.
  EXPECT_EQ(copy->GetYear(6), 0);
  EXPECT_EQ(copy->GetX(), 1);
}

TEST(MakeYearList, HoldsEveryYearHeldAndNothingElse) {
  // A lies inside B's 1995 to 2015, so the union is B's 21 years alone.
  auto overlapping = MakePatches({{"A", 0, 0, Consecutive(2000, std::vector<double>(11, 1))},
                                  {"B", 0, 0, Consecutive(1995, std::vector<double>(21, 1))}});
  std::vector<long> years = MakeYearList(overlapping.get());
  ASSERT_EQ(years.size(), 21u);
  EXPECT_EQ(years.front(), 1995);
  EXPECT_EQ(years.back(), 2015);

  // Gaps stay gaps, and a patch without years adds none.
  auto gaps = MakePatches(
      {{"A", 0, 0, {{1, 1}, {2, 1}, {5, 1}}}, {"B", 0, 0, {}}, {"C", 0, 0, {{2, 1}, {9, 1}}}});
  EXPECT_EQ(MakeYearList(gaps.get()), (std::vector<long>{1, 2, 5, 9}));
  EXPECT_EQ(GetYearSpan(gaps.get()).first, 1);
  EXPECT_EQ(GetYearSpan(gaps.get()).last, 9);

  // Years of any sign and size, and a span of hundreds of thousands of years, give the
  // years held alone.
  auto paleo = MakePatches({{"A", 0, 0, {{-21000, 1}, {-20000, 1}}},
                            {"B", 0, 0, {{-120000, 1}, {-21000, 2}}},
                            {"C", 0, 0, {{2147483647, 1}}}});
  EXPECT_EQ(MakeYearList(paleo.get()), (std::vector<long>{-120000, -21000, -20000, 2147483647}));
  auto negative = MakePatches({{"A", 0, 0, {{-10, 1}, {-9, 1}}}});
  EXPECT_EQ(MakeYearList(negative.get()), (std::vector<long>{-10, -9}));

  // The collection's own time steps join the years held: a year without any value.
  gaps->SetTimeSteps({7, 2, 7});
  // Time step 7 appears once although it is given twice, and 2 was already held.
  EXPECT_EQ(MakeYearList(gaps.get()), (std::vector<long>{1, 2, 5, 7, 9}));
  std::unique_ptr<TPatches> cleaned(CleanPatches(gaps.get(), 1));
  // Cleaning carries the time steps over to the new collection.
  EXPECT_EQ(MakeYearList(cleaned.get()), (std::vector<long>{1, 2, 5, 7, 9}));

  TPatches empty;
  EXPECT_EQ(GetYearSpan(&empty).Count(), 0);
  EXPECT_TRUE(MakeYearList(&empty).empty());
  auto noYears = MakePatches({{"A", 0, 0, {}}});
  EXPECT_TRUE(MakeYearList(noYears.get()).empty());
}

}  // namespace tundrel
