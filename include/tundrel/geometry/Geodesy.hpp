#pragma once

namespace tundrel {

// Lengths, bearings and areas on the WGS84 ellipsoid (a = 6378137 m, f = 1/298.257223563),
// for data in longitude and latitude. Lengths are in kilometres, areas in square
// kilometres, angles in degrees; longitudes may be any finite number (they are taken
// modulo 360). A latitude beyond ±90, or any input that is infinite or NaN, gives NaN:
// these functions never throw.
namespace Geodesy {

// The signed length along a meridian from one latitude to the other: positive when
// toLatitude is north of fromLatitude, exactly 0 when they are equal, and antisymmetric.
// Its error is far below a millimetre.
double MeridianArcKm(double fromLatitude, double toLatitude);

// The length of one degree of longitude along the parallel at that latitude (0 at the
// poles).
double ParallelKmPerDegree(double latitude);

struct GeodesicLine {
  double distanceKm;
  // Initial bearing at the first point, clockwise from north, in [0, 360).
  double bearing;
};

// The shortest path on the ellipsoid from (lat1, lon1) to (lat2, lon2): its length, to well
// below a millimetre, and its initial bearing, to about 1e-7 degrees on lines longer than a
// metre (on shorter ones the bearing is only as good as the coordinates), nearly antipodal
// points included. The same point gives {0, 0}. From a pole, the bearing
// is its limit as the pole is approached along the meridian lon1. Where two shortest paths
// tie (exactly antipodal points, points on the equator more than about 179.4 degrees apart,
// points on opposite meridians at opposite latitudes), either may be given.
GeodesicLine Inverse(double lat1, double lon1, double lat2, double lon2);

// The area of the cell between the parallels south and north (in either order) spanning
// westToEastDegrees of longitude, which must lie in [0, 360].
double CellAreaKm2(double south, double north, double westToEastDegrees);

}  // namespace Geodesy

}  // namespace tundrel
