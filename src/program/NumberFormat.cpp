/*
 * Formats doubles with 6 significant digits in general form, spelling out NaN and the infinities.
 * Integers are formatted in full.
 */
#include "program/NumberFormat.hpp"

#include <charconv>
#include <cmath>

namespace tundrel {

std::string FormatNumber(double value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  char buffer[32];
  // General form at precision 6 behaves like %g: 1234567 gives "1.23457e+06", and 0.5 gives "0.5".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

std::string FormatInteger(long value) {
  return std::to_string(value);
}

}  // namespace tundrel
