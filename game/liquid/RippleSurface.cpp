/*
 * Drives a body of 2D water whose top edge is a row of columns moved as springs. Awake builds the
 * columns, mesh and colliders; splashes, entering bodies and constant ripples then kick column
 * velocities and raise updateWaterSimulation_, and FixedUpdate steps the surface for as long as
 * that flag stays raised. Update fires the constant ripples and follows direct writes to the size
 * and boundaries. When a camera is about to draw the surface, a hidden camera first renders the
 * refraction and reflection textures. Before Awake the setters just store their values, which
 * Awake then applies.
 */
#include "game/liquid/RippleSurface.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "game/liquid/WaterShader.h"

namespace RippleSurfaceKit {

using eng::Vec2;
using eng::Vec3;

namespace {
// The engine's standard vertex stage with the liquid's render coordinates.
const std::string kDefaultWaterVertex = std::string(kWater2DVertexChunk) + R"(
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
    Water2DVertex(a_position);
    gl_Position = eng_MatrixVP * eng_MatrixM * vec4(a_position, 1.0);
}
)";

// Clamp that tolerates a reversed range (scene values may be set in any order).
float ClampLoose(float v, float lo, float hi) {
    // With lo 2 and hi 1 the result is 1 whatever v is; std::clamp would have undefined behaviour
    // there.
    return std::min(std::max(v, lo), hi);
}

// The plain liquid's shader, read from the asset tree the first time a liquid needs it. A failed
// read is logged and leaves the liquid undrawn; the next liquid tries again.
std::shared_ptr<eng::Shader> DefaultWaterShader() {
    // Liquids without a material of their own share this one shader, and the static pointer keeps
    // it alive after the last of them is gone.
    static std::shared_ptr<eng::Shader> shader;
    if (shader) return shader;
    eng::Result<std::string> fragment = eng::Resources::LoadText(RippleSurface::DEFAULT_SHADER_FRAGMENT);
    if (!fragment) {
        eng::Log::Error("LIQUID: the liquid's shader could not be read; the liquid is not drawn");
        return nullptr;
    }
    // The chunk goes in front of the asset's text because GLSL needs a function or uniform
    // declared before it is used.
    shader = eng::Shader::Create(RippleSurface::DEFAULT_SHADER, kDefaultWaterVertex,
                                 std::string(kWater2DFragmentChunk) + std::move(fragment).Value());
    return shader;
}

// Hands a draw's setup to a hidden camera of the engine's.
class HiddenWaterCamera : public WaterCamera {
public:
    explicit HiddenWaterCamera(eng::Camera& camera) : camera_(camera) {}
    void Render(const WaterRenderSetup& setup, Vec3 position, uint32_t cullingMask,
                const std::shared_ptr<eng::RenderTexture>& target, eng::Color clear) override {
        camera_.node().SetPosition(position);
        camera_.SetOrthographicProjection(setup.left, setup.right, setup.bottom, setup.top);
        camera_.cullingMask = cullingMask;
        camera_.targetTexture = target;
        camera_.backgroundColor = clear;
        camera_.Render();
        // The target is dropped again after the draw, so the camera keeps no hold on a texture
        // that is later exchanged or released.
        camera_.targetTexture = nullptr;
    }

private:
    eng::Camera& camera_;
};
}  // namespace

RippleSurface::~RippleSurface() = default;

float RippleSurface::DeltaTime() const {
    eng::Engine* e = eng::Engine::Current();
    // Without a running engine no time passes, so the constant ripples' timer stands still.
    return e ? e->GetClock().DeltaTime() : 0.0f;
}

float RippleSurface::FixedDeltaTime() const {
    eng::Engine* e = eng::Engine::Current();
    // Unlike DeltaTime this falls back to a real step length, so a simulation step still advances
    // the surface without an engine.
    return e ? e->GetClock().fixedDeltaTime : 0.02f;
}

// ---- lifecycle ----

void RippleSurface::Awake() {
    // The components are looked up first because the steps below and the later setters reach them
    // through these references. A component that is not there is skipped wherever it would be
    // used.
    renderer_ = GetComponent<eng::MeshRenderer>();
    box_ = GetComponent<eng::BoxCollider2D>();
    edge_ = GetComponent<eng::EdgeCollider2D>();
    buoyancy_ = GetComponent<eng::BuoyancyEffector2D>();
    audio_ = GetComponent<eng::AudioSource>();
    stiffness = std::max(0.0f, stiffness);
    stiffnessSquareRoot_ = std::sqrt(stiffness);
    SetUpMaterial();
    if (eng::BoxCollider2D* box = box_.Get()) {
        // As a trigger the box lets bodies sink in and reports them to OnTriggerEnter2D, while the
        // effector can act on what is inside.
        box->SetIsTrigger(true);
        box->SetUsedByEffector(true);
    }
    node().SetLayer(WATER_LAYER);
    awake_ = true;
    // The mesh comes before the ripple sources, since those are stored as indices into the columns
    // laid out here.
    RecomputeMesh();
    if (activateConstantRipples) UpdateConstantRipplesSourceIndices();
    InitSplashParticleEffect();
}

void RippleSurface::OnEnable() {
    // An enable that comes before Awake does nothing. A later one rebuilds just when the mesh is
    // missing, because a rebuild would flatten the waves.
    if (awake_ && !HasMesh()) RecomputeMesh();
}

void RippleSurface::OnDisable() {
    ReleaseWaterRendering();
}

void RippleSurface::OnDestroy() {
    ReleaseWaterRendering();
    pools_.Destroy();
}

void RippleSurface::SetUpMaterial() {
    eng::MeshRenderer* renderer = renderer_.Get();
    if (!renderer) return;
    waterMaterial_ = renderer->SharedMaterial();
    if (!waterMaterial_) {
        // A renderer without a material gets one made for this body alone, named after its node; a
        // material already set is used as it is and may be shared with others.
        waterMaterial_ = std::make_shared<eng::Material>(DefaultWaterShader(), node().Name() + " Material");
        waterMaterial_->SetTexture("_WaterTexture", eng::Texture::White());
        waterMaterial_->SetFloat("_SurfaceLevel", 0.998f);
        waterMaterial_->SetFloat("_WaterTextureOpacity", 1.0f);
        waterMaterial_->SetMainColor(eng::Color::White());
        renderer->SetSharedMaterial(waterMaterial_);
    }
    // The material's keywords overwrite whatever the two flags held before, so with a material set
    // in the scene it is the material that decides which textures are rendered.
    renderRefraction = waterMaterial_->IsKeywordEnabled("Water2D_Refraction");
    renderReflection_ = waterMaterial_->IsKeywordEnabled("Water2D_Reflection");
    renderer->OnWillRenderObject.Connect(
        this, [this](eng::Camera& viewer) { RenderReflectionAndRefraction(viewer); });
    renderer->SetSortingLayerID(sortingLayerID);
    renderer->SetSortingOrder(sortingOrder);
}

void RippleSurface::Update() {
    if (activateConstantRipples) UpdateConstantRipples();
    if (pools_.AnyInUse()) pools_.Update();
    AnimateWaterSize();
}

// ---- the body ----

bool RippleSurface::HasMesh() const {
    eng::MeshRenderer* renderer = renderer_.Get();
    // With a renderer, both this object and the renderer must hold a mesh; without one, the mesh
    // kept here is enough.
    return mesh_ && (!renderer || renderer->GetMesh());
}

// Builds the body anew. The column layout comes first because the strip and the simulated surface
// are both sized from it. The surface starts again flat at half the height, the body being centred
// on its node, so waves in motion are lost.
void RippleSurface::RecomputeMesh() {
    if (!HasMesh()) {
        mesh_ = std::make_shared<eng::Mesh>();
        if (eng::MeshRenderer* renderer = renderer_.Get()) renderer->SetMesh(mesh_);
    }
    float w = std::max(0.0f, waterSize.x), h = std::max(0.0f, waterSize.y);
    layout_ = LayoutColumns(w, subdivisionsCountPerUnit, useCustomBoundaries, firstCustomBoundary,
                            secondCustomBoundary);
    surfaceVerticesCount_ = layout_.count;
    strip_.Build(layout_, w, h);
    surface_.Reset(layout_.count, layout_.FirstSimulated(), layout_.LastSimulated(), h * 0.5f);
    strip_.Fill(*mesh_);
    ++meshUploads_;
    ++rebuilds_;
    UpdateComponents();
    waterPositionOfRest_ = h * 0.5f;
    // Recording the size and boundaries just built keeps the next AnimateWaterSize from taking
    // this rebuild for a fresh change.
    lastWaterSize_ = waterSize;
    if (useCustomBoundaries) {
        lastFirstCustomBoundary_ = firstCustomBoundary;
        lastSecondCustomBoundary_ = secondCustomBoundary;
    }
}

void RippleSurface::UploadVertices() {
    // The heights are copied even when there is no mesh, so the strip does not fall behind the
    // simulation.
    strip_.CopyHeights(surface_);
    if (!mesh_) return;
    strip_.UploadPositions(*mesh_);
    ++meshUploads_;
}

void RippleSurface::FixedUpdate() {
    if (!updateWaterSimulation_) return;
    // The flag is taken down first and then set from Step's answer, so water that has come to rest
    // costs nothing until the next kick raises it again.
    updateWaterSimulation_ = false;
    if (surfaceVerticesCount_ <= 0) return;
    SpringSettings s;
    s.spread = spread;
    s.stiffness = stiffness;
    s.stiffnessSquareRoot = stiffnessSquareRoot_;
    s.damping = damping;
    s.subdivisionsPerUnit = float(subdivisionsCountPerUnit);
    s.positionOfRest = waterPositionOfRest_;
    updateWaterSimulation_ = surface_.Step(s, FixedDeltaTime());
    // The upload also follows the last step, so the mesh shows the heights at which the surface
    // settled.
    UploadVertices();
}

void RippleSurface::AnimateWaterSize() {
    if (!awake_) return;
    if (!std::isfinite(waterSize.x) || !std::isfinite(waterSize.y) || !std::isfinite(firstCustomBoundary) ||
        !std::isfinite(secondCustomBoundary)) {
        eng::Log::Warning("LIQUID: size or boundaries written as a non-number; the last ones stay");
        // One bad value puts back the size and both boundaries together, so no half of a mixed
        // write is applied.
        waterSize = lastWaterSize_;
        firstCustomBoundary = lastFirstCustomBoundary_;
        secondCustomBoundary = lastSecondCustomBoundary_;
        return;
    }
    // The limit is on the squared length, so changes shorter than 0.00001 units are ignored. They
    // are not lost: lastWaterSize_ stays as it was, and a slow animation passes the limit once its
    // small steps add up.
    bool sizeChanged = (waterSize - lastWaterSize_).SqrLength() >= 1e-10f;
    bool boundsChanged =
        useCustomBoundaries && (!eng::Approximately(firstCustomBoundary, lastFirstCustomBoundary_) ||
                                !eng::Approximately(secondCustomBoundary, lastSecondCustomBoundary_));
    if (!sizeChanged && !boundsChanged) return;
    waterSize = {std::max(0.0f, waterSize.x), std::max(0.0f, waterSize.y)};
    // The number of columns is kept while the size is animated: a body that widens has the same
    // columns farther apart, and its waves go on. The minimum counts tested below keep both step
    // divisors above zero.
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
        // The boundaries may come in either order and may lie outside the body; they are clamped
        // to its walls and then sorted into lo and hi.
        float a = std::clamp(firstCustomBoundary, -w2, w2), b = std::clamp(secondCustomBoundary, -w2, w2);
        layout_.lo = std::min(a, b);
        layout_.hi = std::max(a, b);
        // The first and last columns stand at the walls, and the rest divide the stretch between
        // the boundaries. With 7 columns and boundaries at -2 and 2 the step is 4 / 4 = 1, and
        // columns 1 to 5 stand at -2, -1, 0, 1 and 2.
        step = (layout_.hi - layout_.lo) / float(count - 3);
        start = layout_.lo;
        lastFirstCustomBoundary_ = firstCustomBoundary;
        lastSecondCustomBoundary_ = secondCustomBoundary;
    } else {
        layout_.lo = -w2;
        layout_.hi = w2;
        step = w / float(count - 1);
        // In both cases start is the place of column 1, as the loop below counts from k - 1. For 5
        // columns over a width of 4 the step is 1 and start is -1, which puts the columns at -2,
        // -1, 0, 1 and 2.
        start = step - w2;
    }
    for (int k = 0; k < count; ++k)
        strip_.SetColumnX(k, k == 0 ? -w2 : (k == count - 1 ? w2 : start + float(k - 1) * step));
    // The wave keeps its shape: the top rises and the bottom sinks by half the change each.
    surface_.Raise(dy);
    strip_.LowerBottom(dy);
    UploadVertices();
    UpdateComponents();
    lastWaterSize_ = waterSize;
    // The rest height moves up by the same dy as the columns, so calm water stays calm and a wave
    // gains no false displacement from the new size.
    waterPositionOfRest_ = h * 0.5f;
}

void RippleSurface::UpdateComponents() {
    float w = std::max(0.0f, waterSize.x), h = std::max(0.0f, waterSize.y);
    if (eng::BoxCollider2D* box = box_.Get()) box->SetSize({w, h});
    if (eng::EdgeCollider2D* edge = edge_.Get()) {
        // The points run down the left wall, along the bottom and up the right wall. The line is
        // left open at the top, so bodies can fall in but are held at the sides and floor.
        edgePoints_[0] = {-w * 0.5f, h * 0.5f};
        edgePoints_[1] = {-w * 0.5f, -h * 0.5f};
        edgePoints_[2] = {w * 0.5f, -h * 0.5f};
        edgePoints_[3] = {w * 0.5f, h * 0.5f};
        edge->SetPoints(edgePoints_.data(), edgePoints_.size());
    }
    // The level is a fraction of the height measured down from the top: for a height of 4 and a
    // level of 0.25 the effector's surface lies at local y 1, one unit below the top edge at 2.
    if (eng::BuoyancyEffector2D* b = buoyancy_.Get())
        b->SetSurfaceLevel(h * (0.5f - buoyancyEffectorSurfaceLevel));
}

void RippleSurface::AddSurfaceVelocity(int index, float deltaVelocity) {
    // An index outside the surface or a velocity that is not a number is dropped here, before it
    // can reach the columns and spread to their neighbours.
    if (!surface_.InRange(index) || !std::isfinite(deltaVelocity)) return;
    surface_.Kick(index, deltaVelocity);
    updateWaterSimulation_ = true;
}

// ---- setters ----

void RippleSurface::SetWaterSize(Vec2 size) {
    // This setter rebuilds the body and flattens its waves. Writing waterSize directly leaves the
    // change to AnimateWaterSize, which keeps the wave where it can, so an animated size should go
    // that way.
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
    // A new density changes the number of columns, so they cannot just be moved. The ripple
    // sources are column indices and have to be worked out again after the rebuild.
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
    // The boundary is clamped to the width at the time of the call, so a larger size has to be set
    // first: at width 4 a boundary of 5 is stored as 2. A value that is not finite becomes 0, the
    // middle of the body.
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
    // While custom boundaries are off the value is just stored, and the columns take it up when
    // SetUseCustomBoundaries turns them on.
    if (useCustomBoundaries) RecomputeMesh();
    if (activateConstantRipples) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::SetStiffness(float s) {
    stiffness = std::max(0.0f, s);
    // The root is cached for the kicks and for the simulation step, and it has to match stiffness.
    // After Awake, change the stiffness through this setter, since a direct write to the field
    // leaves the old root in place.
    stiffnessSquareRoot_ = std::sqrt(stiffness);
}

void RippleSurface::SetSortingLayerID(int id) {
    if (id == sortingLayerID) return;
    sortingLayerID = id;
    // Before Awake there is no renderer to tell; SetUpMaterial hands the stored value over later.
    if (eng::MeshRenderer* renderer = renderer_.Get()) renderer->SetSortingLayerID(id);
}

void RippleSurface::SetSortingOrder(int order) {
    if (order == sortingOrder) return;
    sortingOrder = order;
    if (eng::MeshRenderer* renderer = renderer_.Get()) renderer->SetSortingOrder(order);
}

void RippleSurface::SetActivateConstantRipples(bool on) {
    activateConstantRipples = on;
    // Rebuilds skip the source indices while constant ripples are off, so they may be out of date
    // when the ripples are turned on.
    if (on && awake_) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::SetConstantRipplesAllowDuplicateRipplesSourcesPositions(bool allow) {
    constantRipplesAllowDuplicateRipplesSourcesPositions = allow;
    if (awake_) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::SetConstantRipplesSourcePositions(std::shared_ptr<std::vector<float>> positions) {
    // A null list becomes an empty one. The vector stays shared with the caller, but later edits
    // to it have no effect until the indices are worked out again.
    constantRipplesSourcePositions =
        positions ? std::move(positions) : std::make_shared<std::vector<float>>();
    if (awake_) UpdateConstantRipplesSourceIndices();
}

void RippleSurface::ActivateSplashParticleEffect(bool onCollision, bool constant) {
    activateOnCollisionSplashParticleEffect = onCollision;
    activateConstantSplashParticleEffect = constant;
    // The two particle pools are built together, so a change to either effect, its switch or its
    // pool size builds both again.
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
    // The level is kept within 0 to 1, from the top edge to the bottom; a value that is not finite
    // counts as 0.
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
        // The positions are world x values and are brought into the body's own space, where the
        // boundaries and columns are measured.
        float xl = toLocal.a * p + toLocal.tx;
        // A source outside the simulated stretch is left out, not moved to its edge. Written as a
        // negated test, it also drops a position that is not a number.
        if (!(xl >= lo && xl <= hi)) continue;
        int vertex = offset;
        // With custom boundaries the two wall columns take no part. For 7 columns between -2 and 2
        // there are 4 spans of length 1, so a source at 0.9 gives 2.9, rounds to 3 and lands on
        // vertex 4, which stands at 1.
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
    // Time spent offscreen is not counted, so ripples held back there do not all come at once when
    // the water is seen again.
    if (!constantRipplesUpdateWhenOffscreen && !WaterIsVisible()) return;
    constantRipplesDeltaTime_ += DeltaTime();
    if (constantRipplesDeltaTime_ < constantRipplesCurrentInterval_) return;
    auto& random = eng::Random::Looks();
    int first = layout_.FirstSimulated(), last = layout_.LastSimulated();
    const std::vector<int>* sources = &constantRipplesSourcesIndices_;
    if (constantRipplesRandomizeRipplesSourcesPositions) {
        // Random sources are drawn anew for each round from the simulated columns, and the same
        // column can come up more than once.
        constantRipplesSourcesRandomIndices_.clear();
        for (int i = 0; i < constantRipplesRandomizeRipplesSourcesCount; ++i)
            constantRipplesSourcesRandomIndices_.push_back(random.RangeInt(first, last + 1));
        sources = &constantRipplesSourcesRandomIndices_;
    }
    eng::Affine2 toWorld = node().LocalToWorld();
    float z = node().Position().z;
    for (int t : *sources) {
        // The stored indices are checked against the present layout, so one that no longer fits
        // the simulated range is passed over.
        if (t < first || t > last) continue;
        float d = constantRipplesRandomizeDisturbance
                      ? random.Range(constantRipplesMinimumDisturbance, constantRipplesMaximumDisturbance)
                      : constantRipplesDisturbance;
        // A spring of unit mass without damping swings d away from rest when it starts at speed d
        // times the root of its stiffness. The disturbance therefore stands for a depth, whatever
        // the stiffness: 0.5 at stiffness 64 is a speed of 4.
        float v = d * stiffnessSquareRoot_;
        surface_.Kick(t, -v);
        if (constantRipplesSmoothDisturbance) {
            surface_.Kick(t - 1, -v * constantRipplesSmoothFactor);
            surface_.Kick(t + 1, -v * constantRipplesSmoothFactor);
        }
        // In calls to the pools, false means the constant ripples' effect and true the splash
        // effect.
        if (pools_.InUse(false)) {
            Vec2 p = toWorld.Apply(SurfacePoint(t));
            pools_.Spawn(false, Vec3{p, z} + constantSplashParticleEffectSpawnOffset);
        }
    }
    // The next wait is chosen once, as it begins, so a random interval does not change from frame
    // to frame while it is being waited out.
    constantRipplesCurrentInterval_ =
        constantRipplesRandomizeInterval
            ? random.Range(constantRipplesMinimumInterval, constantRipplesMaximumInterval)
            : constantRipplesInterval;
    // Time beyond the interval is dropped, so one long frame gives one round of ripples: 2.5
    // seconds at an interval of 1 still fires once.
    constantRipplesDeltaTime_ = 0;
    updateWaterSimulation_ = true;
}

int RippleSurface::SurfaceVertexAt(float xPosition) const {
    if (surfaceVerticesCount_ <= 0) return -1;
    float top = std::max(0.0f, waterSize.y) * 0.5f;
    eng::Affine2 m = node().LocalToWorld();
    // The ends are those of the simulated stretch, not of the whole body, so a point between a
    // custom boundary and the wall gives -1.
    float xLo = m.Apply({layout_.lo, top}).x, xHi = m.Apply({layout_.hi, top}).x;
    float left = std::min(xLo, xHi), right = std::max(xLo, xHi);
    if (!(xPosition >= left && xPosition <= right)) return -1;
    // Along the stretch by its real extent in the world, so a scaled body or a spacing other than
    // 1 / subdivisions still finds the vertex under xPosition.
    float t = right > left ? (xPosition - left) / (right - left) : 0.0f;
    // For a stretch from 6 to 14 in the world, x = 12 gives t = 0.75; on a mirrored body the same
    // point lies at 0.25 of the column order.
    if (xLo > xHi) t = 1 - t;  // mirrored
    return VertexAlongRange(layout_, t);
}

void RippleSurface::CreateSplash(float xPosition, float disturbanceFactor, bool playSound,
                                 bool playParticleEffect, bool smooth, float smoothingFactor) {
    int vertex = SurfaceVertexAt(xPosition);
    if (vertex < 0) return;
    float top = std::max(0.0f, waterSize.y) * 0.5f;
    eng::Affine2 m = node().LocalToWorld();
    // The factor picks a point between the two disturbance limits: with limits 0.1 and 0.7, a
    // factor of 0.5 gives 0.4. Factors outside 0 to 1 count as the nearer end.
    float d =
        minimumDisturbance + (maximumDisturbance - minimumDisturbance) * eng::Clamp01(disturbanceFactor);
    float v = d * stiffnessSquareRoot_;
    surface_.Kick(vertex, -v);
    if (smooth) {
        surface_.Kick(vertex - 1, -v * smoothingFactor);
        surface_.Kick(vertex + 1, -v * smoothingFactor);
    }
    if (playParticleEffect && pools_.InUse(true)) {
        Vec2 corner = m.Apply({std::max(0.0f, waterSize.x) * 0.5f, top});
        pools_.Spawn(true, Vec3{xPosition, corner.y, node().Position().z} +
                               onCollisionSplashParticleEffectSpawnOffset);
    }
    if (playSound) PlaySplashSound(d);
    updateWaterSimulation_ = true;
}

void RippleSurface::InitSplashParticleEffect() {
    pools_.Build({&onCollisionSplashParticleEffect, activateOnCollisionSplashParticleEffect,
                  onCollisionSplashParticleEffectPoolSize},
                 {&constantSplashParticleEffect, activateConstantSplashParticleEffect,
                  constantSplashParticleEffectPoolSize},
                 "SplashParticleEffect Pool For " + std::to_string(SlotIndex()));
}

void RippleSurface::PlaySplashSound(float disturbance) {
    eng::AudioSource* audio = audio_.Get();
    if (!audio) return;
    float pitch = audioPitch;
    if (!useConstantAudioPitch) {
        float t = eng::InverseLerp(minimumDisturbance, maximumDisturbance, disturbance);
        // A stronger splash sounds lower. With pitches from 0.75 to 1.25, the weakest plays at
        // 1.25, the strongest at 0.75, and one three quarters up the range at 0.875.
        pitch = minimumAudioPitch + (maximumAudioPitch - minimumAudioPitch) * (1 - t);
    }
    audio->SetPitch(pitch);
    if (splashAudioClip) audio->PlayOneShot(splashAudioClip);
}

// ---- contact ripples ----

void RippleSurface::OnTriggerEnter2D(eng::Collider2D& other) {
    // The reference is taken before any ripple work and read again at the end, so listeners are
    // not handed a collider that has gone in the meantime.
    eng::Ref<eng::Collider2D> entered(&other);
    if (box_.Get() && surfaceVerticesCount_ > 0) {
        eng::Engine* e = eng::Engine::Current();
        eng::PhysicsWorld* world = e ? e->FindSystem<eng::PhysicsWorld>() : nullptr;
        if (world) {
            eng::QueryFilter filter;
            filter.layerMask = collisionMask;
            filter.minDepth = collisionMinimumDepth;
            filter.maxDepth = collisionMaximumDepth;
            // Probes look for things, not for areas such as the play field; a trigger that is
            // a thing (the mixer's blades) is seen when it is the one that entered.
            filter.hitTriggers = false;
            filter.alsoTrigger = &other;
            eng::Affine2 m = node().LocalToWorld();
            Vec2 sumPoint;
            float sumDisturbance = 0;
            int hits = 0;
            // Each simulated column casts a ray straight up from its surface point. The columns
            // whose ray meets the entering collider are the ones it touches, so a wide body pushes
            // down a wide stretch and a small one just a few columns.
            for (int i = layout_.FirstSimulated(); i <= layout_.LastSimulated(); ++i) {
                Vec2 start = m.Apply(SurfacePoint(i));
                eng::RaycastHit2D hit = world->Raycast(start, {0, 1}, collisionRaycastMaxDistance, filter);
                // Only a collider on a body of its own counts, dynamic or moved by code (the
                // mixer); a body-less area does not.
                if (!hit || hit.collider != &other || !hit.rigidbody) continue;
                sumPoint += hit.point;
                float vy = hit.rigidbody->GetPointVelocity(start).y;
                // A body falling at 5 with a multiplier of 0.1 disturbs the surface by 0.5 before
                // the limits apply. One moving upwards gives a negative value, which is raised to
                // the minimum.
                float d = ClampLoose(-(vy * velocityMultiplier), minimumDisturbance, maximumDisturbance);
                surface_.Kick(i, -d * stiffnessSquareRoot_);
                ++hits;
                sumDisturbance += d;
            }
            if (hits > 0) {
                updateWaterSimulation_ = true;
                // One sound and at most one particle effect are made per entry, from the mean
                // disturbance and the mean hit point, however many columns were struck.
                PlaySplashSound(sumDisturbance / float(hits));
                if (pools_.InUse(true)) {
                    Vec2 mean = sumPoint / float(hits);
                    pools_.Spawn(
                        true, Vec3{mean, node().Position().z} + onCollisionSplashParticleEffectSpawnOffset);
                }
            }
        }
    }
    // Listeners are told of the entry even when no ray hit and no ripple was made.
    if (eng::Collider2D* c = entered.Get()) onWaterEnter.Emit(*c);
}

// ---- reflection and refraction ----

void RippleSurface::SetRefractionRenderTextureResizeFactor(float f) {
    // The finite test is needed because std::clamp would let a value that is not a number through;
    // such a value leaves the old factor in place.
    if (std::isfinite(f)) refractionRenderTextureResizeFactor = std::clamp(f, 0.0f, 1.0f);
}

void RippleSurface::SetReflectionRenderTextureResizeFactor(float f) {
    if (std::isfinite(f)) reflectionRenderTextureResizeFactor = std::clamp(f, 0.0f, 1.0f);
}

void RippleSurface::SetFarClipPlane(float farClip) {
    // A 2D camera has no depth range to apply; the value is kept for the scene.
    if (std::isfinite(farClip) && !eng::Approximately(farClip, farClipPlane)) farClipPlane = farClip;
}

eng::Node* RippleSurface::WaterCameraNode() const {
    eng::Camera* c = waterCamera_.Get();
    return c ? &c->node() : nullptr;
}

void RippleSurface::RenderReflectionAndRefraction(eng::Camera& viewer) {
    eng::MeshRenderer* renderer = renderer_.Get();
    if (!waterMaterial_ || !renderer || (waterSize.x <= 0 && waterSize.y <= 0)) return;
    if (!renderReflection_ && !renderRefraction) return;
    WaterRenderInput in;
    in.bounds = renderer->WorldBounds();
    in.localToWorld = node().LocalToWorld();
    in.z = node().Position().z;
    in.height = waterSize.y;
    in.refraction = renderRefraction;
    in.reflection = renderReflection_;
    in.refractionResizeFactor = refractionRenderTextureResizeFactor;
    in.reflectionResizeFactor = reflectionRenderTextureResizeFactor;
    in.reflectionZOffset = reflectionZOffset;
    WaterViewer v = ViewerOf(viewer);
    lastSetup_ = ComputeWaterRenderSetup(in, v);
    if (!lastSetup_.render) return;  // the previous textures stay set
    // The hidden camera is made the first time it is needed and then reused. After
    // ReleaseWaterRendering has destroyed it, the next draw makes another.
    eng::Camera* cam = waterCamera_.Get();
    if (!cam) {
        eng::Engine* e = eng::Engine::Current();
        if (!e) return;
        eng::Node* n = e->CreateNode("Water Camera For" + std::to_string(SlotIndex()));
        cam = n->AddComponent<eng::Camera>();
        cam->SetEnabled(false);  // renders only when told
        cam->clearFlags = eng::Camera::ClearFlags::SolidColor;
        waterCamera_ = cam;
    }
    static EngineTexturePool pool;
    waterTextures_.Exchange(lastSetup_, renderRefraction, renderReflection_, pool);
    static const eng::PropertyId kRefraction = eng::PropertyToId("_RefractionTexture");
    static const eng::PropertyId kReflection = eng::PropertyToId("_ReflectionTexture");
    static const eng::PropertyId kMvp = eng::PropertyToId("_WaterMVP");
    static const eng::PropertyId kLowerLimit = eng::PropertyToId("_ReflectionLowerLimit");
    // The block is read before it is changed, so properties set on the renderer elsewhere are
    // kept. Using the block and not the material lets bodies that share a material have their own
    // textures and matrix.
    renderer->GetPropertyBlock(materialPropertyBlock_);
    materialPropertyBlock_.SetMatrix(kMvp, lastSetup_.waterMVP);
    if (const auto& rt = waterTextures_.Refraction())
        materialPropertyBlock_.SetTexture(kRefraction, rt->ColorTexture());
    if (const auto& rt = waterTextures_.Reflection()) {
        materialPropertyBlock_.SetTexture(kReflection, rt->ColorTexture());
        materialPropertyBlock_.SetFloat(kLowerLimit, lastSetup_.reflectionLowerLimit);
    }
    renderer->SetPropertyBlock(materialPropertyBlock_);
    HiddenWaterCamera hidden(*cam);
    // The hidden camera clears to the viewer's background, so the parts of the textures where
    // nothing is drawn match what the viewer shows there.
    RenderWaterTextures(lastSetup_, waterTextures_, hidden, refractionCullingMask, reflectionCullingMask,
                        v.background);
}

void RippleSurface::ReleaseWaterRendering() {
    EngineTexturePool pool;
    waterTextures_.ReleaseAll(pool);
    if (eng::Camera* cam = waterCamera_.Get()) {
        // The node was created just to carry this camera, so the whole node is destroyed.
        if (eng::Engine* e = eng::Engine::Current()) e->Destroy(&cam->node());
    }
    // Clearing the reference lets OnDestroy follow OnDisable without destroying the camera's node
    // a second time.
    waterCamera_ = nullptr;
}

}  // namespace RippleSurfaceKit
