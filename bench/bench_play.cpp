// One frame of the play screen with a full glass and ten floaters, drawn through the null device
// (no GL), the audio on no device. Set up as the program does it (content tables, the artwork
// loader, the services, the play scene); the glass is left to fill, then the scene's own dropper
// drops floaters, as taps do, until ten stay (its cap) and have settled, before anything is
// measured. The glass is narrow for ten: most of them rest on the pile above its rim, and the
// counters say how many have their centre inside the glass and how many bodies are awake.
//
// What is measured is our own CPU per frame (Engine::Frame at 1/60 s): the time column is the
// mean; the counters give the median, the 99th percentile and the worst of the frames of the run.
// Target: p99 under 1 ms.
//
// BM_PlayFrameFixed runs exactly kFixedFrames frames inside PlayFramesMeasured, for
// bench/callgrind_play.sh (callgrind collects inside that function only).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/slicer/SpriteSlicer.h"
#include "engine/store/Store.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/desktop/HouseAdOverlay.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/desktop/DesktopAnalyticsClient.h"
#include "game/content/ContentTables.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/content/art/RenderArtworkLoader.h"
#include "game/drink/DrinkController.h"
#include "game/drink/Floater.h"
#include "game/drink/GlassRect.h"
#include "game/drink/IngredientDropper.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/ToolsManager.h"
#include "game/foundation/LogUtility.h"
#include "game/newplayer/NewPlayerFeatures.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/PlayScene.h"
#include "game/scenes/Scenes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFloaters = 10;
constexpr int kFixedFrames = 200;  // bench/callgrind_play.sh divides by this

// The build's asset tree: BAR_ASSETS, or the first "assets" folder with art and data above the
// program (build/bench/assets for build/bench/bench/bench_play).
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
    std::string pattern = (std::filesystem::temp_directory_path() / "bar-bench-play-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// The play screen as the program runs it, settled with its floaters; built once for the run.
class PlayWorld {
public:
    PlayWorld() = default;
    PlayWorld(const PlayWorld&) = delete;
    PlayWorld& operator=(const PlayWorld&) = delete;
    ~PlayWorld() {
        engine_.reset();
        ArtworkLoader::SetCurrent(nullptr);
        eng::Store::SetCurrent(nullptr);
        store_.reset();
        ContentTables::ResetAll();
        std::error_code ec;
        if (!saveDir_.empty()) std::filesystem::remove_all(saveDir_, ec);
    }

    // Empty when the scene is ready; else what went wrong.
    std::string Build() {
        eng::Random::Gameplay().Seed(7);
        eng::Resources::SetRoot(FindAssets());
        saveDir_ = TempFolder();
        if (saveDir_.empty()) return "no temporary folder for the analytics file";
        store_ = eng::Store::OpenMemory();
        eng::Store::SetCurrent(store_.get());
        eng::AudioSystem::SetDefaultKind(eng::AudioDevice::Kind::None);
        engine_ = std::make_unique<eng::Engine>();
        eng::Engine& engine = *engine_;
        auto& renderer = engine.GetSystem<eng::Renderer>();
        auto device = std::make_shared<eng::NullDevice>();
        device->SetRecordGeometry(false);  // counted, not copied: the GL device streams instead
        renderer.SetDevice(device);
        renderer.SetDrawableSize(1080, 1920);
        renderer.SetFixedAspect(540.0f / 960.0f);

        NewPlayerFeatures::Check();
        if (eng::Status loaded = ContentTables::LoadAll(); !loaded)
            return "content: " + loaded.ErrorMessage();
        ArtworkLoader::SetCurrent(&artwork_);
        CreateServices(engine);
        auto once = std::make_shared<eng::ScopedConnection>();
        *once = engine.Scenes().OnSceneLoaded.Connect([once](eng::Scene&, eng::LoadSceneMode) {
            IngredientData::InitQueries();
            StickerData::InitQueries();
            once->Disconnect();
        });
        engine.Scenes().Register(GameScenes::Play, PlayScene::Definition());
        engine.Scenes().LoadScene(GameScenes::Play);

        // The glass fills (about 3.5 s of game time).
        bool full = false;
        for (int i = 0; i < 60 * 10 && !full; ++i) {
            engine.Frame(kFrame);
            LiquidManager* lm = LiquidManager::Instance();
            full = lm && lm->IsWaterVisible() && !lm->IsFilling() && !lm->IsPending();
        }
        if (!full) return "the glass did not fill within 10 s of game time";

        if (std::string error = TopUpFloaters(); !error.empty()) return error;
        LiquidManager* lm = LiquidManager::Instance();
        if (!lm || !lm->IsWaterVisible() || lm->IsFilling()) return "the glass is no longer full";
#ifdef NDEBUG
        LogUtility::DisableRuntimeLogs();  // as a shipped run: lines are made, the console is quiet
#endif
        return {};
    }

    // Taps until the dropper's cap of ten floaters is alive and stays so. Ten do not fit in the
    // glass side by side: they pile up over the rim, and now and then one tumbles off the screen
    // seconds later; the dropper lets the player drop it again. Each round drops what is missing
    // nine frames apart (the way taps come), leaves two seconds to settle and watches eight more;
    // done when a round ends with none lost. Empty when done, else what went wrong.
    std::string TopUpFloaters() {
        eng::Engine& engine = *engine_;
        for (int round = 0; round < 10; ++round) {
            if (std::string error = DropFloaters(engine, kFloaters - LiveFloaters()); !error.empty())
                return error;
            int before = Poured();
            for (int i = 0; i < 600; ++i) engine.Frame(kFrame);
            if (Poured() == before && LiveFloaters() == kFloaters) return {};
        }
        return "ten floaters never stayed in the drink";
    }

    eng::Engine& GetEngine() {
        return *engine_;
    }
    // Items that left the drink (the glass is being drunk, so every one counts).
    int Poured() const {
        DrinkController* drink = DrinkController::Instance();
        return drink ? drink->pouredTotal : 0;
    }
    int LiveFloaters() const {
        return int(engine_->FindObjectsOfType<Floater>().size());
    }
    int Dropped() const {
        return dropped_;
    }
    // Floaters whose centre is inside the glass's rectangle (the rest sit on the pile or the rim).
    int InGlass() const {
        auto* glass = engine_->FindObjectOfType<GlassRect>();
        if (!glass || !glass->Rt()) return 0;
        eng::Rect rect = glass->Rt()->GetRect();
        int n = 0;
        for (Floater* f : engine_->FindObjectsOfType<Floater>()) {
            eng::Vec3 p = f->node().Position();
            if (rect.Contains(glass->node().InverseTransformPoint({p.x, p.y}))) ++n;
        }
        return n;
    }
    // Floaters whose bodies Box2D has not put to sleep.
    int Awake() const {
        int n = 0;
        for (Floater* f : engine_->FindObjectsOfType<Floater>())
            if (auto* body = f->GetComponent<eng::Rigidbody2D>(); body && body->IsAwake()) ++n;
        return n;
    }
    int Draws() const {
        eng::NullDevice* device = engine_->GetSystem<eng::Renderer>().GetNullDevice();
        return device ? int(device->Draws().size()) : 0;
    }

private:
    // The run-long services the program starts: advertising and analytics on a kept node.
    void CreateServices(eng::Engine& engine) {
        eng::Node* services = engine.CreateNode("Services");
        engine.KeepAcrossLoads(services);
        auto settings = AdsSettings::Load();
        auto* ads = services->AddComponent<AdsController>();
        ads->sdk = HouseAdOverlay::CreateSdk(engine, settings ? settings->house : HouseAdsSettings{});
        auto* analytics = services->AddComponent<AnalyticsManager>();
        analytics->client =
            std::make_shared<DesktopAnalyticsClient>(saveDir_, DesktopAnalyticsClient::LoadSettings());
        analytics->coinBalance = [] {
            MoneyManager* money = MoneyManager::Instance();
            return int64_t(money ? money->Currency() : 0);
        };
    }

    // Drops `count` floaters, nine frames apart, through the play screen's own dropper (as taps
    // would); the drink controller counts those that leave the drink.
    std::string DropFloaters(eng::Engine& engine, int count) {
        auto* dropper = engine.FindObjectOfType<IngredientDropper>();
        if (!dropper) return "the play scene has no ingredient dropper";
        for (int i = 0; i < count; ++i) {
            if (!dropper->Drop()) return "the dropper dropped nothing";
            ++dropped_;
            for (int k = 0; k < 9; ++k) engine.Frame(kFrame);
        }
        return {};
    }

    std::string saveDir_;
    std::unique_ptr<eng::Store> store_;
    std::unique_ptr<eng::Engine> engine_;
    RenderArtworkLoader artwork_;
    int dropped_ = 0;
};

std::unique_ptr<PlayWorld> g_world;
std::string g_error;

PlayWorld* World(benchmark::State& state) {
    if (!g_world && g_error.empty()) {
        g_world = std::make_unique<PlayWorld>();
        g_error = g_world->Build();
        if (!g_error.empty()) std::fprintf(stderr, "bench_play: %s\n", g_error.c_str());
    }
    if (!g_error.empty()) {
        state.SkipWithError(g_error.c_str());
        return nullptr;
    }
    return g_world.get();
}

// The measured frames; callgrind_play.sh collects inside this function only.
__attribute__((noinline)) void PlayFramesMeasured(benchmark::State& state, eng::Engine& engine,
                                                  std::vector<double>& seconds) {
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine.Frame(kFrame);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds.push_back(s);
    }
}

// The frame-time counters of a run, and what the scene held.
void ReportFrames(benchmark::State& state, PlayWorld& world, const std::vector<double>& seconds) {
    if (seconds.empty()) return;
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest frame time that at least a share q of the frames do not exceed.
    auto at = [&](double q) {
        size_t rank = size_t(std::ceil(q * double(sorted.size())));
        return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1] * 1e6;
    };
    double sum = 0;
    for (double s : seconds) sum += s;
    state.counters["mean_us"] = sum / double(seconds.size()) * 1e6;
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = sorted.back() * 1e6;
    state.counters["floaters"] = world.LiveFloaters();
    state.counters["in_glass"] = world.InGlass();
    state.counters["awake"] = world.Awake();
    state.counters["dropped"] = world.Dropped();
    state.counters["draws"] = world.Draws();
    state.counters["fragments"] = double(world.GetEngine().FindObjectsOfType<eng::SpriteFragment>().size());
}

void RunFrames(benchmark::State& state) {
    PlayWorld* world = World(state);
    if (!world) return;
    std::vector<double> seconds;
    seconds.reserve(size_t(state.max_iterations));
    // A floater lost in an earlier run is dropped again before this one.
    if (world->LiveFloaters() != kFloaters) {
        if (std::string error = world->TopUpFloaters(); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    int pouredBefore = world->Poured();
    PlayFramesMeasured(state, world->GetEngine(), seconds);
    if (world->Poured() != pouredBefore || world->LiveFloaters() != kFloaters) {
        std::fprintf(stderr, "bench_play: %d floaters left the drink in %zu frames (at %.1f s), %d remain\n",
                     world->Poured() - pouredBefore, seconds.size(),
                     double(world->GetEngine().GetClock().UnscaledTime()), world->LiveFloaters());
        state.SkipWithError("a floater left the drink during the measured frames");
        return;
    }
    ReportFrames(state, *world, seconds);
}

void BM_PlayFrame(benchmark::State& state) {
    RunFrames(state);
}
BENCHMARK(BM_PlayFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_PlayFrameFixed(benchmark::State& state) {
    RunFrames(state);
}
BENCHMARK(BM_PlayFrameFixed)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kFixedFrames);

// The mixer at work in the glass of ten items: only frames while it stirs are measured (it is
// launched again, unmeasured, whenever it has finished). It blends the items it reaches, so this
// case runs after the others; the counters show how many fragments the measured frames drew.
void BM_PlayFrameMixing(benchmark::State& state) {
    PlayWorld* world = World(state);
    if (!world) return;
    // Ten items before the first stir; blended ones are not dropped again (their fragments fill
    // the glass's count).
    static bool stirred = false;
    if (!stirred && world->LiveFloaters() != kFloaters) {
        if (std::string error = world->TopUpFloaters(); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    stirred = true;
    ToolsManager* tools = ToolsManager::Instance();
    if (!tools) {
        state.SkipWithError("the play scene has no tools");
        return;
    }
    eng::Engine& engine = world->GetEngine();
    std::vector<double> seconds;
    seconds.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        for (int i = 0; i < 600 && !tools->IsMixing(); ++i) {
            if (!tools->IsBusy()) tools->LaunchMixer();
            engine.Frame(kFrame);
        }
        auto t0 = Clock::now();
        engine.Frame(kFrame);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        seconds.push_back(s);
    }
    ReportFrames(state, *world, seconds);
}
BENCHMARK(BM_PlayFrameMixing)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_world.reset();  // the engine goes before the process's own statics
    benchmark::Shutdown();
    return 0;
}
