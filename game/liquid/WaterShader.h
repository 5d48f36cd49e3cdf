#pragma once
// The liquid shader's refraction and reflection, as two pieces of GLSL that a liquid shader
// splices in: the vertex piece before its main (and a call of Water2DVertex(a_position) in it),
// the fragment piece before its main (and `colour = Water2DBlend(colour, v_uv)` before the alpha
// is applied). Both are switched by the material keywords "Water2D_Refraction" and
// "Water2D_Reflection"; without them they compile to nothing. They read what the liquid hands
// its material each draw: "_WaterMVP" (the liquid's local positions to the renders' clip space),
// "_RefractionTexture", "_ReflectionTexture" and "_ReflectionLowerLimit" (the top edge's height
// in the renders' 0..1 space). A host shader must not declare eng_Time itself.

namespace RippleSurfaceKit {

inline constexpr const char* kWater2DVertexChunk = R"(
#if defined(Water2D_Refraction) || defined(Water2D_Reflection)
uniform mat4 _WaterMVP;
out vec2 v_waterScreen;
#endif
void Water2DVertex(vec3 position) {
#if defined(Water2D_Refraction) || defined(Water2D_Reflection)
    vec4 p = _WaterMVP * vec4(position, 1.0);
    v_waterScreen = p.xy / p.w * 0.5 + 0.5;
#endif
}
)";

inline constexpr const char* kWater2DFragmentChunk = R"(
uniform vec4 eng_Time;
#if defined(Water2D_Refraction) || defined(Water2D_Reflection)
in vec2 v_waterScreen;
#endif
#ifdef Water2D_Refraction
uniform sampler2D _RefractionTexture;
#endif
#ifdef Water2D_Reflection
uniform sampler2D _ReflectionTexture;
uniform float _ReflectionLowerLimit;
#endif
vec4 Water2DBlend(vec4 water, vec2 uv) {
#ifdef Water2D_Refraction
    // Slow waves along the depth bend what lies behind the liquid sideways; the liquid tints it
    // like coloured glass and keeps a share of its own colour.
    float t = eng_Time.x;
    vec2 bend = vec2(0.010 * sin(uv.y * 58.0 + t * 1.7) + 0.005 * sin(uv.y * 21.0 - t * 0.9), 0.0);
    vec3 behind = texture(_RefractionTexture, v_waterScreen + bend).rgb;
    water.rgb = mix(behind * mix(vec3(1.0), water.rgb, 0.55), water.rgb, 0.35);
#endif
#ifdef Water2D_Reflection
    // What stands above the surface, mirrored, fading out with depth below the top edge.
    float depth = _ReflectionLowerLimit - v_waterScreen.y;
    vec4 above = texture(_ReflectionTexture, vec2(v_waterScreen.x, 1.0 - v_waterScreen.y));
    float near = (1.0 - smoothstep(0.0, 0.2, depth)) * step(0.0, depth);
    water.rgb = mix(water.rgb, above.rgb, 0.35 * near * above.a);
#endif
    return water;
}
)";

}  // namespace RippleSurfaceKit
