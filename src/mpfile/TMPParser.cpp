#include <tundrel/mpfile/TMPParser.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include <tundrel/model/TundrelError.hpp>
#include <tundrel/util/Interruption.hpp>
#include "mpfile/DecimalReader.hpp"
#include "mpfile/LineSource.hpp"
#include "mpfile/MessageText.hpp"

namespace tundrel {

namespace TMPParser {

namespace {

enum class Phase { kBeforePatches, kInPatches, kAfterPatches };

// The year count is a count of lines, empty ones included, and says nothing of the value
// lines that follow: 50 MB of line feeds would reserve 800 MB. Room for this many years is
// made in advance, the rest as values come.
constexpr long kYearsReservedAhead = 1 << 16;

// The words of Tokenize, at most `limit` of them, as views into the text: the reader needs
// only the first few words of a line, and copying or splitting the whole of a line of
// megabytes takes many times its size.
std::vector<std::string_view> FirstWords(std::string_view text, std::string_view delimiters,
                                         std::size_t limit) {
  // find_first_of looks each character up in the set; a set of one is a plain search,
  // many times faster over a long word.
  auto wordEnd = [&](std::size_t from) {
    return delimiters.size() == 1 ? text.find(delimiters.front(), from)
                                  : text.find_first_of(delimiters, from);
  };
  std::vector<std::string_view> words;
  std::size_t start = text.find_first_not_of(delimiters);
  for (std::size_t count = 0; start != std::string_view::npos && count < limit; ++count) {
    std::size_t end = wordEnd(start);
    words.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos)
      break;
    start = text.find_first_not_of(delimiters, end);
  }
  return words;
}

// atol conventions: leading blanks skipped, the longest numeric prefix, 0 when there is
// none. A word may hold NUL bytes; the number ends there like in C.
long ReadLong(std::string_view word) {
  return std::strtol(std::string(word).c_str(), nullptr, 10);
}

bool Contains(std::string_view line, const char* keyword) {
  return line.find(keyword) != std::string_view::npos;
}

// For a patch-shaped line (at least three comma fields, the second and third whole decimal
// numbers), its length up to the end of the third field; 0 for any other line.
std::size_t PatchShapedLength(std::string_view line) {
  std::vector<std::string_view> fields = FirstWords(line, ",", 3);
  if (fields.size() < 3 || !IsWholeDecimalNumber(fields[1]) || !IsWholeDecimalNumber(fields[2]))
    return 0;
  return static_cast<std::size_t>(fields[2].data() + fields[2].size() - line.data());
}

bool HasPatchKeyword(std::string_view line) {
  return Contains(line, ".KCH") || Contains(line, "Pop") || Contains(line, ".DCH");
}

TPatch* ParsePatchFields(std::string_view line) {
  std::vector<std::string_view> fields = FirstWords(line, ",", 3);
  std::string name(fields.empty() ? std::string_view() : fields[0]);
  double x = fields.size() > 1 ? ReadDecimal(fields[1]) : 0.0;
  double y = fields.size() > 2 ? ReadDecimal(fields[2]) : 0.0;
  return new TPatch(name, "", x, y);
}

// The last blank-separated word in front of the first k or m; 0 when there is none.
double ReadResolution(std::string_view line) {
  std::vector<std::string_view> beforeUnit = FirstWords(line, "km", 1);
  if (beforeUnit.empty())
    return 0.0;
  std::string_view text = beforeUnit.front();
  std::size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos)
    return 0.0;
  std::size_t blank = text.find_last_of(' ', last);
  std::size_t first = blank == std::string_view::npos ? 0 : blank + 1;
  return ReadDecimal(text.substr(first, last + 1 - first));
}

// The patch lines, numbered from 1 in file order. The part opens at a patch-shaped line
// with a keyword; title lines such as "Pop20 scenario, dispersal 10x" hold a keyword too
// but lack the shape. Freely named patches ("Ridge", "BFF") hold none, so the run of
// patch-shaped lines right above the opening line joins the part, first; and when
// "Migration" comes before any opening line, the run right above it is the whole part.
class PatchPart {
 public:
  explicit PatchPart(TPatches& patches) : patches(patches) {}

  void Read(std::string_view line) {
    if (phase == Phase::kInPatches) {
      if (Contains(line, "Migration"))
        phase = Phase::kAfterPatches;
      else
        Add(ParsePatchFields(line));
      return;
    }
    if (phase == Phase::kAfterPatches)
      return;
    std::size_t shapedLength = PatchShapedLength(line);
    bool opens = shapedLength > 0 && HasPatchKeyword(line);
    if (Contains(line, "Migration")) {
      if (!runAbove.empty() || opens) {
        AddRunAbove();
        phase = Phase::kAfterPatches;
      }
    } else if (opens) {
      AddRunAbove();
      Add(ParsePatchFields(line));
      phase = Phase::kInPatches;
    } else if (shapedLength > 0) {
      runAbove.append(line.substr(0, shapedLength));
      runAbove += '\n';
    } else {
      runAbove.clear();
    }
  }

  const std::vector<std::string>& NamesByNumber() const { return namesByNumber; }

 private:
  void Add(TPatch* made) {
    std::unique_ptr<TPatch> patch(made);
    namesByNumber.push_back(patch->GetName());
    patches.AddPatch(patch.release());
  }

  void AddRunAbove() {
    std::string_view run = runAbove;
    for (std::size_t start = 0; start < run.size();) {
      std::size_t end = run.find('\n', start);
      Add(ParsePatchFields(run.substr(start, end - start)));
      start = end + 1;
    }
    runAbove.clear();
  }

  TPatches& patches;
  Phase phase = Phase::kBeforePatches;
  // While no part has opened, the first three fields of each patch-shaped line directly
  // above the current line, each ended by a line feed (which no line holds): patches are
  // made only for a run that joins the part, and a long run that does not costs little.
  std::string runAbove;
  std::vector<std::string> namesByNumber;
};

// Templated on the line source, so that the reader of a file calls BlockLines directly.
template <typename Lines>
class ResultsReader {
 public:
  ResultsReader(Lines& lines, long startYear, TPatches& patches,
                const std::vector<std::string>& namesByNumber)
      : lines(lines), startYear(startYear), patches(patches), namesByNumber(namesByNumber) {}

  void Read() {
    long years = CountYears();
    long blocks = patches.GetNumPatches();
    for (long block = 0; block < blocks; ++block) {
      CheckForInterrupt();
      if (block > 0 && !lines.Next(header)) {
        throw TundrelError("MP file ends after " + std::to_string(block) + " of the " +
                           std::to_string(blocks) + " patch blocks of its results");
      }
      ReadBlock(years);
    }
  }

 private:
  // Every line up to the next "Pop." line is one year, blank lines included.
  long CountYears() {
    long years = 0;
    while (lines.Next(header)) {
      if (Contains(header, "Pop."))
        return years;
      ++years;
    }
    throw TundrelError("MP file ends before the first patch block of its results");
  }

  // The first word of a value line as Tokenize at " " gives it, without copying;
  // empty when the line holds only blanks.
  static std::string_view FirstWord(std::string_view line) {
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos)
      return {};
    return line.substr(start, line.find(' ', start) - start);
  }

  // ReadDecimal of FirstWord, false for a line of blanks. A plain number followed by a
  // blank or the line end, the usual value line, is read in the same pass that finds it.
  static bool ReadFirstWord(std::string_view line, double& population) {
    const char* at = line.data();
    const char* end = at + line.size();
    while (at != end && *at == ' ')
      ++at;
    if (at == end)
      return false;
    if (ReadPlainDecimal(at, end, population) && (at == end || *at == ' '))
      return true;
    population = ReadDecimal(FirstWord(line));
    return true;
  }

  void ReadBlock(long years) {
    std::vector<std::string_view> words = FirstWords(header, ". ", 2);
    long number = words.size() >= 2 ? ReadLong(words[1]) : 0;
    TPatch* patch = patches.GetPatch(NameOf(number));
    patch->ReserveYears(static_cast<std::size_t>(std::min(years, kYearsReservedAhead)));
    std::string_view line;
    for (long i = 0; i < years;) {
      if (!lines.Next(line)) {
        throw TundrelError("MP file ends inside the results of patch " + std::to_string(number));
      }
      if (line.size() < 2)
        continue;
      double population;
      if (!ReadFirstWord(line, population))
        continue;
      patch->SetYear(startYear + i, population);
      ++i;
    }
  }

  // Patch lines are numbered from 1 in file order; an unknown number names no patch.
  std::string NameOf(long number) {
    if (number < 1 || static_cast<std::size_t>(number) > namesByNumber.size())
      return "";
    return namesByNumber[number - 1];
  }

  Lines& lines;
  long startYear;
  TPatches& patches;
  const std::vector<std::string>& namesByNumber;
  // The current block header; a view, so every block parses it before reading its lines.
  std::string_view header;
};

template <typename Lines>
TPatches* LoadLines(Lines& lines, long startYear, std::vector<std::string>& patchLineNames) {
  std::unique_ptr<TPatches> result(new TPatches());
  bool resolutionFound = false;
  PatchPart patchPart(*result);
  std::string_view line;
  for (std::size_t count = 1; lines.Next(line); ++count) {
    // Lines before the results are few in a model's file, but a file may be anything.
    if (count % 4096 == 0)
      CheckForInterrupt();
    if (!resolutionFound && Contains(line, "km")) {
      result->SetResolution(ReadResolution(line));
      resolutionFound = true;
    }
    patchPart.Read(line);
    if (Contains(line, "Pop. ALL")) {
      ResultsReader<Lines>(lines, startYear, *result, patchPart.NamesByNumber()).Read();
      break;
    }
  }
  patchLineNames = patchPart.NamesByNumber();
  return result.release();
}

template <typename Lines>
TPatches* LoadChecked(std::istream& in, Lines& lines, long startYear,
                      std::vector<std::string>& patchLineNames) {
  std::unique_ptr<TPatches> result(LoadLines(lines, startYear, patchLineNames));
  if (in.bad())
    throw TundrelError("Cannot read MP file");
  return result.release();
}

}  // namespace

void Tokenize(const std::string& text, std::vector<std::string>& tokens,
              const std::string& delimiters) {
  for (std::string_view word : FirstWords(text, delimiters, std::string_view::npos))
    tokens.emplace_back(word);
}

TPatch* ParsePatchLine(std::string line) {
  return ParsePatchFields(line);
}

TPatches* LoadMP(std::istream& in, long startYear) {
  StreamLines lines(in);
  std::vector<std::string> patchLineNames;
  return LoadChecked(in, lines, startYear, patchLineNames);
}

TPatches* LoadMP(std::string fileName, long startYear) {
  std::vector<std::string> patchLineNames;
  return LoadMP(fileName, startYear, patchLineNames);
}

TPatches* LoadMP(std::string fileName, long startYear, std::vector<std::string>& patchLineNames) {
  std::string shownName = EscapeControlCharacters(fileName);
  std::error_code ignored;
  if (std::filesystem::is_directory(fileName, ignored)) {
    throw TundrelError("Cannot open file: " + shownName + " (it is a directory)");
  }
  std::ifstream in(fileName, std::ios::binary);
  if (!in.is_open())
    throw TundrelError("Cannot open file: " + shownName);
  try {
    // The file is the reader's own, so it may read ahead in large blocks.
    BlockLines lines(in);
    return LoadChecked(in, lines, startYear, patchLineNames);
  } catch (const TundrelError&) {
    if (in.bad())
      throw TundrelError("Cannot read file: " + shownName);
    throw;
  }
}

}  // namespace TMPParser

}  // namespace tundrel
