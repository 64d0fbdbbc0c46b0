#pragma once

#include <string>
#include <string_view>

namespace tundrel {

// A message is one line on standard error, whatever the names in it hold: names from the
// command line or a file (a file name with a line feed, say) go into messages through
// this. Control characters become \n, \r, \t or \xNN (two hex digits); every other byte,
// backslashes and UTF-8 included, stays as it is.
std::string EscapeControlCharacters(std::string_view name);

}  // namespace tundrel
