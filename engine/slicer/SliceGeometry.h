#pragma once
// The geometry of cutting a sprite: convex polygons split by straight lines, pieces kept within
// Box2D's eight vertices, and texture coordinates taken from the sprite under each piece. Plain
// maths, apart from the bodies and the drawing (SpriteSlicer puts the pieces on nodes).
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class RandomStream;

namespace slice {

using Polygon = std::vector<Vec2>;

// Box2D's limit on polygon vertices; every piece keeps within it.
constexpr int kMaxVertices = 8;

// Signed area (counter-clockwise positive).
float SignedArea(const Polygon& p);
Vec2 Centroid(const Polygon& p);
// Every turn goes the same way (collinear points allowed).
bool IsConvex(const Polygon& p);

// The two sides of a convex polygon left and right of the line through `point` along `dir`,
// both counter-clockwise; a side the line leaves empty is an empty polygon.
struct Halves {
    Polygon left, right;
};
Halves Split(const Polygon& convex, Vec2 point, Vec2 dir);

// Cuts a convex, counter-clockwise polygon with `cuts` lines through points near its centre at
// random angles (each line across every piece it meets), skipping a cut that would leave a piece
// under `minShare` of the whole, then splits any piece over kMaxVertices along a diagonal. The
// pieces cover the polygon exactly; one piece (the polygon itself) when no cut could be made.
std::vector<Polygon> Cut(const Polygon& convex, int cuts, RandomStream& random, float minShare = 0.05f);

// Texture coordinates of local points (units around the sprite's pivot) of a sprite whose
// rectangle is `sizeUnits` big with its pivot at `pivot` (0..1) and whose picture occupies `uvRect`
// of the texture. Points outside the sprite are held at its edge.
std::vector<Vec2> SpriteUvs(const Polygon& local, Vec2 sizeUnits, Vec2 pivot, Rect uvRect);

}  // namespace slice
}  // namespace eng
