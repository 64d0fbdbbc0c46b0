/*
 * Computes the same edge centroid series as the table run, but from a raster given layer by layer,
 * one value per cell in row-major order. The calls must follow the stages. ScanLayer runs for
 * every layer, checking values and counting each cell's run of occupied steps. ChooseSites runs
 * once and fixes the sites and their walk order along the axis. AddLayer then runs for every layer
 * in rising step order, adding a southern and a northern centroid, and Finish shifts and smooths
 * the series.
 */
#include <tundrel/run/GridEdgeRun.hpp>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

#include <tundrel/model/TundrelError.hpp>
#include <tundrel/util/Interruption.hpp>
#include "analysis/AnalysisInternals.hpp"
#include "util/SumBound.hpp"

namespace tundrel {

namespace {

// A run counter that has reached the threshold: the cell passes cleaning whatever follows.
constexpr std::uint32_t kPassed = std::numeric_limits<std::uint32_t>::max();
// Ranks are 32-bit, and the selection order marks a finished leaf with the largest one.
constexpr std::size_t kMostCells = kPassed - 1;
// A few milliseconds of cells between interrupt checks.
constexpr std::size_t kCellsBetweenChecks = 1 << 16;

// A bit index splits into word index / 64 and bit index % 64: index 70 is bit 6 of word 1.
bool HasBit(const std::vector<std::uint64_t>& bits, std::size_t index) {
  return (bits[index / 64] >> (index % 64)) & 1;
}

void SetBit(std::vector<std::uint64_t>& bits, std::size_t index) {
  bits[index / 64] |= std::uint64_t{1} << (index % 64);
}

void ClearBit(std::vector<std::uint64_t>& bits, std::size_t index) {
  bits[index / 64] &= ~(std::uint64_t{1} << (index % 64));
}

// The shortest text that reads back as the same double, so messages show the value exactly.
std::string NumberText(double value) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Cells are shown counted from 1: cell 0 reads "Raster cell 1".
std::string CellText(std::size_t cell, long layer) {
  return "Raster cell " + std::to_string(cell + 1) + " of layer " + std::to_string(layer);
}

// Refuses centres that would make two cells one place, or a place the table refuses.
void RequireCentres(const std::vector<double>& centres, const char* what, const char* coordinate) {
  // Infinities and NaN are refused first; a NaN would also break the sort below.
  for (std::size_t i = 0; i < centres.size(); ++i) {
    if (!std::isfinite(centres[i])) {
      throw TundrelError(std::string("Raster ") + what + " " + std::to_string(i + 1) + ": its " +
                         coordinate + " is " + NumberText(centres[i]) + ", not a finite number");
    }
  }
  // Sorting a copy puts equal centres side by side; 0 and -0 compare equal, so they count as one
  // centre.
  std::vector<double> sorted(centres);
  std::sort(sorted.begin(), sorted.end());
  auto twice = std::adjacent_find(sorted.begin(), sorted.end());
  if (twice != sorted.end()) {
    throw TundrelError(std::string("Raster ") + what +
                       "s must have distinct centres, but two have " + coordinate + " " +
                       NumberText(*twice));
  }
}

// Positions of the values, ascending by `key`; the keys are distinct.
template <typename Key>
std::vector<std::uint32_t> AscendingBy(std::size_t count, Key key) {
  // With distinct keys the sorted order is unique, so names never depend on how the sort treats
  // ties.
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
  return order;
}

}  // namespace

GridEdgeRun::GridEdgeRun(const RunSettings& settings, std::vector<double> columnX,
                         std::vector<double> rowY, TTableLoader::YGrows yGrows,
                         std::vector<double> rowWeights)
    : settings(settings),
      columnX(std::move(columnX)),
      rowY(std::move(rowY)),
      rowWeights(std::move(rowWeights)) {
  RequireCentres(this->columnX, "column", "x");
  RequireCentres(this->rowY, "row", "y");
  // Cell ranks are 32-bit with the largest value held back, so a bigger grid is refused here.
  if (Cells() > kMostCells) {
    throw TundrelError("A raster of " + std::to_string(Cells()) + " cells is beyond the " +
                       std::to_string(kMostCells) + " cells that one run takes");
  }
  // An empty weight list is accepted; otherwise there must be exactly one finite weight per row.
  if (!this->rowWeights.empty()) {
    if (this->rowWeights.size() != this->rowY.size()) {
      throw TundrelError("Raster row weights must be one per row (" +
                         std::to_string(this->rowY.size()) + "), not " +
                         std::to_string(this->rowWeights.size()));
    }
    for (std::size_t row = 0; row < this->rowWeights.size(); ++row) {
      if (!std::isfinite(this->rowWeights[row])) {
        throw TundrelError("Raster row " + std::to_string(row + 1) + ": its weight is " +
                           NumberText(this->rowWeights[row]) + ", not a finite number");
      }
    }
  }
  // As the table loader places and names sites: y negated when it grows northward, names by
  // rank from the north and then from the west.
  bool northward = yGrows == TTableLoader::YGrows::kNorthward;
  for (double y : this->rowY)
    patchY.push_back(northward ? -y : y);
  // For example, rowY {0, 10} growing northward gives patchY {0, -10} and rowsByName {1, 0}, so
  // the northern row at y 10 is named first.
  rowsByName = AscendingBy(patchY.size(), [&](std::uint32_t row) { return patchY[row]; });
  columnsByName = AscendingBy(this->columnX.size(),
                              [&](std::uint32_t column) { return this->columnX[column]; });
  // One bit per cell, rounded up to whole words: 100 cells take 2 words.
  sites.assign((Cells() + 63) / 64, 0);
  // Run counters exist only when cleaning is asked for; ScanLayer and ChooseSites test for them by
  // emptiness.
  if (settings.patchSizeThreshold > 0)
    runs.assign(Cells(), 0);
}

GridEdgeRun::~GridEdgeRun() = default;

// Ranks and column counts fit 32 bits, whose division is several times faster.
GridEdgeRun::Place GridEdgeRun::PlaceOfRank(std::uint32_t rank) const {
  auto columns = static_cast<std::uint32_t>(columnX.size());
  // The rank counts name rows and name columns: with 3 columns, rank 7 is name row 2, name column
  // 1, mapped back to grid row and column.
  return {rowsByName[rank / columns], columnsByName[rank % columns]};
}

double GridEdgeRun::ValueAt(std::span<const double> values, Place place) const {
  // Row-major index, scaled by the row's weight.
  return values[place.row * columnX.size() + place.column] * WeightOf(place.row);
}

template <typename Visit>
void GridEdgeRun::ForEachValue(std::span<const double> values, Visit visit) const {
  std::size_t columns = columnX.size();
  for (std::size_t row = 0; row < rowY.size(); ++row) {
    // Checked once per row, so a long scan can be interrupted.
    CheckForInterrupt();
    double weight = WeightOf(row);
    const double* rowValues = values.data() + row * columns;
    for (std::size_t column = 0; column < columns; ++column) {
      double value = rowValues[column] * weight;
      // NaN products are skipped; a visit returning false ends the whole walk, not only the row.
      if (!std::isnan(value) && !visit(row * columns + column, Place{row, column}, value))
        return;
    }
  }
}

void GridEdgeRun::RequireLayer(std::span<const double> values, Stage expected,
                               const char* call) const {
  if (stage != expected)
    throw TundrelError(std::string("GridEdgeRun::") + call + " is out of turn");
  // After the stage check, the size check keeps every cell index of the walk inside the layer.
  if (values.size() != Cells()) {
    throw TundrelError("A raster layer of " + std::to_string(values.size()) +
                       " values, but the grid has " + std::to_string(Cells()) + " cells");
  }
}

void GridEdgeRun::ScanLayer(std::span<const double> values, long layer) {
  RequireLayer(values, Stage::kScanning, "ScanLayer");
  SumBound magnitudes;
  ForEachValue(values, [&](std::size_t cell, Place place, double value) {
    // The unweighted value is the one tested for infinity.
    if (std::isinf(values[cell])) {
      throw TundrelError(CellText(cell, layer) + ": the value is " + NumberText(values[cell]) +
                         ", not a finite number");
    }
    // Adds the value and its products with x and y; if any sum leaves the finite range, the layer
    // is refused below.
    magnitudes.Add(columnX[place.column], rowY[place.row], value);
    // A cell with a non-NaN value in any layer becomes a candidate site.
    SetBit(sites, cell);
    // As cleaning reads a patch's own years: a value other than 0 extends the run of
    // occupied steps, 0 ends it.
    if (!runs.empty() && runs[cell] != kPassed) {
      // With threshold 3, values 5, 0, 2, 2, 2 give runs 1, 0, 1, 2, then kPassed, which later
      // values never change. The cap keeps a counter from wrapping into kPassed.
      std::uint32_t run = value != 0 ? std::min(runs[cell] + 1, kPassed - 1) : 0;
      runs[cell] = static_cast<long>(run) >= settings.patchSizeThreshold ? kPassed : run;
    }
    return true;
  });
  // The layer is walked a second time only when its sums overflowed.
  if (!magnitudes.Finite())
    ThrowOverflow(values, layer);
}

// Follows the sums cell by cell to the one at which they overflow.
void GridEdgeRun::ThrowOverflow(std::span<const double> values, long layer) const {
  SumBound magnitudes;
  std::size_t overflow = 0;
  // Same order and sums as ScanLayer, stopping at the first cell after which the sums are no
  // longer finite; that cell is the one named.
  ForEachValue(values, [&](std::size_t cell, Place place, double value) {
    magnitudes.Add(columnX[place.column], rowY[place.row], value);
    overflow = cell;
    return magnitudes.Finite();
  });
  throw TundrelError(CellText(overflow, layer) +
                     ": the values of the layer, or their products with x or y, add up beyond "
                     "the largest number (about 1.8e308)");
}

void GridEdgeRun::ChooseSites(std::size_t layers) {
  if (stage != Stage::kScanning)
    throw TundrelError("GridEdgeRun::ChooseSites is out of turn");
  if (!runs.empty()) {
    // Cells whose run never reached the threshold lose their site bit; the counters are then
    // freed, since nothing reads them after this.
    for (std::size_t cell = 0; cell < runs.size(); ++cell) {
      if (runs[cell] != kPassed)
        ClearBit(sites, cell);
    }
    std::vector<std::uint32_t>().swap(runs);
  }
  long siteCount = 0;
  for (std::uint64_t word : sites)
    siteCount += std::popcount(word);
  // Sites are counted after cleaning, and the layer count stands in for the year count.
  RequireYearsToReport(settings, siteCount, layers, "no cell of the raster has a value");
  steps = layers;

  // The sites' coordinates along the axis in name order, as the table's run orders them.
  std::size_t columns = columnX.size();
  std::vector<double> along;
  along.reserve(static_cast<std::size_t>(siteCount));
  // Visits the sites in name order, passing each one's name rank (place * columns + column) and
  // its grid row and column.
  auto forEachSite = [&](auto visit) {
    for (std::size_t place = 0; place < rowsByName.size(); ++place) {
      CheckForInterrupt();
      std::size_t row = rowsByName[place];
      for (std::size_t column = 0; column < columns; ++column) {
        std::size_t cell = row * columns + columnsByName[column];
        if (HasBit(sites, cell))
          visit(place * columns + column, row, columnsByName[column]);
      }
    }
  };
  forEachSite([&](std::size_t, std::size_t row, std::size_t column) {
    // Along 'X' the column's x, otherwise the row's patchY, which is negated when y grows
    // northward.
    along.push_back(settings.axis == 'X' ? columnX[column] : patchY[row]);
  });
  // SelectionOrder gives positions in the site list; the loop below turns each into that site's
  // name rank.
  walkRanks = TCentroidTools::detail::SelectionOrder<std::uint32_t>(std::move(along));
  std::vector<std::uint32_t> rankOfSite;
  rankOfSite.reserve(walkRanks.size());
  forEachSite([&](std::size_t rank, std::size_t, std::size_t) {
    rankOfSite.push_back(static_cast<std::uint32_t>(rank));
  });
  for (std::uint32_t& position : walkRanks)
    position = rankOfSite[position];
  members.assign((Cells() + 63) / 64, 0);
  north = std::make_unique<TCentroids>("");
  south = std::make_unique<TCentroids>("");
  stage = Stage::kAdding;
}

// GatherEdge's walk over the sites in coordinate order; the members' sums then visit them
// in name order, as the table's run does. Every member but the last one taken counts with
// its whole value.
TPoint* GridEdgeRun::EdgeCentroid(std::span<const double> values, double total, bool direction) {
  // firstWord starts past the end, so when no member is taken the loop below does not run.
  std::size_t firstWord = members.size(), lastWord = 0;
  std::uint32_t lastRank = 0;
  double lastContribution = 0;
  double population = 0;
  TCentroidTools::detail::GatherEdge(
      static_cast<long>(walkRanks.size()), total, settings.threshold, direction,
      [&](long position) -> const double* {
        // Checks for an interrupt every kCellsBetweenChecks positions of the walk.
        if (position % static_cast<long>(kCellsBetweenChecks) == 0)
          CheckForInterrupt();
        population = ValueAt(values, PlaceOfRank(walkRanks[static_cast<std::size_t>(position)]));
        // NaN is passed as nullptr; population is reused at each position, so the pointer holds
        // only until the next call.
        return std::isnan(population) ? nullptr : &population;
      },
      [&](long position, double contribution) {
        // Each call overwrites these, so after the walk they describe the member taken last.
        lastRank = walkRanks[static_cast<std::size_t>(position)];
        lastContribution = contribution;
        SetBit(members, lastRank);
        firstWord = std::min<std::size_t>(firstWord, lastRank / 64);
        lastWord = std::max<std::size_t>(lastWord, lastRank / 64);
      });
  TCentroidTools::detail::WeightedSums sums;
  // Words outside firstWord..lastWord hold no bits; ascending ranks give name order.
  for (std::size_t word = firstWord; word <= lastWord && word < members.size(); ++word) {
    // set &= set - 1 clears the lowest bit and countr_zero finds it: word 1 with bits 0 and 3
    // yields ranks 64 and 67.
    for (std::uint64_t set = members[word]; set != 0; set &= set - 1) {
      auto rank = static_cast<std::uint32_t>(word * 64 + std::countr_zero(set));
      Place place = PlaceOfRank(rank);
      double contribution = rank == lastRank ? lastContribution : ValueAt(values, place);
      // y comes from patchY, so the centroid's y keeps the table loader's sign.
      sums.Add(columnX[place.column], patchY[place.row], contribution);
    }
    // Clearing each word visited leaves members empty for the next call.
    members[word] = 0;
  }
  return sums.Centroid();
}

void GridEdgeRun::AddLayer(long step, std::span<const double> values, long layer) {
  RequireLayer(values, Stage::kAdding, "AddLayer");
  // steps is the layer count passed to ChooseSites, so no more layers are taken than were scanned.
  if (added == steps)
    throw TundrelError("GridEdgeRun::AddLayer: more layers than the " + std::to_string(steps));
  // Steps must rise strictly: step 2 after 3, or 3 after 3, is refused.
  if (added > 0 && step <= lastStep) {
    throw TundrelError("Raster layer " + std::to_string(layer) + ": its time step " +
                       std::to_string(step) + " does not follow step " + std::to_string(lastStep));
  }
  // The step's total over the sites in name order, as the table's run adds a year.
  std::size_t columns = columnX.size();
  // Sums sites only and skips NaN values, as the walk does.
  double total = 0;
  for (std::uint32_t row : rowsByName) {
    CheckForInterrupt();
    double weight = WeightOf(row);
    for (std::uint32_t column : columnsByName) {
      std::size_t cell = row * columns + column;
      if (!HasBit(sites, cell))
        continue;
      double value = values[cell] * weight;
      if (!std::isnan(value))
        total += value;
    }
  }
  // Both edges share the same total, south first.
  south->SetCoords(step, EdgeCentroid(values, total, false));
  north->SetCoords(step, EdgeCentroid(values, total, true));
  lastStep = step;
  ++added;
}

EdgeSeries GridEdgeRun::Finish(const ProgressLine& progress) {
  // Every layer must be added first; kFinished then refuses later calls, since the series are
  // moved out below.
  if (stage != Stage::kAdding || added != steps) {
    throw TundrelError("GridEdgeRun::Finish: " + std::to_string(added) + " of " +
                       std::to_string(steps) + " layers added");
  }
  stage = Stage::kFinished;
  EdgeSeries edges;
  edges.northCentroids = std::move(north);
  edges.southCentroids = std::move(south);
  ShiftAndSmooth(settings, edges, progress);
  return edges;
}

}  // namespace tundrel
