#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <tundrel/model/TCentroids.hpp>
#include <tundrel/run/EdgeRun.hpp>
#include <tundrel/run/RunSettings.hpp>
#include <tundrel/table/TTableLoader.hpp>

namespace tundrel {

// An edge run over a grid of cells whose layers (one per time step) are handed over one at
// a time, twice, so that memory stays bounded by about one layer rather than cells times
// layers: a stack larger than memory is read layer by layer.
//
// The result is bit for bit that of the table without site ids that holds one row per cell
// and layer with a value (x the column's centre, y the row's, the layer's step as its year,
// the value times the row's weight as its abundance), loaded with TTableLoader::LoadTable,
// cleaned with CleanForRun and run with ComputeEdgeRun over every step. So a cell with a
// value in some layer is a site; its values are its years, NaN being no value; sites are
// named by place from the north and then from the west; ties along the axis fall as in the
// table's run.
//
// The calls come in this order: ScanLayer for every layer in time order, ChooseSites,
// AddLayer for the same layers in the same order, Finish. Errors are TundrelErrors; a layer
// is named by the number its caller gives, a cell by its place in the layer from 1, row by
// row. The run keeps no layer: values are read during the call only.
class GridEdgeRun {
 public:
  // `columnX`: each column's centre, in the order values run within a row; `rowY`: each
  // row's centre, in the order rows come. Both must be finite and distinct. `rowWeights`
  // is empty or one finite number per row that multiplies each value of the row before
  // anything else (a density times its cell's area). Settings as for ComputeEdgeRun;
  // mpYearBounds is not used.
  GridEdgeRun(const RunSettings& settings, std::vector<double> columnX, std::vector<double> rowY,
              TTableLoader::YGrows yGrows, std::vector<double> rowWeights = {});
  ~GridEdgeRun();
  GridEdgeRun(const GridEdgeRun&) = delete;
  GridEdgeRun& operator=(const GridEdgeRun&) = delete;

  // The first pass: which cells ever have a value and how long their runs of occupied
  // steps are. Refuses an infinite value, and a layer whose values, or their products with
  // x or y, add up beyond the largest double (naming the cell where the sum overflows):
  // the second pass takes the same layers, so such input stops before the ordering.
  void ScanLayer(std::span<const double> values, long layer);

  // The sites, from the first pass, and their order along the axis; `steps` is the number
  // of layers. Throws "No years to report: ..." when the run would have nothing to report.
  void ChooseSites(std::size_t steps);

  // The second pass: both edges' centroids in time step `step` (the steps ascend). A layer
  // without any value gives NaN centroids.
  void AddLayer(long step, std::span<const double> values, long layer);

  // The shifts from the burn-in step and the smoothing asked for, as ComputeEdgeRun ends.
  EdgeSeries Finish(const ProgressLine& progress);

 private:
  enum class Stage { kScanning, kAdding, kFinished };

  struct Place {
    std::size_t row, column;
  };

  std::size_t Cells() const { return columnX.size() * rowY.size(); }
  double WeightOf(std::size_t row) const { return rowWeights.empty() ? 1.0 : rowWeights[row]; }
  Place PlaceOfRank(std::uint32_t rank) const;
  double ValueAt(std::span<const double> values, Place place) const;
  // Visits the cells with a value, row by row, with their values times their rows' weights,
  // while `visit` returns true.
  template <typename Visit>
  void ForEachValue(std::span<const double> values, Visit visit) const;
  void RequireLayer(std::span<const double> values, Stage stage, const char* call) const;
  [[noreturn]] void ThrowOverflow(std::span<const double> values, long layer) const;
  TPoint* EdgeCentroid(std::span<const double> values, double total, bool direction);

  RunSettings settings;
  std::vector<double> columnX, rowY, rowWeights;
  std::vector<double> patchY;  // by row: the y a site of the row has in the analysis
  // Rows and columns in name order; a cell's rank in the name order is its row's place
  // times the number of columns plus its column's place.
  std::vector<std::uint32_t> rowsByName, columnsByName;
  std::vector<std::uint64_t> sites;      // bits by cell: ever a value, then a site
  std::vector<std::uint32_t> runs;       // by cell: occupied run, or kPassed
  std::vector<std::uint32_t> walkRanks;  // ranks of the sites in coordinate order
  std::vector<std::uint64_t> members;    // bits by rank: the edge being gathered
  std::unique_ptr<TCentroids> north, south;
  Stage stage = Stage::kScanning;
  std::size_t steps = 0, added = 0;
  long lastStep = 0;
};

}  // namespace tundrel
