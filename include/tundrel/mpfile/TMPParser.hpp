#pragma once

#include <istream>
#include <string>
#include <vector>

#include <tundrel/model/TPatch.hpp>
#include <tundrel/model/TPatches.hpp>

namespace tundrel {

// Reader of MP files: the patch lines give the patches and their coordinates, the
// results part gives each patch's population per year, counted from a start year.
namespace TMPParser {

// Appends the maximal runs of characters not in `delimiters` to `tokens`.
void Tokenize(const std::string& text, std::vector<std::string>& tokens,
              const std::string& delimiters);

// The patch of one patch line ("name,x,y,..."); missing coordinates read as 0.
TPatch* ParsePatchLine(std::string line);

// Reads the stream from its current position; the caller owns the collection.
TPatches* LoadMP(std::istream& in, long startYear);

// Throws a TundrelError naming the file when it cannot be opened or read.
TPatches* LoadMP(std::string fileName, long startYear);
// The same, and the names of the patch lines in file order: patch line n, the patch of
// block header "Pop. n", is patchLineNames[n - 1]. A repeated name is listed at each of
// its lines although the collection keeps only the later patch. The collection itself
// is keyed by name and keeps no file order.
TPatches* LoadMP(std::string fileName, long startYear, std::vector<std::string>& patchLineNames);

// The patch lines whose patches the collection keeps, counted from 1 in file order: a name
// given on several patch lines is the patch of its last line, so only that line counts.
std::vector<long> KeptPatchLines(const std::vector<std::string>& patchLineNames);

}  // namespace TMPParser

}  // namespace tundrel
