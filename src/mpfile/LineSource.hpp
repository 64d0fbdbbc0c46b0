#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace tundrel {

namespace TMPParser {

// The lines of an MP file, one at a time. A line ends at a line feed; a carriage return
// right before the line feed belongs to the line end. A last line without a line feed is
// a line like any other, carriage return included.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line, as a view that stays valid until the next call; false at the end.
  virtual bool Next(std::string_view& line) = 0;
};

// Reads the stream line by line, and nothing after the last line it hands out, so the
// caller's stream is left where the reader stopped.
class StreamLines : public LineSource {
 public:
  explicit StreamLines(std::istream& in) : in(in) {}
  bool Next(std::string_view& line) override;

 private:
  std::istream& in;
  std::string current;
};

// Reads the stream in large blocks and hands out lines as views into them, without a
// copy. It may read past the last line it hands out, so it serves only streams that
// nothing reads afterwards (the reader's own file). A line longer than the buffer doubles
// it, so a line of any length costs time and memory linear in its length.
class BlockLines final : public LineSource {
 public:
  explicit BlockLines(std::istream& in) : in(in) {}
  // Inline, for a reader that calls it on a BlockLines once per line.
  bool Next(std::string_view& line) override {
    // Resume the search where the last one stopped: a long line is searched once.
    std::size_t from = std::max(begin, searchedUpTo);
    const char* feed = FindFeed(from);
    if (feed == nullptr)
      return NextAfterRefill(line, from);
    TakeLine(feed, from, line);
    return true;
  }

  // Bytes copied inside memory and bytes searched for a line feed so far: the work that
  // a long line could make grow faster than the input.
  std::size_t BytesMoved() const { return moved; }
  std::size_t BytesSearched() const { return searched; }

 private:
  const char* FindFeed(std::size_t from) const {
    return from < end ? static_cast<const char*>(std::memchr(buffer.get() + from, '\n', end - from))
                      : nullptr;
  }
  // Hands out the line from `begin` to the line feed, found by a search from `from`.
  void TakeLine(const char* feed, std::size_t from, std::string_view& line) {
    const char* start = buffer.get() + begin;
    searched += feed + 1 - (buffer.get() + from);
    std::size_t length = feed - start;
    begin += length + 1;
    searchedUpTo = begin;
    if (length > 0 && start[length - 1] == '\r')
      --length;
    line = std::string_view(start, length);
  }
  // Next when no line feed lies between `from` and the end of the buffer.
  bool NextAfterRefill(std::string_view& line, std::size_t from);
  void Refill();

  std::istream& in;
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  std::size_t begin = 0;  // the unread part of the buffer
  std::size_t end = 0;
  std::size_t searchedUpTo = 0;  // no line feed lies between begin and here
  bool atEnd = false;
  std::size_t moved = 0;
  std::size_t searched = 0;
};

}  // namespace TMPParser

}  // namespace tundrel
