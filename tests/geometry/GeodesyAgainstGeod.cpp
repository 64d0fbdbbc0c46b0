// Geodesy::Inverse and Geodesy::MeridianArcKm against an independent implementation of
// geodesics on the same ellipsoid, the PROJ command line tool geod, over a few hundred
// point pairs: random ones and the hard places (nearly antipodal, on and next to the
// equator, at and next to the poles, along meridians, very short, identical). Exits 77,
// which CTest reports as skipped, where geod is not installed.
#include <tundrel/geometry/Geodesy.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using tundrel::Geodesy::GeodesicLine;

constexpr int kSkipped = 77;
constexpr double kDistanceToleranceKm = 1e-6;
constexpr double kBearingToleranceDegrees = 1e-6;

struct Pair {
  double lat1, lon1, lat2, lon2;
  bool bearingDefined;  // false where two shortest paths tie or the first point is a pole
  bool alongMeridian;   // also compared with MeridianArcKm
};

// geod reads decimal text; both sides get the double that this text denotes.
double AsWritten(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15f", value);
  return std::strtod(text, nullptr);
}

Pair Make(double lat1, double lon1, double lat2, double lon2, bool bearingDefined = true) {
  lat1 = std::clamp(lat1, -90.0, 90.0);
  lat2 = std::clamp(lat2, -90.0, 90.0);
  return {AsWritten(lat1),
          AsWritten(lon1),
          AsWritten(lat2),
          AsWritten(lon2),
          bearingDefined && std::fabs(lat1) != 90,
          false};
}

std::vector<Pair> Pairs() {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  auto latitude = [&] { return std::asin(unit(random)) * 180 / std::numbers::pi; };
  auto longitude = [&] { return 180 * unit(random); };
  std::vector<Pair> pairs;
  for (int i = 0; i < 200; ++i)
    pairs.push_back(Make(latitude(), longitude(), latitude(), longitude()));
  // Nearly antipodal, some within a few metres of the antipode.
  for (int i = 0; i < 80; ++i) {
    const double lat1 = latitude();
    const double lon1 = longitude();
    const double spread = i < 40 ? 0.5 : 1e-4;
    pairs.push_back(
        Make(lat1, lon1, -lat1 + spread * unit(random), lon1 + 180 + spread * unit(random)));
  }
  // On the equator: beyond (1 - f) 180 degrees apart two mirror-image paths tie.
  for (int i = 0; i < 40; ++i) {
    const double lon12 = i < 20 ? 180 * std::fabs(unit(random)) : 179 + std::fabs(unit(random));
    pairs.push_back(Make(0, 10, 0, 10 + lon12, lon12 <= 179.39));
  }
  // Next to the equator, on both sides, where a line leaves nearly east.
  for (double tiny : {1e-12, 1e-9, 1e-6})
    for (double lon12 : {1.0, 90.0, 179.0, 179.5, 179.9})
      pairs.push_back(Make(-tiny, 0, tiny, lon12));
  // At and next to the poles.
  for (int i = 0; i < 30; ++i) {
    const double pole = i % 2 == 0 ? 90 : -90;
    const double near = i < 10 ? pole : pole - std::copysign(1e-7 * std::fabs(unit(random)), pole);
    pairs.push_back(Make(near, longitude(), latitude(), longitude()));
    pairs.push_back(Make(latitude(), longitude(), near, longitude()));
  }
  // Along meridians, on one side and across a pole (where opposite latitudes tie).
  for (int i = 0; i < 40; ++i) {
    const double lon = longitude();
    const double lat1 = latitude();
    const double lat2 = i == 0 ? -lat1 : latitude();
    pairs.push_back(Make(lat1, lon, lat2, lon));
    pairs.back().alongMeridian = true;
    pairs.push_back(Make(lat1, lon, lat2, lon + 180, lat1 + lat2 != 0));
  }
  for (auto [from, to] : {std::pair{0.0, 1.0}, {89.0, 90.0}, {0.0, 90.0}, {-90.0, 90.0}}) {
    pairs.push_back(Make(from, 0, to, 0));
    pairs.back().alongMeridian = true;
  }
  // Very short lines and identical points.
  for (int i = 0; i < 20; ++i) {
    const double lat1 = latitude();
    const double lon1 = longitude();
    pairs.push_back(Make(lat1, lon1, lat1 + 1e-5 * unit(random), lon1 + 1e-5 * unit(random)));
    pairs.push_back(Make(lat1, lon1, lat1, lon1, false));
  }
  return pairs;
}

struct GeodLine {
  double bearing;
  double distanceKm;
};

// One run of geod over every pair; an empty list if it could not be run.
std::vector<GeodLine> RunGeod(const std::vector<Pair>& pairs) {
  char inputPath[] = "/tmp/tundrel_geod_XXXXXX";
  const int descriptor = mkstemp(inputPath);
  if (descriptor < 0)
    return {};
  FILE* input = fdopen(descriptor, "w");
  for (const Pair& pair : pairs)
    std::fprintf(input, "%.15f %.15f %.15f %.15f\n", pair.lat1, pair.lon1, pair.lat2, pair.lon2);
  std::fclose(input);
  const std::string command =
      "geod +ellps=WGS84 -I -f %.15f -F %.15f +units=km < " + std::string(inputPath);
  std::vector<GeodLine> lines;
  if (FILE* output = popen(command.c_str(), "r")) {
    double forward, back, distance;
    while (std::fscanf(output, "%lf %lf %lf", &forward, &back, &distance) == 3)
      lines.push_back({forward, distance});
    pclose(output);
  }
  std::remove(inputPath);
  return lines;
}

double BearingApart(double a, double b) {
  return std::fabs(std::remainder(a - b, 360.0));
}

}  // namespace

int main() {
  if (std::system("command -v geod >/dev/null 2>&1") != 0) {
    std::puts("geod is not installed: skipped");
    return kSkipped;
  }
  const std::vector<Pair> pairs = Pairs();
  const std::vector<GeodLine> reference = RunGeod(pairs);
  if (reference.size() != pairs.size()) {
    std::printf("geod gave %zu lines for %zu pairs\n", reference.size(), pairs.size());
    return 1;
  }
  double worstDistance = 0, worstBearing = 0, worstMeridian = 0;
  int failures = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Pair& pair = pairs[i];
    const GeodesicLine line = tundrel::Geodesy::Inverse(pair.lat1, pair.lon1, pair.lat2, pair.lon2);
    const double distanceApart = std::fabs(line.distanceKm - reference[i].distanceKm);
    const double bearingApart =
        pair.bearingDefined ? BearingApart(line.bearing, reference[i].bearing) : 0.0;
    const double meridianApart =
        pair.alongMeridian
            ? std::fabs(std::fabs(tundrel::Geodesy::MeridianArcKm(pair.lat1, pair.lat2)) -
                        reference[i].distanceKm)
            : 0.0;
    worstDistance = std::max(worstDistance, distanceApart);
    worstBearing = std::max(worstBearing, bearingApart);
    worstMeridian = std::max(worstMeridian, meridianApart);
    const bool bad =
        !(line.bearing >= 0 && line.bearing < 360) || !(distanceApart <= kDistanceToleranceKm) ||
        !(bearingApart <= kBearingToleranceDegrees) || !(meridianApart <= kDistanceToleranceKm);
    if (bad) {
      ++failures;
      std::printf(
          "%.15g %.15g -> %.15g %.15g: distance %.12f km (geod %.12f), bearing %.12f "
          "(geod %.12f)\n",
          pair.lat1, pair.lon1, pair.lat2, pair.lon2, line.distanceKm, reference[i].distanceKm,
          line.bearing, reference[i].bearing);
    }
  }
  std::printf(
      "%zu pairs; largest differences from geod: distance %.3g km, bearing %.3g degrees, "
      "meridian arc %.3g km\n",
      pairs.size(), worstDistance, worstBearing, worstMeridian);
  return failures == 0 ? 0 : 1;
}
