#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/model/TPoint.hpp>
#include <tundrel/table/TTableLoader.hpp>

#include "table/SiteNames.hpp"

namespace tundrel {

namespace {

using TTableLoader::YGrows;

struct Rows {
  std::vector<int> ids;
  std::vector<double> x, y, years, abundance;
};

// Three sites in one year: two tie at the northern end (y 0, when y grows southward), and
// the share 0.1 of the total is exactly the population of one of them, so the name that
// comes first decides which of the two is the whole northern edge. Whole-number ids name
// their sites "02", "05", "10", which sort as the numbers: site 2 (at x 0) is reached
// first. Named by their text, "10" would come before "2", and the edge would be at x 100.
// The southern edge is the last tenth of site 5's population, at (50, 50).
Rows TiedAtTheNorth() {
  return {{10, 2, 5}, {100, 0, 50}, {0, 0, 50}, {2000, 2000, 2000}, {10, 10, 80}};
}

struct Edges {
  double northX, northY, southX, southY;
};

Edges EdgesOf(TPatches* patches) {
  std::unique_ptr<TCentroids> north(
      TCentroidTools::GetSubpopulationWeightedMeans(patches, 0.1, 'Y', true));
  std::unique_ptr<TCentroids> south(
      TCentroidTools::GetSubpopulationWeightedMeans(patches, 0.1, 'Y', false));
  std::unique_ptr<TPoint> northCentre(north->GetCoords(2000));
  std::unique_ptr<TPoint> southCentre(south->GetCoords(2000));
  return {northCentre->X(), northCentre->Y(), southCentre->X(), southCentre->Y()};
}

std::vector<std::string> NamesOf(TPatches* patches) {
  std::vector<std::string> names;
  for (const auto& entry : patches->GetPatchMap())
    names.push_back(entry.first);
  return names;
}

TEST(SiteNames, WholeNumberIdsDecideTiesInNumericOrder) {
  Rows rows = TiedAtTheNorth();
  std::unique_ptr<TPatches> byId(TTableLoader::LoadTable(std::span<const int>(rows.ids), rows.x,
                                                         rows.y, rows.years, rows.abundance, 1.0,
                                                         YGrows::kSouthward));
  EXPECT_EQ(NamesOf(byId.get()), (std::vector<std::string>{"02", "05", "10"}));
  Edges edges = EdgesOf(byId.get());
  EXPECT_EQ(edges.northX, 0);
  EXPECT_EQ(edges.northY, 0);
  EXPECT_EQ(edges.southX, 50);
  EXPECT_EQ(edges.southY, 50);

  // The same sites named by their text: "10" sorts first and takes the edge.
  std::vector<std::string> text{"10", "2", "5"};
  std::unique_ptr<TPatches> byText(
      TTableLoader::LoadTable(text, rows.x, rows.y, rows.years, rows.abundance, 1.0));
  EXPECT_EQ(EdgesOf(byText.get()).northX, 100);
}

TEST(SiteNames, WholeNumberIdsArePaddedToTheWidestId) {
  struct Case {
    std::vector<int> ids;
    std::vector<std::string> names;
  };
  // Small ids are their own codes, large or negative ones are hashed: both name alike.
  Case cases[] = {
      {{3, 0, 3}, {"0", "3"}},
      {{7, 1024, 7}, {"0007", "1024"}},
      {{-5, 7, 1024}, {"-005", "0007", "1024"}},
      {{2000000000, 1}, {"0000000001", "2000000000"}},
      {{-2147483647 - 1, 0}, {"-2147483648", "00000000000"}},
  };
  for (const Case& c : cases) {
    std::size_t count = c.ids.size();
    std::vector<double> x(count, 1), y(count, 2), years(count), abundance(count, 1);
    for (std::size_t row = 0; row < count; ++row)
      years[row] = 2000 + static_cast<double>(row);
    std::unique_ptr<TPatches> patches(TTableLoader::LoadTable(
        std::span<const int>(c.ids), x, y, years, abundance, 1.0, YGrows::kNorthward));
    EXPECT_EQ(NamesOf(patches.get()), c.names) << c.names.front();
  }
}

// Sites without ids are places, ranked from the north and then from the west: the order of
// the rows changes nothing, and at the tie the western site, ranked first, is the edge.
TEST(SiteNames, PlacesAreNamedByRankWhateverTheRowOrder) {
  Rows rows = TiedAtTheNorth();
  std::unique_ptr<TPatches> places(
      TTableLoader::LoadTable(rows.x, rows.y, rows.years, rows.abundance, 1.0, YGrows::kSouthward));
  EXPECT_EQ(NamesOf(places.get()),
            (std::vector<std::string>{"1 (0, 0)", "2 (100, 0)", "3 (50, 50)"}));
  EXPECT_EQ(EdgesOf(places.get()).northX, 0);

  // Reversed rows; y growing northward puts site 5 in the north, and the tie at y 0 in
  // the south, where the walk from the south end reaches the western site last.
  Rows reversed{{}, {50, 0, 100}, {50, 0, 0}, {2000, 2000, 2000}, {80, 10, 10}};
  std::unique_ptr<TPatches> northward(TTableLoader::LoadTable(
      reversed.x, reversed.y, reversed.years, reversed.abundance, 1.0, YGrows::kNorthward));
  EXPECT_EQ(NamesOf(northward.get()),
            (std::vector<std::string>{"1 (50, 50)", "2 (0, 0)", "3 (100, 0)"}));
  Edges edges = EdgesOf(northward.get());
  EXPECT_EQ(edges.northX, 50);
  EXPECT_EQ(edges.northY, -50);  // the loader's y, negated
  EXPECT_EQ(edges.southX, 100);
  EXPECT_EQ(edges.southY, -0.0);
}

TEST(SiteNames, PlacesOfIntegerColumnsAndSignedZero) {
  std::vector<int> x{0, 1, 0}, y{0, 0, 0};
  std::vector<double> negativeZeroX{-0.0, 1, 0}, years{2000, 2000, 2001}, abundance{1, 2, 3};
  std::unique_ptr<TPatches> whole(
      TTableLoader::LoadTable(x, y, years, abundance, 1.0, YGrows::kNorthward));
  std::unique_ptr<TPatches> doubles(
      TTableLoader::LoadTable(negativeZeroX, y, years, abundance, 1.0, YGrows::kNorthward));
  std::vector<std::string> expected{"1 (0, 0)", "2 (1, 0)"};
  EXPECT_EQ(NamesOf(whole.get()), expected);
  EXPECT_EQ(NamesOf(doubles.get()), expected);
  EXPECT_EQ(whole->GetPatch("1 (0, 0)")->GetPopulations().size(), 2u);
}

// The range scan goes four at a time and then one by one: every count up to a few past the
// vector loop, and a long column, against std::minmax_element.
TEST(SiteNames, RangeOfWholeNumbers) {
  std::vector<int> ids{7, -3, 12, 0, 5, 2147483647, -2147483647 - 1, 9, 4};
  for (std::size_t count = 0; count <= ids.size(); ++count) {
    std::span<const int> some(ids.data(), count);
    TTableLoader::detail::WholeRange range = TTableLoader::detail::RangeOf(some);
    if (count == 0) {
      EXPECT_EQ(range.least, 0);
      EXPECT_EQ(range.greatest, 0);
      continue;
    }
    auto [least, greatest] = std::minmax_element(some.begin(), some.end());
    EXPECT_EQ(range.least, *least) << count;
    EXPECT_EQ(range.greatest, *greatest) << count;
  }
  std::vector<int> many;
  for (int i = 0; i < 1001; ++i)
    many.push_back((i * 7919) % 1009 - 500);
  TTableLoader::detail::WholeRange range = TTableLoader::detail::RangeOf(many);
  EXPECT_EQ(range.least, -500);
  EXPECT_EQ(range.greatest, 508);
}

}  // namespace

}  // namespace tundrel
