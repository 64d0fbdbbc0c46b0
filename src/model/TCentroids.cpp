/*
 * Keeps one owned point per year. GetCoords hands back a new copy that the caller must delete, and
 * SetCoords takes ownership of the point it is given and deletes any point it replaces; the
 * destructor deletes every stored point.
 */
#include <tundrel/model/TCentroids.hpp>

#include <memory>

#include "util/Listing.hpp"

namespace tundrel {

TCentroids::TCentroids(std::string name) : name(std::move(name)) {}

TCentroids::~TCentroids() {
  for (auto& entry : points)
    delete entry.second;
}

bool TCentroids::YearExists(long year) const {
  return points.find(year) != points.end();
}

std::vector<long> TCentroids::GetYearList() const {
  return KeysOf(points);
}

TPoint* TCentroids::GetCoords(long year) const {
  auto found = points.find(year);
  // A missing year throws a C string literal, not a TundrelError, so only a catch of const char*
  // or a catch-all sees it.
  if (found == points.end())
    throw "Year does not exist.";
  return found->second->Clone();
}

void TCentroids::SetCoords(long year, TPoint* point) {
  // The point is held here before try_emplace, so it is freed if inserting the key throws.
  std::unique_ptr<TPoint> owned(point);
  auto [slot, inserted] = points.try_emplace(year, nullptr);
  // Passing the pointer already stored for that year leaves it in place rather than deleting it.
  if (!inserted && slot->second != point)
    delete slot->second;
  slot->second = owned.release();
}

}  // namespace tundrel
