/*
 * Works on convex, counter-clockwise outlines and keeps no state between calls. Cut draws random
 * lines near the centroid and sends the current pieces through Split once per line, so a later
 * line also divides what earlier ones produced; the vertex limit is applied at the end. The area
 * tests take a positive signed area as solid, so the winding of the input matters. SpriteUvs
 * stands apart and maps a finished piece to texture coordinates.
 */
#include "engine/slicer/SliceGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Random.h"

namespace eng::slice {

namespace {

// Positive when b lies counter-clockwise from a: (1,0) and (0,1) give 1. The side tests in Split
// and the turn tests in IsConvex rest on this sign.
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Drops points that repeat their neighbour: a line through a vertex would otherwise leave it twice.
Polygon WithoutRepeats(const Polygon& p) {
    constexpr float kEps = 1e-6f;
    Polygon out;
    out.reserve(p.size());
    for (Vec2 v : p)
        if (out.empty() || (v - out.back()).SqrLength() > kEps * kEps) out.push_back(v);
    // The polygon is a closed ring, so the last kept point may repeat the first, while the loop
    // compares consecutive points.
    if (out.size() > 1 && (out.front() - out.back()).SqrLength() <= kEps * kEps) out.pop_back();
    return out.size() >= 3 ? out : Polygon{};
}

// Splits one piece over the vertex limit along the diagonal between its first and middle vertex;
// both halves of a convex polygon are convex.
void KeepWithinLimit(const Polygon& p, std::vector<Polygon>& out) {
    if (int(p.size()) <= kMaxVertices) {
        out.push_back(p);
        return;
    }
    // Nine vertices give mid 4: a gets vertices 0 to 4, b gets 4 to 8 and then 0, so five and six.
    // Both are smaller than the input, which ends the recursion.
    size_t mid = p.size() / 2;
    Polygon a(p.begin(), p.begin() + std::ptrdiff_t(mid) + 1);
    Polygon b(p.begin() + std::ptrdiff_t(mid), p.end());
    b.push_back(p.front());
    KeepWithinLimit(a, out);
    KeepWithinLimit(b, out);
}

}  // namespace

float SignedArea(const Polygon& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += Cross(p[i], p[(i + 1) % n]);
    return 0.5f * a;
}

Vec2 Centroid(const Polygon& p) {
    float a = 0;
    Vec2 c;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        float w = Cross(p[i], p[(i + 1) % n]);
        a += w;
        c += (p[i] + p[(i + 1) % n]) * w;
    }
    // With almost no area the division below would blow up, so the mean of the vertices is used
    // instead.
    if (std::fabs(a) < 1e-12f) {
        Vec2 mean;
        for (Vec2 v : p) mean += v;
        return p.empty() ? mean : mean / float(p.size());
    }
    // Here a is twice the area, so 3a is six times the area. Its sign cancels that of the weights,
    // so either winding gives the same point.
    return c / (3.0f * a);
}

bool IsConvex(const Polygon& p) {
    if (p.size() < 3) return false;
    int sign = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        float c = Cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]);
        // A nearly straight corner has no reliable turn direction and is passed over. If no corner
        // turns, sign stays 0 and the result is false.
        if (std::fabs(c) < 1e-7f) continue;
        int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return sign != 0;
}

Halves Split(const Polygon& convex, Vec2 point, Vec2 dir) {
    Halves h;
    size_t n = convex.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = convex[i], b = convex[(i + 1) % n];
        float sa = Cross(dir, a - point), sb = Cross(dir, b - point);
        // A vertex exactly on the line goes to both sides; the strict tests below then add no
        // crossing for its edges.
        if (sa >= 0) h.left.push_back(a);
        if (sa <= 0) h.right.push_back(a);
        if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) {
            // With sa 1 and sb -3 the crossing lies a quarter of the way from a to b. The signs
            // differ, so the divisor is not zero, and both halves get the same point and share an
            // exact edge.
            Vec2 x = a + (b - a) * (sa / (sa - sb));
            h.left.push_back(x);
            h.right.push_back(x);
        }
    }
    h.left = WithoutRepeats(h.left);
    h.right = WithoutRepeats(h.right);
    // A side with no area is no piece.
    if (!h.left.empty() && SignedArea(h.left) <= 1e-9f) h.left.clear();
    if (!h.right.empty() && SignedArea(h.right) <= 1e-9f) h.right.clear();
    return h;
}

std::vector<Polygon> Cut(const Polygon& convex, int cuts, RandomStream& random, float minShare) {
    std::vector<Polygon> pieces{convex};
    float total = SignedArea(convex);
    // Written as a negation so that a NaN area is turned away as well; a clockwise outline comes
    // back uncut.
    if (convex.size() < 3 || !(total > 0)) return pieces;
    Vec2 lo = convex.front(), hi = convex.front();
    for (Vec2 v : convex) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
    }
    Vec2 extent = hi - lo;
    Vec2 centre = Centroid(convex);
    float minArea = minShare * total;
    // Half a turn covers all directions, since a line and its reverse cut alike.
    float angle = random.Range(0.0f, std::numbers::pi_v<float>);
    for (int k = 0; k < cuts; ++k) {
        // The cuts cross at about right angles near the centre, so two cuts make four pieces.
        float a = angle + float(k) * std::numbers::pi_v<float> / float(std::max(cuts, 1)) +
                  random.Range(-0.35f, 0.35f);
        Vec2 dir{std::cos(a), std::sin(a)};
        Vec2 through =
            centre + Vec2{random.Range(-0.15f, 0.15f) * extent.x, random.Range(-0.15f, 0.15f) * extent.y};
        std::vector<Polygon> next;
        for (const Polygon& piece : pieces) {
            Halves h = Split(piece, through, dir);
            if (h.left.empty() || h.right.empty() || SignedArea(h.left) < minArea ||
                SignedArea(h.right) < minArea) {
                next.push_back(piece);  // the line misses it or would leave a sliver
                continue;
            }
            next.push_back(std::move(h.left));
            next.push_back(std::move(h.right));
        }
        pieces = std::move(next);
    }
    std::vector<Polygon> out;
    // This comes after the share test, so the halves made here may be smaller than minShare.
    for (const Polygon& p : pieces) KeepWithinLimit(p, out);
    return out;
}

std::vector<Vec2> SpriteUvs(const Polygon& local, Vec2 sizeUnits, Vec2 pivot, Rect uvRect) {
    std::vector<Vec2> uvs;
    uvs.reserve(local.size());
    for (Vec2 p : local) {
        // A size of 2 with pivot 0.5 puts x = 0.5 at 0.75 of the width; a uvRect starting at 0.25
        // and 0.5 wide turns that into 0.625. A sprite with no size samples the middle.
        float fx = sizeUnits.x > 0 ? std::clamp(p.x / sizeUnits.x + pivot.x, 0.0f, 1.0f) : 0.5f;
        float fy = sizeUnits.y > 0 ? std::clamp(p.y / sizeUnits.y + pivot.y, 0.0f, 1.0f) : 0.5f;
        uvs.push_back({uvRect.x + fx * uvRect.width, uvRect.y + fy * uvRect.height});
    }
    return uvs;
}

}  // namespace eng::slice
