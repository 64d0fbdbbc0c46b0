#pragma once

#include <tundrel/model/TPoint.hpp>

namespace tundrel {

namespace TPointTools {

// The turn of a, b, c: +1 counterclockwise, -1 clockwise, 0 on one line. Exact for all
// finite coordinates, however large, tiny or far apart in magnitude; a determinant that
// infinite or NaN coordinates make NaN counts as on one line.
int Orientation(TPoint* a, TPoint* b, TPoint* c);

}  // namespace TPointTools

}  // namespace tundrel
