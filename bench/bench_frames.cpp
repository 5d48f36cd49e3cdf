// Frames through the real GL path: the program itself (App::Run), headless on SDL's offscreen
// driver with Mesa's llvmpipe, replaying bench/play_session.script on the play screen: taps that
// drop ingredients, tilts that pour the drink out, the refill hint (its text appears for the
// first time then), a shake that refills the glass. --fixed-dt 1/60, so the loop runs as fast as
// it can with at most two frames left to the driver.
//
// BM_PlaySession/W/H: the wall-clock interval between consecutive frames (everything the loop
// does: events, the engine's step, drawing, the present and the wait for the GPU), over 2,000
// frames after the first (which loads the scene). Targets: at 540x960 p99 under 16.7 ms and no
// frame over 50 ms; at 1080x1920 no frame over 50 ms. The run fails if the session did not show
// the refill hint and fill the glass twice.
// BM_PlaySessionCamera/W/H: the same session with the camera backdrop on from the first frames
// (the synthetic camera, a new 640 x 360 picture 30 times a second) and the liquid refracting it:
// each frame renders the liquid's refraction texture and uploads camera pictures. Same targets.
// The run fails unless the camera showed and the liquid drew its refraction.
// BM_BareFrames/W/H: a bare SDL + GLES 3 program's frame (clear, present, the same two-frame
// limit) at the same size, to set the figures beside.
// BM_PeakMemory: the peak resident memory (max RSS) of a 20,000-frame headless run of the game
// and of the bare program, each in a child process of its own; target: the game within 2.5x the
// bare program's or 250 MB, whichever is larger.
//
// The driver's threads: LP_NUM_THREADS (llvmpipe's default is one per core). Times are manual
// (wall clock); the counters are in milliseconds and megabytes.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "game/camera/DeviceCameraManager.h"
#include "game/drink/LiquidManager.h"
#include "game/liquid/RippleSurface.h"
#include "game/scenes/Scenes.h"
#include "game/screens/PopupAnimation.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kSessionFrames = 2000;
constexpr long long kMemoryFrames = 20000;

std::string FindAssets() {
    if (const char* env = std::getenv("BAR_ASSETS")) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (auto p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (std::filesystem::is_directory(p / "assets" / "Art", ec) &&
            std::filesystem::is_directory(p / "assets" / "Data", ec))
            return (p / "assets").string();
    return "assets";
}

std::string TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bar-bench-frames-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
}

// Nearest rank over sorted seconds, in milliseconds.
double Percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    size_t rank = size_t(std::ceil(q * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1] * 1e3;
}

void Report(benchmark::State& state, std::vector<double> intervals) {
    std::sort(intervals.begin(), intervals.end());
    state.counters["frames"] = double(intervals.size());
    state.counters["p50_ms"] = Percentile(intervals, 0.5);
    state.counters["p99_ms"] = Percentile(intervals, 0.99);
    state.counters["max_ms"] = intervals.empty() ? 0 : intervals.back() * 1e3;
    auto over = [&](double limit) {
        return double(
            std::count_if(intervals.begin(), intervals.end(), [limit](double s) { return s > limit; }));
    };
    state.counters["over16ms"] = over(1.0 / 60);
    state.counters["over50ms"] = over(0.050);
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = threads ? std::atof(threads) : double(std::thread::hardware_concurrency());
}

// What a run of the game showed: the end of every frame's drawing, the refill hint, the fills.
struct SessionRecord {
    std::vector<Clock::time_point> stamps;
    bool hintSeen = false;
    int fills = 0;
    bool cameraOn = false;     // switch the camera backdrop on at the start
    bool cameraShown = false;  // it showed
    bool refracted = false;    // the liquid drew with a refraction texture
};

class SessionProbe : public eng::System {
public:
    explicit SessionProbe(SessionRecord* record) : record_(record) {
        record_->stamps.reserve(kMemoryFrames + 2);
    }
    int Order() const override { return 100000; }  // after the renderer
    void Update(float) override {
        DeviceCameraManager* camera = record_->cameraOn ? DeviceCameraManager::Instance() : nullptr;
        if (!camera) return;
        if (!asked_) camera->Play();
        asked_ = true;
        record_->cameraShown = record_->cameraShown || camera->IsPlaying();
    }
    void Render() override {
        if (record_->cameraOn && !record_->refracted)
            if (LiquidManager* lm = LiquidManager::Instance())
                if (auto* body = lm->liquid.Get())
                    record_->refracted = body->RefractionRenderTexture() != nullptr;
        record_->stamps.push_back(Clock::now());
        if (LiquidManager* lm = LiquidManager::Instance()) {
            if (lm->hintShake && lm->hintShake->IsShowing()) record_->hintSeen = true;
            if (filling_ && !lm->IsFilling()) ++record_->fills;
            filling_ = lm->IsFilling();
        }
    }

private:
    SessionRecord* record_;
    bool filling_ = false;
    bool asked_ = false;
};

std::vector<std::string> GameArgs(int w, int h, long long frames, const std::string& save) {
    return {"bench",      "--headless",
            "--fixed-dt", "0.0166667",
            "--frames",   std::to_string(frames),
            "--seed",     "7",
            "--scene",    "play",
            "--script",   BAR_BENCH_SCRIPT,
            "--size",     std::to_string(w) + "x" + std::to_string(h),
            "--save-dir", save,
            "--assets",   FindAssets()};
}

int RunGame(std::vector<std::string> args, SessionRecord* record) {
    eng::FontLibrary::Get().Reset();  // a cold start: every glyph is new to this run
    eng::GlyphAtlas::Get().Reset();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    eng::GameDef def = GameScenes::Definition();
    if (record) {
        auto setup = def.setup;
        def.setup = [setup, record](eng::App& app) {
            int index = setup(app);
            app.GetEngine().AddSystem(std::make_unique<SessionProbe>(record));
            return index;
        };
    }
    eng::App app;
    return app.Run(int(argv.size()), argv.data(), def);
}

void PlaySession(benchmark::State& state, bool cameraOn) {
    const int w = int(state.range(0)), h = int(state.range(1));
    // Without its pictures the session still plays through, and would time a screen of nothing.
    if (std::error_code ec; !std::filesystem::is_directory(std::filesystem::path(FindAssets()) / "Art", ec)) {
        state.SkipWithError("no art in the asset tree (build bar_assets or set BAR_ASSETS)");
        return;
    }
    eng::Log::SetConsoleEnabled(false);
    std::string save = TempFolder();
    SessionRecord record;
    for (auto _ : state) {
        std::error_code ec;
        std::filesystem::remove_all(save, ec);
        record = SessionRecord();
        record.cameraOn = cameraOn;
        if (cameraOn) {
            std::filesystem::create_directories(save, ec);
            std::FILE* f = std::fopen((save + "/camera.json").c_str(), "w");
            if (f) {
                std::fputs(R"({"provider": "synthetic", "synthetic": {"permission": "granted"}})", f);
                std::fclose(f);
            }
        }
        auto t0 = Clock::now();
        // One more frame than measured: the first one loads the scene.
        if (RunGame(GameArgs(w, h, kSessionFrames + 1, save), &record) != 0) {
            state.SkipWithError("the game did not run");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    eng::Log::SetConsoleEnabled(true);
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
    if (!record.hintSeen || record.fills < 2) {
        state.SkipWithError("the session did not show the refill hint and fill the glass twice");
        return;
    }
    if (cameraOn && (!record.cameraShown || !record.refracted)) {
        state.SkipWithError("the camera backdrop did not show or the liquid did not refract it");
        return;
    }
    std::vector<double> intervals;
    for (size_t i = 1; i < record.stamps.size(); ++i)
        intervals.push_back(std::chrono::duration<double>(record.stamps[i] - record.stamps[i - 1]).count());
    Report(state, std::move(intervals));
}
void BM_PlaySession(benchmark::State& state) {
    PlaySession(state, false);
}
void BM_PlaySessionCamera(benchmark::State& state) {
    PlaySession(state, true);
}
BENCHMARK(BM_PlaySessionCamera)->Args({540, 960})->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PlaySession)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// The bare program: a GLES 3 context on the offscreen driver that clears and presents, with a
// fence per frame and a wait for the one two frames back, as the game's loop does. Returns the
// intervals between presents, or an error.
std::string BareFrames(int w, int h, long long frames, std::vector<double>* intervals) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* win = SDL_CreateWindow("bare", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext gl = win ? SDL_GL_CreateContext(win) : nullptr;
    if (!gl) {
        std::string e = SDL_GetError();
        if (win) SDL_DestroyWindow(win);
        SDL_Quit();
        return e;
    }
    SDL_GL_SetSwapInterval(0);
    std::deque<GLsync> fences;
    auto last = Clock::now();
    for (long long i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glViewport(0, 0, w, h);
        glClearColor(0.1f, 0.06f, 0.05f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        fences.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        SDL_GL_SwapWindow(win);
        while (fences.size() > 2) {
            glClientWaitSync(fences.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
            glDeleteSync(fences.front());
            fences.pop_front();
        }
        auto now = Clock::now();
        if (intervals && i > 0) intervals->push_back(std::chrono::duration<double>(now - last).count());
        last = now;
    }
    for (GLsync f : fences) glDeleteSync(f);
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return {};
}

void BM_BareFrames(benchmark::State& state) {
    std::vector<double> intervals;
    for (auto _ : state) {
        intervals.clear();
        auto t0 = Clock::now();
        if (std::string error =
                BareFrames(int(state.range(0)), int(state.range(1)), kSessionFrames + 1, &intervals);
            !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    Report(state, std::move(intervals));
}
BENCHMARK(BM_BareFrames)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Runs this program again as `--child-game` or `--child-bare` and returns the child's peak
// resident memory in megabytes (negative when it failed).
double ChildPeakMb(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"/proc/self/exe"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_PeakMemory(benchmark::State& state) {
    double game = 0, bare = 0;
    std::string frames = std::to_string(kMemoryFrames);
    for (auto _ : state) {
        auto t0 = Clock::now();
        bare = ChildPeakMb({"--child-bare", "540", "960", frames});
        game = ChildPeakMb({"--child-game", "540", "960", frames});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    if (game < 0 || bare < 0) {
        state.SkipWithError("a child run failed");
        return;
    }
    state.counters["game_mb"] = game;
    state.counters["bare_mb"] = bare;
    state.counters["ratio"] = game / bare;
    state.counters["limit_mb"] = std::max(2.5 * bare, 250.0);
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = threads ? std::atof(threads) : double(std::thread::hardware_concurrency());
}
BENCHMARK(BM_PeakMemory)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The child runs of BM_PeakMemory.
int ChildMain(int argc, char** argv) {
    if (argc < 5) return 2;
    int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    long long frames = std::atoll(argv[4]);
    if (std::strcmp(argv[1], "--child-bare") == 0) return BareFrames(w, h, frames, nullptr).empty() ? 0 : 1;
    eng::Log::SetConsoleEnabled(false);
    std::string save = TempFolder();
    int rc = RunGame(GameArgs(w, h, frames, save), nullptr);
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--child-game") == 0 || std::strcmp(argv[1], "--child-bare") == 0))
        return ChildMain(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
