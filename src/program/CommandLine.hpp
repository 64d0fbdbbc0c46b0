#pragma once

#include <tundrel/run/RunSettings.hpp>

namespace tundrel {

// The command line is too short for the settings it names.
struct UsageRequested {};

// Reads the settings from `count` words after the program name (at least five):
// integers and the threshold with atol and atof conventions, integers saturated to the
// signed 32-bit range. Throws "Unknown moving average" for a smoothing type other than
// "sma", "exp" or "smm", UsageRequested when it lacks its window, and a TundrelError for
// a window below 1.
RunSettings ReadSettings(int count, const char* const arguments[]);

}  // namespace tundrel
