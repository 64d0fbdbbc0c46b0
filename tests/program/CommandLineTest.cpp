#include "program/CommandLine.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/ErrorMessage.hpp"

namespace tundrel {

namespace {

// The smoothing types in the order of their enumerators.
const char* const kSmoothingNames[] = {"none", "sma", "exp", "smm"};

// The settings read from the words after the program name, one field each in argument
// order, or what stopped the reading.
std::string Read(std::vector<const char*> words) {
  words.insert(words.begin(), "Tundrel");
  std::string read;
  std::string error = ErrorMessage([&] {
    try {
      RunSettings settings = ReadSettings(static_cast<int>(words.size()) - 1, words.data());
      std::ostringstream text;
      text << settings.fileName << '|' << settings.startYear << '|'
           << (settings.axis ? settings.axis : '0') << '|' << settings.threshold << '|'
           << settings.delimiter << '|' << settings.burnIn << '|' << settings.patchSizeThreshold
           << '|' << kSmoothingNames[static_cast<int>(settings.smoothing)] << '|'
           << settings.window;
      read = text.str();
    } catch (const UsageRequested&) {
      read = "usage";
    }
  });
  return error == kNoError ? read : "error: " + error;
}

}  // namespace

TEST(ReadSettings, ArgumentsByPosition) {
  struct Case {
    std::vector<const char*> words;
    const char* read;
  } cases[] = {
      // Five words: the optional settings keep their defaults.
      {{"f.mp", "2000", "Y", "0.1", ","}, "f.mp|2000|Y|0.1|,|0|0|none|0"},
      // Only the first character of the axis is kept; only 'X' will select X.
      {{"f.mp", "2000", "Xylophone", "0.1", ","}, "f.mp|2000|X|0.1|,|0|0|none|0"},
      {{"f.mp", "2000", "x", "0.1", ","}, "f.mp|2000|x|0.1|,|0|0|none|0"},
      {{"f.mp", "2000", "X", "0.1", ","}, "f.mp|2000|X|0.1|,|0|0|none|0"},
      {{"f.mp", "2000", "", "0.1", ","}, "f.mp|2000|0|0.1|,|0|0|none|0"},
      // Numbers: longest numeric prefix, leading blanks and a plus sign allowed, 0 for none.
      {{"f.mp", "1990xy", "Y", "abc", " | "}, "f.mp|1990|Y|0| | |0|0|none|0"},
      {{"f.mp", "abc", "Y", "0,5", ","}, "f.mp|0|Y|0|,|0|0|none|0"},
      {{"f.mp", " 12", "Y", " 2.5e-1x", ",", "+7", "-3"}, "f.mp|12|Y|0.25|,|7|-3|none|0"},
      // Integers beyond the signed 32-bit range saturate.
      {{"f.mp", "99999999999", "Y", "0.1", ",", "-99999999999", "2147483648"},
       "f.mp|2147483647|Y|0.1|,|-2147483648|2147483647|none|0"},
      // Smoothing types, exact and case-sensitive; the window is read and checked.
      {{"f.mp", "0", "Y", "0.1", ",", "0", "0", "sma", "3"}, "f.mp|0|Y|0.1|,|0|0|sma|3"},
      {{"f.mp", "0", "Y", "0.1", ",", "0", "0", "exp", "1", "prediction"},
       "f.mp|0|Y|0.1|,|0|0|exp|1"},
      {{"f.mp", "0", "Y", "0.1", ",", "0", "0", "smm", "99999999999"},
       "f.mp|0|Y|0.1|,|0|0|smm|2147483647"},
      {{"f.mp", "0", "Y", "0.1", ",", "0", "0", "SMA", "3"}, "error: Unknown moving average"},
      {{"f.mp", "0", "Y", "0.1", ",", "0", "0", "", "3"}, "error: Unknown moving average"},
      {{"f.mp", "0", "Y", "0.1", ",", "0", "0", "sma"}, "usage"},
      {{"f.mp", "0", "Y", "0.1", ",", "0", "0", "foo"}, "error: Unknown moving average"},
      {{"f.mp", "0", "Y", "0.1", ",", "0", "0", "smm", "0"},
       "error: Smoothing window must be at least 1, not 0"},
      {{"f.mp", "0", "Y", "0.1", ",", "0", "0", "exp", "-99999999999"},
       "error: Smoothing window must be at least 1, not -2147483648"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const char* word : c.words)
      words += std::string("[") + word + "]";
    EXPECT_EQ(Read(c.words), c.read) << words;
  }
}

}  // namespace tundrel
