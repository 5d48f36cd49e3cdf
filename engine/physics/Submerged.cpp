#include "engine/physics/Submerged.h"

#include <cmath>

namespace eng {

SubmergedPart PolygonAreaCentroid(const Vec2* p, int n) {
    SubmergedPart out;
    if (n < 3) return out;
    // Shoelace about the first point keeps the sums small for shapes far from the origin.
    double area2 = 0, cx = 0, cy = 0;
    Vec2 o = p[0];
    for (int i = 1; i + 1 < n; ++i) {
        Vec2 a = p[i] - o, b = p[i + 1] - o;
        double cr = double(a.x) * b.y - double(a.y) * b.x;
        area2 += cr;
        cx += cr * (a.x + b.x);
        cy += cr * (a.y + b.y);
    }
    if (std::fabs(area2) < 1e-12) return out;
    out.area = float(std::fabs(area2) * 0.5);
    out.centroid = {float(cx / (3.0 * area2)) + o.x, float(cy / (3.0 * area2)) + o.y};
    return out;
}

SubmergedPart SubmergedPolygon(const Vec2* p, int n, float surfaceY) {
    constexpr int kMax = 16;
    if (n < 3 || n > kMax) return {};
    Vec2 clipped[kMax + 1];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        Vec2 a = p[i], b = p[(i + 1) % n];
        bool aIn = a.y <= surfaceY, bIn = b.y <= surfaceY;
        if (aIn) clipped[m++] = a;
        if (aIn != bIn) {
            float t = (surfaceY - a.y) / (b.y - a.y);
            clipped[m++] = {a.x + (b.x - a.x) * t, surfaceY};
        }
    }
    return PolygonAreaCentroid(clipped, m);
}

SubmergedPart SubmergedCircle(Vec2 c, float r, float surfaceY) {
    SubmergedPart out;
    if (r <= 0) return out;
    float h = surfaceY - c.y;  // the surface's height above the centre
    if (h <= -r) return out;
    if (h >= r) {
        out.area = kPi * r * r;
        out.centroid = c;
        return out;
    }
    // Area below the chord at height h, and the centroid of that region (below the centre when
    // less than half is under).
    double rr = double(r) * r, hh = double(h) * h, root = std::sqrt(rr - hh);
    double area = rr * std::acos(-double(h) / r) + h * root;
    if (area <= 0) return out;
    out.area = float(area);
    out.centroid = {c.x, c.y - float((2.0 / 3.0) * (rr - hh) * root / area)};
    return out;
}

}  // namespace eng
