#include <tundrel/run/GridEdgeRun.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <tundrel/table/TTableLoader.hpp>
#include "support/ErrorMessage.hpp"

namespace tundrel {

namespace {

using YGrows = TTableLoader::YGrows;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Grid {
  std::vector<double> columnX, rowY, rowWeights;
  YGrows yGrows = YGrows::kNorthward;
  std::vector<long> steps;
  std::vector<std::vector<double>> layers;  // row by row
};

void NoProgress(const std::string&) {}

EdgeSeries GridPath(const RunSettings& settings, const Grid& grid) {
  GridEdgeRun run(settings, grid.columnX, grid.rowY, grid.yGrows, grid.rowWeights);
  for (std::size_t layer = 0; layer < grid.layers.size(); ++layer)
    run.ScanLayer(grid.layers[layer], static_cast<long>(layer) + 1);
  run.ChooseSites(grid.steps.size());
  for (std::size_t layer = 0; layer < grid.layers.size(); ++layer)
    run.AddLayer(grid.steps[layer], grid.layers[layer], static_cast<long>(layer) + 1);
  return run.Finish(NoProgress);
}

// The slow path the grid must match: the grid as a long table without site ids, one row per
// cell and layer with a value, run as every table is.
EdgeSeries TablePath(const RunSettings& settings, const Grid& grid) {
  std::vector<double> x, y, years, abundance;
  std::size_t columns = grid.columnX.size();
  for (std::size_t layer = 0; layer < grid.layers.size(); ++layer) {
    for (std::size_t cell = 0; cell < grid.layers[layer].size(); ++cell) {
      double value = grid.layers[layer][cell];
      if (std::isnan(value))
        continue;
      std::size_t row = cell / columns;
      x.push_back(grid.columnX[cell % columns]);
      y.push_back(grid.rowY[row]);
      years.push_back(static_cast<double>(grid.steps[layer]));
      abundance.push_back(grid.rowWeights.empty() ? value : value * grid.rowWeights[row]);
    }
  }
  std::unique_ptr<TPatches> patches(
      TTableLoader::LoadTable(x, y, years, abundance, 1.0, grid.yGrows));
  CleanForRun(settings, patches);
  patches->SetTimeSteps(grid.steps);
  return ComputeEdgeRun(settings, patches.get(), NoProgress);
}

// Every point of both series, as bits: NaN and the sign of 0 included.
std::vector<std::uint64_t> Bits(const EdgeSeries& edges) {
  std::vector<std::uint64_t> bits;
  for (TCentroids* series : {edges.northCentroids.get(), edges.southCentroids.get(),
                             edges.northShifts.get(), edges.southShifts.get()}) {
    bits.push_back(series->GetPointMap().size());
    for (const auto& [year, point] : series->GetPointMap()) {
      bits.push_back(static_cast<std::uint64_t>(year));
      bits.push_back(std::bit_cast<std::uint64_t>(point->X()));
      bits.push_back(std::bit_cast<std::uint64_t>(point->Y()));
    }
  }
  return bits;
}

// Distinct centres from a few half units, in a shuffled order: whole rows and columns tie
// along their axis, and the name order differs from the order of the values.
std::vector<double> Centres(std::mt19937& random, std::size_t count) {
  std::vector<double> centres;
  for (int i = -4; i < 8; ++i)
    centres.push_back(i * 0.5);
  std::shuffle(centres.begin(), centres.end(), random);
  centres.resize(count);
  if (random() % 2)
    std::sort(centres.begin(), centres.end());
  return centres;
}

double RandomValue(std::mt19937& random) {
  switch (random() % 10) {
    case 0:
    case 1:
    case 2:
      return kNaN;
    case 3:
      return 0;
    case 4:
      return std::uniform_real_distribution<double>(0, 100)(random);
    case 5:
      return -static_cast<double>(random() % 5);
    default:
      return static_cast<double>(random() % 9 + 1);
  }
}

Grid RandomGrid(std::mt19937& random) {
  Grid grid;
  std::size_t rows = random() % 5 + 1, columns = random() % 5 + 1, layers = random() % 8 + 1;
  grid.columnX = Centres(random, columns);
  grid.rowY = Centres(random, rows);
  grid.yGrows = random() % 2 ? YGrows::kNorthward : YGrows::kSouthward;
  if (random() % 2) {
    for (std::size_t row = 0; row < rows; ++row)
      grid.rowWeights.push_back(std::uniform_real_distribution<double>(0.1, 3)(random));
  }
  long step = static_cast<long>(random() % 200) - 100;
  std::size_t empty = random() % (2 * layers);  // an all-NaN layer in about half the grids
  for (std::size_t layer = 0; layer < layers; ++layer) {
    grid.steps.push_back(step);
    step += static_cast<long>(random() % 3) + 1;
    std::vector<double> values(rows * columns);
    for (double& value : values)
      value = layer == empty ? kNaN : RandomValue(random);
    grid.layers.push_back(values);
  }
  return grid;
}

RunSettings RandomSettings(std::mt19937& random) {
  const double thresholds[] = {0.1, 0.25, 0.5, 0.9, 1.0};
  const Smoothing smoothings[] = {Smoothing::kNone, Smoothing::kMovingAverage,
                                  Smoothing::kExponential, Smoothing::kMovingMedian};
  RunSettings settings;
  settings.axis = random() % 2 ? 'X' : 'Y';
  settings.threshold = thresholds[random() % 5];
  settings.burnIn = static_cast<long>(random() % 3);
  settings.patchSizeThreshold = static_cast<long>(random() % 4);
  settings.smoothing = smoothings[random() % 4];
  settings.window =
      settings.smoothing == Smoothing::kNone ? 0 : static_cast<long>(random() % 3) + 1;
  return settings;
}

}  // namespace

// Both paths either give the same bits or refuse with the same message; a run that the
// table refuses for want of rows must find nothing to report on the grid as well.
TEST(GridEdgeRun, GivesTheBitsOfTheTablePath) {
  int compared = 0;
  for (unsigned seed = 0; seed < 600; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Grid grid = RandomGrid(random);
    RunSettings settings = RandomSettings(random);
    std::string tableError, gridError;
    std::vector<std::uint64_t> tableBits, gridBits;
    tableError = ErrorMessage([&] { tableBits = Bits(TablePath(settings, grid)); });
    gridError = ErrorMessage([&] { gridBits = Bits(GridPath(settings, grid)); });
    if (tableError.find("the MP file has no patches") != std::string::npos ||
        tableError.find("has no rows") != std::string::npos) {
      EXPECT_EQ(gridError, "No years to report: no cell of the raster has a value");
      continue;
    }
    ASSERT_EQ(gridError, tableError);
    EXPECT_EQ(gridBits, tableBits);
    compared += tableError == kNoError;
  }
  EXPECT_GT(compared, 300);  // the seeds must mostly reach the edges
}

// Two rows, y growing north: y 20 holds 10, -, 30 and y 10 holds 20, 40, 0 at x 0, 1, 2,
// along Y with a threshold of 0.5. The total is 100, so each edge gathers 50. North walks
// from the northern row in name order (west first): 10 and 30, then 20 of which 10 is
// missing: centre x (0*10 + 2*30 + 0*10) / 50, y -(20*10 + 20*30 + 10*10) / 50 = -18 (y
// negated, as the run keeps it when y grows north). South walks back from (2, 10): 0, then
// 40, then 10 of the 20: centre x (2*0 + 1*40 + 0*10) / 50, y -10. The second layer has no
// value: its centroids are NaN, and so are its shifts.
TEST(GridEdgeRun, HandWorkedGrid) {
  Grid grid;
  grid.columnX = {0, 1, 2};
  grid.rowY = {20, 10};
  grid.steps = {2000, 2003};
  grid.layers = {{10, kNaN, 30, 20, 40, 0}, std::vector<double>(6, kNaN)};
  RunSettings settings;
  settings.axis = 'Y';
  settings.threshold = 0.5;
  EdgeSeries edges = GridPath(settings, grid);
  std::unique_ptr<TPoint> north(edges.northCentroids->GetCoords(2000));
  std::unique_ptr<TPoint> south(edges.southCentroids->GetCoords(2000));
  EXPECT_EQ(north->X(), 60.0 / 50);
  EXPECT_EQ(north->Y(), -18);
  EXPECT_EQ(south->X(), 40.0 / 50);
  EXPECT_EQ(south->Y(), -10);
  std::unique_ptr<TPoint> empty(edges.northCentroids->GetCoords(2003));
  std::unique_ptr<TPoint> shift(edges.southShifts->GetCoords(2003));
  EXPECT_TRUE(std::isnan(empty->X()) && std::isnan(empty->Y()));
  EXPECT_TRUE(std::isnan(shift->X()) && std::isnan(shift->Y()));
}

TEST(GridEdgeRun, RefusesWhatItCannotReport) {
  const std::string overflow =
      ": the values of the layer, or their products with x or y, add up beyond the largest "
      "number (about 1.8e308)";
  struct Case {
    const char* what;
    std::vector<double> columnX, rowWeights;
    std::vector<double> lastLayer;
    long patchSizeThreshold, burnIn;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"an infinite value",
       {0, 1},
       {},
       {1, 2, 3, -kInf},
       0,
       0,
       "Raster cell 4 of layer 3: the value is -inf, not a finite number"},
      {"values that add up beyond the largest double",
       {0, 1},
       {},
       {1, 1e308, 1e308, 1},
       0,
       0,
       "Raster cell 3 of layer 3" + overflow},
      {"a product with x beyond it",
       {0, 1e300},
       {},
       {1, 1e10, 1, 1},
       0,
       0,
       "Raster cell 2 of layer 3" + overflow},
      {"a weighted value beyond it",
       {0, 1},
       {1, 1e300},
       {1, 1, 1e10, 1},
       0,
       0,
       "Raster cell 3 of layer 3" + overflow},
      {"no cell with a value",
       {0, 1},
       {},
       {kNaN, kNaN, kNaN, kNaN},
       0,
       0,
       "No years to report: no cell of the raster has a value"},
      {"cleaning that removes every cell",
       {0, 1},
       {},
       {kNaN, kNaN, kNaN, kNaN},
       2,
       0,
       "No years to report: cleaning removed every patch"},
      {"a burn-in beyond the steps",
       {0, 1},
       {},
       {1, 2, 3, 4},
       0,
       3,
       "No years to report: burn-in 3 is not below the 3 years of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grid grid;
    grid.columnX = c.columnX;
    grid.rowY = {1, 0};
    grid.rowWeights = c.rowWeights;
    grid.steps = {1, 2, 3};
    bool empty = std::isnan(c.lastLayer[0]);
    // Cells 1 and 4 hold a value in every layer but the last, never two steps running.
    std::vector<double> early = empty ? c.lastLayer : std::vector<double>{1, kNaN, kNaN, 1};
    std::vector<double> between = empty ? c.lastLayer : std::vector<double>{0, kNaN, kNaN, 0};
    if (c.patchSizeThreshold > 0) {
      early = {1, kNaN, kNaN, 1};
      between = {0, kNaN, kNaN, 0};
    }
    grid.layers = {early, between, c.lastLayer};
    RunSettings settings;
    settings.axis = 'X';
    settings.threshold = 0.5;
    settings.patchSizeThreshold = c.patchSizeThreshold;
    settings.burnIn = c.burnIn;
    EXPECT_EQ(ErrorMessage([&] { GridPath(settings, grid); }), c.message);
  }
}

}  // namespace tundrel
