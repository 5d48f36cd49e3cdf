#include "game/scenes/LiquidSandbox.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/drink/GlassRect.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/drink/WaterPouringDetector.h"
#include "game/liquid/RippleSurface.h"

namespace LiquidSandbox {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using eng::Vec3;
using RippleSurfaceKit::RippleSurface;

// The glass's numbers, as the play screen uses them: a liquid body of 3.2 x 3.2 whose top edge
// stands (level - 0.01) x 1.6 above the glass's lowest corner; a full glass is at 0.82.
constexpr float kLiquidSize = 3.2f;
constexpr float kFullLevel = 0.82f;
constexpr float kEmptyLevel = 0.021f;
// The highball picture: 512 x 640 pixels, its cavity 474 pixels high drawn 1.6 units high.
constexpr float kGlassPixelsPerUnit = 474.0f / 1.6f;
constexpr Vec2 kGlassPixels{512, 640};
constexpr Color kLiquidColour = Color::Hex(0x6fdcff);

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
    c.a *= _WaterTextureOpacity * inside * texture(_GlassMask, m).a;
    fragColor = c;
}
)";

std::shared_ptr<eng::Texture> Picture(const char* path) {
    auto tex = eng::LoadTexture(path);
    return tex ? tex.Value() : nullptr;
}

std::shared_ptr<eng::Sprite> Art(const char* path, float pixelsPerUnit) {
    auto tex = Picture(path);
    if (!tex) return nullptr;
    return eng::Sprite::Create(tex, {0, 0, float(tex->Width()), float(tex->Height())}, {0.5f, 0.5f},
                               pixelsPerUnit, {}, path);
}

eng::SpriteRenderer* Sprite(Node* n, std::shared_ptr<eng::Sprite> sprite, int order,
                            Color tint = Color::White()) {
    auto* r = n->AddComponent<eng::SpriteRenderer>(std::move(sprite));
    r->SetSortingOrder(order);
    r->SetColor(tint);
    return r;
}

// Stands in for the play screen's liquid fill: keeps the glass full (draining while it pours,
// filling again once empty), places the liquid at the glass's lowest corner, sets the ripple
// strength from the level and lights the lamp while the detector reports pouring.
class SandboxFill : public eng::Component {
public:
    eng::Ref<RippleSurface> liquid;
    eng::Ref<GlassRect> glass;
    eng::Ref<RotateByAccelerometer> rotor;
    eng::Ref<WaterPouringDetector> detector;
    eng::Ref<Node> picture;  // the glass picture, whose mask clips the liquid
    eng::Ref<eng::SpriteRenderer> lamp;
    float level = kFullLevel;

    int ExecutionOrder() const override { return 10; }  // after the glass has eased to its tilt

protected:
    void Start() override {
        if (RotateByAccelerometer* r = rotor.Get()) r->AllowRotation(true, this);
        Place();
        if (RippleSurface* l = liquid.Get()) {
            float x = glass ? glass->Rt()->GetWorldCorners()[0].x + 0.45f : 0.0f;
            l->SetConstantRipplesSourcePositions(std::make_shared<std::vector<float>>(
                std::vector<float>{x - 0.3f, x - 0.1f, x + 0.15f, x + 0.32f}));
        }
    }

    void LateUpdate() override {
        RippleSurface* l = liquid.Get();
        if (!l || !glass || !rotor || !detector) return;
        float dt = eng::Engine::Current()->GetClock().DeltaTime();
        bool pouring = detector->IsPouring();
        if (filling_) {
            level = eng::MoveTowards(level, kFullLevel, 0.4f * dt);
            filling_ = level < kFullLevel;
        } else if (level > kEmptyLevel) {
            if (pouring) level -= (rotor->IsOver90() ? 0.2f : 0.1f) * dt;
        } else if ((emptyFor_ += dt) > 1.5f) {
            emptyFor_ = 0;
            filling_ = true;
            level = 0.001f;
        }
        l->SetConstantRipplesDisturbance(std::max(0.0f, (level - 0.02f) * 0.02f));
        Place();
        if (pouring != wasPouring_) {
            eng::Log::Info("SANDBOX: {}", pouring ? "pouring" : "not pouring");
            wasPouring_ = pouring;
        }
        if (eng::SpriteRenderer* s = lamp.Get())
            s->SetColor(pouring ? Color::Hex(0x7dff8a) : Color::Hex(0xff6a4d, 0.45f));
    }

private:
    void Place() {
        RippleSurface* l = liquid.Get();
        if (!l || !glass || !rotor) return;
        float s = rotor->Sin(), r = glass->CanvasRatio();
        Vec3 lowest = glass->LowestPoint();
        float y =
            lowest.y - kLiquidSize / 2 + (1 - 0.5f * s * s * (1 - r)) * (level - 0.01f) * kLiquidSize / 2;
        l->node().SetPosition({lowest.x, y, l->node().Position().z});
        // World to the mask's 0..1 picture space.
        if (Node* p = picture.Get()) {
            eng::Affine2 m = p->WorldToLocal();
            float sx = kGlassPixelsPerUnit / kGlassPixels.x, sy = kGlassPixelsPerUnit / kGlassPixels.y;
            auto* renderer = l->GetComponent<eng::MeshRenderer>();
            if (!renderer) return;
            renderer->GetPropertyBlock(block_);
            block_.SetVector("_MaskU", {m.a * sx, m.c * sx, m.tx * sx + 0.5f, 0});
            block_.SetVector("_MaskV", {m.b * sy, m.d * sy, m.ty * sy + 0.5f, 0});
            renderer->SetPropertyBlock(block_);
        }
    }

    eng::MaterialPropertyBlock block_;
    bool filling_ = false;
    bool wasPouring_ = false;
    float emptyFor_ = 0;
};

// Drops an ice cube above the glass for every click (at the click's x, within the glass's
// mouth) and clears the ones that fell off the screen.
class SandboxDropper : public eng::Component {
public:
    std::shared_ptr<eng::Sprite> ice;
    float mouthHalfWidth = 0.28f;
    float spawnY = 2.0f;
    size_t maxItems = 12;

protected:
    void Update() override {
        for (const eng::PointerEvent& e : eng::Input::Get().PointerEventsThisFrame())
            if (e.phase == eng::PointerEvent::Phase::Down) Drop(ToWorld(e.position).x);
        while (!items_.empty() &&
               (!items_.front() || items_.front()->Position().y < -3.5f || items_.size() > maxItems)) {
            if (Node* n = items_.front().Get()) eng::Engine::Current()->Destroy(n);
            items_.pop_front();
        }
    }

private:
    static Vec2 ToWorld(Vec2 drawablePixel) {
        eng::Camera* cam = eng::Camera::Main();
        eng::Renderer* r = eng::Renderer::Current();
        if (!cam || !r) return {};
        eng::Rect area = r->GameArea();
        Vec2 screen{drawablePixel.x - area.x, float(r->DrawableHeight()) - drawablePixel.y - area.y};
        return cam->ScreenToWorldPoint(screen);
    }

    void Drop(float x) {
        auto& random = eng::Random::Looks();
        Node* n = eng::Engine::Current()->CreateNode("Ice " + std::to_string(++dropped_));
        n->SetLocalPosition({std::clamp(x, -mouthHalfWidth, mouthHalfWidth), spawnY, 0});
        n->SetLocalRotation(random.Range(0, 90));
        if (ice) Sprite(n, ice, 2);
        auto* rb = n->AddComponent<eng::Rigidbody2D>();
        rb->SetAngularVelocity(random.Range(-120, 120));
        // The cube's outline, a rounded square of 0.32 units.
        std::vector<Vec2> outline;
        const float pts[8][2] = {{0.10f, 0.22f}, {0.22f, 0.10f}, {0.78f, 0.10f}, {0.90f, 0.22f},
                                 {0.90f, 0.78f}, {0.78f, 0.90f}, {0.22f, 0.90f}, {0.10f, 0.78f}};
        for (auto& p : pts) outline.push_back({(p[0] - 0.5f) * 0.32f, (p[1] - 0.5f) * 0.32f});
        auto* shape = n->AddComponent<eng::PolygonCollider2D>(outline);
        shape->SetDensity(0.8f);
        shape->SetFriction(0.3f);
        shape->SetBounciness(0.1f);
        items_.emplace_back(n);
    }

    std::deque<eng::Ref<Node>> items_;
    int dropped_ = 0;
};

// The splash: a burst of drops thrown up and falling back.
RippleSurfaceKit::ParticleEffectTemplate SplashTemplate(std::shared_ptr<eng::Sprite> drop) {
    return [drop](Node& parent) {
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
        s.colorStart = Color::Lerp(kLiquidColour, Color::White(), 0.55f);
        s.colorEnd = Color(kLiquidColour.r, kLiquidColour.g, kLiquidColour.b, 0);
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

eng::SceneDef Definition() {
    return eng::SceneDef{"LiquidSandbox", Build, {}};
}

void Build(eng::Scene& scene) {
    Node* camNode = scene.CreateNode("Main Camera");
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->orthographicSize = 2.4f;
    cam->backgroundColor = Color::Hex(0x2a1a12);

    // SizeByCanvas measures the screen's shape on the canvas.
    Node* canvas = scene.CreateNode("Canvas");
    canvas->SetLayer(5);
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::CanvasScaler>();

    // The bar, its counter top at y = -1.2 where the glass stands.
    Node* background = scene.CreateNode("Background");
    Sprite(background, Art("Art/Bar/background.png", 400), -20);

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
    Sprite(picture, Art("Art/Glasses/highball.png", kGlassPixelsPerUnit), 5, Color(1, 1, 1, 0.9f));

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

    Node* mouth = glassNode->CreateChild("Pouring Detector");
    auto* mouthRect = mouth->AddComponent<eng::RectTransform>();
    mouthRect->SetSizeDelta({1, 1.6f});
    mouthRect->SetAnchoredPosition({0, 1.62f});
    mouth->AddComponent<eng::BoxCollider2D>()->SetIsTrigger(true);
    auto* detector = mouth->AddComponent<WaterPouringDetector>();

    // The liquid: a 3.2 x 3.2 body moved by the fill every frame.
    Node* liquidNode = scene.CreateNode("Liquid");
    auto* mr = liquidNode->AddComponent<eng::MeshRenderer>();
    auto shader = eng::Shader::Create("Sandbox/Masked Liquid", kMaskedVertex, kMaskedFragment);
    auto material = std::make_shared<eng::Material>(shader, "Liquid Material");
    auto waterTexture = Picture("Art/Cocktails/blue_lagoon_liquid.png");
    auto mask = Picture("Art/Glasses/highball_mask.png");
    material->SetTexture("_WaterTexture", waterTexture ? waterTexture : eng::Texture::White());
    material->SetTexture("_GlassMask", mask ? mask : eng::Texture::White());
    material->SetMainColor(waterTexture ? Color::White() : kLiquidColour);
    material->SetFloat("_SurfaceLevel", 0.998f);
    material->SetFloat("_WaterTextureOpacity", 0.92f);
    mr->SetSharedMaterial(material);
    liquidNode->AddComponent<eng::Rigidbody2D>(eng::RigidbodyType2D::Kinematic);
    liquidNode->AddComponent<eng::BoxCollider2D>();
    liquidNode->AddComponent<eng::EdgeCollider2D>();
    auto* buoyancy = liquidNode->AddComponent<eng::BuoyancyEffector2D>();
    buoyancy->SetDensity(1.6f);
    buoyancy->SetLinearDrag(2.5f);
    buoyancy->SetAngularDrag(2);
    auto* audio = liquidNode->AddComponent<eng::AudioSource>();
    audio->SetVolume(0.8f);
    auto* liquid = liquidNode->AddComponent<RippleSurface>();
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
    liquid->splashAudioClip = eng::AudioClip::Load("Sounds/splash_1.wav");
    liquid->onCollisionSplashParticleEffect = SplashTemplate(Art("Art/Particles/splash_drop.png", 400));
    liquid->activateOnCollisionSplashParticleEffect = true;
    liquid->onCollisionSplashParticleEffectPoolSize = 6;
    liquid->onCollisionSplashParticleEffectSpawnOffset = {0, 0.02f, -0.2f};
    detector->waterCollider = liquidNode->GetComponent<eng::BoxCollider2D>();

    Node* lampNode = scene.CreateNode("Pouring Lamp");
    lampNode->SetLocalPosition({1.12f, 2.2f, 0});
    lampNode->SetLocalScale({0.8f, 0.8f});
    auto* lamp = Sprite(lampNode, Art("Art/Particles/glow.png", 200), 10, Color::Hex(0xff6a4d, 0.45f));

    Node* driver = scene.CreateNode("Sandbox");
    auto* fill = driver->AddComponent<SandboxFill>();
    fill->liquid = liquid;
    fill->glass = glassRect;
    fill->rotor = rotor;
    fill->detector = detector;
    fill->picture = picture;
    fill->lamp = lamp;
    driver->AddComponent<SandboxDropper>()->ice = Art("Art/Ingredients/ice_normal_floater.png", 400);
}

}  // namespace LiquidSandbox
