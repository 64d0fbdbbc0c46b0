/*
 * Checks that TMPParser::ReadDecimal gives the very same double as strtod applied to the word's C
 * string. It is checked on a fixed list of hard words and on 20000 random ones. The 64-bit
 * patterns are compared, not the values, so -0 must stay distinct from 0 and a NaN must match the
 * reference NaN bit for bit.
 */
#include "mpfile/DecimalReader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace tundrel {

namespace {

// The reference: atof of the word as a C string.
std::uint64_t AtofBits(const std::string& word) {
  // c_str ends the text at the first NUL, so the reference ignores everything after an embedded
  // NUL byte.
  return std::bit_cast<std::uint64_t>(std::strtod(word.c_str(), nullptr));
}

// Same bit cast as the reference, so the two sides compare as plain integers.
std::uint64_t ReadBits(const std::string& word) {
  return std::bit_cast<std::uint64_t>(TMPParser::ReadDecimal(word));
}

// Number-like words: mostly plain decimals of every length, with now and then a sign,
// an exponent, a hexadecimal prefix, a NUL byte, blanks or trailing text.
std::string RandomWord(std::mt19937_64& random) {
  // chance(p) is true for about p draws in every 100.
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += static_cast<char>('0' + random() % 10);
    return text;
  };
  // These are words that strtod handles specially or rejects: infinities, a NaN with a payload,
  // hexadecimal forms, overflow and underflow, leading whitespace, and words that are only a sign,
  // a dot, an exponent or nothing at all.
  static const char* const kOddities[] = {
      "inf", "-Infinity", "nan", "NAN(12)", "0x1p3", "0X1A", "-0x.8", "1e999", "1e-400",
      " 7",  "\t-3",      "e5",  ".",       "-",     "+",    "+-1",   "--1",   ""};
  if (chance(10))
    return kOddities[random() % std::size(kOddities)];
  std::string word;
  if (chance(30))
    word += chance(70) ? '-' : '+';
  // One word in ten may have up to 29 digits, more than a 64-bit integer can hold, which exercises
  // rounding of long mantissas.
  int length = static_cast<int>(random() % (chance(10) ? 30 : 8));
  word += digits(length);
  if (chance(50))
    word += '.' + digits(static_cast<int>(random() % (chance(10) ? 25 : 6)));
  if (chance(10))
    word += (chance(50) ? "e" : "E") + std::string(chance(30) ? "-" : "") +
            digits(static_cast<int>(random() % 4));
  // The NUL may land anywhere, including before the first character or after the last.
  if (chance(5))
    word.insert(random() % (word.size() + 1), 1, '\0');
  if (chance(5))
    word += chance(50) ? "x" : "\r";
  return word;
}

}  // namespace

// The list includes 2^53 and 2^53+1, where a digit past double precision must round correctly. It
// also has the largest double, the smallest normal value, a value near the smallest subnormal, and
// numbers with more digits than fit in 64 bits.
TEST(ReadDecimal, SameBitsAsAtofOnChosenWords) {
  const char* const words[] = {"0",
                               "-0",
                               "+0",
                               "0.0",
                               "-0.0",
                               "802",
                               "1.",
                               ".5",
                               "-.5",
                               "+.5",
                               "0.1",
                               "0.3",
                               "1e3",
                               "1E-3",
                               "1e999",
                               "-1e999",
                               "1e-400",
                               "0x10",
                               "0x1p3",
                               "inf",
                               "-inf",
                               "nan",
                               "+nan",
                               "Infinity",
                               " 12",
                               "\t12",
                               "12abc",
                               "1.5.5",
                               "1,5",
                               "9007199254740992",
                               "9007199254740993",
                               "9999999999999999999",
                               "12345678901234567890",
                               "0.1234567890123456789",
                               "123456789012345678901234567890",
                               "1.7976931348623157e308",
                               "4.9e-324",
                               "2.2250738585072014e-308"};
  for (const char* word : words)
    EXPECT_EQ(ReadBits(word), AtofBits(word)) << '"' << word << '"';
  // A NUL byte ends the number as it ends a C string.
  std::string withNul(
      "12\0"
      "5",
      4);
  // The four bytes are '1', '2', NUL, '5'. Both readers stop at the NUL and give 12.
  EXPECT_EQ(ReadBits(withNul), AtofBits(withNul));
  EXPECT_EQ(TMPParser::ReadDecimal(withNul), 12.0);
}

TEST(ReadDecimal, SameBitsAsAtofOnRandomWords) {
  // A fixed seed makes the random words the same on every run, so a failure can be repeated.
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 20000; ++i) {
    std::string word = RandomWord(random);
    // ASSERT stops at the first mismatch instead of flooding the output. The word is printed in
    // quotes so blanks at its ends show.
    ASSERT_EQ(ReadBits(word), AtofBits(word)) << '"' << word << '"';
  }
}

}  // namespace tundrel
