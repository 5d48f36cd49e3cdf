// A script's tap and wait, aimed at UI elements by name: the clock held while the element is
// missing, the tap landing on the element's centre, and the run failing for a name never shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/Script.h"
#include "engine/core/Core.h"
#include "engine/platform/Input.h"
#include "engine/ui/UI.h"
#include "tests/render/GlContext.h"

using namespace eng;

namespace {

// The wait is due at 0.5 but its element is first found at 2.1, so the script clock stands still
// for 1.6 s and the later entries move back by that much: the key from 0.7 to 2.3, the tap from
// 1.0 to 2.6.
TEST(ScriptTargets, AWaitHoldsTheScriptsClockUntilItsElementIsThere) {
    // PushDue's results are read back from SDL's event queue, so the events subsystem has to be
    // running first.
    SDL_Init(SDL_INIT_EVENTS);
    auto parsed = Script::Parse("0.5 wait Play Button\n0.7 key Escape\n1.0 tap Play Button\n");
    ASSERT_TRUE(parsed) << parsed.ErrorMessage();
    Script script = std::move(parsed.Value());
    ASSERT_EQ(script.Events()[0].kind, ScriptEvent::Kind::Wait);
    EXPECT_EQ(script.Events()[0].target, "Play Button") << "a name may hold blanks";
    bool shown = false;
    // Stands in for the UI lookup. An empty result means "not shown yet"; otherwise the point is
    // given as fractions of the screen, not in pixels.
    script.findTarget = [&](const std::string& name) -> std::optional<Vec2> {
        if (!shown || name != "Play Button") return std::nullopt;
        return Vec2{0.25f, 0.75f};
    };
    struct Seen {
        double time;
        Uint32 type;
        int x, y;
    };
    std::vector<Seen> seen;
    auto runTo = [&](double from, double to) {
        // Repeated adding of 0.1 drifts slightly, and the 1e-9 keeps the last step from being lost
        // when t lands just above the end.
        for (double t = from; t <= to + 1e-9; t += 0.1) {
            script.PushDue(t, 101, 201);
            SDL_Event e;
            // The queue is emptied after each step, so a recorded event carries the time of the
            // step that pushed it. Other event types are thrown away.
            while (SDL_PollEvent(&e))
                if (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
                    seen.push_back({t, e.type, e.button.x, e.button.y});
        }
    };
    runTo(0, 2.0);
    EXPECT_TRUE(seen.empty()) << "nothing passes the wait while the element is missing";
    shown = true;
    // Carries on one step after the first run's end, so the clock never goes back or repeats a
    // time.
    runTo(2.1, 3.0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].type, Uint32(SDL_KEYDOWN));
    EXPECT_NEAR(seen[0].time, 2.1 + 0.2, 1e-6) << "the key comes 0.2 s of script time after the wait ended";
    EXPECT_NEAR(seen[1].time, 2.1 + 0.5, 1e-6);
    EXPECT_EQ(seen[1].type, Uint32(SDL_MOUSEBUTTONDOWN));
    EXPECT_EQ(seen[2].type, Uint32(SDL_MOUSEBUTTONUP));
    // The position scales with the 101 x 201 size passed to PushDue: 0.25 * 100 = 25 and 0.75 *
    // 200 = 150. Rounding 0.75 * 201 = 150.75 to the nearest pixel would give 151 and fail.
    EXPECT_EQ(seen[1].x, 25);
    EXPECT_EQ(seen[1].y, 150);
    EXPECT_NEAR(script.HeldSeconds(), 1.6, 1e-6);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(script.Error().empty());

    EXPECT_FALSE(Script::Parse("1 tap\n")) << "a tap needs a name";
    SDL_Quit();
}

// A button that shows only after half a second, then counts its clicks and the back key.
struct LateButton : Component {
    // Static, because the component dies with the App inside RunScript while the tests read the
    // counts after it returns.
    static int clicks, backs;
    static double clickTime;
    Ref<Node> button;
    void Update() override {
        backs += Input::Get().BackReleasedThisFrame();
        // The ActiveSelf check means SetActive is called only while the button is still off, not
        // in every later frame.
        if (Engine::Current()->GetClock().UnscaledTime() > 0.5 && button.Get() && !button.Get()->ActiveSelf())
            button.Get()->SetActive(true);
    }
};
int LateButton::clicks = 0;
int LateButton::backs = 0;
double LateButton::clickTime = 0;

// Runs a whole App on the script text and returns its exit code. The process id and the name keep
// the folders of parallel runs and of different tests apart.
int RunScript(const std::string& text, const std::string& name) {
    std::string dir =
        (std::filesystem::temp_directory_path() / ("bar-script-" + std::to_string(::getpid()) + name))
            .string();
    std::filesystem::create_directories(dir);
    std::string script = dir + "/s.txt";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // App opens the file.
    std::ofstream(script) << text;
    std::string saveDir = dir + "/save";
    // Holds pointers into script and saveDir, so both strings must live until Run returns.
    const char* argv[] = {"game",         "--headless", "--fixed-dt",    "0.05",   "--script",
                          script.c_str(), "--save-dir", saveDir.c_str(), "--size", "200x300"};
    GameDef def;
    def.setup = [](App& app) {
        testgl::PinDriverLibraries();
        app.GetEngine().Scenes().Register(
            0, {"probe", [](Scene& s) {
                    Node* canvas = s.CreateNode("Canvas");
                    canvas->AddComponent<Canvas>();
                    canvas->AddComponent<CanvasScaler>();
                    Node* b = canvas->CreateChild("Late Button");
                    auto* rt = b->AddComponent<RectTransform>();
                    rt->SetSizeDelta({300, 200});
                    rt->SetAnchoredPosition({200, -300});
                    b->AddComponent<Image>();
                    b->AddComponent<Button>()->OnClick.Connect(b, [] {
                        ++LateButton::clicks;
                        LateButton::clickTime = Engine::Current()->GetClock().UnscaledTime();
                    });
                    b->SetActive(false);
                    // The probe sits on its own node, apart from the button it has to switch on
                    // while that one is inactive.
                    s.CreateNode("probe")->AddComponent<LateButton>()->button = b;
                }});
        return 0;
    };
    // The counts outlive a run, so they start from zero here; otherwise clicks from one test would
    // show up in the next.
    LateButton::clicks = LateButton::backs = 0;
    App app;
    int rc = app.Run(int(std::size(argv)), const_cast<char**>(argv), def);
    std::filesystem::remove_all(dir);
    return rc;
}

// The tap is due at 0.1, but the button appears only after 0.5. If the tap did not hold the clock,
// quit at 0.5 would end the run before any click.
TEST(ScriptTargets, ATapInTheProgramReachesTheNamedButtonWhereverItStands) {
    ASSERT_EQ(RunScript("0.1 tap Late Button\n0.3 key Escape\n0.5 quit\n", "tap"), 0);
    EXPECT_EQ(LateButton::clicks, 1);
    EXPECT_GT(LateButton::clickTime, 0.5) << "the tap waited for the button";
    EXPECT_EQ(LateButton::backs, 1);
}

// The wait keeps the clock from reaching quit at 1, so the run can't end normally with 0. It ends
// with code 3, and the log names the script line and the element.
TEST(ScriptTargets, ANameNeverShownEndsTheRunWithAScriptError) {
    LogCapture log;
    EXPECT_EQ(RunScript("0.1 wait No Such Button\n1 quit\n", "missing"), 3);
    EXPECT_TRUE(log.Contains("script line 1: \"No Such Button\" was not shown"));
    EXPECT_EQ(LateButton::clicks, 0);
}

}  // namespace
