#pragma once

#include <exception>
#include <string>

namespace tundrel {

// The one-line message the program gives for an error: the text of the library's own
// errors (thrown as the text itself or as a TundrelError), "Out of memory", or
// "Unexpected error: ..." for anything else. Shared by every front end of the library,
// so that each reports an error in the same words.
std::string DescribeError(std::exception_ptr error);

}  // namespace tundrel
