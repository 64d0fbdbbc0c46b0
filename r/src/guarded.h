// Runs a piece of glue so that no C++ exception leaves it: a library error comes back to
// R as list(error = message), in the program's words, and the R side raises it as a
// condition of class tundrel_error. R's own unwinding passes through.
#pragma once

#include <Rcpp.h>

#include <exception>
#include <string>

#include <tundrel/run/DescribeError.hpp>

namespace tundrel_glue {

template <typename Work>
SEXP Guarded(Work work) {
  std::string message;
  try {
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
