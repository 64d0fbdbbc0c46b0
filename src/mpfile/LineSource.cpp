#include "mpfile/LineSource.hpp"

#include <algorithm>
#include <cstring>

namespace tundrel {

namespace TMPParser {

bool StreamLines::Next(std::string_view& line) {
  if (!std::getline(in, current))
    return false;
  if (!in.eof() && !current.empty() && current.back() == '\r')
    current.pop_back();
  line = current;
  return true;
}

bool BlockLines::NextAfterRefill(std::string_view& line, std::size_t from) {
  for (;;) {
    searched += end - from;
    searchedUpTo = end;
    if (atEnd) {
      if (begin == end)
        return false;
      line = std::string_view(buffer.get() + begin, end - begin);
      begin = end;
      return true;
    }
    Refill();
    from = std::max(begin, searchedUpTo);
    if (const char* feed = FindFeed(from)) {
      TakeLine(feed, from, line);
      return true;
    }
  }
}

// Keeps the unfinished line at the front and reads behind it. When that line fills more
// than half of the buffer, the buffer doubles: every read then fills at least half of it,
// and the bytes copied stay below the bytes read.
void BlockLines::Refill() {
  static constexpr std::size_t kFirstCapacity = 1 << 20;
  std::size_t carried = end - begin;
  if (capacity == 0 || carried > capacity / 2) {
    std::size_t grown = std::max(kFirstCapacity, 2 * capacity);
    std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(grown);
    if (carried > 0)
      std::memcpy(larger.get(), buffer.get() + begin, carried);
    buffer = std::move(larger);
    capacity = grown;
    moved += carried;
  } else if (begin > 0) {
    std::memmove(buffer.get(), buffer.get() + begin, carried);
    moved += carried;
  }
  searchedUpTo -= begin;
  begin = 0;
  end = carried;
  in.read(buffer.get() + end, static_cast<std::streamsize>(capacity - end));
  end += static_cast<std::size_t>(in.gcount());
  atEnd = !in;
}

}  // namespace TMPParser

}  // namespace tundrel
