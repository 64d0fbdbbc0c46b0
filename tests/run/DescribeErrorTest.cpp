/*
 * Checks that DescribeError turns a captured exception of any kind into one line. A thrown C
 * string or TundrelError gives its own text, bad_alloc gives a fixed line, another std::exception
 * gives its what() after a prefix, and anything else gives the prefix alone.
 */
#include <tundrel/run/DescribeError.hpp>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include <tundrel/model/TundrelError.hpp>

namespace tundrel {

TEST(DescribeError, EveryKindOfErrorGivesOneLine) {
  struct Case {
    std::exception_ptr error;
    std::string message;
  } cases[] = {
      {std::make_exception_ptr("Year does not exist"), "Year does not exist"},
      {std::make_exception_ptr(TundrelError("Cannot open file: a.mp")), "Cannot open file: a.mp"},
      {std::make_exception_ptr(std::bad_alloc()), "Out of memory"},
      {std::make_exception_ptr(std::out_of_range("vector")), "Unexpected error: vector"},
      {std::make_exception_ptr(42), "Unexpected error"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DescribeError(c.error), c.message);
}

}  // namespace tundrel
