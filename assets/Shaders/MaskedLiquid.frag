// The liquid drawn only where the glass's mask (its cavity) is, so the 3.2-wide body shows as the
// liquid in the glass whichever corner it hangs from. The refraction and reflection piece
// (Water2DBlend) is put in front of it.
in vec2 v_uv;
in vec4 v_color;
in vec2 v_world;
uniform sampler2D _WaterTexture;
uniform sampler2D _GlassMask;
uniform vec4 _MaskU;
uniform vec4 _MaskV;
uniform vec4 _Color;
uniform float _SurfaceLevel;
uniform float _WaterTextureOpacity;
out vec4 fragColor;

// ---- The drink's look: a thin bright line along the surface, the drink darker and denser with
// depth, and clear enough near the top that what floats in it shows through. `depth` is the
// distance below the surface in the body's uv (1 at the top edge). Each strength 0 is off.
uniform float _HighlightStrength;
uniform float _HighlightWidth;
uniform float _DepthTint;
uniform float _DepthRange;
uniform float _SeeThrough;
vec4 DrinkLook(vec4 c, float depth) {
    float deep = smoothstep(0.0, _DepthRange, depth);
    c.rgb *= 1.0 - _DepthTint * deep;
    c.a *= 1.0 - _SeeThrough * (1.0 - 0.5 * deep);
    float line = 1.0 - smoothstep(0.25 * _HighlightWidth, _HighlightWidth, depth);
    c.rgb = mix(c.rgb, vec3(1.0), _HighlightStrength * line);
    c.a = max(c.a, _HighlightStrength * line);
    return c;
}
// ---- end of the drink's look

void main() {
    vec2 m = vec2(dot(_MaskU.xy, v_world) + _MaskU.z, dot(_MaskV.xy, v_world) + _MaskV.z);
    float inside = step(0.0, m.x) * step(m.x, 1.0) * step(0.0, m.y) * step(m.y, 1.0);
    // The body is far wider than the glass: most of its pixels are outside the cavity and would
    // blend in with no alpha. A GPU skips the rest for them; a software driver runs it anyway,
    // which is why the body's draw is also cut to the glass's box.
    float cover = inside * texture(_GlassMask, m).a;
    if (cover <= 0.0) discard;
    vec4 c = texture(_WaterTexture, vec2(v_uv.x, 0.35 + 0.65 * v_uv.y)) * v_color * _Color;
    float band = smoothstep(_SurfaceLevel - 0.012, _SurfaceLevel, v_uv.y);
    c.rgb = mix(c.rgb, vec3(1.0), 0.45 * band);
    c = Water2DBlend(c, v_uv);
    c = DrinkLook(c, 1.0 - v_uv.y);
    c.a *= _WaterTextureOpacity * cover;
    fragColor = c;
}
