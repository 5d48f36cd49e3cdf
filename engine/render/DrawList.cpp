/*
 * Gathers the drawable items and meshes of one pass into device draws. Begin sets the device,
 * matrix and time; Add copies each item's vertices into a growing batch, which Flush sends once an
 * item with other state arrives. AddMesh flushes first, so what was added earlier is drawn
 * earlier, and then draws from the mesh's own device buffers. Both routes end in Submit, which
 * builds the uniform and texture lists and issues one draw. The last batch waits for an explicit
 * Flush before the pass ends, and Begin drops whatever is still collected.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace {
const PropertyId kMainTex = PropertyToId("_MainTex");
const PropertyId kColor = PropertyToId("_Color");
const PropertyId kMatrixVP = PropertyToId("eng_MatrixVP");
const PropertyId kMatrixM = PropertyToId("eng_MatrixM");
const PropertyId kTime = PropertyToId("eng_Time");

// The item's own texture wins, then the block's _MainTex, then the material's. Entries without a
// texture are passed over, and plain white comes last, so untextured geometry shows its vertex
// colours unchanged.
Texture* ResolveTexture(Texture* explicitTexture, Material* m, const PropertySheet* block) {
    if (explicitTexture) return explicitTexture;
    if (block)
        for (auto& t : block->Textures())
            if (t.id == kMainTex && t.texture) return t.texture.get();
    for (auto& t : m->Textures())
        if (t.id == kMainTex && t.texture) return t.texture.get();
    return Texture::White().get();
}

// Appends without looking for an entry with the same id; Submit removes an older one first where a
// value may be replaced.
void PushMatrix(std::vector<UniformValue>& out, PropertyId id, const Mat4& m) {
    UniformValue& u = out.emplace_back();
    u.id = id;
    u.kind = UniformValue::Kind::Mat4;
    std::memcpy(u.v, m.m, sizeof(m.m));
}

void PushVec(std::vector<UniformValue>& out, PropertyId id, UniformValue::Kind kind, Vec4 v) {
    UniformValue& u = out.emplace_back();
    u.id = id;
    u.kind = kind;
    u.v[0] = v.x;
    u.v[1] = v.y;
    u.v[2] = v.z;
    u.v[3] = v.w;
}
}  // namespace

void DrawList::Begin(std::shared_ptr<GfxDevice> device, const Mat4& viewProjection, float time) {
    device_ = std::move(device);
    viewProjection_ = viewProjection;
    time_ = time;
    open_ = false;
    vertices_.clear();
    indices_.clear();
}

void DrawList::SetViewProjection(const Mat4& viewProjection) {
    // The vertices collected so far belong to the old matrix, so they must be sent before it
    // changes.
    Flush();
    viewProjection_ = viewProjection;
}

void DrawList::Add(const DrawItem& item) {
    if (!device_ || item.vertexCount == 0) return;
    Material* m = item.material ? item.material : Material::DefaultSprite().get();
    // Materials, blocks and textures are compared by address, so two equal materials still split a
    // batch. The key holds plain pointers until Flush, so what they point to must live that long.
    BatchKey key{m, item.properties, ResolveTexture(item.texture, m, item.properties), item.stencil,
                 item.colorWrite};
    if (key.texture->IsReleased()) return;  // its picture was freed: draw nothing
    // Flush clears open_, so the next test starts a new batch under the new key. A merged batch
    // keeps the label of its first item.
    if (open_ && !(key == key_)) Flush();
    if (!open_) {
        key_ = key;
        open_ = true;
        label_ = item.label;
    } else {
        ++merged_;
    }
    // Item indices count from the item's own first vertex. With 8 vertices already collected, its
    // index 2 becomes 10.
    uint32_t base = uint32_t(vertices_.size());
    size_t first = vertices_.size();
    vertices_.insert(vertices_.end(), item.vertices, item.vertices + item.vertexCount);
    if (item.transform || item.z != 0) {
        const Affine2 t = item.transform ? *item.transform : Affine2{};
        for (size_t i = first; i < vertices_.size(); ++i) {
            Vec3& p = vertices_[i].position;
            Vec2 w = t.Apply({p.x, p.y});
            p = {w.x, w.y, p.z + item.z};
        }
    }
    if (!(item.tint == Color::White())) {
        // Each 0..255 channel times the tint's, rounded: what packing the unpacked colour times
        // the tint gives, without the divisions (this runs per vertex of every tinted item).
        // A group fade leaves red, green and blue alone: only the channels the tint changes.
        const float tint[4] = {item.tint.r, item.tint.g, item.tint.b, item.tint.a};
        // Lists the byte position and factor of each channel that changes. A tint of only alpha
        // 0.5 gives one entry with shift 24, and an alpha of 255 becomes 127.5, rounded up to 128.
        int shifts[4], count = 0;
        float t[4];
        for (int k = 0; k < 4; ++k)
            if (tint[k] != 1.0f) {
                shifts[count] = 8 * k;
                t[count++] = tint[k];
            }
        for (size_t i = first; i < vertices_.size(); ++i) {
            uint32_t& c = vertices_[i].color;
            for (int j = 0; j < count; ++j) {
                float x = float((c >> shifts[j]) & 255u) * t[j];
                // The limits come before the cast, since converting a negative or too large float
                // to an integer is undefined.
                uint32_t v = !(x > 0) ? 0u : x >= 255.0f ? 255u : uint32_t(x);  // NaN gives 0
                // Without the 255 limit a value such as 300 would step to 256 and spill into the
                // next channel.
                if (v < 255 && x - float(v) >= 0.5f) ++v;
                c = (c & ~(255u << shifts[j])) | (v << shifts[j]);
            }
        }
    }
    if (item.indices) {
        size_t at = indices_.size();
        indices_.resize(at + item.indexCount);
        uint32_t* dst = indices_.data() + at;
        for (uint32_t i = 0; i < item.indexCount; ++i) dst[i] = base + item.indices[i];
    } else {
        // Vertices left over after the last full four give no triangles: 10 vertices make two
        // quads.
        for (uint32_t q = 0; q + 3 < item.vertexCount; q += 4) {
            uint32_t b = base + q;
            indices_.insert(indices_.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
        }
    }
}

void DrawList::Flush() {
    if (!open_) return;
    open_ = false;
    // A batch can hold vertices but no indices, for instance an item of three vertices without
    // indices; then nothing is drawn.
    if (!indices_.empty())
        Submit(key_, vertices_.data(), uint32_t(vertices_.size()), indices_.data(), uint32_t(indices_.size()),
               0, 0, Mat4::Identity(), label_);
    vertices_.clear();
    indices_.clear();
}

void DrawList::AddMesh(Mesh& mesh, Material* material, const PropertySheet* properties, const Mat4& model,
                       const StencilState& stencil, const char* label, const std::optional<Rect>& worldClip) {
    if (!device_) return;
    // Comes before the mesh is checked, so the batch is sent even when the mesh itself draws
    // nothing.
    Flush();
    Material* m = material ? material : Material::DefaultSprite().get();
    BatchKey key{m, properties, ResolveTexture(nullptr, m, properties), stencil, true};
    if (key.texture->IsReleased()) return;
    if (!mesh.Upload(device_)) return;
    std::optional<Rect> clip;
    if (worldClip) {
        clip = PassShare(*worldClip);
        if (!(clip->width > 0) || !(clip->height > 0)) return;  // nothing of it is in view
    }
    Submit(key, nullptr, uint32_t(mesh.VertexCount()), nullptr, mesh.UploadedIndexCount(),
           mesh.VertexBuffer(), mesh.IndexBuffer(), model, label, clip);
}

Rect DrawList::PassShare(const Rect& world) const {
    // The view may turn: the share is the bounds of the four corners, kept inside the pass.
    const Vec2 corners[4] = {
        {world.x, world.y}, {world.xMax(), world.y}, {world.x, world.yMax()}, {world.xMax(), world.yMax()}};
    // The bounds start inside out, so a rectangle wholly outside ends up empty. For u from 1.2 to
    // 1.5, x0 stays 1 and x1 is cut to 1; for u from 0.25 to 1.5 the share is 0.25 wide 0.75.
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    for (Vec2 c : corners) {
        Vec3 ndc = viewProjection_.TransformPoint({c, 0});
        // Device coordinates run from -1 to 1; this maps them to 0..1.
        float u = ndc.x * 0.5f + 0.5f, v = ndc.y * 0.5f + 0.5f;
        x0 = std::min(x0, u), x1 = std::max(x1, u);
        y0 = std::min(y0, v), y1 = std::max(y1, v);
    }
    x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, 1.0f), y1 = std::min(y1, 1.0f);
    if (!(x1 > x0) || !(y1 > y0)) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void DrawList::Submit(const BatchKey& key, const Vertex* v, uint32_t vc, const uint32_t* idx, uint32_t ic,
                      DeviceHandle vbo, DeviceHandle ibo, const Mat4& model, const char* label,
                      const std::optional<Rect>& clip) {
    Material* m = key.material;
    if (!m->GetShader()) return;
    DeviceHandle program = m->GetShader()->Program(device_, m->Keywords());
    if (!program) return;
    // These lists are members so their memory is reused; the call only views them, so they must
    // stay unchanged until Draw returns.
    uniforms_.clear();
    textures_.clear();
    PushMatrix(uniforms_, kMatrixVP, viewProjection_);
    PushMatrix(uniforms_, kMatrixM, model);
    PushVec(uniforms_, kTime, UniformValue::Kind::Vec4,
            {time_, time_ / 20, std::sin(time_), std::cos(time_)});
    // The block's _Color beats the material's, and white is the default. It is settled here once,
    // which is why addValues skips it.
    Vec4 color = m->GetVector(kColor, {1, 1, 1, 1});
    if (key.properties) color = key.properties->GetVector(kColor, color);
    PushVec(uniforms_, kColor, UniformValue::Kind::Vec4, color);
    auto addValues = [&](const PropertySheet& sheet) {
        for (auto& p : sheet.Values()) {
            if (p.id == kColor) continue;
            auto same =
                std::find_if(uniforms_.begin(), uniforms_.end(), [&](auto& u) { return u.id == p.id; });
            if (same != uniforms_.end()) uniforms_.erase(same);  // a block's value replaces the material's
            PushVec(uniforms_, p.id, p.kind, p.v);
        }
        for (auto& p : sheet.Matrices()) {
            auto same =
                std::find_if(uniforms_.begin(), uniforms_.end(), [&](auto& u) { return u.id == p.id; });
            if (same != uniforms_.end()) uniforms_.erase(same);
            PushMatrix(uniforms_, p.id, p.m);
        }
    };
    addValues(*m);
    if (key.properties) addValues(*key.properties);
    // The main texture goes first, where RecordedDraw::MainTexture looks for it.
    textures_.push_back({kMainTex, key.texture->Handle()});
    auto addTextures = [&](const PropertySheet& sheet) {
        for (auto& t : sheet.Textures()) {
            if (t.id == kMainTex) continue;
            // A released side texture turns white instead of cancelling the draw as a released
            // main texture does.
            Texture* tex = t.texture && !t.texture->IsReleased() ? t.texture.get() : Texture::White().get();
            bool replaced = false;
            for (auto& b : textures_)
                if (b.id == t.id) {
                    b.texture = tex->Handle();
                    replaced = true;
                }
            if (!replaced) textures_.push_back({t.id, tex->Handle()});
        }
    };
    addTextures(*m);
    if (key.properties) addTextures(*key.properties);

    DrawCall call;
    call.program = program;
    call.vertices = v;
    call.vertexCount = vc;
    call.indices = idx;
    call.indexCount = ic;
    call.vertexBuffer = vbo;
    call.indexBuffer = ibo;
    call.uniforms = uniforms_;
    call.textures = textures_;
    call.blend = m->Blend();
    call.stencil = key.stencil;
    call.colorWrite = key.colorWrite;
    call.clip = clip;
    call.shaderName = &m->GetShader()->Name();
    call.materialName = &m->Name();
    call.keywords = &m->Keywords();
    call.label = label;
    device_->Draw(call);
    ++draws_;
}

}  // namespace eng
