// The plain liquid: the cocktail's texture, a brighter band under the surface line.
// Fragment stage only; the liquid's vertex stage feeds it v_uv and v_color, and the refraction
// and reflection piece (Water2DBlend) is put in front of it.
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _WaterTexture;
uniform vec4 _Color;
uniform float _SurfaceLevel;
uniform float _WaterTextureOpacity;
out vec4 fragColor;
void main() {
    vec4 c = texture(_WaterTexture, v_uv) * v_color * _Color;
    float band = smoothstep(_SurfaceLevel - 0.04, _SurfaceLevel, v_uv.y);
    c.rgb = mix(c.rgb, vec3(1.0), 0.35 * band);
    c = Water2DBlend(c, v_uv);
    c.a *= _WaterTextureOpacity;
    fragColor = c;
}
