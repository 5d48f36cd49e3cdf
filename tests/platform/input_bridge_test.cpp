// SDL events through the program's input bridge: the pointer stream, the back key, and the
// desktop's tilt and shake stand-in, driven by a script through SDL's own event queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/app/App.h"
#include "engine/app/InputBridge.h"
#include "engine/app/Script.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/platform/Accelerometer.h"
#include "engine/platform/Device.h"
#include "engine/platform/Input.h"
#include "tests/render/GlContext.h"

using namespace eng;

namespace {

// Sends SDL events into InputBridge and checks what arrives at the other end: pointer events and
// the back key in Input, and the pose in Accelerometer. The fixture hands the bridge a clock that
// reads its now field, so a test decides when each event happens. Events are either built by hand
// and given to Handle, or come from a Script that RunTo passes through SDL's queue. Input and
// Accelerometer are singletons, so the fixture resets them before it makes the bridge. The last
// test runs a complete headless App instead, with a probe component recording what the game sees.
constexpr float kW = 540, kH = 960;

class BridgeTest : public ::testing::Test {
protected:
    // The event subsystem must be up before anything goes through the queue, and the singletons
    // may still hold state from an earlier test.
    BridgeTest() {
        SDL_Init(SDL_INIT_EVENTS);
        Input::Get().Reset();
        Accelerometer::Get().Reset();
        // The clock reads now afresh on each call, so assigning to now moves the bridge's time.
        // The second size is twice the first, which shows whether a position is in window or
        // drawable pixels.
        bridge = std::make_unique<InputBridge>(InputBridge::Config{[this] { return now; },
                                                                   [] {
                                                                       return Vec2{kW, kH};
                                                                   },
                                                                   [] {
                                                                       return Vec2{kW * 2, kH * 2};
                                                                   }});
    }
    ~BridgeTest() override {
        // Destroyed by hand while SDL is still running; left to the member's own destructor, it
        // would go after SDL_Quit.
        bridge.reset();
        SDL_Quit();
    }

    // Replays the script up to time t through SDL's queue and the bridge, frame by frame at 60
    // frames a second, as the App does.
    void RunTo(Script& script, double t) {
        // Time only moves forward: a t at or before now does nothing, so callers have to ask for
        // times in ascending order.
        while (now < t) {
            // Steps to the next multiple of 1/60, but not past t. The 1e-6 keeps a time that
            // rounding left just under a frame boundary from landing on that same frame again.
            // From 3.0 to 3.01 the next frame would be 3.0167, so the step is cut to 3.01; the
            // following call returns to the grid at 3.0167.
            now = std::min(t, (std::floor(now * 60 + 1e-6) + 1) / 60);
            // Comes after now has moved, so the bridge's clock already shows the new time when it
            // handles these events.
            script.PushDue(now, int(kW), int(kH));
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                bridge->Handle(e);
                // The script's sample travels as a heap array in data1. SDL does not free user
                // data, so whoever polls the event must, and only after the bridge has read it.
                if (e.type == Script::AccelEventType()) delete[] static_cast<float*>(e.user.data1);
            }
        }
    }

    // Motion and button data are separate members of the event union, so the type decides which
    // one is filled in; button is ignored for motion. Coordinates are window pixels.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        return e;
    }
    // Unlike the mouse helper, x and y are fractions of the window from 0 to 1, as SDL reports
    // touches.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat;
        return e;
    }

    // Seconds on the bridge's clock.
    double now = 0;
    std::unique_ptr<InputBridge> bridge;
};

// Turns rest about the z axis, with z unchanged; positive is clockwise. From upright, 30 degrees
// gives (0.5, -0.866, 0), the same pose as the script's accel line, and 90 degrees gives (1, 0,
// 0).
Vec3 Tilted(float degrees, Vec3 rest = Accelerometer::kUpright) {
    float a = degrees * float(M_PI) / 180;
    return {rest.x * std::cos(a) - rest.y * std::sin(a), rest.x * std::sin(a) + rest.y * std::cos(a), rest.z};
}

TEST_F(BridgeTest, AScriptOfRightDragsAndKeysGivesTheExpectedSamples) {
    auto script = Script::Parse(R"(
        0.00 rdown 0.5 0.5
        0.10 rmove 0.75 0.5     # half the way to the right edge: 90 degrees clockwise
        0.20 rup 0.75 0.5
        1.00 keydown Right
        1.50 keyup Right
        2.00 keydown Left
        2.25 keyup Left
        3.00 key S
        4.00 accel 0.5 -0.8660254 0
        5.00 rdown 0.5 0.5
        5.10 rmove 0.25 0.5     # from the scripted pose, 90 degrees back
        5.20 rup 0.25 0.5
        7.00 rdown 0.8 0.5      # near the right edge: the rest of the way still reaches 180
        7.10 rmove 1.0 0.5
        7.20 rmove 0.0 0.5      # and the whole way left reaches -180
        7.80 rmove 0.4 0.5      # half of it: -90 (slowly: a quick back and forth shakes)
    )");
    ASSERT_TRUE(script) << script.ErrorMessage();
    // The spring decays exponentially: after one tau, 1/e of the angle is left, about 33 of 90
    // degrees.
    const float tau = TiltStandIn::kSpringTime;
    // Rows must be in ascending time, as one replay runs through them all. An arrow key turns 120
    // degrees a second: 30 after a quarter second, 60 after a half. Left goes down half a second
    // after Right went up, so it starts from 60 * exp(-0.5 / tau). The later drags add to 30
    // degrees, the angle of the scripted pose.
    struct Row {
        double t;
        Vec3 expected;
        const char* what;
    } rows[] = {
        {0.05, Tilted(0), "pressed, not moved"},
        {0.15, Tilted(90), "dragged half the way to the edge"},
        {0.20 + tau, Tilted(90 / float(M_E)), "released: springing back"},
        {1.00, Tilted(0), "back at rest"},
        {1.25, Tilted(30), "Right held a quarter second"},
        {1.50 + tau, Tilted(60 / float(M_E)), "Right released after 60 degrees"},
        {2.25, Tilted(60 * std::exp(-0.5f / tau) - 30), "Left held a quarter second, from what was left"},
        {3.01, Tilted(0) + Vec3{TiltStandIn::kShakeG, 0, 0}, "shake: first push"},
        {3.05, Tilted(0) - Vec3{TiltStandIn::kShakeG, 0, 0}, "shake: second push"},
        {3.25, Tilted(0), "shake over"},
        {4.50, {0.5f, -0.8660254f, 0}, "a scripted sample holds"},
        {5.15, Tilted(30 - 90), "a drag moves from the scripted pose"},
        {7.15, Tilted(30 + 180), "a drag from near the right edge to it: 180 degrees"},
        {7.25, Tilted(30 - 180), "and from there to the left edge: -180 degrees"},
        {7.85, Tilted(30 - 90), "half the way left: -90 degrees"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        RunTo(script.Value(), r.t);
        Vec3 a = Accelerometer::Get().Acceleration();
        // Script positions land on whole pixels, so a drag's angle is within half a degree.
        EXPECT_NEAR(a.x, r.expected.x, 0.01);
        EXPECT_NEAR(a.y, r.expected.y, 0.01);
        EXPECT_NEAR(a.z, r.expected.z, 0.01);
    }
}

TEST_F(BridgeTest, AShakeBurstIsWhatTheGamesShakeDetectorsCountAsOneShake) {
    // The tilt's shake rate: squared distance from an average that follows by 1/60 per frame.
    auto script = Script::Parse("1.0 shake\n");
    ASSERT_TRUE(script);
    // Starts at the resting pose, so the second of stillness before the shake adds no distance.
    Vec3 average = Accelerometer::kUpright;
    int framesOver4 = 0;
    double firstOver = -1, lastOver = -1;
    // Three seconds of frames; the shake is due at frame 60.
    for (int frame = 0; frame < 180; ++frame) {
        double t = frame / 60.0;
        RunTo(script.Value(), t);
        Vec3 a = Accelerometer::Get().Acceleration();
        average = Vec3::Lerp(average, a, 1.0f / 60);
        Vec3 d = a - average;
        // Both sides are squared: 4 means the pose is more than 2 g from its average.
        if (d.x * d.x + d.y * d.y + d.z * d.z > 4) {
            ++framesOver4;
            // Negative means that no frame has passed the limit yet.
            if (firstOver < 0) firstOver = t;
            lastOver = t;
        }
    }
    EXPECT_GE(framesOver4, 3);
    // The push shows in the very frame the shake is due, not one later.
    EXPECT_NEAR(firstOver, 1.0, 1e-6);
    EXPECT_LT(lastOver - firstOver, 0.33) << "inside the third of a second a counted shake blocks";
}

TEST_F(BridgeTest, AFastSidewaysWiggleShakes) {
    // A tenth of the width, 54 pixels, so x goes back and forth between 324 and 270.
    const float stroke = kW * 0.1f;
    float x = kW / 2;
    double t = 1;
    for (int i = 0; i < 5; ++i) {  // right, left, right, left, right: four turns in a third of a second
        x += (i % 2 == 0 ? stroke : -stroke);
        // The clock is set before the event is handled, because the bridge takes the time of a
        // move from it. The five moves run from 1.07 to 1.35.
        now = t += 0.07;
        bridge->Handle(Mouse(SDL_MOUSEMOTION, int(x), 400));
    }
    EXPECT_TRUE(bridge->StandIn().Shaking(now));
    // The same strokes made slowly are no shake.
    now = t += 2;
    // The two-second pause puts the fast strokes well into the past. These have the same length
    // but are 0.4 seconds apart, and each one is checked so that a brief shake midway cannot slip
    // by.
    for (int i = 0; i < 5; ++i) {
        x += (i % 2 == 0 ? stroke : -stroke);
        now = t += 0.4;
        bridge->Handle(Mouse(SDL_MOUSEMOTION, int(x), 400));
        EXPECT_FALSE(bridge->StandIn().Shaking(now));
    }
}

TEST_F(BridgeTest, TouchesAndTheLeftButtonAreOnePointerStream) {
    std::vector<PointerEvent> seen;
    auto c = Input::Get().OnPointer.Connect([&](const PointerEvent& e) { seen.push_back(e); });
    bridge->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 135, 240));
    bridge->Handle(Mouse(SDL_MOUSEMOTION, 270, 240));
    bridge->Handle(Mouse(SDL_MOUSEBUTTONUP, 270, 240));
    bridge->Handle(Mouse(SDL_MOUSEMOTION, 10, 10));  // hovering is not a pointer
    // Fingers are numbered in the order they go down, after the mouse's 0: SDL's 77 becomes 1 and
    // 91 becomes 2.
    bridge->Handle(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
    bridge->Handle(Finger(SDL_FINGERDOWN, 91, 0.1f, 0.1f));
    // SDL also turns touches into mouse events; they are the same touch and are dropped.
    bridge->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    bridge->Handle(Finger(SDL_FINGERMOTION, 77, 0.6f, 0.25f));
    bridge->Handle(Finger(SDL_FINGERUP, 77, 0.6f, 0.25f));
    bridge->Handle(Finger(SDL_FINGERUP, 91, 0.1f, 0.1f));
    bridge->Handle(Finger(SDL_FINGERMOTION, 5, 0.6f, 0.25f));  // a finger we never saw go down

    using P = PointerEvent::Phase;
    // Eleven events go in and eight come out: the hover, the mouse copy of a touch and the unknown
    // finger's move leave no trace. The first press at pixel 135 of 540 is 0.25 across.
    struct Want {
        P phase;
        int id;
        Vec2 normalized;
    } want[] = {
        {P::Down, 0, {0.25f, 0.25f}}, {P::Move, 0, {0.5f, 0.25f}}, {P::Up, 0, {0.5f, 0.25f}},
        {P::Down, 1, {0.5f, 0.25f}},  {P::Down, 2, {0.1f, 0.1f}},  {P::Move, 1, {0.6f, 0.25f}},
        {P::Up, 1, {0.6f, 0.25f}},    {P::Up, 2, {0.1f, 0.1f}},
    };
    // Has to stop the test on a mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(seen.size(), std::size(want));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].phase, want[i].phase);
        EXPECT_EQ(seen[i].id, want[i].id);
        EXPECT_NEAR(seen[i].normalized.x, want[i].normalized.x, 1e-4);
        EXPECT_NEAR(seen[i].normalized.y, want[i].normalized.y, 1e-4);
        // Positions are drawable pixels (twice the window here).
        EXPECT_NEAR(seen[i].position.x, want[i].normalized.x * kW * 2, 1e-2);
    }
}

TEST_F(BridgeTest, EscapeAndTheAndroidBackKeyAreTheBackKey) {
    int released = 0;
    auto c = Input::Get().OnBackReleased.Connect([&] { ++released; });
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        bridge->Handle(Key(SDL_KEYDOWN, key));
        // A repeat must neither end the hold nor add a release; the count at the end stays at one
        // for each key.
        bridge->Handle(Key(SDL_KEYDOWN, key, true));  // held: repeats
        EXPECT_TRUE(Input::Get().BackHeld());
        bridge->Handle(Key(SDL_KEYUP, key));
    }
    // Releasing some other key does not count as the back key.
    bridge->Handle(Key(SDL_KEYUP, SDLK_SPACE));
    EXPECT_EQ(released, 2);
}

TEST_F(BridgeTest, LosingFocusLetsGoOfEverythingHeld) {
    std::vector<PointerEvent> seen;
    auto c = Input::Get().OnPointer.Connect([&](const PointerEvent& e) { seen.push_back(e); });
    bridge->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    bridge->Handle(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    bridge->Handle(Key(SDL_KEYDOWN, SDLK_RIGHT));
    bridge->Handle(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    int backReleases = 0;
    // Connected after the press, so it counts only releases, including one wrongly sent when focus
    // is lost.
    auto b = Input::Get().OnBackReleased.Connect([&] { ++backReleases; });
    // Right has now been held for half a second, so there is a tilt to let go of.
    now = 0.5;
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    bridge->Handle(focus);
    EXPECT_EQ(Input::Get().PointersHeld(), 0);
    EXPECT_FALSE(Input::Get().BackHeld());
    EXPECT_EQ(backReleases, 0) << "leaving the game is not a press of the back key";
    // Two presses, then one Cancel for each pointer still held; Cancel instead of Up tells
    // listeners that the gesture was broken off.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].phase, PointerEvent::Phase::Cancel);
    EXPECT_EQ(seen[3].phase, PointerEvent::Phase::Cancel);
    now = 2.0;
    // Had the key stayed held, the tilt would have kept growing for another second and a half.
    EXPECT_EQ(bridge->StandIn().TiltDegrees(now), 0.0f) << "the arrow key no longer counts as held";
}

}  // namespace

namespace {

// What the game's components see each frame of a headless run.
class AccelProbe : public Component {
public:
    // Static because the scene creates the component inside App::Run and the test reads the
    // results after Run has returned. They outlive a run, so they are cleared before the next one.
    static inline std::vector<std::pair<float, Vec3>> samples;
    static inline int backReleases = 0;

protected:
    void Update() override {
        samples.emplace_back(Engine::Current()->GetClock().UnscaledTime(),
                             Accelerometer::Get().Acceleration());
        // Adds one for a frame in which the back key was released and nothing otherwise.
        backReleases += Input::Get().BackReleasedThisFrame();
    }
};

TEST(InputBridgeInTheApp, AScriptReachesTheGameThroughTheProgramsEventPath) {
    // The process id keeps test programs running at the same time out of each other's folders.
    std::string dir =
        (std::filesystem::temp_directory_path() / ("bar-bridge-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    std::string script = dir + "/tilt.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the App reads it.
    std::ofstream(script) << "0.10 rdown 0.5 0.5\n0.20 rmove 0.75 0.5\n0.50 key Escape\n0.60 accel 0 0 -1\n";
    std::string saveDir = dir + "/save";
    // The array borrows the text of script and saveDir, so both strings have to stay alive and
    // unchanged until Run returns.
    const char* argv[] = {"game",       "--headless",    "--fixed-dt", "0.05", "--script", script.c_str(),
                          "--save-dir", saveDir.c_str(), "--lang",     "ru",   "--size",   "200x300"};
    AccelProbe::samples.clear();
    AccelProbe::backReleases = 0;
    GameDef def;
    def.setup = [](App& app) {
        testgl::PinDriverLibraries();  // Mesa's own leftovers stay nameable for the leak suppressions
        app.GetEngine().Scenes().Register(
            0, {"probe", [](Scene& s) { s.CreateNode("probe")->AddComponent<AccelProbe>(); }});
        return 0;
    };
    App app;
    ASSERT_EQ(app.Run(int(std::size(argv)), const_cast<char**>(argv), def), 0);

    // Finds the first frame at or after t, with 1e-4 of slack for the rounding in summed float
    // times. If the run ended too early it returns 99s, which no comparison below accepts.
    auto at = [](float t) {
        for (auto& [time, a] : AccelProbe::samples)
            if (time >= t - 1e-4f) return a;
        return Vec3{99, 99, 99};
    };
    // Events are pumped before each frame, so a frame sees what was due by the previous one.
    ASSERT_FALSE(AccelProbe::samples.empty());
    // Pressed at 0.10 but not moved until 0.20, so the pose is still upright.
    EXPECT_NEAR(at(0.15f).x, 0.0f, 1e-3);
    EXPECT_NEAR(at(0.30f).x, 1.0f, 0.02) << "half the way to the edge dragged: 90 degrees";
    EXPECT_NEAR(at(0.30f).y, 0.0f, 0.02);
    // The script never releases the right button, yet the sample at 0.60 replaces the drag's pose
    // because it is newer.
    EXPECT_NEAR(AccelProbe::samples.back().second.z, -1.0f, 1e-3) << "the scripted sample";
    EXPECT_EQ(AccelProbe::backReleases, 1);
    EXPECT_EQ(Device::Language(), SystemLanguage::Russian) << "--lang";
    EXPECT_EQ(AudioSystem::DefaultKind(), AudioDevice::Kind::None) << "a headless run has no audio device";
    // The command line set the language and the audio kind for the whole process, so both are set
    // again for the tests that follow.
    Device::SetLanguageOverride("");
    AudioSystem::SetDefaultKind(AudioDevice::Kind::Real);
    std::filesystem::remove_all(dir);
}

}  // namespace
