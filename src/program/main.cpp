/*
 * Runs RunTundrel on the standard output and error streams and returns its exit status.
 */
#include <iostream>

#include "program/TundrelRun.hpp"

int main(int argc, char* argv[]) {
  return tundrel::RunTundrel(argc, argv, std::cout, std::cerr);
}
