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
};

// The smoothing named "sma", "exp" or "smm"; throws "Unknown moving average" for any other
// name.
Smoothing ReadSmoothingType(const std::string& type);

}  // namespace tundrel
