/*
 * Checks a series of points keyed by year. An empty series reports no years, and its GetCoords
 * throws a message. SetCoords keeps one point per year, listed in ascending year order. GetCoords
 * returns a fresh point that the caller owns and frees.
 */
#include <tundrel/model/TCentroids.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/ErrorMessage.hpp"

namespace tundrel {

TEST(TCentroids, NewSeriesIsEmpty) {
  TCentroids series("");
  EXPECT_TRUE(series.GetYearList().empty());
  EXPECT_FALSE(series.YearExists(0));
  EXPECT_EQ(ErrorMessage([&] { return series.GetCoords(0); }), "Year does not exist.");
}

TEST(TCentroids, YearsAscendAndReplaceKeepsOne) {
  TCentroids series("s");
  series.SetCoords(2002, new TPoint(2, 2));
  series.SetCoords(2000, new TPoint(0, 0));
  series.SetCoords(2001, new TPoint(1, 1));
  // Setting 2001 a second time replaces its point, so the list stays at four years and 2001 reads
  // back as 5,6.
  series.SetCoords(2001, new TPoint(5, 6));
  series.SetCoords(-3, new TPoint(7, 7));
  EXPECT_EQ(series.GetYearList(), (std::vector<long>{-3, 2000, 2001, 2002}));
  EXPECT_TRUE(series.YearExists(-3));
  std::unique_ptr<TPoint> p(series.GetCoords(2001));
  EXPECT_EQ(p->X(), 5);
  EXPECT_EQ(p->Y(), 6);

  // The same reads must also work through a const reference.
  const TCentroids& view = series;
  EXPECT_EQ(view.GetName(), "s");
  EXPECT_TRUE(view.YearExists(2000));
  EXPECT_EQ(view.GetYearList().size(), 4u);
  EXPECT_EQ(view.GetPointMap().size(), 4u);
  std::unique_ptr<TPoint> q(view.GetCoords(2002));
  EXPECT_EQ(q->X(), 2);
}

TEST(TCentroids, GetCoordsHandsOutIndependentCopies) {
  TCentroids series("");
  series.SetCoords(1, new TPoint(1, 2));
  std::unique_ptr<TPoint> first(series.GetCoords(1));
  std::unique_ptr<TPoint> second(series.GetCoords(1));
  EXPECT_NE(first.get(), second.get());
  // X() gives a writable reference, so changing one copy must leave the stored point and every
  // other copy at 1.
  first->X() = 100;
  std::unique_ptr<TPoint> third(series.GetCoords(1));
  EXPECT_EQ(second->X(), 1);
  EXPECT_EQ(third->X(), 1);
}

}  // namespace tundrel
