#include <tundrel/geometry/Geodesy.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tundrel {

namespace {

using Geodesy::CellAreaKm2;
using Geodesy::GeodesicLine;
using Geodesy::Inverse;
using Geodesy::MeridianArcKm;
using Geodesy::ParallelKmPerDegree;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Half the meridian: the longest shortest path on the ellipsoid.
constexpr double kHalfMeridianKm = 20003.9314586;

double Degrees(double degrees, double minutes, double seconds) {
  return std::copysign(std::fabs(degrees) + minutes / 60 + seconds / 3600, degrees);
}

// Published lengths of one degree and of the quarter meridian on WGS84, to the metre.
TEST(GeodesyTest, MeridianArcGivesPublishedLengths) {
  struct Case {
    double from, to, km;
  };
  for (const Case& c : {Case{0, 1, 110.574}, Case{89, 90, 111.694}, Case{0, 90, 10001.966},
                        Case{-90, 90, 20003.931}}) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    EXPECT_NEAR(MeridianArcKm(c.from, c.to), c.km, 0.0005);
    EXPECT_NEAR(MeridianArcKm(-c.from, -c.to), -c.km, 0.0005);
  }
}

TEST(GeodesyTest, MeridianArcIsAntisymmetricAndZeroBetweenEqualLatitudes) {
  const std::vector<double> latitudes = {-90, -61.25, -1e-12, 0, 1e-300, 33.3, 89.999999, 90};
  for (double from : latitudes) {
    EXPECT_EQ(MeridianArcKm(from, from), 0.0) << from;
    for (double to : latitudes) {
      EXPECT_EQ(MeridianArcKm(from, to), -MeridianArcKm(to, from)) << from << " " << to;
      if (from < to) {
        EXPECT_GT(MeridianArcKm(from, to), 0.0) << from << " " << to;
      }
    }
  }
}

// Published lengths of a degree of longitude: 111.320 km at the equator (6378.137 pi/180,
// rounded), 55.800 km at 60 degrees.
TEST(GeodesyTest, ParallelGivesPublishedLengthsAndNothingAtThePoles) {
  EXPECT_NEAR(ParallelKmPerDegree(0), 111.320, 0.001);
  EXPECT_NEAR(ParallelKmPerDegree(60), 55.800, 0.0005);
  EXPECT_EQ(ParallelKmPerDegree(-60), ParallelKmPerDegree(60));
  for (double pole : {90.0, -90.0}) {
    EXPECT_GE(ParallelKmPerDegree(pole), 0.0);
    EXPECT_LT(ParallelKmPerDegree(pole), 1e-12);
  }
}

// Lines whose length and bearing are known without a geodesic solver: along the equator
// (a times the angle, 40075.017 km round), along and across a meridian (the quarter
// meridian), the four cardinal bearings; and the published worked example from Flinders
// Peak to Buninyong (54972.271 m, 306 deg 52' 05.37").
TEST(GeodesyTest, InverseGivesKnownLinesAndBearings) {
  struct Case {
    double lat1, lon1, lat2, lon2, km, bearing, kmTolerance, bearingTolerance;
  };
  const double flindersLat = Degrees(-37, 57, 3.72030);
  const double flindersLon = Degrees(144, 25, 29.52440);
  const double buninyongLat = Degrees(-37, 39, 10.15610);
  const double buninyongLon = Degrees(143, 55, 35.38390);
  const Case cases[] = {
      {0, 0, 0, 90, 40075.017 / 4, 90, 0.0005, 1e-12},
      {0, 10, 0, -80, 40075.017 / 4, 270, 0.0005, 1e-12},
      // A hair's breadth from the equator, the line hardly leaves it.
      {-1e-300, 0, -1e-300, 90, 40075.017 / 4, 90, 0.0005, 1e-12},
      {-1e-300, 0, 1e-300, 90, 40075.017 / 4, 90, 0.0005, 1e-12},
      {-1e-10, 0, 1e-10, 90, 40075.017 / 4, 90, 0.0005, 1e-6},
      {0, 0, 90, 0, 10001.966, 0, 0.0005, 1e-12},
      {0, 37, -90, 0, 10001.966, 180, 0.0005, 1e-12},
      // Antipodes on the equator: over a pole, shorter than along the equator.
      {0, 0, 0, 180, kHalfMeridianKm, 0, 1e-6, kInf},
      {-30, 10, 30, -170, kHalfMeridianKm, 180, 1e-6, kInf},
      {45, 400, 45, 40, 0, 0, 0, 0},
      {90, 10, 90, -100, 0, 0, 0, 0},
      {flindersLat, flindersLon, buninyongLat, buninyongLon, 54.972271, Degrees(306, 52, 5.37),
       0.5e-6, 0.005 / 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2);
    const GeodesicLine line = Inverse(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_NEAR(line.distanceKm, c.km, c.kmTolerance);
    if (c.bearingTolerance < kInf) {
      EXPECT_NEAR(line.bearing, c.bearing, c.bearingTolerance);
    }
  }
}

// From a pole every direction points south (north): the bearing is the one along which the
// line leaves the meridian of the pole's stated longitude.
TEST(GeodesyTest, InverseFromAPoleTakesItsBearingFromThePolesLongitude) {
  EXPECT_NEAR(Inverse(90, 0, 10, 30).bearing, 150, 1e-12);
  EXPECT_NEAR(Inverse(-90, 0, 10, 30).bearing, 30, 1e-12);
  EXPECT_NEAR(Inverse(90, 30, 10, 0).bearing, 210, 1e-12);
  EXPECT_NEAR(Inverse(90, 0, 10, 30).distanceKm, 10001.966 - MeridianArcKm(0, 10), 0.0005);
}

// Over a grid of hard places (poles, equator, nearly antipodal, longitudes near 0 and 180):
// never NaN, the bearing in [0, 360), the distance no shorter than the meridian arc between
// the two latitudes and no longer than half the meridian, and the same both ways.
TEST(GeodesyTest, InverseIsBoundedAndSymmetricEverywhere) {
  const std::vector<double> latitudes = {-90, -89.9999999, -60,   -1, -1e-10, -1e-300,
                                         0,   1e-300,      1e-10, 1,  45,     90};
  const std::vector<double> longitudes = {-180, -179.9999, -120, -1e-9, 0,        1e-9,
                                          0.5,  90,        179,  179.5, 179.9999, 180};
  for (double lat1 : latitudes)
    for (double lat2 : latitudes)
      for (double lon2 : longitudes) {
        SCOPED_TRACE(testing::Message() << lat1 << " 0 -> " << lat2 << " " << lon2);
        const GeodesicLine out = Inverse(lat1, 0, lat2, lon2);
        const GeodesicLine back = Inverse(lat2, lon2, lat1, 0);
        ASSERT_GE(out.bearing, 0.0);
        ASSERT_LT(out.bearing, 360.0);
        ASSERT_GE(out.distanceKm, std::fabs(MeridianArcKm(lat1, lat2)) - 1e-9);
        ASSERT_LE(out.distanceKm, kHalfMeridianKm + 1e-6);
        EXPECT_NEAR(out.distanceKm, back.distanceKm, 1e-9);
      }
}

TEST(GeodesyTest, InverseFollowsLongitudesModulo360) {
  const GeodesicLine line = Inverse(-20, 170, 35, -150);
  for (double turns : {-3.0, 1.0, 1000.0}) {
    const GeodesicLine shifted = Inverse(-20, 170 + 360 * turns, 35, -150 - 360 * turns);
    EXPECT_NEAR(shifted.distanceKm, line.distanceKm, 1e-9);
    EXPECT_NEAR(shifted.bearing, line.bearing, 1e-9);
  }
}

// The WGS84 ellipsoid's surface is 510 065 621.7 km^2.
TEST(GeodesyTest, CellAreaGivesTheEllipsoidAndItsHemispheres) {
  constexpr double kSurfaceKm2 = 510065621.7;
  EXPECT_NEAR(CellAreaKm2(-90, 90, 360), kSurfaceKm2, 0.1);
  EXPECT_NEAR(CellAreaKm2(0, 90, 360), kSurfaceKm2 / 2, 0.05);
  EXPECT_NEAR(CellAreaKm2(-90, 0, 180), kSurfaceKm2 / 4, 0.05);
  EXPECT_EQ(CellAreaKm2(10, 20, 5), CellAreaKm2(20, 10, 5));
  EXPECT_EQ(CellAreaKm2(10, 20, 0), 0.0);
  EXPECT_EQ(CellAreaKm2(30, 30, 10), 0.0);
}

// A small cell is nearly the rectangle of its meridian arc and its mid-parallel's arc; the
// two differ only in the second order of the cell's size.
TEST(GeodesyTest, CellAreaOfASmallCellIsItsSidesMultiplied) {
  for (double middle : {-89.0, -45.0, 0.0, 30.0, 75.0}) {
    const double half = 0.005;
    const double rectangle =
        MeridianArcKm(middle - half, middle + half) * ParallelKmPerDegree(middle) * 2 * half;
    EXPECT_NEAR(CellAreaKm2(middle - half, middle + half, 2 * half), rectangle, 1e-7 * rectangle)
        << middle;
  }
}

TEST(GeodesyTest, InputOutOfRangeGivesNaN) {
  for (double bad : {90.000001, -91.0, kInf, -kInf, kNaN}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(std::isnan(MeridianArcKm(bad, 0)));
    EXPECT_TRUE(std::isnan(MeridianArcKm(0, bad)));
    EXPECT_TRUE(std::isnan(ParallelKmPerDegree(bad)));
    EXPECT_TRUE(std::isnan(CellAreaKm2(bad, 0, 1)));
    EXPECT_TRUE(std::isnan(CellAreaKm2(0, bad, 1)));
    for (const GeodesicLine line : {Inverse(bad, 0, 0, 0), Inverse(0, 0, bad, 0)}) {
      EXPECT_TRUE(std::isnan(line.distanceKm));
      EXPECT_TRUE(std::isnan(line.bearing));
    }
  }
  for (double badLongitude : {kInf, -kInf, kNaN}) {
    EXPECT_TRUE(std::isnan(Inverse(0, badLongitude, 0, 0).distanceKm));
    EXPECT_TRUE(std::isnan(Inverse(0, 0, 0, badLongitude).bearing));
  }
  for (double badSpan : {-1.0, 360.5, kInf, kNaN})
    EXPECT_TRUE(std::isnan(CellAreaKm2(0, 1, badSpan))) << badSpan;
}

}  // namespace

}  // namespace tundrel
