#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include <tundrel/model/TPatches.hpp>
#include "support/ErrorMessage.hpp"

namespace tundrel {

// Everything a collection holds as text, doubles by their bits, so that two collections
// describe alike only when they are the same bit for bit.
inline std::string DescribePatches(TPatches* patches) {
  std::ostringstream text;
  text << "resolution " << std::bit_cast<std::uint64_t>(patches->GetResolution()) << '\n';
  for (const auto& [name, patch] : patches->GetPatchMap()) {
    text << '[' << name << "] " << std::bit_cast<std::uint64_t>(patch->GetX()) << ' '
         << std::bit_cast<std::uint64_t>(patch->GetY()) << ' ' << patch->GetMinYear() << ' '
         << patch->GetMaxYear() << ':';
    for (const auto& [year, population] : patch->GetPopulations())
      text << ' ' << year << '=' << std::bit_cast<std::uint64_t>(population);
    text << '\n';
  }
  return text.str();
}

// The description of the collection that `load` makes, or "error: " and the message it
// throws, however it was thrown.
template <typename Load>
std::string DescribeOutcome(Load load) {
  std::string description;
  std::string error = ErrorMessage([&] {
    std::unique_ptr<TPatches> patches(load());
    description = DescribePatches(patches.get());
  });
  return error == kNoError ? description : "error: " + error;
}

}  // namespace tundrel
