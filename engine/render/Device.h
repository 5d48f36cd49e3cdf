#pragma once
// The drawing device: what the renderer asks of the GPU. GlDevice is OpenGL ES 3.0 (the
// shaders are GLSL ES 3.00, the same on phones); NullDevice records every draw so scenes run in
// tests without a GPU and tests can check what would have been drawn.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Types.h"

namespace eng {

enum class TextureFormat {
    RGBA8,
    Alpha8,  // one byte of coverage, sampled as white with that alpha (glyph atlases)
};
enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

struct UniformValue {
    enum class Kind { Float, Vec4, Mat4 };
    PropertyId id = 0;
    Kind kind = Kind::Float;
    float v[16] = {};
};

struct TextureBinding {
    PropertyId id = 0;
    DeviceHandle texture = 0;
};

// One draw: a program, geometry (streamed from memory or from a device buffer), its uniforms
// and textures, and the fixed-function state.
struct DrawCall {
    DeviceHandle program = 0;
    const Vertex* vertices = nullptr;  // streamed geometry, when vertexBuffer is 0
    uint32_t vertexCount = 0;
    const uint32_t* indices = nullptr;
    uint32_t indexCount = 0;
    DeviceHandle vertexBuffer = 0;  // a mesh's own buffers, uploaded when the mesh changed
    DeviceHandle indexBuffer = 0;
    std::span<const UniformValue> uniforms;
    std::span<const TextureBinding> textures;
    BlendMode blend = BlendMode::Alpha;
    StencilState stencil;
    bool colorWrite = true;
    // The part of the pass's viewport the draw may touch, in 0..1 of it from the bottom left;
    // unset: all of it.
    std::optional<Rect> clip;
    // What the null device records; the GL device ignores these.
    const std::string* shaderName = nullptr;
    const std::string* materialName = nullptr;
    const std::vector<std::string>* keywords = nullptr;
    const char* label = nullptr;  // the node or component that drew
};

// A pass starts drawing into a target (0: the screen) and may clear it first.
struct PassDesc {
    DeviceHandle target = 0;
    int x = 0, y = 0, width = 0, height = 0;  // viewport in the target's pixels, from the bottom left
    bool clearColor = false;
    Color color = Color::Black();
    bool clearStencil = true;
    const char* label = nullptr;
};

class GfxDevice {
public:
    virtual ~GfxDevice() = default;
    virtual bool IsNull() const = 0;
    virtual const char* Name() const = 0;
    // The longest side a texture may have (GL_MAX_TEXTURE_SIZE); images beyond it are refused
    // before they are decoded.
    virtual int MaxTextureSize() const { return 16384; }

    virtual DeviceHandle CreateTexture(int w, int h, TextureFormat format, const void* pixels,
                                       FilterMode filter, WrapMode wrap) = 0;
    // Replaces a region; rows bottom first as GL takes them, tightly packed.
    virtual void UpdateTexture(DeviceHandle texture, int x, int y, int w, int h, TextureFormat format,
                               const void* pixels) = 0;
    virtual void SetTextureSampling(DeviceHandle texture, FilterMode filter, WrapMode wrap) = 0;
    virtual void DestroyTexture(DeviceHandle texture) = 0;

    // A target drawing into `colorTexture` (with its own stencil buffer).
    virtual DeviceHandle CreateRenderTarget(DeviceHandle colorTexture, int w, int h) = 0;
    virtual void DestroyRenderTarget(DeviceHandle target) = 0;

    // Compiles and links; on failure returns 0 and fills `error`.
    virtual DeviceHandle CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                       std::string& error) = 0;
    virtual void DestroyProgram(DeviceHandle program) = 0;

    // Geometry kept on the device (dynamic meshes). Sizes are in elements.
    virtual DeviceHandle CreateBuffer() = 0;
    virtual void UpdateVertexBuffer(DeviceHandle buffer, const Vertex* vertices, uint32_t count) = 0;
    virtual void UpdateIndexBuffer(DeviceHandle buffer, const uint32_t* indices, uint32_t count) = 0;
    virtual void DestroyBuffer(DeviceHandle buffer) = 0;

    // Frame: the drawable's size in pixels; passes and draws go in between.
    virtual void BeginFrame(int drawableWidth, int drawableHeight) = 0;
    virtual void BeginPass(const PassDesc& pass) = 0;
    virtual void Draw(const DrawCall& call) = 0;
    virtual void EndFrame() = 0;

    // Frames in flight. BeginFrame numbers frames from 1; after EndFrame the GPU may still be
    // reading what a frame used (its textures, its buffers) until FinishedFrame() reaches it.
    // Writing into a texture a frame in flight reads makes the driver wait for that frame, so
    // whoever updates textures every frame (the glyph atlas) writes into ones no such frame reads.
    // The frame open now, or the last one closed.
    virtual uint64_t CurrentFrame() const = 0;
    // The newest frame the GPU has finished (every earlier one is finished too); polls.
    virtual uint64_t FinishedFrame() = 0;
    // Blocks until the GPU has finished `frame`.
    virtual void WaitForFrame(uint64_t frame) = 0;
};

// What the null device remembers of one draw.
struct RecordedDraw {
    std::string shader, material, label;
    std::vector<std::string> keywords;
    std::vector<Vertex> vertices;  // streamed vertices, or a copy of the mesh buffer's
    std::vector<uint32_t> indices;
    std::vector<TextureBinding> textures;
    std::vector<UniformValue> uniforms;
    DeviceHandle target = 0;  // the pass's target
    int pass = 0;             // index into Passes()
    BlendMode blend = BlendMode::Alpha;
    StencilState stencil;
    bool colorWrite = true;
    std::optional<Rect> clip;

    // The first texture bound (normally _MainTex), 0 if none.
    DeviceHandle MainTexture() const { return textures.empty() ? 0 : textures.front().texture; }
    const UniformValue* Uniform(std::string_view name) const;
};

class NullDevice : public GfxDevice {
public:
    bool IsNull() const override { return true; }
    const char* Name() const override { return "null"; }

    DeviceHandle CreateTexture(int w, int h, TextureFormat format, const void* pixels, FilterMode filter,
                               WrapMode wrap) override;
    void UpdateTexture(DeviceHandle texture, int, int, int, int, TextureFormat, const void*) override;
    void SetTextureSampling(DeviceHandle, FilterMode, WrapMode) override {}
    void DestroyTexture(DeviceHandle texture) override;
    DeviceHandle CreateRenderTarget(DeviceHandle colorTexture, int w, int h) override;
    void DestroyRenderTarget(DeviceHandle target) override;
    DeviceHandle CreateProgram(const std::string& vs, const std::string& fs, std::string& error) override;
    void DestroyProgram(DeviceHandle) override {}
    DeviceHandle CreateBuffer() override;
    void UpdateVertexBuffer(DeviceHandle buffer, const Vertex* vertices, uint32_t count) override;
    void UpdateIndexBuffer(DeviceHandle buffer, const uint32_t* indices, uint32_t count) override;
    void DestroyBuffer(DeviceHandle buffer) override;
    void BeginFrame(int w, int h) override;
    void BeginPass(const PassDesc& pass) override;
    void Draw(const DrawCall& call) override;
    void EndFrame() override { open_ = false; }
    uint64_t CurrentFrame() const override { return frame_; }
    uint64_t FinishedFrame() override;
    void WaitForFrame(uint64_t frame) override;

    // Plays a GPU that finishes each frame `frames` frames after it was closed (0: at once, the
    // default), so tests see frames in flight the way a real driver keeps them.
    void SetGpuLag(int frames) { gpuLag_ = frames < 0 ? 0 : frames; }
    // Texture updates that would have made a real driver wait: into a texture a draw of a frame
    // not yet finished (the open one included) has read.
    int UpdatesInFlight() const { return updatesInFlight_; }

    // The draws and passes of the last frame (cleared by BeginFrame).
    const std::vector<RecordedDraw>& Draws() const { return draws_; }
    const std::vector<PassDesc>& Passes() const { return passes_; }
    // Textures alive on the device right now.
    size_t LiveTextures() const { return liveTextures_; }
    int BufferUploads() const { return bufferUploads_; }
    int TextureUpdates() const { return textureUpdates_; }
    // Off: draws are counted but their vertices are not copied (benchmarks).
    void SetRecordGeometry(bool on) { recordGeometry_ = on; }
    // Draws whose shader, material or label contains `text`.
    std::vector<const RecordedDraw*> DrawsMatching(std::string_view text) const;

private:
    struct Buffer {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
    };
    std::vector<RecordedDraw> draws_;
    std::vector<PassDesc> passes_;
    std::unordered_map<DeviceHandle, Buffer> buffers_;
    DeviceHandle next_ = 1;
    size_t liveTextures_ = 0;
    int bufferUploads_ = 0;
    int textureUpdates_ = 0;
    bool recordGeometry_ = true;
    DeviceHandle currentTarget_ = 0;
    uint64_t frame_ = 0, waitedFor_ = 0;
    bool open_ = false;
    int gpuLag_ = 0;
    int updatesInFlight_ = 0;
    std::unordered_map<DeviceHandle, uint64_t> lastRead_;  // texture -> the last frame that drew with it
};

// The OpenGL ES 3.0 device; needs a current context (created by the program).
std::shared_ptr<GfxDevice> CreateGlDevice();

}  // namespace eng
