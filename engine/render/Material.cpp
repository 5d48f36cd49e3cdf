/*
 * Registers shaders by name, compiles their keyword variants on demand and stores the property
 * values that materials and property blocks carry. Finding a shader first makes sure the built-ins
 * are registered, then searches the mutex-guarded registry. Asking a shader for a program looks
 * through its cached variants and, on a miss, assembles both stages and compiles them on the given
 * device. A material is a property sheet with a shader and a sorted keyword list, and that order
 * is what lets equal keyword sets share one variant.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <mutex>

#include "engine/core/Log.h"

namespace eng {
namespace {

const char* kStandardVertex = R"(
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 eng_MatrixVP;
uniform mat4 eng_MatrixM;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = eng_MatrixVP * eng_MatrixM * vec4(a_position, 1.0);
}
)";

// GRAYSCALE is a keyword variant. It runs after the tint and leaves alpha alone, and its weights
// add up to 1, so white stays white.
const char* kTexturedFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, v_uv) * v_color * _Color;
#ifdef GRAYSCALE
    c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
#endif
    fragColor = c;
}
)";

const char* kColorFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = v_color * _Color; }
)";

struct ShaderRegistry {
    std::mutex mutex;
    std::vector<std::shared_ptr<Shader>> shaders;
};
ShaderRegistry& Registry() {
    static ShaderRegistry r;
    return r;
}

// Declared early because the lookup below calls it, while its definition needs the shader class
// functions.
void EnsureBuiltins();

}  // namespace

const char* Shader::StandardVertexSource() {
    return kStandardVertex;
}

std::shared_ptr<Shader> Shader::Create(std::string name, std::string vertexSource, std::string fragmentSource,
                                       BlendMode blend) {
    // The constructor is private, so std::make_shared can't be used here.
    std::shared_ptr<Shader> s(new Shader());
    s->name_ = std::move(name);
    s->vertex_ = std::move(vertexSource);
    s->fragment_ = std::move(fragmentSource);
    s->blend_ = blend;
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    // Dropping the old entry only releases the registry's reference. Materials that hold the
    // replaced shader keep using it.
    std::erase_if(r.shaders, [&](auto& o) { return o->name_ == s->name_; });
    r.shaders.push_back(s);
    return s;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    // Must run before the lock is taken: registering the built-ins locks the same mutex, which is
    // not recursive.
    EnsureBuiltins();
    auto& r = Registry();
    {
        std::lock_guard lock(r.mutex);
        for (auto& s : r.shaders)
            if (s->name_ == name) return s;
    }
    Log::Error("RENDER: no shader named \"{}\"", name);
    return nullptr;
}

namespace {
void EnsureBuiltins() {
    static std::once_flag once;
    // Threads that arrive during the first call wait here until all four shaders are registered.
    std::call_once(once, [] {
        Shader::Create("Sprites/Default", kStandardVertex, kTexturedFragment);
        Shader::Create("UI/Default", kStandardVertex, kTexturedFragment);
        Shader::Create("Unlit/Color", kStandardVertex, kColorFragment);
        Shader::Create("Particles/Additive", kStandardVertex, kTexturedFragment, BlendMode::Additive);
    });
}
}  // namespace

Shader::~Shader() {
    // The device is held weakly, so a shader may outlive it. Once the device is gone there is
    // nothing left to destroy.
    if (auto d = device_.lock())
        for (auto& v : variants_)
            if (v.program) d->DestroyProgram(v.program);
}

std::string Shader::VariantSource(bool fragment, const std::vector<std::string>& keywords) const {
    std::string src = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    for (auto& k : keywords) src += "#define " + k + " 1\n";
    // Restarts line numbering after the added header, so compile errors refer to lines of the
    // shader's own source, however many keywords are defined.
    src += "#line 1\n";
    src += fragment ? fragment_ : vertex_;
    return src;
}

// Keyword lists are compared element by element, so callers must pass them sorted or the same set
// would compile twice. The returned handle belongs to the shader, which destroys it on a device
// change or in its destructor.
DeviceHandle Shader::Program(const std::shared_ptr<GfxDevice>& device,
                             const std::vector<std::string>& keywords) {
    if (device_.lock() != device) {
        // A new device (the program installed GL after tests or start-up): compile afresh.
        if (auto old = device_.lock())
            for (auto& v : variants_)
                if (v.program) old->DestroyProgram(v.program);
        variants_.clear();
        device_ = device;
    }
    for (auto& v : variants_)
        if (v.keywords == keywords) return v.program;
    Variant v;
    v.keywords = keywords;
    std::string error;
    v.program = device->CreateProgram(VariantSource(false, keywords), VariantSource(true, keywords), error);
    if (!v.program) {
        std::string kw;
        for (auto& k : keywords) kw += (kw.empty() ? "" : " ") + k;
        Log::Error("RENDER: shader {} [{}] does not compile: {}", name_, kw, error);
        v.failed = true;
    }
    // A failed compile is stored too, with program 0, so later requests return 0 at once without
    // compiling or logging again.
    variants_.push_back(v);
    return v.program;
}

void PropertySheet::SetFloat(PropertyId id, float v) {
    // The version grows even when the new value equals the old one.
    ++version_;
    for (auto& p : values_)
        if (p.id == id) {
            // The kind is replaced along with the value, so one id can change between float and
            // vector without a second entry.
            p.kind = UniformValue::Kind::Float;
            p.v = {v, 0, 0, 0};
            return;
        }
    values_.push_back({id, UniformValue::Kind::Float, {v, 0, 0, 0}});
}

void PropertySheet::SetVector(PropertyId id, Vec4 v) {
    ++version_;
    for (auto& p : values_)
        if (p.id == id) {
            p.kind = UniformValue::Kind::Vec4;
            p.v = v;
            return;
        }
    values_.push_back({id, UniformValue::Kind::Vec4, v});
}

// Matrices live in their own list, so a matrix and a float under the same id don't replace each
// other.
void PropertySheet::SetMatrix(PropertyId id, const Mat4& m) {
    ++version_;
    for (auto& p : matrices_)
        if (p.id == id) {
            p.m = m;
            return;
        }
    matrices_.push_back({id, m});
}

Mat4 PropertySheet::GetMatrix(PropertyId id, const Mat4& fallback) const {
    for (auto& p : matrices_)
        if (p.id == id) return p.m;
    return fallback;
}

// A null texture is stored as an entry, so the property still counts as present although reading
// it gives null.
void PropertySheet::SetTexture(PropertyId id, std::shared_ptr<Texture> t) {
    ++version_;
    for (auto& p : textures_)
        if (p.id == id) {
            p.texture = std::move(t);
            return;
        }
    textures_.push_back({id, std::move(t)});
}

float PropertySheet::GetFloat(PropertyId id, float fallback) const {
    // The stored kind is not checked: a property set as the vector (2, 3, 4, 5) reads as the float
    // 2, and a float 2 reads as the vector (2, 0, 0, 0).
    for (auto& p : values_)
        if (p.id == id) return p.v.x;
    return fallback;
}

Vec4 PropertySheet::GetVector(PropertyId id, Vec4 fallback) const {
    for (auto& p : values_)
        if (p.id == id) return p.v;
    return fallback;
}

Color PropertySheet::GetColor(PropertyId id, Color fallback) const {
    for (auto& p : values_)
        if (p.id == id) return {p.v.x, p.v.y, p.v.z, p.v.w};
    return fallback;
}

std::shared_ptr<Texture> PropertySheet::GetTexture(PropertyId id) const {
    for (auto& p : textures_)
        if (p.id == id) return p.texture;
    return nullptr;
}

bool PropertySheet::HasProperty(PropertyId id) const {
    for (auto& p : values_)
        if (p.id == id) return true;
    for (auto& p : textures_)
        if (p.id == id) return true;
    for (auto& p : matrices_)
        if (p.id == id) return true;
    return false;
}

void PropertySheet::Clear() {
    values_.clear();
    textures_.clear();
    matrices_.clear();
    // The version moves on instead of returning to 0, so a renderer that remembers an earlier
    // number still sees a change.
    ++version_;
}

Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : shader_(std::move(shader)), name_(std::move(name)) {
    if (name_.empty() && shader_) name_ = shader_->Name();
}

std::shared_ptr<Material> Material::Clone() const {
    // The copy has its own values and keywords but shares the shader and the textures, which are
    // held by pointer. Cloning a clone adds the suffix again.
    auto m = std::make_shared<Material>(*this);
    m->name_ = name_ + " (Instance)";
    return m;
}

const std::shared_ptr<Material>& Material::DefaultSprite() {
    // Created on the first call and shared from then on, so a property changed here shows in
    // everything that uses this material. Clone it for separate values.
    static std::shared_ptr<Material> m =
        std::make_shared<Material>(Shader::Find("Sprites/Default"), "Sprites-Default");
    return m;
}

const std::shared_ptr<Material>& Material::DefaultUI() {
    static std::shared_ptr<Material> m = std::make_shared<Material>(Shader::Find("UI/Default"), "UI-Default");
    return m;
}

void Material::EnableKeyword(std::string_view keyword) {
    // Finds the insertion point that keeps the list sorted, so enabling B then A gives the same
    // list as A then B and selects the same shader variant.
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it != keywords_.end() && *it == keyword) return;
    keywords_.insert(it, std::string(keyword));
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = std::lower_bound(keywords_.begin(), keywords_.end(), keyword);
    if (it != keywords_.end() && *it == keyword) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    // Relies on the sorted order that enabling and disabling keep.
    return std::binary_search(keywords_.begin(), keywords_.end(), keyword);
}

}  // namespace eng
