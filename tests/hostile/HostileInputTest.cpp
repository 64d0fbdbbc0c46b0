// Damaged and hostile input, end to end through the built binary: whatever the file and
// the arguments, a run ends (it does not hang) within bounded memory, with either the whole
// report (status 0) or one message line on standard error (status 2; 1 only for usage).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/ProgramRun.hpp"

namespace tundrel {

namespace {

using ProgramRun::Outcome;
using ProgramRun::Scratch;

// The sanitizers add their own bookkeeping memory.
constexpr long kMemoryLimitMegabytes = ProgramRun::kSanitized ? 640 : 320;
constexpr std::size_t kLongLineBytes = 50u << 20;

Outcome RunBinary(const Scratch& scratch, const std::vector<std::string>& arguments) {
  ProgramRun::Options options;
  options.memoryLimitMegabytes = kMemoryLimitMegabytes;
  return ProgramRun::Run(scratch, arguments, options);
}

std::string Example() {
  return ProgramRun::ExampleText();
}

// The contract of every run, whatever its input.
void ExpectOrderlyEnd(const Outcome& outcome, bool usage = false) {
  SCOPED_TRACE(ProgramRun::Describe(outcome));
  ASSERT_FALSE(outcome.timedOut) << "no end within " << ProgramRun::kHangGuardSeconds << " s";
  ASSERT_EQ(outcome.signal, 0) << "killed by a signal";
  EXPECT_LT(outcome.peakMegabytes, kMemoryLimitMegabytes);
  if (usage) {
    EXPECT_EQ(outcome.status, 1);
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_EQ(outcome.err.find('\n'), std::string::npos);
    return;
  }
  ASSERT_TRUE(outcome.status == 0 || outcome.status == 2);
  // Report lines are whole lines, also when the run stops part way.
  EXPECT_TRUE(outcome.out.empty() || outcome.out.back() == '\n');
  if (outcome.status == 0) {
    EXPECT_TRUE(outcome.err.empty());
    EXPECT_NE(outcome.out.find("\nInitial Coords"), std::string::npos);
  } else {
    ASSERT_GE(outcome.err.size(), 2u);
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one message line";
    // The memory cap was hit, or a failure without a message of the program's own.
    EXPECT_NE(outcome.err, "Out of memory\n");
    EXPECT_EQ(outcome.err.rfind("Unexpected error", 0), std::string::npos);
  }
}

// Arguments after the file name: plain, with burn-in and cleaning, with each smoothing.
const std::vector<std::vector<std::string>> kRunSettings = {
    {"1990", "Y", "0.1", ","},
    {"1990", "X", "0.25", ";", "3", "2"},
    {"1990", "Y", "0.1", ",", "5", "0", "sma", "3"},
    {"1990", "Y", "0.5", ",", "0", "1", "smm", "4"},
    {"1990", "X", "0.1", ",", "2", "0", "exp", "3"},
};

std::vector<std::string> Arguments(const std::string& file, std::size_t settings = 0) {
  std::vector<std::string> arguments{file};
  const auto& chosen = kRunSettings[settings % kRunSettings.size()];
  arguments.insert(arguments.end(), chosen.begin(), chosen.end());
  return arguments;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

// Prefix lengths of the example: every cut at a line end (after and before the line
// feed), and one position inside every third line.
std::vector<std::size_t> PrefixLengths(const std::string& text) {
  std::vector<std::size_t> lengths{0};
  std::size_t lineStart = 0;
  for (std::size_t at = 0, line = 0; at < text.size(); ++at) {
    if (text[at] != '\n')
      continue;
    lengths.push_back(at);
    lengths.push_back(at + 1);
    std::size_t length = at - lineStart;
    if (line % 3 == 0 && length > 2)
      lengths.push_back(lineStart + 1 + (line * 7919) % (length - 1));
    lineStart = at + 1;
    ++line;
  }
  return lengths;
}

constexpr std::size_t kPrefixChunks = 8;

class ExamplePrefix : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ExamplePrefix, EndsWithTheReportOrOneMessage) {
  Scratch scratch;
  std::string example = Example();
  ASSERT_FALSE(example.empty());
  std::vector<std::size_t> lengths = PrefixLengths(example);
  for (std::size_t i = GetParam(); i < lengths.size(); i += kPrefixChunks) {
    SCOPED_TRACE("prefix of " + std::to_string(lengths[i]) + " bytes");
    std::string file = scratch.Write("prefix.mp", example.substr(0, lengths[i]));
    ExpectOrderlyEnd(RunBinary(scratch, Arguments(file, i)));
    if (HasFatalFailure())
      return;
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, ExamplePrefix, ::testing::Range<std::size_t>(0, kPrefixChunks));

TEST(HostileFiles, EmptyDirectoryMissingAndRandomBytes) {
  Scratch scratch;
  std::mt19937 random(20240611);
  std::string bytes(64 * 1024, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random());
  std::string randomFile = scratch.Write("random.mp", bytes);
  std::string emptyFile = scratch.Write("empty.mp", "");
  for (std::size_t settings = 0; settings < kRunSettings.size(); ++settings) {
    for (const std::string& file :
         {emptyFile, scratch.Path("").string(), scratch.Path("missing.mp").string(), randomFile}) {
      SCOPED_TRACE(file);
      ExpectOrderlyEnd(RunBinary(scratch, Arguments(file, settings)));
    }
  }
}

TEST(HostileFiles, NulBytesInsideLines) {
  Scratch scratch;
  std::string example = Example();
  std::string nul(1, '\0');
  for (const char* line : {"cell length 2.5", "Pop 3,3069.000", "Migration", "Pop. ALL", "Pop. 2",
                           "4827 4344", "Pop 1,1002"}) {
    std::string text = example;
    std::string target = line;
    std::size_t at = text.find(target);
    ASSERT_NE(at, std::string::npos) << target;
    text.insert(at + target.size() / 2, nul);
    text.insert(at + target.size() + 1, nul + nul);
    SCOPED_TRACE(target);
    std::string file = scratch.Write("nul.mp", text);
    for (std::size_t settings = 0; settings < kRunSettings.size(); ++settings)
      ExpectOrderlyEnd(RunBinary(scratch, Arguments(file, settings)));
  }
}

// A line without a line feed in each part of the file where a line is split into words:
// the text before it, then the pattern repeated.
struct LongLine {
  const char* part;
  std::string before;
  std::string pattern;
};

std::vector<LongLine> LongLinesInEveryPart() {
  std::string example = Example();
  std::string header = example.substr(0, example.find("Pop 1,"));
  std::string untilFirstBlock = example.substr(0, example.find("Pop. 1\n") + 7);
  return {
      {"header, no keyword", "", "x"},
      {"resolution line", "", "1 2 "},
      {"patch line", "", "Pop 1,2,3,"},
      {"patch part", header + "Pop 1,1,1\n", "a,1,"},
      {"year count", header + "Pop 1,1,1\nMigration\nPop. ALL\n", "1 "},
      {"block header", header + "Pop 1,1,1\nMigration\nPop. ALL\n1\nPop. 1\n", "1 "},
      {"block header words", header + "Pop 1,1,1\nMigration\nPop. ALL\n1\n", "Pop. 1"},
      {"value line", untilFirstBlock, "12 "},
  };
}

// Writes the file piece by piece: the test process's own size would count in the peak
// memory of the run it starts.
std::string WriteLongLine(const Scratch& scratch, const LongLine& line, std::size_t bytes) {
  std::string path = scratch.Path("long.mp").string();
  std::ofstream out(path, std::ios::binary);
  out << line.before;
  std::string piece;
  while (piece.size() < (1u << 16))
    piece += line.pattern;
  for (std::size_t written = 0; written < bytes; written += piece.size())
    out.write(piece.data(), static_cast<std::streamsize>(std::min(piece.size(), bytes - written)));
  return path;
}

TEST(HostileFiles, FiftyMegabyteLineWithoutLineFeed) {
  Scratch scratch;
  for (const LongLine& line : LongLinesInEveryPart()) {
    SCOPED_TRACE(line.part);
    ExpectOrderlyEnd(RunBinary(scratch, Arguments(WriteLongLine(scratch, line, kLongLineBytes))));
  }
}

// The program against itself: four times the line must take less than eight times the
// CPU time (four when the cost is linear, sixteen when quadratic), and the peak memory
// stays within about twice the line. The least of three runs evens out a busy machine.
TEST(HostileFiles, LongLineCostGrowsLinearly) {
  constexpr std::size_t kSmall = 24u << 20, kLarge = 4 * kSmall;
  Scratch scratch;
  for (const LongLine& line : LongLinesInEveryPart()) {
    SCOPED_TRACE(line.part);
    double cpuSeconds[2] = {0, 0};
    long peakMegabytes[2] = {0, 0};
    for (int size = 0; size < 2; ++size) {
      std::string file = WriteLongLine(scratch, line, size == 0 ? kSmall : kLarge);
      for (int run = 0; run < 3; ++run) {
        Outcome outcome = RunBinary(scratch, Arguments(file));
        ExpectOrderlyEnd(outcome);
        if (run == 0 || outcome.cpuSeconds < cpuSeconds[size])
          cpuSeconds[size] = outcome.cpuSeconds;
        peakMegabytes[size] = std::max(peakMegabytes[size], outcome.peakMegabytes);
      }
    }
    std::cout << line.part << ": " << (kSmall >> 20) << " MiB " << cpuSeconds[0] << " s CPU, "
              << peakMegabytes[0] << " MiB peak; " << (kLarge >> 20) << " MiB " << cpuSeconds[1]
              << " s CPU, " << peakMegabytes[1] << " MiB peak; ratio "
              << cpuSeconds[1] / cpuSeconds[0] << "\n";
    EXPECT_LT(cpuSeconds[1], 8 * cpuSeconds[0]);
    if (!ProgramRun::kSanitized) {
      EXPECT_LT(peakMegabytes[1], 2 * static_cast<long>(kLarge >> 20) + 16);
    }
  }
}

// An endless line: the buffer doubles until the memory cap stops it, at once rather than
// after hours of copying. (The sanitizers end a failed allocation by a report of their own.)
TEST(HostileFiles, EndlessLineRunsOutOfMemory) {
  if (ProgramRun::kSanitized)
    GTEST_SKIP() << "an allocation the sanitizers refuse ends the run";
  Scratch scratch;
  Outcome outcome = RunBinary(scratch, Arguments("/dev/zero"));
  SCOPED_TRACE(ProgramRun::Describe(outcome));
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "Out of memory\n");
}

TEST(HostileFiles, MillionLinesAfterPopAllWithoutBlockHeader) {
  Scratch scratch;
  std::string text = "Pop 1,0,0\nMigration\nPop. ALL\n";
  for (int line = 0; line < 1000000; ++line)
    text += "4827 4344\n";
  Outcome outcome = RunBinary(scratch, Arguments(scratch.Write("million.mp", text)));
  ExpectOrderlyEnd(outcome);
  EXPECT_EQ(outcome.err, "MP file ends before the first patch block of its results\n");
}

// Empty lines count as years but hold no population: the year count can be far larger
// than the values that follow it.
TEST(HostileFiles, FiftyMegabytesOfEmptyYearLines) {
  Scratch scratch;
  std::string text = "Pop 1,0,0\nMigration\nPop. ALL\n";
  text.append(kLongLineBytes, '\n');
  text += "Pop. 1\n4827\n";
  Outcome outcome = RunBinary(scratch, Arguments(scratch.Write("empty_years.mp", text)));
  ExpectOrderlyEnd(outcome);
  EXPECT_EQ(outcome.err, "MP file ends inside the results of patch 1\n");
}

TEST(HostileFiles, BlockHeaderFarBeyondThePatches) {
  Scratch scratch;
  std::string example = Example();
  for (const char* header :
       {"Pop. 13", "Pop. 99999999999999999999999", "Pop. -1", "Pop. 0x1p3", "Pop. 2147483648"}) {
    SCOPED_TRACE(header);
    std::string file =
        scratch.Write("beyond.mp", Replace(example, "Pop. 7\n", header + std::string("\n")));
    Outcome outcome = RunBinary(scratch, Arguments(file));
    ExpectOrderlyEnd(outcome);
    EXPECT_EQ(outcome.err, "Patch does not exist\n");
  }
}

// Numbers that strtod reads as infinities, not-a-number or hexadecimal, in every numeric
// field of the file and of the command line.
const char* const kOddNumbers[] = {"1e999", "-1e999", "-nan", "0x1p3", "nan(1)", "1e-400"};

TEST(HostileNumbers, InEveryNumericFieldOfTheFile) {
  Scratch scratch;
  std::string example = Example();
  for (const char* number : kOddNumbers) {
    std::string odd = number;
    struct Field {
      const char* name;
      std::string text;
    };
    for (const Field& field : std::vector<Field>{
             {"resolution", Replace(example, "cell length 2.5 km", "cell length " + odd + " km")},
             {"x", Replace(example, "Pop 2,1938.000,", "Pop 2," + odd + ",")},
             {"y", Replace(example, "Pop 2,1938.000,1057.000,", "Pop 2,1938.000," + odd + ",")},
             {"every x and y",
              [&] {
                std::string text = example;
                for (int patch = 1; patch <= 12; ++patch) {
                  std::string prefix = "Pop " + std::to_string(patch) + ",";
                  std::size_t at = text.find(prefix) + prefix.size();
                  std::size_t end = text.find(',', text.find(',', at) + 1);
                  text.replace(at, end - at, odd + "," + odd);
                }
                return text;
              }()},
             {"year count line", Replace(example, "Pop. ALL\n4827", "Pop. ALL\n" + odd)},
             {"block header", Replace(example, "Pop. 3\n", "Pop. " + odd + "\n")},
             {"population", Replace(example, "Pop. 2\n", "Pop. 2\n" + odd + " ")},
             {"every population of a patch",
              [&] {
                std::string text = example;
                std::size_t at = text.find("Pop. 5\n") + 7;
                std::size_t end = text.find("Pop.", at);
                std::string block;
                for (std::size_t line = at; line < end; line = text.find('\n', line) + 1)
                  block += odd + "\n";
                return text.replace(at, end - at, block);
              }()},
         }) {
      SCOPED_TRACE(odd + " as " + field.name);
      std::string file = scratch.Write("odd.mp", field.text);
      for (std::size_t settings = 0; settings < kRunSettings.size(); ++settings)
        ExpectOrderlyEnd(RunBinary(scratch, Arguments(file, settings)));
    }
  }
}

TEST(HostileNumbers, InEveryNumericArgument) {
  Scratch scratch;
  std::string file = scratch.Write("valley.mp", Example());
  // file startyear axis threshold delimiter burn-in cleaning type window
  const std::vector<std::string> base{file, "1990", "Y", "0.1", ",", "2", "3", "smm", "3"};
  std::vector<std::string> odd(std::begin(kOddNumbers), std::end(kOddNumbers));
  odd.insert(odd.end(), {"2147483647", "-2147483648", "99999999999999999999", "-1", "0"});
  for (std::size_t position : {1, 3, 5, 6, 8}) {
    for (const std::string& number : odd) {
      for (const char* type : {"sma", "exp", "smm"}) {
        std::vector<std::string> arguments = base;
        arguments[position] = number;
        arguments[7] = type;
        SCOPED_TRACE("argument " + std::to_string(position) + " = " + number + ", " + type);
        ExpectOrderlyEnd(RunBinary(scratch, arguments));
      }
    }
  }
}

// A patch's first and last years start at 99999999 and 0 and only widen, so years beyond
// them stretch the year list to reach the bound: up to two billion years.
TEST(HostileNumbers, StartYearsFarOutsideTheYearBounds) {
  Scratch scratch;
  std::string example = Example();
  std::string valley = scratch.Write("valley.mp", example);
  // Patch 12 gets no block and so no years; the bounds of every other patch stay the file's.
  std::string repeated = scratch.Write("repeated.mp", Replace(example, "Pop. 12\n", "Pop. 11\n"));
  for (const std::string& file : {valley, repeated}) {
    for (const char* startYear : {"2147483647", "-2147483648", "100000000", "-30000000"}) {
      SCOPED_TRACE(file + " from " + startYear);
      std::vector<std::string> arguments = Arguments(file);
      arguments[1] = startYear;
      ExpectOrderlyEnd(RunBinary(scratch, arguments));
    }
  }
}

TEST(HostileNumbers, ThresholdsOutsideTheUnitRange) {
  Scratch scratch;
  std::string file = scratch.Write("valley.mp", Example());
  for (const char* threshold : {"5", "0", "-1", "1", "1.0000001"}) {
    for (std::size_t settings = 0; settings < kRunSettings.size(); ++settings) {
      std::vector<std::string> arguments = Arguments(file, settings);
      arguments[3] = threshold;
      SCOPED_TRACE(std::string("threshold ") + threshold);
      Outcome outcome = RunBinary(scratch, arguments);
      ExpectOrderlyEnd(outcome);
      EXPECT_EQ(outcome.status, 0);
    }
  }
}

TEST(HostileArguments, TooFewArgumentsGiveTheUsage) {
  Scratch scratch;
  ExpectOrderlyEnd(RunBinary(scratch, {"\x01\xff", "", "", ""}), true);
  ExpectOrderlyEnd(RunBinary(scratch, {"missing.mp", "1990", "Y", "0.1", ",", "0", "0", "smm"}),
                   true);
}

}  // namespace

}  // namespace tundrel
