// Scripted runs of the real program: windows opened by name and closed with the back key, and
// the back key leaving the play screen along the chain of screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "game/scenes/Scenes.h"
#include "game/screens/EscapeBehaviour.h"
#include "tests/scenes/GameRun.h"

namespace {

// One frame's observation. The tests look only at the order and the first or last of these
// samples, so they need no exact frame numbers.
struct WindowSample {
    double time;
    bool glassWindow, noticeWindow;
    size_t depth;
    int scene;
};

// Records, each frame, which windows are open, the back-key stack's depth and the active scene.
class WindowProbe : public eng::Component {
public:
    // Set by RunGame to a vector on its own stack for the length of one run and reset to null
    // afterwards. LateUpdate dereferences it unchecked, so the probe must not update outside that
    // run.
    static std::vector<WindowSample>* samples;
    int ExecutionOrder() const override { return 1000; }

protected:
    void LateUpdate() override {
        eng::Engine* e = eng::Engine::Current();
        auto open = [e](const char* name) {
            // A window counts as open when an EscapeBehaviour is found on a node with exactly this
            // name, so renaming the node makes it read as closed.
            for (auto* a : e->FindObjectsOfType<EscapeBehaviour>())
                if (a->node().Name() == name) return true;
            return false;
        };
        eng::Scene* active = e->Scenes().ActiveScene();
        samples->push_back({e->GetClock().UnscaledTime(), open("Unlock Glass Window"), open("Notice Window"),
                            EscapeBehaviour::Escape::Depth(), active ? active->BuildIndex() : -1});
    }
};
std::vector<WindowSample>* WindowProbe::samples = nullptr;

std::vector<WindowSample> RunGame(std::vector<std::string> args, const std::string& name) {
    namespace fs = std::filesystem;
    // The test's name and the process id keep the save folders of different tests and parallel
    // processes apart. Removing the folder first means the run starts without earlier saves.
    fs::path dir = fs::temp_directory_path() / ("bar-windows-" + name + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string saveDir = (dir / "save").string();
    std::vector<std::string> all = {"--headless", "--fixed-dt", "0.0166667", "--assets", BAR_TEST_ASSET_ROOT,
                                    "--save-dir", saveDir,      "--size",    "270x480"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<WindowSample> samples;
    WindowProbe::samples = &samples;
    // EXPECT rather than ASSERT, because ASSERT cannot return from a non-void function, and the
    // pointer reset and folder removal below must still happen after a failed run.
    EXPECT_EQ(gamerun::Run(all, [](eng::App& app) { gamerun::AddProbe<WindowProbe>(app); }), 0);
    WindowProbe::samples = nullptr;
    fs::remove_all(dir);
    return samples;
}

TEST(WindowsReplay, TwoWindowsOpenByNameAndCloseWithTheBackKey) {
    std::string script = std::string(BAR_SOURCE_ROOT) + "/tests/scenes/fixtures/windows_back_key.script";
    std::vector<WindowSample> s = RunGame({"--scene", "windows", "--script", script}, "sandbox");
    ASSERT_FALSE(s.empty());
    // Gives -1 when no sample matches, which the greater-than-0 assertion below turns into a
    // failure.
    auto firstWhere = [&](auto pred) {
        for (const WindowSample& x : s)
            if (pred(x)) return x.time;
        return -1.0;
    };
    // Depth 1 means the window is alone on the stack. A notice opened over a still registered
    // first window would give depth 2 and not match.
    double glassOpen = firstWhere([](const WindowSample& x) { return x.glassWindow && x.depth == 1; });
    double noticeOpen = firstWhere([](const WindowSample& x) { return x.noticeWindow && x.depth == 1; });
    ASSERT_GT(glassOpen, 0) << "the unlock window opened and joined the back-key stack";
    ASSERT_GT(noticeOpen, glassOpen) << "then the notice, once the first was closed";
    // Searched from glassOpen onwards, since samples from before the opening also read as closed.
    // It stays -1 if the window never closes.
    double glassClosed = -1;
    for (const WindowSample& x : s)
        if (x.time > glassOpen && !x.glassWindow) {
            glassClosed = x.time;
            break;
        }
    EXPECT_GT(glassClosed, glassOpen);
    EXPECT_LT(glassClosed, noticeOpen);
    EXPECT_FALSE(s.back().glassWindow);
    EXPECT_FALSE(s.back().noticeWindow) << "the back key closed the notice";
    EXPECT_EQ(s.back().depth, 0u);
}

TEST(WindowsReplay, TheBackKeyLeavesThePlayScreenForTheStartScreen) {
    namespace fs = std::filesystem;
    fs::path script = fs::temp_directory_path() / ("bar-play-back-" + std::to_string(::getpid()) + ".script");
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0.5 wait Back Button\n0.6 key Escape\n", f);
    std::fclose(f);
    // At the fixed step 150 frames make about 2.5 seconds, well past the 0.6 of the script's last
    // line.
    std::vector<WindowSample> s =
        RunGame({"--scene", "play", "--script", script.string(), "--frames", "150"}, "play");
    fs::remove(script);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front().scene, GameScenes::Play);
    EXPECT_EQ(s.back().scene, GameScenes::Start) << "the previous screen is the start screen";
    EXPECT_EQ(s.back().depth, 1u) << "whose manager takes the back key";
}

}  // namespace
