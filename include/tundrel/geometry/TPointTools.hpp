#pragma once

#include <vector>

#include <tundrel/model/TPoint.hpp>

namespace tundrel {

// Plane geometry over points: pseudo-angle, mean point, triangle and polygon areas,
// convex hull. Point lists are passed by value; the caller's points are never changed
// or deleted. New points returned belong to the caller.
//
// A point with an infinite or NaN coordinate has no place to measure from: a hull or an
// area of a list that holds one is not found but marked, with a NaN area, so that it can
// never pass for a true area (0 included).
namespace TPointTools {

// Pseudo-angle in [0, 360) of the direction from p2 to p1, without trigonometry.
double Theta(TPoint* p1, TPoint* p2);
// Area of the triangle a, b, c from its side lengths.
double Heron(TPoint* a, TPoint* b, TPoint* c);
// The mean of the points (NaN for an empty list).
TPoint* FindCentroid(std::vector<TPoint*> points);
// Area of the fan of triangles between consecutive entries and their mean point; NaN when
// an entry has an infinite or NaN coordinate.
double FindConvexPolygonArea(std::vector<TPoint*> points);
// New points: the corners of the convex hull counterclockwise from the lowest (the leftmost
// of the lowest), the first corner repeated at the end; empty for an empty list. When a
// point has an infinite or NaN coordinate there is no hull: the ring is then every distinct
// point, ascending by x and then y (NaN after every number, all NaNs one value), with the
// first repeated at the end, and FindConvexPolygonArea gives NaN for it.
std::vector<TPoint*> FindConvexHull(std::vector<TPoint*> points);

}  // namespace TPointTools

}  // namespace tundrel
