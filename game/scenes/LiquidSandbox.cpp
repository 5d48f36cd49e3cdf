/*
 * Builds a playable scene around one glass rig and drives it from two components on a single node.
 * Build hands the rig's liquid, glass, rotor and detector to the fill component, which in its late
 * update reads the detector, moves the level, then sets ripples, liquid position and lamp colour
 * from the result. The dropper shares no state with it and turns pointer presses into ice bodies
 * above the glass.
 */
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
#include "game/scenes/GlassRig.h"

namespace LiquidSandbox {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using eng::Vec3;
using RippleSurfaceKit::RippleSurface;

constexpr float kLiquidSize = GlassRig::kLiquidSize;
constexpr float kFullLevel = GlassRig::kFullLevel;
constexpr float kEmptyLevel = GlassRig::kEmptyLevel;
constexpr Color kLiquidColour = Color::Hex(0x6fdcff);
using GlassRig::Art;

eng::SpriteRenderer* Sprite(Node* n, std::shared_ptr<eng::Sprite> sprite, int order,
                            Color tint = Color::White()) {
    return GlassRig::AddSprite(n, std::move(sprite), order, tint);
}

// Stands in for the play screen's liquid fill: keeps the glass full (draining while it pours,
// filling again once empty), places the liquid as the play screen does, sets the ripple
// strength from the level and lights the lamp while the detector reports pouring.
class SandboxFill : public eng::Component {
public:
    eng::Ref<RippleSurface> liquid;
    eng::Ref<GlassRect> glass;
    eng::Ref<RotateByAccelerometer> rotor;
    eng::Ref<WaterPouringDetector> detector;
    eng::Ref<eng::SpriteRenderer> lamp;
    float level = kFullLevel;

    int ExecutionOrder() const override { return 10; }  // after the glass has eased to its tilt

protected:
    void Start() override {
        if (RotateByAccelerometer* r = rotor.Get()) r->AllowRotation(true, this);
        Place();
        if (RippleSurface* l = liquid.Get()) {
            // The four sources lie around a point 0.45 along x from the glass's first world
            // corner: with that corner at -0.45 they come to -0.3, -0.1, 0.15 and 0.32. They are
            // worked out once here and do not follow the glass later.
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
        // Refilling comes first, so pouring takes nothing away until the glass is full. The flag
        // is needed because a refill starts at 0.001: without it, a level that low could count as
        // empty again.
        if (filling_) {
            level = eng::MoveTowards(level, kFullLevel, 0.4f * dt);
            filling_ = level < kFullLevel;
        } else if (level > kEmptyLevel) {
            // While IsOver90 holds, the glass drains twice as fast: half a second takes 0.1 off
            // the level instead of 0.05. The last step may land just under kEmptyLevel, which the
            // next frame takes as empty.
            if (pouring) level -= (rotor->IsOver90() ? 0.2f : 0.1f) * dt;
        } else if ((emptyFor_ += dt) > 1.5f) {
            // Clearing the time gives the next emptying its own full pause of 1.5 seconds.
            emptyFor_ = 0;
            filling_ = true;
            level = 0.001f;
        }
        // Ripples fade with the level: 0.52 gives 0.01, and 0.02 or less gives zero instead of a
        // negative strength.
        l->SetConstantRipplesDisturbance(std::max(0.0f, (level - 0.02f) * 0.02f));
        // Runs even when the level stands still, since the tilt also moves the liquid.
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
        Vec2 p = glass->LiquidPosition(level, rotor->Sin(), kLiquidSize);
        l->node().SetPosition({p.x, p.y, l->node().Position().z});
    }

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
        // Cubes leave oldest first, and only the front one is tested, so one further back waits
        // until it reaches the front. With maxItems at 12, a thirteenth cube pushes the first one
        // out. An entry whose node is already gone is just popped.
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
        // Pointer pixels count down from the top, so y is flipped before the game area's offset
        // comes off: at a height of 2000 with area.y at 100, pixel 300 becomes 1600.
        Vec2 screen{drawablePixel.x - area.x, float(r->DrawableHeight()) - drawablePixel.y - area.y};
        return cam->ScreenToWorldPoint(screen);
    }

    void Drop(float x) {
        auto& random = eng::Random::Looks();
        Node* n = eng::Engine::Current()->CreateNode("Ice " + std::to_string(++dropped_));
        // A click at x = 1 drops at 0.28, the edge of the mouth.
        n->SetLocalPosition({std::clamp(x, -mouthHalfWidth, mouthHalfWidth), spawnY, 0});
        n->SetLocalRotation(random.Range(0, 90));
        if (ice) Sprite(n, ice, 2);
        auto* rb = n->AddComponent<eng::Rigidbody2D>();
        rb->SetAngularVelocity(random.Range(-120, 120));
        // The cube's outline, a rounded square of 0.32 units.
        std::vector<Vec2> outline;
        const float pts[8][2] = {{0.10f, 0.22f}, {0.22f, 0.10f}, {0.78f, 0.10f}, {0.90f, 0.22f},
                                 {0.90f, 0.78f}, {0.78f, 0.90f}, {0.22f, 0.90f}, {0.10f, 0.78f}};
        // Moves the unit square's centre to the origin and scales it: {0.10, 0.22} becomes
        // {-0.128, -0.0896}.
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

}  // namespace

eng::SceneDef Definition() {
    return eng::SceneDef{"LiquidSandbox", Build, {}};
}

void Build(eng::Scene& scene) {
    GlassRig::BuildBar(scene);

    GlassRig::Options options;
    options.liquidTexture = "Art/Cocktails/blue_lagoon_liquid.png";
    options.splashColour = kLiquidColour;
    options.reflection = true;  // the one scene that shows the liquid's mirror image
    GlassRig::Rig rig = GlassRig::Build(scene, options);

    Node* lampNode = scene.CreateNode("Pouring Lamp");
    lampNode->SetLocalPosition({1.12f, 2.2f, 0});
    lampNode->SetLocalScale({0.8f, 0.8f});
    // The same colour LateUpdate sets while nothing pours; change both together.
    auto* lamp = Sprite(lampNode, Art("Art/Particles/glow.png", 200), 10, Color::Hex(0xff6a4d, 0.45f));

    Node* driver = scene.CreateNode("Sandbox");
    auto* fill = driver->AddComponent<SandboxFill>();
    fill->liquid = rig.liquid;
    fill->glass = rig.glassRect;
    fill->rotor = rig.rotor;
    fill->detector = rig.detector;
    fill->lamp = lamp;
    driver->AddComponent<SandboxDropper>()->ice = Art("Art/Ingredients/ice_normal_floater.png", 400);
}

}  // namespace LiquidSandbox
