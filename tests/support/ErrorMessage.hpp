#pragma once

#include <string>
#include <type_traits>

#include <tundrel/model/TundrelError.hpp>

namespace tundrel {

// What ErrorMessage gives for a call that returns.
inline constexpr const char* kNoError = "(no error)";

// The message of the error that `call` raises, whichever way it is raised: the text
// itself or a TundrelError. An object that the call returns by pointer is deleted.
template <typename Call>
std::string ErrorMessage(Call call) {
  try {
    if constexpr (std::is_pointer_v<decltype(call())>)
      delete call();
    else
      call();
  } catch (const char* message) {
    return message;
  } catch (const TundrelError& error) {
    return error.what();
  }
  return kNoError;
}

}  // namespace tundrel
