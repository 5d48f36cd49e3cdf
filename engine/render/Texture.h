#pragma once
// Textures live on the drawing device and are shared by handle (std::shared_ptr). Release()
// lets go of the device memory at once; a released texture stays a valid object that draws
// nothing, so a screen fading out after its art was freed keeps working.
//
// Loading: LoadTexture reads and decodes a PNG (or JPEG) under the asset root and uploads it;
// LoadTextureAsync reads and decodes on a worker and uploads on the main thread when the request
// is first seen done (IsDone) or at the renderer's next frame, whichever comes first.
//
// One picture per path: every load of a path whose picture is still on the device gets its own
// Texture over the same device texture, without reading or decoding anything. Each such texture
// is one user: its Release() (or its end) lets go of the picture for that user only, and the
// device memory is freed when the last user lets go; a later load decodes the file again.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/Device.h"

namespace eng {

class Sprite;
template <class T>
class ResourceRequest;

// Bytes that are written before they are read: growing it leaves the new bytes as they come
// (no zeroing of memory a decoder or a copy fills at once anyway).
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
};
using PixelBuffer = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// Decoded pixels, RGBA8, top row first (as image files store them) unless bottomRowFirst.
struct ImageData {
    int width = 0, height = 0;
    PixelBuffer rgba;
    bool bottomRowFirst = false;  // already in the order the device takes (no copy on upload)
};

// What one decode may allocate, checked against the file's header before any pixel memory is
// taken: no side beyond the device's texture limit and no more pixels than the budget.
struct ImageLimits {
    static constexpr int64_t kPixelBudget = int64_t(4096) * 4096;  // 64 MiB of RGBA
    int maxSide = 16384;
    int64_t maxPixels = kPixelBudget;
};
// The current device's texture limit with the pixel budget (safe to call from any thread).
ImageLimits CurrentImageLimits();

// Decodes PNG or JPEG bytes; a clear failure for anything else, for an image beyond `limits` and
// for a PNG whose header claims more pixels than its data could hold. `bottomRowFirst` asks for
// the rows in upload order, which a texture load uses to skip a copy.
Result<ImageData> DecodeImage(const uint8_t* bytes, size_t size, bool bottomRowFirst = false,
                              ImageLimits limits = CurrentImageLimits());

class Texture {
public:
    // A texture on the current device; pixels may be null (contents undefined until Update).
    // `pixels` for RGBA8 are top row first, like Image.
    static std::shared_ptr<Texture> Create(int w, int h, TextureFormat format, const void* pixels,
                                           std::string name = {});
    static std::shared_ptr<Texture> FromImage(const ImageData& image, std::string name = {});
    // A shared 1x1 white texture (what untextured graphics sample).
    static const std::shared_ptr<Texture>& White();

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TextureFormat Format() const { return format_; }
    const std::string& Name() const { return name_; }
    // The device object; 0 once released.
    DeviceHandle Handle() const { return handle_; }
    bool IsReleased() const { return handle_ == 0; }

    // Replaces a region (rows top first, tightly packed, in this texture's format); x, y from the
    // top left. Ignored once released. Like the sampling settings, it shows for every user of a
    // picture loaded by path.
    void Update(int x, int y, int w, int h, const void* pixels);
    void SetFilter(FilterMode f);
    void SetWrap(WrapMode w);
    FilterMode Filter() const { return filter_; }
    WrapMode Wrap() const { return wrap_; }

    // Lets go of the device memory now (freed unless other users of the picture hold it). Safe to
    // call twice; drawing with it afterwards draws nothing.
    void Release();

    // Device textures alive (not freed) right now, for leak checks in tests; the users of one
    // picture count once.
    static int LiveCount();

private:
    friend class RenderTexture;
    friend struct TextureCache;
    struct Storage;  // the device texture; shared by the users of one picture
    Texture() = default;
    static std::shared_ptr<Texture> Over(std::shared_ptr<Storage> storage, std::string name);
    std::shared_ptr<Storage> storage_;
    DeviceHandle handle_ = 0;  // storage_'s while this user holds it
    int width_ = 0, height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA8;
    FilterMode filter_ = FilterMode::Bilinear;
    WrapMode wrap_ = WrapMode::Clamp;
    std::string name_;
};

// A texture that cameras draw into.
class RenderTexture {
public:
    static std::shared_ptr<RenderTexture> Create(int w, int h, std::string name = {});
    // From the renderer's pool: a free one of that size, or a new one. Give it back with
    // ReleaseTemporary; pooled textures unused for a few frames are freed.
    static std::shared_ptr<RenderTexture> GetTemporary(int w, int h);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);

    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The colour texture, for materials that sample what was drawn.
    const std::shared_ptr<Texture>& ColorTexture() const { return color_; }
    DeviceHandle Target() const { return target_; }
    void Release();
    bool IsReleased() const { return target_ == 0; }

private:
    RenderTexture() = default;
    std::weak_ptr<GfxDevice> device_;
    std::shared_ptr<Texture> color_;
    DeviceHandle target_ = 0;
    int width_ = 0, height_ = 0;
};

// A background texture load.
class TextureRequest {
public:
    // True once the texture is uploaded or the load failed (main thread only: it may upload).
    bool IsDone();
    float Progress() const;
    // The texture once done (null when the load failed).
    std::shared_ptr<Texture> GetTexture();
    // The whole texture as a sprite (pivot at the centre), made on first call once done.
    std::shared_ptr<Sprite> GetSprite(float pixelsPerUnit = 100);
    const std::string& Path() const { return path_; }
    // Runs once on the main thread when the request is done (at once if it already is).
    void OnDone(std::function<void(TextureRequest&)> fn);

private:
    friend std::shared_ptr<TextureRequest> LoadTextureAsync(std::string_view path);
    // Reads and decodes several pictures at once on the job workers, uploads them here and returns
    // them in order (a screen that needs all of its art before its first frame). Failures are logged
    // and come back as failures.
    std::vector<Result<std::shared_ptr<Texture>>> LoadTextures(const std::vector<std::string>& paths);
    friend class Renderer;
    bool Poll();
    std::string path_, key_;
    std::shared_ptr<ResourceRequest<ImageData>> pending_;
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<Sprite> sprite_;
    std::vector<std::function<void(TextureRequest&)>> onDone_;
    bool done_ = false;
};

// Reads, decodes and uploads at once; a missing or broken file is a logged failure. A picture
// decoded ahead is only uploaded; one still on the device is shared (nothing read).
Result<std::shared_ptr<Texture>> LoadTexture(std::string_view path);
// Reads and decodes a picture on the calling thread (a scene's preload job on a worker) and keeps
// the pixels for the next LoadTexture of the same path, which then only uploads them. A file that
// cannot be read or decoded is left for that LoadTexture to report. A picture still on the
// device is not decoded again.
void DecodeAhead(std::string_view path);
// Pictures decoded ahead and not yet loaded.
size_t DecodedAheadCount();
std::shared_ptr<TextureRequest> LoadTextureAsync(std::string_view path);
// Reads and decodes several pictures at once on the job workers, uploads them here and returns
// them in order (a screen that needs all of its art before its first frame). Failures are logged
// and come back as failures.
std::vector<Result<std::shared_ptr<Texture>>> LoadTextures(const std::vector<std::string>& paths);

// The device new textures go to: the renderer's, or a shared null device when there is none.
std::shared_ptr<GfxDevice> CurrentDevice();
void SetCurrentDevice(std::shared_ptr<GfxDevice> device);

}  // namespace eng
