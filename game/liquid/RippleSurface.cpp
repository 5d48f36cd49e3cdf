#include "game/liquid/RippleSurface.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"

namespace RippleSurfaceKit {

using eng::Vec2;
using eng::Vec3;

namespace {
// Clamp that tolerates a reversed range (scene values may be set in any order).
float ClampLoose(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

// The plain liquid: the cocktail's texture, a brighter band under the surface line.
const char* kWaterFragment = R"(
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
    c.a *= _WaterTextureOpacity;
    fragColor = c;
}
)";

std::shared_ptr<eng::Shader> DefaultWaterShader() {
    static std::once_flag once;
    static std::shared_ptr<eng::Shader> shader;
    std::call_once(once, [] {
        shader = eng::Shader::Create(RippleSurface::DEFAULT_SHADER, eng::Shader::StandardVertexSource(), kWaterFragment);
    });
    return shader;
}
}  // namespace

RippleSurface::~RippleSurface() = default;

float RippleSurface::DeltaTime() const {
    eng::Engine* e = eng::Engine::Current();
    return e ? e->GetClock().DeltaTime() : 0.0f;
}

float RippleSurface::FixedDeltaTime() const {
    eng::Engine* e = eng::Engine::Current();
    return e ? e->GetClock().fixedDeltaTime : 0.02f;
}

// ---- lifecycle ----

void RippleSurface::Awake() {
    renderer_ = GetComponent<eng::MeshRenderer>();
    box_ = GetComponent<eng::BoxCollider2D>();
    edge_ = GetComponent<eng::EdgeCollider2D>();
    buoyancy_ = GetComponent<eng::BuoyancyEffector2D>();
    audio_ = GetComponent<eng::AudioSource>();
    stiffness = std::max(0.0f, stiffness);
    stiffnessSquareRoot_ = std::sqrt(stiffness);
    SetUpMaterial();
    if (eng::BoxCollider2D* box = box_.Get()) {
        box->SetIsTrigger(true);
        box->SetUsedByEffector(true);
    }
    node().SetLayer(WATER_LAYER);
    awake_ = true;
    RecomputeMesh();
    if (activateConstantRipples) UpdateConstantRipplesSourceIndices();
    InitSplashParticleEffect();
}

void RippleSurface::OnEnable() {
    if (awake_ && !HasMesh()) RecomputeMesh();
}

void RippleSurface::OnDisable() {
    // The liquid's off-screen camera for reflections goes with it (drawn by a later addition).
}

void RippleSurface::OnDestroy() {
    if (eng::Node* root = poolRoot_.Get())
        if (eng::Engine* e = eng::Engine::Current()) e->Destroy(root);
    poolRoot_.Reset();
    contactPool_ = {};
    constantPool_ = {};
}

void RippleSurface::SetUpMaterial() {
    eng::MeshRenderer* renderer = renderer_.Get();
    if (!renderer) return;
    waterMaterial_ = renderer->SharedMaterial();
    if (!waterMaterial_) {
        waterMaterial_ = std::make_shared<eng::Material>(DefaultWaterShader(), node().Name() + " Material");
        waterMaterial_->SetTexture("_WaterTexture", eng::Texture::White());
        waterMaterial_->SetFloat("_SurfaceLevel", 0.998f);
        waterMaterial_->SetFloat("_WaterTextureOpacity", 1.0f);
        waterMaterial_->SetMainColor(eng::Color::White());
        renderer->SetSharedMaterial(waterMaterial_);
    }
    renderRefraction = waterMaterial_->IsKeywordEnabled("Water2D_Refraction");
    renderReflection_ = waterMaterial_->IsKeywordEnabled("Water2D_Reflection");
    renderer->SetSortingLayerID(sortingLayerID);
    renderer->SetSortingOrder(sortingOrder);
}

void RippleSurface::Update() {
    if (activateConstantRipples) UpdateConstantRipples();
    if (contactPool_.inUse || constantPool_.inUse) UpdateSplashParticleEffectPool();
    AnimateWaterSize();
}

// ---- the body ----

bool RippleSurface::HasMesh() const {
    eng::MeshRenderer* renderer = renderer_.Get();
    return mesh_ && (!renderer || renderer->GetMesh());
}

void RippleSurface::RecomputeMesh() {
    if (!HasMesh()) {
        mesh_ = std::make_shared<eng::Mesh>();
        if (eng::MeshRenderer* renderer = renderer_.Get()) renderer->SetMesh(mesh_);
    }
    float w = std::max(0.0f, waterSize.x), h = std::max(0.0f, waterSize.y);
    layout_ = LayoutColumns(w, subdivisionsCountPerUnit, useCustomBoundaries, firstCustomBoundary,
                            secondCustomBoundary);
    int count = layout_.count;
    surfaceVerticesCount_ = count;
    std::vector<Vec3> vertices;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> triangles;
    vertices.reserve(size_t(2 * count));
    uvs.reserve(size_t(2 * count));
    triangles.reserve(size_t(std::max(0, 6 * count - 6)));
    for (int k = 0; k < count; ++k) {
        float x = layout_.X(k, w);
        float u = w > 0 ? (x + w * 0.5f) / w : (count > 1 ? float(k) / float(count - 1) : 0.0f);
        vertices.push_back({x, h * 0.5f, 0});
        vertices.push_back({x, -h * 0.5f, 0});
        uvs.push_back({u, 1});
        uvs.push_back({u, 0});
        if (k > 0) {
            uint32_t a = uint32_t(2 * (k - 1));
            triangles.insert(triangles.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
        }
    }
    vertices_ = std::move(vertices);
    uvs_ = std::move(uvs);
    triangles_ = std::move(triangles);
    velocities_.assign(size_t(count), 0.0f);
    velocities_.shrink_to_fit();
    mesh_->Clear();
    mesh_->SetPositions(vertices_);
    mesh_->SetUvs(uvs_);
    mesh_->SetIndices(triangles_);
    ++meshUploads_;
    ++rebuilds_;
    UpdateComponents();
    waterPositionOfRest_ = h * 0.5f;
    lastWaterSize_ = waterSize;
    if (useCustomBoundaries) {
        lastFirstCustomBoundary_ = firstCustomBoundary;
        lastSecondCustomBoundary_ = secondCustomBoundary;
    }
}

void RippleSurface::UploadVertices() {
    if (!mesh_) return;
    auto& positions = mesh_->Positions();
    if (positions.size() == vertices_.size())
        std::copy(vertices_.begin(), vertices_.end(), positions.begin());
    else
        positions.assign(vertices_.begin(), vertices_.end());
    mesh_->MarkChanged();
    ++meshUploads_;
}

void RippleSurface::FixedUpdate() {
    if (!updateWaterSimulation_) return;
    updateWaterSimulation_ = false;
    if (surfaceVerticesCount_ <= 0) return;
    SpringSettings s;
    s.spread = spread;
    s.stiffness = stiffness;
    s.stiffnessSquareRoot = stiffnessSquareRoot_;
    s.damping = damping;
    s.subdivisionsPerUnit = float(subdivisionsCountPerUnit);
    s.positionOfRest = waterPositionOfRest_;
    updateWaterSimulation_ = StepSprings(vertices_.data(), velocities_.data(), layout_.FirstSimulated(),
                                         layout_.LastSimulated(), s, FixedDeltaTime());
    UploadVertices();
}

void RippleSurface::AnimateWaterSize() {
    if (!awake_) return;
    if (!std::isfinite(waterSize.x) || !std::isfinite(waterSize.y) || !std::isfinite(firstCustomBoundary) ||
        !std::isfinite(secondCustomBoundary)) {
        eng::Log::Warning("LIQUID: size or boundaries written as a non-number; the last ones stay");
        waterSize = lastWaterSize_;
        firstCustomBoundary = lastFirstCustomBoundary_;
        secondCustomBoundary = lastSecondCustomBoundary_;
        return;
    }
    bool sizeChanged = (waterSize - lastWaterSize_).SqrLength() >= 1e-10f;
    bool boundsChanged =
        useCustomBoundaries && (!eng::Approximately(firstCustomBoundary, lastFirstCustomBoundary_) ||
                                !eng::Approximately(secondCustomBoundary, lastSecondCustomBoundary_));
    if (!sizeChanged && !boundsChanged) return;
    waterSize = {std::max(0.0f, waterSize.x), std::max(0.0f, waterSize.y)};
    int count = surfaceVerticesCount_;
    // The columns can only be moved when they were laid out the same way (with or without custom
    // boundaries); otherwise the body is built anew.
    if (layout_.custom != useCustomBoundaries || count < (useCustomBoundaries ? 4 : 2)) {
        RecomputeMesh();
        if (activateConstantRipples) UpdateConstantRipplesSourceIndices();
        return;
    }
    float w = waterSize.x, h = waterSize.y, w2 = w * 0.5f;
    float dy = (h - lastWaterSize_.y) * 0.5f;
    float step, start;
    if (useCustomBoundaries) {
        float a = std::clamp(firstCustomBoundary, -w2, w2), b = std::clamp(secondCustomBoundary, -w2, w2);
        layout_.lo = std::min(a, b);
        layout_.hi = std::max(a, b);
        step = (layout_.hi - layout_.lo) / float(count - 3);
        start = layout_.lo;
        lastFirstCustomBoundary_ = firstCustomBoundary;
        lastSecondCustomBoundary_ = secondCustomBoundary;
    } else {
        layout_.lo = -w2;
        layout_.hi = w2;
        step = w / float(count - 1);
        start = step - w2;
    }
    for (int k = 0; k < count; ++k) {
        float x = k == 0 ? -w2 : (k == count - 1 ? w2 : start + float(k - 1) * step);
        vertices_[size_t(2 * k)].x = x;
        vertices_[size_t(2 * k + 1)].x = x;
        vertices_[size_t(2 * k)].y += dy;
        vertices_[size_t(2 * k + 1)].y -= dy;
    }
    UploadVertices();
    UpdateComponents();
    lastWaterSize_ = waterSize;
    waterPositionOfRest_ = h * 0.5f;
}

void RippleSurface::UpdateComponents() {
    float w = std::max(0.0f, waterSize.x), h = std::max(0.0f, waterSize.y);
    if (eng::BoxCollider2D* box = box_.Get()) box->SetSize({w, h});
    if (eng::EdgeCollider2D* edge = edge_.Get()) {
        edgePoints_[0] = {-w * 0.5f, h * 0.5f};
        edgePoints_[1] = {-w * 0.5f, -h * 0.5f};
        edgePoints_[2] = {w * 0.5f, -h * 0.5f};
        edgePoints_[3] = {w * 0.5f, h * 0.5f};
        edge->SetPoints(edgePoints_.data(), edgePoints_.size());
    }
    if (eng::BuoyancyEffector2D* b = buoyancy_.Get())
        b->SetSurfaceLevel(h * (0.5f - buoyancyEffectorSurfaceLevel));
}

void RippleSurface::AddSurfaceVelocity(int index, float deltaVelocity) {
    if (index < layout_.FirstSimulated() || index > layout_.LastSimulated() || !std::isfinite(deltaVelocity))
        return;
    velocities_[size_t(index)] += deltaVelocity;
    updateWaterSimulation_ = true;
}

void RippleSurface::Kick(int index, float deltaVelocity) {
    if (index < layout_.FirstSimulated() || index > layout_.LastSimulated()) return;
    velocities_[size_t(index)] += deltaVelocity;
}

// ---- setters ----

void RippleSurface::SetWaterSize(Vec2 size) {
    size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
    if (!std::isfinite(size.x) || !std::isfinite(size.y)) return;
    if ((size - waterSize).SqrLength() < 1e-10f) return;
    waterSize = size;
    if (!awake_) return;
    RecomputeMesh();
    if (activateConstantRipples) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::SetSubdivisionsCountPerUnit(int count) {
    count = std::max(0, count);
    if (count == subdivisionsCountPerUnit) return;
    subdivisionsCountPerUnit = count;
    if (!awake_) return;
    RecomputeMesh();
    if (activateConstantRipples) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::SetUseCustomBoundaries(bool use) {
    if (use == useCustomBoundaries) return;
    useCustomBoundaries = use;
    if (!awake_) return;
    RecomputeMesh();
    if (activateConstantRipples) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::SetFirstCustomBoundary(float x) {
    float w2 = std::max(0.0f, waterSize.x) * 0.5f;
    x = std::clamp(std::isfinite(x) ? x : 0.0f, -w2, w2);
    if (eng::Approximately(x, firstCustomBoundary)) return;
    firstCustomBoundary = x;
    if (!awake_) return;
    if (useCustomBoundaries) RecomputeMesh();
    if (activateConstantRipples) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::SetSecondCustomBoundary(float x) {
    float w2 = std::max(0.0f, waterSize.x) * 0.5f;
    x = std::clamp(std::isfinite(x) ? x : 0.0f, -w2, w2);
    if (eng::Approximately(x, secondCustomBoundary)) return;
    secondCustomBoundary = x;
    if (!awake_) return;
    if (useCustomBoundaries) RecomputeMesh();
    if (activateConstantRipples) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::SetStiffness(float s) {
    stiffness = std::max(0.0f, s);
    stiffnessSquareRoot_ = std::sqrt(stiffness);
}

void RippleSurface::SetSortingLayerID(int id) {
    if (id == sortingLayerID) return;
    sortingLayerID = id;
    if (eng::MeshRenderer* renderer = renderer_.Get()) renderer->SetSortingLayerID(id);
}

void RippleSurface::SetSortingOrder(int order) {
    if (order == sortingOrder) return;
    sortingOrder = order;
    if (eng::MeshRenderer* renderer = renderer_.Get()) renderer->SetSortingOrder(order);
}

void RippleSurface::SetActivateConstantRipples(bool on) {
    activateConstantRipples = on;
    if (on && awake_) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::SetConstantRipplesAllowDuplicateRipplesSourcesPositions(bool allow) {
    constantRipplesAllowDuplicateRipplesSourcesPositions = allow;
    if (awake_) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::SetConstantRipplesSourcePositions(std::shared_ptr<std::vector<float>> positions) {
    constantRipplesSourcePositions =
        positions ? std::move(positions) : std::make_shared<std::vector<float>>();
    if (awake_) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::ActivateSplashParticleEffect(bool onCollision, bool constant) {
    activateOnCollisionSplashParticleEffect = onCollision;
    activateConstantSplashParticleEffect = constant;
    if (awake_) InitSplashParticleEffect();
}

void RippleSurface::SetOnCollisionSplashParticleEffect(ParticleEffectTemplate t) {
    onCollisionSplashParticleEffect = std::move(t);
    if (awake_) InitSplashParticleEffect();
}

void RippleSurface::SetConstantSplashParticleEffect(ParticleEffectTemplate t) {
    constantSplashParticleEffect = std::move(t);
    if (awake_) InitSplashParticleEffect();
}

void RippleSurface::SetOnCollisionSplashParticleEffectPoolSize(int n) {
    onCollisionSplashParticleEffectPoolSize = std::max(0, n);
    if (awake_) InitSplashParticleEffect();
}

void RippleSurface::SetConstantSplashParticleEffectPoolSize(int n) {
    constantSplashParticleEffectPoolSize = std::max(0, n);
    if (awake_) InitSplashParticleEffect();
}

void RippleSurface::SetBuoyancyEffectorSurfaceLevel(float level) {
    level = std::clamp(std::isfinite(level) ? level : 0.0f, 0.0f, 1.0f);
    if (eng::Approximately(level, buoyancyEffectorSurfaceLevel)) return;
    buoyancyEffectorSurfaceLevel = level;
    if (eng::BuoyancyEffector2D* b = buoyancy_.Get())
        b->SetSurfaceLevel(std::max(0.0f, waterSize.y) * (0.5f - level));
}

// ---- ripples and splashes ----

void RippleSurface::UpdateConstantRipplesSourceIndices() {
    constantRipplesSourcesIndices_.clear();
    if (!constantRipplesSourcePositions || surfaceVerticesCount_ <= 0) return;
    float lo = layout_.lo, hi = layout_.hi;
    int offset = layout_.custom ? 1 : 0;
    int first = layout_.FirstSimulated(), last = layout_.LastSimulated();
    eng::Affine2 toLocal = node().WorldToLocal();
    for (float p : *constantRipplesSourcePositions) {
        float xl = toLocal.a * p + toLocal.tx;
        if (!(xl >= lo && xl <= hi)) continue;
        int vertex = offset;
        int spans = surfaceVerticesCount_ - 1 - 2 * offset;
        // Equal boundaries leave no stretch to divide: every source is the range's first vertex.
        if (hi - lo > 1e-6f && spans > 0)
            vertex = offset + eng::RoundToInt((xl - lo) / ((hi - lo) / float(spans)));
        vertex = std::clamp(vertex, first, last);
        if (!constantRipplesAllowDuplicateRipplesSourcesPositions &&
            std::find(constantRipplesSourcesIndices_.begin(), constantRipplesSourcesIndices_.end(), vertex) !=
                constantRipplesSourcesIndices_.end())
            continue;
        constantRipplesSourcesIndices_.push_back(vertex);
    }
}

bool RippleSurface::WaterIsVisible() const {
    eng::MeshRenderer* renderer = renderer_.Get();
    return renderer && renderer->IsVisible();
}

void RippleSurface::UpdateConstantRipples() {
    if (!constantRipplesUpdateWhenOffscreen && !WaterIsVisible()) return;
    constantRipplesDeltaTime_ += DeltaTime();
    if (constantRipplesDeltaTime_ < constantRipplesCurrentInterval_) return;
    auto& random = eng::Random::Looks();
    int first = layout_.FirstSimulated(), last = layout_.LastSimulated();
    const std::vector<int>* sources = &constantRipplesSourcesIndices_;
    if (constantRipplesRandomizeRipplesSourcesPositions) {
        constantRipplesSourcesRandomIndices_.clear();
        for (int i = 0; i < constantRipplesRandomizeRipplesSourcesCount; ++i)
            constantRipplesSourcesRandomIndices_.push_back(random.RangeInt(first, last + 1));
        sources = &constantRipplesSourcesRandomIndices_;
    }
    eng::Affine2 toWorld = node().LocalToWorld();
    float z = node().Position().z;
    for (int t : *sources) {
        if (t < first || t > last) continue;
        float d = constantRipplesRandomizeDisturbance
                      ? random.Range(constantRipplesMinimumDisturbance, constantRipplesMaximumDisturbance)
                      : constantRipplesDisturbance;
        float v = d * stiffnessSquareRoot_;
        velocities_[size_t(t)] -= v;
        if (constantRipplesSmoothDisturbance) {
            Kick(t - 1, -v * constantRipplesSmoothFactor);
            Kick(t + 1, -v * constantRipplesSmoothFactor);
        }
        if (constantPool_.inUse) {
            Vec2 p = toWorld.Apply(vertices_[size_t(2 * t)].xy());
            SpawnSplashParticleSystem(false, Vec3{p, z} + constantSplashParticleEffectSpawnOffset);
        }
    }
    constantRipplesCurrentInterval_ =
        constantRipplesRandomizeInterval
            ? random.Range(constantRipplesMinimumInterval, constantRipplesMaximumInterval)
            : constantRipplesInterval;
    constantRipplesDeltaTime_ = 0;
    updateWaterSimulation_ = true;
}

void RippleSurface::CreateSplash(float xPosition, float disturbanceFactor, bool playSound,
                                 bool playParticleEffect, bool smooth, float smoothingFactor) {
    if (surfaceVerticesCount_ <= 0) return;
    float top = std::max(0.0f, waterSize.y) * 0.5f;
    eng::Affine2 m = node().LocalToWorld();
    float xLo = m.Apply({layout_.lo, top}).x, xHi = m.Apply({layout_.hi, top}).x;
    float left = std::min(xLo, xHi), right = std::max(xLo, xHi);
    if (!(xPosition >= left && xPosition <= right)) return;
    float d =
        minimumDisturbance + (maximumDisturbance - minimumDisturbance) * eng::Clamp01(disturbanceFactor);
    // Along the stretch by its real extent in the world, so a scaled body or a spacing other than
    // 1 / subdivisions still finds the vertex under xPosition.
    float t = right > left ? (xPosition - left) / (right - left) : 0.0f;
    if (xLo > xHi) t = 1 - t;  // mirrored
    int vertex = VertexAlongRange(layout_, t);
    float v = d * stiffnessSquareRoot_;
    velocities_[size_t(vertex)] -= v;
    if (smooth) {
        Kick(vertex - 1, -v * smoothingFactor);
        Kick(vertex + 1, -v * smoothingFactor);
    }
    if (playParticleEffect && contactPool_.inUse) {
        Vec2 corner = m.Apply({std::max(0.0f, waterSize.x) * 0.5f, top});
        SpawnSplashParticleSystem(true, Vec3{xPosition, corner.y, node().Position().z} +
                                            onCollisionSplashParticleEffectSpawnOffset);
    }
    if (playSound) PlaySplashSound(d);
    updateWaterSimulation_ = true;
}

void RippleSurface::InitSplashParticleEffect() {
    contactPool_ = {};
    constantPool_ = {};
    contactPool_.inUse = bool(onCollisionSplashParticleEffect) && activateOnCollisionSplashParticleEffect;
    constantPool_.inUse = bool(constantSplashParticleEffect) && activateConstantSplashParticleEffect;
    eng::Engine* e = eng::Engine::Current();
    if (eng::Node* old = poolRoot_.Get(); old && e) e->Destroy(old);
    poolRoot_.Reset();
    if ((!contactPool_.inUse && !constantPool_.inUse) || !e) return;
    eng::Node* root = e->CreateNode("SplashParticleEffect Pool For " + std::to_string(SlotIndex()));
    poolRoot_ = root;
    if (contactPool_.inUse)
        BuildPool(contactPool_, onCollisionSplashParticleEffect, onCollisionSplashParticleEffectPoolSize,
                  "OnCollisionSplash");
    if (constantPool_.inUse)
        BuildPool(constantPool_, constantSplashParticleEffect, constantSplashParticleEffectPoolSize,
                  "ConstantSplash");
}

void RippleSurface::BuildPool(SplashPool& pool, const ParticleEffectTemplate& make, int size,
                              const char* name) {
    eng::Node* holder = poolRoot_->CreateChild(name);
    for (int i = 0; i < size; ++i) {
        eng::ParticleSystem* ps = make(*holder);
        if (!ps) {
            eng::Log::Warning("LIQUID: a splash template made no particle effect; the pool is smaller");
            continue;
        }
        ps->node().SetActive(false);
        pool.copies.emplace_back(ps);
    }
}

void RippleSurface::SpawnSplashParticleSystem(bool onCollision, Vec3 position) {
    SplashPool& pool = onCollision ? contactPool_ : constantPool_;
    int size = int(pool.copies.size());
    if (!pool.inUse || pool.count >= size) return;  // every copy is out: the splash is dropped
    eng::ParticleSystem* ps = pool.copies[size_t(pool.last)].Get();
    pool.last = (pool.last + 1) % size;
    ++pool.count;
    if (!ps) return;
    ps->node().SetPosition(position);
    ps->node().SetActive(true);
    ps->Play(true);
}

void RippleSurface::UpdateSplashParticleEffectPool() {
    for (SplashPool* pool : {&contactPool_, &constantPool_}) {
        if (!pool->inUse || pool->count == 0) continue;
        int size = int(pool->copies.size());
        eng::ParticleSystem* ps = pool->copies[size_t(pool->first)].Get();
        if (ps && ps->IsAlive(true)) continue;
        if (ps) ps->node().SetActive(false);
        --pool->count;
        pool->first = (pool->first + 1) % size;
    }
}

void RippleSurface::PlaySplashSound(float disturbance) {
    eng::AudioSource* audio = audio_.Get();
    if (!audio) return;
    float pitch = audioPitch;
    if (!useConstantAudioPitch) {
        float t = eng::InverseLerp(minimumDisturbance, maximumDisturbance, disturbance);
        pitch = minimumAudioPitch + (maximumAudioPitch - minimumAudioPitch) * (1 - t);
    }
    audio->SetPitch(pitch);
    if (splashAudioClip) audio->PlayOneShot(splashAudioClip);
}

// ---- contact ripples ----

void RippleSurface::OnTriggerEnter2D(eng::Collider2D& other) {
    eng::Ref<eng::Collider2D> entered(&other);
    if (box_.Get() && surfaceVerticesCount_ > 0) {
        eng::Engine* e = eng::Engine::Current();
        eng::PhysicsWorld* world = e ? e->FindSystem<eng::PhysicsWorld>() : nullptr;
        if (world) {
            eng::QueryFilter filter;
            filter.layerMask = collisionMask;
            filter.minDepth = collisionMinimumDepth;
            filter.maxDepth = collisionMaximumDepth;
            filter.hitTriggers = false;  // probes look for things, not for areas such as the play field
            eng::Affine2 m = node().LocalToWorld();
            Vec2 sumPoint;
            float sumDisturbance = 0;
            int hits = 0;
            for (int i = layout_.FirstSimulated(); i <= layout_.LastSimulated(); ++i) {
                Vec2 start = m.Apply(vertices_[size_t(2 * i)].xy());
                eng::RaycastHit2D hit = world->Raycast(start, {0, 1}, collisionRaycastMaxDistance, filter);
                // Only a moving body counts: the glass around the liquid touches it too.
                if (!hit || hit.collider != &other || !hit.rigidbody ||
                    hit.rigidbody->BodyType() != eng::RigidbodyType2D::Dynamic)
                    continue;
                sumPoint += hit.point;
                float vy = hit.rigidbody->GetPointVelocity(start).y;
                float d = ClampLoose(-(vy * velocityMultiplier), minimumDisturbance, maximumDisturbance);
                velocities_[size_t(i)] -= d * stiffnessSquareRoot_;
                ++hits;
                sumDisturbance += d;
            }
            if (hits > 0) {
                updateWaterSimulation_ = true;
                PlaySplashSound(sumDisturbance / float(hits));
                if (contactPool_.inUse) {
                    Vec2 mean = sumPoint / float(hits);
                    SpawnSplashParticleSystem(
                        true, Vec3{mean, node().Position().z} + onCollisionSplashParticleEffectSpawnOffset);
                }
            }
        }
    }
    if (eng::Collider2D* c = entered.Get()) onWaterEnter.Emit(*c);
}

}  // namespace RippleSurfaceKit
