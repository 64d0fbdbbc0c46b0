/*
 * Checks how a patch stores its years. A new patch starts with bounds 99999999 and 0 and holds no
 * years. SetYear overwrites a year and widens the bounds. A missing year throws a text and changes
 * nothing. ShallowClone copies name, label and position but no years, while Clone copies the years
 * as well. DeepClone merges years into a target that keeps its own name and position. TakeYears
 * must leave a patch just as the same SetYear calls would.
 */
#include <tundrel/model/TPatch.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/ErrorMessage.hpp"

namespace tundrel {

TEST(TPatch, NewPatchHasNoYearsAndStartBounds) {
  TPatch patch("A", "", 1, 2);
  // These are the bounds only while no year is held.
  EXPECT_EQ(patch.GetMinYear(), 99999999);
  EXPECT_EQ(patch.GetMaxYear(), 0);
  EXPECT_TRUE(patch.GetYearList().empty());
  EXPECT_FALSE(patch.HasYear(0));
  EXPECT_EQ(patch.GetX(), 1);
  EXPECT_EQ(patch.GetY(), 2);
}

TEST(TPatch, SetYearOverwritesAndWidensBounds) {
  TPatch patch("A", "", 0, 0);
  patch.SetYear(2000, 5);
  // Setting the same year again replaces its value rather than adding a second entry for 2000.
  patch.SetYear(2000, 7);
  EXPECT_EQ(patch.GetYearList(), std::vector<long>{2000});
  EXPECT_EQ(patch.GetYear(2000), 7);
  patch.SetYear(1990, 1);
  patch.SetYear(1980, 1);
  EXPECT_EQ(patch.GetYearList(), (std::vector<long>{1980, 1990, 2000}));
  EXPECT_EQ(patch.GetMinYear(), 1980);
  EXPECT_EQ(patch.GetMaxYear(), 2000);
}

// Bounds are the years held, of any sign and size: no phantom year 0 or 99999999.
TEST(TPatch, BoundsAreTheYearsHeldWhateverTheirSign) {
  // A first negative year must become both bounds: if max were widened from its start of 0, it
  // would stay 0 instead of -5.
  TPatch negative("A", "", 0, 0);
  negative.SetYear(-5, 1);
  EXPECT_EQ(negative.GetMinYear(), -5);
  EXPECT_EQ(negative.GetMaxYear(), -5);
  negative.SetYear(-21000, 1);
  EXPECT_EQ(negative.GetMinYear(), -21000);
  EXPECT_EQ(negative.GetMaxYear(), -5);
  TPatch late("B", "", 0, 0);
  // Likewise, widening min from 99999999 would leave it at 99999999, not 150000000.
  late.TakeYears({{150000000, 1}, {150000001, 2}});
  EXPECT_EQ(late.GetMinYear(), 150000000);
  EXPECT_EQ(late.GetMaxYear(), 150000001);
  EXPECT_TRUE(late.HasYears());
  EXPECT_FALSE(TPatch("C", "", 0, 0).HasYears());
}

TEST(TPatch, MissingYearThrowsTextAndChangesNothing) {
  TPatch patch("A", "", 0, 0);
  patch.SetYear(2000, 1);
  EXPECT_EQ(ErrorMessage([&] { patch.GetYear(1999); }), "Year does not exist");
  EXPECT_FALSE(patch.HasYear(1999));
  EXPECT_EQ(patch.GetYearList(), std::vector<long>{2000});
}

TEST(TPatch, ClonesOwnTheirPointsAndYears) {
  auto original = std::make_unique<TPatch>("A", "label", 3, 4);
  original->SetYear(2000, 1);
  original->SetYear(2001, 2);
  std::unique_ptr<TPatch> shallow(original->ShallowClone());
  std::unique_ptr<TPatch> full(original->Clone());
  // With no years taken, the shallow clone is back at the start bounds.
  EXPECT_TRUE(shallow->GetYearList().empty());
  EXPECT_EQ(shallow->GetMinYear(), 99999999);
  EXPECT_EQ(full->GetYearList(), (std::vector<long>{2000, 2001}));
  EXPECT_EQ(full->GetMinYear(), 2000);
  EXPECT_EQ(full->GetMaxYear(), 2001);
  full->SetYear(2002, 3);
  // After cloning, changes stay on one side: the full clone keeps 1 for 2000, and the original
  // never gains 2002.
  original->SetYear(2000, 9);
  EXPECT_EQ(full->GetYear(2000), 1);
  EXPECT_FALSE(original->HasYear(2002));
  // The shallow clone's name, label and position must still read correctly after the original is
  // freed.
  original.reset();
  EXPECT_EQ(shallow->GetName(), "A");
  EXPECT_EQ(shallow->GetLabel(), "label");
  EXPECT_EQ(shallow->GetX(), 3);
  EXPECT_EQ(full->GetY(), 4);
}

TEST(TPatch, DeepCloneMergesIntoTarget) {
  TPatch source("A", "", 0, 0), target("B", "", 7, 8);
  source.SetYear(2000, 1);
  source.SetYear(2005, 2);
  target.SetYear(2000, 9);
  target.SetYear(1990, 3);
  // Where both hold a year, the source value wins (2000 becomes 1). Years only the target held
  // stay (1990 keeps 3). The bounds widen to 1990 and 2005.
  source.DeepClone(&target);
  EXPECT_EQ(target.GetYear(2000), 1);
  EXPECT_EQ(target.GetYear(1990), 3);
  EXPECT_EQ(target.GetYear(2005), 2);
  EXPECT_EQ(target.GetMinYear(), 1990);
  EXPECT_EQ(target.GetMaxYear(), 2005);
  EXPECT_EQ(target.GetName(), "B");
  EXPECT_EQ(target.GetX(), 7);
}

// Taking years is storing them one by one, whatever the patch held before.
TEST(TPatch, TakeYearsStoresAsSetYearWould) {
  using Years = TPatch::YearPopulations;
  // Each case pairs years already held with years then taken. The cases cover negative years, a
  // span up to 2147483647, an empty list, and overlap with held years (2001 is overwritten, 1990
  // kept).
  const std::vector<std::pair<Years, Years>> cases = {
      {{}, {{2000, 1}, {2001, -2}}},
      {{}, {{-7, 1}, {-3, 2}}},
      {{}, {{100000000, 1}, {2147483647, 2}}},
      {{}, {}},
      {{{1990, 5}, {2001, 6}}, {{2000, 1}, {2001, 2}}},
      {{{1990, 5}}, {}},
  };
  for (const auto& [held, taken] : cases) {
    TPatch taking("A", "", 0, 0), setting("A", "", 0, 0);
    for (const auto& [year, population] : held) {
      taking.SetYear(year, population);
      setting.SetYear(year, population);
    }
    taking.TakeYears(taken);
    for (const auto& [year, population] : taken)
      setting.SetYear(year, population);
    EXPECT_EQ(taking.GetPopulations(), setting.GetPopulations());
    EXPECT_EQ(taking.GetMinYear(), setting.GetMinYear());
    EXPECT_EQ(taking.GetMaxYear(), setting.GetMaxYear());
  }
}

}  // namespace tundrel
