#pragma once
// The liquid body: a strip mesh whose top edge is a row of damped springs, centred on its node
// (top edge at +height/2, bottom at -height/2). A push on a surface vertex spreads sideways as a
// wave and dies away; the surface sleeps (no step work, no mesh upload) once every vertex is
// still, and ripples, splashes and entering objects wake it.
//
// The same component keeps the node's colliders in step with the body (a box trigger over the
// whole body, an open-topped edge collider for the walls and floor, the buoyancy area's surface),
// makes constant ripples and splashes with pooled particle effects and a splash sound, and turns
// objects entering the box trigger into ripples where their probes find them.
//
// Settings are public fields (the scene sets them before the component wakes); the properties
// apply the same values with their side effects. Writing the size or boundary fields directly
// (an animation of the fields) re-lays the columns every frame without a rebuild.
//
// The parts it is made of stand on their own: SpringSurface (the springs as plain float arrays),
// SurfaceMesh (the strip's vertex, uv and triangle lists), SplashPools (the two pooled effects);
// the plain material's shader is read from the asset tree (DEFAULT_SHADER_FRAGMENT).
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Material.h"
#include "game/liquid/SplashPools.h"
#include "game/liquid/SpringSurface.h"
#include "game/liquid/SurfaceMath.h"
#include "game/liquid/SurfaceMesh.h"
#include "game/liquid/WaterRendering.h"

namespace eng {
class AudioSource;
class Camera;
class BoxCollider2D;
class BuoyancyEffector2D;
class Collider2D;
class EdgeCollider2D;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
}  // namespace eng

namespace RippleSurfaceKit {

// Raised with the collider that entered the liquid.
using WaterDropEvent = eng::Signal<eng::Collider2D&>;

class RippleSurface : public eng::Component, public eng::PhysicsEventHandler {
public:
    // The node layer the liquid lives on ("Water"); its probes and renders leave it out.
    static constexpr int WATER_LAYER = 4;
    static constexpr uint32_t WATER_LAYER_MASK = 1u << WATER_LAYER;
    static constexpr const char* DEFAULT_SHADER = "RippleSurfaceKit/Unlit (Supports Lightmap)";
    // The fragment stage of that shader in the asset tree (the vertex stage is the engine's).
    static constexpr const char* DEFAULT_SHADER_FRAGMENT = "Shaders/RippleSurface.frag";

    RippleSurface() = default;
    ~RippleSurface() override;

    // ---- body and springs ----
    eng::Vec2 waterSize{1, 1};
    int subdivisionsCountPerUnit = 3;
    bool useCustomBoundaries = false;
    float firstCustomBoundary = 0.5f;
    float secondCustomBoundary = -0.5f;
    float damping = 0.05f;
    float stiffness = 60;
    float spread = 60;
    int sortingLayerID = 0;
    int sortingOrder = 0;

    // ---- ripples and splashes ----
    float minimumDisturbance = 0.1f;
    float maximumDisturbance = 0.75f;
    bool activateConstantRipples = false;
    bool constantRipplesUpdateWhenOffscreen = false;
    float constantRipplesDisturbance = 0.1f;
    bool constantRipplesRandomizeDisturbance = false;
    float constantRipplesMinimumDisturbance = 0.08f;
    float constantRipplesMaximumDisturbance = 0.12f;
    bool constantRipplesRandomizeInterval = false;
    float constantRipplesInterval = 1;
    float constantRipplesMinimumInterval = 0.75f;
    float constantRipplesMaximumInterval = 1.25f;
    bool constantRipplesSmoothDisturbance = false;
    float constantRipplesSmoothFactor = 0.5f;
    bool constantRipplesRandomizeRipplesSourcesPositions = false;
    int constantRipplesRandomizeRipplesSourcesCount = 3;
    bool constantRipplesAllowDuplicateRipplesSourcesPositions = false;
    // World x positions of the fixed ripple sources (shared with whoever set them).
    std::shared_ptr<std::vector<float>> constantRipplesSourcePositions =
        std::make_shared<std::vector<float>>();
    eng::AudioClipPtr splashAudioClip;
    bool useConstantAudioPitch = false;
    float audioPitch = 1;
    float minimumAudioPitch = 0.75f;
    float maximumAudioPitch = 1.25f;
    bool activateOnCollisionSplashParticleEffect = false;
    bool activateConstantSplashParticleEffect = false;
    ParticleEffectTemplate onCollisionSplashParticleEffect;
    ParticleEffectTemplate constantSplashParticleEffect;
    int onCollisionSplashParticleEffectPoolSize = 10;
    int constantSplashParticleEffectPoolSize = 10;
    eng::Vec3 onCollisionSplashParticleEffectSpawnOffset;
    eng::Vec3 constantSplashParticleEffectSpawnOffset;

    // ---- colliders, buoyancy and contact ripples ----
    float buoyancyEffectorSurfaceLevel = 0.02f;
    float velocityMultiplier = 0.12f;
    uint32_t collisionMask = ~WATER_LAYER_MASK;
    float collisionMinimumDepth = -10;
    float collisionMaximumDepth = 10;
    float collisionRaycastMaxDistance = 0.5f;
    WaterDropEvent onWaterEnter;

    // ---- drawing: reflection and refraction (WaterRendering.h) ----
    // Written from outside at any time; read from the material's keyword when the liquid wakes.
    bool renderRefraction = false;
    float refractionRenderTextureResizeFactor = 1;
    float reflectionRenderTextureResizeFactor = 1;
    uint32_t refractionCullingMask = ~WATER_LAYER_MASK;
    uint32_t reflectionCullingMask = ~WATER_LAYER_MASK;
    float reflectionZOffset = 0;
    float farClipPlane = 100;
    bool renderPixelLights = true;
    bool allowMSAA = false;
    bool allowHDR = false;

    // ---- properties: reflection and refraction ----
    float RefractionRenderTextureResizeFactor() const { return refractionRenderTextureResizeFactor; }
    void SetRefractionRenderTextureResizeFactor(float f);
    float ReflectionRenderTextureResizeFactor() const { return reflectionRenderTextureResizeFactor; }
    void SetReflectionRenderTextureResizeFactor(float f);
    uint32_t RefractionCullingMask() const { return refractionCullingMask; }
    // The liquid's own layer is always left out: rendering the liquid never renders the liquid.
    void SetRefractionCullingMask(uint32_t mask) { refractionCullingMask = mask & ~WATER_LAYER_MASK; }
    uint32_t ReflectionCullingMask() const { return reflectionCullingMask; }
    void SetReflectionCullingMask(uint32_t mask) { reflectionCullingMask = mask & ~WATER_LAYER_MASK; }
    float ReflectionZOffset() const { return reflectionZOffset; }
    void SetReflectionZOffset(float offset) {
        if (std::isfinite(offset)) reflectionZOffset = offset;
    }
    float FarClipPlane() const { return farClipPlane; }
    void SetFarClipPlane(float farClip);
    bool AllowMSAA() const { return allowMSAA; }
    void SetAllowMSAA(bool allow) { allowMSAA = allow; }
    bool AllowHDR() const { return allowHDR; }
    void SetAllowHDR(bool allow) { allowHDR = allow; }
    bool RenderPixelLights() const { return renderPixelLights; }
    void SetRenderPixelLights(bool on) { renderPixelLights = on; }
    bool RenderReflection() const { return renderReflection_; }
    // The textures the material samples now (null before the first render).
    const std::shared_ptr<eng::RenderTexture>& RefractionRenderTexture() const {
        return waterTextures_.Refraction();
    }
    const std::shared_ptr<eng::RenderTexture>& ReflectionRenderTexture() const {
        return waterTextures_.Reflection();
    }
    // The hidden camera's node (null until a draw needs it and after the liquid is disabled).
    eng::Node* WaterCameraNode() const;
    // What the last draw's setup computed.
    const WaterRenderSetup& LastRenderSetup() const { return lastSetup_; }

    // ---- properties: body and springs ----
    eng::Vec2 WaterSize() const { return waterSize; }
    // Clamped to at least 0; a different size rebuilds a flat, still body.
    void SetWaterSize(eng::Vec2 size);
    int SubdivisionsCountPerUnit() const { return subdivisionsCountPerUnit; }
    void SetSubdivisionsCountPerUnit(int count);
    bool UseCustomBoundaries() const { return useCustomBoundaries; }
    void SetUseCustomBoundaries(bool use);
    float FirstCustomBoundary() const { return firstCustomBoundary; }
    void SetFirstCustomBoundary(float x);
    float SecondCustomBoundary() const { return secondCustomBoundary; }
    void SetSecondCustomBoundary(float x);
    float Damping() const { return damping; }
    void SetDamping(float d) { damping = std::clamp(d, 0.0f, 1.0f); }
    float Stiffness() const { return stiffness; }
    void SetStiffness(float s);
    float Spread() const { return spread; }
    void SetSpread(float s) { spread = std::max(0.0f, s); }
    int SortingLayerID() const { return sortingLayerID; }
    void SetSortingLayerID(int id);
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int order);

    // ---- properties: ripples and splashes ----
    float MinimumDisturbance() const { return minimumDisturbance; }
    void SetMinimumDisturbance(float v) { minimumDisturbance = std::max(0.0f, v); }
    float MaximumDisturbance() const { return maximumDisturbance; }
    void SetMaximumDisturbance(float v) { maximumDisturbance = std::max(0.0f, v); }
    bool ActivateConstantRipples() const { return activateConstantRipples; }
    void SetActivateConstantRipples(bool on);
    bool ConstantRipplesUpdateWhenOffscreen() const { return constantRipplesUpdateWhenOffscreen; }
    void SetConstantRipplesUpdateWhenOffscreen(bool on) { constantRipplesUpdateWhenOffscreen = on; }
    float ConstantRipplesDisturbance() const { return constantRipplesDisturbance; }
    void SetConstantRipplesDisturbance(float v) { constantRipplesDisturbance = std::max(0.0f, v); }
    bool ConstantRipplesRandomizeDisturbance() const { return constantRipplesRandomizeDisturbance; }
    void SetConstantRipplesRandomizeDisturbance(bool on) { constantRipplesRandomizeDisturbance = on; }
    float ConstantRipplesMinimumDisturbance() const { return constantRipplesMinimumDisturbance; }
    void SetConstantRipplesMinimumDisturbance(float v) {
        constantRipplesMinimumDisturbance = std::max(0.0f, v);
    }
    float ConstantRipplesMaximumDisturbance() const { return constantRipplesMaximumDisturbance; }
    void SetConstantRipplesMaximumDisturbance(float v) {
        constantRipplesMaximumDisturbance = std::max(0.0f, v);
    }
    bool ConstantRipplesRandomizeInterval() const { return constantRipplesRandomizeInterval; }
    void SetConstantRipplesRandomizeInterval(bool on) { constantRipplesRandomizeInterval = on; }
    float ConstantRipplesInterval() const { return constantRipplesInterval; }
    void SetConstantRipplesInterval(float v) { constantRipplesInterval = std::max(0.0f, v); }
    float ConstantRipplesMinimumInterval() const { return constantRipplesMinimumInterval; }
    void SetConstantRipplesMinimumInterval(float v) { constantRipplesMinimumInterval = std::max(0.0f, v); }
    float ConstantRipplesMaximumInterval() const { return constantRipplesMaximumInterval; }
    void SetConstantRipplesMaximumInterval(float v) { constantRipplesMaximumInterval = std::max(0.0f, v); }
    bool ConstantRipplesSmoothDisturbance() const { return constantRipplesSmoothDisturbance; }
    void SetConstantRipplesSmoothDisturbance(bool on) { constantRipplesSmoothDisturbance = on; }
    float ConstantRipplesSmoothFactor() const { return constantRipplesSmoothFactor; }
    void SetConstantRipplesSmoothFactor(float v) { constantRipplesSmoothFactor = std::clamp(v, 0.0f, 1.0f); }
    bool ConstantRipplesRandomizeRipplesSourcesPositions() const {
        return constantRipplesRandomizeRipplesSourcesPositions;
    }
    void SetConstantRipplesRandomizeRipplesSourcesPositions(bool on) {
        constantRipplesRandomizeRipplesSourcesPositions = on;
    }
    int ConstantRipplesRandomizeRipplesSourcesCount() const {
        return constantRipplesRandomizeRipplesSourcesCount;
    }
    void SetConstantRipplesRandomizeRipplesSourcesCount(int n) {
        constantRipplesRandomizeRipplesSourcesCount = std::max(0, n);
    }
    bool ConstantRipplesAllowDuplicateRipplesSourcesPositions() const {
        return constantRipplesAllowDuplicateRipplesSourcesPositions;
    }
    void SetConstantRipplesAllowDuplicateRipplesSourcesPositions(bool allow);
    const std::shared_ptr<std::vector<float>>& ConstantRipplesSourcePositions() const {
        return constantRipplesSourcePositions;
    }
    void SetConstantRipplesSourcePositions(std::shared_ptr<std::vector<float>> positions);
    const eng::AudioClipPtr& SplashAudioClip() const { return splashAudioClip; }
    void SetSplashAudioClip(eng::AudioClipPtr clip) { splashAudioClip = std::move(clip); }
    bool UseConstantAudioPitch() const { return useConstantAudioPitch; }
    void SetUseConstantAudioPitch(bool on) { useConstantAudioPitch = on; }
    float AudioPitch() const { return audioPitch; }
    void SetAudioPitch(float p) { audioPitch = std::clamp(p, -3.0f, 3.0f); }
    float MinimumAudioPitch() const { return minimumAudioPitch; }
    void SetMinimumAudioPitch(float p) { minimumAudioPitch = std::clamp(p, -3.0f, 3.0f); }
    float MaximumAudioPitch() const { return maximumAudioPitch; }
    void SetMaximumAudioPitch(float p) { maximumAudioPitch = std::clamp(p, -3.0f, 3.0f); }
    bool ActivateOnCollisionSplashParticleEffect() const { return activateOnCollisionSplashParticleEffect; }
    bool ActivateConstantSplashParticleEffect() const { return activateConstantSplashParticleEffect; }
    // Switches both pools on or off and rebuilds them.
    void ActivateSplashParticleEffect(bool activateOnCollisionParticleEffect,
                                      bool activateConstantParticleEffect);
    const ParticleEffectTemplate& OnCollisionSplashParticleEffect() const {
        return onCollisionSplashParticleEffect;
    }
    void SetOnCollisionSplashParticleEffect(ParticleEffectTemplate t);
    const ParticleEffectTemplate& ConstantSplashParticleEffect() const {
        return constantSplashParticleEffect;
    }
    void SetConstantSplashParticleEffect(ParticleEffectTemplate t);
    int OnCollisionSplashParticleEffectPoolSize() const { return onCollisionSplashParticleEffectPoolSize; }
    void SetOnCollisionSplashParticleEffectPoolSize(int n);
    int ConstantSplashParticleEffectPoolSize() const { return constantSplashParticleEffectPoolSize; }
    void SetConstantSplashParticleEffectPoolSize(int n);
    eng::Vec3 OnCollisionSplashParticleEffectSpawnOffset() const {
        return onCollisionSplashParticleEffectSpawnOffset;
    }
    void SetOnCollisionSplashParticleEffectSpawnOffset(eng::Vec3 v) {
        onCollisionSplashParticleEffectSpawnOffset = v;
    }
    eng::Vec3 ConstantSplashParticleEffectSpawnOffset() const {
        return constantSplashParticleEffectSpawnOffset;
    }
    void SetConstantSplashParticleEffectSpawnOffset(eng::Vec3 v) {
        constantSplashParticleEffectSpawnOffset = v;
    }

    // ---- properties: colliders and contact ripples ----
    float BuoyancyEffectorSurfaceLevel() const { return buoyancyEffectorSurfaceLevel; }
    void SetBuoyancyEffectorSurfaceLevel(float level);
    uint32_t CollisionMask() const { return collisionMask; }
    void SetCollisionMask(uint32_t mask) { collisionMask = mask & ~WATER_LAYER_MASK; }
    float CollisionRaycastMaxDistance() const { return collisionRaycastMaxDistance; }
    void SetCollisionRaycastMaxDistance(float d) { collisionRaycastMaxDistance = std::max(0.0f, d); }
    float VelocityMultiplier() const { return velocityMultiplier; }
    void SetVelocityMultiplier(float m) { velocityMultiplier = std::max(0.0f, m); }
    float MinimumCollisionDepth() const { return collisionMinimumDepth; }
    void SetMinimumCollisionDepth(float d) { collisionMinimumDepth = d; }
    float MaximumCollisionDepth() const { return collisionMaximumDepth; }
    void SetMaximumCollisionDepth(float d) { collisionMaximumDepth = d; }

    // Disturbs the surface at a world x: a disturbance between the minimum and maximum by
    // `disturbanceFactor` (0..1), optionally with the splash sound, the contact splash effect
    // and a share of it on both neighbours. Positions outside the simulated stretch do nothing.
    void CreateSplash(float xPosition, float disturbanceFactor, bool playSound, bool playParticleEffect,
                      bool smooth, float smoothingFactor);
    // The surface vertex under a world x, or -1 when the x lies outside the simulated stretch.
    int SurfaceVertexAt(float xPosition) const;

    // ---- state, read by the game and tests ----
    int SurfaceVerticesCount() const { return surfaceVerticesCount_; }
    const ColumnLayout& Layout() const { return layout_; }
    // Column k is vertices[2k] (top, on the surface) and vertices[2k + 1] (bottom).
    const std::vector<eng::Vec3>& Vertices() const { return strip_.Vertices(); }
    const std::vector<eng::Vec2>& Uvs() const { return strip_.Uvs(); }
    const std::vector<uint32_t>& Triangles() const { return strip_.Triangles(); }
    const std::vector<float>& Velocities() const { return surface_.Velocities(); }
    // The springs themselves (heights and speeds per column).
    const SpringSurface& Surface() const { return surface_; }
    float WaterPositionOfRest() const { return waterPositionOfRest_; }
    float StiffnessSquareRoot() const { return stiffnessSquareRoot_; }
    // The surface is moving (the spring step runs).
    bool IsSimulating() const { return updateWaterSimulation_; }
    // Wakes the surface with a velocity change of `deltaVelocity` on surface vertex `index`
    // (ignored outside the simulated range).
    void AddSurfaceVelocity(int index, float deltaVelocity);
    const std::vector<int>& ConstantRipplesSourcesIndices() const { return constantRipplesSourcesIndices_; }
    // Times the mesh was given new data (builds, spring steps, re-layouts).
    uint64_t MeshUploadCount() const { return meshUploads_; }
    uint64_t RebuildCount() const { return rebuilds_; }
    const std::shared_ptr<eng::Mesh>& WaterMesh() const { return mesh_; }
    // Splash copies in use in a pool (contact pool when `onCollision`).
    int ActiveSplashCount(bool onCollision) const { return pools_.ActiveCount(onCollision); }
    eng::Node* SplashPoolRoot() const { return pools_.Root(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter2D(eng::Collider2D& other) override;

private:
    void RecomputeMesh();
    bool HasMesh() const;
    void UploadVertices();
    void UpdateComponents();
    void AnimateWaterSize();
    void UpdateConstantRipplesSourceIndices();
    void UpdateConstantRipples();
    void InitSplashParticleEffect();
    void PlaySplashSound(float disturbance);
    // Local position of surface vertex k, where the springs hold it now.
    eng::Vec2 SurfacePoint(int k) const { return {strip_.Vertices()[2 * size_t(k)].x, surface_.Height(k)}; }
    bool WaterIsVisible() const;
    void SetUpMaterial();
    // Just before `viewer` draws the liquid: renders and hands over the refraction and reflection.
    void RenderReflectionAndRefraction(eng::Camera& viewer);
    void ReleaseWaterRendering();
    float DeltaTime() const;
    float FixedDeltaTime() const;

    // Parts of the node found when the liquid wakes; each may be missing or go away.
    eng::Ref<eng::MeshRenderer> renderer_;
    eng::Ref<eng::BoxCollider2D> box_;
    eng::Ref<eng::EdgeCollider2D> edge_;
    eng::Ref<eng::BuoyancyEffector2D> buoyancy_;
    eng::Ref<eng::AudioSource> audio_;
    std::shared_ptr<eng::Mesh> mesh_;
    std::shared_ptr<eng::Material> waterMaterial_;
    bool renderReflection_ = false;
    eng::Ref<eng::Camera> waterCamera_;
    WaterRenderTextures waterTextures_;
    WaterRenderSetup lastSetup_;
    eng::MaterialPropertyBlock materialPropertyBlock_;

    float stiffnessSquareRoot_ = 7.745967f;
    eng::Vec2 lastWaterSize_{1, 1};
    float lastFirstCustomBoundary_ = 0.5f;
    float lastSecondCustomBoundary_ = -0.5f;
    ColumnLayout layout_;
    int surfaceVerticesCount_ = 0;
    SurfaceMesh strip_;
    SpringSurface surface_;
    float waterPositionOfRest_ = 0.5f;
    bool updateWaterSimulation_ = false;
    std::vector<eng::Vec2> edgePoints_ = std::vector<eng::Vec2>(4);
    uint64_t meshUploads_ = 0;
    uint64_t rebuilds_ = 0;

    std::vector<int> constantRipplesSourcesIndices_;
    std::vector<int> constantRipplesSourcesRandomIndices_;
    float constantRipplesDeltaTime_ = 0;
    float constantRipplesCurrentInterval_ = 0;

    SplashPools pools_;
    bool awake_ = false;
};

}  // namespace RippleSurfaceKit
