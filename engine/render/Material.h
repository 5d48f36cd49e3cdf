#pragma once
// Shaders, materials and per-renderer property blocks.
//
// A shader is GLSL ES 3.00 source for a vertex and a fragment stage, without the #version line:
// the engine prepends "#version 300 es", default precisions and one "#define KEYWORD" line per
// enabled keyword, so one source gives every keyword variant (compiled on first use).
// Every program reads the vertex layout a_position (vec3), a_uv (vec2), a_color (vec4) and may
// declare these uniforms, which the renderer sets:
//   mat4 eng_MatrixVP  the camera's (or canvas') view-projection
//   mat4 eng_MatrixM   the object's local-to-world (identity for batched sprites and UI, whose
//                      vertices arrive in world space)
//   vec4 eng_Time      (t, t / 20, sin t, cos t) in seconds of game time
//   sampler2D _MainTex the renderer's picture (a sprite's texture) or the material's
// Other uniforms are material properties by name (float, vec4 for vectors and colours, sampler2D
// for textures); a property block on the renderer overrides the material's values.
//
// Built-in shaders: "Sprites/Default" (texture × vertex colour × _Color), "UI/Default" (the same,
// for canvases), "Unlit/Color" (_Color only), "Particles/Additive" (additive blend).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Device.h"
#include "engine/render/Texture.h"
#include "engine/render/Types.h"

namespace eng {

class Shader {
public:
    // Registers a shader under `name` (replacing one of that name).
    static std::shared_ptr<Shader> Create(std::string name, std::string vertexSource,
                                          std::string fragmentSource, BlendMode blend = BlendMode::Alpha);
    // A registered or built-in shader; null with a log line when unknown.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // The vertex stage the built-in shaders share (position, uv and colour through the model and
    // view-projection matrices), for materials that only bring their own fragment stage.
    static const char* StandardVertexSource();

    ~Shader();
    const std::string& Name() const { return name_; }
    BlendMode Blend() const { return blend_; }
    // The program for a sorted keyword set on `device`; 0 when it does not compile (logged once).
    DeviceHandle Program(const std::shared_ptr<GfxDevice>& device, const std::vector<std::string>& keywords);
    // The full source of one stage for a keyword set, as handed to the device.
    std::string VariantSource(bool fragment, const std::vector<std::string>& keywords) const;

private:
    Shader() = default;
    struct Variant {
        std::vector<std::string> keywords;
        DeviceHandle program = 0;
        bool failed = false;
    };
    std::string name_, vertex_, fragment_;
    BlendMode blend_ = BlendMode::Alpha;
    std::weak_ptr<GfxDevice> device_;
    std::vector<Variant> variants_;
};

// Property values shared by materials and property blocks.
class PropertySheet {
public:
    void SetFloat(std::string_view name, float v) { SetFloat(PropertyToId(name), v); }
    void SetFloat(PropertyId id, float v);
    void SetVector(std::string_view name, Vec4 v) { SetVector(PropertyToId(name), v); }
    void SetVector(PropertyId id, Vec4 v);
    void SetColor(std::string_view name, Color c) { SetColor(PropertyToId(name), c); }
    void SetColor(PropertyId id, Color c) { SetVector(id, Vec4{c.r, c.g, c.b, c.a}); }
    void SetMatrix(std::string_view name, const Mat4& m) { SetMatrix(PropertyToId(name), m); }
    void SetMatrix(PropertyId id, const Mat4& m);
    Mat4 GetMatrix(std::string_view name, const Mat4& fallback = {}) const {
        return GetMatrix(PropertyToId(name), fallback);
    }
    Mat4 GetMatrix(PropertyId id, const Mat4& fallback = {}) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
        SetTexture(PropertyToId(name), std::move(t));
    }
    void SetTexture(PropertyId id, std::shared_ptr<Texture> t);
    // Reading an absent property gives the fallback.
    float GetFloat(std::string_view name, float fallback = 0) const {
        return GetFloat(PropertyToId(name), fallback);
    }
    float GetFloat(PropertyId id, float fallback = 0) const;
    Vec4 GetVector(std::string_view name, Vec4 fallback = {}) const {
        return GetVector(PropertyToId(name), fallback);
    }
    Vec4 GetVector(PropertyId id, Vec4 fallback = {}) const;
    Color GetColor(std::string_view name, Color fallback = Color::White()) const {
        return GetColor(PropertyToId(name), fallback);
    }
    Color GetColor(PropertyId id, Color fallback = Color::White()) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const {
        return GetTexture(PropertyToId(name));
    }
    std::shared_ptr<Texture> GetTexture(PropertyId id) const;
    bool HasProperty(std::string_view name) const { return HasProperty(PropertyToId(name)); }
    bool HasProperty(PropertyId id) const;
    bool IsEmpty() const { return values_.empty() && textures_.empty() && matrices_.empty(); }
    void Clear();
    // Grows with every change (renderers compare it to skip work).
    uint64_t Version() const { return version_; }

    struct Value {
        PropertyId id;
        UniformValue::Kind kind;
        Vec4 v;
    };
    struct TextureValue {
        PropertyId id;
        std::shared_ptr<Texture> texture;
    };
    struct MatrixValue {
        PropertyId id;
        Mat4 m;
    };
    const std::vector<Value>& Values() const { return values_; }
    const std::vector<MatrixValue>& Matrices() const { return matrices_; }
    const std::vector<TextureValue>& Textures() const { return textures_; }

private:
    std::vector<Value> values_;
    std::vector<TextureValue> textures_;
    std::vector<MatrixValue> matrices_;
    uint64_t version_ = 0;
};

class Material : public PropertySheet {
public:
    explicit Material(std::shared_ptr<Shader> shader, std::string name = {});
    // A copy with its own properties and keywords (what a renderer's own instance starts from).
    std::shared_ptr<Material> Clone() const;
    // The built-in materials (one shared instance each).
    static const std::shared_ptr<Material>& DefaultSprite();
    static const std::shared_ptr<Material>& DefaultUI();

    const std::shared_ptr<Shader>& GetShader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }
    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    void SetKeyword(std::string_view keyword, bool on) {
        on ? EnableKeyword(keyword) : DisableKeyword(keyword);
    }
    bool IsKeywordEnabled(std::string_view keyword) const;
    // Sorted, no repeats.
    const std::vector<std::string>& Keywords() const { return keywords_; }

    // The main colour and texture (_Color, _MainTex).
    Color GetMainColor() const { return GetColor("_Color"); }
    void SetMainColor(Color c) { SetColor("_Color", c); }
    std::shared_ptr<Texture> MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    // Blend; defaults to the shader's.
    BlendMode Blend() const { return blendSet_ ? blend_ : (shader_ ? shader_->Blend() : BlendMode::Alpha); }
    void SetBlend(BlendMode b) {
        blend_ = b;
        blendSet_ = true;
    }

private:
    std::shared_ptr<Shader> shader_;
    std::string name_;
    std::vector<std::string> keywords_;
    BlendMode blend_ = BlendMode::Alpha;
    bool blendSet_ = false;
};

// Per-renderer overrides, read with GetPropertyBlock, changed and written back with
// SetPropertyBlock (the renderer keeps its own copy).
class MaterialPropertyBlock : public PropertySheet {};

}  // namespace eng
