// The program's edges: its command line, the script file and the screenshots it writes.
#include "engine/app/App.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/HeapStats.h"
#include "engine/app/Options.h"
#include "engine/app/Script.h"
#include "engine/core/Core.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/platform/TempDir.h"
#include "tests/render/GlContext.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Screenshot, AWriteThatFailsIsReportedAsFailed) {
    testutil::TempDir dir;
    const std::string blocker = dir.Path() + "/a-file";
    std::ofstream(blocker) << "not a folder";
    const unsigned char rgba[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    struct Row {
        std::string file;
        bool written;
        const char* what;
    } rows[] = {
        {dir.Path() + "/shots/ok.png", true, "a fresh folder is made"},
        {"/dev/full", false, "a full disk: every write fails, only the close tells"},
        {blocker + "/shot.png", false, "a folder that cannot be made"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.file == "/dev/full" && !std::filesystem::exists("/dev/full")) continue;
        eng::LogCapture log;
        EXPECT_EQ(eng::App::WritePng(r.file, rgba, 2, 2), r.written);
        if (r.written) {
            std::string bytes = ReadFile(r.file);
            auto image = eng::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ASSERT_TRUE(image) << image.ErrorMessage();
            EXPECT_EQ(image.Value().width, 2);
            EXPECT_EQ(image.Value().rgba[12], 9);
        } else {
            EXPECT_TRUE(log.Contains("could not write the screenshot"));
        }
    }
}

// Counts the frames the program runs and the ones it draws. Each frame clears the screen to a red
// of its own number, so a picture tells which frame it shows; `shootAt` asks for a picture of
// that frame from inside it (as a test probe does).
struct FrameCounter : eng::Component {
    static int frames, drawn, shootAt;
    static eng::App* app;
    static std::string shotFile;

protected:
    void Update() override {
        ++frames;
        eng::Renderer::Current()->clearColor = eng::Color(float(frames) / 255.0f, 0, 0, 1);
        if (frames == shootAt) app->RequestScreenshot(shotFile);
    }
    void LateUpdate() override { drawn = int(eng::Renderer::Current()->FrameIndex()); }
};
int FrameCounter::frames = 0;
int FrameCounter::drawn = 0;
int FrameCounter::shootAt = 0;
eng::App* FrameCounter::app = nullptr;
std::string FrameCounter::shotFile;

int RunProgram(std::vector<std::string> args, const std::string& saveDir) {
    args.insert(args.begin(),
                {"game", "--headless", "--fixed-dt", "0.02", "--save-dir", saveDir, "--size", "64x64"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    FrameCounter::frames = 0;
    eng::App app;
    FrameCounter::app = &app;
    eng::GameDef def;
    def.setup = [](eng::App&) {
        testgl::PinDriverLibraries();  // Mesa's leftovers stay nameable for the leak suppressions
        eng::Engine::Current()->CreateNode("counter")->AddComponent<FrameCounter>();
        return 0;
    };
    return app.Run(int(argv.size()) - 1, argv.data(), def);
}

TEST(Program, FramesAndScreenshotsAreWhatTheCommandLineAsks) {
    testutil::TempDir dir;
    std::string save = dir.Path() + "/save";
    struct Row {
        std::vector<std::string> args;
        int exitCode, frames;
        const char* what;
    } rows[] = {
        {{"--frames", "0"}, 0, 0, "zero frames: start-up only"},
        {{"--frames", "3"}, 0, 3, "three frames"},
        {{"--frames", "2", "--screenshot", "0:" + dir.Path() + "/shot.png"}, 0, 2, "a screenshot written"},
        {{"--frames", "2", "--screenshot", "0:/dev/full"}, 1, 2, "a screenshot lost fails the run"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.exitCode == 1 && !std::filesystem::exists("/dev/full")) continue;
        EXPECT_EQ(RunProgram(r.args, save), r.exitCode);
        EXPECT_EQ(FrameCounter::frames, r.frames);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() + "/shot.png"));
}

// The red of the picture's first pixel: the number of the frame it shows.
int PicturedFrame(const std::string& file) {
    std::string bytes = ReadFile(file);
    auto image = eng::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return image && !image->rgba.empty() ? image->rgba[0] : -1;
}

// --draw-every leaves frames undrawn but runs the game every frame, and a frame that is pictured,
// by the command line or from inside the game, is drawn all the same. Both replay options need a
// headless fixed-step run.
TEST(Program, DrawEveryLeavesOutFramesButNeverOnesPictured) {
    testutil::TempDir dir;
    std::string save = dir.Path() + "/save", timed = dir.Path() + "/timed.png";
    FrameCounter::shotFile = dir.Path() + "/asked.png";
    FrameCounter::shootAt = 7;
    // Frames 1, 5 and 9 are drawn as one in four; the one ending at 0.12 s is the sixth.
    EXPECT_EQ(RunProgram({"--frames", "10", "--draw-every", "4", "--screenshot", "0.12:" + timed}, save), 0);
    EXPECT_EQ(FrameCounter::frames, 10);
    EXPECT_EQ(FrameCounter::drawn, 5) << "frames 1, 5, 6, 7 and 9";
    EXPECT_EQ(PicturedFrame(timed), 6);
    EXPECT_EQ(PicturedFrame(FrameCounter::shotFile), 7);
    FrameCounter::shootAt = 0;

    struct Row {
        std::vector<std::string> args;
        bool ok;
    } rows[] = {
        {{"--headless", "--fixed-dt", "0.02", "--draw-every", "8"}, true},
        {{"--headless", "--fixed-dt", "0.02", "--draw-every", "0"}, false},
        {{"--headless", "--draw-every", "8"}, false},
        {{"--fixed-dt", "0.02", "--draw-every", "8"}, false},
        {{"--fixed-dt", "0.02", "--draw-every", "1"}, true},
        {{"--headless", "--fixed-dt", "0.02", "--wait-jobs"}, true},
        {{"--headless", "--wait-jobs"}, false},
    };
    for (const Row& r : rows) {
        std::vector<const char*> argv{"cocktailbar"};
        for (const auto& a : r.args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        EXPECT_EQ(bool(eng::Options::Parse(int(argv.size()) - 1, argv.data())), r.ok) << r.args.back();
    }
}

// Numbers are checked against float's range, not double's: 1e100 is a finite double but would be
// an infinite screenshot time (found by the command-line fuzz target).
TEST(CommandLine, NumbersBeyondAFloatAreRefused) {
    struct Row {
        std::vector<std::string> args;
        bool ok;
    } rows[] = {
        {{"--screenshot", "1e100:shot.png"}, false},
        {{"--screenshot", "3.4e38:shot.png"}, true},
        {{"--screenshot", "3.5e38:shot.png"}, false},
        {{"--fixed-dt", "0.02"}, true},
        {{"--fixed-dt", "-1e100"}, false},
        {{"--heap-stats", "10"}, true},
        {{"--heap-stats", "0"}, false},
        {{"--heap-stats", "1e100"}, false},
    };
    for (const Row& r : rows) {
        std::vector<const char*> argv{"cocktailbar"};
        for (const auto& a : r.args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        auto parsed = eng::Options::Parse(int(argv.size()) - 1, argv.data());
        EXPECT_EQ(bool(parsed), r.ok) << r.args[0] << " " << r.args[1];
    }
}

// The calendar clock a replay starts: a UTC moment written as the game stores times, nothing else.
TEST(CommandLine, FakeTimeIsAUtcMoment) {
    struct Row {
        const char* value;
        bool ok;
    } rows[] = {
        {"2026-12-24T20:00:00Z", true},  {"2026-12-24 20:00:00Z", true}, {"2026-02-30T20:00:00Z", false},
        {"2026-12-24T20:00:00", false},  {"24.12.2026 20:00", false},    {"tomorrow", false},
        {"2026-12-24T24:00:00Z", false},
    };
    for (const Row& r : rows) {
        const char* argv[] = {"cocktailbar", "--fake-time", r.value, nullptr};
        auto parsed = eng::Options::Parse(3, argv);
        EXPECT_EQ(bool(parsed), r.ok) << r.value;
    }
    const char* argv[] = {"cocktailbar", "--fake-time", "2026-12-24T20:00:00Z", nullptr};
    auto parsed = eng::Options::Parse(3, argv);
    ASSERT_TRUE(parsed && parsed.Value().fakeTime);
    EXPECT_EQ(eng::WallClock::FormatIso8601(*parsed.Value().fakeTime), "2026-12-24T20:00:00Z");

    // Once set, the clock starts there and runs on with real time.
    eng::WallClock::SetFake(*parsed.Value().fakeTime);
    EXPECT_TRUE(eng::WallClock::IsFake());
    auto now = eng::WallClock::Now();
    EXPECT_GE(now, *parsed.Value().fakeTime);
    EXPECT_LT(now, *parsed.Value().fakeTime + std::chrono::hours(1));
    eng::WallClock::Reset();
    EXPECT_FALSE(eng::WallClock::IsFake());
    EXPECT_GT(eng::WallClock::Now(), *eng::WallClock::FromCivil(2020, 1, 1, 0, 0, 0));
}

// The soak's leak check reads this figure: a block held shows in it and leaves it when freed.
TEST(HeapStats, TheLiveHeapFollowsWhatIsHeld) {
    if (!eng::LiveHeapBytes()) GTEST_SKIP() << "no figure from this build's allocator (a sanitizer's)";
    constexpr size_t kBlock = size_t(8) << 20;
    size_t before = *eng::LiveHeapBytes();
    // Volatile, so the compiler cannot drop an allocation that nothing reads.
    void* volatile block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    size_t held = *eng::LiveHeapBytes();
    std::free(block);
    size_t after = *eng::LiveHeapBytes();
    EXPECT_GE(held, before + kBlock);
    EXPECT_LT(after, held - kBlock / 2);
}

// The soak compares samples from the same point after each load of a scene: one sample a load,
// a few frames on, and none for a scene replaced before its turn came.
TEST(HeapStats, OneSampleAFixedNumberOfFramesAfterEachLoad) {
    constexpr long long kSettle = eng::SceneHeapSampler::kSettleFrames;
    eng::SceneHeapSampler sampler;
    EXPECT_FALSE(sampler.Due(0)) << "nothing loaded yet";
    sampler.SceneLoaded("Start", 10);
    EXPECT_FALSE(sampler.Due(10 + kSettle - 1));
    EXPECT_EQ(sampler.Due(10 + kSettle), "Start");
    EXPECT_FALSE(sampler.Due(10 + kSettle + 1)) << "once a load";

    sampler.SceneLoaded("Play", 40);
    sampler.SceneLoaded("Start", 41);  // Play went before its sample was due
    EXPECT_FALSE(sampler.Due(40 + kSettle));
    EXPECT_EQ(sampler.Due(41 + kSettle + 5), "Start") << "a frame skipped still takes it";
    EXPECT_FALSE(sampler.Due(100));
}

TEST(ScriptFile, AFolderOrAMissingFileIsNoScript) {
    testutil::TempDir dir;
    auto folder = eng::Script::Load(dir.Path());
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.ErrorMessage().find("folder"), std::string::npos) << folder.ErrorMessage();
    EXPECT_FALSE(eng::Script::Load(dir.Path() + "/missing.script"));
    std::ofstream(dir.Path() + "/one.script") << "0.5 key Escape\n";
    auto one = eng::Script::Load(dir.Path() + "/one.script");
    ASSERT_TRUE(one) << one.ErrorMessage();
    EXPECT_EQ(one.Value().Events().size(), 1u);
}

TEST(ScriptFile, KeyNamesWithABlankAreQuoted) {
    struct Row {
        const char* line;
        SDL_Keycode key;  // SDLK_UNKNOWN: the line is refused
    } rows[] = {
        {"1 key Escape", SDLK_ESCAPE},
        {"1 key \"Escape\"", SDLK_ESCAPE},
        {"1 keydown \"Left Shift\"", SDLK_LSHIFT},
        {"1 keyup \"Keypad Enter\"   # the keypad's", SDLK_KP_ENTER},
        {"1 key \"#\"", SDLK_HASH},
        {"1 key Left Shift", SDLK_UNKNOWN},  // once read as Left, the Shift dropped
        {"1 key \"No Such Key\"", SDLK_UNKNOWN},
        {"1 key", SDLK_UNKNOWN},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        auto s = eng::Script::Parse(r.line);
        if (r.key == SDLK_UNKNOWN) {
            EXPECT_FALSE(s);
            continue;
        }
        ASSERT_TRUE(s) << s.ErrorMessage();
        ASSERT_EQ(s.Value().Events().size(), 1u);
        EXPECT_EQ(s.Value().Events()[0].key, r.key);
    }
}

TEST(ScriptFile, AccelerometerSamplesAreClampedToWhatASensorReads) {
    eng::LogCapture log;
    auto s = eng::Script::Parse("1 accel 3e38 -3e38 0.5\n2 accel 0.1 -1 0\n");
    ASSERT_TRUE(s) << s.ErrorMessage();
    const auto& e = s.Value().Events();
    EXPECT_EQ(e[0].value.x, 16.0f);
    EXPECT_EQ(e[0].value.y, -16.0f);
    EXPECT_EQ(e[0].value.z, 0.5f);
    EXPECT_EQ(e[1].value.x, 0.1f);
    EXPECT_TRUE(log.Contains("script line 1"));
}

}  // namespace
