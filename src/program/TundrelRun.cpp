/*
 * Runs the program once: it checks the argument count, reads the settings, and turns any failure
 * into a message on the error stream plus an exit status. Run loads the MP file, cleans it if
 * asked, and passes it to ComputeEdgeRun for the edge centroids and their shifts. It writes every
 * report line through one ReportWriter, which flushes the line and throws if the stream has
 * failed. So an error part way through keeps the lines already written.
 */
#include "program/TundrelRun.hpp"

#include <cerrno>
#include <initializer_list>
#include <memory>
#include <string>

#include <tundrel/analysis/TCentroidTools.hpp>
#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TPatches.hpp>
#include <tundrel/mpfile/TMPParser.hpp>
#include <tundrel/run/DescribeError.hpp>
#include <tundrel/run/EdgeRun.hpp>
#include "program/CommandLine.hpp"
#include "program/NumberFormat.hpp"
#include "program/ReportStream.hpp"

namespace tundrel {

// Written without a trailing newline, both for too few arguments and when ReadSettings throws
// UsageRequested.
const char* const kUsageMessage =
    "Usage: Tundrel filename startyear XorY Threshold delimiter [burn-in] "
    "[patch_size_threshold] [moving_average_type (sma | exp | smm) window_size prediction]";

namespace {

constexpr int kStatusUsage = 1;
constexpr int kStatusError = 2;

// Writes report lines: fields joined by the delimiter, each line flushed at once so a
// run that stops on an error leaves every line before it.
class ReportWriter {
 public:
  // The delimiter is held by reference, so the string must outlive the writer; Run passes the
  // settings' own delimiter.
  ReportWriter(std::ostream& out, const std::string& delimiter) : out(out), delimiter(delimiter) {}

  void Line(std::initializer_list<std::string> fields) {
    // Cleared so that, if this line fails, RequireWritten reports the errno left by this line's
    // writes and not an older one.
    errno = 0;
    bool first = true;
    for (const std::string& field : fields) {
      // No delimiter before the first field: fields {"a", "b"} with "," give "a,b".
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

// A row holds the year and both edges' shifts; with a resolution other than 1 the same
// shifts in kilometres follow, south first.
void WriteYearRows(ReportWriter& report, const EdgeSeries& edges, double resolution) {
  // Exactly 1.0 keeps six columns; any other resolution adds six more, with the shifts scaled to
  // kilometres.
  bool inKilometres = resolution != 1.0;
  if (inKilometres) {
    report.Line(
        {"Year", "X", "Y", "Year", "X", "Y", "Year", "X(km)", "Y(km)", "Year", "X(km)", "Y(km)"});
  } else {
    report.Line({"Year", "X", "Y", "Year", "X", "Y"});
  }
  // Rows follow the northern shift series' years, and the southern series is read at the same
  // years.
  for (long year : edges.northShifts->GetYearList()) {
    std::unique_ptr<TPoint> north(edges.northShifts->GetCoords(year));
    std::unique_ptr<TPoint> south(edges.southShifts->GetCoords(year));
    std::string yearField = FormatInteger(year);
    // The kilometre fields come after the six plain ones, so an empty call gives a row that
    // matches the short header.
    auto writeRow = [&](const auto&... kilometres) {
      report.Line({yearField, FormatNumber(north->X()), FormatNumber(north->Y()), yearField,
                   FormatNumber(south->X()), FormatNumber(south->Y()), kilometres...});
    };
    if (inKilometres) {
      // South before north, each shift multiplied by the resolution: with resolution 2, a southern
      // x shift of 3 gives "6".
      writeRow(yearField, FormatNumber(resolution * south->X()),
               FormatNumber(resolution * south->Y()), yearField,
               FormatNumber(resolution * north->X()), FormatNumber(resolution * north->Y()));
    } else {
      writeRow();
    }
  }
}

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
  // Reached only for kNone, for which Run writes no smoothing line.
  return "";
}

void Run(const RunSettings& settings, std::ostream& out) {
  ReportWriter report(out, settings.delimiter);
  std::unique_ptr<TPatches> current(TMPParser::LoadMP(settings.fileName, settings.startYear));
  report.Line({"Num patches loaded", FormatInteger(current->GetNumPatches())});

  // Replaces current with a cleaned set when a patch size threshold is set.
  CleanForRun(settings, current);
  if (settings.patchSizeThreshold > 0) {
    report.Line({"Patch size threshold", FormatInteger(settings.patchSizeThreshold)});
    report.Line({"Num patches after cleaning", FormatInteger(current->GetNumPatches())});
  }
  double resolution = current->GetResolution();
  report.Line({"Resolution(km)", FormatNumber(resolution)});

  // Progress lines from the smoothing go straight into the report, between the resolution and the
  // totals.
  EdgeSeries edges = ComputeEdgeRun(settings, current.get(),
                                    [&report](const std::string& line) { report.Line({line}); });
  // The patches are freed here, since only the edge series are needed from now on.
  current.reset();

  // Counts the centroid series' years, before burn-in and smoothing shorten the shift series.
  std::size_t totalYears = edges.northCentroids->GetYearList().size();
  report.Line({"Total years", std::to_string(totalYears)});
  if (settings.burnIn > 0)
    report.Line({"Burn-in years", FormatInteger(settings.burnIn)});
  if (settings.smoothing != Smoothing::kNone)
    report.Line({SmoothingLabel(settings.smoothing), FormatInteger(settings.window)});
  report.Line({"", "North", "", "South"});

  // Throws when smoothing has left no shift year.
  long firstYear = FirstReportYear(settings, edges);
  std::unique_ptr<TPoint> north(edges.northCentroids->GetCoords(firstYear));
  std::unique_ptr<TPoint> south(edges.southCentroids->GetCoords(firstYear));
  report.Line({"Initial Coords", FormatNumber(north->X()), FormatNumber(north->Y()), "",
               FormatNumber(south->X()), FormatNumber(south->Y())});
  WriteYearRows(report, edges, resolution);
}

}  // namespace

int RunTundrel(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  int count = argc - 1;
  // Fewer than five arguments after the program name cannot fill the required settings.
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
  } catch (...) {
    // Every other exception, including a TundrelError from loading or from a failed report line,
    // becomes one line on the error stream and status 2.
    err << DescribeError(std::current_exception()) << '\n' << std::flush;
  }
  return kStatusError;
}

}  // namespace tundrel
