#include "engine/render/Texture.h"

#include <png.h>
#include <setjmp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"

// After <cstdio>: jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace eng {
namespace {
std::atomic<int> g_live{0};
// The current device's texture limit, for decodes on the workers (the device itself is the main
// thread's).
std::atomic<int> g_maxTextureSide{16384};

std::shared_ptr<GfxDevice>& DeviceSlot() {
    static std::shared_ptr<GfxDevice> device;
    return device;
}

int BytesPerPixel(TextureFormat f) {
    return f == TextureFormat::Alpha8 ? 1 : 4;
}

// Rows top first (image order) to bottom first (GL order).
PixelBuffer FlipRows(const void* pixels, int w, int h, int bpp) {
    PixelBuffer out(size_t(w) * size_t(h) * size_t(bpp));
    const auto* src = static_cast<const uint8_t*>(pixels);
    size_t row = size_t(w) * size_t(bpp);
    for (int y = 0; y < h; ++y) std::memcpy(&out[size_t(h - 1 - y) * row], src + size_t(y) * row, row);
    return out;
}
}  // namespace

std::shared_ptr<GfxDevice> CurrentDevice() {
    auto& d = DeviceSlot();
    if (!d) d = std::make_shared<NullDevice>();
    return d;
}

void SetCurrentDevice(std::shared_ptr<GfxDevice> device) {
    g_maxTextureSide = device ? std::max(device->MaxTextureSize(), 1) : 16384;
    DeviceSlot() = std::move(device);
}

ImageLimits CurrentImageLimits() {
    ImageLimits limits;
    limits.maxSide = g_maxTextureSide.load();
    return limits;
}

namespace {
// PNG through libpng: a full-screen picture decodes faster than with stb_image, which keeps the
// first frame of a screen with a large background quick. No colour-space conversion is done:
// pictures are drawn with the values they store.
struct PngReader {
    const uint8_t* data;
    size_t size, pos;
};

// The bytes of compressed pixel data (IDAT chunks) the file holds, read from the chunk headers.
uint64_t PngDataBytes(const uint8_t* bytes, size_t size) {
    uint64_t total = 0;
    for (size_t pos = 8; pos + 8 <= size;) {
        uint32_t length = uint32_t(bytes[pos]) << 24 | uint32_t(bytes[pos + 1]) << 16 |
                          uint32_t(bytes[pos + 2]) << 8 | uint32_t(bytes[pos + 3]);
        uint64_t there = std::min<uint64_t>(length, size - pos - 8);  // a cut chunk counts what is there
        if (std::memcmp(bytes + pos + 4, "IDAT", 4) == 0) total += there;
        if (std::memcmp(bytes + pos + 4, "IEND", 4) == 0) break;
        pos += 12 + size_t(there);
    }
    return total;
}

// Deflate packs at most 1032 bytes into one (runs of 258 bytes in two bits each and a little
// framing); a file whose pixel data would need more is lying about its size.
constexpr uint64_t kDeflateBest = 1032;

// Why an image of w x h (bitsPerPixel as stored) may not be decoded, or empty when it may.
std::string RefuseImage(uint64_t w, uint64_t h, uint64_t bitsPerPixel, std::optional<uint64_t> dataBytes,
                        const ImageLimits& limits) {
    if (w == 0 || h == 0) return fmt::format("the image is {}x{}", w, h);
    if (w > uint64_t(limits.maxSide) || h > uint64_t(limits.maxSide))
        return fmt::format("the image is {}x{}, beyond the device's limit of {} a side", w, h,
                           limits.maxSide);
    if (w * h > uint64_t(limits.maxPixels))
        return fmt::format("the image is {}x{}, beyond the budget of {} pixels", w, h, limits.maxPixels);
    uint64_t raw = (w * bitsPerPixel + 7) / 8 * h;
    if (dataBytes && *dataBytes * kDeflateBest + kDeflateBest < raw)
        return fmt::format("the header says {}x{} but the file holds only {} bytes of pixel data", w, h,
                           *dataBytes);
    return {};
}

// Out of line, so no variable of these allocations lives in a frame that libpng or libjpeg may jump
// back into (GCC rightly warns that a longjmp could clobber it there).
[[gnu::noinline]] void AllocatePixels(ImageData& out, size_t w, size_t h) {
    out.rgba.resize(w * h * 4);
}
[[gnu::noinline]] void AllocateRows(std::vector<png_bytep>& rows, size_t h) {
    rows.resize(h);
}

std::optional<Result<ImageData>> DecodePng(const uint8_t* bytes, size_t size, bool bottomRowFirst,
                                           const ImageLimits& limits) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Result<ImageData>::Fail("PNG decoder could not start");
    }
    ImageData out;
    std::vector<png_bytep> rows;
    PngReader reader{bytes, size, 0};
    // libpng reports errors by jumping back here; nothing with a destructor is created below it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Result<ImageData>::Fail("broken PNG");
    }
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep dst, png_size_t n) {
        auto* r = static_cast<PngReader*>(png_get_io_ptr(p));
        if (n > r->size - r->pos) png_error(p, "truncated");
        std::memcpy(dst, r->data + r->pos, n);
        r->pos += n;
    });
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    // Checked on the header alone, before a byte of pixel memory is taken.
    if (std::string why = RefuseImage(w, h, uint64_t(png_get_channels(png, info)) * uint64_t(depth),
                                      PngDataBytes(bytes, size), limits);
        !why.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Result<ImageData>::Fail("PNG refused: " + why);
    }
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.width = int(w);
    out.height = int(h);
    AllocatePixels(out, w, h);
    AllocateRows(rows, h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = out.rgba.data() + size_t(bottomRowFirst ? h - 1 - y : y) * w * 4;
    out.bottomRowFirst = bottomRowFirst;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

// JPEG through libjpeg-turbo (stb_image's JPEG reader, which this replaced, wrote past its Huffman
// tables on a crafted file). libjpeg reports errors by jumping back, as libpng does.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

std::optional<Result<ImageData>> DecodeJpeg(const uint8_t* bytes, size_t size, bool bottomRowFirst,
                                            const ImageLimits& limits) {
    if (size < 3 || bytes[0] != 0xff || bytes[1] != 0xd8 || bytes[2] != 0xff) return std::nullopt;
    jpeg_decompress_struct jpeg;
    JpegError error;
    jpeg.err = jpeg_std_error(&error.manager);
    error.message[0] = 0;
    error.manager.error_exit = [](j_common_ptr c) {
        auto* e = reinterpret_cast<JpegError*>(c->err);
        (*c->err->format_message)(c, e->message);
        longjmp(e->jump, 1);
    };
    error.manager.output_message = [](j_common_ptr) {};  // warnings on damaged data stay quiet
    ImageData out;
    // Nothing with a destructor is created below this point while libjpeg may still jump.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&jpeg);
        return Result<ImageData>::Fail(std::string("broken JPEG: ") + error.message);
    }
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&jpeg, TRUE);
    if (std::string why = RefuseImage(jpeg.image_width, jpeg.image_height,
                                      uint64_t(std::max(jpeg.num_components, 1)) * 8, std::nullopt, limits);
        !why.empty()) {
        jpeg_destroy_decompress(&jpeg);
        return Result<ImageData>::Fail("JPEG refused: " + why);
    }
    jpeg.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&jpeg);
    const size_t w = jpeg.output_width, h = jpeg.output_height;
    out.width = int(w);
    out.height = int(h);
    AllocatePixels(out, w, h);
    out.bottomRowFirst = bottomRowFirst;
    while (jpeg.output_scanline < h) {
        size_t y = jpeg.output_scanline;
        JSAMPROW row = out.rgba.data() + (bottomRowFirst ? h - 1 - y : y) * w * 4;
        if (jpeg_read_scanlines(&jpeg, &row, 1) != 1) break;
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    return out;
}
}  // namespace

Result<ImageData> DecodeImage(const uint8_t* bytes, size_t size, bool bottomRowFirst, ImageLimits limits) {
    if (!bytes || size == 0) return Result<ImageData>::Fail("empty image data");
    if (size > size_t(INT32_MAX)) return Result<ImageData>::Fail("image data too large");
    if (auto png = DecodePng(bytes, size, bottomRowFirst, limits)) return std::move(*png);
    if (auto jpeg = DecodeJpeg(bytes, size, bottomRowFirst, limits)) return std::move(*jpeg);
    return Result<ImageData>::Fail("not a PNG or JPEG image");
}

struct Texture::Storage {
    std::weak_ptr<GfxDevice> device;
    DeviceHandle handle = 0;
    int width = 1, height = 1;
    TextureFormat format = TextureFormat::RGBA8;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
    std::string key;  // the picture's entry in the cache; empty for textures not loaded by path

    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage();
};

// The pictures loaded by path that some user still holds, by root and path. Entries are weak:
// the users own the device textures, and the last one to go frees it and its entry.
struct TextureCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<Texture::Storage>> byKey;

    static TextureCache& Get() {
        // Never destroyed: a texture kept in a static may end after every other static.
        static auto* cache = new TextureCache;
        return *cache;
    }
    static std::string Key(std::string_view path) {
        std::string key = Resources::Root();
        key += '\n';
        key += path;
        return key;
    }
    // A new user of the picture under `key` on the current device, or null (main thread).
    static std::shared_ptr<Texture> Find(const std::string& key, std::string name) {
        std::shared_ptr<Texture::Storage> storage;
        {
            TextureCache& c = Get();
            std::lock_guard lock(c.mutex);
            auto it = c.byKey.find(key);
            if (it == c.byKey.end()) return nullptr;
            storage = it->second.lock();
        }
        if (!storage || !storage->handle || storage->device.lock() != CurrentDevice()) return nullptr;
        return Texture::Over(std::move(storage), std::move(name));
    }
    // Is a picture held under `key` (any thread; takes no share of it).
    static bool Holds(const std::string& key) {
        TextureCache& c = Get();
        std::lock_guard lock(c.mutex);
        auto it = c.byKey.find(key);
        return it != c.byKey.end() && !it->second.expired();
    }
    // A device texture on the current device; pixels bottom row first (or null).
    static std::shared_ptr<Texture::Storage> NewStorage(int w, int h, TextureFormat format,
                                                        const void* bottomFirstPixels) {
        auto s = std::make_shared<Texture::Storage>();
        s->width = std::max(w, 1);
        s->height = std::max(h, 1);
        s->format = format;
        auto device = CurrentDevice();
        s->device = device;
        s->handle = device->CreateTexture(s->width, s->height, format, bottomFirstPixels, s->filter, s->wrap);
        if (s->handle) ++g_live;
        return s;
    }
    // Makes a freshly uploaded texture the picture of `key`.
    static std::shared_ptr<Texture> Put(const std::string& key, std::shared_ptr<Texture> fresh) {
        if (!fresh || !fresh->storage_ || !fresh->handle_) return fresh;
        fresh->storage_->key = key;
        TextureCache& c = Get();
        std::lock_guard lock(c.mutex);
        c.byKey[key] = fresh->storage_;
        return fresh;
    }
};

Texture::Storage::~Storage() {
    if (handle) {
        if (auto d = device.lock()) d->DestroyTexture(handle);
        --g_live;
    }
    if (key.empty()) return;
    TextureCache& c = TextureCache::Get();
    std::lock_guard lock(c.mutex);
    // A later load may have put another picture under the key (another device); that one stays.
    if (auto it = c.byKey.find(key); it != c.byKey.end() && it->second.expired()) c.byKey.erase(it);
}

std::shared_ptr<Texture> Texture::Over(std::shared_ptr<Storage> storage, std::string name) {
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = storage->width;
    t->height_ = storage->height;
    t->format_ = storage->format;
    t->filter_ = storage->filter;
    t->wrap_ = storage->wrap;
    t->handle_ = storage->handle;
    t->name_ = std::move(name);
    t->storage_ = std::move(storage);
    return t;
}

std::shared_ptr<Texture> Texture::Create(int w, int h, TextureFormat format, const void* pixels,
                                         std::string name) {
    int cw = std::max(w, 1), ch = std::max(h, 1);
    PixelBuffer flipped;
    if (pixels && !CurrentDevice()->IsNull()) flipped = FlipRows(pixels, cw, ch, BytesPerPixel(format));
    return Over(TextureCache::NewStorage(cw, ch, format, flipped.empty() ? nullptr : flipped.data()),
                std::move(name));
}

std::shared_ptr<Texture> Texture::FromImage(const ImageData& image, std::string name) {
    if (!image.bottomRowFirst)
        return Create(image.width, image.height, TextureFormat::RGBA8, image.rgba.data(), std::move(name));
    int w = std::max(image.width, 1), h = std::max(image.height, 1);
    bool fits = image.rgba.size() >= size_t(w) * size_t(h) * 4;
    return Over(TextureCache::NewStorage(w, h, TextureFormat::RGBA8, fits ? image.rgba.data() : nullptr),
                std::move(name));
}

const std::shared_ptr<Texture>& Texture::White() {
    // One per device: a device change (tests, the program installing GL) makes a new one.
    static std::shared_ptr<Texture> white;
    static std::weak_ptr<GfxDevice> made;
    auto device = CurrentDevice();
    if (!white || made.lock() != device || white->IsReleased()) {
        const uint8_t px[4] = {255, 255, 255, 255};
        white = Create(1, 1, TextureFormat::RGBA8, px, "White");
        made = device;
    }
    return white;
}

Texture::~Texture() {
    Release();
}

void Texture::Update(int x, int y, int w, int h, const void* pixels) {
    if (!handle_ || w <= 0 || h <= 0 || !pixels) return;
    if (x < 0 || y < 0 || x + w > width_ || y + h > height_) {
        Log::Error("RENDER: texture update {}x{} at {},{} is outside {} ({}x{})", w, h, x, y, name_, width_,
                   height_);
        return;
    }
    auto device = storage_->device.lock();
    if (!device) return;
    if (device->IsNull()) {
        device->UpdateTexture(handle_, x, height_ - y - h, w, h, format_, pixels);
        return;
    }
    auto flipped = FlipRows(pixels, w, h, BytesPerPixel(format_));
    device->UpdateTexture(handle_, x, height_ - y - h, w, h, format_, flipped.data());
}

void Texture::SetFilter(FilterMode f) {
    filter_ = f;
    if (!handle_) return;
    storage_->filter = f;
    if (auto d = storage_->device.lock()) d->SetTextureSampling(handle_, filter_, wrap_);
}

void Texture::SetWrap(WrapMode w) {
    wrap_ = w;
    if (!handle_) return;
    storage_->wrap = w;
    if (auto d = storage_->device.lock()) d->SetTextureSampling(handle_, filter_, wrap_);
}

void Texture::Release() {
    handle_ = 0;
    storage_.reset();  // the last user frees the device texture
}

int Texture::LiveCount() {
    return g_live.load();
}

std::shared_ptr<RenderTexture> RenderTexture::Create(int w, int h, std::string name) {
    std::shared_ptr<RenderTexture> rt(new RenderTexture());
    rt->width_ = std::max(w, 1);
    rt->height_ = std::max(h, 1);
    rt->color_ = Texture::Create(rt->width_, rt->height_, TextureFormat::RGBA8, nullptr,
                                 name.empty() ? "RenderTexture" : std::move(name));
    auto device = CurrentDevice();
    rt->device_ = device;
    rt->target_ = device->CreateRenderTarget(rt->color_->Handle(), rt->width_, rt->height_);
    if (!rt->target_) rt->color_->Release();
    return rt;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int w, int h) {
    if (Renderer* r = Renderer::Current()) return r->GetTemporary(w, h);
    return Create(w, h, "Temporary");
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
    if (!rt) return;
    if (Renderer* r = Renderer::Current())
        r->ReleaseTemporary(rt);
    else
        rt->Release();
}

RenderTexture::~RenderTexture() {
    Release();
}

void RenderTexture::Release() {
    if (target_) {
        if (auto d = device_.lock()) d->DestroyRenderTarget(target_);
        target_ = 0;
    }
    if (color_) color_->Release();
}

namespace {

// Pictures decoded ahead by scene preloads, waiting for their LoadTexture.
struct DecodedAhead {
    std::mutex mutex;
    std::unordered_map<std::string, ImageData> images;
};

DecodedAhead& Ahead() {
    // Never destroyed: a preload job still decoding on a worker when the program exits (a quit
    // while a scene loads) would otherwise write into a map the exit handlers already freed.
    static auto* ahead = new DecodedAhead;
    return *ahead;
}

std::optional<ImageData> TakeDecodedAhead(std::string_view path) {
    DecodedAhead& a = Ahead();
    std::lock_guard lock(a.mutex);
    auto it = a.images.find(std::string(path));
    if (it == a.images.end()) return std::nullopt;
    ImageData image = std::move(it->second);
    a.images.erase(it);
    return image;
}

}  // namespace

void DecodeAhead(std::string_view path) {
    if (TextureCache::Holds(TextureCache::Key(path))) return;  // its load shares what is on the device
    {
        DecodedAhead& a = Ahead();
        std::lock_guard lock(a.mutex);
        if (a.images.contains(std::string(path))) return;
    }
    auto bytes = Resources::LoadBytes(path);
    if (!bytes) return;  // LoadTexture reports it when the picture is asked for
    auto image = DecodeImage(bytes->data(), bytes->size(), true);
    if (!image) return;
    DecodedAhead& a = Ahead();
    std::lock_guard lock(a.mutex);
    a.images.try_emplace(std::string(path), std::move(*image));
}

size_t DecodedAheadCount() {
    DecodedAhead& a = Ahead();
    std::lock_guard lock(a.mutex);
    return a.images.size();
}

namespace {
Result<ImageData> ReadAndDecode(const std::string& path) {
    auto bytes = Resources::LoadBytes(path);
    if (!bytes) return Result<ImageData>::Fail(bytes.ErrorMessage());
    auto image = DecodeImage(bytes->data(), bytes->size(), true);
    if (!image) Log::Error("RES: {} could not be decoded: {}", path, image.ErrorMessage());
    return image;
}
}  // namespace

Result<std::shared_ptr<Texture>> LoadTexture(std::string_view path) {
    std::string key = TextureCache::Key(path);
    if (auto shared = TextureCache::Find(key, std::string(path))) {
        TakeDecodedAhead(path);  // a preload of it is not needed any more
        return shared;
    }
    if (std::optional<ImageData> ready = TakeDecodedAhead(path))
        return TextureCache::Put(key, Texture::FromImage(*ready, std::string(path)));
    auto image = ReadAndDecode(std::string(path));
    if (!image) return Result<std::shared_ptr<Texture>>::Fail(image.ErrorMessage());
    return TextureCache::Put(key, Texture::FromImage(*image, std::string(path)));
}

std::vector<Result<std::shared_ptr<Texture>>> LoadTextures(const std::vector<std::string>& paths) {
    using TextureResult = Result<std::shared_ptr<Texture>>;
    std::vector<std::optional<TextureResult>> out(paths.size());
    // What is on the device already is shared; each other path is read once, however often listed.
    std::vector<std::string> keys(paths.size());
    std::vector<size_t> toDecode;
    std::unordered_map<std::string, size_t> firstOf;
    for (size_t i = 0; i < paths.size(); ++i) {
        keys[i] = TextureCache::Key(paths[i]);
        if (auto shared = TextureCache::Find(keys[i], paths[i])) {
            TakeDecodedAhead(paths[i]);
            out[i] = TextureResult(std::move(shared));
        } else if (firstOf.try_emplace(keys[i], i).second) {
            toDecode.push_back(i);
        }
    }
    struct Batch {
        std::vector<std::string> paths;
        std::vector<std::optional<Result<ImageData>>> decoded;
        std::atomic<size_t> next{0};
        size_t finished = 0;  // under mutex
        std::mutex mutex;
        std::condition_variable allDone;
        // Takes pictures off the shared counter until none are left.
        void Drain() {
            for (size_t i; (i = next.fetch_add(1)) < paths.size();) {
                std::optional<ImageData> ahead = TakeDecodedAhead(paths[i]);
                Result<ImageData> image =
                    ahead ? Result<ImageData>(std::move(*ahead)) : ReadAndDecode(paths[i]);
                std::lock_guard lock(mutex);
                decoded[i] = std::move(image);
                if (++finished == paths.size()) allDone.notify_all();
            }
        }
    };
    auto batch = std::make_shared<Batch>();
    for (size_t i : toDecode) batch->paths.push_back(paths[i]);
    batch->decoded.resize(batch->paths.size());
    // The pool's workers and this thread decode side by side. A worker that comes to it late finds
    // nothing left and only drops its share of the batch, so a busy pool delays nothing here.
    size_t helpers = std::min<size_t>(batch->paths.empty() ? 0 : batch->paths.size() - 1,
                                      size_t(Jobs::Get().ThreadCount()));
    for (size_t h = 0; h < helpers; ++h) Jobs::Get().Run([batch] { batch->Drain(); });
    batch->Drain();
    {
        std::unique_lock lock(batch->mutex);
        batch->allDone.wait(lock, [&] { return batch->finished == batch->paths.size(); });
    }
    for (size_t k = 0; k < toDecode.size(); ++k) {
        size_t i = toDecode[k];
        Result<ImageData>& image = *batch->decoded[k];
        if (image.Ok())
            out[i] = TextureResult(TextureCache::Put(keys[i], Texture::FromImage(image.Value(), paths[i])));
        else
            out[i] = TextureResult::Fail(image.ErrorMessage());
        image = Result<ImageData>::Fail("uploaded");  // the pixels are on the device now
    }
    std::vector<TextureResult> results;
    results.reserve(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!out[i]) {  // listed twice: the first listing's picture
            const TextureResult& first = *out[firstOf.at(keys[i])];
            if (first.Ok())
                out[i] = TextureResult(TextureCache::Find(keys[i], paths[i]));
            else
                out[i] = TextureResult::Fail(first.ErrorMessage());
        }
        results.push_back(std::move(*out[i]));
    }
    return results;
}

std::shared_ptr<TextureRequest> LoadTextureAsync(std::string_view path) {
    auto req = std::shared_ptr<TextureRequest>(new TextureRequest());
    req->path_ = std::string(path);
    req->key_ = TextureCache::Key(path);
    if (auto shared = TextureCache::Find(req->key_, req->path_)) {
        req->texture_ = std::move(shared);
        req->done_ = true;
        return req;
    }
    req->pending_ = Resources::LoadAsync<ImageData>(
        path, [](Bytes&& bytes) { return DecodeImage(bytes.data(), bytes.size(), true); });
    if (Renderer* r = Renderer::Current()) r->Track(req);
    return req;
}

bool TextureRequest::Poll() {
    if (done_) return true;
    if (!pending_ || !pending_->IsDone()) return false;
    const auto& result = pending_->Result();
    if (result.Ok()) {
        // A load of the same path may have put it on the device meanwhile.
        texture_ = TextureCache::Find(key_, path_);
        if (!texture_) texture_ = TextureCache::Put(key_, Texture::FromImage(result.Value(), path_));
    } else {
        Log::Error("RES: {} could not be loaded: {}", path_, result.ErrorMessage());
    }
    pending_.reset();  // the decoded pixels are no longer needed
    done_ = true;
    auto callbacks = std::move(onDone_);
    onDone_.clear();
    for (auto& fn : callbacks) fn(*this);
    return true;
}

bool TextureRequest::IsDone() {
    return Poll();
}

float TextureRequest::Progress() const {
    if (done_) return 1;
    return pending_ ? pending_->Progress() * 0.99f : 0;
}

std::shared_ptr<Texture> TextureRequest::GetTexture() {
    Poll();
    return texture_;
}

std::shared_ptr<Sprite> TextureRequest::GetSprite(float pixelsPerUnit) {
    if (!Poll() || !texture_) return nullptr;
    if (!sprite_) sprite_ = Sprite::FromTexture(texture_, pixelsPerUnit);
    return sprite_;
}

void TextureRequest::OnDone(std::function<void(TextureRequest&)> fn) {
    if (done_) {
        fn(*this);
        return;
    }
    onDone_.push_back(std::move(fn));
}

}  // namespace eng
