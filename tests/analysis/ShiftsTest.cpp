/*
 * Checks the shift functions of TCentroidTools on small year series, reading each result back as
 * rows of year, x and y. Shifts from a start position subtract each later point from a reference
 * point, yearly shifts subtract the calendar year before, and the percentage forms divide such
 * moves by a gap or a base distance. The start position counts entries of the series from zero and
 * must lie below its year count. Functions that need a year another series lacks fail with "Year
 * does not exist."
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include "support/ErrorMessage.hpp"
#include "support/PatchFixtures.hpp"

namespace tundrel {

using namespace TCentroidTools;
using RowList = std::vector<std::vector<double>>;

TEST(GetRangeCoordShifts, ReferenceMinusPointFromTheStartPosition) {
  auto series = TenYears(10);
  // The expected rows change by -1 in x and -10 in y per year, so row i holds -i times (1, 10),
  // and the start row itself is (0, 0).
  std::unique_ptr<TCentroids> fromFirst(GetRangeCoordShifts(series.get(), 0));
  RowList rows = Rows(fromFirst.get());
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(rows[9], (std::vector<double>{10, -9, -90}));

  // Start 3 drops the first three years, leaving seven rows that begin at year 4 with (0, 0).
  std::unique_ptr<TCentroids> afterBurnIn(GetRangeCoordShifts(series.get(), 3));
  rows = Rows(afterBurnIn.get());
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], (std::vector<double>{4, 0, 0}));
  EXPECT_EQ(rows[1], (std::vector<double>{5, -1, -10}));

  std::unique_ptr<TCentroids> last(GetRangeCoordShifts(series.get(), 9));
  EXPECT_EQ(Rows(last.get()), (RowList{{10, 0, 0}}));

  // The reference (100, 500) minus year 2's (100, 520) gives (0, -20): the reference minus the
  // point, not the other way round.
  auto moved = MakeSeries({{1, {100, 500}}, {2, {100, 520}}});
  std::unique_ptr<TCentroids> shift(GetRangeCoordShifts(moved.get(), 0));
  EXPECT_EQ(Rows(shift.get())[1], (std::vector<double>{2, 0, -20}));
}

TEST(Shifts, StartPositionsOutsideTheListFail) {
  auto series = TenYears(10);
  TCentroids empty("");
  EXPECT_EQ(ErrorMessage([&] { return GetRangeCoordShifts(series.get(), 10); }),
            "Start position 10 is outside the 10 years of the series");
  EXPECT_EQ(ErrorMessage([&] { return GetRangeCoordShifts(series.get(), -1); }),
            "Start position -1 is outside the 10 years of the series");
  // The empty series reports 0 years, so any start fails on it.
  EXPECT_EQ(ErrorMessage([&] { return GetRangeCoordShifts(&empty, 0); }),
            "Start position 0 is outside the 0 years of the series");
  // The position is checked against the second series, which here is the empty one.
  EXPECT_EQ(ErrorMessage([&] { return GetDiffInitial(series.get(), &empty, 0); }),
            "Start position 0 is outside the 0 years of the series");
  EXPECT_EQ(
      ErrorMessage([&] { return GetPropInitialRangeCoordShifts(series.get(), series.get(), 11); }),
      "Start position 11 is outside the 10 years of the series");
  EXPECT_EQ(ErrorMessage([&] { return GetYearlyRangeCoordShifts(&empty); }),
            "The series holds no year");
  EXPECT_EQ(ErrorMessage([&] { return GetPropYearlyRangeCoordShifts(&empty, &empty); }),
            "The series holds no year");
}

TEST(GetDiffs, DifferenceOfTwoSeriesAndMissingYears) {
  auto a = MakeSeries({{1, {5, 5}}, {2, {7, 1}}});
  auto b = MakeSeries({{1, {1, 2}}, {2, {3, 4}}, {3, {0, 0}}});
  // Rows follow the years of the first series, and b's year 3 is ignored: for example, year 2
  // gives (7 - 3, 1 - 4) = (4, -3). The reverse call fails because a lacks year 3.
  std::unique_ptr<TCentroids> diffs(GetDiffs(a.get(), b.get()));
  EXPECT_EQ(Rows(diffs.get()), (RowList{{1, 4, 3}, {2, 4, -3}}));
  EXPECT_EQ(ErrorMessage([&] { return GetDiffs(b.get(), a.get()); }), "Year does not exist.");
}

TEST(GetDiffInitial, ReferenceIsTheYearBeforeTheStart) {
  auto a = MakeSeries({{1, {10, 10}}, {2, {20, 20}}, {3, {30, 30}}});
  auto b = MakeSeries({{1, {1, 1}}, {2, {2, 2}}, {3, {3, 3}}});
  // The reference is a at the position before the start, or at the first position for start 0, and
  // b of each year is subtracted from it. Starts 0 and 1 both use a's year 1 (10 - 2 = 8 at year
  // 2); start 2 uses a's year 2 (20 - 3 = 17).
  std::unique_ptr<TCentroids> k0(GetDiffInitial(a.get(), b.get(), 0));
  std::unique_ptr<TCentroids> k1(GetDiffInitial(a.get(), b.get(), 1));
  std::unique_ptr<TCentroids> k2(GetDiffInitial(a.get(), b.get(), 2));
  EXPECT_EQ(Rows(k0.get()), (RowList{{1, 9, 9}, {2, 8, 8}, {3, 7, 7}}));
  EXPECT_EQ(Rows(k1.get()), (RowList{{2, 8, 8}, {3, 7, 7}}));
  EXPECT_EQ(Rows(k2.get()), (RowList{{3, 17, 17}}));
}

TEST(GetYearlyRangeCoordShifts, CurrentMinusTheCalendarYearBefore) {
  // Year 3 gives (4 - 1, 3 - 5) = (3, -2). Year 4 of the gapped series needs year 3 and fails, and
  // a single year gives no row.
  auto series = MakeSeries({{1, {0, 0}}, {2, {1, 5}}, {3, {4, 3}}});
  std::unique_ptr<TCentroids> yearly(GetYearlyRangeCoordShifts(series.get()));
  EXPECT_EQ(Rows(yearly.get()), (RowList{{2, 1, 5}, {3, 3, -2}}));
  auto gap = MakeSeries({{1, {0, 0}}, {2, {1, 1}}, {4, {2, 2}}});
  EXPECT_EQ(ErrorMessage([&] { return GetYearlyRangeCoordShifts(gap.get()); }),
            "Year does not exist.");
  auto single = MakeSeries({{7, {1, 1}}});
  std::unique_ptr<TCentroids> none(GetYearlyRangeCoordShifts(single.get()));
  EXPECT_TRUE(none->GetYearList().empty());
}

TEST(PercentageShifts, YearlyKeepsTheSignInitialIsNeverNegative) {
  // Gap A - B is 40 in x and 10 in y; B moves by -2 and +1.
  auto a = MakeSeries({{1, {40, 10}}, {2, {38, 12}}});
  auto b = MakeSeries({{1, {0, 0}}, {2, {-2, 1}}});
  // The expected denominators are the same year's gap a - b, (38 + 2, 12 - 1) = (40, 11), and the
  // numerators are b's move, so the sign of x's -2 carries through to -5.
  std::unique_ptr<TCentroids> yearly(GetPropYearlyRangeCoordShifts(a.get(), b.get()));
  EXPECT_EQ(Rows(yearly.get()), (RowList{{2, -2.0 / 40 * 100, 1.0 / 11 * 100}}));
  EXPECT_EQ(Rows(yearly.get())[0][1], -5);

  auto ref = MakeSeries({{1, {10, 10}}, {2, {0, 0}}, {3, {0, 0}}});
  auto moving = MakeSeries({{1, {6, 6}}, {2, {5, 12}}, {3, {15, 2}}});
  // The expectations fit (|distance| - |base|) / |base| * 100 per axis, with the base taken from
  // the start year 2. Year 3 thus gives x (5 - 5) / 5 = 0 and y (8 - 2) / 2 * 100 = 300.
  std::unique_ptr<TCentroids> initial(GetPropInitialRangeCoordShifts(ref.get(), moving.get(), 1));
  // Reference (10, 10); distances (5, -2) at year 2 and (-5, 8) at year 3; base (5, 2).
  EXPECT_EQ(Rows(initial.get()), (RowList{{2, 0, 0}, {3, 0, 6.0 / 2 * 100}}));
  // Against itself b has base (0, 0): year 1 divides 0 by 0 and gives NaN, while year 2 divides a
  // nonzero move by zero and gives an infinity.
  std::unique_ptr<TCentroids> zeroBase(GetPropInitialRangeCoordShifts(b.get(), b.get(), 0));
  std::unique_ptr<TPoint> first(zeroBase->GetCoords(1)), second(zeroBase->GetCoords(2));
  EXPECT_TRUE(IsNaNPoint(first.get()));
  EXPECT_TRUE(std::isinf(second->X()));
}

}  // namespace tundrel
