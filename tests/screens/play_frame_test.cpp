// The play screen's frame: the shared hiding of its button groups, the open-bar wiggle, the
// entry, and the back key going through the open window first and then back along the chain.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Core.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/screens/PlayScreenManager.h"
#include "game/screens/PlayScreenTweens.h"
#include "game/screens/PopupAnimation.h"

namespace {

// Drives the play screen's frame on a headless engine: a null device, a 1080 by 1920 surface and
// hand-fed frame times, so results don't depend on real time. Build lays out roots, buttons and a
// popup group in the way PlayScreenTweens expects, and Advance moves the clock. The tests then
// compare root positions, button states and rotations with the places Build gave them. The last
// test goes further and puts the frame into a registered scene, with a screen manager and two
// windows sharing the static back-key stack. Input is global as well, so the constructor resets it
// before the engine exists.
class PlayFrameTest : public ::testing::Test {
protected:
    PlayFrameTest() {
        eng::Input::Get().Reset();
        engine = std::make_unique<eng::Engine>();
        auto& r = engine->GetSystem<eng::Renderer>();
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(1080, 1920);
    }

    // The position given here is the resting place: AtRest and Hidden compare against these same
    // numbers, so a change in Build has to be made in both of them too.
    eng::RectTransform* Root(eng::Node* canvas, const char* name, eng::Vec2 pos) {
        eng::Node* n = canvas->CreateChild(name);
        auto* rt = n->AddComponent<eng::RectTransform>();
        rt->SetSizeDelta({100, 100});
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    // Buttons start out not interactable, so a test that later finds one interactable knows the
    // entry switched it on.
    eng::Button* ButtonIn(eng::RectTransform* root, const char* name) {
        eng::Node* n = root->node().CreateChild(name);
        n->AddComponent<eng::RectTransform>();
        n->AddComponent<eng::Image>();
        auto* b = n->AddComponent<eng::Button>();
        b->SetInteractable(false);
        return b;
    }

    // The frame as the play scene builds it, in one batch.
    PlayScreenTweens* Build(eng::Scene* scene = nullptr) {
        // The batch stays open until every reference on the tweens component has been assigned;
        // closing it earlier would let the component start on a half-filled frame.
        engine->BeginBatch();
        eng::Node* canvas = scene ? scene->CreateNode("Canvas") : engine->CreateNode("Canvas");
        canvas->AddComponent<eng::Canvas>();
        canvas->AddComponent<eng::CanvasScaler>();
        auto* t = canvas->AddComponent<PlayScreenTweens>();
        t->rootCurrency = Root(canvas, "Currency", {0, -60});
        t->rootBack = Root(canvas, "Back", {40, -40});
        t->rootSettings = Root(canvas, "Settings", {-40, -40});
        t->rootOpenBar = Root(canvas, "Open Bar", {40, 60});
        t->rootOpenQuests = Root(canvas, "Open Quests", {-40, 80});
        t->backButton = ButtonIn(t->rootBack.Get(), "Back Button");
        t->settingsButton = ButtonIn(t->rootSettings.Get(), "Settings Button");
        t->openBarButton = ButtonIn(t->rootOpenBar.Get(), "Open Bar Button");
        t->openQuestsButton = ButtonIn(t->rootOpenQuests.Get(), "Open Quests Button");
        t->addMoneyButton = ButtonIn(t->rootCurrency.Get(), "Add Money Button");
        eng::Node* popups = canvas->CreateChild("Popups");
        popups->AddComponent<eng::RectTransform>();
        t->groupPopups = popups->AddComponent<eng::CanvasGroup>();
        eng::Node* bar = popups->CreateChild("Bar");
        // An inactive bar counts as closed, which is the state in which the open-bar button
        // wiggles.
        bar->SetActive(false);
        t->barPopupObject = bar;
        engine->EndBatch();
        return t;
    }

    // Steps whole frames until the time is used up. The small margin absorbs float error in the
    // running sum: 0.4 s at 0.02 s is 20 frames, where a sum just short of 0.4 would otherwise add
    // a 21st. A time that is no multiple of the step is rounded up, so 0.05 s takes three frames.
    void Advance(float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds - 1e-5f; t += dt) engine->Frame(dt);
    }
    // Three roots stand for all five, one for each direction of movement: back at x = 40, currency
    // at y = -60, quests at x = -40.
    static bool AtRest(PlayScreenTweens* t) {
        return std::abs(t->rootBack.Get()->AnchoredPosition().x - 40) < 1e-3f &&
               std::abs(t->rootCurrency.Get()->AnchoredPosition().y + 60) < 1e-3f &&
               std::abs(t->rootOpenQuests.Get()->AnchoredPosition().x + 40) < 1e-3f;
    }
    // The hidden places are the resting ones moved outwards: back goes from 40 to -160 (200 to the
    // left), currency from -60 to 40 (100 up) and quests from -40 to 160 (200 to the right).
    static bool Hidden(PlayScreenTweens* t) {
        return std::abs(t->rootBack.Get()->AnchoredPosition().x + 160) < 1e-3f &&
               std::abs(t->rootCurrency.Get()->AnchoredPosition().y - 40) < 1e-3f &&
               std::abs(t->rootOpenQuests.Get()->AnchoredPosition().x - 160) < 1e-3f;
    }

    std::unique_ptr<eng::Engine> engine;
};

// Hiding is counted by invoker, not by call: mixer asks twice and offer once, which makes two
// entries, and each needs a single reset.
TEST_F(PlayFrameTest, TheRootsComeBackOnlyWhenTheLastInvokerLetsGo) {
    PlayScreenTweens* t = Build();
    eng::Node* mixer = engine->CreateNode("mixer");
    eng::Node* offer = engine->CreateNode("offer");
    eng::Node* stranger = engine->CreateNode("stranger");
    t->HideRoots(mixer);  // before the frame's first frame: the resting places are the built ones
    t->HideRoots(mixer);
    t->HideRoots(offer);
    EXPECT_EQ(t->rootInvokers.size(), 2u) << "the same invoker is listed once";
    Advance(0.4f);
    EXPECT_TRUE(Hidden(t));
    // The popup group follows the roots: while they are hidden it is transparent and lets touches
    // through, and both come back with the last reset.
    EXPECT_FALSE(t->groupPopups.Get()->blocksRaycasts);
    EXPECT_NEAR(t->groupPopups.Get()->Alpha(), 0, 1e-4);

    t->ResetRoots(mixer);
    Advance(0.4f);
    EXPECT_TRUE(Hidden(t)) << "the offer still hides them";
    t->ResetRoots(stranger);
    Advance(0.4f);
    EXPECT_TRUE(Hidden(t)) << "someone who never hid them lets nothing go";
    t->ResetRoots(offer);
    Advance(0.4f);
    EXPECT_TRUE(AtRest(t));
    EXPECT_TRUE(t->groupPopups.Get()->blocksRaycasts);
    EXPECT_NEAR(t->groupPopups.Get()->Alpha(), 1, 1e-4);

    // A reset while nobody hides them puts the roots at rest again.
    t->rootBack.Get()->SetAnchoredPosition({999, 0});
    // The list of invokers is empty by now, so even a reset from a node that never hid anything
    // runs the way back, from x = 999 to 40.
    t->ResetRoots(stranger);
    Advance(0.4f);
    EXPECT_TRUE(AtRest(t));
}

TEST_F(PlayFrameTest, TheEntryMakesTheButtonsClickableAndTheOpenBarButtonWigglesWhileTheBarIsClosed) {
    PlayScreenTweens* t = Build();
    Advance(0.1f);
    EXPECT_TRUE(t->backButton.Get()->Interactable());
    EXPECT_TRUE(t->openBarButton.Get()->Interactable());
    EXPECT_FALSE(t->addMoneyButton.Get()->Interactable()) << "the coin button comes last";
    Advance(1.0f);
    EXPECT_TRUE(t->addMoneyButton.Get()->Interactable());

    eng::Node& openBar = t->rootOpenBar.Get()->node();
    // Returns the largest turn to either side seen over the given time. Sampling after each frame
    // is needed because a wiggle ends where it began, so a single look at the end could miss it.
    auto maxTurn = [&](float seconds) {
        float most = 0;
        for (float s = 0; s < seconds; s += 0.02f) {
            engine->Frame(0.02f);
            most = std::max(most, std::abs(openBar.LocalRotation()));
        }
        return most;
    };
    // The window is as long as the wiggle's period, so it catches movement wherever in the period
    // it begins.
    EXPECT_GT(maxTurn(3.5f), 3.0f) << "a wiggle every 3.5 s";
    t->barPopupObject.Get()->SetActive(true);
    Advance(1.0f);  // a wiggle under way ends
    // Seven seconds span two periods, so at least one due wiggle has been skipped. The comparison
    // is exact because a button left alone has no rotation at all.
    EXPECT_EQ(maxTurn(7.0f), 0.0f) << "no wiggle while the bar is open";
    t->barPopupObject.Get()->SetActive(false);
    EXPECT_GT(maxTurn(3.6f), 3.0f) << "the loop went on and wiggles again";
}

// The play screen at build index 2 after a plain screen at 1: the back key closes the open window
// first, then goes back to scene 1; a window still open when the screen goes leaves no entry.
TEST_F(PlayFrameTest, TheBackKeyClosesTheTopWindowFirstThenLeavesTheScreen) {
    // A manager with nothing added, enough to give scene 1 a screen. It sets no escape reaction,
    // and the stack is expected to be empty once scene 1 is active.
    struct Plain : ScreenManager {};
    engine->Scenes().Register(1,
                              {"previous", [](eng::Scene& s) { s.CreateNode("m")->AddComponent<Plain>(); }});
    // Declared outside the builder because the builder runs inside LoadScene and hands the two
    // windows out through these references.
    eng::Ref<PopupTombstone> window, second;
    engine->Scenes().Register(2, {"play", [&](eng::Scene& s) {
                                      Build(&s);
                                      auto* m =
                                          s.CreateNode("Screen Manager")->AddComponent<PlayScreenManager>();
                                      // With a reaction set, the manager takes a place on the
                                      // back-key stack, below any window shown later.
                                      m->escapeReaction = EscapeBehaviour::EscapeReaction::Virtual;
                                      auto make = [&](const char* name) {
                                          eng::Node* n = s.CreateNode(name);
                                          n->AddComponent<eng::RectTransform>();
                                          auto* w = n->AddComponent<PopupTombstone>();
                                          w->escapeReaction = EscapeBehaviour::EscapeReaction::Custom;
                                          eng::Ref<PopupTombstone> self(w);
                                          // The window closes itself when its entry is taken off
                                          // the stack. The lambda holds a Ref, not a reference to
                                          // the local variable, which is gone by the time the key
                                          // arrives.
                                          w->escapeCustomEvent = {[self] { self.Get()->Hide(); }};
                                          n->SetActive(false);
                                          return w;
                                      };
                                      window = make("Window");
                                      second = make("Second");
                                  }});
    engine->Scenes().LoadScene(2);
    Advance(0.1f);
    auto back = [&] {
        // Press and release are queued together, and one frame handles both.
        eng::Input::Get().PushBack(true);
        eng::Input::Get().PushBack(false);
        engine->Frame(0.02f);
    };
    window.Get()->Show();
    Advance(0.5f);
    // Two entries: the screen manager at the bottom and the window above it.
    ASSERT_EQ(EscapeBehaviour::Escape::Depth(), 2u);
    back();
    Advance(0.5f);
    EXPECT_FALSE(window.Get()->node().ActiveSelf()) << "the window closed";
    // The same release must not fall through to the manager's entry, which would already have left
    // the screen.
    EXPECT_EQ(engine->Scenes().ActiveScene()->BuildIndex(), 2) << "the screen stays";

    second.Get()->Show();
    Advance(0.5f);
    // The back button's way out, with the window still open.
    engine->FindObjectOfType<PlayScreenManager>()->ClickBackFromPlay();
    Advance(1.0f);
    EXPECT_EQ(engine->Scenes().ActiveScene()->BuildIndex(), 1) << "back along the chain";
    // Neither entry was taken off by the back key this time; both had to go when scene 2 was
    // replaced.
    EXPECT_EQ(EscapeBehaviour::Escape::Depth(), 0u) << "the open window left the stack with its screen";
}

}  // namespace
