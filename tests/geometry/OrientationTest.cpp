#include "geometry/Orientation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tundrel {

namespace {

struct Triple {
  double ax, ay, bx, by, cx, cy;
};

int Turn(const Triple& t) {
  TPoint a(t.ax, t.ay), b(t.bx, t.by), c(t.cx, t.cy);
  return TPointTools::Orientation(&a, &b, &c);
}

TEST(Orientation, ExactAtEveryMagnitude) {
  const double max = std::numeric_limits<double>::max();
  const double least = std::numeric_limits<double>::denorm_min();
  const double huge = 0x1p1000, tiny = 0x1p-1000;
  struct Case {
    const char* what;
    Triple triple;
    int turn;
  } cases[] = {
      {"large", {0, 0, 1e200, 0, 0, 1e200}, 1},
      {"tiny", {0, 0, 1e-200, 0, 0, 1e-200}, 1},
      {"large, clockwise", {0, 0, 0, 1e200, 1e200, 0}, -1},
      {"the largest doubles", {-max, -max, max, -max, 0, max}, 1},
      {"the least subnormals", {0, 0, least, 0, 0, least}, 1},
      {"1e-300 beside 1e300", {0, 0, 1e300, 1e-300, 1e-300, 1e300}, 1},
      {"1e-300 beside 1e300, clockwise", {1e-300, 1e300, 1e300, 1e-300, 0, 0}, -1},
      {"on one line across 2000 binary orders", {0, 0, huge, tiny, huge / 2, tiny / 2}, 0},
      {"one unit in the last place off that line",
       {0, 0, huge, tiny, huge / 2, tiny / 2 * (1 + 0x1p-52)},
       1},
      {"on one line, 1e300 and 1e-300", {0, 0, 1e300, 1e-300, 2 * 1e300, 2 * 1e-300}, 0},
      {"ordinary", {0, 0, 4, 0, 0, 4}, 1},
      {"ordinary, on one line", {0, 0, 1, 1, 3, 3}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Turn(c.triple), c.turn) << c.what;
}

int IntegerTurn(long ax, long ay, long bx, long by, long cx, long cy) {
  long cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  return (cross > 0) - (cross < 0);
}

// Scaling each axis by its own power of two keeps every turn: small integer triples
// (many on one line) against their exact integer turn, at scales from the least
// subnormal to the largest doubles, both axes alike and far apart.
TEST(Orientation, EveryScaleOfSmallIntegerTriples) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    int spread = round % 2 == 0 ? 3 : 1000;
    std::uniform_int_distribution<long> coordinate(-spread, spread);
    long v[6];
    for (long& value : v)
      value = coordinate(random);
    int expected = IntegerTurn(v[0], v[1], v[2], v[3], v[4], v[5]);
    for (int kx = -1074; kx <= 1013; kx += 97) {
      for (int ky : {kx, -61 - kx}) {
        Triple scaled{std::ldexp(v[0], kx), std::ldexp(v[1], ky), std::ldexp(v[2], kx),
                      std::ldexp(v[3], ky), std::ldexp(v[4], kx), std::ldexp(v[5], ky)};
        ASSERT_EQ(Turn(scaled), expected) << "round " << round << ", 2^" << kx << " x 2^" << ky;
      }
    }
  }
}

// Turns that floating point alone gets wrong: a point within a few units in the last place
// of 0.5 beside the line through (12, 12) and (24, 24), against the determinant of the
// same points in 128-bit integers (every coordinate a multiple of 2^-53); at scales where
// a floating-point filter may answer and where only exact sums can.
TEST(Orientation, BesideOneLineAgainstWideIntegers) {
  __extension__ typedef __int128 Wide;
  const Wide unit = Wide(1) << 53;
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      Wide px = unit / 2 + i, py = unit / 2 + j, qx = 12 * unit, qy = 12 * unit;
      Wide rx = 24 * unit, ry = 24 * unit;
      Wide det = (qx - px) * (ry - py) - (qy - py) * (rx - px);
      int expected = (det > 0) - (det < 0);
      for (int scale : {-1000, -300, 0, 300, 900}) {
        auto at = [&](double value) { return std::ldexp(value, scale); };
        double x = 0.5 + i * 0x1p-53, y = 0.5 + j * 0x1p-53;
        // Each rotation of the three keeps the turn and rounds other differences.
        ASSERT_EQ(Turn({at(x), at(y), at(12), at(12), at(24), at(24)}), expected)
            << i << ", " << j << " at 2^" << scale;
        ASSERT_EQ(Turn({at(12), at(12), at(24), at(24), at(x), at(y)}), expected)
            << i << ", " << j << " at 2^" << scale;
        ASSERT_EQ(Turn({at(24), at(24), at(x), at(y), at(12), at(12)}), expected)
            << i << ", " << j << " at 2^" << scale;
      }
    }
  }
}

// Without an exact turn, the sign of the infinite products of the determinant decides:
// a point far out along x on either side, between two points above and below each other.
TEST(Orientation, NonFiniteCoordinatesTakeTheSignOfTheInfiniteProducts) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    Triple triple;
    int turn;
  } cases[] = {
      {"far right, then up, then down", {inf, 0.5, 0, 1, 0, -1}, 1},
      {"far right, then down, then up", {inf, 0.5, 0, -1, 0, 1}, -1},
      {"far left, then up, then down", {-inf, 0.5, 0, 1, 0, -1}, -1},
      {"infinity times 0 is NaN", {inf, 0, 0, 0, 0, 1}, 0},
      {"infinite products of both signs", {inf, 1, 1, 1, 1, 2}, 0},
      {"NaN", {nan, 0.5, 0, 1, 0, -1}, 0},
      // Beside a coordinate outside the fast exact range, which once sent infinity on to
      // the wide integer sum.
      {"infinity beside 1e-300", {inf, 20, 12, 1e-300, 14, 25}, 0},
      {"infinity beside 1e300", {inf, 0.5, 1e300, 1, 1e300, -1}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Turn(c.triple), c.turn) << c.what;
}

// Every permutation of a triple turns as the permutation's sign says, finite or not: drawn
// from values that overflow, underflow, multiply to NaN or are NaN.
TEST(Orientation, PermutationsReverseOrKeepEveryTurn) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0,
                           -0.0,
                           1,
                           -1,
                           0.5,
                           3,
                           1e300,
                           -1e300,
                           1e-300,
                           std::numeric_limits<double>::denorm_min(),
                           inf,
                           -inf,
                           std::numeric_limits<double>::quiet_NaN()};
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(values) - 1);
  for (int round = 0; round < 20000; ++round) {
    double v[6];
    for (double& value : v)
      value = values[pick(random)];
    int turn = Turn({v[0], v[1], v[2], v[3], v[4], v[5]});
    ASSERT_EQ(Turn({v[2], v[3], v[4], v[5], v[0], v[1]}), turn) << "round " << round;
    ASSERT_EQ(Turn({v[2], v[3], v[0], v[1], v[4], v[5]}), -turn) << "round " << round;
    ASSERT_EQ(Turn({v[0], v[1], v[4], v[5], v[2], v[3]}), -turn) << "round " << round;
  }
}

}  // namespace

}  // namespace tundrel
