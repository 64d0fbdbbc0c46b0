#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include <tundrel/model/TPoint.hpp>

namespace tundrel {

// Lists that the model and the analysis hand out to their callers.

// The first member of every entry (the years of a series, the names of a collection), in
// the container's order.
template <typename Entries>
auto KeysOf(const Entries& entries) {
  std::vector<std::remove_const_t<typename Entries::value_type::first_type>> keys;
  keys.reserve(entries.size());
  for (const auto& entry : entries)
    keys.push_back(entry.first);
  return keys;
}

// Points made for a caller, handed over as raw pointers once all of them exist: a
// failure while making them leaves nothing behind.
inline std::vector<TPoint*> ReleasePoints(std::vector<std::unique_ptr<TPoint>>& owned) {
  std::vector<TPoint*> points;
  points.reserve(owned.size());
  for (auto& point : owned)
    points.push_back(point.release());
  return points;
}

}  // namespace tundrel
