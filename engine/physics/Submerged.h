#pragma once
// The part of a shape below a horizontal liquid surface, for the buoyancy area: its area and
// centroid. Pure geometry, world units.
#include "engine/core/Math.h"

namespace eng {

struct SubmergedPart {
    float area = 0;
    Vec2 centroid;
};

// Area and centroid of a simple polygon (either winding); zero area for fewer than 3 points.
SubmergedPart PolygonAreaCentroid(const Vec2* points, int count);
// The polygon clipped by the line y = surfaceY, keeping what lies below it. `count` up to 16.
SubmergedPart SubmergedPolygon(const Vec2* points, int count, float surfaceY);
// The circle segment below y = surfaceY.
SubmergedPart SubmergedCircle(Vec2 center, float radius, float surfaceY);

}  // namespace eng
