#include <tundrel/geometry/Geodesy.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <utility>

namespace tundrel {

namespace Geodesy {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadiansPerDegree = kPi / 180;
constexpr double kEquatorialRadiusKm = 6378.137;
constexpr double kFlattening = 1 / 298.257223563;
constexpr double kPolarRadiusKm = kEquatorialRadiusKm * (1 - kFlattening);
constexpr double kEccentricitySquared = kFlattening * (2 - kFlattening);
constexpr double kSecondEccentricitySquared =
    kEccentricitySquared / ((1 - kFlattening) * (1 - kFlattening));
constexpr double kThirdFlattening = kFlattening / (2 - kFlattening);

double NotANumber() {
  return std::numeric_limits<double>::quiet_NaN();
}

bool IsLatitude(double degrees) {
  return std::isfinite(degrees) && std::fabs(degrees) <= 90;
}

// A direction or an angle as its sine and cosine, not necessarily normalised: only the
// ratio matters to atan2, and the pair keeps full precision near every quarter turn.
struct SinCos {
  double sin;
  double cos;
};

// Reduced by whole quarter turns first, so that the poles, the equator and the cardinal
// directions give exact zeros and ones.
SinCos SinCosDegrees(double degrees) {
  const double withinQuarter = std::remainder(degrees, 90.0);
  const long quarterTurns = std::lround((degrees - withinQuarter) / 90);
  const double radians = withinQuarter * kRadiansPerDegree;
  const double sine = std::sin(radians);
  const double cosine = std::cos(radians);
  switch (((quarterTurns % 4) + 4) % 4) {
    case 0:
      return {sine, cosine};
    case 1:
      return {cosine, -sine};
    case 2:
      return {-sine, -cosine};
    default:
      return {-cosine, sine};
  }
}

double DegreesOf(SinCos angle) {
  return std::atan2(angle.sin, angle.cos) / kRadiansPerDegree;
}

// Each longitude is reduced exactly before the difference, so that 360-degree wraps of
// large longitudes cost no precision; the result lies in [-180, 180].
double LongitudeDifference(double lon1, double lon2) {
  return std::remainder(std::remainder(lon2, 360.0) - std::remainder(lon1, 360.0), 360.0);
}

// Distance along a meridian from the equator: Helmert's series in the third flattening,
// whose first neglected term (of order n^5) is below 1e-7 m.
double MeridianFromEquatorKm(double latitude) {
  constexpr double n = kThirdFlattening;
  constexpr double n2 = n * n;
  constexpr double n3 = n2 * n;
  constexpr double n4 = n3 * n;
  constexpr double scale = kEquatorialRadiusKm / (1 + n);
  const double linear = (1 + n2 / 4 + n4 / 64) * latitude * kRadiansPerDegree;
  const double periodic = -(3 * n / 2 - 3 * n3 / 16) * SinCosDegrees(2 * latitude).sin +
                          (15 * n2 / 16 - 15 * n4 / 64) * SinCosDegrees(4 * latitude).sin -
                          (35 * n3 / 48) * SinCosDegrees(6 * latitude).sin +
                          (315 * n4 / 512) * SinCosDegrees(8 * latitude).sin;
  return scale * (linear + periodic);
}

// Area of the zone between the equator and the latitude, all the way round: the integral
// of the area element, written with the authalic function of the latitude.
double ZoneFromEquatorKm2(double latitude) {
  const double eccentricity = std::sqrt(kEccentricitySquared);
  const double sine = SinCosDegrees(latitude).sin;
  return kPi * kPolarRadiusKm * kPolarRadiusKm *
         (sine / (1 - kEccentricitySquared * sine * sine) +
          std::atanh(eccentricity * sine) / eccentricity);
}

// The integral of a smooth, even integrand of period pi, held as its mean and the sine
// series of the rest. Its coefficients come from equally spaced samples: for a periodic
// integrand that rule converges geometrically, and here each coefficient is smaller than
// the one before by about k^2/4 <= 0.0017, so a few terms give full double precision.
constexpr std::size_t kSamples = 12;
constexpr std::size_t kTerms = 8;

class PeriodicIntegral {
 public:
  using Samples = std::array<double, kSamples>;

  // Where the integrand is sampled: the midpoints of kSamples equal steps over a period.
  static double SampleAngle(std::size_t index) {
    return (static_cast<double>(index) + 0.5) * kPi / static_cast<double>(kSamples);
  }

  explicit PeriodicIntegral(const Samples& values) {
    const CosineTable& cosines = Cosines();
    mean = 0;
    for (double value : values)
      mean += value;
    mean /= static_cast<double>(kSamples);
    for (std::size_t term = 1; term <= kTerms; ++term) {
      double coefficient = 0;
      for (std::size_t index = 0; index < kSamples; ++index)
        coefficient += values[index] * cosines[term - 1][index];
      coefficient *= 2.0 / static_cast<double>(kSamples);
      sineCoefficients[term - 1] = coefficient / (2.0 * static_cast<double>(term));
    }
  }

  double Between(double from, double to) const {
    return mean * (to - from) + Periodic(to) - Periodic(from);
  }

 private:
  using CosineTable = std::array<Samples, kTerms>;

  static const CosineTable& Cosines() {
    static const CosineTable table = [] {
      CosineTable made{};
      for (std::size_t term = 1; term <= kTerms; ++term)
        for (std::size_t index = 0; index < kSamples; ++index)
          made[term - 1][index] = std::cos(2.0 * static_cast<double>(term) * SampleAngle(index));
      return made;
    }();
    return table;
  }

  // Clenshaw's recurrence for the sum of sineCoefficients[l-1] * sin(2 l sigma).
  double Periodic(double sigma) const {
    const double twiceCos = 2 * std::cos(2 * sigma);
    double next = 0;
    double afterNext = 0;
    for (std::size_t term = kTerms; term >= 1; --term) {
      const double current = sineCoefficients[term - 1] + twiceCos * next - afterNext;
      afterNext = next;
      next = current;
    }
    return next * std::sin(2 * sigma);
  }

  double mean;
  std::array<double, kTerms> sineCoefficients;
};

// The reduced latitude beta (tan beta = (1 - f) tan phi) as a normalised pair.
SinCos ReducedLatitude(double latitude) {
  const SinCos geographic = SinCosDegrees(latitude);
  const double sine = (1 - kFlattening) * geographic.sin;
  const double norm = std::hypot(sine, geographic.cos);
  return {sine / norm, geographic.cos / norm};
}

// A geodesic in the canonical frame: it starts at the reduced latitude beta1 <= 0 with
// azimuth alpha1 in [0, pi] and is followed on the auxiliary sphere to where it first
// crosses beta2 (|beta2| <= |beta1|) heading north.
struct CanonicalEnd {
  double longitudeGained;  // radians
  double distanceKm;
  SinCos azimuth2;
};

CanonicalEnd FollowCanonical(SinCos beta1, SinCos beta2, SinCos alpha1) {
  const double sinAlpha0 = alpha1.sin * beta1.cos;  // Clairaut's constant
  const double cosAlpha0 = std::hypot(alpha1.cos, alpha1.sin * beta1.sin);
  // cos(alpha2) cos(beta2) from Clairaut. The difference of squares is formed from sines
  // or cosines, whichever keeps its precision, and from square roots of its factors, so
  // that nothing underflows near the equator.
  const double rootOfSquaresApart =
      beta1.cos < -beta1.sin
          ? std::sqrt(std::fmax(0.0, beta2.cos - beta1.cos)) * std::sqrt(beta2.cos + beta1.cos)
          : std::sqrt(std::fmax(0.0, std::fabs(beta1.sin) - std::fabs(beta2.sin))) *
                std::sqrt(std::fabs(beta1.sin) + std::fabs(beta2.sin));
  const double startNorthward = alpha1.cos * beta1.cos;
  const double endNorthward = std::hypot(startNorthward, rootOfSquaresApart);
  // Arc lengths sigma and longitudes omega on the auxiliary sphere, from the node where
  // the geodesic crosses the equator northward.
  const double sigma1 = std::atan2(beta1.sin, startNorthward);
  const double sigma2 = std::atan2(beta2.sin, endNorthward);
  const double omega1 = std::atan2(sinAlpha0 * beta1.sin, startNorthward);
  const double omega2 = std::atan2(sinAlpha0 * beta2.sin, endNorthward);

  const double kSquared = kSecondEccentricitySquared * cosAlpha0 * cosAlpha0;
  PeriodicIntegral::Samples stretch{};
  PeriodicIntegral::Samples lag{};
  for (std::size_t index = 0; index < kSamples; ++index) {
    const double sine = std::sin(PeriodicIntegral::SampleAngle(index));
    stretch[index] = std::sqrt(1 + kSquared * sine * sine);
    lag[index] = (2 - kFlattening) / (1 + (1 - kFlattening) * stretch[index]);
  }
  const double longitudeGained =
      (omega2 - omega1) - kFlattening * sinAlpha0 * PeriodicIntegral(lag).Between(sigma1, sigma2);
  const double distanceKm = kPolarRadiusKm * PeriodicIntegral(stretch).Between(sigma1, sigma2);
  return {longitudeGained, distanceKm, {sinAlpha0, endNorthward}};
}

// The azimuth alpha1 = pi/2 + offset. Solving for the offset rather than the azimuth keeps
// full precision for lines that leave nearly east, which near the equator decide where the
// line meets the second latitude.
SinCos AzimuthAtOffset(double offset) {
  if (offset <= -kPi / 2)
    return {0, 1};
  if (offset >= kPi / 2)
    return {0, -1};
  return {std::cos(offset), -std::sin(offset)};
}

// Brent's method for the root of a function that is <= 0 at lo and >= 0 at hi. Bisection
// steps guarantee progress, and the cap on the steps guarantees an end.
template <class Function>
double FindRoot(Function function, double lo, double hi) {
  constexpr int kMaxSteps = 2000;
  constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
  constexpr double kSmallest = std::numeric_limits<double>::min();
  double a = lo;
  double b = hi;
  double fa = function(a);
  double fb = function(b);
  if (fa >= 0)
    return a;
  if (fb <= 0)
    return b;
  double c = a;
  double fc = fa;
  double step = b - a;
  double previousStep = step;
  for (int stepCount = 0; stepCount < kMaxSteps; ++stepCount) {
    if ((fb > 0) == (fc > 0)) {
      c = a;
      fc = fa;
      step = previousStep = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tolerance = 2 * kEpsilon * std::fabs(b) + kSmallest;
    const double half = 0.5 * (c - b);
    if (std::fabs(half) <= tolerance || fb == 0)
      return b;
    if (std::fabs(previousStep) < tolerance || std::fabs(fa) <= std::fabs(fb)) {
      step = previousStep = half;
    } else {
      const double s = fb / fa;
      double p;
      double q;
      if (a == c) {
        p = 2 * half * s;
        q = 1 - s;
      } else {
        const double qa = fa / fc;
        const double r = fb / fc;
        p = s * (2 * half * qa * (qa - r) - (b - a) * (r - 1));
        q = (qa - 1) * (r - 1) * (s - 1);
      }
      if (p > 0)
        q = -q;
      else
        p = -p;
      if (2 * p < 3 * half * q - std::fabs(tolerance * q) &&
          p < std::fabs(0.5 * previousStep * q)) {
        previousStep = step;
        step = p / q;
      } else {
        step = previousStep = half;
      }
    }
    a = b;
    fa = fb;
    b += std::fabs(step) > tolerance ? step : (half > 0 ? tolerance : -tolerance);
    fb = function(b);
  }
  return b;
}

struct CanonicalLine {
  double distanceKm;
  SinCos azimuth1;
  SinCos azimuth2;
};

// The shortest line from latitude lat1 <= 0 to lat2 with |lat2| <= |lat1|, lon12 degrees
// east, 0 <= lon12 <= 180, the points distinct.
CanonicalLine SolveCanonical(double lat1, double lat2, double lon12) {
  constexpr SinCos kNorth{0, 1};
  constexpr SinCos kEast{1, 0};
  constexpr SinCos kSouth{0, -1};
  const double fromSouthPole1 = MeridianFromEquatorKm(lat1) - MeridianFromEquatorKm(-90);
  const double fromSouthPole2 = MeridianFromEquatorKm(lat2) - MeridianFromEquatorKm(-90);
  // Every meridian leaves the pole: the bearing is the limit along the meridian lon1.
  if (lat1 == -90)
    return {fromSouthPole2, SinCosDegrees(lon12), kNorth};
  if (lon12 == 0)
    return {MeridianFromEquatorKm(lat2) - MeridianFromEquatorKm(lat1), kNorth, kNorth};
  // On an oblate ellipsoid the path over the nearer pole is the shortest.
  if (lon12 == 180)
    return {fromSouthPole1 + fromSouthPole2, kSouth, kNorth};
  // The equator is the shortest path until its first conjugate point, (1 - f) pi on.
  if (lat1 == 0 && lat2 == 0 && lon12 <= (1 - kFlattening) * 180)
    return {kEquatorialRadiusKm * lon12 * kRadiansPerDegree, kEast, kEast};

  SinCos beta1 = ReducedLatitude(lat1);
  // A start on the equator counts as just south of it, as the canonical frame has it: with
  // a negative zero, atan2 puts a southward start at sigma1 = -pi.
  beta1.sin = -std::fabs(beta1.sin);
  const SinCos beta2 = ReducedLatitude(lat2);
  const double target = lon12 * kRadiansPerDegree;
  // The longitude gained grows with alpha1 from 0 (due north) to pi (due south).
  const double offset = FindRoot(
      [&](double candidate) {
        return FollowCanonical(beta1, beta2, AzimuthAtOffset(candidate)).longitudeGained - target;
      },
      -kPi / 2, kPi / 2);
  const SinCos alpha1 = AzimuthAtOffset(offset);
  const CanonicalEnd end = FollowCanonical(beta1, beta2, alpha1);
  return {end.distanceKm, alpha1, end.azimuth2};
}

double BearingDegrees(SinCos azimuth) {
  double degrees = DegreesOf(azimuth);
  if (degrees < 0)
    degrees += 360;
  if (degrees >= 360)
    degrees -= 360;
  return degrees + 0.0;  // never -0
}

}  // namespace

double MeridianArcKm(double fromLatitude, double toLatitude) {
  if (!IsLatitude(fromLatitude) || !IsLatitude(toLatitude))
    return NotANumber();
  return MeridianFromEquatorKm(toLatitude) - MeridianFromEquatorKm(fromLatitude);
}

double ParallelKmPerDegree(double latitude) {
  if (!IsLatitude(latitude))
    return NotANumber();
  const SinCos angle = SinCosDegrees(latitude);
  const double perDegree = kRadiansPerDegree * kEquatorialRadiusKm * angle.cos /
                           std::sqrt(1 - kEccentricitySquared * angle.sin * angle.sin);
  return perDegree > 0 ? perDegree : 0.0;
}

GeodesicLine Inverse(double lat1, double lon1, double lat2, double lon2) {
  if (!IsLatitude(lat1) || !IsLatitude(lat2) || !std::isfinite(lon1) || !std::isfinite(lon2))
    return {NotANumber(), NotANumber()};
  // Within 1e-100 degrees of the equator a latitude is taken as on it: the distance moves
  // by no more than the point does, and the solver need not resolve such tiny angles.
  for (double* latitude : {&lat1, &lat2})
    if (std::fabs(*latitude) < 1e-100)
      *latitude = 0;
  double lon12 = LongitudeDifference(lon1, lon2);
  if (lat1 == lat2 && (lon12 == 0 || std::fabs(lat1) == 90))
    return {0.0, 0.0};
  // The canonical frame: the first point the farther from the equator and in the south,
  // the second point east of it. Each step is a symmetry of the ellipsoid, undone on the
  // azimuths afterwards.
  const bool swapped = std::fabs(lat1) < std::fabs(lat2);
  if (swapped) {
    std::swap(lat1, lat2);
    lon12 = -lon12;
  }
  const bool mirroredNorthSouth = lat1 > 0;
  if (mirroredNorthSouth) {
    lat1 = -lat1;
    lat2 = -lat2;
  }
  const bool mirroredEastWest = std::signbit(lon12);
  lon12 = std::fabs(lon12);

  const CanonicalLine line = SolveCanonical(lat1, lat2, lon12);
  SinCos azimuth1 = line.azimuth1;
  SinCos azimuth2 = line.azimuth2;
  for (SinCos* azimuth : {&azimuth1, &azimuth2}) {
    if (mirroredEastWest)
      azimuth->sin = -azimuth->sin;
    if (mirroredNorthSouth)
      azimuth->cos = -azimuth->cos;
  }
  // Swapped, the line ran from the second point: the bearing at the first is the reverse
  // of the azimuth in which the line arrived there.
  const SinCos bearing = swapped ? SinCos{-azimuth2.sin, -azimuth2.cos} : azimuth1;
  return {line.distanceKm, BearingDegrees(bearing)};
}

double CellAreaKm2(double south, double north, double westToEastDegrees) {
  if (!IsLatitude(south) || !IsLatitude(north) || !std::isfinite(westToEastDegrees) ||
      westToEastDegrees < 0 || westToEastDegrees > 360)
    return NotANumber();
  return std::fabs(ZoneFromEquatorKm2(north) - ZoneFromEquatorKm2(south)) * westToEastDegrees / 360;
}

}  // namespace Geodesy

}  // namespace tundrel
