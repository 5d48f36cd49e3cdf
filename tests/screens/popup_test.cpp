// Windows on a hand-advanced clock: the message, the one-click answers, the scroll's groups, a
// show during a hide, the touch blocker and the back-key stack.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "engine/store/Store.h"
#include "engine/ui/UI.h"
#include "game/screens/PopupAnimation.h"
#include "game/screens/PopupView.h"

namespace {

using Escape = EscapeBehaviour::Escape;
using Reaction = EscapeBehaviour::EscapeReaction;

// Tests popup windows from their message text to their place on the back-key stack, on a headless
// engine whose clock moves only through Frame and Advance. Tombstone builds a hidden window with
// its dimmer, and each test attaches the view it needs to that node and points the view's
// animation at it. Show and Hide start animations that later frames carry on, so the tests check
// some effects right after the call and others once time has been advanced. The back-key stack is
// static and shared by all windows, which is why its depth is checked along with their state.
class PopupTest : public ::testing::Test {
protected:
    PopupTest() {
        eng::Input::Get().Reset();
        engine = std::make_unique<eng::Engine>();
        auto& r = engine->GetSystem<eng::Renderer>();
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(1080, 1920);
        canvas = engine->CreateNode("Canvas");
        canvas->AddComponent<eng::Canvas>();
        canvas->AddComponent<eng::CanvasScaler>();
    }

    void Frame(float dt = 0.01f) { engine->Frame(dt); }
    void Advance(float seconds, float dt = 0.01f) {
        // At the default step 0.3 s is 30 frames. The margin keeps float error in the sum from
        // adding one more.
        for (float t = 0; t < seconds - 1e-5f; t += dt) Frame(dt);
    }

    eng::Node* Rect(eng::Node* parent, const char* name, eng::Vec2 size, eng::Vec2 pos = {0, 0}) {
        eng::Node* n = parent->CreateChild(name);
        auto* rt = n->AddComponent<eng::RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return n;
    }

    // A rising window with a dimmed background beside it, hidden.
    struct Window {
        // Plain pointers to objects the engine holds; they are no longer usable once their node
        // has been destroyed.
        PopupBackground* background;
        PopupTombstone* animation;
        eng::Node* node;
    };
    // Background and window are siblings under the canvas, so the dimmer doesn't move or fade with
    // the window's own node and group; the animation reaches it through notParentBackground. The
    // window rests at y = 50 rather than 0, so a return to the wrong place shows up.
    Window Tombstone(bool fullscreenBlock = false) {
        eng::Node* bgNode = Rect(canvas, "Background", {1080, 1920});
        bgNode->AddComponent<eng::Image>()->SetColor(eng::Color(0, 0, 0, 0.6f));
        auto* bg = bgNode->AddComponent<PopupBackground>();
        // Both nodes start inactive. Showing the window has to activate the dimmer too, and no
        // test does so by hand.
        bgNode->SetActive(false);
        eng::Node* n = Rect(canvas, "Window", {600, 400}, {0, 50});
        n->AddComponent<eng::Image>();
        auto* anim = n->AddComponent<PopupTombstone>();
        anim->canvasGroup = n->AddComponent<eng::CanvasGroup>();
        anim->notParentBackground = bg;
        anim->isBlockFullscreen = fullscreenBlock;
        // Without a reaction the window would never enter the back-key stack, and the depth checks
        // would have nothing to count.
        anim->escapeReaction = Reaction::Virtual;
        n->SetActive(false);
        return {bg, anim, n};
    }

    std::unique_ptr<eng::Engine> engine;
    // Belongs to the engine, and so is valid just as long as the engine is.
    eng::Node* canvas = nullptr;
    // A member is constructed before the fixture's constructor body runs, so messages logged while
    // the engine is set up are captured as well.
    eng::LogCapture log;
};

TEST(PopupMessage, LineBreaksAndCodesAreReplacedInOrder) {
    struct Row {
        const char* what;
        std::string text;
        std::vector<std::string> codes, values;
        // Empty means the message is refused altogether, which is different from an empty text.
        std::optional<std::string> shown;
        const char* logged;
    };
    // Codes are replaced one after another over the whole text, so a value may bring in a later
    // code: "{a}!" becomes "<{b}>!" and then "<B>!". Text just put in is not searched again for
    // the same code; otherwise "{a}" replaced by "{a}{a}" would never end. An empty code is passed
    // over together with its value, so "zzz" appears nowhere and "{a}" still gets "5".
    const Row rows[] = {
        {"a backslash and n", "first\\nsecond", {}, {}, "first\nsecond", nullptr},
        {"two codes", "{a} then {b}", {"{a}", "{b}"}, {"1", "2"}, "1 then 2", nullptr},
        {"every occurrence", "{a}+{a}", {"{a}"}, {"x"}, "x+x", nullptr},
        {"a value holding a later code", "{a}!", {"{a}", "{b}"}, {"<{b}>", "B"}, "<B>!", nullptr},
        {"a value holding its own code", "{a}", {"{a}"}, {"{a}{a}"}, "{a}{a}", nullptr},
        {"codes and values disagree",
         "{a} {b}",
         {"{a}", "{b}"},
         {"1"},
         std::nullopt,
         "Wrong substring replacement settings!"},
        {"an empty code", "{a} and more", {"", "{a}"}, {"zzz", "5"}, "5 and more", "is empty; skipped"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A fresh capture for each row, so a message from an earlier row can't satisfy a later
        // one.
        eng::LogCapture log;
        EXPECT_EQ(PopupView::ComposeMessage(r.text, r.codes, r.values), r.shown);
        // A null here means only that no message is demanded; the row doesn't check that the log
        // stayed silent.
        if (r.logged) {
            EXPECT_TRUE(log.Contains(r.logged));
        }
    }
}

TEST_F(PopupTest, AMismatchedMessageIsNotShownAndTheWindowStaysHidden) {
    Window w = Tombstone();
    auto* label = Rect(w.node, "Message", {500, 200})->AddComponent<eng::Text>();
    auto* view = w.node->AddComponent<PopupView>();
    view->animation = w.animation;
    view->msgText = label;
    view->localeKeyMsg = "missing_key";
    view->replaceCodes = {"{price}"};
    Frame();
    // One code against two values can't be paired. Show reports false and must stop before the
    // animation starts, so the window stays inactive and off the stack.
    EXPECT_FALSE(view->Show({"1", "2"}));
    Advance(0.5f);
    EXPECT_FALSE(w.node->ActiveSelf());
    EXPECT_EQ(Escape::Depth(), 0u);
    EXPECT_TRUE(log.Contains("is not shown"));
}

TEST_F(PopupTest, AViewShownInTheFrameItIsBuiltKeepsItsCallbacksAndBecomesActive) {
    Window w = Tombstone();
    engine->BeginBatch();  // built the way scenes are, in one batch
    auto* view = w.node->AddComponent<PopupView>();
    view->animation = w.animation;
    engine->EndBatch();
    int before = 0, after = 0;
    // The first callback runs inside Show itself, the second only when the animation has ended,
    // hence the two checks on either side of the advance.
    view->Show([&] { ++before; }, [&] { ++after; });
    EXPECT_EQ(before, 1);
    Advance(0.3f);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(view->IsActive());
    EXPECT_TRUE(Escape::IsConnected(w.animation));
    EXPECT_EQ(Escape::Depth(), 1u) << "the background never joins the back-key stack";
}

TEST_F(PopupTest, EachDefinitionOfTheOptionsAnswersOneClick) {
    Window w = Tombstone();
    auto* view = w.node->AddComponent<PopupYesNo>();
    view->animation = w.animation;
    // Three separate buttons under the window, so a click on one can be checked for its effect on
    // the others.
    auto button = [&](const char* name) {
        return Rect(w.node, name, {100, 60})->AddComponent<eng::Button>();
    };
    view->btnYes = button("Yes");
    view->btnNo = button("No");
    view->btnExtra = button("Extra");
    Frame();
    view->Show();
    Advance(0.3f);
    std::vector<std::string> heard;
    // Called again whenever a new question is asked; the list of answers is kept across calls, so
    // it shows the whole history.
    auto define = [&] {
        view->DefineOptions([&] { heard.push_back("yes"); }, [&] { heard.push_back("no"); },
                            [&] { heard.push_back("extra"); });
    };
    define();
    // The first press answers and drops the listeners of all three buttons, so neither the second
    // Yes nor the No is heard.
    view->btnYes.Get()->Press();
    view->btnYes.Get()->Press();
    view->btnNo.Get()->Press();
    EXPECT_EQ(heard, (std::vector<std::string>{"yes"})) << "one click, then no listener is left";
    define();
    define();  // defining again replaces, it does not add
    // Had the second definition added its listeners to the first, "extra" would be in the list
    // twice.
    view->btnExtra.Get()->Press();
    view->btnNo.Get()->Press();
    EXPECT_EQ(heard, (std::vector<std::string>{"yes", "extra"}));
}

// Turning round has to undo the hide completely: its callback, its final deactivation and its
// half-done movement must all be dropped, or they would strike after the window is open again.
TEST_F(PopupTest, ShowingWhileTheHideRunsTurnsTheWindowRound) {
    Window w = Tombstone();
    auto* view = w.node->AddComponent<PopupView>();
    view->animation = w.animation;
    Frame();
    int afterHide = 0;
    view->Show();
    Advance(0.3f);
    ASSERT_TRUE(view->IsActive());
    view->Hide([&] { ++afterHide; });
    // Long enough for the hide to have moved things, too short for it to finish.
    Advance(0.08f);
    EXPECT_FALSE(view->IsActive());
    // The window leaves the stack when the hide begins, not when it ends, so the back key can't
    // reach a window on its way out.
    EXPECT_EQ(Escape::Depth(), 0u);
    view->Show();
    Advance(0.5f);
    EXPECT_TRUE(w.node->ActiveSelf()) << "the dropped hide never puts the window away";
    EXPECT_TRUE(w.background->node().ActiveSelf());
    EXPECT_TRUE(view->IsActive());
    EXPECT_EQ(afterHide, 0);
    EXPECT_TRUE(Escape::IsConnected(w.animation));
    auto* rt = w.node->GetComponent<eng::RectTransform>();
    // The show began from a half-hidden position. These checks make sure that the resting values
    // are those the window was built with (y = 50, dimmer alpha 0.6) and not those found at the
    // moment of the turn.
    EXPECT_NEAR(rt->AnchoredPosition().y, 50, 1e-3) << "back at its resting place";
    EXPECT_NEAR(w.animation->canvasGroup.Get()->Alpha(), 1, 1e-4);
    EXPECT_NEAR(w.background->ImageComponent()->GetColor().a, 0.6f, 1e-4);

    // And a hide while the show runs never ends as an active, hidden window.
    view->Hide();
    Advance(0.3f);
    view->Show();
    // Stops inside the show animation, so that the hide has to cut it short.
    Advance(0.05f);
    view->Hide();
    Advance(0.5f);
    EXPECT_FALSE(view->IsActive());
    EXPECT_FALSE(w.node->ActiveSelf());
    EXPECT_EQ(Escape::Depth(), 0u);
}

TEST_F(PopupTest, TheBlockerCoversTheScreenOnlyWhileTheWindowMoves) {
    Window w = Tombstone(/*fullscreenBlock=*/true);
    Frame();
    auto* events = eng::EventSystem::Current();
    const eng::Vec2 corner{20, 20};  // far outside the window
    w.animation->Show();
    // One frame lets the blocker take its place before the raycast asks what lies on top.
    Frame();
    ASSERT_NE(w.animation->RaycastBlocker(), nullptr);
    EXPECT_EQ(w.animation->RaycastBlocker()->Name(), "RaycastBlocker");
    eng::Graphic* hit = events->RaycastTop(corner);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(&hit->node(), w.animation->RaycastBlocker()) << "a tap anywhere lands on the blocker";
    // The blocker must be the last child, so that it lies over its siblings. This window has no
    // other children, so the count is 1 and the index 0.
    EXPECT_EQ(w.node->ChildCount() - 1, size_t(w.animation->RaycastBlocker()->SiblingIndex()))
        << "over the contents";
    Advance(0.3f);
    EXPECT_EQ(w.animation->RaycastBlocker(), nullptr);
    hit = events->RaycastTop(corner);
    // The dimmer spans the full 1080 by 1920 and may rightly catch the corner. What matters is
    // that the hit is no leftover blocker.
    EXPECT_TRUE(hit == nullptr || &hit->node() == &w.background->node()) << "only the dimmer, no blocker";
    EXPECT_EQ(w.node->ChildCount(), 0u);

    w.animation->Hide();
    Frame();
    EXPECT_NE(w.animation->RaycastBlocker(), nullptr) << "blocked again while it leaves";
    Advance(0.3f);
    EXPECT_EQ(w.animation->RaycastBlocker(), nullptr);
    EXPECT_FALSE(w.node->ActiveSelf());
}

TEST_F(PopupTest, AWowAlwaysGrowsWithOutExpoAndAWindowDestroyedWhileOpenLeavesTheStack) {
    eng::Node* n = Rect(canvas, "Wow", {300, 300});
    auto* wow = n->AddComponent<PopupWow>();
    // A different ease is set on purpose: the check after the show proves that showing replaces
    // it.
    wow->SetShowEase(eng::Ease::InQuad);
    wow->escapeReaction = Reaction::Virtual;
    n->SetActive(false);
    Window under = Tombstone();
    Frame();
    // Shown first, so its entry lies below the other window's, and destroying it removes an entry
    // from the middle of things rather than the top.
    under.animation->Show();
    wow->Show();
    Frame();
    EXPECT_EQ(wow->ShowEase(), eng::Ease::OutExpo);
    // After one frame the window is still growing, so the full size checked later was reached by
    // the animation and wasn't there from the start.
    EXPECT_LT(n->LocalScale().x, 1.0f);
    Advance(0.3f);
    EXPECT_NEAR(n->LocalScale().x, 1.0f, 1e-4);
    ASSERT_EQ(Escape::Depth(), 2u);
    engine->Destroy(under.node);  // the screen goes while both windows are open
    Frame();
    EXPECT_EQ(Escape::Depth(), 1u) << "the lower entry left the stack though it was not on top";
    EXPECT_TRUE(Escape::IsConnected(wow));
}

TEST_F(PopupTest, ScrollGroupsGrowOneAfterTheOtherSkippingEmptyGroups) {
    Window w = Tombstone();
    auto* view = w.node->AddComponent<PopupScroll>();
    view->animation = w.animation;
    eng::Node* a = Rect(w.node, "a", {10, 10});
    eng::Node* b = Rect(w.node, "b", {10, 10});
    eng::Node* c = Rect(w.node, "c", {10, 10});
    b->SetActive(false);
    // Three groups of one node each. The middle node is inactive, which makes its group count as
    // empty.
    view->delayedGroups = {{a}, {b}, {c}};
    int grown = 0;
    view->AfterShowAnimations = [&] { ++grown; };
    Frame();
    view->Show();
    // Without a fill the groups start when the window stands still (after MainDuration).
    float t = 0;
    // Negative means not seen yet; each time is written once, at the first frame that finds a
    // scale above zero.
    float aStart = -1, cStart = -1;
    for (; t < 1.0f; t += 0.01f) {
        Frame();
        if (aStart < 0 && a->LocalScale().x > 0) aStart = t;
        if (cStart < 0 && c->LocalScale().x > 0) cStart = t;
    }
    ASSERT_GT(aStart, 0);
    // If the empty group used up a turn, the gap would be two delays. The tolerance is one and a
    // half frames, since starts are only seen at frame boundaries.
    EXPECT_NEAR(cStart - aStart, PopupScroll::GROUPS_DELAY, 0.015f) << "the empty group takes no time";
    EXPECT_EQ(grown, 1);

    // Hidden before anything grew: everything is at full size at once.
    view->Hide();
    Advance(0.3f);
    view->Show();
    // Early enough that the window is still moving and the groups are still waiting at scale zero.
    Advance(0.05f);
    EXPECT_EQ(a->LocalScale().x, 0.0f);
    view->Hide();
    // Checked without a frame in between: Hide itself restores the scale, so contents are never
    // left invisible when the growth is cut off.
    EXPECT_EQ(a->LocalScale().x, 1.0f);
    EXPECT_EQ(c->LocalScale().x, 1.0f);
    EXPECT_EQ(grown, 1) << "the growth had not started, so nothing completes";
}

TEST_F(PopupTest, DelayedButtonsTakeClicksOnlyWhileTheWindowStandsStill) {
    Window w = Tombstone();
    auto* view = w.node->AddComponent<PopupDelayedButtons>();
    view->animation = w.animation;
    auto* ok = Rect(w.node, "OK", {100, 60})->AddComponent<eng::Button>();
    view->delayedButtons = {ok};
    Frame();
    view->Show();
    // Show switches the button off at once, before any frame, so a quick tap can't hit it while
    // the window arrives. Hide does the same on the way out.
    EXPECT_FALSE(ok->Interactable());
    Advance(0.3f);
    EXPECT_TRUE(ok->Interactable());
    view->Hide();
    EXPECT_FALSE(ok->Interactable());
}

}  // namespace
