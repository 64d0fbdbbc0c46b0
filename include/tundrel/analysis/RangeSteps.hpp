#pragma once

#include <vector>

#include <tundrel/model/TPatches.hpp>

namespace tundrel {

namespace TCentroidTools {

// The whole range in each time step against a reference step: where its centre lies,
// how far and which way that centre moved, and how much area it occupies, gains and
// loses. Inputs are only read; results are plain values.

// What the coordinates of a collection are. Planar x grows eastward; y grows southward (as
// in an MP file) unless yGrowsNorth. In longitude and latitude x is the longitude and y
// the latitude, in degrees.
struct RangeCoordinates {
  bool lonLat = false;
  double kmPerUnit = 1;  // planar only
  bool yGrowsNorth = false;
};

// A move from one point to another: its length in kilometres and its bearing in degrees
// clockwise from north, in [0, 360). The bearing is NaN where the move has no direction:
// a length of 0, or a length that is not a finite number.
struct RangeMove {
  double distanceKm;
  double bearing;
};

// Euclidean, on the plane of the coordinates.
RangeMove PlanarMove(double fromX, double fromY, double toX, double toY,
                     const RangeCoordinates& coordinates);
// Along the shortest path on the WGS84 ellipsoid (Geodesy::Inverse).
RangeMove GeodesicMove(double fromLongitude, double fromLatitude, double toLongitude,
                       double toLatitude);
// The one of the two that fits the coordinates.
RangeMove MoveBetween(double fromX, double fromY, double toX, double toY,
                      const RangeCoordinates& coordinates);

struct RangeStepSettings {
  // The reference step's position in the year list (MakeYearList), from 0.
  long start = 0;
  // A site is occupied in a step when its population there is above this.
  double occupiedAbove = 0;
  // Each site's area, one per patch in name order; empty: every site counts 1, and areas
  // are counts of sites.
  std::vector<double> areas;
  // Counts only the sites that hold a population (any value) both in the step and in the
  // reference step, for every measure of the step, the reference centroid included.
  bool bothTimes = false;
  RangeCoordinates coordinates;
};

// One time step. Centroids are population-weighted, over the patches that hold the step
// (and the reference step, with bothTimes); NaN where their populations add up to 0.
struct RangeStep {
  long year;
  double x, y;
  // The reference step's centroid that this step is compared with: the same in every step,
  // unless bothTimes restricts it to the sites of this step.
  double referenceX, referenceY;
  // From the reference centroid to this step's; NaN when either centroid is.
  RangeMove move;
  // Areas of the sites occupied in the step; of those occupied now and not in the reference
  // step; of those occupied in the reference step and not now (a site without a population
  // in the step is not occupied in it).
  double occupied, gained, lost;
  long occupiedSites;
};

// Every step of the year list. Without bothTimes the centroids equal WeightedMeans bit for
// bit: the same sums, in name order. Refused with a TundrelError: a start position outside
// the year list, and areas that are not one per patch.
std::vector<RangeStep> GetRangeSteps(TPatches* patches, const RangeStepSettings& settings);

// The area of each patch of `patches`, in name order, from a collection of the same patch
// names whose values are areas: the value a patch holds in every one of its years. A patch
// without populations takes NaN (it never counts). Refused with a TundrelError: a patch
// with populations whose area is missing or differs between years.
std::vector<double> SiteAreas(TPatches* patches, TPatches* areas);

}  // namespace TCentroidTools

}  // namespace tundrel
