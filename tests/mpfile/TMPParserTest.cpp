/*
 * Tests for the MP reader's pieces, Tokenize and ParsePatchLine, and for LoadMP on in-memory
 * streams. A file has a header, and the first line in it holding "km" gives the resolution. Patch
 * lines follow up to "Migration", then a results part. In the results, the lines of "Pop. ALL" fix
 * how many years there are, and each "Pop. k" block fills consecutive years of the k-th patch
 * line, counted from the start year. Most cases change one line of kTwoPatches with Replace or
 * WithCrlf, so that each case checks a single rule.
 */
#include <tundrel/mpfile/TMPParser.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/ErrorMessage.hpp"

namespace tundrel {

namespace {

// LoadMP returns a raw pointer, which is taken into a unique_ptr here. The start year is the year
// given to the first value line of each block.
std::unique_ptr<TPatches> Load(const std::string& text, long startYear = 2000) {
  std::istringstream in(text);
  return std::unique_ptr<TPatches>(TMPParser::LoadMP(in, startYear));
}

// The error message of a load that must fail, whichever way it was thrown.
std::string LoadError(const std::string& text) {
  return ErrorMessage([&] { Load(text); });
}

// This example has two patches. Its "Pop. ALL" block has two lines, so each patch block fills the
// two years from the start year.
const char* const kTwoPatches =
    "model of two patches\n"
    "cell length 0.25 km\n"
    "Pop 1,10.5,20,1000\n"
    "Pop 2,12,18,500\n"
    "Migration\n"
    "0.1,0.2\n"
    "Pop. ALL\n"
    "1500\n"
    "1480\n"
    "Pop. 1\n"
    "1000\n"
    "990\n"
    "Pop. 2\n"
    "500\n"
    "490\n";

// Only the first occurrence is replaced. The text must contain from, since find returns npos
// otherwise and replace then throws std::out_of_range.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Every LF becomes CR LF, and all other bytes are copied unchanged.
std::string WithCrlf(const std::string& text) {
  std::string crlf;
  for (char c : text)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

}  // namespace

// The delimiter string is a set of single characters, not a word. "km" cuts at every k and every
// m, so "map 2 km, 3" loses the m of "map". Empty pieces are dropped. Words are appended to the
// vector without clearing it, which the leading "kept" entry checks.
TEST(Tokenize, WordsAreMaximalRunsOfNonDelimiters) {
  struct Case {
    std::string text, delimiters;
    std::vector<std::string> words;
  } cases[] = {
      {"a,b,,c,", ",", {"a", "b", "c"}},
      {",,,", ",", {}},
      {"", ",", {}},
      {"cell length 0.25 km", "km", {"cell length 0.25 "}},
      {"map 2 km, 3", "km", {"ap 2 ", ", 3"}},
      {"Pop. 12", ". ", {"Pop", "12"}},
      {"abc", "", {"abc"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"kept"};
    TMPParser::Tokenize(c.text, words, c.delimiters);
    ASSERT_EQ(words.front(), "kept");
    words.erase(words.begin());
    EXPECT_EQ(words, c.words) << c.text;
  }
}

// The line is cut at commas and empty fields are dropped. The first field is the name, blanks
// kept, and the next two are X and Y read like atof. So "abc" gives 0, "7xyz" gives 7, "-3e1"
// gives -30, and a missing field gives 0.
TEST(ParsePatchLine, NameAndCoordinates) {
  struct Case {
    std::string line, name;
    double x, y;
  } cases[] = {
      {"Pop 1,10.5,20,1000,,", "Pop 1", 10.5, 20},
      {",Pop 1,10.5,20", "Pop 1", 10.5, 20},
      {" Pop 5 , .5,-3e1", " Pop 5 ", 0.5, -30},
      {"P,abc,7xyz", "P", 0, 7},
      {"Pop 3", "Pop 3", 0, 0},
      {"Pop 3,4", "Pop 3", 4, 0},
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TPatch> patch(TMPParser::ParsePatchLine(c.line));
    EXPECT_EQ(patch->GetName(), c.name) << c.line;
    EXPECT_EQ(patch->GetX(), c.x) << c.line;
    EXPECT_EQ(patch->GetY(), c.y) << c.line;
    EXPECT_TRUE(patch->GetLabel().empty());
    EXPECT_TRUE(patch->GetYearList().empty());
  }
}

// Resolution 0.25 comes from "cell length 0.25 km". With start year 2000, the two value lines of
// "Pop. 1" become years 2000 and 2001.
TEST(LoadMP, ReadsTheTwoPatchExample) {
  auto patches = Load(kTwoPatches);
  EXPECT_EQ(patches->GetResolution(), 0.25);
  ASSERT_EQ(patches->GetNumPatches(), 2);
  TPatch* first = patches->GetPatch("Pop 1");
  EXPECT_EQ(first->GetX(), 10.5);
  EXPECT_EQ(first->GetY(), 20);
  EXPECT_EQ(first->GetYearList(), (std::vector<long>{2000, 2001}));
  EXPECT_EQ(first->GetYear(2000), 1000);
  EXPECT_EQ(first->GetYear(2001), 990);
  EXPECT_EQ(patches->GetPatch("Pop 2")->GetYear(2001), 490);
}

// CR LF line ends and a missing final LF must not change the result. In the last check, leading
// blanks and columns after the first word of a value line are ignored.
TEST(LoadMP, LineEndsAndExtraColumns) {
  std::string crlf = WithCrlf(kTwoPatches);
  std::string lastLineWithoutFeed(kTwoPatches);
  lastLineWithoutFeed.pop_back();
  for (const std::string& text : {crlf, lastLineWithoutFeed}) {
    auto patches = Load(text);
    ASSERT_EQ(patches->GetNumPatches(), 2);
    EXPECT_TRUE(patches->PatchExists("Pop 1"));
    EXPECT_EQ(patches->GetPatch("Pop 2")->GetYear(2001), 490);
  }
  auto columns = Load(Replace(kTwoPatches, "990\n", "  990 12 x 0.5\n"));
  EXPECT_EQ(columns->GetPatch("Pop 1")->GetYear(2001), 990);
}

// Only the first line holding "km" counts, and its value comes from the first piece left when that
// line is cut at every k and m. "map 2 km" gives the piece "ap 2 " and so 2. In "kk m 3.5 km" the
// first piece is a lone blank, which gives 0. "kmkm" leaves no piece and also gives 0. A header
// with no "km" line keeps the default 1.
TEST(LoadMP, ResolutionRules) {
  struct Case {
    std::string header;
    double resolution;
  } cases[] = {
      {"cell length 0.25 km\nother 9 km\n", 0.25},
      {"map 2 km\n", 2},
      {"0.5km\n", 0.5},
      {"kmkm\n", 0},
      {"   km\n", 0},
      {"no unit here\n", 1},
      {"kk m 3.5 km\n", 0},
      {"kkm 3.5 km\n", 3.5},
  };
  std::string withoutUnit = Replace(kTwoPatches, "cell length 0.25 km\n", "");
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.header + withoutUnit)->GetResolution(), c.resolution) << c.header;
  }
  // A patch named Oakmont is the first line with "km": nothing stands before its k.
  auto oak =
      Load(Replace(Replace(kTwoPatches, "cell length 0.25 km\n", ""), "Pop 2,", "Oakmont Pop,"));
  EXPECT_EQ(oak->GetResolution(), 0);
  EXPECT_TRUE(oak->PatchExists("Oakmont Pop"));
}

// A line opens the patch part only if its X and Y fields are each a complete number. A number may
// have a sign, surrounding blanks or tabs, a fraction and an exponent, and more fields may follow.
// "2x", "1e", a lone "." or a missing Y keeps the line in the header.
TEST(LoadMP, WhichLinesOpenThePatchPart) {
  struct Case {
    std::string lines;
    std::vector<std::string> names;
  } cases[] = {
      // Titles with a keyword but not the shape of a patch line stay in the header.
      {"Population model for the valley, 3 stages, 2 sexes\nPop20 scenario, dispersal 10x\n"
       "Pop 1,18000.000,95000.000,19,...\n",
       {"Pop 1"}},
      {" Pop 5 , .5,-3e1\n", {" Pop 5 "}},
      {"Popular,1,2\n", {"Popular"}},
      {"x.KCH,1.,2e5\n", {"x.KCH"}},
      {"a.DCH, +1 ,\t-2.5E-3\t\n", {"a.DCH"}},
      {"Pop 1,1,2x\n", {}},
      {"Pop 1,1e,2\n", {}},
      {"Pop 1,.,2\n", {}},
      {"Pop 1,1\n", {}},
      // Once open, every line up to Migration is a patch line.
      {"Pop 1,1,2\nplain words\n", {"Pop 1", "plain words"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(c.lines + "Migration\n")->GetNames(), c.names) << c.lines;
  }
}

// Each case's lines come before "Migration" and a results part whose block "Pop. k"
// holds 10 + k, so the population of a patch shows the number its line was given.
TEST(LoadMP, FreelyNamedPatchesAboveTheKeywordOrMigration) {
  struct Case {
    const char* what;
    std::string lines;
    std::vector<std::string> numbered;
  } cases[] = {
      {"no keyword at all",
       "Sites of the valley\nBFF,1,2,x\nPD,3,4\nRidge top,5.5,-6\n",
       {"BFF", "PD", "Ridge top"}},
      {"a free name right above the keyword",
       "Ridge,1,1\nPop 2,2,2\nPop 3,3,3\n",
       {"Ridge", "Pop 2", "Pop 3"}},
      {"a patch-shaped header kept out by a line between",
       "1,2,3\n0\nBFF,1,1\nPD,2,2\n",
       {"BFF", "PD"}},
      {"a patch-shaped header right above joins", "1,2,3\nBFF,1,1\n", {"1", "BFF"}},
      {"the run restarts after a blank line", "A,1,1\n\nB,2,2\nPop 3,3,3\n", {"B", "Pop 3"}},
      {"after the keyword every line counts",
       "9,9,9\n0\nRidge,1,1\nPop 2,2,2\nfree,words\n",
       {"Ridge", "Pop 2", "free"}},
      {"a run above a keyword line holding Migration", "A,1,1\nMigration Pop 1,1,2\n", {"A"}},
      {"Migration without a run above changes nothing", "Migration\nPop 1,1,1\n", {"Pop 1"}},
      {"no run, no keyword", "just words\n", {}},
  };
  // Across these cases, a run of patch-shaped lines directly above the line that opens the part
  // joins it, and every line after that one up to "Migration" is a patch. A line that is not
  // patch-shaped, a blank one included, ends a run that has not yet reached the opening line.
  for (const Case& c : cases) {
    std::string text = c.lines + "Migration\nPop. ALL\n1\n";
    // At least one block is always written, so cases with no patches still have a results part.
    for (std::size_t k = 1; k <= std::max<std::size_t>(c.numbered.size(), 1); ++k)
      text += "Pop. " + std::to_string(k) + "\n" + std::to_string(10 + k) + "\n";
    // Every case is run once with LF and once with CR LF line ends. SCOPED_TRACE labels any
    // failure with both.
    for (const std::string& lineEnds : {text, WithCrlf(text)}) {
      SCOPED_TRACE(std::string(c.what) + (lineEnds == text ? ", LF" : ", CRLF"));
      auto patches = Load(lineEnds);
      ASSERT_EQ(patches->GetNumPatches(), static_cast<long>(c.numbered.size()));
      for (std::size_t k = 0; k < c.numbered.size(); ++k)
        EXPECT_EQ(patches->GetPatch(c.numbered[k])->GetYear(2000), 11.0 + k) << c.numbered[k];
    }
  }
}

// "Migration" on the very line that would open the patch part ends it at once. No patch is kept,
// not even from that line.
TEST(LoadMP, MigrationOnTheOpeningLineEndsThePatchPart) {
  auto patches = Load("Migration Pop 1,1,2\nPop 2,3,4\nPop. ALL\n1\nPop. 1\n");
  EXPECT_EQ(patches->GetNumPatches(), 0);
}

TEST(LoadMP, YearCountAndValueLines) {
  // A blank line before the first block counts as a year; value lines of fewer than
  // two characters and blank-only ones inside a block use up no year.
  auto patches = Load(
      "Pop 1,0,0\nPop 2,0,0\nMigration\nPop. ALL\n10\n\n30\n"
      "Pop. 2\n70\n \n9\n   \n80 1 1\n 90\n"
      "Pop. 1\n10\n20\n30\n",
      1990);
  TPatch* second = patches->GetPatch("Pop 2");
  // Worked through: "Pop. ALL" has three lines, one of them blank, so there are three years. In
  // the "Pop. 2" block, " " and "   " are blank only and "9" is one character, so those lines use
  // no year. "70", "80 1 1" and " 90" fill 1990, 1991 and 1992.
  EXPECT_EQ(second->GetYearList(), (std::vector<long>{1990, 1991, 1992}));
  EXPECT_EQ(second->GetYear(1990), 70);
  EXPECT_EQ(second->GetYear(1991), 80);
  EXPECT_EQ(second->GetYear(1992), 90);
  // The "Pop. 1" block comes after "Pop. 2", so blocks may appear in any order.
  EXPECT_EQ(patches->GetPatch("Pop 1")->GetYear(1992), 30);
}

// A value line's population is atof of its first blank-separated word, whether the reader
// converts the word itself or hands it to strtod.
TEST(LoadMP, ValueLinesReadAsAtofOfTheirFirstWord) {
  std::mt19937_64 random(31);
  auto below = [&](int bound) { return static_cast<int>(random() % bound); };
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += static_cast<char>('0' + below(10));
    return text;
  };
  const char* const kSigns[] = {"", "", "-", "+"};
  const char* const kEndings[] = {"", "", "", "e3", "E-2", "x", "\t", ",", "."};
  std::string text = "Pop 1,0,0\nMigration\nPop. ALL\n";
  // The 3000 empty lines in "Pop. ALL" make 3000 years starting at year 0.
  const int kYears = 3000;
  text += std::string(kYears, '\n') + "Pop. 1\n";
  std::vector<double> expected;
  for (int year = 0; year < kYears; ++year) {
    std::string word = kSigns[below(4)] + digits(below(22));
    if (below(2) == 0)
      word += "." + digits(below(8));
    word += kEndings[below(9)];
    // A word shorter than two characters would use no year and shift every later value, so it is
    // padded with '5'.
    while (word.size() < 2)
      word += "5";
    // The expected value is atof of the word alone. The blanks before it and the optional " 4 x"
    // after it must not change what is read.
    expected.push_back(std::atof(word.c_str()));
    text += std::string(below(3), ' ') + word + (below(2) == 0 ? " 4 x\n" : "\n");
  }
  auto patches = Load(text, 0);
  TPatch* patch = patches->GetPatch("Pop 1");
  for (int year = 0; year < kYears; ++year) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(patch->GetYear(year)),
              std::bit_cast<std::uint64_t>(expected[year]))
        << year;
  }
}

// Both lines count toward block numbering, so "Pop. 2" goes to the second "Pop 1". That patch is
// the one that replaced the first, with X 2 and 50 in year 2000.
TEST(LoadMP, DuplicateNameKeepsTheLaterPatch) {
  auto patches = Load("Pop 1,1,1\nPop 1,2,2\nMigration\nPop. ALL\n1\nPop. 2\n50\n");
  ASSERT_EQ(patches->GetNumPatches(), 1);
  EXPECT_EQ(patches->GetPatch("Pop 1")->GetX(), 2);
  EXPECT_EQ(patches->GetPatch("Pop 1")->GetYear(2000), 50);
}

// An empty or cut-short file gives back what was read instead of failing. Without a "km" line the
// resolution stays 1.0, and with no results part the patch has no years.
TEST(LoadMP, IncompleteFilesReturnWhatWasRead) {
  EXPECT_EQ(Load("")->GetNumPatches(), 0);
  EXPECT_EQ(Load("just words\n")->GetResolution(), 1.0);
  auto noResults = Load("Pop 1,1,2\nMigration\n");
  ASSERT_EQ(noResults->GetNumPatches(), 1);
  EXPECT_TRUE(noResults->GetPatch("Pop 1")->GetYearList().empty());
  // Nothing after the last block is needed.
  EXPECT_EQ(Load(Replace(kTwoPatches, "490\n", "490"))->GetPatch("Pop 2")->GetYear(2001), 490);
}

// A block number that is unknown, missing or too large to match any patch is reported as a missing
// patch. An end of file inside the results says where it stopped. Before any block means only
// "Pop. ALL" was read. Inside patch 1 means one of its two years was given. After 1 of the 2
// blocks means "Pop. 2" never came.
TEST(LoadMP, Errors) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {Replace(kTwoPatches, "Pop. 2\n", "Pop. 9\n"), "Patch does not exist"},
      {Replace(kTwoPatches, "Pop. 2\n", "Pop.\n"), "Patch does not exist"},
      {Replace(kTwoPatches, "Pop. 2\n", "Pop. 99999999999999999999999\n"), "Patch does not exist"},
      {"Pop 1,0,0\nMigration\nPop. ALL\n1\n2\n",
       "MP file ends before the first patch block of its results"},
      {"Pop 1,0,0\nMigration\nPop. ALL\n1\n2\nPop. 1\n10\n",
       "MP file ends inside the results of patch 1"},
      {"Pop 1,0,0\nPop 2,0,0\nMigration\nPop. ALL\n1\nPop. 1\n10\n",
       "MP file ends after 1 of the 2 patch blocks of its results"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadError(c.text), c.message) << c.text;
}

// NUL is an ordinary byte of a patch name. The value line "\0\0" is two characters long, so it
// uses the year and reads 0, just as atof does on a string that starts with NUL. "1e999" reads as
// HUGE_VAL, the overflow result of strtod.
TEST(LoadMP, HostileBytesDoNotBreakTheReader) {
  using namespace std::string_literals;
  std::string nul = "Pop 1\0x,1,2\nMigration\nPop. ALL\n\0\0\nPop. 1\n\0\0\n5\n"s;
  auto patches = Load(nul);
  ASSERT_EQ(patches->GetNumPatches(), 1);
  EXPECT_EQ(patches->GetNames()[0], "Pop 1\0x"s);
  EXPECT_EQ(patches->GetPatch("Pop 1\0x"s)->GetYear(2000), 0);
  auto huge = Load("Pop 1,1e999,-1e999\nMigration\nPop. ALL\n1\nPop. 1\n1e999\n");
  EXPECT_EQ(huge->GetPatch("Pop 1")->GetYear(2000), HUGE_VAL);
}

// A failed open names the file in the message. When the path is a directory, a note saying so is
// added.
TEST(LoadMP, FilesThatCannotBeRead) {
  auto message = [](const std::string& name) {
    return ErrorMessage([&] { return TMPParser::LoadMP(name, 0); });
  };
  EXPECT_EQ(message("/nonexistent/file.mp"), "Cannot open file: /nonexistent/file.mp");
  std::string directory = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(message(directory), "Cannot open file: " + directory + " (it is a directory)");
}

}  // namespace tundrel
