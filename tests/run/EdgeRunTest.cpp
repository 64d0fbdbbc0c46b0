/*
 * Checks ComputeEdgeRun and FirstReportYear on patches built in the test. It covers the northern
 * and southern edge centroids per year, the shifts measured from the first year after burn-in,
 * smoothing of those shifts, the progress lines sent to the callback, and the messages for runs
 * with nothing to report. Each run goes through Compute, which gathers the progress lines beside
 * the result.
 */
#include <tundrel/run/EdgeRun.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/ErrorMessage.hpp"
#include "support/PatchFixtures.hpp"

namespace tundrel {

namespace {

using RowList = std::vector<std::vector<double>>;

// Along X, A (x 0) holds 40 then 20, B (x 10) 20 then 20, C (x 20) 40 then 60: 100 in
// both years, so a threshold of 0.5 gathers 50. North from x 0: A 40 and B 10 in 2000,
// centre (2, 8); A 20, B 20 and C 10 in 2001, centre (8, 5). South from x 20: C 40 and
// B 10, centre (18, 4); then C alone with 50, centre (20, 5). Along Y the order is
// B, C, A, so every centre would differ.
std::unique_ptr<TPatches> ThreePatches() {
  return MakePatches({{"A", 0, 10, {{2000, 40}, {2001, 20}}},
                      {"B", 10, 0, {{2000, 20}, {2001, 20}}},
                      {"C", 20, 5, {{2000, 40}, {2001, 60}}}});
}

// Only the axis and threshold are set here, so each edge gathers half the total; burn-in,
// smoothing and the other settings keep their defaults, and the tests change them one at a time.
RunSettings AlongX() {
  RunSettings settings;
  settings.axis = 'X';
  settings.threshold = 0.5;
  return settings;
}

struct Computed {
  EdgeSeries edges;
  std::vector<std::string> progress;
};

// The callback appends to run.progress while the computation runs, and run.edges is assigned only
// once the call returns.
Computed Compute(const RunSettings& settings, TPatches* patches) {
  Computed run;
  run.edges = ComputeEdgeRun(settings, patches,
                             [&](const std::string& line) { run.progress.push_back(line); });
  return run;
}

}  // namespace

TEST(ComputeEdgeRun, BothEdgesAndTheirShiftsFromTheBurnInYear) {
  auto patches = ThreePatches();
  Computed run = Compute(AlongX(), patches.get());
  EXPECT_EQ(Rows(run.edges.northCentroids.get()), (RowList{{2000, 2, 8}, {2001, 8, 5}}));
  EXPECT_EQ(Rows(run.edges.southCentroids.get()), (RowList{{2000, 18, 4}, {2001, 20, 5}}));
  // A shift is the base year's centroid minus the year's own, so north gives (2, 8) - (8, 5) =
  // (-6, 3) and south gives (18, 4) - (20, 5) = (-2, -1).
  EXPECT_EQ(Rows(run.edges.northShifts.get()), (RowList{{2000, 0, 0}, {2001, -6, 3}}));
  EXPECT_EQ(Rows(run.edges.southShifts.get()), (RowList{{2000, 0, 0}, {2001, -2, -1}}));
  EXPECT_TRUE(run.progress.empty());
  EXPECT_EQ(FirstReportYear(AlongX(), run.edges), 2000);

  // With burn-in 1 the centroids still cover both years, but the shifts start from 2001, whose
  // shift against itself is (0, 0).
  RunSettings burnIn = AlongX();
  burnIn.burnIn = 1;
  Computed later = Compute(burnIn, patches.get());
  EXPECT_EQ(Rows(later.edges.northCentroids.get()).size(), 2u);
  EXPECT_EQ(Rows(later.edges.northShifts.get()), (RowList{{2001, 0, 0}}));
  EXPECT_EQ(FirstReportYear(burnIn, later.edges), 2001);
}

TEST(ComputeEdgeRun, SmoothingReplacesTheShiftsAndOnlyTheMedianReportsProgress) {
  auto patches = ThreePatches();
  RunSettings average = AlongX();
  average.smoothing = Smoothing::kMovingAverage;
  average.window = 2;
  Computed averaged = Compute(average, patches.get());
  // A moving average over a window of 2 leaves one row, dated at the window's first year: the mean
  // of (0, 0) and (-6, 3) is (-3, 1.5).
  EXPECT_EQ(Rows(averaged.edges.northShifts.get()), (RowList{{2000, -3, 1.5}}));
  EXPECT_EQ(Rows(averaged.edges.southShifts.get()), (RowList{{2000, -1, -0.5}}));
  EXPECT_EQ(Rows(averaged.edges.northCentroids.get()).size(), 2u);
  EXPECT_TRUE(averaged.progress.empty());

  RunSettings median = AlongX();
  median.smoothing = Smoothing::kMovingMedian;
  // A median over a window of 1 leaves each shift as it was, so only the progress lines show that
  // it ran.
  median.window = 1;
  Computed medians = Compute(median, patches.get());
  EXPECT_EQ(Rows(medians.edges.northShifts.get()), (RowList{{2000, 0, 0}, {2001, -6, 3}}));
  EXPECT_EQ(medians.progress, (std::vector<std::string>{"Smooth the northern shifts", "Reassign",
                                                        "Smooth the southern shifts", "Reassign"}));
}

TEST(ComputeEdgeRun, NothingToReportIsRefusedBeforeAnyProgress) {
  auto three = ThreePatches();
  auto none = MakePatches({});
  auto withoutYears = MakePatches({{"A", 0, 0, {}}});
  // Years -1000000 and 1 span 1 - (-1000000) + 1 = 1000002 years, which is two more than the limit
  // the message states.
  auto farApart = MakePatches({{"A", 0, 0, {{-1000000, 1}}}, {"B", 0, 0, {{1, 1}}}});
  struct Case {
    TPatches* patches;
    long burnIn, patchSizeThreshold;
    const char* message;
  } cases[] = {
      {none.get(), 0, 0, "No years to report: the MP file has no patches"},
      {none.get(), 0, 2, "No years to report: cleaning removed every patch"},
      {withoutYears.get(), 0, 0, "No years to report: the patches hold no years"},
      {three.get(), -1, 0, "No years to report: burn-in -1 is negative"},
      {three.get(), 2, 0, "No years to report: burn-in 2 is not below the 2 years of the file"},
      {farApart.get(), 0, 0,
       "Too many years to report: the patches' years span 1000002 years, from -1000000 to 1 (at "
       "most 1000000)"},
  };
  for (const Case& c : cases) {
    RunSettings settings = AlongX();
    // mpYearBounds is set in every case, and a positive patchSizeThreshold turns the message for
    // an empty collection into one about cleaning.
    settings.mpYearBounds = true;
    settings.burnIn = c.burnIn;
    settings.patchSizeThreshold = c.patchSizeThreshold;
    // A moving median reports progress, so an empty progress list shows that each refusal comes
    // before any smoothing starts.
    settings.smoothing = Smoothing::kMovingMedian;
    settings.window = 1;
    std::vector<std::string> progress;
    EXPECT_EQ(ErrorMessage([&] {
                ComputeEdgeRun(settings, c.patches,
                               [&](const std::string& line) { progress.push_back(line); });
              }),
              c.message);
    EXPECT_TRUE(progress.empty()) << c.message;
  }
}

// Here ComputeEdgeRun returns and the refusal comes from FirstReportYear. The shift series holds 2
// years without burn-in and 1 year with burn-in 1, and the message uses the singular for 1.
TEST(FirstReportYear, AWindowLongerThanTheShiftSeriesLeavesNone) {
  auto patches = ThreePatches();
  for (long burnIn : {0, 1}) {
    RunSettings settings = AlongX();
    settings.burnIn = burnIn;
    settings.smoothing = Smoothing::kMovingAverage;
    settings.window = 3;
    Computed run = Compute(settings, patches.get());
    EXPECT_EQ(ErrorMessage([&] { FirstReportYear(settings, run.edges); }),
              burnIn == 0 ? "No years to report: the smoothing window 3 is longer than the 2 "
                            "years of the shift series"
                          : "No years to report: the smoothing window 3 is longer than the 1 "
                            "year of the shift series");
  }
}

}  // namespace tundrel

namespace tundrel {

// A run covers the years held, gaps and signs as they are; the report of an MP file keeps
// its rows from at most 99999999 up to at least 0.
TEST(ComputeEdgeRun, YearsHeldOrTheReportsBounds) {
  // The years are far below zero with a gap between them, and B has no -20000 row, so A alone
  // makes that year's edge.
  auto surveyed = MakePatches({{"A", 0, 0, {{-21000, 4}, {-20000, 2}, {-6000, 1}}},
                               {"B", 10, 0, {{-21000, 4}, {-6000, 3}}}});
  RunSettings settings = AlongX();
  settings.burnIn = 1;
  Computed held = Compute(settings, surveyed.get());
  EXPECT_EQ(held.edges.northCentroids->GetYearList(), (std::vector<long>{-21000, -20000, -6000}));
  // Shifts from -20000, where A alone holds 2: the northern edge's centre is at x 0, and
  // in -6000 it gathers A's 1 and 1 of B's 3, centre x 5.
  std::unique_ptr<TPoint> shift(held.edges.northShifts->GetCoords(-6000));
  EXPECT_EQ(shift->X(), 0 - 5);

  // With mpYearBounds the series fill every year from the lowest held up to 0, and -21000 through
  // 0 is 21001 years.
  settings.mpYearBounds = true;
  Computed report = Compute(settings, surveyed.get());
  std::vector<long> years = report.edges.northCentroids->GetYearList();
  EXPECT_EQ(years.size(), 21001u);
  EXPECT_EQ(years.front(), -21000);
  EXPECT_EQ(years.back(), 0);
  // Year -1 holds no population, so its centroid is NaN.
  std::unique_ptr<TPoint> phantom(report.edges.northCentroids->GetCoords(-1));
  EXPECT_TRUE(std::isnan(phantom->X()));
}

}  // namespace tundrel
