// The OpenGL ES 3.0 device. Everything goes through libepoxy, so the same calls run on a desktop
// driver, Mesa's llvmpipe in headless runs and a phone's GLES driver.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Device.h"
#include "engine/render/GlApi.h"

namespace eng {
namespace {
#ifdef __EMSCRIPTEN__
// Rows of one-byte coverage, tightly packed, as white RGBA pixels with the coverage as alpha.
std::vector<unsigned char> WhiteWithAlpha(const void* coverage, int w, int h) {
    const auto* a = static_cast<const unsigned char*>(coverage);
    // Every byte starts at 255, so only each fourth one needs writing: coverage 0, 128 becomes 255
    // 255 255 0, 255 255 255 128.
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4, 255);
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) rgba[i * 4 + 3] = a[i];
    return rgba;
}
#endif

GLenum Compare(CompareFunc f) {
    switch (f) {
        case CompareFunc::Always:
            return GL_ALWAYS;
        case CompareFunc::Never:
            return GL_NEVER;
        case CompareFunc::Equal:
            return GL_EQUAL;
        case CompareFunc::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunc::Less:
            return GL_LESS;
        case CompareFunc::LessEqual:
            return GL_LEQUAL;
        case CompareFunc::Greater:
            return GL_GREATER;
        case CompareFunc::GreaterEqual:
            return GL_GEQUAL;
    }
    // Reached only by a value outside the enum; the test then passes, as if there were none.
    return GL_ALWAYS;
}

GLenum Op(StencilOp o) {
    switch (o) {
        case StencilOp::Keep:
            return GL_KEEP;
        case StencilOp::Zero:
            return GL_ZERO;
        case StencilOp::Replace:
            return GL_REPLACE;
        case StencilOp::Increment:
            return GL_INCR;
        case StencilOp::Decrement:
            return GL_DECR;
        case StencilOp::Invert:
            return GL_INVERT;
    }
    return GL_KEEP;
}

// Carries out the device calls in GL and remembers the program, blend mode and scissor box it last
// set, so draws can skip repeats. Texture and buffer handles are GL's own names, while programs
// and targets are numbers looked up in maps. Each closed frame leaves a fence, from which
// FinishedFrame and WaitForFrame learn how far the GPU has come. The GL context must be current
// for every call, the constructor and destructor included.
class GlDevice final : public GfxDevice {
public:
    GlDevice() {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &streamVbo_);
        glGenBuffers(1, &streamIbo_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);  // mirrored (negatively scaled) pictures draw too
        // Rows arrive tightly packed. With GL's default alignment of 4, a row of five one-byte
        // pixels would be read as eight bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Stays 0 if the query gives nothing, which selects the fallback below.
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        maxTextureSize_ = maxSize > 0 ? maxSize : 2048;  // 2048: what every GLES 3 device offers
    }
    ~GlDevice() override {
        // Only what the device keeps track of is deleted here. Textures and mesh buffers went out
        // as bare GL names, so their owners release them through DestroyTexture and DestroyBuffer
        // while the context still exists.
        for (auto& [h, t] : targets_) {
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteRenderbuffers(1, &t.stencil);
        }
        for (auto& f : fences_) glDeleteSync(f.sync);
        for (auto& [h, p] : programs_) glDeleteProgram(p.id);
        glDeleteBuffers(1, &streamVbo_);
        glDeleteBuffers(1, &streamIbo_);
        glDeleteVertexArrays(1, &vao_);
    }

    bool IsNull() const override { return false; }
    const char* Name() const override { return "gles3"; }
    int MaxTextureSize() const override { return maxTextureSize_; }

    DeviceHandle CreateTexture(int w, int h, TextureFormat format, const void* pixels, FilterMode filter,
                               WrapMode wrap) override {
        // Null pixels reserve storage without filling it, as a texture that will be drawn into
        // needs. The new texture stays bound to the end because Sampling and the swizzles act on
        // the bound one.
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        if (format == TextureFormat::Alpha8) {
#ifdef __EMSCRIPTEN__
            // WebGL has no swizzles: the coverage goes up as white pixels with it as their alpha.
            std::vector<unsigned char> rgba =
                pixels ? WhiteWithAlpha(pixels, w, h) : std::vector<unsigned char>();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels ? rgba.data() : nullptr);
            Sampling(filter, wrap);
            return t;
#endif
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
            // Sampled as white with the coverage as alpha, so text uses the picture shader.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        }
        Sampling(filter, wrap);
        return t;
    }
    void UpdateTexture(DeviceHandle texture, int x, int y, int w, int h, TextureFormat format,
                       const void* pixels) override {
        glBindTexture(GL_TEXTURE_2D, texture);
#ifdef __EMSCRIPTEN__
        // The texture was created as RGBA8 in this build, so one-byte coverage has to be widened
        // again before it can go in.
        if (format == TextureFormat::Alpha8 && pixels) {
            std::vector<unsigned char> rgba = WhiteWithAlpha(pixels, w, h);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            return;
        }
#endif
        // The format must be the one the texture was created with; GL rejects data whose layout
        // does not match the storage.
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, format == TextureFormat::Alpha8 ? GL_RED : GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels);
    }
    void SetTextureSampling(DeviceHandle texture, FilterMode filter, WrapMode wrap) override {
        glBindTexture(GL_TEXTURE_2D, texture);
        Sampling(filter, wrap);
    }
    void DestroyTexture(DeviceHandle texture) override {
        GLuint t = texture;
        glDeleteTextures(1, &t);
    }

    // Builds a framebuffer around a texture the caller keeps owning. It leaves the screen's
    // framebuffer bound, so it belongs outside a pass: draws after it would otherwise land on the
    // screen until the next BeginPass.
    DeviceHandle CreateRenderTarget(DeviceHandle colorTexture, int w, int h) override {
        Target t;
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
        glGenRenderbuffers(1, &t.stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, t.stencil);
        // Stencil comes in a combined depth and stencil buffer, although depth testing stays off.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.stencil);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Both objects are freed before returning 0. As a pass target 0 means the screen, so the
        // caller has to check for it.
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("RENDER: render target {}x{} is incomplete (0x{:x})", w, h, status);
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteRenderbuffers(1, &t.stencil);
            return 0;
        }
        DeviceHandle handle = nextTarget_++;
        targets_[handle] = t;
        return handle;
    }
    void DestroyRenderTarget(DeviceHandle target) override {
        auto it = targets_.find(target);
        // Unknown handles are ignored, 0 included. The colour texture is left for its owner to
        // destroy.
        if (it == targets_.end()) return;
        glDeleteFramebuffers(1, &it->second.fbo);
        glDeleteRenderbuffers(1, &it->second.stencil);
        targets_.erase(it);
    }

    DeviceHandle CreateProgram(const std::string& vs, const std::string& fs, std::string& error) override {
        GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
        if (!v) return 0;
        GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
        if (!f) {
            // The vertex shader already compiled, so it must be released when the fragment shader
            // fails.
            glDeleteShader(v);
            return 0;
        }
        GLuint p = glCreateProgram();
        glAttachShader(p, v);
        glAttachShader(p, f);
        // Bindings only take effect at the next link, so they come before it. The numbers match
        // the attribute pointers that Draw sets.
        glBindAttribLocation(p, 0, "a_position");
        glBindAttribLocation(p, 1, "a_uv");
        glBindAttribLocation(p, 2, "a_color");
        glLinkProgram(p);
        // GL only marks an attached shader for deletion; it lives on until the program goes, so
        // this is the last cleanup the shaders need.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            error = InfoLog(p, true);
            glDeleteProgram(p);
            return 0;
        }
        DeviceHandle handle = nextProgram_++;
        // Uniform locations start out empty and are filled by Location when a draw first asks for
        // them.
        programs_[handle] = Program{p, {}};
        return handle;
    }
    void DestroyProgram(DeviceHandle program) override {
        auto it = programs_.find(program);
        if (it == programs_.end()) return;
        // current_ points into the map entry about to be erased, and Draw would otherwise compare
        // against a dangling pointer.
        if (current_ == &it->second) current_ = nullptr;
        glDeleteProgram(it->second.id);
        programs_.erase(it);
    }

    DeviceHandle CreateBuffer() override {
        GLuint b = 0;
        glGenBuffers(1, &b);
        return b;
    }
    void UpdateVertexBuffer(DeviceHandle buffer, const Vertex* vertices, uint32_t count) override {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Replaces the whole storage, so the size may change from one upload to the next.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(Vertex)), vertices, GL_DYNAMIC_DRAW);
    }
    void UpdateIndexBuffer(DeviceHandle buffer, const uint32_t* indices, uint32_t count) override {
        // The index buffer binding is stored in the bound vertex array, so ours is bound first to
        // leave any other one untouched. Draw sets the binding again for each call.
        glBindVertexArray(vao_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * sizeof(uint32_t)), indices, GL_DYNAMIC_DRAW);
    }
    void DestroyBuffer(DeviceHandle buffer) override {
        GLuint b = buffer;
        glDeleteBuffers(1, &b);
    }

    void BeginFrame(int w, int h) override {
        ++frame_;
        drawableW_ = w;
        drawableH_ = h;
        // The value -1 matches no real mode, so the first draw of the frame sets blending whatever
        // was there before.
        blend_ = BlendMode(-1);  // someone else may have touched the state
        current_ = nullptr;
        glBindVertexArray(vao_);
        // Stays on for the whole frame: it keeps clears inside the pass and clips draws.
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }

    void BeginPass(const PassDesc& pass) override {
        GLuint fbo = 0;
        if (pass.target) {
            auto it = targets_.find(pass.target);
            if (it != targets_.end()) fbo = it->second.fbo;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(pass.x, pass.y, pass.width, pass.height);
        // The viewport does not limit glClear, but the scissor does. Without this line, clearing a
        // pass that covers part of a target would wipe all of it.
        glScissor(pass.x, pass.y, pass.width, pass.height);
        // Kept for ApplyClip, which measures clips against the pass box and skips scissor calls
        // that change nothing.
        pass_ = {pass.x, pass.y, pass.width, pass.height};
        scissor_ = pass_;
        GLbitfield bits = 0;
        if (pass.clearColor) {
            // glClear obeys the colour mask, and an earlier draw with colorWrite off may have left
            // it closed.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(pass.color.r, pass.color.g, pass.color.b, pass.color.a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (pass.clearStencil) {
            // The stencil mask limits clearing too, and ApplyStencil may have left a narrower one.
            glStencilMask(0xff);
            glClearStencil(0);
            // Depth is cleared along with stencil, since they share one buffer in render targets.
            bits |= GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
        }
        if (bits) glClear(bits);
    }

    void Draw(const DrawCall& call) override {
        auto it = programs_.find(call.program);
        if (it == programs_.end()) return;
        Program& p = it->second;
        // Uniform calls act on the program in use, so the switch has to come before the loops
        // below.
        if (current_ != &p) {
            glUseProgram(p.id);
            current_ = &p;
        }
        for (auto& u : call.uniforms) {
            GLint loc = Location(p, u.id);
            // A negative location means the shader does not use this uniform, which is normal:
            // DrawList sends the same built-in values to every shader.
            if (loc < 0) continue;
            switch (u.kind) {
                case UniformValue::Kind::Float:
                    glUniform1f(loc, u.v[0]);
                    break;
                case UniformValue::Kind::Vec4:
                    glUniform4fv(loc, 1, u.v);
                    break;
                case UniformValue::Kind::Mat4:
                    glUniformMatrix4fv(loc, 1, GL_FALSE, u.v);
                    break;
            }
        }
        // Units are handed out only to textures the shader uses. If the second of three has no
        // location, the first and third get units 0 and 1.
        GLint unit = 0;
        for (auto& t : call.textures) {
            GLint loc = Location(p, t.id);
            if (loc < 0) continue;
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glUniform1i(loc, unit);
            ++unit;
        }
        // Back to unit 0, so a texture created or updated between draws is bound there and not on
        // whichever unit came last.
        glActiveTexture(GL_TEXTURE0);
        ApplyBlend(call.blend);
        ApplyStencil(call.stencil);
        GLboolean c = call.colorWrite ? GL_TRUE : GL_FALSE;
        glColorMask(c, c, c, c);
        // Set for unclipped draws as well, since an earlier clipped draw may have left a smaller
        // box.
        ApplyClip(call.clip);

        glBindVertexArray(vao_);
        // A mesh's data is already on the device. Streamed data is uploaded afresh for each draw,
        // into two buffers shared by all such draws.
        if (call.vertexBuffer) {
            glBindBuffer(GL_ARRAY_BUFFER, call.vertexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, call.indexBuffer);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(call.vertexCount * sizeof(Vertex)), call.vertices,
                         GL_STREAM_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(call.indexCount * sizeof(uint32_t)),
                         call.indices, GL_STREAM_DRAW);
        }
        // An attribute pointer remembers the array buffer bound at the time it is set, so all
        // three are set again after the buffer above was chosen.
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        // GL takes a buffer offset as a pointer.
        // NOLINTBEGIN(performance-no-int-to-ptr)
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, uv)));
        // Four bytes normalized to 0..1, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
        // NOLINTEND(performance-no-int-to-ptr)
        glDrawElements(GL_TRIANGLES, GLsizei(call.indexCount), GL_UNSIGNED_INT, nullptr);
    }

    void EndFrame() override {
        // Puts shared state back for other code that draws in the same context; BeginFrame and
        // BeginPass set it up again.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, drawableW_, drawableH_);
        current_ = nullptr;
        glUseProgram(0);
        // The fence that tells when the GPU is done with this frame.
        if (GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) fences_.push_back({frame_, sync});
        // Nobody waits for frames (a test drawing on its own): keep the fences from piling up.
        while (fences_.size() > kMaxFences) WaitForFrame(fences_.front().frame);
    }

    uint64_t CurrentFrame() const override {
        return frame_;
    }

    uint64_t FinishedFrame() override {
        while (!fences_.empty()) {
            // A timeout of 0 only asks and does not block.
            GLenum r = glClientWaitSync(fences_.front().sync, 0, 0);
            // Frames finish in order, so the first unfinished fence ends the search. A failed wait
            // counts as finished, or one bad fence would hold up all later ones.
            if (r != GL_ALREADY_SIGNALED && r != GL_CONDITION_SATISFIED && r != GL_WAIT_FAILED) break;
            Retire();
        }
        // Frames closed without a fence (none could be made) count as finished once those before are.
        if (fences_.empty()) finished_ = std::max(finished_, frame_ - 1);
        return finished_;
    }

    void WaitForFrame(uint64_t frame) override {
        // Fences are queued oldest first, so this retires every frame up to and including the one
        // asked for.
        while (!fences_.empty() && fences_.front().frame <= frame) {
#ifdef __EMSCRIPTEN__
            // WebGL allows no blocking wait for the GPU; the browser queues at most a frame or
            // two itself, so the fence is let go as if it had passed.
            Retire();
#else
            // Flushes first, so the wait cannot be for commands the driver still holds back.
            GLenum r = glClientWaitSync(fences_.front().sync, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitSlice);
            // After a timeout the same fence is tried for another slice. Any other result, a
            // failed wait included, retires it so the loop can end.
            if (r == GL_TIMEOUT_EXPIRED) continue;
            Retire();
#endif
        }
        // Covers frames that left no fence, and never runs past the current frame: waiting for 10
        // while frame 7 is the latest gives 7.
        finished_ = std::max(finished_, std::min(frame, frame_));
    }

private:
    // EndFrame lets this many fences stand; a ninth makes it wait for the oldest.
    static constexpr size_t kMaxFences = 8;
#ifndef __EMSCRIPTEN__
    // A tenth of a second for each attempt.
    static constexpr GLuint64 kWaitSlice = 100'000'000;  // ns
#endif

    struct Fence {
        uint64_t frame;
        GLsync sync;
    };
    // Needs a fence in the queue. The maximum keeps finished_ from going backwards when
    // WaitForFrame has already moved it further.
    void Retire() {
        finished_ = std::max(finished_, fences_.front().frame);
        glDeleteSync(fences_.front().sync);
        fences_.pop_front();
    }

    int maxTextureSize_ = 2048;
    struct Program {
        GLuint id;
        std::vector<GLint> locations;  // by property id; -2 not looked up yet
    };
    // The colour texture is not stored here, because the target does not own it.
    struct Target {
        GLuint fbo = 0, stencil = 0;
    };

    // Acts on the texture bound at the moment. Only level 0 is ever uploaded, so the minifying
    // filter must be one without mipmaps; GL's default expects them and would leave the texture
    // incomplete.
    static void Sampling(FilterMode filter, WrapMode wrap) {
        GLint f = filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        GLint w = wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    }

    static std::string InfoLog(GLuint object, bool program) {
        GLint len = 0;
        if (program)
            glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
        else
            glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
        // At least one byte, so the buffer is valid for an empty log too. GL's length includes the
        // closing zero, which is trimmed below together with trailing newlines.
        std::string log(size_t(std::max(len, 1)), '\0');
        if (program)
            glGetProgramInfoLog(object, len, nullptr, log.data());
        else
            glGetShaderInfoLog(object, len, nullptr, log.data());
        while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
        return log;
    }

    // Returns 0 and names the failing stage in `error`; on success the caller owns the shader.
    static GLuint Compile(GLenum type, const std::string& source, std::string& error) {
        GLuint s = glCreateShader(type);
        const char* src = source.c_str();
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            error = (type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + InfoLog(s, false);
            glDeleteShader(s);
            return 0;
        }
        return s;
    }

    static GLint Location(Program& p, PropertyId id) {
        // Grows with room to spare so that nearby ids do not each cause a resize: id 40 in an
        // empty list makes 56 entries, all marked as not looked up.
        if (size_t(id) >= p.locations.size()) p.locations.resize(size_t(id) + 16, -2);
        GLint& loc = p.locations[size_t(id)];
        // The answer -1 is stored as well, so GL is asked only once about a uniform the shader
        // lacks.
        if (loc == -2) loc = glGetUniformLocation(p.id, PropertyName(id).c_str());
        return loc;
    }

    void ApplyBlend(BlendMode b) {
        if (b == blend_) return;
        blend_ = b;
        switch (b) {
            case BlendMode::Opaque:
                glDisable(GL_BLEND);
                // Returns before blending is switched back on below; the next different mode
                // passes that line and enables it again.
                return;
            case BlendMode::Alpha:
                // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over
                // 0.5 gives 0.75, where the colour factors would give 0.5.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Premultiplied:
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                // Adds light but keeps the target's alpha as it was.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case BlendMode::Multiply:
                // Source colour times target colour; the source alpha has no effect, and the
                // target's alpha is kept.
                glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
                break;
        }
        glEnable(GL_BLEND);
    }

    // The scissor box of a clipped draw: whole pixels that cover its share of the pass.
    void ApplyClip(const std::optional<Rect>& clip) {
        std::array<int, 4> box = pass_;
        if (clip) {
            const float w = float(pass_[2]), h = float(pass_[3]);
            // Edges round outwards. For a pass at x 100, 200 wide, and a clip from 0.251 to 0.751,
            // the edges 50.2 and 150.2 become 50 and 151, so the box starts at 150 and is 101
            // wide.
            const int x0 = int(std::floor(clip->x * w)), y0 = int(std::floor(clip->y * h));
            const int x1 = int(std::ceil(clip->xMax() * w)), y1 = int(std::ceil(clip->yMax() * h));
            box = {pass_[0] + std::clamp(x0, 0, pass_[2]), pass_[1] + std::clamp(y0, 0, pass_[3]), 0, 0};
            // The size is taken from the clamped start, so a clip reaching outside the pass loses
            // only the part that sticks out.
            box[2] = std::clamp(x1, 0, pass_[2]) - (box[0] - pass_[0]);
            box[3] = std::clamp(y1, 0, pass_[3]) - (box[1] - pass_[1]);
            // GL refuses a negative size, while a size of 0 lets nothing be drawn.
            box[2] = std::max(box[2], 0);
            box[3] = std::max(box[3], 0);
        }
        if (box == scissor_) return;
        scissor_ = box;
        glScissor(box[0], box[1], box[2], box[3]);
    }

    void ApplyStencil(const StencilState& s) {
        if (!s.enabled) {
            glDisable(GL_STENCIL_TEST);
            return;
        }
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(Compare(s.func), s.ref, s.readMask);
        glStencilMask(s.writeMask);
        // Pixels that fail the test leave the stencil as it is; only the operation for passing
        // ones can be chosen.
        glStencilOp(GL_KEEP, GL_KEEP, Op(s.pass));
    }

    GLuint vao_ = 0, streamVbo_ = 0, streamIbo_ = 0;
    std::unordered_map<DeviceHandle, Program> programs_;
    std::unordered_map<DeviceHandle, Target> targets_;
    // Numbering starts at 1 because 0 stands for failure, and for the screen among targets.
    DeviceHandle nextProgram_ = 1, nextTarget_ = 1;
    std::array<int, 4> pass_{}, scissor_{};  // the pass's box and the scissor set now (x, y, w, h)
    // Points into programs_, whose entries keep their address when the map grows; only erasing one
    // makes the pointer invalid.
    Program* current_ = nullptr;
    BlendMode blend_ = BlendMode(-1);
    int drawableW_ = 0, drawableH_ = 0;
    uint64_t frame_ = 0, finished_ = 0;
    std::deque<Fence> fences_;
};

}  // namespace

std::shared_ptr<GfxDevice> CreateGlDevice() {
    return std::make_shared<GlDevice>();
}

}  // namespace eng
