#pragma once

namespace tundrel {

// A point of the plane, in the coordinate units of the MP file.
class TPoint {
 public:
  TPoint(double x, double y);

  double& X() { return x; }
  double& Y() { return y; }
  double X() const { return x; }
  double Y() const { return y; }

  // This point minus the other one; the caller owns the result.
  TPoint* Diff(TPoint* other) const;
  TPoint* Clone() const;
  double Distance(TPoint* other) const;

 private:
  double x;
  double y;
};

}  // namespace tundrel
