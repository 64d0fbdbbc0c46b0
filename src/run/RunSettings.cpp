/*
 * Maps the names sma, exp and smm to their smoothing kinds; any other text, such as "SMA", throws
 * a C string that DescribeError prints unchanged.
 */
#include <tundrel/run/RunSettings.hpp>

namespace tundrel {

Smoothing ReadSmoothingType(const std::string& type) {
  if (type == "sma")
    return Smoothing::kMovingAverage;
  if (type == "exp")
    return Smoothing::kExponential;
  if (type == "smm")
    return Smoothing::kMovingMedian;
  throw "Unknown moving average";
}

}  // namespace tundrel
