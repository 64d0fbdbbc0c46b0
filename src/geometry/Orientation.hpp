#pragma once

#include <cmath>

#include <tundrel/model/TPoint.hpp>

namespace tundrel {

namespace TPointTools {

// The turn of a, b, c: +1 counterclockwise, -1 clockwise, 0 on one line. Exact for all
// finite coordinates, however large, tiny or far apart in magnitude. An infinite or NaN
// coordinate has no exact turn: the determinant's six products are then taken in floating
// point, and the turn is the sign of the infinite ones when they all agree in sign and none
// is NaN, else 0. Either way swapping two points reverses the turn.
int Orientation(TPoint* a, TPoint* b, TPoint* c);

// The floating-point filter in front of Orientation's exact sums, for callers that check
// the coordinates of many points once and then take many turns among them.

// True for a coordinate the filter takes: 0 or between 2^-400 and 2^400 in magnitude, so
// that no difference, product or sum in it overflows or leaves the normal range.
inline bool FitsTurnFilter(double coordinate) {
  double magnitude = std::fabs(coordinate);
  return magnitude == 0 || (magnitude >= 0x1p-400 && magnitude <= 0x1p400);
}

constexpr int kTurnUnsure = 2;

// The turn from the determinant's floating-point value where the bound on that value's
// rounding error (Shewchuk's, for the same three differences and two products) shows its
// sign; kTurnUnsure where it does not. Every coordinate must pass FitsTurnFilter.
inline int FilteredTurn(TPoint* a, TPoint* b, TPoint* c) {
  constexpr double kEpsilon = 0x1p-53;
  constexpr double kErrorBound = (3 + 16 * kEpsilon) * kEpsilon;
  double left = (a->X() - c->X()) * (b->Y() - c->Y());
  double right = (a->Y() - c->Y()) * (b->X() - c->X());
  double det = left - right;
  double bound = kErrorBound * (std::fabs(left) + std::fabs(right));
  if (det > bound)
    return 1;
  if (-det > bound)
    return -1;
  return kTurnUnsure;
}

// Orientation of points whose coordinates all pass FitsTurnFilter.
inline int OrientationOfFitting(TPoint* a, TPoint* b, TPoint* c) {
  int turn = FilteredTurn(a, b, c);
  return turn != kTurnUnsure ? turn : Orientation(a, b, c);
}

}  // namespace TPointTools

}  // namespace tundrel
