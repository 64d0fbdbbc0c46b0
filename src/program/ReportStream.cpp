#include "program/ReportStream.hpp"

#include <cerrno>
#include <string>
#include <system_error>

#include <tundrel/model/TundrelError.hpp>

namespace tundrel {

void RequireWritten(const std::ostream& out) {
  if (out.good())
    return;
  // A stream that fails without a system call failing (a test's own buffer) has no errno.
  int reason = errno != 0 ? errno : EIO;
  throw TundrelError("Cannot write the report: " + std::generic_category().message(reason));
}

}  // namespace tundrel
