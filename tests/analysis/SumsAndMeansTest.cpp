/*
 * Checks population sums and centroids of TCentroidTools on small patch collections, for one year
 * and over the whole year list. Weighted means weigh each patch's coordinates by its population,
 * while plain means average the patches whose population is above zero. A year without weight
 * gives a NaN point.
 */
#include <gtest/gtest.h>

#include <memory>

#include <tundrel/analysis/TCentroidTools.hpp>
#include "support/PatchFixtures.hpp"

namespace tundrel {

using namespace TCentroidTools;

TEST(SumsAndMeans, WeightedAndPlainCentroids) {
  auto patches = MakePatches({{"A", 0, 0, {{1, 1}}},
                              {"B", 10, 0, {{1, 3}}},
                              {"C", 100, 100, {{1, 0}}},
                              {"D", -50, 7, {{2, 5}}}});
  EXPECT_EQ(SumPopulations(patches.get(), 1), 4);
  // The weighted x is (0 * 1 + 10 * 3 + 100 * 0) / 4 = 7.5; D has no year 1 and does not count.
  std::unique_ptr<TPoint> weighted(WeightedMeans(patches.get(), 1));
  EXPECT_EQ(weighted->X(), 7.5);
  EXPECT_EQ(weighted->Y(), 0);
  // Only A and B hold more than zero, so the plain mean is (0 + 10) / 2; C's zero population
  // leaves it out.
  std::unique_ptr<TPoint> plain(Means(patches.get(), 1));
  EXPECT_EQ(plain->X(), 5);
  EXPECT_EQ(plain->Y(), 0);
  // The points come back in name order, and the caller deletes them.
  std::vector<TPoint*> occupied = GetNonzeroPoints(patches.get(), 1);
  ASSERT_EQ(occupied.size(), 2u);
  EXPECT_EQ(occupied[0]->X(), 0);
  EXPECT_EQ(occupied[1]->X(), 10);
  for (TPoint* point : occupied)
    delete point;
}

TEST(SumsAndMeans, NegativePopulationsWeighButAreNotOccupied) {
  auto patches = MakePatches({{"A", 0, 0, {{1, 4}}}, {"B", 10, 0, {{1, -2}}}});
  EXPECT_EQ(SumPopulations(patches.get(), 1), 2);
  // The negative weight pulls the centroid outside both sites: (0 * 4 + 10 * -2) / 2 = -10. The
  // plain mean counts A alone.
  std::unique_ptr<TPoint> weighted(WeightedMeans(patches.get(), 1));
  EXPECT_EQ(weighted->X(), -10);
  std::unique_ptr<TPoint> plain(Means(patches.get(), 1));
  EXPECT_EQ(plain->X(), 0);
}

TEST(SumsAndMeans, EmptyYearsGiveNaNCentroids) {
  auto zeros = MakePatches({{"A", 0, 0, {{1, 0}}}, {"B", 5, 5, {{1, 0}}}});
  TPatches empty;
  for (TPatches* patches : {zeros.get(), &empty}) {
    EXPECT_EQ(SumPopulations(patches, 1), 0);
    std::unique_ptr<TPoint> weighted(WeightedMeans(patches, 1));
    std::unique_ptr<TPoint> plain(Means(patches, 1));
    EXPECT_TRUE(IsNaNPoint(weighted.get()));
    EXPECT_TRUE(IsNaNPoint(plain.get()));
    EXPECT_TRUE(GetNonzeroPoints(patches, 1).empty());
  }
}

TEST(SumsAndMeans, WholeSeriesHasAnEntryForEveryYearOfTheList) {
  auto patches = MakePatches({{"A", 2, 4, {{1, 1}, {2, 1}, {3, 1}, {5, 1}}}});
  patches->SetTimeSteps({4});  // a time step in which no patch has a value
  // Year 4 comes only from SetTimeSteps, yet both series hold an entry for it, with a NaN point.
  for (TCentroids* series : {WeightedMeans(patches.get()), Means(patches.get())}) {
    std::unique_ptr<TCentroids> owned(series);
    EXPECT_EQ(series->GetYearList(), (std::vector<long>{1, 2, 3, 4, 5}));
    EXPECT_EQ(series->GetName(), "");
    std::unique_ptr<TPoint> missing(series->GetCoords(4));
    EXPECT_TRUE(IsNaNPoint(missing.get()));
    std::unique_ptr<TPoint> held(series->GetCoords(5));
    EXPECT_EQ(held->X(), 2);
    EXPECT_EQ(held->Y(), 4);
  }
}

}  // namespace tundrel
