#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <tundrel/model/TundrelError.hpp>

namespace tundrel {

namespace TTableLoader::detail {

// Codes sites by first appearance. Tables usually repeat a pattern (a site's rows together,
// or the same sequence of sites every year), so while the site that followed the previous
// row's site last time keeps being the next one, it is tried first; otherwise the site is
// hashed into an open-addressing table whose slots and names are small enough to stay in
// cache, away from the rows.
class SiteCoder {
 public:
  void Code(std::span<const std::string> sites) {
    codes.reserve(sites.size());
    int previous = -1;
    bool patterned = false;
    for (const std::string& site : sites) {
      int guess = previous >= 0 ? successors[static_cast<std::size_t>(previous)] : -1;
      int code = patterned && guess >= 0 && names[static_cast<std::size_t>(guess)] == site
                     ? guess
                     : Find(site);
      if (previous >= 0)
        successors[static_cast<std::size_t>(previous)] = code;
      patterned = guess == code;
      codes.push_back(code);
      previous = code;
    }
  }

  std::vector<std::string> names;
  std::vector<int> codes;

 private:
  struct Slot {
    std::uint32_t tag;  // high bits of the hash; the low ones chose the slot
    int code;           // -1 while the slot is free
  };

  int Find(const std::string& site) {
    std::uint64_t hash = std::hash<std::string>{}(site);
    auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots[at];
      if (slot.code < 0)
        return Add(site, hash);
      if (slot.tag == tag && names[static_cast<std::size_t>(slot.code)] == site)
        return slot.code;
    }
  }

  int Add(const std::string& site, std::uint64_t hash) {
    // Codes are ints, as R's are.
    if (names.size() == static_cast<std::size_t>(std::numeric_limits<int>::max())) {
      throw TundrelError("Table has more than " + std::to_string(names.size()) + " sites");
    }
    auto code = static_cast<int>(names.size());
    names.push_back(site);
    hashes.push_back(hash);
    successors.push_back(-1);
    if (2 * names.size() > slots.size())
      Grow();
    else
      Place(code);
    return code;
  }

  // Keeps the table at most half full, so that probes stay short.
  void Grow() {
    slots.assign(2 * slots.size(), Slot{0, -1});
    mask = slots.size() - 1;
    for (std::size_t code = 0; code < names.size(); ++code)
      Place(static_cast<int>(code));
  }

  void Place(int code) {
    std::uint64_t hash = hashes[static_cast<std::size_t>(code)];
    std::size_t at = hash & mask;
    while (slots[at].code >= 0)
      at = (at + 1) & mask;
    slots[at] = {static_cast<std::uint32_t>(hash >> 32), code};
  }

  std::vector<Slot> slots = std::vector<Slot>(64, Slot{0, -1});
  std::size_t mask = 63;
  std::vector<std::uint64_t> hashes;  // by code, for growing the table
  std::vector<int> successors;
};

}  // namespace TTableLoader::detail

}  // namespace tundrel
