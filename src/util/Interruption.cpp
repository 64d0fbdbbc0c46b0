#include <tundrel/util/Interruption.hpp>

namespace tundrel {

namespace {

// One process runs one analysis at a time on one thread, as the program and R do.
InterruptCheck installed = nullptr;

}  // namespace

InterruptCheck SetInterruptCheck(InterruptCheck check) {
  InterruptCheck previous = installed;
  installed = check;
  return previous;
}

void CheckForInterrupt() {
  if (installed != nullptr)
    installed();
}

}  // namespace tundrel
