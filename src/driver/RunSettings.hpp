#pragma once

#include <string>

enum class Smoothing { kNone, kMovingAverage, kExponential, kMovingMedian };

// The settings of one run, read by position from the command line.
struct RunSettings {
  std::string fileName;
  long startYear = 0;
  char axis = '\0';
  double threshold = 0.0;
  std::string delimiter;
  long burnIn = 0;
  long patchSizeThreshold = 0;
  Smoothing smoothing = Smoothing::kNone;
  long window = 0;
};

// The command line is too short for the settings it names.
struct UsageRequested {};

// The smoothing named "sma", "exp" or "smm"; throws "Unknown moving average" for any other
// name.
Smoothing ReadSmoothingType(const std::string& type);

// Reads the settings from `count` words after the program name (at least five):
// integers and the threshold with atol and atof conventions, integers saturated to the
// signed 32-bit range. Throws "Unknown moving average" for a smoothing type other than
// "sma", "exp" or "smm", UsageRequested when it lacks its window, and a TundrelError for
// a window below 1.
RunSettings ReadSettings(int count, const char* const arguments[]);
