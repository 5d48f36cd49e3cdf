#include "game/scenes/GlassRig.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsController.h"
#include "game/content/GlassData.h"
#include "game/drink/FloaterSetup.h"
#include "game/drink/GlassRect.h"
#include "game/drink/LiquidMotion.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/drink/WaterPouringDetector.h"
#include "game/liquid/RippleSurface.h"
#include "game/liquid/WaterShader.h"

namespace GlassRig {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;

// The liquid drawn only where the glass's mask (its cavity) is (Shaders/MaskedLiquid.*), with the
// refraction and reflection pieces in front of its stages. Null, logged, when the asset tree lacks
// it: the rig then draws no liquid rather than one that spills over the glass.
std::shared_ptr<eng::Shader> MaskedLiquidShader() {
    eng::Result<std::string> vertex = eng::Resources::LoadText("Shaders/MaskedLiquid.vert");
    eng::Result<std::string> fragment = eng::Resources::LoadText("Shaders/MaskedLiquid.frag");
    if (!vertex || !fragment) {
        eng::Log::Error("GLASS: the masked liquid's shader could not be read; the liquid is not drawn");
        return nullptr;
    }
    return eng::Shader::Create(
        "Game/Masked Liquid", std::string(RippleSurfaceKit::kWater2DVertexChunk) + std::move(vertex).Value(),
        std::string(RippleSurfaceKit::kWater2DFragmentChunk) + std::move(fragment).Value());
}

// Keeps the cavity mask on the turned glass picture: maps world positions into the picture's
// 0..1 space for the liquid's shader, every frame just before drawing.
class CavityMask : public eng::Component {
public:
    eng::Ref<Node> picture;
    // The drink's back layer: drawn with the same overrides, kept in step here.
    eng::Ref<eng::MeshRenderer> back;
    // The front layer's clearness; none while the liquid refracts the camera's picture, whose
    // bent view would be thinned by the straight one behind.
    eng::Ref<RippleSurfaceKit::RippleSurface> liquid;
    float seeThrough = 0;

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
        static const eng::PropertyId kSeeThrough = eng::PropertyToId("_SeeThrough");
        RippleSurfaceKit::RippleSurface* body = liquid.Get();
        block_.SetFloat(kSeeThrough, body && body->renderRefraction ? 0.0f : seeThrough);
        renderer->SetPropertyBlock(block_);
        // The mask spans the glass's picture and the shader throws away every pixel outside it,
        // but a software driver runs the whole shader for a discarded pixel too: the body is cut
        // to the picture's box before it is drawn, which leaves under half of its pixels.
        std::optional<eng::Rect> box;
        if (auto* glass = p->GetComponent<eng::SpriteRenderer>()) box = glass->WorldBounds();
        renderer->SetClipRect(box);
        if (eng::MeshRenderer* b = back.Get()) {
            block_.SetFloat(kSeeThrough, 0);  // the back layer is never clear
            b->SetPropertyBlock(block_);
            b->SetClipRect(box);
        }
    }

private:
    eng::MaterialPropertyBlock block_;
    eng::Ref<eng::MeshRenderer> renderer_;  // on this node, found once: drawn every frame
};

// The drink's back layer draws the columns of the liquid's strip that lie under the glass,
// copied from the liquid's mesh whenever it changes: the body is over three times as wide as
// the glass, and the rest would only be drawn to be masked away.
class BackLayer : public eng::Component {
public:
    eng::Ref<eng::MeshRenderer> source;   // the liquid's renderer
    eng::Ref<eng::SpriteRenderer> glass;  // the glass's picture, whose extent bounds the copy
    // While the liquid refracts the camera's picture, the back layer would hide it: off then.
    eng::Ref<RippleSurfaceKit::RippleSurface> liquid;

protected:
    void OnBeforeRender() override {
        eng::MeshRenderer* from = source.Get();
        eng::SpriteRenderer* picture = glass.Get();
        if (!renderer_) {
            renderer_ = GetComponent<eng::MeshRenderer>();
            if (eng::MeshRenderer* r = renderer_.Get()) r->SetMesh(mesh_);
        }
        if (!from || !picture || !from->GetMesh()) return;
        if (eng::MeshRenderer* r = renderer_.Get()) {
            RippleSurfaceKit::RippleSurface* body = liquid.Get();
            bool refracting = body && body->renderRefraction;
            if (r->Enabled() == refracting) r->SetEnabled(!refracting);
        }
        const eng::Mesh& strip = *from->GetMesh();
        const auto& p = strip.Positions();
        const auto& uv = strip.Uvs();
        size_t columns = p.size() / 2;
        if (columns < 2 || uv.size() != p.size()) return;
        // Columns in the liquid's own x; the liquid node neither turns nor scales.
        eng::Rect bounds = picture->WorldBounds();
        float offset = from->node().Position().x;
        size_t first = 0, last = columns - 1;
        while (first + 1 < columns && p[2 * (first + 1)].x + offset < bounds.x) ++first;
        while (last > first + 1 && p[2 * (last - 1)].x + offset > bounds.xMax()) --last;
        if (strip.Version() == copiedVersion_ && first == first_ && last == last_) return;
        copiedVersion_ = strip.Version();
        size_t count = last - first + 1;
        auto& positions = mesh_->Positions();
        auto& uvs = mesh_->Uvs();
        positions.assign(p.begin() + std::ptrdiff_t(2 * first), p.begin() + std::ptrdiff_t(2 * (last + 1)));
        uvs.assign(uv.begin() + std::ptrdiff_t(2 * first), uv.begin() + std::ptrdiff_t(2 * (last + 1)));
        if (first != first_ || last != last_) {
            auto& indices = mesh_->Indices();
            indices.clear();
            for (size_t k = 1; k < count; ++k) {
                auto a = uint32_t(2 * (k - 1));
                indices.insert(indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
            }
            first_ = first;
            last_ = last;
        }
        mesh_->MarkChanged();
    }

private:
    std::shared_ptr<eng::Mesh> mesh_ = std::make_shared<eng::Mesh>();
    eng::Ref<eng::MeshRenderer> renderer_;
    uint64_t copiedVersion_ = ~uint64_t(0);
    size_t first_ = ~size_t(0), last_ = ~size_t(0);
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
        s.colorStart = Color::Lerp(colour, Color::White(), 0.2f);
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

// A soft oval: the shadow's picture, dark in the middle and fading to nothing at its rim.
std::shared_ptr<eng::Sprite> ShadowSprite() {
    constexpr int kW = 96, kH = 24;
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float dx = (float(x) + 0.5f) / kW * 2 - 1, dy = (float(y) + 0.5f) / kH * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
            p[0] = p[1] = p[2] = 0;
            p[3] = uint8_t(std::lround(255 * a * a * (3 - 2 * a)));
        }
    auto tex = eng::Texture::Create(kW, kH, eng::TextureFormat::RGBA8, px.data(), "Glass Shadow");
    return eng::Sprite::Create(tex, {0, 0, float(kW), float(kH)}, {0.5f, 0.5f}, 80, {}, "Glass Shadow");
}

// Keeps the glass's shadow under it on the counter: narrower and fainter as it tips, since the
// tipped glass covers less of the counter and stands on an edge.
class GlassShadow : public eng::Component {
public:
    eng::Ref<GlassRect> glass;
    float strength = 0.45f;
    int ExecutionOrder() const override { return 100; }  // after the glass has turned

protected:
    void LateUpdate() override {
        GlassRect* g = glass.Get();
        if (!renderer_) renderer_ = GetComponent<eng::SpriteRenderer>();
        eng::SpriteRenderer* r = renderer_.Get();
        if (!g || !r) return;
        float tilt = std::fabs(std::sin(g->node().Rotation() * eng::kDeg2Rad));
        eng::Vec3 lowest = g->LowestPoint();
        eng::Vec3 p = node().Position();
        node().SetPosition({eng::Lerp(g->node().Position().x, lowest.x, tilt), p.y, p.z});
        node().SetLocalScale({1.0f - 0.35f * tilt, 1.0f});
        r->SetColor(eng::Color(1, 1, 1, strength * (1.0f - 0.5f * tilt)));
    }

private:
    eng::Ref<eng::SpriteRenderer> renderer_;
};

// Moves the glass's turning point with the tilt: near the base for small tilts, so the glass
// tips on the counter, and up towards the cavity's centre as it turns further, so a glass held
// on its side or upside down stays on the screen and above the counter. It sets where the body
// hangs under the turning node (the turn itself stays the tilt's).
class GlassPivot : public eng::Component {
public:
    float below = 1;     // the base pivot's distance below the cavity's centre
    float maxShare = 0;  // share of the way to the centre at 90 degrees and beyond
    eng::Ref<Node> turning;
    int ExecutionOrder() const override { return 1; }  // after the turn of the frame

protected:
    void LateUpdate() override {
        Node* t = turning.Get();
        if (!t) return;
        float angle = t->LocalRotation();
        float a = std::fabs(std::remainder(angle, 360.0f));
        float x = std::clamp((a - 15.0f) / 75.0f, 0.0f, 1.0f);
        float k = maxShare * x * x * (3 - 2 * x);
        // Between hanging straight up from the base pivot and turning about the centre.
        float r = -angle * eng::kDeg2Rad;
        eng::Vec2 up{0, below};
        eng::Vec2 turned{-std::sin(r) * below, std::cos(r) * below};
        eng::Vec3 p = node().LocalPosition();
        node().SetLocalPosition({up * (1 - k) + turned * k, p.z});
    }
};

// Drops of the drink: the stream falling into the glass, or drops leaving its rim.
eng::ParticleSystem* Drops(Node* parent, const char* name, const std::shared_ptr<eng::Sprite>& drop,
                           Color colour, bool in, int order, float share) {
    Node* n = parent->CreateChild(name);
    eng::ParticleSystem::Settings s;
    s.loop = true;
    s.playOnAwake = false;
    s.maxParticles = std::max(1, int(std::lround((in ? 160 : 110) * share)));
    s.rate = (in ? 260.0f : 110.0f) * share;
    s.lifetimeMin = in ? 0.42f : 0.7f;
    s.lifetimeMax = in ? 0.5f : 0.9f;
    s.speedMin = in ? 1.6f : 0.3f;
    s.speedMax = in ? 2.0f : 0.8f;
    s.directionDeg = -90;
    s.spreadDeg = in ? 4 : 40;
    s.sizeStartMin = in ? 0.07f : 0.05f;
    s.sizeStartMax = 0.09f;
    s.sizeEnd = in ? 0.06f : 0.035f;
    s.colorStart = Color(colour.r, colour.g, colour.b, 0.95f);
    s.colorEnd = Color(colour.r, colour.g, colour.b, in ? 0.8f : 0.0f);
    s.gravity = {0, -9.81f};
    s.shape = eng::ParticleSystem::Shape::Edge;
    s.shapeSize = {in ? 0.05f : 0.06f, 0};
    auto* ps = n->AddComponent<eng::ParticleSystem>(s);
    ps->sprite = drop;
    ps->SetSortingOrder(order);
    return ps;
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

Color AverageColour(const std::string& path, Color fallback) {
    static std::mutex mutex;
    static std::map<std::string, Color> known;
    {
        std::lock_guard lock(mutex);
        if (auto it = known.find(path); it != known.end()) return it->second;
    }
    Color colour = fallback;
    auto bytes = eng::Resources::LoadBytes(path);
    auto image =
        bytes ? eng::DecodeImage(bytes->data(), bytes->size()) : eng::Result<eng::ImageData>::Fail("");
    if (image && image->width > 0 && image->height > 0) {
        double sum[3] = {0, 0, 0}, weight = 0;
        const size_t count = size_t(image->width) * size_t(image->height);
        for (size_t i = 0; i < count; i += 7) {  // every seventh pixel is plenty for an average
            const uint8_t* p = &image->rgba[i * 4];
            double a = p[3] / 255.0;
            for (int c = 0; c < 3; ++c) sum[c] += a * p[c] / 255.0;
            weight += a;
        }
        if (weight > 0)
            colour = Color(float(sum[0] / weight), float(sum[1] / weight), float(sum[2] / weight), 1);
    } else {
        eng::Log::Warning("RES: no colour from {}; the drink's drops keep their default", path);
    }
    std::lock_guard lock(mutex);
    known[path] = colour;
    return colour;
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
    // The glass turns with the tilt about a point near its base, carrying its picture, its
    // rectangle with the walls and floor, and the pouring detector above its mouth; they hang
    // from a body node raised from the pivot to the cavity's centre.
    Node* guide = scene.CreateNode("Glass Guide");
    Node* glassNode = scene.CreateNode("Glass");
    glassNode->SetLocalPosition({0, -0.12f - options.pivotBelowCentre, 0});
    auto* rotor = glassNode->AddComponent<RotateByAccelerometer>();
    rotor->targetFollow = guide;
    rotor->speed = 5;
    glassNode->AddComponent<eng::Rigidbody2D>(eng::RigidbodyType2D::Kinematic);
    Node* body = glassNode->CreateChild("Glass Body");
    body->SetLocalPosition({0, options.pivotBelowCentre, 0});
    auto* pivot = body->AddComponent<GlassPivot>();
    pivot->below = options.pivotBelowCentre;
    pivot->maxShare = options.pivotRise;
    pivot->turning = glassNode;

    // The glass drawn twice: its pane behind the drink and what floats in it, and a faint
    // sheen of it in front, so the drink keeps its colour behind the glass's front.
    Node* picture = body->CreateChild("Glass Picture");
    picture->SetLocalPosition({0, 0, -0.1f});
    auto glassArt = Art(options.glassPicture, kGlassPixelsPerUnit);
    AddSprite(picture, glassArt, -2, Color(1, 1, 1, 0.9f));
    Node* front = body->CreateChild("Glass Front");
    front->SetLocalPosition({0, 0, -0.1f});
    AddSprite(front, glassArt, 5, Color(1, 1, 1, options.glassFront));

    // The glass's inside: its walls and floor are built along its outline (FitGlass).
    Node* rectNode = body->CreateChild("Glass Rect");
    rectNode->AddComponent<eng::RectTransform>()->SetSizeDelta({0.9f, 1.6f});
    Node* floor = rectNode->CreateChild("Floor");
    floor->AddComponent<eng::RectTransform>()->SetSizeDelta({0.9f, 0.1f});
    auto* floorBox = floor->AddComponent<eng::BoxCollider2D>(Vec2{0.9f, 0.1f});
    auto* glassRect = rectNode->AddComponent<GlassRect>();
    glassRect->floorCollider = floorBox;
    // The floor stands above the advertising banner: its height now and each change after.
    if (AdsController* ads = AdsController::Instance())
        glassRect->ListenToBannerHeight(ads->OnSetAdBannerHeight, ads->AdBannerHeight());

    Node* mouth = body->CreateChild("Pouring Detector");
    auto* mouthRect = mouth->AddComponent<eng::RectTransform>();
    mouthRect->SetSizeDelta({1, 1.6f});
    mouthRect->SetAnchoredPosition({0, 1.62f});
    mouth->AddComponent<eng::BoxCollider2D>()->SetIsTrigger(true);
    auto* detector = mouth->AddComponent<WaterPouringDetector>();

    // The liquid: a 3.2 x 3.2 body moved by the fill every frame.
    Node* liquidNode = scene.CreateNode("Liquid");
    auto* mr = liquidNode->AddComponent<eng::MeshRenderer>();
    static const std::shared_ptr<eng::Shader> shader = MaskedLiquidShader();
    auto material = std::make_shared<eng::Material>(shader, "Liquid Material");
    auto waterTexture = Picture(options.liquidTexture);
    auto mask = Picture(options.glassMask);
    material->SetTexture("_WaterTexture", waterTexture ? waterTexture : eng::Texture::White());
    material->SetTexture("_GlassMask", mask ? mask : eng::Texture::White());
    material->SetMainColor(options.liquidTint);
    material->SetFloat("_SurfaceLevel", 0.998f);
    material->SetFloat("_WaterTextureOpacity", 0.92f);
    material->SetFloat("_HighlightStrength", options.highlightStrength);
    material->SetFloat("_HighlightWidth", options.highlightWidth / kLiquidSize);
    material->SetFloat("_DepthTint", options.depthTint);
    material->SetFloat("_DepthRange", options.depthRange / kLiquidSize);
    material->SetFloat("_SeeThrough", options.seeThrough);
    // Read by the liquid when it is made, as the scene's choice of what its material shows.
    if (options.reflection) material->EnableKeyword("Water2D_Reflection");
    mr->SetSharedMaterial(material);
    // The drink is drawn in two layers about what floats in it: an opaque back layer hides the
    // bar behind the glass, and the front layer, clearer near the surface, lets the floaters'
    // submerged parts show through in the drink's colour.
    Node* backNode = liquidNode->CreateChild("Liquid Back");
    backNode->SetLocalPosition({0, 0, 0.01f});
    backNode->SetLayer(RippleSurfaceKit::RippleSurface::WATER_LAYER);  // left out of its probes and views
    auto* backRenderer = backNode->AddComponent<eng::MeshRenderer>();
    auto backMaterial = material->Clone();
    backMaterial->SetFloat("_SeeThrough", 0);
    backMaterial->SetFloat("_HighlightStrength", 0);
    backRenderer->SetSharedMaterial(backMaterial);
    backRenderer->SetSortingOrder(-1);
    auto* backLayer = backNode->AddComponent<BackLayer>();
    backLayer->source = mr;
    backLayer->glass = picture->GetComponent<eng::SpriteRenderer>();
    auto* cavity = liquidNode->AddComponent<CavityMask>();
    cavity->picture = picture;
    cavity->back = backRenderer;
    liquidNode->AddComponent<eng::Rigidbody2D>(eng::RigidbodyType2D::Kinematic);
    liquidNode->AddComponent<eng::BoxCollider2D>();
    liquidNode->AddComponent<eng::EdgeCollider2D>();
    auto* buoyancy = liquidNode->AddComponent<eng::BuoyancyEffector2D>();
    buoyancy->SetDensity(kLiquidDensity);
    buoyancy->SetLinearDrag(2.5f);
    buoyancy->SetAngularDrag(2);
    liquidNode->AddComponent<eng::AudioSource>()->SetVolume(0.8f);
    auto* liquid = liquidNode->AddComponent<RippleSurfaceKit::RippleSurface>();
    backLayer->liquid = liquid;
    cavity->liquid = liquid;
    cavity->seeThrough = options.seeThrough;
    liquid->waterSize = {kLiquidSize, kLiquidSize};
    // The drink holds things up right at the surface it draws: a share of the body's 3.2 units
    // below it would sink everything by a fruit's third more than its weight says.
    liquid->SetBuoyancyEffectorSurfaceLevel(0);
    liquid->subdivisionsCountPerUnit = 24;  // about 80 columns, 22 of them in the glass
    liquid->spread = 6;
    liquid->stiffness = 40;
    liquid->damping = 0.04f;
    liquid->sortingOrder = 1;
    liquid->minimumDisturbance = 0.015f;
    liquid->maximumDisturbance = 0.1f;
    liquid->velocityMultiplier = 0.025f;
    // Constant ripples from three sources in the glass (placed by LiquidMotion as the glass
    // turns), at the strength the fill sets from the level, so a full glass is never dead still.
    liquid->activateConstantRipples = true;
    liquid->constantRipplesRandomizeDisturbance = false;
    liquid->constantRipplesRandomizeInterval = true;
    liquid->constantRipplesMinimumInterval = 0.5f;
    liquid->constantRipplesMaximumInterval = 1.1f;
    liquid->constantRipplesSmoothDisturbance = true;
    liquid->splashAudioClip = eng::AudioClip::Load(options.splashSound);
    auto drop = Art("Art/Particles/splash_drop.png", 400);
    liquid->onCollisionSplashParticleEffect = SplashTemplate(drop, options.splashColour);
    liquid->activateOnCollisionSplashParticleEffect = true;
    liquid->onCollisionSplashParticleEffectPoolSize = 6;
    liquid->onCollisionSplashParticleEffectSpawnOffset = {0, 0.02f, -0.2f};
    detector->waterCollider = liquidNode->GetComponent<eng::BoxCollider2D>();
    liquidNode->AddComponent<LiquidMotion>(
        LiquidMotionDef{.liquid = liquid, .glass = glassRect, .turnDisturbance = options.turnDisturbance});

    // The glass's soft shadow on the counter (the counter's top is at y = -1.2).
    if (options.shadowStrength > 0) {
        Node* shadow = scene.CreateNode("Glass Shadow");
        shadow->SetLocalPosition({0, -1.2f, 0});
        AddSprite(shadow, ShadowSprite(), -5, Color(1, 1, 1, options.shadowStrength));
        auto* follow = shadow->AddComponent<GlassShadow>();
        follow->glass = glassRect;
        follow->strength = options.shadowStrength;
    }

    // The drink pouring in while the glass fills (behind the liquid, so it sinks into it) and
    // running over the rim while the glass pours.
    if (options.pourDrops > 0) {
        Node* pour = scene.CreateNode("Pour");
        rig.pourIn = Drops(pour, "Pour In Stream", drop, options.splashColour, true, 0, options.pourDrops);
        rig.pourOut = Drops(pour, "Pour Out Drops", drop, options.splashColour, false, 4, options.pourDrops);
    }

    rig.glassNode = glassNode;
    rig.body = body;
    rig.picture = picture;
    rig.front = front;
    rig.rotor = rotor;
    rig.glassRect = glassRect;
    rig.detector = detector;
    rig.liquid = liquid;
    rig.liquidRenderer = mr;
    rig.liquidBack = backRenderer;
    FitGlass(rig, options.cavity.empty() ? CavityOf(options.glassPicture) : options.cavity, nullptr);
    return rig;
}

std::vector<Vec2> CavityOf(const std::string& picture) {
    if (GlassData* glasses = GlassData::Instance())
        for (const auto& unit : glasses->units)
            if (!unit->cavity.empty() && unit->ResourcePath() + ".png" == picture) return unit->cavity;
    // The highball's inside, as a plain box.
    return {{0.2305f, 0.8688f}, {0.2305f, 0.1281f}, {0.7695f, 0.1281f}, {0.7695f, 0.8688f}};
}

std::vector<Vec2> CavityInBody(const std::vector<Vec2>& normalized) {
    std::vector<Vec2> out;
    out.reserve(normalized.size());
    for (Vec2 p : normalized)
        out.push_back({(p.x - 0.5f) * kGlassPixels.x / kGlassPixelsPerUnit,
                       (p.y - 0.5f) * kGlassPixels.y / kGlassPixelsPerUnit});
    return out;
}

void FitGlass(const Rig& rig, const std::vector<Vec2>& cavity, FloaterSetup* floaters) {
    Node* pane = rig.picture.Get();
    Node* front = rig.front.Get();
    auto* paneRenderer = pane ? pane->GetComponent<eng::SpriteRenderer>() : nullptr;
    auto* frontRenderer = front ? front->GetComponent<eng::SpriteRenderer>() : nullptr;
    if (paneRenderer && frontRenderer && frontRenderer->GetSprite() != paneRenderer->GetSprite())
        frontRenderer->SetSprite(paneRenderer->GetSprite());
    // The back layer draws a copy of the liquid's material: it is masked by the new cavity too,
    // or the old glass's shape would show through the new glass.
    eng::MeshRenderer* liquid = rig.liquidRenderer.Get();
    eng::MeshRenderer* back = rig.liquidBack.Get();
    if (liquid && back && liquid->SharedMaterial() && back->SharedMaterial())
        if (auto mask = liquid->SharedMaterial()->GetTexture("_GlassMask"))
            back->SharedMaterial()->SetTexture("_GlassMask", mask);
    GlassRect* glass = rig.glassRect.Get();
    if (!glass) return;  // a glass without an outline keeps its walls (GlassRect logs it)
    std::vector<Vec2> outline = CavityInBody(cavity);
    if (floaters)
        floaters->ReshapeGlass(*glass, std::move(outline));
    else
        glass->SetCavity(std::move(outline));
    // The cavity is in the body's units, as the detector's place is.
    if (WaterPouringDetector* detector = rig.detector.Get()) {
        const std::vector<Vec2>& c = glass->Cavity();
        if (!c.empty()) detector->FitMouth(c.front(), c.back());
    }
}

}  // namespace GlassRig
