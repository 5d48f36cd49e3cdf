#pragma once
// Value types of the drawing layer: vertices, matrices, blend and stencil states, property ids.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vec4&) const = default;
};

// Colour packed as bytes r, g, b, a in memory order (what the vertex layout reads).
inline uint32_t PackColor(Color c) {
    // Half away from zero, as lround rounds, without its library call: this runs per vertex.
    auto b = [](float v) {
        float x = Clamp01(v) * 255.0f;
        if (!(x > 0)) return 0u;  // NaN too
        uint32_t i = uint32_t(x);
        return x - float(i) >= 0.5f ? i + 1 : i;
    };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}
inline Color UnpackColor(uint32_t p) {
    return {float(p & 255) / 255.0f, float((p >> 8) & 255) / 255.0f, float((p >> 16) & 255) / 255.0f,
            float((p >> 24) & 255) / 255.0f};
}

// The one vertex layout every shader reads: a_position (vec3), a_uv (vec2), a_color (vec4, 0..1).
struct Vertex {
    Vec3 position;
    Vec2 uv;
    uint32_t color = 0xffffffffu;
};

// Column-major 4x4 matrix, as GL takes it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 Identity() { return {}; }
    // Maps x in [l, r] and y in [b, t] to clip space; z passes through scaled into [-1, 1].
    static Mat4 Ortho(float l, float r, float b, float t) {
        Mat4 o;
        o.m[0] = 2 / (r - l);
        o.m[5] = 2 / (t - b);
        o.m[10] = -0.001f;  // depth is not tested; keep z inside the clip volume
        o.m[12] = -(r + l) / (r - l);
        o.m[13] = -(t + b) / (t - b);
        return o;
    }
    static Mat4 FromAffine(const Affine2& a, float z = 0) {
        Mat4 o;
        o.m[0] = a.a;
        o.m[1] = a.b;
        o.m[4] = a.c;
        o.m[5] = a.d;
        o.m[12] = a.tx;
        o.m[13] = a.ty;
        o.m[14] = z;
        return o;
    }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
                r.m[c * 4 + row] = s;
            }
        return r;
    }
    Vec3 TransformPoint(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
};

enum class BlendMode { Alpha, Premultiplied, Additive, Multiply, Opaque };
enum class CompareFunc { Always, Never, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
enum class StencilOp { Keep, Zero, Replace, Increment, Decrement, Invert };

// Stencil test of a draw: passes when (ref & readMask) func (stencil & readMask).
struct StencilState {
    bool enabled = false;
    CompareFunc func = CompareFunc::Always;
    uint8_t ref = 0;
    uint8_t readMask = 0xff;
    uint8_t writeMask = 0xff;
    StencilOp pass = StencilOp::Keep;
    bool operator==(const StencilState&) const = default;
};

// Names of shader properties turned into small integers once (uniform lookups use these).
using PropertyId = int;
PropertyId PropertyToId(std::string_view name);
const std::string& PropertyName(PropertyId id);

// A device object (texture, render target, program, buffer); 0 names nothing.
using DeviceHandle = uint32_t;

}  // namespace eng
