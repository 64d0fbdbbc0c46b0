#include "mpfile/LineSource.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tundrel {

namespace {

template <typename Source>
std::vector<std::string> AllLines(const std::string& text) {
  std::istringstream in(text);
  Source source(in);
  std::vector<std::string> lines;
  std::string_view line;
  while (source.Next(line))
    lines.emplace_back(line);
  return lines;
}

TEST(LineSource, LineEndsAreTheSameForBothSources) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      // Only the carriage return right before the line feed belongs to the line end.
      {"a\r\r\n\rb\n", {"a\r", "\rb"}},
      {"a\r", {"a\r"}},
      {"\r", {"\r"}},
      {"x\0y\n\n\n"s, {"x\0y"s, "", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AllLines<TMPParser::StreamLines>(c.text), c.lines) << c.text;
    EXPECT_EQ(AllLines<TMPParser::BlockLines>(c.text), c.lines) << c.text;
  }
}

// Short lines around lines longer than the block size and than several times it, some
// ending just past a power of two, so lines straddle every kind of refill.
TEST(LineSource, LongLinesSurviveRefillsAndGrowth) {
  std::vector<std::string> lines;
  for (std::size_t length :
       {std::size_t{10}, std::size_t{(1u << 20) + 1}, std::size_t{3}, std::size_t{(5u << 20) + 7},
        std::size_t{0}, std::size_t{(1u << 21)}}) {
    lines.push_back(std::string(length, static_cast<char>('a' + lines.size())));
  }
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i)
    text += lines[i] + (i % 2 ? "\r\n" : "\n");
  EXPECT_EQ(AllLines<TMPParser::BlockLines>(text), lines);
  EXPECT_EQ(AllLines<TMPParser::StreamLines>(text), lines);
}

struct LineCost {
  std::size_t moved;
  std::size_t searched;
};

LineCost CostOfOneLine(std::size_t length) {
  std::istringstream in(std::string(length, 'x') + "\nshort line\n");
  TMPParser::BlockLines source(in);
  std::string_view line;
  while (source.Next(line)) {
  }
  return {source.BytesMoved(), source.BytesSearched()};
}

// A line that outgrows the buffer is searched once and copied less than twice in all,
// whatever its length: work linear in the line, not in its square.
TEST(LineSource, ALongLineCostsLinearWork) {
  for (std::size_t length : {(3u << 20) + 5, (24u << 20) + 5}) {
    LineCost cost = CostOfOneLine(length);
    std::size_t input = length + 12;
    std::cout << "line of " << length << " bytes: " << cost.moved << " bytes copied, "
              << cost.searched << " searched\n";
    EXPECT_EQ(cost.searched, input);
    EXPECT_LT(cost.moved, 2 * input);
  }
}

}  // namespace

}  // namespace tundrel
