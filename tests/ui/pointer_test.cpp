// Pointer routing: the topmost element that takes the touch, clicks, drags, blocking, widgets.
#include <gtest/gtest.h>

#include "engine/platform/Input.h"
#include "tests/ui/UiFixture.h"

using namespace eng;

namespace {

class PointerTest : public testui::UiFixture {
protected:
    Button* MakeButton(Node* parent, const char* name, Vec2 centre, Vec2 size, int* counter) {
        Node* n = Element(parent, name, centre, size);
        n->AddComponent<Image>();
        auto* b = n->AddComponent<Button>();
        b->OnClick.Connect(b, [counter] { ++*counter; });
        return b;
    }
};

TEST_F(PointerTest, TheTopmostElementTakesTheClick) {
    int under = 0, over = 0;
    MakeButton(root, "under", {0, 0}, {300, 300}, &under);
    MakeButton(root, "over", {100, 0}, {200, 200}, &over);  // later sibling: drawn on top
    Click({150, 0});                                        // only "over" there
    Click({0, 0});                                          // both: "over" wins
    Click({-120, 0});                                       // only "under"
    Click({400, 400});                                      // nothing
    EXPECT_EQ(over, 2);
    EXPECT_EQ(under, 1);
}

TEST_F(PointerTest, AClickNeedsTheReleaseOverWhatWasPressed) {
    int a = 0, b = 0;
    MakeButton(root, "a", {-200, 0}, {100, 100}, &a);
    MakeButton(root, "b", {200, 0}, {100, 100}, &b);
    events->Press(Screen({-200, 0}));
    events->Release(Screen({200, 0}));  // released over another button
    events->Press(Screen({-200, 0}));
    events->Release(Screen({0, 300}));  // released over nothing
    EXPECT_EQ(a + b, 0);
    events->Press(Screen({-200, 0}));
    events->Move(Screen({-190, 0}));  // a small slip is still a click
    events->Release(Screen({-190, 0}));
    EXPECT_EQ(a, 1);
}

TEST_F(PointerTest, WhatCoversAButtonDecidesWhetherItCanBePressed) {
    struct Case {
        const char* cover;
        bool clicks;
    };
    const Case cases[] = {
        {"picture", false},              // an image over the button catches the touch
        {"transparent picture", false},  // even a fully transparent one
        {"blocker", false},              // a blocker without a picture
        {"picture ignoring touches", true},
        {"group not blocking", true},
        {"nothing", true},
    };
    for (auto& c : cases) {
        int clicks = 0;
        Node* holder = Element(root, c.cover, {0, 0}, {1000, 1000});
        MakeButton(holder, "button", {0, 0}, {200, 200}, &clicks);
        std::string cover = c.cover;
        if (cover == "picture") Box(holder, "cover", {0, 0}, {300, 300});
        if (cover == "transparent picture") Box(holder, "cover", {0, 0}, {300, 300})->SetAlpha(0);
        if (cover == "blocker")
            Element(holder, "cover", {0, 0}, {1080, 1920})->AddComponent<RaycastBlocker>();
        if (cover == "picture ignoring touches")
            Box(holder, "cover", {0, 0}, {300, 300})->SetRaycastTarget(false);
        if (cover == "group not blocking") {
            Node* g = Element(holder, "group", {0, 0}, {300, 300});
            g->AddComponent<CanvasGroup>()->blocksRaycasts = false;
            Box(g, "cover", {0, 0}, {300, 300});
        }
        Click({0, 0});
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.cover;
        engine.DestroyImmediate(holder);
    }
}

TEST_F(PointerTest, AGroupThatIsNotInteractableStopsButtonsButStillCatchesTouches) {
    int below = 0, inGroup = 0;
    MakeButton(root, "below", {0, 0}, {400, 400}, &below);
    Node* g = Element(root, "group", {0, 0}, {400, 400});
    auto* group = g->AddComponent<CanvasGroup>();
    group->interactable = false;
    auto* b = MakeButton(g, "in group", {0, 0}, {200, 200}, &inGroup);
    Frame();
    Click({0, 0});
    EXPECT_EQ(inGroup, 0);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(b->GetComponent<Image>()->Tint(), b->disabledColor);
    group->interactable = true;
    Frame();  // buttons notice the group's change
    EXPECT_EQ(b->GetComponent<Image>()->Tint(), b->normalColor);
    Click({0, 0});
    EXPECT_EQ(inGroup, 1);
}

TEST_F(PointerTest, ClickListenersAreRemovable) {
    auto* b = Element(root, "b", {0, 0}, {100, 100})->AddComponent<Button>();
    b->node().AddComponent<Image>();
    int owned = 0, scoped = 0;
    Node* listener = engine.CreateNode("listener");
    b->OnClick.Connect(listener, [&] { ++owned; });
    ScopedConnection conn = b->OnClick.Connect([&] { ++scoped; });
    Click({0, 0});
    b->OnClick.Disconnect(listener);
    conn.Disconnect();
    Click({0, 0});
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(scoped, 1);
    b->OnClick.Connect(listener, [&] { ++owned; });
    engine.DestroyImmediate(listener);  // a dead listener is never called
    Click({0, 0});
    EXPECT_EQ(owned, 1);
    b->SetInteractable(false);
    b->OnClick.Connect(b, [&] { ++owned; });
    Click({0, 0});
    b->Press();
    EXPECT_EQ(owned, 1);
}

TEST_F(PointerTest, MasksClipTouchesToTheirShapeEvenRotated) {
    int clicks = 0;
    Node* mask = Element(root, "mask", {0, 0}, {200, 200});
    mask->SetLocalRotation(45);
    mask->AddComponent<Image>()->SetRaycastTarget(false);
    mask->AddComponent<Mask>();
    MakeButton(mask, "inside", {0, 0}, {1000, 1000}, &clicks);
    Click({0, 0});
    EXPECT_EQ(clicks, 1);
    Click({0, 130});  // within the rotated square's reach along its diagonal
    EXPECT_EQ(clicks, 2);
    Click({95, 95});  // inside the unrotated square, outside the rotated one
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, DragBeginsPastTheThresholdAndTakesTheTouchFromAButton) {
    Node* area = Element(root, "area", {0, 0}, {600, 600});
    area->AddComponent<Image>();
    auto* trigger = area->AddComponent<EventTrigger>();
    std::vector<std::string> seen;
    trigger->OnBeginDragEvent.Connect(
        trigger, [&](PointerEventData& e) { seen.push_back(fmt::format("begin {}", e.position.y)); });
    trigger->OnDragEvent.Connect(
        trigger, [&](PointerEventData& e) { seen.push_back(fmt::format("drag {}", e.delta.y)); });
    trigger->OnEndDragEvent.Connect(trigger, [&](PointerEventData&) { seen.push_back("end"); });
    int clicks = 0;
    MakeButton(area, "button", {0, 0}, {200, 200}, &clicks);
    Vec2 p = Screen({0, 0});
    events->Press(p);
    events->Move(p + Vec2{0, 5});   // under the threshold: nothing yet
    events->Move(p + Vec2{0, 20});  // past it: the drag begins and moves
    events->Move(p + Vec2{0, 30});
    events->Release(p + Vec2{0, 30});
    EXPECT_EQ(seen, (std::vector<std::string>{"begin 500", "drag 15", "drag 10", "end"}));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(engine.FindObjectOfType<Button>()->IsPressed());
}

TEST_F(PointerTest, ScrollViewDragsItsContentAndSpringsBack) {
    Node* view = Element(root, "view", {0, 0}, {400, 400});
    view->AddComponent<Image>();
    view->AddComponent<Mask>();
    Node* content = view->CreateChild("content");
    auto* crt = content->AddComponent<RectTransform>();
    crt->SetAnchors({0, 1}, {1, 1});
    crt->SetPivot({0.5f, 1});
    crt->SetSizeDelta({0, 1200});
    auto* sr = view->AddComponent<ScrollRect>();
    sr->content = crt;
    Node* bar = Element(view, "bar", {190, 0}, {20, 400});
    Node* handle = bar->CreateChild("handle");
    handle->AddComponent<RectTransform>();
    auto* sb = bar->AddComponent<Scrollbar>();
    sb->handleRect = handle->GetComponent<RectTransform>();
    sr->verticalScrollbar = sb;
    int clicks = 0;
    MakeButton(content, "row", {0, 500}, {300, 100}, &clicks);  // 100 units below the view's top
    Frame();
    EXPECT_NEAR(sr->VerticalNormalizedPosition(), 1, 1e-4);  // at the top

    // Drag up by 100 pixels (200 canvas units): the content follows, threshold included.
    Vec2 p = Screen({0, 100});
    events->Press(p);
    for (int i = 1; i <= 10; ++i) {
        events->Move(p + Vec2{0, 10.0f * i});
        Frame();
    }
    events->Release(p + Vec2{0, 100});
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(crt->AnchoredPosition().y, 200, 1e-3);
    float pos = sr->VerticalNormalizedPosition();
    EXPECT_NEAR(pos, 1 - 200.0f / 800, 1e-3);
    EXPECT_NEAR(sb->Value(), pos, 1e-3);
    EXPECT_NEAR(sb->Size(), 400.0f / 1200, 1e-3);
    // Let go, it keeps moving (inertia), slows down and rests.
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_GT(crt->AnchoredPosition().y, 200);
    EXPECT_EQ(sr->Velocity(), (Vec2{0, 0}));

    // Pulled past the top, it springs back to the edge.
    sr->SetVerticalNormalizedPosition(1);
    Frame();
    events->Press(p);
    for (int i = 1; i <= 10; ++i) events->Move(p - Vec2{0, 15.0f * i});
    EXPECT_LT(crt->AnchoredPosition().y, 0);
    EXPECT_GT(crt->AnchoredPosition().y, -300);  // rubber band: less than the pointer moved
    events->Release(p - Vec2{0, 150});
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(crt->AnchoredPosition().y, 0, 0.5);

    // The scrollbar sets the position.
    sb->SetValue(0);
    EXPECT_NEAR(sr->VerticalNormalizedPosition(), 0, 1e-3);
    EXPECT_NEAR(crt->AnchoredPosition().y, 800, 1e-2);
}

TEST_F(PointerTest, TogglesFlipAndShowTheirMark) {
    Node* n = Element(root, "toggle", {0, 0}, {100, 100});
    n->AddComponent<Image>();
    auto* mark = Box(n, "mark", {0, 0}, {50, 50});
    mark->SetRaycastTarget(false);
    auto* t = n->AddComponent<Toggle>();
    t->graphic = mark;
    std::vector<bool> changes;
    t->OnValueChanged.Connect(t, [&](bool on) { changes.push_back(on); });
    Frame();
    EXPECT_FALSE(mark->Enabled());
    Click({0, 0});
    EXPECT_TRUE(t->IsOn());
    EXPECT_TRUE(mark->Enabled());
    t->SetIsOnWithoutNotify(false);
    Click({0, 0});
    EXPECT_EQ(changes, (std::vector<bool>{true, true}));
}

TEST_F(PointerTest, TheInputStreamReachesTheCanvasThroughTheLetterbox) {
    renderer.SetFixedAspect(540.0f / 960.0f);
    renderer.SetDrawableSize(1200, 960);  // 330 px bars left and right
    int clicks = 0;
    MakeButton(root, "b", {-400, 800}, {100, 100}, &clicks);  // near the top-left of the game area
    Frame();
    // Drawable pixels from the top left: the button's centre is at (330 + 70, 80).
    PointerEvent e;
    e.position = {400, 80};
    e.phase = PointerEvent::Phase::Down;
    Input::Get().PushPointer(e);
    e.phase = PointerEvent::Phase::Up;
    Input::Get().PushPointer(e);
    EXPECT_EQ(clicks, 1);
    e.position = {70, 80};  // the same point of the window without the bar: nothing there
    e.phase = PointerEvent::Phase::Down;
    Input::Get().PushPointer(e);
    e.phase = PointerEvent::Phase::Up;
    Input::Get().PushPointer(e);
    EXPECT_EQ(clicks, 1);
    Input::Get().Reset();
}

TEST_F(PointerTest, AHigherCanvasCatchesTouchesFirst) {
    int low = 0, high = 0;
    MakeButton(root, "low", {0, 0}, {200, 200}, &low);
    Node* top = engine.CreateNode("Top Canvas");
    top->AddComponent<Canvas>()->sortingOrder = 10;
    top->AddComponent<CanvasScaler>()->referenceResolution = {1080, 1920};
    MakeButton(top, "high", {0, 0}, {200, 200}, &high);
    Click({0, 0});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
}

TEST_F(PointerTest, AnimatorFlagsApplyTheirLooks) {
    auto* anim = Element(root, "card", {}, {10, 10})->AddComponent<Animator>();
    std::vector<bool> looks;
    anim->Bind("Locked", [&](bool on) { looks.push_back(on); });
    EXPECT_EQ(looks, std::vector<bool>{false});  // applied at once with the current value
    std::vector<std::string> changes;
    anim->OnParameterChanged.Connect(
        anim, [&](const std::string& name, bool v) { changes.push_back(name + (v ? "=1" : "=0")); });
    anim->SetBool("Locked", true);
    anim->SetBool("Locked", true);  // no change, no look
    anim->SetBool("Shown", false);  // a new flag at its default is no change either
    anim->SetBool("Locked", false);
    EXPECT_EQ(looks, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(changes, (std::vector<std::string>{"Locked=1", "Locked=0"}));
    EXPECT_FALSE(anim->GetBool("Missing"));
    EXPECT_TRUE(anim->HasParameter("Shown"));
}

TEST_F(PointerTest, ALookMayBindAnotherWhileItIsApplied) {
    struct Seen {
        Animator* anim;
        std::vector<std::string> calls;
    } seen{Element(root, "card", {}, {10, 10})->AddComponent<Animator>(), {}};
    // A small look (kept inside its std::function) that binds a second one, then reads its own
    // captures: the list of looks grows under it while it runs.
    seen.anim->Bind("Locked", [s = &seen](bool on) {
        if (s->calls.empty()) s->anim->Bind("Locked", [s](bool) { s->calls.push_back("inner"); });
        s->calls.push_back(on ? "outer=1" : "outer=0");
    });
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"inner", "outer=0"}));
    seen.anim->SetBool("Locked", true);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"inner", "outer=0", "outer=1", "inner"}));
}

}  // namespace
