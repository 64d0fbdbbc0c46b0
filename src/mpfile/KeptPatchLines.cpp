/*
 * For patch lines numbered from 1, keeps the number of the last line of each name, in ascending
 * order.
 */
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include <tundrel/mpfile/TMPParser.hpp>

namespace tundrel {

namespace TMPParser {

std::vector<long> KeptPatchLines(const std::vector<std::string>& patchLineNames) {
  std::vector<long> kept;
  std::unordered_set<std::string_view> seen;
  // Walking backwards makes the first sighting of each name its last line. Example: {A, B, A}
  // visits 3 (A), then 2 (B), skips 1, and reverses {3, 2} to {2, 3}.
  for (long line = static_cast<long>(patchLineNames.size()); line >= 1; --line) {
    if (seen.insert(patchLineNames[static_cast<std::size_t>(line - 1)]).second)
      kept.push_back(line);
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

}  // namespace TMPParser

}  // namespace tundrel
