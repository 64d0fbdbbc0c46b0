// A patch keeps its populations in one ordered block: only the first year and the values
// while its years have no gaps, a list of years beside them otherwise. These tests replay
// random SetYear and TakeYears calls on a patch and on a std::map and require the same
// answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <tundrel/model/TPatch.hpp>

namespace tundrel {

namespace {

void ExpectSame(TPatch& patch, const std::map<long, double>& reference, long low, long high) {
  std::vector<long> years;
  for (const auto& [year, population] : reference)
    years.push_back(year);
  ASSERT_EQ(patch.GetYearList(), years);
  using Entries = std::vector<std::pair<long, double>>;
  TPatch::PopulationView view = patch.GetPopulations();
  ASSERT_EQ(Entries(view.begin(), view.end()), Entries(reference.begin(), reference.end()));
  // An iterator stays valid after the view it came from.
  auto first = patch.GetPopulations().begin();
  if (!reference.empty()) {
    ASSERT_EQ(first->first, reference.begin()->first);
  }
  long minYear = reference.empty() ? 99999999 : reference.begin()->first;
  long maxYear = reference.empty() ? 0 : reference.rbegin()->first;
  ASSERT_EQ(patch.GetMinYear(), minYear);
  ASSERT_EQ(patch.GetMaxYear(), maxYear);
  // Counted, so that a high of the largest long ends the loop.
  for (long step = 0; step <= high - low; ++step) {
    long year = low + step;
    auto found = reference.find(year);
    bool held = found != reference.end();
    ASSERT_EQ(patch.HasYear(year), held) << year;
    ASSERT_EQ(patch.FindYear(year) != nullptr, held) << year;
    if (held) {
      ASSERT_EQ(patch.GetYear(year), found->second) << year;
      ASSERT_EQ(*patch.FindYear(year), found->second) << year;
    } else {
      ASSERT_THROW(patch.GetYear(year), const char*);
    }
  }
}

}  // namespace

TEST(TPatchStorage, RandomYearsMatchAnOrderedMap) {
  std::mt19937_64 random(5);
  for (int round = 0; round < 300; ++round) {
    TPatch patch("A", "", 0, 0);
    std::map<long, double> reference;
    long base = static_cast<long>(random() % 40) - 20;
    // In order, in order with gaps, any order, latest first.
    int mode = static_cast<int>(random() % 4);
    int count = static_cast<int>(random() % 30);
    for (int i = 0; i < count; ++i) {
      long year = mode == 0   ? base + i
                  : mode == 1 ? base + i * 2 + static_cast<long>(random() % 2)
                  : mode == 2 ? base + static_cast<long>(random() % 40)
                              : base + 40 - i;
      double population = static_cast<double>(random() % 100);
      patch.SetYear(year, population);
      reference[year] = population;
    }
    ExpectSame(patch, reference, base - 3, base + 80);
    // Years without gaps, set in either order, keep the values alone.
    if (mode == 0 || mode == 3) {
      ASSERT_EQ(patch.GetPopulations().Entries(), nullptr);
    }
    std::unique_ptr<TPatch> clone(patch.Clone());
    ExpectSame(*clone, reference, base - 3, base + 80);

    // DeepClone into a patch that holds some years of its own.
    TPatch target("B", "", 0, 0);
    std::map<long, double> merged;
    for (int i = 0; i < 5; ++i) {
      long year = base + static_cast<long>(random() % 60) - 10;
      target.SetYear(year, -1);
      merged[year] = -1;
    }
    patch.DeepClone(&target);
    for (const auto& [year, population] : reference)
      merged[year] = population;
    ExpectSame(target, merged, base - 15, base + 80);
  }
}

TEST(TPatchStorage, TakenYearsMatchAnOrderedMap) {
  std::mt19937_64 random(6);
  for (int round = 0; round < 300; ++round) {
    TPatch patch("A", "", 0, 0);
    std::map<long, double> reference;
    long base = static_cast<long>(random() % 40) - 20;
    for (int i = static_cast<int>(random() % 3); i > 0; --i) {
      long year = base + static_cast<long>(random() % 40);
      patch.SetYear(year, -1);
      reference[year] = -1;
    }
    TPatch::YearPopulations ascending;
    bool gaps = random() % 2 == 0;
    for (long year = base + static_cast<long>(random() % 5); year < base + 35; ++year) {
      if (gaps && random() % 4 == 0)
        continue;
      ascending.emplace_back(year, static_cast<double>(random() % 100));
      reference[year] = ascending.back().second;
    }
    patch.TakeYears(ascending);
    ExpectSame(patch, reference, base - 3, base + 80);
  }
}

// Years at the ends of the range of long: offsets and spans must not overflow.
TEST(TPatchStorage, YearsAtTheEndsOfLong) {
  const long most = std::numeric_limits<long>::max();
  const long least = std::numeric_limits<long>::min();
  const std::vector<std::vector<long>> cases = {
      {most - 2, most - 1, most}, {most, most - 1}, {least + 1, least},
      {least, least + 1, most},   {most, least},    {least, most, least + 1},
  };
  for (const auto& years : cases) {
    TPatch patch("A", "", 0, 0);
    std::map<long, double> reference;
    double population = 1;
    for (long year : years) {
      patch.SetYear(year, population);
      reference[year] = population++;
    }
    ExpectSame(patch, reference, least, least + 3);
    ExpectSame(patch, reference, most - 3, most);
  }
}

}  // namespace tundrel
