/*
 * Runs the command-line tool: reads positional settings, loads an MP file into patches, optionally
 * drops small patches, computes the northern and southern edge centroid series and their shifts
 * from the burn-in year, optionally smooths the shifts, and writes a delimited report to out.
 * RunTundrel is the entry point; it returns status 1 for a short command line, 2 after any
 * exception (with a message on err) and 0 on success. Inside Run the order matters: the year span
 * is checked before the edges are computed, and smoothing comes before FirstReportYear because
 * smoothing can empty the shift series. Each report line is flushed as it is written, so lines
 * written before an error remain in the output.
 */
#include "driver/TundrelRun.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>

#include "analysis/TCentroidTools.hpp"
#include "driver/NumberFormat.hpp"
#include "driver/ReportStream.hpp"
#include "model/TCentroids.hpp"
#include "model/TPatches.hpp"
#include "model/TundrelError.hpp"
#include "mpfile/TMPParser.hpp"

const char* const kUsageMessage =
    "Usage: Tundrel filename startyear XorY Threshold delimiter [burn-in] "
    "[patch_size_threshold] [moving_average_type (sma | exp | smm) window_size prediction]";

namespace {

// Exit statuses returned by RunTundrel; a successful run returns 0.
constexpr int kStatusUsage = 1;
constexpr int kStatusError = 2;

enum class Smoothing { kNone, kMovingAverage, kExponential, kMovingMedian };

struct RunSettings {
  std::string fileName;
  long startYear = 0;
  char axis = '\0';
  double threshold = 0.0;
  std::string delimiter;
  long burnIn = 0;
  long patchSizeThreshold = 0;
  Smoothing smoothing = Smoothing::kNone;
  long window = 0;
};

// The command line is too short for the settings it names.
struct UsageRequested {};

// atol conventions, saturated to the signed 32-bit range that years and counts use.
long ReadIntegerArgument(const char* text) {
  // Text that is not a number reads as 0, and "12abc" reads as 12. On a platform with 64-bit long,
  // "5000000000" is clamped to 2147483647.
  long value = std::strtol(text, nullptr, 10);
  if (value < INT32_MIN)
    return INT32_MIN;
  if (value > INT32_MAX)
    return INT32_MAX;
  return value;
}

double ReadFloatArgument(const char* text) {
  return std::strtod(text, nullptr);
}

Smoothing ReadSmoothingType(const std::string& type) {
  if (type == "sma")
    return Smoothing::kMovingAverage;
  if (type == "exp")
    return Smoothing::kExponential;
  if (type == "smm")
    return Smoothing::kMovingMedian;
  // Thrown as a string literal, which RunTundrel catches in its const char* handler and prints as
  // is.
  throw "Unknown moving average";
}

// `count` excludes the program name, so setting n is arguments[n]. The caller guarantees count >=
// 5. Example: count 8 means a smoothing type is given without its window.
RunSettings ReadSettings(int count, const char* const arguments[]) {
  RunSettings settings;
  settings.fileName = arguments[1];
  settings.startYear = ReadIntegerArgument(arguments[2]);
  // Only the first character of the axis word is kept.
  settings.axis = arguments[3][0];
  settings.threshold = ReadFloatArgument(arguments[4]);
  settings.delimiter = arguments[5];
  if (count >= 6)
    settings.burnIn = ReadIntegerArgument(arguments[6]);
  if (count >= 7)
    settings.patchSizeThreshold = ReadIntegerArgument(arguments[7]);
  if (count >= 8) {
    settings.smoothing = ReadSmoothingType(arguments[8]);
    // The type is read before this check, so an unknown type fails with its own message even when
    // the window is missing.
    if (count == 8)
      throw UsageRequested();
    settings.window = ReadIntegerArgument(arguments[9]);
    // Checks the window while reading settings, before any file is loaded.
    TCentroidTools::RequireWindow(settings.window);
  }
  return settings;
}

// Writes report lines: fields joined by the delimiter, each line flushed at once so a
// run that stops on an error leaves every line before it.
class ReportWriter {
 public:
  // Only a reference to the delimiter is kept, so the string must outlive the writer; Run passes
  // settings.delimiter, which lasts for the whole run.
  ReportWriter(std::ostream& out, const std::string& delimiter) : out(out), delimiter(delimiter) {}

  void Line(std::initializer_list<std::string> fields) {
    // errno is cleared before writing, so any value found afterwards comes from this line's
    // output.
    errno = 0;
    // A delimiter goes between fields only: one field gives no delimiter, and an empty list gives
    // a bare newline.
    bool first = true;
    for (const std::string& field : fields) {
      if (!first)
        out << delimiter;
      out << field;
      first = false;
    }
    out << '\n' << std::flush;
    RequireWritten(out);
  }

 private:
  std::ostream& out;
  const std::string& delimiter;
};

// Examples: 1 gives "1 year", 0 gives "0 years", 15 gives "15 years".
std::string CountOfYears(std::size_t years) {
  return std::to_string(years) + (years == 1 ? " year" : " years");
}

// The shift series start at position burn-in of the year list; when there is no such
// position the run has nothing to report, and the message says why.
void RequireYearsToReport(const RunSettings& settings, TPatches* current, TCentroids* centroids) {
  std::size_t years = centroids->GetYearList().size();
  std::string why;
  // The checks run in this order so that an empty or fully cleaned file is reported before
  // anything about years or burn-in.
  if (current->GetNumPatches() == 0) {
    why = settings.patchSizeThreshold > 0 ? "cleaning removed every patch"
                                          : "the MP file has no patches";
  } else if (years == 0) {
    why = "the patches hold no years";
  } else if (settings.burnIn < 0) {
    why = "burn-in " + FormatInteger(settings.burnIn) + " is negative";
  } else if (static_cast<std::size_t>(settings.burnIn) >= years) {
    why = "burn-in " + FormatInteger(settings.burnIn) + " is not below the " + CountOfYears(years) +
          " of the file";
  } else {
    return;
  }
  throw TundrelError("No years to report: " + why);
}

// Years beyond this many (a start year far outside 0 to 99999999 stretches the year list
// to billions) would keep the run going for hours and fill memory with empty rows.
constexpr long kMostYears = 1000000;

void RequireYearSpanWithinLimit(TPatches* current) {
  TCentroidTools::YearSpan span = TCentroidTools::GetYearSpan(current);
  if (span.Count() > kMostYears) {
    throw TundrelError("Too many years to report: the patches' years span " +
                       FormatInteger(span.Count()) + " years, from " + FormatInteger(span.first) +
                       " to " + FormatInteger(span.last) + " (at most " +
                       FormatInteger(kMostYears) + ")");
  }
}

// Both edges' centroid series and their shifts from the first year after the burn-in.
// North walks from the smallest coordinate, south from the largest.
struct EdgeSeries {
  std::unique_ptr<TCentroids> northCentroids;
  std::unique_ptr<TCentroids> southCentroids;
  std::unique_ptr<TCentroids> northShifts;
  std::unique_ptr<TCentroids> southShifts;
};

// The southern centroids are computed and checked before anything else, so a run with no years
// fails before the northern edge is computed, and burnIn is validated before GetRangeCoordShifts
// uses it.
void ComputeEdges(const RunSettings& settings, TPatches* current, EdgeSeries& edges) {
  edges.southCentroids.reset(TCentroidTools::GetSubpopulationWeightedMeans(
      current, settings.threshold, settings.axis, false));
  RequireYearsToReport(settings, current, edges.southCentroids.get());
  edges.southShifts.reset(
      TCentroidTools::GetRangeCoordShifts(edges.southCentroids.get(), settings.burnIn));
  edges.northCentroids.reset(TCentroidTools::GetSubpopulationWeightedMeans(
      current, settings.threshold, settings.axis, true));
  edges.northShifts.reset(
      TCentroidTools::GetRangeCoordShifts(edges.northCentroids.get(), settings.burnIn));
}

void WriteYearRows(ReportWriter& report, const EdgeSeries& edges, double resolution) {
  // A resolution other than exactly 1.0 adds four columns scaled by it. In those columns south
  // comes before north, while the unscaled columns put north first.
  bool inKilometres = resolution != 1.0;
  if (inKilometres) {
    report.Line(
        {"Year", "X", "Y", "Year", "X", "Y", "Year", "X(km)", "Y(km)", "Year", "X(km)", "Y(km)"});
  } else {
    report.Line({"Year", "X", "Y", "Year", "X", "Y"});
  }
  // Rows follow the northern year list, and each southern point is looked up by the same year.
  for (long year : edges.northShifts->GetYearList()) {
    std::unique_ptr<TPoint> north(edges.northShifts->GetCoords(year));
    std::unique_ptr<TPoint> south(edges.southShifts->GetCoords(year));
    std::string y = FormatInteger(year);
    if (inKilometres) {
      report.Line({y, FormatNumber(north->X()), FormatNumber(north->Y()), y,
                   FormatNumber(south->X()), FormatNumber(south->Y()), y,
                   FormatNumber(resolution * south->X()), FormatNumber(resolution * south->Y()), y,
                   FormatNumber(resolution * north->X()), FormatNumber(resolution * north->Y())});
    } else {
      report.Line({y, FormatNumber(north->X()), FormatNumber(north->Y()), y,
                   FormatNumber(south->X()), FormatNumber(south->Y())});
    }
  }
}

// Replaces both shift series by their smoothed forms, north first. The median smoothing
// reports its progress in the report itself.
void SmoothShifts(const RunSettings& settings, EdgeSeries& edges, ReportWriter& report) {
  // Returns a new series that the caller takes ownership of. kNone gives nullptr, but the early
  // return below means the lambda is never called with it.
  auto smooth = [&](TCentroids* shifts) -> TCentroids* {
    switch (settings.smoothing) {
      case Smoothing::kMovingAverage:
        return TCentroidTools::MovingAverage(shifts, settings.window);
      case Smoothing::kMovingMedian:
        return TCentroidTools::MedianSmoothing(shifts, settings.window);
      case Smoothing::kExponential:
        // Example: window 9 gives a weight of 2/10 = 0.2, and window 1 gives 1.
        return TCentroidTools::ExponentialSmoothing(shifts, 2.0 / (settings.window + 1.0));
      case Smoothing::kNone:
        break;
    }
    return nullptr;
  };
  if (settings.smoothing == Smoothing::kNone)
    return;
  bool median = settings.smoothing == Smoothing::kMovingMedian;
  if (median)
    report.Line({"Smooth the northern shifts"});
  // Each smoothed series is built from the old one before replacing it; the move assignment then
  // frees the old series.
  std::unique_ptr<TCentroids> north(smooth(edges.northShifts.get()));
  if (median)
    report.Line({"Reassign"});
  edges.northShifts = std::move(north);
  if (median)
    report.Line({"Smooth the southern shifts"});
  std::unique_ptr<TCentroids> south(smooth(edges.southShifts.get()));
  if (median)
    report.Line({"Reassign"});
  edges.southShifts = std::move(south);
}

// Gives an empty label for kNone, but Run writes this line only when smoothing is set.
std::string SmoothingLabel(Smoothing smoothing) {
  switch (smoothing) {
    case Smoothing::kMovingAverage:
      return "Simple moving average smoothing window";
    case Smoothing::kExponential:
      return "Exponential smoothing window";
    case Smoothing::kMovingMedian:
      return "Simple moving median smoothing window";
    case Smoothing::kNone:
      break;
  }
  return "";
}

// The first reported year; a smoothing window longer than the shift series leaves none.
long FirstReportYear(const RunSettings& settings, const EdgeSeries& edges, std::size_t totalYears) {
  std::vector<long> years = edges.northShifts->GetYearList();
  if (years.empty()) {
    // Example: 20 total years with burn-in 5 gives a shift series of 15 years.
    std::size_t shiftYears = totalYears - static_cast<std::size_t>(settings.burnIn);
    throw TundrelError("No years to report: the smoothing window " +
                       FormatInteger(settings.window) + " is longer than the " +
                       CountOfYears(shiftYears) + " of the shift series");
  }
  return years.front();
}

void Run(const RunSettings& settings, std::ostream& out) {
  ReportWriter report(out, settings.delimiter);
  // The loaded patches are owned here. Each later reset frees the previous object only after its
  // replacement has been built from it.
  std::unique_ptr<TPatches> current(TMPParser::LoadMP(settings.fileName, settings.startYear));
  report.Line({"Num patches loaded", FormatInteger(current->GetNumPatches())});

  if (settings.patchSizeThreshold > 0) {
    current.reset(TCentroidTools::CleanPatches(current.get(), settings.patchSizeThreshold));
    report.Line({"Patch size threshold", FormatInteger(settings.patchSizeThreshold)});
    report.Line({"Num patches after cleaning", FormatInteger(current->GetNumPatches())});
  }
  // Read before the patches are released; WriteYearRows needs it later.
  double resolution = current->GetResolution();
  report.Line({"Resolution(km)", FormatNumber(resolution)});

  RequireYearSpanWithinLimit(current.get());
  EdgeSeries edges;
  ComputeEdges(settings, current.get(), edges);
  SmoothShifts(settings, edges, report);
  // Nothing after this point uses the patches; only the series remain.
  current.reset();

  // Counts every year of the centroid series, burn-in years included.
  std::size_t totalYears = edges.northCentroids->GetYearList().size();
  report.Line({"Total years", std::to_string(totalYears)});
  if (settings.burnIn > 0)
    report.Line({"Burn-in years", FormatInteger(settings.burnIn)});
  if (settings.smoothing != Smoothing::kNone)
    report.Line({SmoothingLabel(settings.smoothing), FormatInteger(settings.window)});
  // Blank cells place the North and South headings above their X columns.
  report.Line({"", "North", "", "South"});

  // The initial coordinates come from the unsmoothed centroids, taken at the first year left after
  // burn-in and smoothing.
  long firstYear = FirstReportYear(settings, edges, totalYears);
  std::unique_ptr<TPoint> north(edges.northCentroids->GetCoords(firstYear));
  std::unique_ptr<TPoint> south(edges.southCentroids->GetCoords(firstYear));
  report.Line({"Initial Coords", FormatNumber(north->X()), FormatNumber(north->Y()), "",
               FormatNumber(south->X()), FormatNumber(south->Y())});
  WriteYearRows(report, edges, resolution);
}

}  // namespace

int RunTundrel(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  int count = argc - 1;
  // Fewer than five settings: the usage message is printed without reading any argument.
  if (count < 5) {
    err << kUsageMessage << std::flush;
    return kStatusUsage;
  }
  try {
    Run(ReadSettings(count, argv), out);
    return 0;
  } catch (const UsageRequested&) {
    err << kUsageMessage << std::flush;
    return kStatusUsage;
  } catch (const char* message) {
    err << message << '\n' << std::flush;
  } catch (const TundrelError& error) {
    err << error.what() << '\n' << std::flush;
  } catch (const std::bad_alloc&) {
    err << "Out of memory\n" << std::flush;
  } catch (const std::exception& error) {
    err << "Unexpected error: " << error.what() << '\n' << std::flush;
  } catch (...) {
    err << "Unexpected error\n" << std::flush;
  }
  return kStatusError;
}
