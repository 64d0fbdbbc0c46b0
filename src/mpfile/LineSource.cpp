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

bool BlockLines::Next(std::string_view& line) {
  for (;;) {
    // Resume the search where the last one stopped: a long line is searched once.
    std::size_t from = std::max(begin, searchedUpTo);
    const void* feed = from < end ? std::memchr(buffer.get() + from, '\n', end - from) : nullptr;
    const char* start = buffer.get() + begin;
    if (feed != nullptr) {
      searched += static_cast<const char*>(feed) + 1 - (buffer.get() + from);
      std::size_t length = static_cast<const char*>(feed) - start;
      begin += length + 1;
      searchedUpTo = begin;
      if (length > 0 && start[length - 1] == '\r')
        --length;
      line = std::string_view(start, length);
      return true;
    }
    searched += end - from;
    searchedUpTo = end;
    if (atEnd) {
      if (begin == end)
        return false;
      line = std::string_view(start, end - begin);
      begin = end;
      return true;
    }
    Refill();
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
