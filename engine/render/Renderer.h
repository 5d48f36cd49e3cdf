#pragma once
// The drawing system (Engine::GetSystem<Renderer>()). Each frame's Render phase it clears the
// drawable, draws every enabled camera in depth order into the game area, then the screen
// overlays (UI canvases) in their order.
//
// The game area is the part of the drawable the game draws into: with a fixed aspect set
// (a phone-shaped window) it is the largest rectangle of that aspect centred in the drawable,
// the rest letterboxed in black; without one it is the whole drawable.
//
// The screen's clear (and the letterbox) is issued only when the first pass onto the screen
// begins, after the first camera's hooks have rendered what its renderers sample (a liquid's
// refraction): a clear followed by a pass into a texture and back splits the frame's work on the
// screen in two, which a tiling GPU pays for with a store and reload of the whole screen and the
// software driver with a wait for its queued frames when the texture is sampled. A first pass
// that clears the whole game area itself takes the place of the clear.
//
// The device is a NullDevice until the program installs the GL one (SetDevice), so scenes run
// in tests without a context.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/Device.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"

namespace eng {

class Camera;
class RendererComponent;

// Something drawn in screen space after the cameras (a UI canvas).
class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;
    // Lower draws first.
    virtual int OverlayOrder() const = 0;
    // Draw into `list`; the pass covers the game area and the view-projection maps game-area
    // pixels (from the bottom left) to it.
    virtual void DrawOverlay(DrawList& list) = 0;
};

class Renderer : public System {
public:
    Renderer();
    ~Renderer() override;
    // The renderer of the current engine (null without an engine).
    static Renderer* Current();

    int Order() const override { return 1000; }
    void Update(float dt) override;
    void Render() override;
    // The scenes going are what asked for the pooled textures: what they give back is freed on
    // the next update instead of two seconds on, when the next scene's own are made already.
    void SceneUnloading(Scene& scene) override;

    const std::shared_ptr<GfxDevice>& Device() const { return device_; }
    void SetDevice(std::shared_ptr<GfxDevice> device);
    // The null device when it is the one in use, else null.
    NullDevice* GetNullDevice() const;

    // The drawable (window back buffer) in pixels; the program sets it on start and resize.
    void SetDrawableSize(int w, int h);
    int DrawableWidth() const { return drawableW_; }
    int DrawableHeight() const { return drawableH_; }
    // Width / height the game area keeps; 0 for none (the whole drawable).
    void SetFixedAspect(float aspect);
    // The game area in drawable pixels (x, y from the bottom left).
    Rect GameArea() const;
    int ScreenWidth() const;
    int ScreenHeight() const;
    // A point in window coordinates (top-left origin, window units) to game-area pixels from the
    // bottom left; `windowW/H` are the window size in its own units (high-DPI safe).
    Vec2 WindowToScreen(Vec2 window, int windowW, int windowH) const;
    // Drawable pixels from the top left (what the input stream gives) to game-area pixels.
    Vec2 DrawableToScreen(Vec2 topLeftPixels) const;
    // Colour of the game area when no camera clears it.
    Color clearColor = Color(0.10f, 0.06f, 0.05f, 1);

    // Cameras, renderers and overlays register themselves while enabled.
    void AddCamera(Camera* camera);
    void AddRenderer(RendererComponent* renderer);
    void AddOverlay(Component* owner, ScreenOverlay* overlay);
    void RemoveOverlay(Component* owner);
    // Live, enabled cameras in draw order.
    std::vector<Camera*> Cameras();

    // Draws one camera now; used by the frame and by Camera::Render.
    void RenderCamera(Camera& camera);

    // The pool behind RenderTexture::GetTemporary.
    std::shared_ptr<RenderTexture> GetTemporary(int w, int h);
    void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);
    size_t PooledTextures() const { return pool_.size(); }
    // Pooled textures handed out and not given back.
    size_t TemporariesInUse() const;

    // Texture requests waiting for their upload (done ones are polled each Update).
    void Track(std::shared_ptr<TextureRequest> request);

    long long FrameIndex() const { return frame_; }
    // Off: the next Render phases draw nothing and count no frame (a headless run that leaves
    // frames out, App's --draw-every). The game still runs those frames.
    void SetDrawing(bool on) { drawing_ = on; }
    // Draws and merged items of the last frame.
    int LastDrawCount() const { return lastDraws_; }

private:
    struct OverlayEntry {
        Ref<Component> owner;
        ScreenOverlay* overlay;
    };
    struct PoolEntry {
        std::shared_ptr<RenderTexture> rt;
        bool inUse = false;
        double lastUsed = 0;  // the engine's unscaled seconds
    };
    static double PoolNow();
    // The game area's clearing pass.
    PassDesc ScreenPass() const;
    // Before the frame's first pass onto the screen (`first`, if it is one): the letterbox and
    // the screen's clear, unless `first` clears the whole game area itself. Once per frame.
    void OpenScreen(const std::optional<PassDesc>& first);
    std::shared_ptr<GfxDevice> device_;
    int drawableW_ = 540, drawableH_ = 960;
    float fixedAspect_ = 0;
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<RendererComponent>> renderers_;
    std::vector<OverlayEntry> overlays_;
    std::vector<PoolEntry> pool_;
    bool scenesUnloaded_ = false;  // since the last update
    std::vector<std::shared_ptr<TextureRequest>> tracked_;
    std::vector<std::unique_ptr<DrawList>> lists_;  // one per nesting level of camera renders
    uint64_t registrations_ = 0;
    long long frame_ = 0;
    bool drawing_ = true;
    int nested_ = 0;
    int lastDraws_ = 0;
    bool inFrame_ = false;
    bool screenPending_ = false;  // the screen's clear waits for its first pass
};

}  // namespace eng
