// Time from start to the first presented frame, headless on the offscreen driver: a bare SDL +
// GLES 3 window that clears and presents once, next to the game's own start (the program shell,
// the engine, the renderer, the first scene) and the UI sandbox (fonts, thirty pictures, every
// widget). Target: the game at most 100 ms more than the bare window, measured in the same run.
// Each iteration is a whole start; the times are wall-clock milliseconds (manual timing).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "game/scenes/Scenes.h"

namespace {
using Clock = std::chrono::steady_clock;

std::string FindAssets() {
    if (const char* env = std::getenv("BAR_ASSETS")) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (auto p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (std::filesystem::is_directory(p / "assets" / "Art", ec)) return (p / "assets").string();
    return "assets";
}

std::string TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bar-bench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
}

void BM_BareSdlGlesFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto t0 = Clock::now();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_Window* w =
            SDL_CreateWindow("bare", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
        SDL_GLContext gl = w ? SDL_GL_CreateContext(w) : nullptr;
        if (!gl) {
            state.SkipWithError(SDL_GetError());
            return;
        }
        glViewport(0, 0, 540, 960);
        glClearColor(0.1f, 0.06f, 0.05f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(w);
        glFinish();
        auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        SDL_GL_DeleteContext(gl);
        SDL_DestroyWindow(w);
        SDL_Quit();
    }
}
BENCHMARK(BM_BareSdlGlesFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Marks the end of the first frame's drawing (the program presents right after it).
class FirstFrameProbe : public eng::System {
public:
    explicit FirstFrameProbe(Clock::time_point* at) : at_(at) {}
    int Order() const override { return 100000; }  // after the renderer
    void Render() override {
        if (done_) return;
        glFinish();
        *at_ = Clock::now();
        done_ = true;
    }

private:
    Clock::time_point* at_;
    bool done_ = false;
};

void RunGame(benchmark::State& state, const char* scene) {
    eng::Log::SetConsoleEnabled(false);
    std::string assets = FindAssets(), save = TempFolder();
    for (auto _ : state) {
        // Every start is a cold one for what the program caches: faces and glyphs.
        eng::FontLibrary::Get().Reset();
        eng::GlyphAtlas::Get().Reset();
        Clock::time_point first{};
        auto t0 = Clock::now();
        {
            std::vector<std::string> args = {"bench",      "--headless", "--frames", "1",
                                             "--save-dir", save,         "--assets", assets};
            if (scene) args.insert(args.end(), {"--scene", scene});
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            eng::GameDef def = GameScenes::Definition();
            auto setup = def.setup;
            def.setup = [setup, &first](eng::App& app) {
                int index = setup(app);
                app.GetEngine().AddSystem(std::make_unique<FirstFrameProbe>(&first));
                return index;
            };
            eng::App app;
            if (app.Run(int(argv.size()), argv.data(), def) != 0) {
                state.SkipWithError("the game did not start");
                return;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(first - t0).count());
    }
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
    eng::Log::SetConsoleEnabled(true);
}

void BM_GameFirstFrame(benchmark::State& state) {
    RunGame(state, nullptr);
}
BENCHMARK(BM_GameFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_UiSandboxFirstFrame(benchmark::State& state) {
    RunGame(state, "ui");
}
BENCHMARK(BM_UiSandboxFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The first screen's largest picture decoded as the asset build writes it (PNG with row filters
// chosen per row), next to two faster formats a build step could write instead: the same pixels
// as PNG without row filters (undoing the filters is most of the decode) and raw pixels in upload
// order (the decode becomes a copy). Its decode is the longest job before the first frame.
void BM_FirstScreenPictureDecode(benchmark::State& state) {
    std::string file = FindAssets() + "/Art/Start/background.png";
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> asBuilt{std::istreambuf_iterator<char>(in), {}};
    auto image = eng::DecodeImage(asBuilt.data(), asBuilt.size());
    if (!image) {
        state.SkipWithError(("cannot decode " + file).c_str());
        return;
    }
    const int w = image->width, h = image->height;
    std::vector<uint8_t> bytes;
    switch (state.range(0)) {
        case 0:
            bytes = asBuilt;
            state.SetLabel("PNG as built");
            break;
        case 1: {
            stbi_write_force_png_filter = 0;
            auto append = [](void* out, void* data, int size) {
                auto* b = static_cast<const uint8_t*>(data);
                static_cast<std::vector<uint8_t>*>(out)->insert(
                    static_cast<std::vector<uint8_t>*>(out)->end(), b, b + size);
            };
            int ok = stbi_write_png_to_func(append, &bytes, w, h, 4, image->rgba.data(), w * 4);
            stbi_write_force_png_filter = -1;
            if (!ok) {
                state.SkipWithError("cannot encode");
                return;
            }
            state.SetLabel("PNG without row filters");
            break;
        }
        default:
            bytes.assign(image->rgba.begin(), image->rgba.end());
            state.SetLabel("raw RGBA");
            break;
    }
    for (auto _ : state) {
        if (state.range(0) < 2) {
            auto decoded = eng::DecodeImage(bytes.data(), bytes.size(), true);
            benchmark::DoNotOptimize(decoded);
        } else {
            eng::PixelBuffer pixels(bytes.size());
            for (int y = 0; y < h; ++y)  // a raw file would store the rows in upload order already
                std::memcpy(pixels.data() + size_t(y) * size_t(w) * 4,
                            bytes.data() + size_t(y) * size_t(w) * 4, size_t(w) * 4);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_FirstScreenPictureDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
