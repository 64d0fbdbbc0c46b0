#include "table/SiteNames.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "table/SiteCoder.hpp"
#include "util/NaNLastOrder.hpp"

namespace tundrel {

namespace TTableLoader::detail {

namespace {

// Ids that reach no further than a sixteenth of the rows (or 1024) are their own codes, with
// a name for every number from 0 up: no hashing and no copy of the rows. Others would need
// too many unused names.
bool IdsAreCodes(WholeRange range, std::size_t rows) {
  long most = std::max<long>(1024, static_cast<long>(rows / 16));
  return range.least >= 0 && range.greatest <= most;
}

std::size_t WidthOf(int id) {
  return std::to_string(id).size();
}

// The id's digits, zeros between its sign and its digits up to `width` characters in all.
std::string IdName(int id, std::size_t width) {
  std::string digits = std::to_string(id);
  bool negative = id < 0;
  std::size_t padding = width > digits.size() ? width - digits.size() : 0;
  digits.insert(negative ? 1 : 0, padding, '0');
  return digits;
}

// A place as the bits of its coordinates, 0 and -0 made one.
struct Place {
  std::uint64_t x, y;

  Place(double x, double y)
      : x(std::bit_cast<std::uint64_t>(x + 0.0)), y(std::bit_cast<std::uint64_t>(y + 0.0)) {}
  double X() const { return std::bit_cast<double>(x); }
  double Y() const { return std::bit_cast<double>(y); }
  bool operator==(const Place&) const = default;
};

struct PlaceHash {
  std::uint64_t operator()(const Place& place) const {
    std::uint64_t mixed = place.x * 0x9E3779B97F4A7C15ULL ^ place.y;
    mixed ^= mixed >> 29;
    return mixed * 0xBF58476D1CE4E5B9ULL;
  }
};

}  // namespace

std::string NumberText(double value) {
  if (std::isnan(value))
    return "NaN";
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Four at a time in a vector type of GCC and Clang, which -O2 does not do by itself: a third
// of the time of a plain loop on a long column.
WholeRange RangeOf(std::span<const int> values) {
  using Four = int __attribute__((vector_size(4 * sizeof(int))));
  if (values.empty())
    return {};
  const int* value = values.data();
  std::size_t length = values.size();
  Four least = {value[0], value[0], value[0], value[0]}, greatest = least;
  std::size_t row = 0;
  for (; row + 4 <= length; row += 4) {
    Four next;
    std::memcpy(&next, value + row, sizeof next);
    // Lane masks, as GCC and Clang both take them: all ones where the comparison holds.
    Four below = next < least;
    Four above = next > greatest;
    least = (next & below) | (least & ~below);
    greatest = (next & above) | (greatest & ~above);
  }
  WholeRange range{std::min({least[0], least[1], least[2], least[3]}),
                   std::max({greatest[0], greatest[1], greatest[2], greatest[3]})};
  for (; row < length; ++row) {
    range.least = std::min(range.least, value[row]);
    range.greatest = std::max(range.greatest, value[row]);
  }
  return range;
}

SiteCodes CodeWholeNumberSites(std::span<const int> ids) {
  WholeRange range = RangeOf(ids);
  std::size_t width = std::max(WidthOf(range.least), WidthOf(range.greatest));
  SiteCodes sites;
  if (IdsAreCodes(range, ids.size())) {
    sites.names.reserve(static_cast<std::size_t>(range.greatest) + 1);
    for (int id = 0; id <= range.greatest; ++id)
      sites.names.push_back(IdName(id, width));
    return sites;
  }
  std::unordered_map<int, int> codeOf;
  sites.codes.reserve(ids.size());
  for (int id : ids) {
    auto [slot, added] = codeOf.try_emplace(id, static_cast<int>(sites.names.size()));
    if (added)
      sites.names.push_back(IdName(id, width));
    sites.codes.push_back(slot->second);
  }
  return sites;
}

SiteCodes CodeSitesByPlace(TableColumn x, TableColumn y, YGrows yGrows) {
  KeyCoder<Place, PlaceHash> coder;
  coder.Code(std::min(x.size(), y.size()), [&](std::size_t row) { return Place(x[row], y[row]); });
  const std::vector<Place>& places = coder.keys;
  bool northward = yGrows == YGrows::kNorthward;
  std::vector<std::size_t> byRank(places.size());
  std::iota(byRank.begin(), byRank.end(), std::size_t{0});
  std::stable_sort(byRank.begin(), byRank.end(), [&](std::size_t a, std::size_t b) {
    double northA = northward ? -places[a].Y() : places[a].Y();
    double northB = northward ? -places[b].Y() : places[b].Y();
    return PairAscendingNaNLast(northA, places[a].X(), northB, places[b].X());
  });
  std::size_t width = std::to_string(places.size()).size();
  SiteCodes sites;
  sites.names.resize(places.size());
  for (std::size_t rank = 0; rank < byRank.size(); ++rank) {
    const Place& place = places[byRank[rank]];
    sites.names[byRank[rank]] = IdName(static_cast<int>(rank + 1), width) + " (" +
                                NumberText(place.X()) + ", " + NumberText(place.Y()) + ")";
  }
  sites.codes = std::move(coder.codes);
  return sites;
}

}  // namespace TTableLoader::detail

}  // namespace tundrel
