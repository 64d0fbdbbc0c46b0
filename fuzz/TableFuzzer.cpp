// libFuzzer target: arbitrary bytes decoded into a table in long form (site, x, y, year,
// abundance) and loaded by each form of LoadTable: sites by text id, sites coded by position
// in columns of doubles, coded with columns of 32-bit integers where the bytes say, sites by
// whole-number id, and sites by place without ids; y growing either way. Coordinates, years and
// abundances are any doubles (NaN, infinities, subnormals, fractions, years beyond 32 bits), sites
// repeat years and rows come in any order. The bytes also say when columns differ in length, codes
// fall outside the names or a name is given twice.
//
// The table's validity is worked out here from the loader's rules: a valid table must load
// into exactly its sites and years, an invalid one must throw TundrelError, and the id form
// and the coded form of one table must agree, message for message. A loaded collection then
// goes through the analysis of a run.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <tundrel/model/TPatch.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/model/TundrelError.hpp>
#include <tundrel/table/TTableLoader.hpp>

#include "FuzzAnalysis.hpp"
#include "FuzzBytes.hpp"

namespace tundrel {
namespace {

using fuzz::Fault;
using fuzz::FuzzBytes;
using fuzz::Require;
using fuzz::SameBits;
using TTableLoader::TableColumn;
using TTableLoader::YGrows;

constexpr std::size_t kMaxRows = 512;

enum Column { kX, kY, kYear, kAbundance, kColumns };

enum Form { kById, kCoded, kCodedWithKinds, kByWholeId, kByPlace, kForms };

// Whole-number ids of every width and sign, by site code.
constexpr int kWholeIds[] = {7,  1024, 0,   -5,   2147483647, -2147483647 - 1, 10, 99,   100,
                             -1, 3,    -10, 5000, 42,         123456789,       1,  -100, 8};

// A table as the bytes describe it. Site codes may fall outside the names; the id form
// names such a site by its code.
struct Table {
  std::vector<std::string> names;
  std::vector<int> codes;
  // The codes as whole-number ids, for that form.
  std::vector<int> wholeIds;
  std::vector<double> columns[kColumns];
  // Which columns travel as 32-bit integers in the coded form with column kinds.
  bool whole[kColumns] = {};
  std::vector<int> ints[kColumns];
  YGrows yGrows = YGrows::kSouthward;
  double resolution = 1;
};

std::string NameOf(const Table& table, int code) {
  if (code >= 0 && static_cast<std::size_t>(code) < table.names.size())
    return table.names[static_cast<std::size_t>(code)];
  return "code " + std::to_string(code);
}

std::vector<std::string> SiteIds(const Table& table) {
  std::vector<std::string> ids;
  for (int code : table.codes)
    ids.push_back(NameOf(table, code));
  return ids;
}

// Years mostly from a short stretch, so that sites repeat them and the year list stays
// short; now and then any double.
double Year(FuzzBytes& bytes) {
  std::uint8_t kind = bytes.Byte();
  if (kind % 4 != 0)
    return 2000 + kind / 4;
  return bytes.Number();
}

int WholeNumber(FuzzBytes& bytes, Column column) {
  std::uint8_t kind = bytes.Byte();
  if (kind % 4 == 0)
    return static_cast<int>(static_cast<std::int32_t>(bytes.Bits(4)));
  return column == kYear ? 2000 + kind / 4 : bytes.Small();
}

Table Decode(FuzzBytes& bytes, Form form) {
  Table table;
  std::uint8_t layout = bytes.Byte();
  std::size_t siteCount = 1 + layout % 16;
  for (std::size_t site = 0; site < siteCount; ++site)
    table.names.push_back("s" + std::to_string(site));
  if (layout & 0x10)
    table.names.back() = table.names.front();
  table.yGrows = layout & 0x20 ? YGrows::kNorthward : YGrows::kSouthward;
  std::uint8_t kinds = bytes.Byte();
  for (int column = 0; column < kColumns; ++column)
    table.whole[column] = form >= kCodedWithKinds && (kinds >> column & 1);
  std::uint8_t resolution = bytes.Byte();
  table.resolution = resolution % 8 == 0 ? bytes.Number() : resolution % 8;
  while (!bytes.Empty() && table.codes.size() < kMaxRows) {
    // Mostly a known site; one byte in sixteen reaches just outside the names.
    std::uint8_t site = bytes.Byte();
    int code = static_cast<int>(site % siteCount);
    if (site % 16 == 15)
      code = site & 0x80 ? -1 : static_cast<int>(siteCount);
    table.codes.push_back(code);
    table.wholeIds.push_back(kWholeIds[static_cast<std::size_t>(code + 1) % std::size(kWholeIds)]);
    for (int column = 0; column < kColumns; ++column) {
      double value;
      if (table.whole[column]) {
        int number = WholeNumber(bytes, static_cast<Column>(column));
        table.ints[column].push_back(number);
        value = number;
      } else if (column == kYear) {
        value = Year(bytes);
      } else if (column == kAbundance) {
        std::uint8_t kind = bytes.Byte();
        value = kind % 4 == 0 ? bytes.Number() : kind % 4 == 1 ? 0 : kind / 4;
      } else {
        // Sites mostly stay where their first row put them.
        value = bytes.Byte() % 16 == 0 ? bytes.Number() : code * 3.5 + (column == kY ? 1 : 0);
      }
      table.columns[column].push_back(value);
    }
  }
  // A ragged table: one column a row short.
  if ((layout & 0xc0) == 0xc0 && !table.codes.empty()) {
    int column = kinds >> 4 & 3;
    table.columns[column].pop_back();
    if (table.whole[column])
      table.ints[column].pop_back();
  }
  return table;
}

// What the loader's rules make of the table: the sites' years and populations, or that
// it is bad.
struct Expected {
  bool valid = true;
  struct Site {
    double x, y;
    std::map<long, double> populations;
    bool seen = false;
  };
  std::map<std::string, Site> sites;
};

bool IsYear(double year) {
  return std::isfinite(year) && std::trunc(year) == year && year >= -2147483648.0 &&
         year <= 2147483647.0;
}

// The place as one key: 0 and -0 are one place.
std::string PlaceKey(double x, double y) {
  return std::to_string(x + 0.0) + " " + std::to_string(y + 0.0) + " " +
         std::to_string(std::bit_cast<std::uint64_t>(x + 0.0)) + " " +
         std::to_string(std::bit_cast<std::uint64_t>(y + 0.0));
}

// Which site a row is, by the form's rule; empty for a row whose site is bad input.
std::string SiteKey(const Table& table, Form form, std::size_t row) {
  int code = table.codes[row];
  switch (form) {
    case kById:
      return NameOf(table, code);
    case kCoded:
    case kCodedWithKinds:
      if (code < 0 || static_cast<std::size_t>(code) >= table.names.size())
        return {};
      return NameOf(table, code);
    case kByWholeId:
      return std::to_string(table.wholeIds[row]);
    default:
      return PlaceKey(table.columns[kX][row], table.columns[kY][row]);
  }
}

Expected Expect(const Table& table, Form form) {
  Expected expected;
  std::size_t rows = table.codes.size();
  for (const auto& column : table.columns)
    expected.valid = expected.valid && column.size() == rows;
  if (form == kCoded || form == kCodedWithKinds)
    expected.valid =
        expected.valid &&
        std::set<std::string>(table.names.begin(), table.names.end()).size() == table.names.size();
  std::set<std::pair<std::string, long>> seenYears;
  std::map<long, std::array<double, 3>> magnitudes;
  for (std::size_t row = 0; row < rows && expected.valid; ++row) {
    double x = table.columns[kX][row], y = table.columns[kY][row];
    double year = table.columns[kYear][row];
    std::string name = SiteKey(table, form, row);
    if (name.empty() || !std::isfinite(x) || !std::isfinite(y) || !IsYear(year)) {
      expected.valid = false;
      break;
    }
    Expected::Site& site = expected.sites[name];
    if (!site.seen) {
      site.x = x;
      site.y = y;
      site.seen = true;
    } else if (site.x != x || site.y != y) {
      expected.valid = false;
      break;
    }
    auto key = static_cast<long>(year);
    if (!seenYears.insert({name, key}).second) {
      expected.valid = false;
      break;
    }
    double abundance = table.columns[kAbundance][row];
    if (std::isinf(abundance)) {
      expected.valid = false;
      break;
    }
    if (!std::isnan(abundance)) {
      site.populations[key] = abundance;
      // A year whose abundances, or their products with x or y, add up past the largest
      // double is refused, whatever the order of its rows.
      std::array<double, 3>& sums = magnitudes[key];
      sums[0] += std::fabs(abundance);
      sums[1] += std::fabs(x) * std::fabs(abundance);
      sums[2] += std::fabs(y) * std::fabs(abundance);
      if (!(std::isfinite(sums[0]) && std::isfinite(sums[1]) && std::isfinite(sums[2]))) {
        expected.valid = false;
        break;
      }
    }
  }
  return expected;
}

// The loaded patches by the key of their site. Whole-number ids are named by their digits,
// so that names sort as the ids do among ids of one sign; places by their rank from the
// north and then from the west.
std::map<std::string, TPatch*> PatchesBySite(TPatches& patches, Form form, YGrows yGrows) {
  std::map<std::string, TPatch*> bySite;
  TPatch* previous = nullptr;
  for (const auto& [name, patch] : patches.GetPatchMap()) {
    std::string key = name;
    if (form == kByWholeId) {
      long id = std::strtol(name.c_str(), nullptr, 10);
      key = std::to_string(id);
      if (previous != nullptr && id >= 0)
        Require(std::strtol(previous->GetName().c_str(), nullptr, 10) < id,
                "whole-number ids out of their order");
    } else if (form == kByPlace) {
      double y = yGrows == YGrows::kNorthward ? -patch->GetY() : patch->GetY();
      key = PlaceKey(patch->GetX(), y);
      if (previous != nullptr)
        Require(previous->GetY() < patch->GetY() ||
                    (previous->GetY() == patch->GetY() && previous->GetX() < patch->GetX()),
                "places out of their order from the north");
    }
    Require(bySite.emplace(key, patch).second, "two patches for one site");
    previous = patch;
  }
  return bySite;
}

void CheckAgainst(const Expected& expected, TPatches& patches, Form form, YGrows yGrows) {
  Require(patches.GetNumPatches() == static_cast<long>(expected.sites.size()),
          "a patch for each site with rows");
  std::map<std::string, TPatch*> bySite = PatchesBySite(patches, form, yGrows);
  for (const auto& [name, site] : expected.sites) {
    auto found = bySite.find(name);
    Require(found != bySite.end(), "a site without its patch");
    TPatch* patch = found->second;
    double y = yGrows == YGrows::kNorthward ? -site.y : site.y;
    // The first row's place, as given: 0 and -0 are one place, but a site with an id keeps
    // the first row's.
    if (form == kByPlace)
      Require(patch->GetX() == site.x && patch->GetY() == y, "a patch away from its place");
    else
      Require(SameBits(patch->GetX(), site.x) && SameBits(patch->GetY(), y),
              "a patch away from its site's place");
    TPatch::PopulationView years = patch->GetPopulations();
    Require(years.size() == site.populations.size(), "a patch with other years than its rows");
    auto entry = site.populations.begin();
    for (const auto& [year, population] : years) {
      Require(year == entry->first && SameBits(population, entry->second),
              "a patch with other populations than its rows");
      ++entry;
    }
  }
}

// The outcome of a load: the collection, or the message of the error it raised. Any other
// exception escapes and ends the run as a finding.
struct Loaded {
  std::unique_ptr<TPatches> patches;
  std::string error;
};

template <typename Load>
Loaded Try(Load load) {
  Loaded loaded;
  try {
    loaded.patches.reset(load());
  } catch (const TundrelError& error) {
    loaded.error = error.what();
    Require(!loaded.error.empty(), "a TundrelError without a message");
  }
  return loaded;
}

std::span<const double> Span(const std::vector<double>& column) {
  return {column.data(), column.size()};
}

TableColumn ColumnOf(const Table& table, Column column) {
  if (table.whole[column])
    return TableColumn(table.ints[column]);
  return TableColumn(table.columns[column]);
}

Loaded LoadById(const Table& table, const std::vector<std::string>& ids) {
  return Try([&] {
    return TTableLoader::LoadTable(ids, Span(table.columns[kX]), Span(table.columns[kY]),
                                   Span(table.columns[kYear]), Span(table.columns[kAbundance]),
                                   table.resolution);
  });
}

Loaded LoadCoded(const Table& table, const std::vector<std::string>& names,
                 const std::vector<int>& codes) {
  return Try([&] {
    return TTableLoader::LoadTable(names, codes, Span(table.columns[kX]), Span(table.columns[kY]),
                                   Span(table.columns[kYear]), Span(table.columns[kAbundance]),
                                   table.resolution);
  });
}

Loaded LoadWithKinds(const Table& table, Form form) {
  return Try([&] {
    TableColumn x = ColumnOf(table, kX), y = ColumnOf(table, kY);
    TableColumn years = ColumnOf(table, kYear), abundance = ColumnOf(table, kAbundance);
    if (form == kByWholeId)
      return TTableLoader::LoadTable(table.wholeIds, x, y, years, abundance, table.resolution,
                                     table.yGrows);
    if (form == kByPlace)
      return TTableLoader::LoadTable(x, y, years, abundance, table.resolution, table.yGrows);
    return TTableLoader::LoadTable(table.names, table.codes, x, y, years, abundance,
                                   table.resolution, table.yGrows);
  });
}

// The id form codes its sites in order of first appearance; handed those codes, the coded
// form must give the same collection or the same message.
void CompareIdAndCodedForms(const std::vector<std::string>& ids, const Table& table,
                            const Loaded& byId) {
  std::vector<std::string> names;
  std::map<std::string, int> codeOf;
  std::vector<int> codes;
  for (const std::string& id : ids) {
    auto [slot, added] = codeOf.try_emplace(id, static_cast<int>(names.size()));
    if (added)
      names.push_back(id);
    codes.push_back(slot->second);
  }
  Loaded coded = LoadCoded(table, names, codes);
  Require((coded.patches == nullptr) == (byId.patches == nullptr),
          "the id and coded forms disagree on whether the table loads");
  if (coded.patches == nullptr && coded.error != byId.error)
    Fault("id form: \"" + byId.error + "\", coded form: \"" + coded.error + "\"");
}

Loaded LoadChecked(const Table& table, Form form) {
  Loaded loaded;
  YGrows yGrows = YGrows::kSouthward;
  if (form == kById) {
    std::vector<std::string> ids = SiteIds(table);
    loaded = LoadById(table, ids);
    CompareIdAndCodedForms(ids, table, loaded);
  } else if (form == kCoded) {
    loaded = LoadCoded(table, table.names, table.codes);
  } else {
    loaded = LoadWithKinds(table, form);
    yGrows = table.yGrows;
  }
  Expected expected = Expect(table, form);
  if (!expected.valid) {
    Require(loaded.patches == nullptr, "a bad table loaded");
    return loaded;
  }
  if (loaded.patches == nullptr)
    Fault("a good table was refused: " + loaded.error);
  CheckAgainst(expected, *loaded.patches, form, yGrows);
  Require(SameBits(loaded.patches->GetResolution(), table.resolution), "the resolution changed");
  return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes bytes(data, size);
  std::uint8_t head = bytes.Byte();
  auto form = static_cast<Form>(head % kForms);
  fuzz::Settings settings;
  settings.axis = head & 0x10 ? 'X' : 'Y';
  settings.cleaning = head >> 5 & 1 ? 2 : 0;
  settings.burnIn = head >> 6 & 1;
  settings.window = 1 + (head >> 7) * 2;
  Table table = Decode(bytes, form);
  Loaded loaded = LoadChecked(table, form);
  if (loaded.patches != nullptr && fuzz::WithinBounds(*loaded.patches))
    fuzz::Analyse(loaded.patches.get(), settings);
  return 0;
}

}  // namespace tundrel
