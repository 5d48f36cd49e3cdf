#pragma once
// The liquid's refraction and reflection, component side: just before a camera (the viewer) draws
// the liquid, the part of the liquid that the viewer sees is rendered by a hidden orthographic
// camera into temporary textures (what lies behind it for the refraction, the mirror image of
// what lies above its top edge for the reflection), and the liquid's material gets them with the
// matching projection. The shader does the distortion (WaterShader.h).
//
// The arithmetic is a plain function of the liquid's box and the viewer (ComputeWaterRenderSetup),
// the textures come from a pool and the renders go to a camera, both behind small interfaces, so
// tests check it all with a recording camera and pool.
//
// Textures are exchanged on every draw, and both sizes are known before anything is exchanged,
// so a draw that cannot render leaves the previous textures set and in use. A texture taken off
// the material goes back to the pool only once the GPU has finished every frame that may read it,
// so the next render never draws into a texture a queued frame still samples.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/render/Types.h"

namespace eng {
class Camera;
}

namespace RippleSurfaceKit {

// Clips `subject` (clockwise) by the convex clockwise polygon `clip` (Sutherland-Hodgman over its
// edges 3->0, 0->1, 1->2, 2->3); the result goes to `out`, `scratch` is the second list.
void FindIntersectedPolygon(const std::vector<eng::Vec2>& subject, const std::array<eng::Vec2, 4>& clip,
                            std::vector<eng::Vec2>& out, std::vector<eng::Vec2>& scratch);

// What the setup needs of the viewer.
struct WaterViewer {
    // World points of the viewport corners (1, 1), (1, 0), (0, 0), (0, 1).
    std::array<eng::Vec2, 4> corners;
    int pixelHeight = 0;
    float orthographicSize = 0;
    eng::Color background = eng::Color::Black();
};
WaterViewer ViewerOf(const eng::Camera& camera);

struct WaterRenderInput {
    eng::Rect bounds;           // the liquid renderer's world bounds
    eng::Affine2 localToWorld;  // the liquid's node
    float z = 0;                // the liquid's world z
    float height = 0;           // the body's height (its top edge at +height / 2)
    bool refraction = false, reflection = false;
    float refractionResizeFactor = 1, reflectionResizeFactor = 1;
    float reflectionZOffset = 0;
};

struct WaterRenderSetup {
    bool render = false;                             // false: nothing is rendered or applied in this draw
    float left = 0, right = 0, bottom = 0, top = 0;  // the visible box
    eng::Mat4 projection;                            // orthographic over the box
    eng::Mat4 waterMVP;                              // projection x the liquid's local-to-world
    float pixelsPerUnit = 0;
    int width = 0, height = 0;  // the box in the viewer's pixels
    int refractionWidth = 0, refractionHeight = 0;
    int reflectionWidth = 0, reflectionHeight = 0;
    eng::Vec3 refractionPosition, reflectionPosition;  // where the hidden camera stands
    float reflectionLowerLimit = 0;                    // the top edge's height in the render's 0..1 space
};
WaterRenderSetup ComputeWaterRenderSetup(const WaterRenderInput& in, const WaterViewer& viewer);

// The engine's pool of temporary render textures and the GPU's progress through frames.
class WaterTexturePool {
public:
    virtual ~WaterTexturePool() = default;
    virtual std::shared_ptr<eng::RenderTexture> Get(int w, int h) = 0;
    virtual void Release(const std::shared_ptr<eng::RenderTexture>& rt) = 0;
    // The frame being drawn and the newest one the GPU has finished.
    virtual uint64_t CurrentFrame() = 0;
    virtual uint64_t FinishedFrame() = 0;
};

// The hidden camera: renders the box seen from `position` into `target`.
class WaterCamera {
public:
    virtual ~WaterCamera() = default;
    virtual void Render(const WaterRenderSetup& setup, eng::Vec3 position, uint32_t cullingMask,
                        const std::shared_ptr<eng::RenderTexture>& target, eng::Color clear) = 0;
};

// Renders the current textures of a draw: the refraction from its point, then the reflection
// from the mirrored one, both cleared to the viewer's background made transparent.
class WaterRenderTextures;
void RenderWaterTextures(const WaterRenderSetup& setup, const WaterRenderTextures& textures,
                         WaterCamera& camera, uint32_t refractionCullingMask, uint32_t reflectionCullingMask,
                         eng::Color viewerBackground);

// The textures of one liquid: each draw renders into new ones, while the material samples the
// newest render the GPU has already finished (the newest one at all until there is such a render).
// Sampling a texture that a render still queued on the GPU writes would make the driver wait for
// that render (and every frame before it) in the middle of the frame; a frame or two of delay in
// what the liquid shows behind it costs nothing to the eye. Renders no longer sampled go back to
// the pool once the GPU has finished every frame that may read them.
class WaterRenderTextures {
public:
    // Gives back what the GPU is done with, takes new textures of the sizes `setup` asks for to
    // render into, and picks what the material samples.
    void Exchange(const WaterRenderSetup& setup, bool refraction, bool reflection, WaterTexturePool& pool);
    // Gives everything back (the liquid is disabled or destroyed).
    void ReleaseAll(WaterTexturePool& pool);

    // What the material samples (null before the first render).
    const std::shared_ptr<eng::RenderTexture>& Refraction() const { return Shown().refraction; }
    const std::shared_ptr<eng::RenderTexture>& Reflection() const { return Shown().reflection; }
    // What this draw renders into.
    const std::shared_ptr<eng::RenderTexture>& DrawnRefraction() const { return Drawn().refraction; }
    const std::shared_ptr<eng::RenderTexture>& DrawnReflection() const { return Drawn().reflection; }
    // Textures taken from the pool and not yet given back.
    size_t Held() const;

private:
    struct Render {
        std::shared_ptr<eng::RenderTexture> refraction, reflection;
        uint64_t frame = 0;  // the frame that rendered it, or (retiring) the last that may read it
    };
    const Render& Shown() const { return rendered_.empty() ? none_ : rendered_.front(); }
    const Render& Drawn() const { return rendered_.empty() ? none_ : rendered_.back(); }
    // Oldest first; the front is what the material samples, the back what was rendered last.
    std::deque<Render> rendered_;
    std::deque<Render> retiring_;
    Render none_;
};

// The size a render of `size` pixels is asked of the pool at: the next multiple of
// kPooledTextureStep. The part of the liquid on screen changes by a pixel or two nearly every frame
// while the glass turns or fills; asked at its exact size the pool would make a new texture each
// frame and keep every one of them for seconds. The projection still maps the box onto the whole
// texture, so a slightly larger one only holds a few more pixels per unit.
inline constexpr int kPooledTextureStep = 32;
inline int PooledTextureSize(int size) {
    return (std::max(size, 1) + kPooledTextureStep - 1) / kPooledTextureStep * kPooledTextureStep;
}

// The engine's pool (RenderTexture::GetTemporary, at PooledTextureSize) and the current device's
// frames.
class EngineTexturePool : public WaterTexturePool {
public:
    std::shared_ptr<eng::RenderTexture> Get(int w, int h) override;
    void Release(const std::shared_ptr<eng::RenderTexture>& rt) override;
    uint64_t CurrentFrame() override;
    uint64_t FinishedFrame() override;
};

}  // namespace RippleSurfaceKit
