#pragma once
// An offscreen GLES 3 context for screenshot tests: SDL's offscreen video driver with Mesa's
// llvmpipe. Tests skip themselves when no context can be made.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" __attribute__((weak)) void bar_pin_driver_libraries();

namespace testgl {

// Mesa's driver libraries stay mapped until exit, so the few allocations the driver keeps for
// its lifetime are reported under their own names (and matched by the suppressions) instead of as
// frames of an unloaded module. The pinning lives with the suppressions, in the sanitizer builds'
// cmake/DriverLeaks.cpp; other builds have neither and need neither.
inline void PinDriverLibraries() {
    if (bar_pin_driver_libraries) bar_pin_driver_libraries();
}

class Context {
public:
    Context(int w, int h) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window_ = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_OPENGL);
        if (!window_) return;
        gl_ = SDL_GL_CreateContext(window_);
        if (!gl_) return;
        SDL_GL_MakeCurrent(window_, gl_);
        SDL_GL_GetDrawableSize(window_, &w_, &h_);
        PinDriverLibraries();
    }
    ~Context() {
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool Ok() const { return gl_ != nullptr; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    // RGBA rows, top row first.
    std::vector<unsigned char> Read() const {
        std::vector<unsigned char> px(size_t(w_) * size_t(h_) * 4), out(px.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        size_t row = size_t(w_) * 4;
        for (int y = 0; y < h_; ++y) std::memcpy(&out[size_t(y) * row], &px[size_t(h_ - 1 - y) * row], row);
        return out;
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    int w_ = 0, h_ = 0;
};

struct Rgb {
    int r, g, b;
};

// The pixel at (x, y), y from the top, of RGBA rows `w` pixels wide as Context::Read gives them.
inline Rgb At(const std::vector<unsigned char>& px, int w, int x, int y) {
    size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
}

// Whether two pixels match within `tol` on every channel; a failure shows both.
inline ::testing::AssertionResult NearPixel(Rgb a, Rgb b, int tol) {
    if (std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.r << "," << a.g << "," << a.b << ") vs (" << b.r << "," << b.g << "," << b.b << ")";
}

}  // namespace testgl
