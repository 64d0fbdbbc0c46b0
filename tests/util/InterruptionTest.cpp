#include <tundrel/util/Interruption.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/mpfile/TMPParser.hpp>
#include <tundrel/table/TTableLoader.hpp>

namespace tundrel {

namespace {

struct Stop {};

int checks = 0;
int stopAt = 0;

void CountAndStop() {
  if (++checks == stopAt)
    throw Stop();
}

// Installs the counting check for one test and removes it however the test ends.
class Installed {
 public:
  explicit Installed(int stopAtCall) {
    checks = 0;
    stopAt = stopAtCall;
    previous = SetInterruptCheck(CountAndStop);
  }
  ~Installed() { SetInterruptCheck(previous); }

 private:
  InterruptCheck previous;
};

// One site with a value in each of `years` years: more rows than one stretch between checks.
struct Table {
  std::vector<int> ids;
  std::vector<double> x, y, years, abundance;
};

Table OneSiteOverYears(int years) {
  Table table;
  for (int year = 0; year < years; ++year) {
    table.ids.push_back(1);
    table.x.push_back(0);
    table.y.push_back(0);
    table.years.push_back(year);
    table.abundance.push_back(1);
  }
  return table;
}

TPatches* Load(const Table& table) {
  return TTableLoader::LoadTable(std::span<const int>(table.ids), table.x, table.y, table.years,
                                 table.abundance, 1.0, TTableLoader::YGrows::kSouthward);
}

// A check that throws stops the call with its exception, and nothing is left behind (the
// sanitizer build checks for leaks); without a check, or once it is removed, the same call
// runs to its end.
TEST(Interruption, ACheckThatThrowsStopsLongCalls) {
  Table table = OneSiteOverYears(200000);
  {
    Installed installed(2);
    EXPECT_THROW(std::unique_ptr<TPatches>(Load(table)), Stop);
  }
  std::unique_ptr<TPatches> patches(Load(table));
  ASSERT_EQ(patches->GetNumPatches(), 1);
  {
    Installed installed(1000);
    EXPECT_THROW(std::unique_ptr<TCentroids>(TCentroidTools::WeightedMeans(patches.get())), Stop);
    EXPECT_EQ(checks, 1000);
  }
  std::unique_ptr<TCentroids> centroids(TCentroidTools::WeightedMeans(patches.get()));
  EXPECT_EQ(centroids->GetYearList().size(), 200000u);
  // The edge walk and the yearly areas check between blocks of years.
  {
    Installed installed(10);
    EXPECT_THROW(std::unique_ptr<TCentroids>(
                     TCentroidTools::GetSubpopulationWeightedMeans(patches.get(), 0.1, 'Y', true)),
                 Stop);
  }
  {
    Installed installed(10);
    EXPECT_THROW(TCentroidTools::GetMCPAreas(patches.get()), Stop);
  }
}

// The reader asks before each patch block of the results.
TEST(Interruption, ACheckThatThrowsStopsTheReader) {
  std::string text = "Pop 1,0,0\nPop 2,1,1\nPop 3,2,2\nMigration\nPop. ALL\n30\n30\n";
  for (const char* block : {"Pop. 1\n10\n10\n", "Pop. 2\n10\n10\n", "Pop. 3\n10\n10\n"})
    text += block;
  {
    Installed installed(3);
    std::istringstream in(text);
    EXPECT_THROW(std::unique_ptr<TPatches>(TMPParser::LoadMP(in, 2000)), Stop);
  }
  std::istringstream in(text);
  std::unique_ptr<TPatches> patches(TMPParser::LoadMP(in, 2000));
  EXPECT_EQ(patches->GetNumPatches(), 3);
}

TEST(Interruption, InstallingReturnsTheCheckItReplaces) {
  EXPECT_EQ(SetInterruptCheck(CountAndStop), nullptr);
  EXPECT_EQ(SetInterruptCheck(nullptr), CountAndStop);
  CheckForInterrupt();  // none installed: nothing happens
}

}  // namespace

}  // namespace tundrel
