#include "engine/app/App.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/app/HeapStats.h"
#include "engine/render/GlApi.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/app/InputBridge.h"
#include "engine/app/ScriptTargets.h"
#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Accelerometer.h"
#include "engine/platform/AssetArchive.h"
#include "engine/platform/Device.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resources.h"
#include "engine/store/Store.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

// Defined only in sanitizer builds (cmake/DriverLeaks.cpp): keeps the GL driver's libraries
// nameable for the leak checker's suppressions.
extern "C" __attribute__((weak)) void bar_pin_driver_libraries();

namespace eng {
namespace {
App* g_app = nullptr;

std::string DefaultAssetRoot(const char* argv0) {
    if (const char* env = std::getenv("BAR_ASSETS")) return env;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::canonical(fs::path(argv0), ec);
    if (!ec) {
        for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
            if (fs::is_directory(p / "assets" / "Art", ec)) return (p / "assets").string();
    }
    return "assets";
}
}  // namespace

void App::UseAssets() {
    if (assetRoot_.empty()) {
        Resources::SetSource(SdlAssetSource(""));
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(assetRoot_, ec)) {
        Resources::SetRoot(assetRoot_);
        return;
    }
    // One file is the tree packed into an archive, read as a phone reads its package.
    auto archive = OpenAssetArchive(assetRoot_);
    Resources::SetSource(archive ? archive.Value() : nullptr);
}

#ifdef __EMSCRIPTEN__
// The page's device-motion readings, in g and the game's axes, go where the sensor's would.
extern "C" EMSCRIPTEN_KEEPALIVE void bar_web_feed_gravity(float x, float y, float z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    Accelerometer::Get().Feed({x, y, z});
}
#endif

App* App::Current() {
    return g_app;
}

int App::AddEventHandler(std::function<bool(const SDL_Event&)> handler) {
    handlers_.emplace_back(nextHandler_, std::move(handler));
    return nextHandler_++;
}

void App::RemoveEventHandler(int id) {
    std::erase_if(handlers_, [id](auto& p) { return p.first == id; });
}

bool App::InitVideo() {
    if (options_.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // A phone's back key is the game's back key (InputBridge): it must not close the activity.
    // The accelerometer is read as a sensor, not as a joystick, and the game stands upright.
    // Desktops ignore all three.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error("APP: SDL could not start video: {}", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!options_.headless) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow("Cocktail Bar", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, flags);
    if (!window_) {
        Log::Error("APP: the window could not be created: {}", SDL_GetError());
        return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        Log::Error("APP: no OpenGL ES 3.0 context: {}", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    if (bar_pin_driver_libraries) bar_pin_driver_libraries();
    // Vsync is asked for in a window; whether it really paces is measured by the pacer.
    swapInterval1_ = !options_.headless && options_.vsync && SDL_GL_SetSwapInterval(1) == 0 &&
                     SDL_GL_GetSwapInterval() == 1;
    if (!swapInterval1_) SDL_GL_SetSwapInterval(0);
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    Log::Info("APP: {} {}x{} ({}), GL: {}", options_.headless ? "offscreen surface" : "window", drawableW_,
              drawableH_, SDL_GetCurrentVideoDriver(),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

App::App() = default;
App::~App() = default;

int App::Run(int argc, char** argv, const GameDef& def) {
    started_ = std::chrono::steady_clock::now();
    auto parsed = Options::Parse(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "%s\n%s", parsed.ErrorMessage().c_str(), Options::Usage());
        return 2;
    }
    options_ = parsed.Value();
    if (options_.help) {
        std::fputs(Options::Usage(), stdout);
        return 0;
    }
    g_app = this;
    if (!options_.scriptFile.empty()) {
        auto s = Script::Load(options_.scriptFile);
        if (!s) {
            Log::Error("APP: {}", s.ErrorMessage());
            return 2;
        }
        script_ = std::move(s.Value());
    }
    timedShots_ = options_.screenshots;
    if (options_.fakeTime) {
        WallClock::SetFake(*options_.fakeTime);
        Log::Info("APP: the calendar clock starts at {}", WallClock::FormatIso8601(*options_.fakeTime));
    }
    Random::Gameplay().Seed(options_.seedGiven
                                ? options_.seed
                                : uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
#ifdef __ANDROID__
    // The package's assets, which only SDL can read; --assets still names a folder or an archive.
    assetRoot_ = options_.assetRoot;
#else
    assetRoot_ = options_.assetRoot.empty() ? DefaultAssetRoot(argv[0]) : options_.assetRoot;
#endif

    if (!InitVideo()) return 1;
    if (!options_.saveDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.saveDir, ec);
        saveDir_ = options_.saveDir;
    } else if (char* pref = SDL_GetPrefPath("LoomStudio", "CocktailBar")) {
        saveDir_ = pref;
        SDL_free(pref);
    } else {
        saveDir_ = ".";
    }
    // Every build keeps a capped log in the save folder: the console of a shipped game is quiet,
    // but a player's bug report still carries what happened.
    Log::SetFile((std::filesystem::path(saveDir_) / "game.log").string());
    UseAssets();
    store_ = Store::OpenFolder(saveDir_);
#ifdef __EMSCRIPTEN__
    // The save folder lives in memory until the page copies it to IndexedDB, after every commit.
    store_->SetOnCommitted([] { EM_ASM(if (Module.barCommitted) Module.barCommitted();); });
#endif
    Store::SetCurrent(store_.get());
    engine_ = std::make_unique<Engine>();
    {
        // Drawing goes through the renderer: the GL device, letterboxed to the phone's aspect.
        auto& renderer = engine_->GetSystem<Renderer>();
        renderer.SetDevice(CreateGlDevice());
        renderer.SetDrawableSize(drawableW_, drawableH_);
        renderer.SetFixedAspect(float(options_.width) / float(std::max(options_.height, 1)));
    }
    inputBridge_ = InputBridge::Install(*this);  // input, sensor, audio device, --lang
    if (options_.fixedDt) engine_->GetClock().maximumDeltaTime = std::max(*options_.fixedDt, 1.0f / 3.0f);

    if (script_)
        script_->findTarget = [this](const std::string& name) {
            return FindTouchableElement(*engine_, name);
        };
    int first = def.setup ? def.setup(*this) : 0;
    if (first < 0) {
        Log::Error("APP: the game could not start.");
        engine_.reset();
        SDL_Quit();
        return 1;
    }
    if (engine_->Scenes().IsRegistered(first)) engine_->Scenes().LoadScene(first);

    StartPacing();
    last_ = std::chrono::steady_clock::now();
    lastReport_ = last_;
    loopStart_ = last_;
    lastHeapReport_ = last_;
    // Without a figure the first report says so, and no more follow.
    heapStats_ = options_.heapStatsSeconds > 0 && LiveHeapBytes().has_value();
    if (options_.heapStatsSeconds > 0) ReportHeap(0);
    if (heapStats_)
        sceneHeapLink_ = engine_->Scenes().OnSceneLoaded.Connect([this](Scene& scene, LoadSceneMode mode) {
            if (mode == LoadSceneMode::Single) sceneHeap_.SceneLoaded(scene.Name(), engine_->FrameCount());
        });
    shutdown_ = def.shutdown;
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls a frame at each display refresh, and the page's own
    // code must get the thread back between frames. Run does not return; the last frame ends it.
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto* app = static_cast<App*>(self);
            if (app->Frame()) return;
            emscripten_cancel_main_loop();
            int code = app->Finish();
            emscripten_force_exit(code);
        },
        this, 0, 1);
    return 0;
#else
    while (Frame()) {
    }
    return Finish();
#endif
}

bool App::Frame() {
    if (quit_) return false;
    // Checked before the frame, so --frames 0 runs none (start-up only).
    if (options_.frames && engine_->FrameCount() >= *options_.frames) return false;
    pacer_->BeginFrame();
    PumpEvents();
    if (quit_) return false;
    auto now = std::chrono::steady_clock::now();
    float real = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    float dt = options_.fixedDt ? *options_.fixedDt : real;
    if (!focused_ && !options_.headless) {
#ifndef __EMSCRIPTEN__
        SDL_Delay(50);  // paused while in the background
#endif
        pacer_->Resync();
        return true;
    }
    if (!options_.fps) pacer_->SetTargetHz(TargetRate());  // the game may ask for another rate
    // A load handed to the workers last frame is done before this one, however slow the machine.
    if (options_.waitJobs) Jobs::Get().WaitIdle();
    auto& renderer = engine_->GetSystem<Renderer>();
    renderer.SetDrawing(DrawsFrame(dt));
    const long long drawnBefore = renderer.FrameIndex();
    engine_->Frame(dt);  // the renderer clears, letterboxes and draws in the Render phase
    TakeScreenshots(engine_->GetClock().UnscaledTime());
    Present(renderer.FrameIndex() != drawnBefore);
    if (engine_->FrameCount() == 1) {
#ifdef __EMSCRIPTEN__
        // From the page's navigation: the download, the compile and the preloaded assets included.
        double ms = emscripten_get_now();
#else
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
#endif
        Log::Info("APP: first frame presented {:.0f} ms after start", ms);
    }
    if (!pacer_->LastChange().empty()) {
        Log::Info("APP: {}", pacer_->LastChange());
        SDL_GL_SetSwapInterval(0);  // a swap that waits now and then would halve the rate slept to
    }
    if (options_.frameStatsSeconds > 0 &&
        std::chrono::duration<float>(std::chrono::steady_clock::now() - lastReport_).count() >=
            options_.frameStatsSeconds) {
        lastReport_ = std::chrono::steady_clock::now();
        ReportFrameTimes(fmt::format("APP: frame times, last {:g} s: {}", double(options_.frameStatsSeconds),
                                     pacer_->TakeWindow().Summary()));
    }
    if (heapStats_ &&
        std::chrono::duration<float>(std::chrono::steady_clock::now() - lastHeapReport_).count() >=
            options_.heapStatsSeconds) {
        lastHeapReport_ = std::chrono::steady_clock::now();
        ReportHeap(std::chrono::duration<double>(lastHeapReport_ - loopStart_).count());
    }
    if (heapStats_)
        if (std::optional<std::string> scene = sceneHeap_.Due(engine_->FrameCount()))
            ReportHeap(std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStart_).count(),
                       *scene);
    if (script_ && !script_->Error().empty()) return false;
    if (options_.headless && !options_.frames && timedShots_.empty() && pendingShots_.empty() &&
        (!script_ || script_->Finished()))
        return false;  // a headless run ends when it has nothing left to do
    return true;
}

void App::ReportHeap(double seconds, const std::string& scene) const {
    std::optional<size_t> bytes = LiveHeapBytes();
    // The scene's samples read differently, so that a fit of the periodic ones leaves them out.
    std::string where = scene.empty() ? std::string() : fmt::format(" after loading {}", scene);
    std::string line = bytes ? fmt::format("APP: live heap {} KB{} at {:.1f} s, frame {}", *bytes / 1024,
                                           where, seconds, engine_->FrameCount())
                             : std::string(
                                   "APP: the live heap is not known in this build (a sanitizer's "
                                   "allocator or a C library without the figure)");
    Log::Info("{}", line);
    // Asked for on the command line: shown even where the game keeps its console quiet.
    if (!Log::ConsoleEnabled()) std::fprintf(stderr, "%s\n", line.c_str());
}

int App::Finish() {
    Log::Info("APP: {} frames, {:.2f} s of game time.", engine_->FrameCount(),
              engine_->GetClock().UnscaledTime());
    ReportFrameTimes("APP: frame times: " + pacer_->Stats().Summary());
    if (heapStats_)
        ReportHeap(std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStart_).count());
    const bool scriptFailed = script_ && !script_->Error().empty();
    if (scriptFailed) std::fprintf(stderr, "%s\n", script_->Error().c_str());
    engine_.reset();
    if (shutdown_) shutdown_();
    Store::SetCurrent(nullptr);
    store_.reset();
    Log::SetFile("");
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    if (options_.fakeTime) WallClock::Reset();
    g_app = nullptr;
    inputBridge_.reset();
    if (failedShots_ > 0) Log::Error("APP: {} screenshot(s) could not be written.", failedShots_);
    if (scriptFailed) return 3;
    return failedShots_ > 0 ? 1 : 0;
}

void App::ReportFrameTimes(const std::string& line) const {
    Log::Info("{}", line);
    // Asked for on the command line: shown even where the game keeps its console quiet.
    if (options_.frameStatsSeconds > 0 && !Log::ConsoleEnabled()) std::fprintf(stderr, "%s\n", line.c_str());
}

double App::TargetRate() const {
    if (options_.fps) return *options_.fps;
    int asked = Device::TargetFrameRate();
    return asked > 0 ? asked : 60;
}

void App::StartPacing() {
    using Steady = std::chrono::steady_clock;
    FramePacer::Hooks hooks;
    hooks.now = [] { return std::chrono::duration<double>(Steady::now().time_since_epoch()).count(); };
    hooks.sleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
    std::weak_ptr<GfxDevice> gpu = engine_->GetSystem<Renderer>().Device();
    hooks.lastFrame = [gpu] {
        auto d = gpu.lock();
        return d ? d->CurrentFrame() : 0;
    };
    hooks.waitFrame = [gpu](uint64_t frame) {
        if (auto d = gpu.lock()) d->WaitForFrame(frame);
    };
    FramePacer::Settings settings;
    settings.targetHz = TargetRate();
    SDL_DisplayMode mode{};
    if (!options_.headless &&
        SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
        mode.refresh_rate > 0)
        settings.displayHz = mode.refresh_rate;
#ifdef __EMSCRIPTEN__
    settings.mode = FramePacer::Mode::Free;  // the browser calls each frame at its display's refresh
#else
    if (options_.headless && options_.fixedDt)
        settings.mode = FramePacer::Mode::Free;  // a repeatable run: as fast as it goes
    else if (swapInterval1_)
        settings.mode = FramePacer::Mode::Vsync;
    else
        settings.mode = FramePacer::Mode::Sleep;
#endif
    pacer_ = std::make_unique<FramePacer>(std::move(hooks), settings);
    const char* how = settings.mode == FramePacer::Mode::Free    ? "as fast as it goes"
                      : settings.mode == FramePacer::Mode::Vsync ? "by vsync (checked over the first frames)"
                                                                 : "by sleeping";
    Log::Info("APP: frames paced {}, at most {} in flight; target {:g} frames per second.", how,
              settings.maxFramesInFlight, settings.targetHz);
}

void App::PumpEvents() {
    if (script_) script_->PushDue(engine_->GetClock().UnscaledTime(), windowW_, windowH_);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit_ = true;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                if (focused_ && !options_.headless) {
                    focused_ = false;
                    OnFocusChanged.Emit(false);
                }
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                       e.window.event == SDL_WINDOWEVENT_RESTORED) {
                if (!focused_) {
                    focused_ = true;
                    OnFocusChanged.Emit(true);
                }
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
                SDL_GetWindowSize(window_, &windowW_, &windowH_);
                engine_->GetSystem<Renderer>().SetDrawableSize(drawableW_, drawableH_);
                OnDrawableResized.Emit(drawableW_, drawableH_);
            }
        }
        if (e.type == SDL_APP_WILLENTERBACKGROUND && focused_) {
            focused_ = false;
            OnFocusChanged.Emit(false);
        } else if (e.type == SDL_APP_DIDENTERFOREGROUND && !focused_) {
            focused_ = true;
            OnFocusChanged.Emit(true);
        }
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !options_.headless) {
            bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        auto handlers = handlers_;  // a handler may remove itself
        for (auto& [id, h] : handlers)
            if (h(e)) break;
        if (e.type == Script::AccelEventType()) delete[] static_cast<float*>(e.user.data1);
    }
}

void App::Present(bool drawn) {
    if (!drawn) return;  // pictures asked for wait for the next frame, which is drawn
    for (auto& file : pendingShots_) {
        int w, h;
        auto px = ReadPixels(w, h);
        if (WritePng(file, px.data(), w, h))
            Log::Info("APP: screenshot written to {}", file);
        else
            ++failedShots_;
    }
    pendingShots_.clear();
    pacer_->BeforePresent();
    SDL_GL_SwapWindow(window_);
    pacer_->AfterPresent();
}

void App::RequestScreenshot(std::string file) {
    pendingShots_.push_back(std::move(file));
    // Asked for before this frame is drawn, the picture is of this frame even if --draw-every
    // would leave it out; asked for later, of the next frame, which is drawn for it.
    if (engine_) engine_->GetSystem<Renderer>().SetDrawing(true);
}

bool App::DrawsFrame(float dt) const {
    if (options_.drawEvery <= 1 || engine_->FrameCount() % options_.drawEvery == 0 || !pendingShots_.empty())
        return true;
    // The clock's own arithmetic, so the frame a screenshot is taken at is the one drawn.
    const Clock& clock = engine_->GetClock();
    const float end = clock.UnscaledTime() + std::min(std::max(dt, 0.0f), clock.maximumDeltaTime);
    return std::any_of(timedShots_.begin(), timedShots_.end(),
                       [end](const ScreenshotRequest& shot) { return end + 1e-4f >= shot.time; });
}

void App::TakeScreenshots(float time) {
    for (auto it = timedShots_.begin(); it != timedShots_.end();) {
        if (time + 1e-4f >= it->time) {
            pendingShots_.push_back(it->file);
            it = timedShots_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<unsigned char> App::ReadPixels(int& w, int& h) const {
    w = drawableW_;
    h = drawableH_;
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows start at the bottom; PNG rows at the top.
    std::vector<unsigned char> flipped(px.size());
    size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y) std::copy_n(&px[size_t(h - 1 - y) * row], row, &flipped[size_t(y) * row]);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    return flipped;
}

bool App::WritePng(const std::string& file, const unsigned char* rgba, int w, int h) {
    std::error_code ec;
    auto parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // Encoded in memory and written by hand: stbi_write_png checks neither its writes nor the
    // close, so a full disk passed as a screenshot written.
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(rgba, w * 4, w, h, 4, &length);
    if (!png) {
        Log::Error("APP: could not encode the screenshot {}", file);
        return false;
    }
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        Log::Error("APP: could not write the screenshot {}: {}", file, std::strerror(errno));
        STBIW_FREE(png);
        return false;
    }
    bool failed = false;
    int err = 0;
    if (std::fwrite(png, 1, size_t(length), f) != size_t(length) || std::fflush(f) != 0) {
        failed = true;
        err = errno;
    }
    if (std::fclose(f) != 0 && !failed) {
        failed = true;
        err = errno;
    }
    STBIW_FREE(png);
    if (failed) {
        Log::Error("APP: could not write the screenshot {}: {}", file, std::strerror(err ? err : EIO));
        // A partial picture is worse than none (only a plain file: never a device like /dev/full).
        if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
        return false;
    }
    return true;
}

}  // namespace eng
