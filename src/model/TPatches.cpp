/*
 * Owns a set of patches keyed by name, along with a sorted list of time steps. AddPatch takes
 * ownership and deletes a different patch with the same name. GetPatch lends a pointer that stays
 * owned here. GetPatchSizes needs the year in every patch, because GetYear throws for a missing
 * one.
 */
#include <tundrel/model/TPatches.hpp>

#include <algorithm>
#include <memory>

#include "util/Listing.hpp"

namespace tundrel {

TPatches::~TPatches() {
  for (auto& entry : patches)
    delete entry.second;
}

void TPatches::SetTimeSteps(std::vector<long> years) {
  // Example: {2003, 2001, 2003} becomes {2001, 2003}, since unique only merges adjacent duplicates
  // after the sort.
  std::sort(years.begin(), years.end());
  years.erase(std::unique(years.begin(), years.end()), years.end());
  timeSteps = std::move(years);
}

void TPatches::AddPatch(TPatch* patch) {
  std::unique_ptr<TPatch> owned(patch);
  // The name is read through `owned`, so the patch is freed if try_emplace throws.
  auto [slot, inserted] = patches.try_emplace(owned->GetName(), nullptr);
  if (!inserted && slot->second != patch)
    delete slot->second;
  slot->second = owned.release();
}

TPatch* TPatches::GetPatch(std::string name) const {
  auto found = patches.find(name);
  if (found == patches.end())
    throw "Patch does not exist";
  return found->second;
}

bool TPatches::PatchExists(std::string name) const {
  return patches.find(name) != patches.end();
}

std::vector<std::string> TPatches::GetNames() const {
  return KeysOf(patches);
}

std::vector<double> TPatches::GetPatchSizes(long year) const {
  std::vector<double> sizes;
  sizes.reserve(patches.size());
  for (const auto& entry : patches)
    sizes.push_back(entry.second->GetYear(year));
  return sizes;
}

std::vector<TPoint*> TPatches::GetCoordinates() const {
  // The new points stay in unique_ptrs until ReleasePoints, so a throw partway through frees those
  // made so far. The points that are returned belong to the caller.
  std::vector<std::unique_ptr<TPoint>> owned;
  owned.reserve(patches.size());
  for (const auto& entry : patches)
    owned.emplace_back(new TPoint(entry.second->GetX(), entry.second->GetY()));
  return ReleasePoints(owned);
}

}  // namespace tundrel
