#pragma once

#include <tundrel/model/TPoint.hpp>

namespace tundrel {

namespace TPointTools {

// The turn of a, b, c: +1 counterclockwise, -1 clockwise, 0 on one line. Exact for all
// finite coordinates, however large, tiny or far apart in magnitude. An infinite or NaN
// coordinate has no exact turn: the determinant's six products are then taken in floating
// point, and the turn is the sign of the infinite ones when they all agree in sign and none
// is NaN, else 0. Either way swapping two points reverses the turn.
int Orientation(TPoint* a, TPoint* b, TPoint* c);

}  // namespace TPointTools

}  // namespace tundrel
