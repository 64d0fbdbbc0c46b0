#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TundrelError.hpp>

#include "util/NaNLastOrder.hpp"

namespace tundrel {

namespace TCentroidTools {

// A window covers that many consecutive entries of a series, so one below 1 covers none.
// Shared by the command line, which refuses such a window before reading the file, and by
// the smoothing functions, which must not read outside their input.
void RequireWindow(long window) {
  if (window < 1)
    throw TundrelError("Smoothing window must be at least 1, not " + std::to_string(window));
}

namespace {

// The x and the y values of a series in year order, each smoothed by itself.
struct Coordinates {
  std::vector<long> years;
  std::vector<double> xs, ys;

  explicit Coordinates(TCentroids* series) {
    for (const auto& [year, point] : series->GetPointMap()) {
      years.push_back(year);
      xs.push_back(point->X());
      ys.push_back(point->Y());
    }
  }

  // A new series of the smoothed values, the first under the year at position `offset`.
  TCentroids* Smoothed(const std::vector<double>& smoothedXs, const std::vector<double>& smoothedYs,
                       std::size_t offset) const {
    std::unique_ptr<TCentroids> smoothed(new TCentroids(""));
    for (std::size_t i = 0; i < smoothedXs.size(); ++i)
      smoothed->SetCoords(years[offset + i], new TPoint(smoothedXs[i], smoothedYs[i]));
    return smoothed.release();
  }
};

// The position at which a window's value is written: its middle, the lower one of an
// even window.
std::size_t WindowOffset(long window) {
  return static_cast<std::size_t>((window - 1) / 2);
}

// windowValue(values, first) for every window start, in order.
template <typename WindowValue>
std::vector<double> SmoothByWindows(const std::vector<double>& values, long window,
                                    WindowValue windowValue) {
  RequireWindow(window);
  std::vector<double> smoothed;
  long count = static_cast<long>(values.size());
  for (long first = 0; first <= count - window; ++first)
    smoothed.push_back(windowValue(values, first));
  return smoothed;
}

// Even windows take the upper middle.
std::vector<double> MovingMedians(const std::vector<double>& values, long window) {
  std::vector<double> scratch;
  return SmoothByWindows(values, window, [&](const std::vector<double>& all, long first) {
    scratch.assign(all.begin() + first, all.begin() + first + window);
    std::stable_sort(scratch.begin(), scratch.end(), AscendingNaNLast);
    return scratch[window / 2];
  });
}

}  // namespace

std::vector<double> MovingAverageSmoothing(std::vector<double> values, long window) {
  return SmoothByWindows(values, window, [window](const std::vector<double>& all, long first) {
    double sum = 0;
    for (long i = first; i < first + window; ++i)
      sum += all[i];
    return sum / static_cast<double>(window);
  });
}

std::vector<double> ExponentialSmoothing(std::vector<double> values, double alpha) {
  std::vector<double> smoothed;
  if (values.empty())
    return smoothed;
  double level = values.front();
  smoothed.push_back(level);
  for (std::size_t i = 1; i < values.size(); ++i) {
    level = level + alpha * (values[i] - level);
    smoothed.push_back(level);
  }
  return smoothed;
}

TCentroids* MovingAverage(TCentroids* series, long window) {
  Coordinates input(series);
  return input.Smoothed(MovingAverageSmoothing(input.xs, window),
                        MovingAverageSmoothing(input.ys, window), WindowOffset(window));
}

// The median of x and the median of y are taken separately, so a window's point may
// combine the x of one year with the y of another.
TCentroids* MedianSmoothing(TCentroids* series, long window) {
  Coordinates input(series);
  return input.Smoothed(MovingMedians(input.xs, window), MovingMedians(input.ys, window),
                        WindowOffset(window));
}

TCentroids* ExponentialSmoothing(TCentroids* series, double alpha) {
  Coordinates input(series);
  return input.Smoothed(ExponentialSmoothing(input.xs, alpha),
                        ExponentialSmoothing(input.ys, alpha), 0);
}

}  // namespace TCentroidTools

}  // namespace tundrel
