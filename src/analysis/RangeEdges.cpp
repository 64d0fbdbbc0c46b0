#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/util/Interruption.hpp>
#include "analysis/AnalysisInternals.hpp"

namespace tundrel {

namespace TCentroidTools {

namespace {

// Picks of the selection order between interrupt checks: a few milliseconds of them.
constexpr std::size_t kPicksBetweenChecks = 1 << 16;

}  // namespace

// Found in O(n log n): step i of the selection sort picks the smallest value at positions
// i to n - 1, the lowest position among equal ones, and swaps it to position i. A tournament
// tree over the positions answers that pick at its root; a swap changes two leaves. The tree
// needs a strict weak order, which NaN breaks, so values with NaN take the plain scan.
template <typename Index>
std::vector<Index> detail::SelectionOrder(std::vector<double> values) {
  std::size_t count = values.size();
  std::vector<Index> order(count);
  for (std::size_t i = 0; i < count; ++i)
    order[i] = static_cast<Index>(i);
  bool withNaN = std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
  if (withNaN) {
    for (std::size_t i = 0; i + 1 < count; ++i) {
      std::size_t smallest = i;
      for (std::size_t j = i + 1; j < count; ++j) {
        if (values[j] < values[smallest])
          smallest = j;
      }
      std::swap(values[i], values[smallest]);
      std::swap(order[i], order[smallest]);
    }
    return order;
  }
  // Values already in order, as the rows of a north-up raster along Y are: each step picks
  // its own position (the smallest, and the lowest among equal ones), so nothing moves.
  if (std::is_sorted(values.begin(), values.end()))
    return order;
  constexpr Index kDone = static_cast<Index>(-1);
  std::size_t leaves = 1;
  while (leaves < count)
    leaves *= 2;
  // tree[leaves + p] is position p (or kDone); an inner node holds the winner below it.
  std::vector<Index> tree(2 * leaves, kDone);
  auto winner = [&](Index left, Index right) {
    if (left == kDone)
      return right;
    if (right == kDone || !(values[right] < values[left]))
      return left;  // left positions are lower, so they win ties
    return right;
  };
  auto update = [&](std::size_t position, Index entry) {
    std::size_t node = leaves + position;
    tree[node] = entry;
    for (node /= 2; node >= 1; node /= 2)
      tree[node] = winner(tree[2 * node], tree[2 * node + 1]);
  };
  for (std::size_t p = 0; p < count; ++p)
    tree[leaves + p] = static_cast<Index>(p);
  for (std::size_t node = leaves - 1; node >= 1; --node)
    tree[node] = winner(tree[2 * node], tree[2 * node + 1]);
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (i % kPicksBetweenChecks == 0)
      CheckForInterrupt();
    Index smallest = tree[1];
    std::swap(values[i], values[smallest]);
    std::swap(order[i], order[smallest]);
    update(smallest, smallest);
    update(i, kDone);
  }
  return order;
}

template std::vector<std::size_t> detail::SelectionOrder(std::vector<double>);
template std::vector<std::uint32_t> detail::SelectionOrder(std::vector<double>);

std::vector<std::size_t> detail::CoordinateOrder(const std::vector<TPatch*>& byName, char axis) {
  std::vector<double> values;
  values.reserve(byName.size());
  for (TPatch* patch : byName)
    values.push_back(axis == 'X' ? patch->GetX() : patch->GetY());
  return detail::SelectionOrder<std::size_t>(std::move(values));
}

// The order of a selection sort, kept on purpose: its (unstable) order among equal
// coordinates decides which patch is reached first and which one is cut at the edge's
// boundary.
std::vector<std::string> SortOnOrdinate(TPatches* patches, char axis) {
  std::vector<TPatch*> byName;
  for (const auto& entry : patches->GetPatchMap())
    byName.push_back(entry.second);
  std::vector<std::string> names;
  names.reserve(byName.size());
  for (std::size_t index : detail::CoordinateOrder(byName, axis))
    names.push_back(byName[index]->GetName());
  return names;
}

// Gathers patches from one end of the ordered list until the share of the year's total
// is reached; the patch that passes the target counts with what was still missing. When
// the list runs out first (a threshold above 1, or rounding at exactly 1), every patch
// holding the year is in, each with its whole population.
TPatches* GetSubpopulation(TPatches* patches, std::vector<std::string> names, double threshold,
                           long year, bool direction) {
  std::unique_ptr<TPatches> edge(new TPatches());
  TPatch* reached = nullptr;
  detail::GatherEdge(
      static_cast<long>(names.size()), SumPopulations(patches, year), threshold, direction,
      [&](long position) {
        reached = patches->GetPatch(names[position]);
        return reached->FindYear(year);
      },
      [&](long, double contribution) {
        std::unique_ptr<TPatch> member(reached->ShallowClone());
        member->SetYear(year, contribution);
        edge->AddPatch(member.release());
      });
  return edge.release();
}

}  // namespace TCentroidTools

}  // namespace tundrel
