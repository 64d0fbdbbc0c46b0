// The edge rows that R receives, from any run: files, tables and grids give the same list.
#pragma once

#include <Rcpp.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <tundrel/model/TCentroids.hpp>
#include <tundrel/model/TundrelError.hpp>
#include <tundrel/run/EdgeRun.hpp>
#include <tundrel/run/RunSettings.hpp>

namespace tundrel_glue {

// R has checked the name: "none" or one of the program's smoothing types.
inline tundrel::Smoothing SmoothingNamed(const std::string& name) {
  return name == "none" ? tundrel::Smoothing::kNone : tundrel::ReadSmoothingType(name);
}

// The settings of an edge run, from the arguments that R has checked.
inline tundrel::RunSettings EdgeSettings(const std::string& axis, double threshold, int burnIn,
                                         int minOccupiedYears, const std::string& smoothing,
                                         int window) {
  tundrel::RunSettings run;
  run.axis = axis.at(0);
  run.threshold = threshold;
  run.burnIn = burnIn;
  run.patchSizeThreshold = minOccupiedYears;
  run.smoothing = SmoothingNamed(smoothing);
  run.window = window;
  return run;
}

// Years travel as R integers. The year list of an analysis is at most a million years
// long, but a start year near the end of the 32-bit range can push the years that a
// file holds beyond it.
inline int YearForR(long year) {
  if (year <= INT_MIN || year > INT_MAX) {
    throw tundrel::TundrelError("Year " + std::to_string(year) +
                                " is beyond the range of R's integers; choose an earlier start "
                                "year");
  }
  return static_cast<int>(year);
}

// For each year of the shift series from the first reported year on, the northern and then
// the southern edge, with the edge's centre in that year; and each edge's centre in the
// reference year (`ref_x`, `ref_y`: north, south), from which R measures shifts in
// longitude and latitude.
inline Rcpp::List EdgeRowsOf(const tundrel::RunSettings& settings, const tundrel::EdgeSeries& edges,
                             double resolution) {
  using tundrel::TCentroids;
  using tundrel::TPoint;
  FirstReportYear(settings, edges);
  std::vector<long> years = edges.northShifts->GetYearList();
  R_xlen_t rows = 2 * static_cast<R_xlen_t>(years.size());
  Rcpp::IntegerVector year(rows), edge(rows);
  Rcpp::NumericVector x(rows), y(rows), shiftX(rows), shiftY(rows), refX(2), refY(2);
  R_xlen_t row = 0;
  for (long reportYear : years) {
    for (bool north : {true, false}) {
      TCentroids* centroids = north ? edges.northCentroids.get() : edges.southCentroids.get();
      TCentroids* shifts = north ? edges.northShifts.get() : edges.southShifts.get();
      std::unique_ptr<TPoint> centre(centroids->GetCoords(reportYear));
      std::unique_ptr<TPoint> shift(shifts->GetCoords(reportYear));
      year[row] = YearForR(reportYear);
      edge[row] = north ? 1 : 2;
      x[row] = centre->X();
      y[row] = centre->Y();
      shiftX[row] = shift->X();
      shiftY[row] = shift->Y();
      ++row;
    }
  }
  long reference =
      edges.northCentroids->GetYearList().at(static_cast<std::size_t>(settings.burnIn));
  for (int e = 0; e < 2; ++e) {
    TCentroids* centroids = e == 0 ? edges.northCentroids.get() : edges.southCentroids.get();
    std::unique_ptr<TPoint> centre(centroids->GetCoords(reference));
    refX[e] = centre->X();
    refY[e] = centre->Y();
  }
  return Rcpp::List::create(Rcpp::Named("year") = year, Rcpp::Named("edge") = edge,
                            Rcpp::Named("x") = x, Rcpp::Named("y") = y,
                            Rcpp::Named("shift_x") = shiftX, Rcpp::Named("shift_y") = shiftY,
                            Rcpp::Named("resolution") = resolution, Rcpp::Named("ref_x") = refX,
                            Rcpp::Named("ref_y") = refY);
}

}  // namespace tundrel_glue
