/*
 * Tests that file names in messages have their control bytes escaped. \n, \r and \t are written by
 * name, and other control bytes as \x with two hex digits. Printable bytes, backslashes and UTF-8
 * stay as they are. An error naming a file therefore stays on one line.
 */
#include "mpfile/MessageText.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRun.hpp"

namespace tundrel {

namespace {

using namespace std::string_literals;

TEST(MessageText, ControlCharactersAreEscaped) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"valley.mp", "valley.mp"},
      {"missing\nfile.mp", "missing\\nfile.mp"},
      {"a\r\n\tb", "a\\r\\n\\tb"},
      {"\x01\x1f\x7f"s, "\\x01\\x1f\\x7f"},
      {"nul\0byte"s, "nul\\x00byte"},
      // Printable bytes stay, a backslash and UTF-8 included.
      {"C:\\maps\\vallée ~.mp", "C:\\maps\\vallée ~.mp"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EscapeControlCharacters(c.name), c.shown) << c.shown;
}

TEST(MessageText, AMessageNamingAFileIsOneLine) {
  ProgramRun::Scratch scratch;
  ProgramRun::Outcome outcome =
      ProgramRun::Run(scratch, {"missing\nfile\t\x1b.mp", "1990", "Y", "0.1", ","});
  EXPECT_EQ(outcome.status, 2);
  // The run fails with status 2 and a single line, with the escape byte 0x1b shown as \x1b.
  EXPECT_EQ(outcome.err, "Cannot open file: missing\\nfile\\t\\x1b.mp\n");
}

}  // namespace

}  // namespace tundrel
