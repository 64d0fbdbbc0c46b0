#pragma once

#include <ostream>

namespace tundrel {

// A report that could not be written is lost, so the run must fail rather than end with
// status 0. Throws a TundrelError "Cannot write the report: REASON" when `out` has failed,
// REASON being the system's reason for the failed call (errno, which the writer clears
// before each line).
void RequireWritten(const std::ostream& out);

}  // namespace tundrel
