/*
 * Provides vectors, colours, rectangles, a 2D affine transform and scalar helpers as plain values.
 * Transforms compose right to left: a parent's matrix times a child's local one gives the child's
 * world matrix, Apply carries a point through it, and Inverse brings it back. Several degenerate
 * inputs have a defined result, such as a zero vector when normalized or a singular matrix when
 * inverted, so callers need not test for them first.
 */
#pragma once
// Small value types shared by every engine and game library.
#include <algorithm>
#include <cmath>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrLength() const { return x * x + y * y; }
    Vec2 Normalized() const {
        float l = Length();
        // Avoids dividing by a zero length: {3, 4} gives {0.6, 0.8}, while {0, 0} stays {0, 0}.
        return l > 1e-12f ? *this / l : Vec2{};
    }
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    // With y up, positive when b lies counterclockwise of a: {1, 0} and {0, 1} give 1, swapped
    // they give -1.
    static constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
    // t is not clamped, so 1.5 goes half the distance beyond b.
    static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};
constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 passed where a Vec3 is expected converts silently and its depth
    // becomes 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};
constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

// Linear RGBA in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // 0xRRGGBB or 0xRRGGBBAA style literals used by scenes.
    static constexpr Color Hex(unsigned rgb, float alpha = 1) {
        return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: lower-left corner
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr bool Contains(Vec2 p) const {
        // All four edges count as inside, so a point on the border shared by two touching
        // rectangles is in both. A negative width or height contains nothing.
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// A 2D affine transform: column-major 3x3 with an implied last row (0 0 1).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx; y' = b x + d y + ty
    static Affine2 TRS(Vec2 t, float rotationDeg, Vec2 s) {
        float r = rotationDeg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
        // Scales first, then rotates counterclockwise, then translates. With t {10, 0}, 90 degrees
        // and s {2, 1}, the point {1, 0} becomes {2, 0}, then {0, 2}, then {10, 2}.
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, as suits directions and offsets between points.
    constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr Affine2 operator*(const Affine2& o) const {  // this after o
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 Inverse() const {
        float det = a * d - b * c;
        // A matrix that flattens the plane, such as one with a zero scale, has no inverse; the
        // identity is returned instead of infinities.
        if (std::fabs(det) < 1e-20f) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The translation is the negated original, carried through the inverted linear part: scale
        // 2 with tx = 6 gives ia = 0.5 and a new tx of -3.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// The share of the gap a smoothing closes in `dt` seconds, when it was tuned to close `share` of
// it every `period` seconds (one frame of the rate it was tuned at): the same factor at that rate,
// and the same curve over time at any other.
inline float ShareOver(float share, float period, float dt) {
    share = Clamp01(share);
    // A full share closes the gap at once, even when dt is 0.
    if (share >= 1.0f) return 1.0f;
    // Written as negated comparisons so that NaN also ends here and moves nothing.
    if (!(dt > 0) || !(period > 0)) return 0.0f;
    // What remains of the gap shrinks by the same factor each period: a share of 0.1 over two
    // periods leaves 0.9 * 0.9 = 0.81, so 0.19 is closed.
    return 1.0f - float(std::pow(1.0 - double(share), double(dt) / double(period)));
}
inline float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero and give 0 instead. Reversed ends work: a = 10, b = 0, v = 2
    // gives 0.8.
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float cur, float target, float maxDelta) {
    // Lands exactly on the target once within reach, so it can't overshoot: with a step of 3
    // towards 10, 0 becomes 3 and 8 becomes 10.
    return std::fabs(target - cur) <= maxDelta ? target : cur + (target > cur ? maxDelta : -maxDelta);
}
inline bool Approximately(float a, float b) {
    // The tolerance is 8e-6 up to magnitude 8 and grows with the larger value beyond that, to
    // about 1e-4 at 100.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
// Round half to even, the rounding the game's layout rules use.
inline int RoundToInt(float v) {
    // nearbyint follows the current rounding mode, half to even by default: 0.5 gives 0, 1.5 gives
    // 2 and 2.5 gives 2.
    return int(std::nearbyint(v));
}

}  // namespace eng
