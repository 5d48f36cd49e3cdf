#include "game/scenes/GlassRig.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsController.h"
#include "game/drink/GlassRect.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/drink/WaterPouringDetector.h"
#include "game/liquid/RippleSurface.h"
#include "game/liquid/WaterShader.h"

namespace GlassRig {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;

// The highball picture: 512 x 640 pixels, its cavity 474 pixels high drawn 1.6 units high.
constexpr Vec2 kGlassPixels{512, 640};

// The liquid drawn only where the glass's mask (its cavity) is, so the 3.2-wide body shows as
// the liquid in the glass whichever corner it hangs from.
const char* kMaskedVertex = R"(
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;
uniform mat4 eng_MatrixVP;
uniform mat4 eng_MatrixM;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_world;
void main() {
    vec4 world = eng_MatrixM * vec4(a_position, 1.0);
    v_uv = a_uv;
    v_color = a_color;
    v_world = world.xy;
    Water2DVertex(a_position);
    gl_Position = eng_MatrixVP * world;
}
)";

const char* kMaskedFragment = R"(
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
void main() {
    vec2 m = vec2(dot(_MaskU.xy, v_world) + _MaskU.z, dot(_MaskV.xy, v_world) + _MaskV.z);
    float inside = step(0.0, m.x) * step(m.x, 1.0) * step(0.0, m.y) * step(m.y, 1.0);
    vec4 c = texture(_WaterTexture, vec2(v_uv.x, 0.35 + 0.65 * v_uv.y)) * v_color * _Color;
    float band = smoothstep(_SurfaceLevel - 0.012, _SurfaceLevel, v_uv.y);
    c.rgb = mix(c.rgb, vec3(1.0), 0.45 * band);
    c = Water2DBlend(c, v_uv);
    c.a *= _WaterTextureOpacity * inside * texture(_GlassMask, m).a;
    fragColor = c;
}
)";

// Keeps the cavity mask on the turned glass picture: maps world positions into the picture's
// 0..1 space for the liquid's shader, every frame just before drawing.
class CavityMask : public eng::Component {
public:
    eng::Ref<Node> picture;

protected:
    void OnBeforeRender() override {
        Node* p = picture.Get();
        if (!renderer_) renderer_ = GetComponent<eng::MeshRenderer>();
        eng::MeshRenderer* renderer = renderer_.Get();
        if (!p || !renderer) return;
        static const eng::PropertyId kMaskU = eng::PropertyToId("_MaskU");
        static const eng::PropertyId kMaskV = eng::PropertyToId("_MaskV");
        eng::Affine2 m = p->WorldToLocal();
        float sx = kGlassPixelsPerUnit / kGlassPixels.x, sy = kGlassPixelsPerUnit / kGlassPixels.y;
        renderer->GetPropertyBlock(block_);
        block_.SetVector(kMaskU, {m.a * sx, m.c * sx, m.tx * sx + 0.5f, 0});
        block_.SetVector(kMaskV, {m.b * sy, m.d * sy, m.ty * sy + 0.5f, 0});
        renderer->SetPropertyBlock(block_);
    }

private:
    eng::MaterialPropertyBlock block_;
    eng::Ref<eng::MeshRenderer> renderer_;  // on this node, found once: drawn every frame
};

// The splash: a burst of drops thrown up and falling back.
RippleSurfaceKit::ParticleEffectTemplate SplashTemplate(const std::shared_ptr<eng::Sprite>& drop,
                                                        Color colour) {
    return [drop, colour](Node& parent) {
        Node* n = parent.CreateChild("Splash");
        eng::ParticleSystem::Settings s;
        s.duration = 0.2f;
        s.loop = false;
        s.playOnAwake = false;
        s.rate = 0;
        s.bursts = {{0, 14}};
        s.maxParticles = 32;
        s.lifetimeMin = 0.35f;
        s.lifetimeMax = 0.6f;
        s.speedMin = 1.0f;
        s.speedMax = 2.2f;
        s.directionDeg = 90;
        s.spreadDeg = 100;
        s.sizeStartMin = 0.05f;
        s.sizeStartMax = 0.085f;
        s.sizeEnd = 0.02f;
        s.colorStart = Color::Lerp(colour, Color::White(), 0.55f);
        s.colorEnd = Color(colour.r, colour.g, colour.b, 0);
        s.gravity = {0, -9.81f};
        s.shape = eng::ParticleSystem::Shape::Edge;
        s.shapeSize = {0.25f, 0};
        auto* ps = n->AddComponent<eng::ParticleSystem>(s);
        ps->sprite = drop;
        ps->SetSortingOrder(4);
        return ps;
    };
}

}  // namespace

std::shared_ptr<eng::Texture> Picture(const std::string& path) {
    auto tex = eng::LoadTexture(path);
    if (!tex) {
        eng::Log::Error("RES: {}", tex.ErrorMessage());
        return nullptr;
    }
    return tex.Value();
}

std::shared_ptr<eng::Sprite> Art(const std::string& path, float pixelsPerUnit) {
    auto tex = Picture(path);
    if (!tex) return nullptr;
    return eng::Sprite::Create(tex, {0, 0, float(tex->Width()), float(tex->Height())}, {0.5f, 0.5f},
                               pixelsPerUnit, {}, path);
}

eng::SpriteRenderer* AddSprite(Node* n, std::shared_ptr<eng::Sprite> sprite, int order, Color tint) {
    auto* r = n->AddComponent<eng::SpriteRenderer>(std::move(sprite));
    r->SetSortingOrder(order);
    r->SetColor(tint);
    return r;
}

eng::RectTransform* UiRect(Node* n, Vec2 anchor, Vec2 size, Vec2 pos) {
    auto* rt = n->AddComponent<eng::RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

Node* BuildBar(eng::Scene& scene) {
    Node* camNode = scene.CreateNode("Main Camera");
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->orthographicSize = 2.4f;
    cam->backgroundColor = Color::Hex(0x2a1a12);
    Node* canvas = scene.CreateNode("Canvas");
    canvas->SetLayer(5);
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::CanvasScaler>();
    // The bar, its counter top at y = -1.2 where the glass stands.
    Node* background = scene.CreateNode("Background");
    background->SetLayer(kBackdropLayer);
    AddSprite(background, Art("Art/Bar/background.png", 400), -20);
    return canvas;
}

Rig Build(eng::Scene& scene, const Options& options) {
    Rig rig;
    // The glass turns with the tilt about its cavity's centre, carrying its picture, its
    // rectangle with the walls and floor, and the pouring detector above its mouth.
    Node* guide = scene.CreateNode("Glass Guide");
    Node* glassNode = scene.CreateNode("Glass");
    glassNode->SetLocalPosition({0, -0.12f, 0});
    auto* rotor = glassNode->AddComponent<RotateByAccelerometer>();
    rotor->targetFollow = guide;
    rotor->speed = 5;
    glassNode->AddComponent<eng::Rigidbody2D>(eng::RigidbodyType2D::Kinematic);

    Node* picture = glassNode->CreateChild("Glass Picture");
    picture->SetLocalPosition({0, 0, -0.1f});
    AddSprite(picture, Art(options.glassPicture, kGlassPixelsPerUnit), 5, Color(1, 1, 1, 0.9f));

    Node* rectNode = glassNode->CreateChild("Glass Rect");
    rectNode->AddComponent<eng::RectTransform>()->SetSizeDelta({0.9f, 1.6f});
    Node* floor = rectNode->CreateChild("Floor");
    auto* floorRect = floor->AddComponent<eng::RectTransform>();
    floorRect->SetSizeDelta({0.9f, 0.1f});
    floorRect->SetAnchoredPosition({0, -0.85f});
    auto* floorBox = floor->AddComponent<eng::BoxCollider2D>(Vec2{0.96f, 0.1f});
    for (float side : {-1.0f, 1.0f}) {
        Node* wall = rectNode->CreateChild(side < 0 ? "Left Wall" : "Right Wall");
        wall->SetLocalPosition({side * 0.505f, 0.05f, 0});
        wall->AddComponent<eng::BoxCollider2D>(Vec2{0.07f, 1.8f})->SetFriction(0.2f);
    }
    auto* glassRect = rectNode->AddComponent<GlassRect>();
    glassRect->floorCollider = floorBox;
    // The floor stands above the advertising banner: its height now and each change after.
    if (AdsController* ads = AdsController::Instance())
        glassRect->ListenToBannerHeight(ads->OnSetAdBannerHeight, ads->AdBannerHeight());

    Node* mouth = glassNode->CreateChild("Pouring Detector");
    auto* mouthRect = mouth->AddComponent<eng::RectTransform>();
    mouthRect->SetSizeDelta({1, 1.6f});
    mouthRect->SetAnchoredPosition({0, 1.62f});
    mouth->AddComponent<eng::BoxCollider2D>()->SetIsTrigger(true);
    auto* detector = mouth->AddComponent<WaterPouringDetector>();

    // The liquid: a 3.2 x 3.2 body moved by the fill every frame.
    Node* liquidNode = scene.CreateNode("Liquid");
    auto* mr = liquidNode->AddComponent<eng::MeshRenderer>();
    // The refraction and reflection pieces go in front of the liquid's own stages.
    static const auto shader = eng::Shader::Create(
        "Game/Masked Liquid", std::string(RippleSurfaceKit::kWater2DVertexChunk) + kMaskedVertex,
        std::string(RippleSurfaceKit::kWater2DFragmentChunk) + kMaskedFragment);
    auto material = std::make_shared<eng::Material>(shader, "Liquid Material");
    auto waterTexture = Picture(options.liquidTexture);
    auto mask = Picture(options.glassMask);
    material->SetTexture("_WaterTexture", waterTexture ? waterTexture : eng::Texture::White());
    material->SetTexture("_GlassMask", mask ? mask : eng::Texture::White());
    material->SetMainColor(options.liquidTint);
    material->SetFloat("_SurfaceLevel", 0.998f);
    material->SetFloat("_WaterTextureOpacity", 0.92f);
    mr->SetSharedMaterial(material);
    liquidNode->AddComponent<CavityMask>()->picture = picture;
    liquidNode->AddComponent<eng::Rigidbody2D>(eng::RigidbodyType2D::Kinematic);
    liquidNode->AddComponent<eng::BoxCollider2D>();
    liquidNode->AddComponent<eng::EdgeCollider2D>();
    auto* buoyancy = liquidNode->AddComponent<eng::BuoyancyEffector2D>();
    buoyancy->SetDensity(1.6f);
    buoyancy->SetLinearDrag(2.5f);
    buoyancy->SetAngularDrag(2);
    liquidNode->AddComponent<eng::AudioSource>()->SetVolume(0.8f);
    auto* liquid = liquidNode->AddComponent<RippleSurfaceKit::RippleSurface>();
    liquid->waterSize = {kLiquidSize, kLiquidSize};
    liquid->subdivisionsCountPerUnit = 24;  // about 80 columns, 22 of them in the glass
    liquid->spread = 6;
    liquid->stiffness = 40;
    liquid->damping = 0.04f;
    liquid->sortingOrder = 1;
    liquid->minimumDisturbance = 0.015f;
    liquid->maximumDisturbance = 0.1f;
    liquid->velocityMultiplier = 0.025f;
    liquid->activateConstantRipples = true;
    liquid->constantRipplesRandomizeInterval = true;
    liquid->constantRipplesMinimumInterval = 0.5f;
    liquid->constantRipplesMaximumInterval = 1.1f;
    liquid->constantRipplesSmoothDisturbance = true;
    liquid->splashAudioClip = eng::AudioClip::Load(options.splashSound);
    liquid->onCollisionSplashParticleEffect =
        SplashTemplate(Art("Art/Particles/splash_drop.png", 400), options.splashColour);
    liquid->activateOnCollisionSplashParticleEffect = true;
    liquid->onCollisionSplashParticleEffectPoolSize = 6;
    liquid->onCollisionSplashParticleEffectSpawnOffset = {0, 0.02f, -0.2f};
    detector->waterCollider = liquidNode->GetComponent<eng::BoxCollider2D>();

    rig.glassNode = glassNode;
    rig.picture = picture;
    rig.rotor = rotor;
    rig.glassRect = glassRect;
    rig.detector = detector;
    rig.liquid = liquid;
    rig.liquidRenderer = mr;
    return rig;
}

}  // namespace GlassRig
