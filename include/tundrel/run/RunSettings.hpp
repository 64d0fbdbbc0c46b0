#pragma once

#include <string>

namespace tundrel {

enum class Smoothing { kNone, kMovingAverage, kExponential, kMovingMedian };

// The settings of one edge run: those of the command line, whose words the program reads
// by position; other front ends fill them in their own way.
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
  // The report of an MP file lists its years from at most 99999999 up to at least 0, as it
  // always has: a file whose years are all negative gets rows up to year 0. The command
  // line sets it; other runs cover the years held.
  bool mpYearBounds = false;
};

// The smoothing named "sma", "exp" or "smm"; throws "Unknown moving average" for any other
// name.
Smoothing ReadSmoothingType(const std::string& type);

}  // namespace tundrel
