#pragma once

#include <string>

#include "model/TundrelError.hpp"

// A smoothing window covers that many consecutive entries of a series, so one below 1
// covers none. Shared by the command line, which refuses such a window before reading
// the file, and by the smoothing functions, which must not read outside their input.
inline void RequireSmoothingWindow(long window) {
  if (window < 1)
    throw TundrelError("Smoothing window must be at least 1, not " + std::to_string(window));
}
