// The program itself, run in the R session: its report and message as text. This is the
// one piece of the package that uses the program's code rather than the library's run
// layer; it is there so that R users and the tests can hold the package against the
// program's own report.
#include <Rcpp.h>

#include <sstream>
#include <string>
#include <vector>

#include "guarded.h"
#include "program/TundrelRun.hpp"

// [[Rcpp::export(rng = false)]]
SEXP run_program(std::vector<std::string> arguments) {
  return tundrel_glue::Guarded(
      [&]() -> SEXP {
        std::vector<const char*> argv{"Tundrel"};
        for (const std::string& argument : arguments)
          argv.push_back(argument.c_str());
        std::ostringstream report, message;
        int status =
            tundrel::RunTundrel(static_cast<int>(argv.size()), argv.data(), report, message);
        return Rcpp::List::create(Rcpp::Named("status") = status,
                                  Rcpp::Named("report") = report.str(),
                                  Rcpp::Named("message") = message.str());
      },
      false);
}
