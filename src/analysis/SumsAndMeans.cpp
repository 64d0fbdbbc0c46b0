/*
 * Computes per-year population totals, population-weighted and plain centroids, and the places of
 * occupied patches, with whole centroid series over the collection's year list. Patches lacking a
 * year are skipped, and sums follow the patch map's order.
 */
#include <memory>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/util/Interruption.hpp>
#include "analysis/AnalysisInternals.hpp"
#include "util/Listing.hpp"

namespace tundrel {

namespace TCentroidTools {

namespace {

using detail::PlainSums;
using detail::WeightedSums;

// Calls oneYear once per year of MakeYearList, with an interrupt check before each; the unique_ptr
// frees the partial series if a call throws.
template <typename OneYear>
TCentroids* SeriesOverYearList(TPatches* patches, OneYear oneYear) {
  std::unique_ptr<TCentroids> series(new TCentroids(""));
  for (long year : MakeYearList(patches)) {
    CheckForInterrupt();
    series->SetCoords(year, oneYear(patches, year));
  }
  return series.release();
}

// The centroid of the patches holding the year, summed in name order.
template <typename Sums>
TPoint* CentroidOfYear(TPatches* patches, long year) {
  Sums sums;
  for (const auto& entry : patches->GetPatchMap()) {
    if (const double* population = entry.second->FindYear(year))
      sums.Add(entry.second->GetX(), entry.second->GetY(), *population);
  }
  return sums.Centroid();
}

}  // namespace

double SumPopulations(TPatches* patches, long year) {
  double total = 0;
  for (const auto& entry : patches->GetPatchMap()) {
    if (const double* population = entry.second->FindYear(year))
      total += *population;
  }
  return total;
}

TPoint* WeightedMeans(TPatches* patches, long year) {
  return CentroidOfYear<WeightedSums>(patches, year);
}

TCentroids* WeightedMeans(TPatches* patches) {
  return SeriesOverYearList(patches, [](TPatches* p, long year) { return WeightedMeans(p, year); });
}

TPoint* Means(TPatches* patches, long year) {
  return CentroidOfYear<PlainSums>(patches, year);
}

TCentroids* Means(TPatches* patches) {
  return SeriesOverYearList(patches, [](TPatches* p, long year) { return Means(p, year); });
}

std::vector<TPoint*> GetNonzeroPoints(TPatches* patches, long year) {
  // Points stay owned by unique_ptr until all are built, so a throw partway frees those already
  // made.
  std::vector<std::unique_ptr<TPoint>> owned;
  for (const auto& entry : patches->GetPatchMap()) {
    TPatch* patch = entry.second;
    const double* population = patch->FindYear(year);
    // Only a population strictly above 0 yields a point, so 0, negative and NaN values are left
    // out.
    if (population && *population > 0)
      owned.emplace_back(new TPoint(patch->GetX(), patch->GetY()));
  }
  return ReleasePoints(owned);
}

}  // namespace TCentroidTools

}  // namespace tundrel
