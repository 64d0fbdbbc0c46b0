/*
 * Checks a field by walking one position forward through sign, digits, point, digits and exponent
 * within the trimmed bounds, so each character is looked at once.
 */
#include "mpfile/DecimalReader.hpp"

namespace tundrel {

namespace TMPParser {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool IsWholeDecimalNumber(std::string_view field) {
  std::size_t pos = 0;
  std::size_t end = field.size();
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  // Only spaces and tabs are trimmed, at both ends.
  while (pos < end && isBlank(field[pos]))
    ++pos;
  while (end > pos && isBlank(field[end - 1]))
    --end;
  auto digitsFrom = [&](std::size_t at) {
    std::size_t count = 0;
    while (at + count < end && IsDigit(field[at + count]))
      ++count;
    return count;
  };
  if (pos < end && (field[pos] == '+' || field[pos] == '-'))
    ++pos;
  std::size_t intDigits = digitsFrom(pos);
  pos += intDigits;
  std::size_t fracDigits = 0;
  if (pos < end && field[pos] == '.') {
    ++pos;
    fracDigits = digitsFrom(pos);
    pos += fracDigits;
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, while "." and
  // "-" fail.
  if (intDigits == 0 && fracDigits == 0)
    return false;
  if (pos < end && (field[pos] == 'e' || field[pos] == 'E')) {
    ++pos;
    if (pos < end && (field[pos] == '+' || field[pos] == '-'))
      ++pos;
    std::size_t expDigits = digitsFrom(pos);
    // An exponent marker needs digits after it: "1e" fails, and "1e+3" passes.
    if (expDigits == 0)
      return false;
    pos += expDigits;
  }
  // Any text left over fails, as in "12a".
  return pos == end;
}

}  // namespace TMPParser

}  // namespace tundrel
