/*
 * Turns the command-line words into RunSettings. A missing window is reported as UsageRequested.
 */
#include "program/CommandLine.hpp"

#include <cstdint>
#include <cstdlib>

#include <tundrel/analysis/TCentroidTools.hpp>

namespace tundrel {

namespace {

// atol conventions, saturated to the signed 32-bit range that years and counts use.
long ReadIntegerArgument(const char* text) {
  // strtol saturates to the long range, and this clamps further: "3000000000" gives 2147483647.
  long value = std::strtol(text, nullptr, 10);
  if (value < INT32_MIN)
    return INT32_MIN;
  if (value > INT32_MAX)
    return INT32_MAX;
  return value;
}

double ReadFloatArgument(const char* text) {
  return std::strtod(text, nullptr);
}

}  // namespace

RunSettings ReadSettings(int count, const char* const arguments[]) {
  RunSettings settings;
  // mpYearBounds is set on every call.
  settings.mpYearBounds = true;
  // Words 1 to 5 are read unconditionally, so count must be at least 5.
  settings.fileName = arguments[1];
  settings.startYear = ReadIntegerArgument(arguments[2]);
  // Only the first character of the axis word is kept.
  settings.axis = arguments[3][0];
  settings.threshold = ReadFloatArgument(arguments[4]);
  settings.delimiter = arguments[5];
  // Word i is read only when count is at least i.
  if (count >= 6)
    settings.burnIn = ReadIntegerArgument(arguments[6]);
  if (count >= 7)
    settings.patchSizeThreshold = ReadIntegerArgument(arguments[7]);
  if (count >= 8) {
    settings.smoothing = ReadSmoothingType(arguments[8]);
    // A count of exactly 8 names a smoothing type but no window.
    if (count == 8)
      throw UsageRequested();
    settings.window = ReadIntegerArgument(arguments[9]);
    // The window is checked as soon as it is read.
    TCentroidTools::RequireWindow(settings.window);
  }
  return settings;
}

}  // namespace tundrel
