#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <tundrel/model/TundrelError.hpp>

namespace tundrel {

namespace TTableLoader::detail {

// Codes the sites of a table's rows by first appearance, from 0: a site is whatever key its
// row gives (its name, or its place when the table has no ids). Tables usually repeat a
// pattern (a site's rows together, or the same sequence of sites every year), so while the
// site that followed the previous row's site last time keeps being the next one, it is
// tried first; otherwise the key is hashed into an open-addressing table whose slots stay
// small enough for the cache, away from the rows. `Hash` gives 64 bits.
template <typename Key, typename Hash>
class KeyCoder {
 public:
  // `keyOf(row)` is the key of each row from 0 to rows - 1.
  template <typename KeyOfRow>
  void Code(std::size_t rows, KeyOfRow keyOf) {
    codes.reserve(rows);
    int previous = -1;
    bool patterned = false;
    for (std::size_t row = 0; row < rows; ++row) {
      decltype(auto) key = keyOf(row);
      int guess = previous >= 0 ? successors[static_cast<std::size_t>(previous)] : -1;
      int code = patterned && guess >= 0 && keys[static_cast<std::size_t>(guess)] == key
                     ? guess
                     : Find(key);
      if (previous >= 0)
        successors[static_cast<std::size_t>(previous)] = code;
      patterned = guess == code;
      codes.push_back(code);
      previous = code;
    }
  }

  std::vector<Key> keys;   // by code
  std::vector<int> codes;  // by row

 private:
  struct Slot {
    std::uint32_t tag;  // high bits of the hash; the low ones chose the slot
    int code;           // -1 while the slot is free
  };

  int Find(const Key& key) {
    std::uint64_t hash = Hash{}(key);
    auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots[at];
      if (slot.code < 0)
        return Add(key, hash);
      if (slot.tag == tag && keys[static_cast<std::size_t>(slot.code)] == key)
        return slot.code;
    }
  }

  int Add(const Key& key, std::uint64_t hash) {
    // Codes are ints, as R's are.
    if (keys.size() == static_cast<std::size_t>(std::numeric_limits<int>::max())) {
      throw TundrelError("Table has more than " + std::to_string(keys.size()) + " sites");
    }
    auto code = static_cast<int>(keys.size());
    keys.push_back(key);
    hashes.push_back(hash);
    successors.push_back(-1);
    if (2 * keys.size() > slots.size())
      Grow();
    else
      Place(code);
    return code;
  }

  // Keeps the table at most half full, so that probes stay short.
  void Grow() {
    slots.assign(2 * slots.size(), Slot{0, -1});
    mask = slots.size() - 1;
    for (std::size_t code = 0; code < keys.size(); ++code)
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

struct NameHash {
  std::uint64_t operator()(const std::string& name) const { return std::hash<std::string>{}(name); }
};

// Sites named by text: the name of a site is its text as given.
using SiteCoder = KeyCoder<std::string, NameHash>;

}  // namespace TTableLoader::detail

}  // namespace tundrel
