// Micro-benchmarks of the library on synthetic MP files held in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <tundrel/analysis/QuantilePositions.hpp>
#include <tundrel/analysis/RangeSteps.hpp>
#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/mpfile/TMPParser.hpp>
#include <tundrel/run/EdgeRun.hpp>
#include <tundrel/run/RunSettings.hpp>
#include <tundrel/table/TTableLoader.hpp>
#include "MPGenerator.hpp"

namespace tundrel {
namespace {

constexpr long kStartYear = 2000;

// Generated once per shape and kept for the whole run.
const std::string& MPText(long patches, long years) {
  static std::map<std::pair<long, long>, std::string> texts;
  auto [slot, inserted] = texts.try_emplace({patches, years});
  if (inserted) {
    MPGenerator::Options options;
    options.patches = patches;
    options.years = years;
    slot->second = MPGenerator::MakeText(options);
  }
  return slot->second;
}

std::unique_ptr<TPatches> Load(const std::string& text) {
  std::istringstream in(text);
  return std::unique_ptr<TPatches>(TMPParser::LoadMP(in, kStartYear));
}

void SetValuesProcessed(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void BM_LoadFromMemory(benchmark::State& state) {
  const std::string& text = MPText(state.range(0), state.range(1));
  for (auto _ : state) {
    std::unique_ptr<TPatches> patches = Load(text);
    benchmark::DoNotOptimize(patches.get());
  }
  SetValuesProcessed(state);
  state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}

// The loaded collection of a shape, kept for the whole run.
TPatches* Patches(long patches, long years) {
  static std::map<std::pair<long, long>, std::unique_ptr<TPatches>> loaded;
  auto [slot, inserted] = loaded.try_emplace({patches, years});
  if (inserted)
    slot->second = Load(MPText(patches, years));
  return slot->second.get();
}

// The rows of a shape's collection as columns, and the same sites coded by position.
struct Table {
  std::vector<std::string> sites;
  std::vector<std::string> siteNames;
  std::vector<int> siteCodes;
  std::vector<double> x, y, years, abundance;
};

// Row orders: 0 by site (names ascending, each site's years ascending), 1 by year, as a
// stack of yearly grids gives them, 2 shuffled.
Table MakeTable(TPatches* patches, long order) {
  struct Row {
    int code;
    long year;
    double population;
  };
  std::vector<Row> rows;
  std::vector<TPatch*> byCode;
  for (const auto& [name, patch] : patches->GetPatchMap()) {
    for (const auto& [year, population] : patch->GetPopulations())
      rows.push_back({static_cast<int>(byCode.size()), year, population});
    byCode.push_back(patch);
  }
  if (order == 1) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.year < b.year; });
  } else if (order == 2) {
    std::mt19937_64 random(5);
    std::shuffle(rows.begin(), rows.end(), random);
  }
  Table table;
  for (TPatch* patch : byCode)
    table.siteNames.push_back(patch->GetName());
  for (const Row& row : rows) {
    TPatch* patch = byCode[static_cast<std::size_t>(row.code)];
    table.sites.push_back(patch->GetName());
    table.siteCodes.push_back(row.code);
    table.x.push_back(patch->GetX());
    table.y.push_back(patch->GetY());
    table.years.push_back(static_cast<double>(row.year));
    table.abundance.push_back(row.population);
  }
  return table;
}

// Only the table of the latest shape and order is kept: each takes about 700 MB.
const Table& TableOf(long patches, long years, long order) {
  static std::tuple<long, long, long> shape;
  static std::unique_ptr<Table> table;
  if (table == nullptr || shape != std::make_tuple(patches, years, order)) {
    table.reset();
    table = std::make_unique<Table>(MakeTable(Patches(patches, years), order));
    shape = {patches, years, order};
  }
  return *table;
}

// Arguments: sites, years, row order (see MakeTable), and 1 for sites given as codes.
void BM_LoadTable(benchmark::State& state) {
  const Table& table = TableOf(state.range(0), state.range(1), state.range(2));
  bool coded = state.range(3) != 0;
  for (auto _ : state) {
    std::unique_ptr<TPatches> patches(
        coded ? TTableLoader::LoadTable(table.siteNames, table.siteCodes, table.x, table.y,
                                        table.years, table.abundance, 2.5)
              : TTableLoader::LoadTable(table.sites, table.x, table.y, table.years, table.abundance,
                                        2.5));
    benchmark::DoNotOptimize(patches.get());
  }
  SetValuesProcessed(state);
}

// The northern edge centroid series of a shape, for the benchmarks of what follows it.
TCentroids* NorthernCentroids(long patches, long years) {
  static std::map<std::pair<long, long>, std::unique_ptr<TCentroids>> series;
  auto [slot, inserted] = series.try_emplace({patches, years});
  if (inserted) {
    slot->second.reset(
        TCentroidTools::GetSubpopulationWeightedMeans(Patches(patches, years), 0.1, 'Y', true));
  }
  return slot->second.get();
}

void BM_EdgeCentroids(benchmark::State& state) {
  TPatches* patches = Patches(state.range(0), state.range(1));
  bool direction = state.range(2) != 0;
  for (auto _ : state) {
    std::unique_ptr<TCentroids> series(
        TCentroidTools::GetSubpopulationWeightedMeans(patches, 0.1, 'Y', direction));
    benchmark::DoNotOptimize(series.get());
  }
  SetValuesProcessed(state);
}

// The program's edge part: both edges, their shifts and a moving average, as one run.
void BM_EdgeRun(benchmark::State& state) {
  TPatches* patches = Patches(state.range(0), state.range(1));
  RunSettings settings;
  settings.axis = 'Y';
  settings.threshold = 0.1;
  settings.burnIn = 10;
  settings.smoothing = Smoothing::kMovingAverage;
  settings.window = 5;
  for (auto _ : state) {
    EdgeSeries edges = ComputeEdgeRun(settings, patches, [](const std::string&) {});
    benchmark::DoNotOptimize(edges.northShifts.get());
  }
  SetValuesProcessed(state);
}

// Positions at five quantiles from one end, against the edge run on the same collection.
void BM_QuantilePositions(benchmark::State& state) {
  TPatches* patches = Patches(state.range(0), state.range(1));
  const std::vector<double> p = {0.025, 0.1, 0.5, 0.9, 0.975};
  for (auto _ : state) {
    TCentroidTools::QuantileSeries series =
        TCentroidTools::GetQuantilePositions(patches, 'Y', false, p);
    benchmark::DoNotOptimize(series.positions.data());
  }
  SetValuesProcessed(state);
}

// The area of every year's occupied patches, against the edge run on the same collection.
void BM_MCPAreas(benchmark::State& state) {
  TPatches* patches = Patches(state.range(0), state.range(1));
  for (auto _ : state) {
    std::vector<double> areas = TCentroidTools::GetMCPAreas(patches);
    benchmark::DoNotOptimize(areas.data());
  }
  SetValuesProcessed(state);
}

// Every whole-range measure of every year, against the edge run on the same collection.
// Arguments: patches, years, and 1 for the comparison restricted to the sites held at
// both times, with an area per site.
void BM_RangeSteps(benchmark::State& state) {
  TPatches* patches = Patches(state.range(0), state.range(1));
  TCentroidTools::RangeStepSettings settings;
  settings.start = 10;
  settings.bothTimes = state.range(2) != 0;
  if (settings.bothTimes)
    settings.areas.assign(patches->GetPatchMap().size(), 6.25);
  for (auto _ : state) {
    std::vector<TCentroidTools::RangeStep> steps = TCentroidTools::GetRangeSteps(patches, settings);
    benchmark::DoNotOptimize(steps.data());
  }
  SetValuesProcessed(state);
}

void BM_Shifts(benchmark::State& state) {
  TCentroids* centroids = NorthernCentroids(state.range(0), state.range(1));
  for (auto _ : state) {
    std::unique_ptr<TCentroids> shifts(TCentroidTools::GetRangeCoordShifts(centroids, 10));
    benchmark::DoNotOptimize(shifts.get());
  }
}

// The driver's three smoothings of a shift series: 0 "sma", 1 "exp", 2 "smm".
void BM_Smoothing(benchmark::State& state) {
  TCentroids* centroids = NorthernCentroids(state.range(0), state.range(1));
  std::unique_ptr<TCentroids> shifts(TCentroidTools::GetRangeCoordShifts(centroids, 10));
  long window = 5;
  for (auto _ : state) {
    std::unique_ptr<TCentroids> smoothed;
    switch (state.range(2)) {
      case 0:
        smoothed.reset(TCentroidTools::MovingAverage(shifts.get(), window));
        break;
      case 1:
        smoothed.reset(TCentroidTools::ExponentialSmoothing(shifts.get(), 2.0 / (window + 1.0)));
        break;
      default:
        smoothed.reset(TCentroidTools::MedianSmoothing(shifts.get(), window));
        break;
    }
    benchmark::DoNotOptimize(smoothed.get());
  }
}

}  // namespace

// Arguments: patches, years (and the direction flag of the edge).
BENCHMARK(BM_LoadFromMemory)
    ->Args({500, 200})
    ->Args({100, 1000})
    ->Args({10000, 1000})
    ->Unit(benchmark::kMillisecond);
// Ten million rows, the same values as the largest file above.
BENCHMARK(BM_LoadTable)
    ->ArgNames({"sites", "years", "order", "coded"})
    ->ArgsProduct({{10000}, {1000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeCentroids)
    ->Args({500, 200, 0})
    ->Args({500, 200, 1})
    ->Args({2000, 200, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeRun)->Args({10000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantilePositions)->Args({10000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCPAreas)->Args({10000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeSteps)
    ->ArgNames({"patches", "years", "both"})
    ->ArgsProduct({{10000}, {1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shifts)->Args({500, 200})->Args({100, 1000});
BENCHMARK(BM_Smoothing)
    ->ArgNames({"patches", "years", "type"})
    ->ArgsProduct({{100}, {1000}, {0, 1, 2}});

}  // namespace tundrel

BENCHMARK_MAIN();
