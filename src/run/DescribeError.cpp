/*
 * Turns a caught exception into the one-line message the program prints: thrown C strings and
 * TundrelErrors as they are, other standard exceptions after "Unexpected error: ".
 */
#include <tundrel/run/DescribeError.hpp>

#include <new>

#include <tundrel/model/TundrelError.hpp>

namespace tundrel {

std::string DescribeError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const char* message) {
    return message;
  } catch (const TundrelError& tundrelError) {
    return tundrelError.what();
  } catch (const std::bad_alloc&) {
    return "Out of memory";
  } catch (const std::exception& other) {
    return std::string("Unexpected error: ") + other.what();
  } catch (...) {
    return "Unexpected error";
  }
}

}  // namespace tundrel
