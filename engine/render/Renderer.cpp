/*
 * Runs the frame: it gathers the cameras, culls and sorts the renderers for each, draws them
 * through draw lists, then puts screen overlays on top. Cameras, renderers and overlay owners are
 * held as handles that are checked again after hooks, because user callbacks may destroy or
 * disable objects in the middle of a frame. Render opens the device frame and clears the screen
 * lazily, before the first pass that targets it; RenderCamera called outside it opens a frame of
 * its own. Update, apart from drawing, polls texture loads and trims the pool of temporary render
 * textures.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/RendererComponent.h"

namespace eng {
namespace {
// Pooled render textures unused for this many frames are freed.
// A pooled render texture nobody asked for in this long is freed; time, not frames, so a fast
// display does not drop and rebuild a texture that a slow one would keep.
constexpr double kPoolKeepSeconds = 2.0;

// Touching edges count, so bounds with no width or height can still be visible.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x <= b.xMax() && b.x <= a.xMax() && a.y <= b.yMax() && b.y <= a.yMax();
}
}  // namespace

Renderer::Renderer() : device_(CurrentDevice()) {}

Renderer::~Renderer() {
    pool_.clear();
    tracked_.clear();
    // Textures outliving the engine (caches) must not reach a device whose context is gone.
    if (CurrentDevice() == device_) SetCurrentDevice(nullptr);
}

Renderer* Renderer::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetSystem<Renderer>() : nullptr;
}

void Renderer::SetDevice(std::shared_ptr<GfxDevice> device) {
    if (!device) device = std::make_shared<NullDevice>();
    // The pooled textures were made for the device being replaced, so none may be handed out
    // again.
    pool_.clear();
    device_ = std::move(device);
    SetCurrentDevice(device_);
}

NullDevice* Renderer::GetNullDevice() const {
    return device_ && device_->IsNull() ? static_cast<NullDevice*>(device_.get()) : nullptr;
}

void Renderer::SetDrawableSize(int w, int h) {
    drawableW_ = std::max(w, 1);
    drawableH_ = std::max(h, 1);
}

void Renderer::SetFixedAspect(float aspect) {
    // Zero, negative, NaN and infinite values all turn the fixed aspect off, which GameArea reads
    // as 0.
    fixedAspect_ = aspect > 0 && std::isfinite(aspect) ? aspect : 0;
}

// Fits the largest area of the fixed aspect into the drawable and centres it. At aspect 1.5, a
// 2000x1000 drawable first tries 2000x1333, which is too tall, so it becomes 1500x1000 at x 250.
// Without a fixed aspect it is the whole drawable.
Rect Renderer::GameArea() const {
    float w = float(drawableW_), h = float(drawableH_);
    if (fixedAspect_ <= 0) return {0, 0, w, h};
    float gw = w, gh = std::round(w / fixedAspect_);
    if (gh > h) {
        gh = h;
        gw = std::round(h * fixedAspect_);
    }
    gw = std::max(gw, 1.0f);
    gh = std::max(gh, 1.0f);
    return {std::floor((w - gw) / 2), std::floor((h - gh) / 2), gw, gh};
}

int Renderer::ScreenWidth() const {
    return int(GameArea().width);
}
int Renderer::ScreenHeight() const {
    return int(GameArea().height);
}

// Scales window units to drawable pixels, flips y to point up, then measures from the game area's
// corner. With a 1000x500 window on a 2000x1000 drawable and the area at x 250, the point (200,
// 100) becomes (400, 800) and then (150, 800). Points over the bars come out negative or past the
// screen size.
Vec2 Renderer::WindowToScreen(Vec2 window, int windowW, int windowH) const {
    float sx = windowW > 0 ? float(drawableW_) / float(windowW) : 1;
    float sy = windowH > 0 ? float(drawableH_) / float(windowH) : 1;
    Vec2 px{window.x * sx, float(drawableH_) - window.y * sy};  // bottom-left origin
    Rect a = GameArea();
    return {px.x - a.x, px.y - a.y};
}

Vec2 Renderer::DrawableToScreen(Vec2 p) const {
    Rect a = GameArea();
    return {p.x - a.x, float(drawableH_) - p.y - a.y};
}

void Renderer::AddCamera(Camera* camera) {
    for (auto& c : cameras_)
        if (c.Get() == camera) return;
    cameras_.emplace_back(camera);
}

// RenderCamera drops disabled renderers from the list, so one may be added many times in its life.
// It keeps its first sequence number, so that toggling it does not change its place among equals.
// A renderer without a number has never been listed and needs no search.
void Renderer::AddRenderer(RendererComponent* r) {
    if (r->registrationSeq_ != 0) {
        for (auto& e : renderers_)
            if (e.Get() == r) return;
    } else {
        r->registrationSeq_ = ++registrations_;
    }
    renderers_.emplace_back(r);
}

void Renderer::AddOverlay(Component* owner, ScreenOverlay* overlay) {
    for (auto& o : overlays_)
        if (o.owner.Get() == owner) return;
    overlays_.push_back({Ref<Component>(owner), overlay});
}

void Renderer::RemoveOverlay(Component* owner) {
    // Entries whose owner has died are swept out on the way.
    std::erase_if(overlays_, [owner](const OverlayEntry& o) { return !o.owner || o.owner.Get() == owner; });
}

std::vector<Camera*> Renderer::Cameras() {
    std::vector<Camera*> out;
    std::erase_if(cameras_, [](const Ref<Camera>& c) { return !c.Get(); });
    // Disabled cameras are skipped but stay listed, unlike renderers. The stable sort leaves
    // cameras of equal depth in the order they were added.
    for (auto& c : cameras_)
        if (Camera* cam = c.Get(); cam->IsActiveAndEnabled()) out.push_back(cam);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Renderer::Update(float) {
    // By index: a done-callback may start another load, which joins the list during the pass.
    for (size_t i = 0; i < tracked_.size();) {
        // A copy, so the request outlives its own Poll even if a callback makes tracked_ grow and
        // move. New requests join at the end, so index i still names this one when it is erased.
        std::shared_ptr<TextureRequest> request = tracked_[i];
        if (request->Poll())
            tracked_.erase(tracked_.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    const double now = PoolNow();
    // Reading the flag also resets it, so an unload empties the unused part of the pool just once.
    // Textures in use are kept whatever their age.
    const bool switched = std::exchange(scenesUnloaded_, false);
    std::erase_if(pool_, [now, switched](const PoolEntry& e) {
        return !e.inUse && (switched || now - e.lastUsed > kPoolKeepSeconds);
    });
}

void Renderer::SceneUnloading(Scene&) {
    scenesUnloaded_ = true;
}

double Renderer::PoolNow() {
    Engine* e = Engine::Current();
    // Unscaled time, so a changed game speed does not alter how long textures are kept.
    return e ? e->GetClock().UnscaledTimeExact() : 0;
}

void Renderer::Track(std::shared_ptr<TextureRequest> request) {
    tracked_.push_back(std::move(request));
}

// Reuses a free texture of exactly this size or makes a new one. The caller must hand it back with
// ReleaseTemporary, or it stays marked in use and is never trimmed. Nothing here clears a reused
// texture.
std::shared_ptr<RenderTexture> Renderer::GetTemporary(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    for (auto& e : pool_)
        if (!e.inUse && e.rt->Width() == w && e.rt->Height() == h && !e.rt->IsReleased()) {
            e.inUse = true;
            e.lastUsed = PoolNow();
            return e.rt;
        }
    auto rt = RenderTexture::Create(w, h, "TempBuffer " + std::to_string(w) + "x" + std::to_string(h));
    pool_.push_back({rt, true, PoolNow()});
    return rt;
}

size_t Renderer::TemporariesInUse() const {
    return size_t(std::count_if(pool_.begin(), pool_.end(), [](const PoolEntry& e) { return e.inUse; }));
}

void Renderer::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
    for (auto& e : pool_)
        if (e.rt == rt) {
            e.inUse = false;
            e.lastUsed = PoolNow();
            return;
        }
    // Also reached by a texture taken before SetDevice, which empties the pool.
    Log::Warning("RENDER: a render texture given back to the pool did not come from it");
}

void Renderer::RenderCamera(Camera& camera) {
    // Five levels may be open at once and a sixth is refused. OnPreRender fires at every depth, so
    // without this limit two cameras rendering each other from it would never end.
    if (nested_ > 4) {
        Log::Error("RENDER: cameras render each other too deeply; {} skipped", camera.node().Name());
        return;
    }
    ++nested_;
    const bool topLevel = nested_ == 1;
    if (!inFrame_) device_->BeginFrame(drawableW_, drawableH_);
    // Comes before culling, so changes a handler makes to the camera or the scene count for this
    // picture.
    camera.OnPreRender.Emit(camera);

    // Cull and sort.
    std::erase_if(renderers_, [](const Ref<RendererComponent>& r) {
        RendererComponent* c = r.Get();
        // Disabled renderers leave the list here and must be added again to be drawn.
        return !c || !c->IsActiveAndEnabled();
    });
    Rect view = camera.ViewRect();
    std::vector<RendererComponent*> visible;
    struct Key {
        int layer, order;
        float z;
        uint64_t seq;
    };
    std::vector<std::pair<Key, RendererComponent*>> sorted;
    for (auto& ref : renderers_) {
        RendererComponent* r = ref.Get();
        int layer = r->node().Layer();
        // The mask has 32 bits; a layer outside 0 to 31 has none, and shifting by it would be
        // undefined.
        if (layer < 0 || layer > 31 || !(camera.cullingMask & (1u << layer))) continue;
        if (!Overlaps(r->WorldBounds(), view)) continue;
        sorted.push_back({{SortingLayers::OrderOf(r->sortingLayer_), r->sortingOrder_, r->node().Position().z,
                           r->registrationSeq_},
                          r});
    }
    // Sorting layer comes first, then order, then depth, so z 5 is drawn before z 2. The sequence
    // number settles the remaining ties, which keeps the order the same from frame to frame
    // without a stable sort.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        const Key &x = a.first, &y = b.first;
        if (x.layer != y.layer) return x.layer < y.layer;
        if (x.order != y.order) return x.order < y.order;
        if (x.z != y.z) return x.z > y.z;  // farther first
        return x.seq < y.seq;
    });
    // From here on hooks can destroy renderers, so the raw pointers are traded for handles.
    std::vector<Ref<RendererComponent>> toDraw;
    toDraw.reserve(sorted.size());
    for (auto& [k, r] : sorted) toDraw.emplace_back(r);

    // Hooks before anything of this camera is drawn; they may render other cameras.
    if (topLevel)
        for (auto& ref : toDraw) {
            if (RendererComponent* r = ref.Get()) {
                // Only the outermost camera calls these hooks; a hook that renders another camera
                // therefore does not set itself off again. The handle is read once more afterwards
                // because WillRender may destroy its own renderer.
                r->WillRender(camera);
                if (ref.Get()) r->OnWillRenderObject.Emit(camera);
            }
        }

    PassDesc pass;
    pass.label = camera.node().Name().c_str();
    // The viewport is in fractions of the target: x 0.5 of an 800 pixel texture starts at 400.
    // Sizes are kept to at least one pixel.
    Rect vp = camera.viewport;
    if (camera.targetTexture && !camera.targetTexture->IsReleased()) {
        auto& rt = *camera.targetTexture;
        pass.target = rt.Target();
        pass.x = int(vp.x * rt.Width());
        pass.y = int(vp.y * rt.Height());
        pass.width = std::max(1, int(vp.width * rt.Width()));
        pass.height = std::max(1, int(vp.height * rt.Height()));
    } else {
        Rect area = GameArea();
        pass.x = int(area.x + vp.x * area.width);
        pass.y = int(area.y + vp.y * area.height);
        pass.width = std::max(1, int(vp.width * area.width));
        pass.height = std::max(1, int(vp.height * area.height));
    }
    pass.clearColor = camera.clearFlags == Camera::ClearFlags::SolidColor;
    pass.color = camera.backgroundColor;
    pass.clearStencil = true;
    // The screen's own clear has to come before the first pass that draws there; later calls in
    // the same frame do nothing.
    if (inFrame_ && pass.target == 0) OpenScreen(pass);
    device_->BeginPass(pass);

    while (lists_.size() < size_t(nested_)) lists_.push_back(std::make_unique<DrawList>());
    // One list per nesting depth, so a camera rendered during another's Draw does not disturb the
    // outer batch. The lists are held by pointer, which keeps this reference good when lists_
    // grows.
    DrawList& list = *lists_[size_t(nested_ - 1)];
    Engine* e = Engine::Current();
    list.Begin(device_, camera.ViewProjection(), e ? e->GetClock().Time() : 0);
    for (auto& ref : toDraw) {
        RendererComponent* r = ref.Get();
        // Checked again, since a hook or an earlier Draw may have destroyed or disabled it.
        if (!r || !r->IsActiveAndEnabled()) continue;
        r->visibleFrame_ = frame_;
        r->Draw(list, camera);
    }
    list.Flush();
    lastDraws_ += list.DrawCount();
    // The lists are reused, so counts left in place would be added to lastDraws_ again.
    list.ResetCounters();
    if (!inFrame_) device_->EndFrame();
    --nested_;
}

void Renderer::Render() {
    if (!drawing_) return;
    ++frame_;
    lastDraws_ = 0;
    device_->BeginFrame(drawableW_, drawableH_);
    inFrame_ = true;
    screenPending_ = true;

    // Handles first: a camera's render hook may destroy a camera later in the list.
    std::vector<Ref<Camera>> cameras;
    for (Camera* c : Cameras()) cameras.emplace_back(c);
    for (const Ref<Camera>& c : cameras)
        if (Camera* cam = c.Get()) RenderCamera(*cam);

    std::erase_if(overlays_, [](const OverlayEntry& o) { return !o.owner; });
    const Rect area = GameArea();
    if (!overlays_.empty()) {
        // Drawn from a copy, as an overlay may add or remove overlays while it draws.
        auto overlays = overlays_;
        std::stable_sort(overlays.begin(), overlays.end(), [](const OverlayEntry& a, const OverlayEntry& b) {
            return a.overlay->OverlayOrder() < b.overlay->OverlayOrder();
        });
        PassDesc ui = ScreenPass();
        // Keeps the cameras' picture underneath; only the stencil starts afresh.
        ui.clearColor = false;
        ui.clearStencil = true;
        ui.label = "overlay";
        OpenScreen(ui);
        device_->BeginPass(ui);
        if (lists_.empty()) lists_.push_back(std::make_unique<DrawList>());
        DrawList& list = *lists_[0];
        Engine* e = Engine::Current();
        // One unit is one pixel, with the origin at the game area's bottom left, as in
        // WindowToScreen.
        list.Begin(device_, Mat4::Ortho(0, area.width, 0, area.height), e ? e->GetClock().Time() : 0);
        for (auto& o : overlays) {
            if (!o.owner) continue;
            o.overlay->DrawOverlay(list);
            // Flushed one by one, so each overlay's batch is submitted before the next one draws.
            list.Flush();
        }
        lastDraws_ += list.DrawCount();
        list.ResetCounters();
    }
    OpenScreen(std::nullopt);  // nothing drew on the screen: it is still cleared
    inFrame_ = false;
    device_->EndFrame();
}

PassDesc Renderer::ScreenPass() const {
    Rect area = GameArea();
    PassDesc screen;
    screen.x = int(area.x);
    screen.y = int(area.y);
    screen.width = int(area.width);
    screen.height = int(area.height);
    screen.clearColor = true;
    screen.color = clearColor;
    screen.label = "screen";
    return screen;
}

// Runs once per frame, guarded by screenPending_. Any bars are painted by clearing the whole
// drawable to black before the game area gets its own clear. That second clear is skipped when the
// first pass would repeat it; a camera covering only half the area still needs it for the other
// half.
void Renderer::OpenScreen(const std::optional<PassDesc>& first) {
    if (!screenPending_) return;
    screenPending_ = false;
    Rect area = GameArea();
    if (area.width < float(drawableW_) || area.height < float(drawableH_)) {
        PassDesc bars;
        bars.width = drawableW_;
        bars.height = drawableH_;
        bars.clearColor = true;
        bars.color = Color::Black();
        bars.label = "letterbox";
        device_->BeginPass(bars);
    }
    PassDesc screen = ScreenPass();
    // A first pass that clears the whole game area makes the screen's own clear a second one.
    if (first && first->target == 0 && first->clearColor && first->x == screen.x && first->y == screen.y &&
        first->width == screen.width && first->height == screen.height)
        return;
    device_->BeginPass(screen);
}

}  // namespace eng
