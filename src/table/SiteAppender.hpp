#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tundrel {

namespace TTableLoader::detail {

// Appends (year, population) entries to the buffers of many sites, each from a given start
// with room enough. In a table by year each row goes to another site's memory, far from the
// last row's, and a plain store there first reads the cache line it changes, from main
// memory. So entries wait in a small stage per site until four of them, a line's worth, go
// out together in stores that bypass the cache and read nothing (plain stores where the
// processor or the buffer's alignment does not allow them).
class SiteAppender {
 public:
  using Entry = std::pair<long, double>;

  // `entries` is how many will be appended in all: with fewer than a few per site the
  // stages would take more memory than the buffers, and entries go straight to them.
  SiteAppender(std::vector<Entry*> starts, std::size_t entries)
      : ends(std::move(starts)),
        staged(entries >= kStagedWorthwhile * ends.size()),
        stages(staged ? ends.size() : 0),
        counts(staged ? ends.size() : 0, 0) {}

  void Append(std::size_t site, long year, double population) {
    if (!staged) {
      *ends[site]++ = {year, population};
      return;
    }
    Stage& stage = stages[site];
    unsigned count = counts[site];
    stage.entries[count] = {year, population};
    if (++count == kStaged) {
      ends[site] = Write(stage, ends[site]);
      count = 0;
    }
    counts[site] = static_cast<unsigned char>(count);
  }

  // Writes the entries still waiting, once, after the last Append: every entry appended is
  // then in its buffer.
  void Finish() {
    for (std::size_t site = 0; site < counts.size(); ++site) {
      ends[site] = std::copy(stages[site].entries, stages[site].entries + counts[site], ends[site]);
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
  }

 private:
  static constexpr unsigned kStaged = 4;
  static constexpr std::size_t kStagedWorthwhile = 4 * kStaged;
  struct alignas(64) Stage {
    Entry entries[kStaged];
  };

  // Writes a full stage; returns the new end.
  static Entry* Write(const Stage& stage, Entry* to) {
#if defined(__SSE2__)
    static_assert(sizeof(Entry) == sizeof(__m128i));
    if (reinterpret_cast<std::uintptr_t>(to) % alignof(__m128i) == 0) {
      for (unsigned i = 0; i < kStaged; ++i) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stage.entries + i));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), bytes);
      }
      return to + kStaged;
    }
#endif
    return std::copy(stage.entries, stage.entries + kStaged, to);
  }

  std::vector<Entry*> ends;
  bool staged;
  std::vector<Stage> stages;
  std::vector<unsigned char> counts;
};

}  // namespace TTableLoader::detail

}  // namespace tundrel
