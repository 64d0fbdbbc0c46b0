#pragma once

#include <span>
#include <string>
#include <vector>

#include <tundrel/table/TTableLoader.hpp>

namespace tundrel {

namespace TTableLoader::detail {

// The sites of a table as the coded loader takes them: names by code, and each row's code
// from 0. `codes` stays empty when the rows' own ids are their codes.
struct SiteCodes {
  std::vector<std::string> names;
  std::vector<int> codes;
};

// The least and the greatest of the numbers (0 and 0 when there are none).
struct WholeRange {
  int least = 0, greatest = 0;
};
WholeRange RangeOf(std::span<const int> values);

// Shortest text that reads back as the same double; one spelling for every NaN.
std::string NumberText(double value);

SiteCodes CodeWholeNumberSites(std::span<const int> ids);
SiteCodes CodeSitesByPlace(TableColumn x, TableColumn y, YGrows yGrows);

}  // namespace TTableLoader::detail

}  // namespace tundrel
