// The back-key stack, scene switches behind the fade, and the loading screen's percentage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsController.h"
#include "game/screens/InterScreen.h"
#include "game/screens/LoadingScreenManager.h"
#include "tests/ads/FakeAdsSdk.h"

namespace {

using Reaction = EscapeBehaviour::EscapeReaction;
using Escape = EscapeBehaviour::Escape;

// Exercises the back-key stack, scene switches with their preloads, fade and ads, and the loading
// screen, all with hand-fed frames on a null device. A switch starts a load that is held at 0.9,
// the fader darkens the screen, an ad may be asked for, and only then is the new scene activated.
// The stack, the table of loads and the switching flag are reached through static calls, so the
// tests look at them without holding a manager. Catcher stands in for anything that listens to the
// back key: it writes its name down when it is called, which makes the order visible.
struct Catcher : EscapeBehaviour {
    std::vector<std::string>* heard = nullptr;
    std::string name;
    void OnEscape() override { heard->push_back(name); }
};

// A plain screen manager that shows what the base class keeps to itself.
struct TestManager : ScreenManager {
    using ScreenManager::fadeComplete;
    using ScreenManager::OnFadeScreen;
};

// Builds a new engine with six scenes for each test. Tests that run several cases call Fresh
// themselves between them, since loads and stack entries from one case would disturb the next.
class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() { Fresh(); }

    // The old engine goes first, while the SDK its components use is still there. Only then are
    // the SDK, the input and the main-thread queue renewed, so that nothing the old objects left
    // behind reaches the new engine.
    void Fresh() {
        engine.reset();
        sdk = std::make_shared<fakeads::FakeAdsSdk>();
        eng::Input::Get().Reset();
        eng::MainThreadQueue::Get().Clear();
        engine = std::make_unique<eng::Engine>();
        auto& r = engine->GetSystem<eng::Renderer>();
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(1080, 1920);
        // Scenes 0..5, each with its own screen manager.
        for (int i = 0; i <= 5; ++i)
            engine->Scenes().Register(i, {"scene" + std::to_string(i), [](eng::Scene& s) {
                                              // Captures nothing, so the builder can run as often
                                              // as its scene is loaded.
                                              s.CreateNode("Screen Manager")->AddComponent<TestManager>();
                                          }});
    }

    void Frame(float dt = 0.02f) { engine->Frame(dt); }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Queues a press and a release and runs the one frame that handles them.
    void ReleaseBack() {
        eng::Input::Get().PushBack(true);
        eng::Input::Get().PushBack(false);
        Frame();
    }
    int ActiveIndex() const { return engine->Scenes().ActiveScene()->BuildIndex(); }

    // The manager built with scene `index`.
    TestManager* Manager(int index) const {
        // Several scenes can be loaded at once, each with its own manager, so the search goes by
        // the scene a manager belongs to and not by the active one. Gives null when that scene
        // isn't loaded.
        for (auto* m : engine->FindObjectsOfType<TestManager>())
            if (m->ThisScene() && m->ThisScene()->BuildIndex() == index) return m;
        return nullptr;
    }

    // The fader on a kept canvas, as the game sets it up.
    InterScreen* AddFader(float fadeTime) {
        eng::Node* root = engine->CreateNode("Inter Screen");
        // A single-mode switch replaces every scene; the fader has to live through it to clear the
        // screen again on the other side.
        engine->KeepAcrossLoads(root);
        root->AddComponent<eng::Canvas>();
        root->AddComponent<eng::CanvasScaler>();
        eng::Node* cover = root->CreateChild("Blinker");
        auto* rect = cover->AddComponent<eng::RectTransform>();
        // Anchors at opposite corners with no extra size stretch the cover over the whole canvas.
        rect->SetAnchors({0, 0}, {1, 1});
        rect->SetSizeDelta({0, 0});
        auto* blinker = cover->AddComponent<eng::Image>();
        blinker->SetColor(eng::Color::Black());
        auto* fader = root->AddComponent<InterScreen>();
        fader->blinker = blinker;
        fader->fadeTime = fadeTime;
        return fader;
    }

    // An ads controller on the scripted SDK that shows an interstitial on every SceneAndPopup.
    AdsController* AddAds() {
        eng::Node* n = engine->CreateNode("Ads");
        engine->KeepAcrossLoads(n);
        auto* c = n->AddComponent<AdsController>();
        c->settingsPath.clear();
        c->sdk = sdk;
        c->interIdAndroid = c->interIdIos = "inter-unit";
        c->rules = {{AdsController::AdsEvent::SceneAndPopup, 0, 1, 0.0f}};
        // The frames below run the controller's set-up, so it is held through a Ref meanwhile.
        eng::Ref<AdsController> ref(c);
        // Set-up takes some frames. The loop ends as soon as it is done and gives up after five,
        // so a failure can't hang the test.
        for (int i = 0; i < 5 && !c->IsSetUp(); ++i) Frame();
        // The scripted SDK doesn't load by itself here; without this mark there would be no
        // interstitial ready to show.
        sdk->LastInterstitial().loaded = true;
        return ref.Get();
    }

    // Declared before the engine, so it is destroyed after it and the controller never outlives
    // its SDK.
    std::shared_ptr<fakeads::FakeAdsSdk> sdk;
    std::unique_ptr<eng::Engine> engine;
    eng::LogCapture log;
};

TEST_F(ScreensTest, OneBackReleaseHandlesOneEntryHoweverManyListen) {
    std::vector<std::string> heard;
    // Gives each catcher the same list to write to, so the list shows the order in which they were
    // reached.
    auto make = [&](const char* name) {
        auto* c = engine->CreateNode(name)->AddComponent<Catcher>();
        c->escapeReaction = Reaction::Virtual;
        c->heard = &heard;
        c->name = name;
        return c;
    };
    Catcher* a = make("a");
    Catcher* b = make("b");
    ReleaseBack();  // an empty stack: nothing happens
    EXPECT_TRUE(heard.empty());

    Escape::Connect(a);
    // b is connected last and so lies on top: the first release reaches b, the second a.
    Escape::Connect(b);
    eng::Input::Get().PushBack(true);
    Frame();
    EXPECT_TRUE(heard.empty()) << "the key reacts to its release, not its press";
    eng::Input::Get().PushBack(false);
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
    EXPECT_TRUE(Escape::IsConnected(a));
    // A frame without new input must not handle the old release again, though a is still waiting
    // on the stack.
    Frame();
    EXPECT_EQ(heard.size(), 1u) << "one release is handled once";
    ReleaseBack();
    EXPECT_EQ(heard, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(Escape::Depth(), 0u);

    // With every listener disabled, a release reaches nobody.
    Escape::Connect(a);
    // It is the enabled listeners that notice the key. With none left nobody takes the entry off,
    // so a stays on the stack and the depth remains 1.
    a->SetEnabled(false);
    b->SetEnabled(false);
    ReleaseBack();
    EXPECT_EQ(Escape::Depth(), 1u);
}

TEST_F(ScreensTest, StackEntriesComeAndGoByTheRules) {
    std::vector<std::string> heard;
    // Like the maker in the test before, but with the reaction as a parameter, since the reaction
    // decides who may enter and what is called.
    auto make = [&](const char* name, Reaction reaction) {
        auto* c = engine->CreateNode(name)->AddComponent<Catcher>();
        c->escapeReaction = reaction;
        c->heard = &heard;
        c->name = name;
        return c;
    };
    Catcher* none = make("none", Reaction::None);
    Catcher* a = make("a", Reaction::Virtual);
    Catcher* b = make("b", Reaction::Virtual);

    Escape::Connect(none);
    EXPECT_EQ(Escape::Depth(), 0u) << "an object without a reaction never enters";
    Escape::Connect(a);
    Escape::Connect(b);
    Escape::Disconnect(none);
    // b lies on top, so this call changes nothing: only the top entry can be disconnected this
    // way. The line above shows that disconnecting something that never entered does no harm
    // either.
    Escape::Disconnect(a);
    EXPECT_EQ(Escape::Depth(), 2u) << "an object below the top stays";
    Escape::Disconnect(b);
    EXPECT_TRUE(Escape::IsConnected(a));

    // A custom reaction that wants the key again connects itself inside its reaction.
    Catcher* custom = make("custom", Reaction::Custom);
    int customRuns = 0;
    custom->escapeCustomEvent = {[&] {
        ++customRuns;
        // The entry is already off the stack when its reaction runs, so connecting here puts it
        // back for the next release instead of being undone. That is why two releases give two
        // runs.
        Escape::Connect(custom);
    }};
    Escape::Connect(custom);
    ReleaseBack();
    ReleaseBack();
    EXPECT_EQ(customRuns, 2);
    EXPECT_TRUE(Escape::IsConnected(custom));
    EXPECT_TRUE(heard.empty()) << "a custom reaction does not call OnEscape";

    // An object that dies on the stack leaves it: the key goes to the one below.
    engine->Destroy(&custom->node());
    Frame();
    EXPECT_EQ(Escape::Depth(), 1u);
    ReleaseBack();
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
}

TEST_F(ScreensTest, NeighboursSkipTheManagersOwnScene) {
    // The active scene, the scene the calling manager belongs to, the direction, and the scene the
    // move should end in.
    struct Row {
        int active, own;
        bool next;
        int target;
    };
    // The neighbour is counted from the active scene, and the manager's own scene is stepped over.
    // With 2 active and a manager in 3, next would be 3, its own, so it goes to 4. Likewise
    // previous from 2 with a manager in 1 skips 1 and gives 0.
    const Row rows[] = {
        {2, 2, true, 3},
        {2, 3, true, 4},
        {2, 2, false, 1},
        {2, 1, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "active " << row.active << ", own " << row.own);
        Fresh();
        engine->Scenes().LoadScene(row.active);
        // Loaded additively so that scene 2 stays active while the manager under test lives in
        // another scene.
        if (row.own != row.active) engine->Scenes().LoadScene(row.own, eng::LoadSceneMode::Additive);
        TestManager* m = Manager(row.own);
        ASSERT_NE(m, nullptr);
        if (row.next)
            m->MoveToScreenNext(false);
        else
            m->MoveToScreenPrevious(false);
        // The load is listed as soon as the move is asked for, before any frame has run.
        EXPECT_TRUE(ScreenManager::HashLoading().contains(row.target));
        Frames(3);
        EXPECT_EQ(ActiveIndex(), row.target);
        EXPECT_EQ(engine->Scenes().SceneCount(), 1u) << "a switch replaces every scene";
    }
}

TEST_F(ScreensTest, PreparingTwiceStartsOneLoadAndASameScreenMoveIsRefused) {
    engine->Scenes().LoadScene(1);
    TestManager* m = Manager(1);
    std::vector<int> told;
    // Told once for each load that really starts, which makes a repeated request visible as a
    // missing entry.
    m->OnPrepareScreen.Connect(m, [&](int index) { told.push_back(index); });
    m->PrepareScreen(3, eng::LoadSceneMode::Additive);
    // Scene 3 is already on its way, so this starts nothing, and its different mode is ignored
    // too: the scene joins additively further down.
    m->PrepareScreen(3, eng::LoadSceneMode::Single);
    m->PrepareScreenNext();
    // The second request for 3 left no trace, and next from scene 1 is 2.
    EXPECT_EQ(told, (std::vector<int>{3, 2}));
    EXPECT_EQ(engine->Scenes().PendingLoads().size(), 2u);
    Frames(3);
    EXPECT_EQ(ActiveIndex(), 1) << "preloads wait at 0.9 until they are entered";
    // A held load stops exactly at the mark that the manager takes for complete; progress goes no
    // further until activation is allowed.
    EXPECT_FLOAT_EQ(ScreenManager::HashLoading().at(3)->Progress(), ScreenManager::LOADING_COMPLETE);

    // Scene 1 is the active one, so the move is refused with a message, and the frames after it
    // confirm that nothing was started.
    m->MoveToScreen(1, true);
    EXPECT_TRUE(log.Contains("Moving to the same screen"));
    Frames(3);
    EXPECT_EQ(ActiveIndex(), 1);

    // The preloaded scene is entered with the mode it was preloaded with.
    m->MoveToScreen(3, false);
    Frames(3);
    // Scenes 1 and 3 together. Had the later Single request won, scene 1 would be gone and the
    // count would be 1.
    EXPECT_EQ(engine->Scenes().SceneCount(), 2u) << "scene 3 joined additively";
    EXPECT_FALSE(ScreenManager::HashLoading().contains(3));
    EXPECT_TRUE(ScreenManager::HashLoading().contains(2)) << "a preload never entered stays";
}

TEST_F(ScreensTest, WithoutAFaderTheSwitchIsImmediateAndAsksForNoAd) {
    // A working controller with a loaded ad is present, so a count of zero means that the switch
    // never asked.
    AdsController* ads = AddAds();
    engine->Scenes().LoadScene(2);
    TestManager* m = Manager(2);
    int fades = 0;
    m->OnFadeScreen.Connect(m, [&] { ++fades; });
    m->MoveToScreen(4, true);
    // With no fader there is nothing to wait for, so the fade counts as finished right away and
    // the scene changes as soon as its load is ready.
    EXPECT_TRUE(m->fadeComplete);
    Frames(2);
    EXPECT_EQ(ActiveIndex(), 4);
    // The fade signal belongs to the fader's path; listeners must not expect it on a switch
    // without one.
    EXPECT_EQ(fades, 0);
    EXPECT_EQ(ads->ShowCount(AdsController::AdsEvent::SceneAndPopup), 0);
}

TEST_F(ScreensTest, TheFadeCoversTheSwitchAndAsksForAnAdWhenBlack) {
    // The two passes differ only in whether the move wants an ad. Fade, timing and scene change
    // have to be the same in both.
    for (bool needAds : {true, false}) {
        SCOPED_TRACE(needAds ? "with interstitials" : "without interstitials");
        Fresh();
        AdsController* ads = AddAds();
        InterScreen* fader = AddFader(0.5f);
        engine->Scenes().LoadScene(2);
        Frame();
        eng::Image* blinker = fader->blinker.Get();
        EXPECT_FLOAT_EQ(blinker->GetColor().a, 0.0f);
        // A clear cover must not catch touches, or the screen beneath could not be used between
        // switches.
        EXPECT_FALSE(blinker->RaycastTarget());

        TestManager* m = Manager(2);
        int fades = 0;
        m->OnFadeScreen.Connect(m, [&] { ++fades; });
        m->MoveToScreen(3, needAds);
        EXPECT_TRUE(blinker->RaycastTarget()) << "touches are caught from the start of the fade";
        Frames(10);  // 0.2 s: loaded to 0.9, but the screen is not black yet
        EXPECT_EQ(ActiveIndex(), 2);
        EXPECT_FLOAT_EQ(ScreenManager::HashLoading().at(3)->Progress(), 0.9f);
        EXPECT_EQ(fades, 0);

        // The first switch is still fading, so this one is refused before it can start a load,
        // which the missing entry for scene 4 proves.
        m->MoveToScreen(4, true);  // a double tap
        EXPECT_TRUE(log.Contains("switch to scene 4 ignored"));
        EXPECT_FALSE(ScreenManager::HashLoading().contains(4));

        // Thirty frames have run since the move, 0.6 s in all, which is past black with a fade
        // time of 0.5 s but too early for the cover to be clear again.
        Frames(20);  // past the fade to black
        EXPECT_EQ(fades, 1);
        EXPECT_EQ(ads->ShowCount(AdsController::AdsEvent::SceneAndPopup), needAds ? 1 : 0);
        EXPECT_EQ(sdk->interstitials.front()->shows, needAds ? 1 : 0) << "shown while the screen is black";
        EXPECT_EQ(ActiveIndex(), 3);
        // The switch counts as over once the new scene is active, not when the cover has cleared.
        EXPECT_FALSE(ScreenManager::IsSwitching());
        EXPECT_TRUE(blinker->RaycastTarget()) << "still covered while it fades back in";
        EXPECT_GT(blinker->GetColor().a, 0.0f);

        // Another 0.6 s is enough for the cover to clear and to let touches through again.
        Frames(30);
        EXPECT_FLOAT_EQ(blinker->GetColor().a, 0.0f);
        EXPECT_FALSE(blinker->RaycastTarget());
    }
}

TEST_F(ScreensTest, ADoubleTapRunsOneSwitchAndTheNextTapAfterItWorks) {
    AdsController* ads = AddAds();
    InterScreen* fader = AddFader(0.2f);
    engine->Scenes().LoadScene(2);
    // A second loaded screen gives two managers, so the guard is shown to be shared between them
    // and not kept by each one for itself.
    engine->Scenes().LoadScene(5, eng::LoadSceneMode::Additive);
    Frame();
    TestManager* m = Manager(2);
    TestManager* other = Manager(5);
    int fades = 0;
    m->OnFadeScreen.Connect(m, [&] { ++fades; });
    // Both managers add to one counter: a second switch slipping through either of them would make
    // it 2.
    other->OnFadeScreen.Connect(other, [&] { ++fades; });

    m->MoveToScreen(3, true);
    EXPECT_TRUE(ScreenManager::IsSwitching());
    m->MoveToScreen(1, true);  // the same button twice
    Frame();
    other->MoveToScreen(4, true);  // another screen's button under the same finger
    EXPECT_FALSE(ScreenManager::HashLoading().contains(1));
    EXPECT_FALSE(ScreenManager::HashLoading().contains(4));
    // Stops at the very frame scene 3 becomes active, because the next part needs the cover still
    // dark. The limit of 40 frames, 0.8 s, keeps a failed switch from looping for ever.
    for (int i = 0; i < 40 && ActiveIndex() != 3; ++i) Frame();
    EXPECT_EQ(ActiveIndex(), 3);
    EXPECT_EQ(fades, 1);
    EXPECT_EQ(ads->ShowCount(AdsController::AdsEvent::SceneAndPopup), 1);
    EXPECT_EQ(sdk->interstitials.front()->shows, 1);
    EXPECT_FALSE(ScreenManager::IsSwitching());

    // The switch is over: the new screen's own tap goes through, even while the cover clears.
    Frame();
    // Makes sure the case is really the intended one: the cover is still clearing when the next
    // tap comes.
    ASSERT_GT(fader->blinker->GetColor().a, 0.0f);
    Manager(3)->MoveToScreen(4, false);
    EXPECT_TRUE(ScreenManager::IsSwitching());
    Frames(40);
    EXPECT_EQ(ActiveIndex(), 4);
    EXPECT_FALSE(ScreenManager::IsSwitching());
}

// The switch is carried by its manager, so the manager's death must release the shared switching
// flag. If it stayed set, every later move would be refused as a double tap.
TEST_F(ScreensTest, AManagerDestroyedMidSwitchGivesUpAndTheNextSwitchWorks) {
    AdsController* ads = AddAds();
    InterScreen* fader = AddFader(0.5f);
    engine->Scenes().LoadScene(2);
    Frame();
    TestManager* m = Manager(2);
    int fades = 0;
    m->OnFadeScreen.Connect(m, [&] { ++fades; });
    m->MoveToScreen(3, true);
    Frames(10);  // half way to black
    engine->Destroy(&m->node());
    Frame();
    EXPECT_FALSE(ScreenManager::IsSwitching()) << "the switch went with its manager";
    EXPECT_TRUE(log.Contains("the switch to scene 3 was given up"));
    // Enough time, 0.8 s, for the old fade to have reached black if it had gone on. The checks
    // below show that it turned back instead, without the signal, the ad or the scene change.
    Frames(40);
    eng::Image* blinker = fader->blinker.Get();
    EXPECT_EQ(ActiveIndex(), 2) << "nothing activated the preload";
    EXPECT_EQ(fades, 0);
    EXPECT_EQ(ads->ShowCount(AdsController::AdsEvent::SceneAndPopup), 0) << "no ad for a switch given up";
    EXPECT_FLOAT_EQ(blinker->GetColor().a, 0.0f)
        << "the cover does not stay down over a screen nobody leaves";
    EXPECT_FALSE(blinker->RaycastTarget());
    // The load isn't cancelled: it stays listed, held at its mark, and can be picked up by whoever
    // moves to scene 3 next.
    EXPECT_TRUE(ScreenManager::HashLoading().contains(3)) << "the preload waits for the next switch";

    // A new manager on the same screen switches, reusing the preload, with its fade and its ad.
    auto* again = engine->CreateNode("Screen Manager")->AddComponent<TestManager>();
    again->MoveToScreen(3, true);
    for (int i = 0; i < 60 && ActiveIndex() != 3; ++i) Frame();
    EXPECT_EQ(ActiveIndex(), 3);
    EXPECT_EQ(ads->ShowCount(AdsController::AdsEvent::SceneAndPopup), 1);
    // The kept load was used up by this switch. A second one started beside it would still be
    // pending here.
    EXPECT_EQ(engine->Scenes().PendingLoads().size(), 0u) << "no second load of scene 3";
}

TEST_F(ScreensTest, TheAdShowsOnceTheScreenIsBlackWhileTheLoadGoesOn) {
    // Holds the scene's load step back until the test opens it, so "still loading" lasts as long
    // as the test wants and not as long as a machine happens to need.
    std::atomic<bool> gate{false};
    // Registered again under the same index, this time with a preparation step that waits at the
    // gate.
    engine->Scenes().Register(
        3, {"scene3",
            [](eng::Scene& s) { s.CreateNode("Screen Manager")->AddComponent<TestManager>(); },
            {[&gate] { gate.wait(false); }}});
    AdsController* ads = AddAds();
    InterScreen* fader = AddFader(0.2f);
    engine->Scenes().LoadScene(2);
    Frame();
    eng::Image* blinker = fader->blinker.Get();
    Manager(2)->MoveToScreen(3, true);
    Frames(15);  // 0.3 s: black, the load still decoding
    EXPECT_FLOAT_EQ(blinker->GetColor().a, 1.0f);
    // Black screen and finished load are separate conditions: the ad needs only the first, the
    // scene change needs both.
    EXPECT_EQ(sdk->interstitials.front()->shows, 1) << "the ad does not wait for the load";
    EXPECT_EQ(ActiveIndex(), 2);
    EXPECT_LT(ScreenManager::HashLoading().at(3)->Progress(), ScreenManager::LOADING_COMPLETE);
    EXPECT_TRUE(ScreenManager::IsSwitching());
    // The cover goes on catching touches while it waits for the load, since the old screen is
    // still active beneath it.
    EXPECT_TRUE(blinker->RaycastTarget());

    // The value has to change before the wake-up: a waiter that is woken and still finds false
    // goes back to waiting.
    gate = true;
    gate.notify_all();
    for (int i = 0; i < 50 && ActiveIndex() != 3; ++i) {
        // Lets the background work finish before each frame, so the number of frames needed
        // doesn't depend on thread speed. It must come after the gate is open, since the blocked
        // step would otherwise never become idle.
        eng::Jobs::Get().WaitIdle();
        Frame();
    }
    EXPECT_EQ(ActiveIndex(), 3);
    // The ad closes on its SDK's thread after the new screen is there: a fresh one is loaded.
    fakeads::OnAnotherThread([&] { sdk->interstitials.front()->listener.onAdClosed(); });
    Frames(20);
    // The closed ad at the front and its replacement. The show count below stays at 1, so loading
    // the new one didn't show it.
    EXPECT_EQ(sdk->interstitials.size(), 2u);
    EXPECT_EQ(ads->ShowCount(AdsController::AdsEvent::SceneAndPopup), 1);
    EXPECT_FLOAT_EQ(blinker->GetColor().a, 0.0f);
    EXPECT_FALSE(blinker->RaycastTarget());
}

TEST_F(ScreensTest, LoadingPercentageReadsTheHeldBackMark) {
    struct Row {
        std::vector<float> progress;
        const char* text;
    };
    // The average progress is measured against 0.9, the mark where held loads stop: 0.45 / 0.9 is
    // 50 %, and 0.9 with 0 averages 0.45 and gives the same. 0.89 / 0.9 is 98.9 and shows as 99,
    // but 0.8999 / 0.9 is 99.99 and still shows 99, so 100 appears only when the mark is truly
    // reached. No loads at all count as complete.
    const Row rows[] = {
        {{0.45f}, "50 %"},       {{0.9f, 0.0f}, "50 %"}, {{0.89f}, "99 %"}, {{0.8999f}, "99 %"},
        {{0.9f, 0.9f}, "100 %"}, {{}, "100 %"},          {{0.0f}, "0 %"},
    };
    for (const Row& row : rows) EXPECT_EQ(LoadingScreenManager::ProgressText(row.progress), row.text);
}

TEST_F(ScreensTest, LoadingScreenMovesOnWhenEverythingIsHeldBack) {
    // Scene 1 is a loading screen that loads scene 2 (single) and scene 4 (additive).
    std::atomic<bool> gate{false};
    // Scene 2 waits at the gate while scene 4 keeps its plain definition, which leaves one load
    // finished and one unfinished for as long as the test needs.
    engine->Scenes().Register(
        2, {"scene2",
            [](eng::Scene& s) { s.CreateNode("Screen Manager")->AddComponent<TestManager>(); },
            {[&gate] { gate.wait(false); }}});
    engine->Scenes().Register(
        1, {"loading", [](eng::Scene& s) {
                eng::Node* label = s.CreateNode("Percent");
                auto* text = label->AddComponent<eng::Text>();
                auto* m = s.CreateNode("Screen Manager")->AddComponent<LoadingScreenManager>();
                m->indicator = text;
                // Set inside the builder, so the list is there before the manager starts its
                // loads.
                m->settings = {{2, eng::LoadSceneMode::Single}, {4, eng::LoadSceneMode::Additive}};
            }});
    engine->Scenes().LoadScene(1);
    Frames(3);
    auto* loading = engine->FindObjectOfType<LoadingScreenManager>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->operations.size(), 2u);
    // One load at 0.9 and one at 0 average 0.45, which is half of the mark.
    EXPECT_EQ(loading->indicator->GetText(), "50 %") << "scene 4 is ready, scene 2 is still decoding";
    EXPECT_EQ(ActiveIndex(), 1);
    gate = true;
    gate.notify_all();
    // Runs until the loading screen has been left, whatever scene follows, so that a wrong target
    // shows up in the check below instead of as a timeout.
    for (int i = 0; i < 50 && ActiveIndex() == 1; ++i) {
        eng::Jobs::Get().WaitIdle();
        Frame();
    }
    EXPECT_EQ(ActiveIndex(), 2) << "the next scene, preloaded here, is entered";
    // Only the next scene is entered; the other load stays in the table, held back, after the
    // loading screen itself is gone.
    EXPECT_TRUE(ScreenManager::HashLoading().contains(4)) << "the additive preload waits for its own screen";
}

// The settings are left empty, so there are no loads to wait for. This must count as finished; a
// percentage that stayed at 0 would keep the loading screen up for ever.
TEST_F(ScreensTest, LoadingScreenWithNothingToLoadMovesOnAtOnce) {
    engine->Scenes().Register(1, {"loading", [](eng::Scene& s) {
                                      s.CreateNode("Screen Manager")->AddComponent<LoadingScreenManager>();
                                  }});
    engine->Scenes().LoadScene(1);
    Frame();
    Frames(2);
    // Scene 2 was never preloaded here, so the move to the next scene has to start the load
    // itself.
    EXPECT_EQ(ActiveIndex(), 2);
}

}  // namespace
