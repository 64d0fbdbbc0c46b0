// Runs a piece of glue so that no C++ exception leaves it: a library error comes back to
// R as list(error = message), in the program's words, and the R side raises it as a
// condition of class tundrel_error. R's own unwinding passes through, and so does the
// user's interrupt, which the library checks for while the work runs.
#pragma once

#include <Rcpp.h>

#include <chrono>
#include <exception>
#include <string>

#include <tundrel/run/DescribeError.hpp>
#include <tundrel/util/Interruption.hpp>

namespace tundrel_glue {

inline void CheckUserInterrupt(void*) {
  R_CheckUserInterrupt();
}

// Asks R whether the user pressed Ctrl-C, at most every 20 ms. R_CheckUserInterrupt would
// jump over the library's destructors; inside R_ToplevelExec it only reports the interrupt,
// and the exception thrown here unwinds the library, after which Rcpp raises the interrupt
// in R again.
inline void CheckRInterrupt() {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point asked;
  Clock::time_point now = Clock::now();
  if (now - asked < std::chrono::milliseconds(20))
    return;
  asked = now;
  if (!R_ToplevelExec(CheckUserInterrupt, nullptr))
    throw Rcpp::internal::InterruptedException();
}

// Keeps the R check installed while a piece of glue runs, and only then.
class InterruptibleScope {
 public:
  InterruptibleScope() : previous(tundrel::SetInterruptCheck(CheckRInterrupt)) {}
  ~InterruptibleScope() { tundrel::SetInterruptCheck(previous); }
  InterruptibleScope(const InterruptibleScope&) = delete;
  InterruptibleScope& operator=(const InterruptibleScope&) = delete;

 private:
  tundrel::InterruptCheck previous;
};

// `interruptible` is false for work that catches every exception itself (the program's run,
// whose error handler would report the interrupt as an error of its own).
template <typename Work>
SEXP Guarded(Work work, bool interruptible = true) {
  std::string message;
  try {
    if (!interruptible)
      return work();
    InterruptibleScope scope;
    return work();
  } catch (Rcpp::LongjumpException&) {
    throw;  // an R error raised inside R's API: R unwinds it itself
  } catch (Rcpp::internal::InterruptedException&) {
    throw;
  } catch (...) {
    message = tundrel::DescribeError(std::current_exception());
  }
  return Rcpp::List::create(Rcpp::Named("error") = message);
}

}  // namespace tundrel_glue
