/*
 * A 2D point. Diff and Clone return new heap points that the caller must delete.
 */
#include <tundrel/model/TPoint.hpp>

#include <cmath>

namespace tundrel {

TPoint::TPoint(double x, double y) : x(x), y(y) {}

TPoint* TPoint::Diff(TPoint* other) const {
  return new TPoint(x - other->x, y - other->y);
}

TPoint* TPoint::Clone() const {
  return new TPoint(x, y);
}

double TPoint::Distance(TPoint* other) const {
  double dx = x - other->x;
  double dy = y - other->y;
  // Euclidean distance, for example from (0,0) to (3,4) gives 5.
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace tundrel
