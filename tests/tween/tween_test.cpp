/*
 * Makes tweens and sequences on nodes and components, steps an engine by chosen amounts of time,
 * and compares the resulting values, callback order and handle state with figures worked out by
 * hand. Most tests share a fixture, so control goes from the test body into engine.Frame and comes
 * back through setters and callbacks that write to the fixture's log or to locals of the test.
 * Those callbacks hold pointers and references, so no frame may run after the locals they write to
 * are gone. The remaining tests manage the engine themselves, because they check object identity,
 * a missing engine or engine shutdown.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"

using namespace eng;

namespace {
using Notes = std::vector<std::string>;

// Serves as a component owner for tweens that drive a plain variable instead of a property of the
// node.
struct Host : Component {};

// A component with a colour property, as renderers and UI graphics have.
struct Paint : Component {
    Color color{1, 1, 1, 1};
    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
};

// Runs `action` in its first Update, i.e. in the middle of a frame.
struct Starter : Component {
    // Receives the component itself, so the action can use it as the owner of what it makes.
    std::function<void(Starter*)> action;
    void Update() override {
        // The exchange empties `action` before the call, so later Updates do nothing, and the
        // callable stays alive as a temporary until it returns.
        if (action) std::exchange(action, nullptr)(this);
    }
};

// GoogleTest builds a new fixture object for each test, so the clock starts afresh and no tween,
// id or note carries over from another test.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Some tests advance 10 or even 50 seconds in a single frame; the limit has to lie above
        // the longest step or the expected positions would not be reached.
        engine.GetClock().maximumDeltaTime = 100.0f;
        node = engine.CreateNode("n");
    }
    TweenRunner& Runner() { return engine.GetSystem<TweenRunner>(); }
    static float X(const Node* n) { return n->LocalPosition().x; }
    // The text is copied into the closure but the log is reached through `this`, so the returned
    // function must not be called after the fixture is gone.
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    float Time() { return engine.GetClock().Time(); }

    // Members are destroyed in reverse order, so the log goes before the engine. Nothing may add a
    // note while the engine is being torn down.
    Engine engine;
    Node* node = nullptr;
    Notes log;
};
}  // namespace

TEST_F(TweenTest, MovesAlongATimelineAndLandsOnTheEndValue) {
    node->SetLocalPosition({0, 7, 3});
    Tween t = Tween::LocalMoveX(node, 10, 1.0f)
                  .SetEase(Ease::Linear)
                  .OnStart(Note("start"))
                  .OnComplete(Note("complete"))
                  .OnKill(Note("kill"));
    struct Row {
        float advance, x;
        bool active;
    };
    const Row rows[] = {{0.25f, 2.5f, true},
                        {0.25f, 5.0f, true},
                        {0.4f, 9.0f, true},
                        {0.1f, 10.0f, false},
                        {0.5f, 10.0f, false}};
    // The steps add up to 0.25, 0.5, 0.9, 1.0 and 1.5 seconds. The last row runs past the end to
    // show that a finished tween no longer moves the node.
    for (const Row& r : rows) {
        engine.Frame(r.advance);
        EXPECT_NEAR(X(node), r.x, 1e-5f) << "at t=" << Time();
        EXPECT_EQ(t.IsActive(), r.active) << "at t=" << Time();
    }
    EXPECT_EQ(node->LocalPosition(), (Vec3{10, 7, 3}));  // exactly, depth and y untouched
    // Reaching the end also raises the kill callback, after the complete callback, though nobody
    // called Kill.
    EXPECT_EQ(log, (Notes{"start", "complete", "kill"}));
    EXPECT_EQ(Runner().ActiveCount(), 0u);
}

// Rows: (advance, value). The delay passes once; the second loop starts without it.
TEST_F(TweenTest, DelayPassesOnceAndTheDefaultEaseIsOutQuad) {
    float v = 0;
    auto* host = node->AddComponent<Host>();
    Tween::To(
        host, [&] { return v; }, [&](float x) { v = x; }, 8.0f, 1.0f)
        .SetDelay(0.5f)
        .SetLoops(2)
        .OnStart(Note("start"));
    // With OutQuad the value is 8 * (1 - (1 - p)^2). At 0.75 s the delay has used 0.5 s, so p =
    // 0.25 and the value is 3.5. At 1.5 s the first loop ends on 8, and at 1.75 s the second is
    // again at p = 0.25, giving 3.5; a repeated delay would leave it waiting.
    const std::pair<float, float> rows[] = {{0.25f, 0.0f}, {0.5f, 3.5f},  {0.25f, 6.0f},
                                            {0.5f, 8.0f},  {0.25f, 3.5f}, {0.75f, 8.0f}};
    for (auto [advance, expected] : rows) {
        engine.Frame(advance);
        EXPECT_NEAR(v, expected, 1e-5f) << "at t=" << Time();
        if (Time() < 0.5f) {
            EXPECT_TRUE(log.empty()) << "OnStart waits for the delay";
        }
    }
    // A single note after two loops shows that OnStart belongs to the whole tween, not to each
    // loop.
    EXPECT_EQ(log, (Notes{"start"}));
}

// A tween made in the middle of a frame counts from the next advance, just as a routine's wait
// and a sequence's callback begun in the same Update do, so the three stay in step.
TEST_F(TweenTest, ATweenMadeDuringAFrameStartsCountingLikeARoutine) {
    float v = 0;
    auto* starter = node->AddComponent<Starter>();
    starter->action = [&](Starter* self) {
        Tween::FromTo(self, 0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).SetEase(Ease::Linear);
        Sequence::Create(self).InsertCallback(0.3f, Note("sequence"));
        // The log is passed as an argument because a coroutine keeps its parameters in its own
        // frame. A capture would live in the lambda object, which is destroyed at the end of this
        // statement while the routine is still waiting.
        self->StartRoutine([](Notes* out) -> Routine {
            co_await WaitSeconds(0.3);
            out->push_back("routine");
        }(&log));
    };
    engine.Frame(0.1f);  // the starter's first Update makes them at t = 0.1
    EXPECT_EQ(v, 0.0f);
    // The first column is the absolute time, not the advance. All three begin at 0.1 s, so both
    // 0.3 s waits end at 0.4 s, where the tween stands at 0.3.
    const std::pair<float, size_t> rows[] = {{0.2f, 0}, {0.3f, 0}, {0.4f, 2}};
    for (auto [at, fired] : rows) {
        engine.Frame(0.1f);
        EXPECT_NEAR(Time(), at, 1e-6f);
        EXPECT_NEAR(v, at - 0.1f, 1e-5f);
        EXPECT_EQ(log.size(), fired) << "at t=" << Time();
    }
    // Within the shared frame the routine resumes before the sequence raises its callback, and
    // this order is part of what is checked.
    EXPECT_EQ(log, (Notes{"routine", "sequence"}));
}

TEST_F(TweenTest, LoopTypes) {
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        std::vector<std::pair<float, float>> rows;  // (advance, x)
    };
    // A frame that ends exactly on a loop boundary shows the end of the finished loop, not the
    // start of the next: restart gives 10 at 1.0 s, not 0. Incremental starts its second loop from
    // 10, so 1.5 s gives 15. Yoyo after 3.5 s is halfway back in its fourth loop, which gives 5.
    const Case cases[] = {
        {"restart", LoopType::Restart, 3, {{0.5f, 5}, {0.5f, 10}, {0.25f, 2.5f}, {0.75f, 10}, {1.0f, 10}}},
        {"yoyo",
         LoopType::Yoyo,
         3,
         {{0.5f, 5}, {0.5f, 10}, {0.25f, 7.5f}, {0.75f, 0}, {0.5f, 5}, {0.5f, 10}}},
        {"incremental", LoopType::Incremental, 2, {{0.5f, 5}, {1.0f, 15}, {0.5f, 20}}},
        {"yoyo in one big step", LoopType::Yoyo, 4, {{3.5f, 5}, {0.5f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = engine.CreateNode(c.name);
        int steps = 0, completes = 0;
        Tween t = Tween::LocalMoveX(n, 10, 1.0f)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnStepComplete([&] { ++steps; })
                      .OnComplete([&] { ++completes; });
        for (auto [advance, x] : c.rows) {
            engine.Frame(advance);
            EXPECT_NEAR(X(n), x, 1e-5f) << "loop " << t.CompletedLoops();
        }
        EXPECT_FALSE(t.IsActive());
        // Holds for the big step too: its first frame crosses three loop ends and must raise the
        // callback for each one, and the last frame adds the fourth.
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completes, 1);
        // Destroying the node before the next case ensures that no tween can outlive the counters
        // its callbacks refer to.
        engine.DestroyImmediate(n);
    }
}

TEST_F(TweenTest, AnEndlessLoopRunsUntilKilledAndNeverCompletes) {
    Tween t = Tween::LocalMoveX(node, 10, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetLoops(-1, LoopType::Yoyo)
                  .OnComplete(Note("complete"))
                  .OnKill(Note("kill"));
    // Ten whole loops pass and a quarter of the eleventh. Loop index 10 is even, so yoyo is moving
    // forward and x is 2.5.
    engine.Frame(10.25f);
    EXPECT_NEAR(X(node), 2.5f, 1e-4f);
    EXPECT_EQ(t.CompletedLoops(), 10);
    t.Complete();  // no end to jump to
    EXPECT_TRUE(t.IsActive());
    // Asking to complete has no effect on the position or the complete callback here, since an
    // endless tween has no final value; only the kill is reported.
    t.Kill(true);
    EXPECT_FALSE(t.IsActive());
    EXPECT_NEAR(X(node), 2.5f, 1e-4f);
    EXPECT_EQ(log, (Notes{"kill"}));
}

// A very short endless loop after a long stall lands where the time says without spinning
// through every loop in between.
TEST_F(TweenTest, AShortEndlessLoopAfterALongStall) {
    int steps = 0;
    Tween t = Tween::LocalMoveX(node, 10, 0.01f).SetEase(Ease::Linear).SetLoops(-1).OnStepComplete([&] {
        ++steps;
    });
    engine.Frame(50.0f);
    // The total is 100.005 s, or 10000.5 loops of 0.01 s, so x is halfway at 5. The tolerance is
    // wide because x covers 1000 units per second, and a rounding error of 0.00005 s already
    // shifts it by 0.05.
    engine.Frame(50.005f);
    EXPECT_NEAR(X(node), 5.0f, 0.05f);
    EXPECT_NEAR(t.CompletedLoops(), 10000, 1);
    EXPECT_LT(steps, 2500);  // the loops skipped over raise nothing
    EXPECT_TRUE(t.IsActive());
}

TEST_F(TweenTest, IdsFindTweensAndKillThemWithOrWithoutCompleting) {
    Node* b = engine.CreateNode("b");
    Node* c = engine.CreateNode("c");
    Tween::LocalMoveX(node, 10, 1)
        .SetEase(Ease::Linear)
        .SetId("fill")
        .OnComplete(Note("a done"))
        .OnKill(Note("a kill"));
    Tween::LocalMoveX(b, 10, 1)
        .SetEase(Ease::Linear)
        .SetId(42)
        .OnComplete(Note("b done"))
        .OnKill(Note("b kill"));
    // An object can be an id as well as a text or a number.
    Tween::LocalMoveX(c, 10, 1).SetEase(Ease::Linear).SetId(c).OnComplete(Note("c done"));
    engine.Frame(0.5f);

    TweenRunner& r = Runner();
    EXPECT_TRUE(r.IsTweening("fill"));
    EXPECT_TRUE(r.IsTweening(42));
    EXPECT_TRUE(r.IsTweening(c));
    EXPECT_FALSE(r.IsTweening("fil"));
    EXPECT_FALSE(r.IsTweening(43));
    // Node `b` is being moved, but its tween carries the id 42. Lookup by id does not consider the
    // target.
    EXPECT_FALSE(r.IsTweening(b));
    // An empty id matches nothing, so it cannot be used to find tweens that were given no id.
    EXPECT_FALSE(r.IsTweening(TweenId()));

    EXPECT_EQ(r.Kill("fill"), 1);  // stops where it is
    EXPECT_FALSE(r.IsTweening("fill"));
    EXPECT_NEAR(X(node), 5.0f, 1e-5f);
    EXPECT_EQ(log, (Notes{"a kill"}));

    EXPECT_EQ(r.Kill(42, true), 1);  // jumps to the end first
    EXPECT_EQ(X(b), 10.0f);
    EXPECT_EQ(log, (Notes{"a kill", "b done", "b kill"}));
    // The count covers only tweens still running, so a second kill of the same id finds none and
    // raises no callback again.
    EXPECT_EQ(r.Kill(42, true), 0);

    EXPECT_EQ(r.Complete(c), 1);
    EXPECT_EQ(X(c), 10.0f);
    engine.Frame(0.5f);
    EXPECT_NEAR(X(node), 5.0f, 1e-5f);
    EXPECT_EQ(log, (Notes{"a kill", "b done", "b kill", "c done"}));
    EXPECT_EQ(r.ActiveCount(), 0u);
}

TEST(TweenIdTest, AnObjectIdNeverMatchesALaterObjectInTheSameSlot) {
    Engine e;
    Node* first = e.CreateNode("a");
    // The id is taken while the object is alive and kept past its destruction, as a caller holding
    // an old id would do.
    TweenId id(first);
    uint32_t slot = first->SlotIndex();
    e.DestroyImmediate(first);
    Node* second = e.CreateNode("b");
    // The comparison below means something only if the second node really reuses the slot;
    // otherwise the ids would differ for a trivial reason.
    ASSERT_EQ(second->SlotIndex(), slot);
    EXPECT_FALSE(id == TweenId(second));
    EXPECT_TRUE(TweenId(second) == TweenId(second));
    // Empty ids are unequal even to each other. A number never equals its text form, while integer
    // types of different width compare by value.
    EXPECT_FALSE(TweenId() == TweenId());
    EXPECT_FALSE(TweenId(1) == TweenId("1"));
    EXPECT_TRUE(TweenId(size_t(7)) == TweenId(7));
}

TEST_F(TweenTest, KillTargetStopsOnlyThatOwnersTweens) {
    Node* other = engine.CreateNode("other");
    Tween::LocalMoveX(node, 10, 1).SetEase(Ease::Linear).OnComplete(Note("x done"));
    Tween::Scale(node, 3, 1).SetEase(Ease::Linear).OnComplete(Note("scale done"));
    Tween::LocalMoveX(other, 10, 1).SetEase(Ease::Linear).OnComplete(Note("other done"));
    engine.Frame(0.5f);
    TweenRunner& r = Runner();
    EXPECT_TRUE(r.IsTweeningTarget(node));
    // Both tweens on the node jump to their ends and report in the order they were made. The other
    // node's tween is later killed without completing, so it stays at 5 and leaves no note.
    EXPECT_EQ(r.KillTarget(node, true), 2);
    EXPECT_EQ(X(node), 10.0f);
    EXPECT_EQ(node->LocalScale(), (Vec2{3, 3}));
    EXPECT_FALSE(r.IsTweeningTarget(node));
    EXPECT_TRUE(r.IsTweeningTarget(other));
    EXPECT_EQ(r.KillTarget(other), 1);
    engine.Frame(0.5f);
    EXPECT_NEAR(X(other), 5.0f, 1e-5f);
    EXPECT_EQ(log, (Notes{"x done", "scale done"}));
}

// However the owner goes, its tween dies with it: no setter and no callback runs afterwards.
TEST_F(TweenTest, AnOwnerThatDiesTakesItsTweenWithoutAWord) {
    enum class How { DeferredDestroy, DestroyImmediate, ComponentOwner, LinkedObject };
    for (How how : {How::DeferredDestroy, How::DestroyImmediate, How::ComponentOwner, How::LinkedObject}) {
        SCOPED_TRACE(int(how));
        Node* victim = engine.CreateNode("victim");
        auto* host = victim->AddComponent<Host>();
        Node* linked = engine.CreateNode("linked");
        int sets = 0;
        Notes seen;
        // The cast gives both branches a common type, so a component and a node can each stand as
        // the owner.
        Object* owner = how == How::ComponentOwner ? static_cast<Object*>(host) : victim;
        Tween t = Tween::FromTo(owner, 0.0f, 1.0f, 1.0f, [&](float) { ++sets; })
                      .SetLoops(2)
                      .OnUpdate([&] { seen.push_back("update"); })
                      .OnStepComplete([&] { seen.push_back("step"); })
                      .OnComplete([&] { seen.push_back("complete"); })
                      .OnKill([&] { seen.push_back("kill"); });
        // The link is a second lifetime: here the owner stays alive, and losing the linked object
        // alone must end the tween.
        if (how == How::LinkedObject) t.SetLink(linked);
        engine.Frame(0.5f);
        ASSERT_EQ(sets, 1);
        switch (how) {
            case How::DeferredDestroy:
                engine.Destroy(victim);
                break;  // still there until the frame ends
            case How::DestroyImmediate:
                engine.DestroyImmediate(victim);
                break;
            case How::ComponentOwner:
                engine.DestroyImmediate(host);
                break;
            case How::LinkedObject:
                engine.DestroyImmediate(linked);
                break;
        }
        seen.clear();
        // Together these frames pass the end of both loops, so a tween that had survived would
        // have called its setter and raised step and complete.
        engine.Frame(0.25f);
        engine.Frame(2.0f);
        EXPECT_EQ(sets, 1);
        EXPECT_TRUE(seen.empty());
        EXPECT_FALSE(t.IsActive());
        t.Kill(true);  // a dead handle does nothing
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(Runner().ActiveCount(), 0u);
        // Removes whichever nodes this way of dying left behind, so the next pass starts without
        // them and nothing is destroyed twice.
        if (how == How::ComponentOwner || how == How::LinkedObject) engine.DestroyImmediate(victim);
        if (how != How::LinkedObject) engine.DestroyImmediate(linked);
    }
}

TEST_F(TweenTest, AnOwnerDestroyedByItsOwnCallbackStopsTheRemainingCallbacks) {
    Tween::LocalMoveX(node, 10, 1)
        .OnUpdate(Note("update"))
        .OnStepComplete([&] {
            log.push_back("step");
            // Destroys the owner while the runner is in the middle of raising this tween's
            // callbacks. The complete and kill callbacks due in the same frame must then be
            // dropped.
            engine.DestroyImmediate(node);
        })
        .OnComplete(Note("complete"))
        .OnKill(Note("kill"));
    engine.Frame(1.0f);
    engine.Frame(1.0f);
    EXPECT_EQ(log, (Notes{"update", "step"}));
    EXPECT_EQ(Runner().ActiveCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayKillOrCompleteTheirOwnTween) {
    Node* m = engine.CreateNode("m");
    // Declared before they are assigned because the callbacks capture the handles by reference.
    // They run only inside Frame, when both handles have been filled in.
    Tween a, b;
    a = Tween::LocalMoveX(node, 10, 1)
            .SetEase(Ease::Linear)
            .OnUpdate([&] {
                // Quarter-second steps are exact in binary, so x is exactly 5 in the second frame
                // and the tween stops there.
                if (X(node) >= 5) a.Kill();
            })
            .OnComplete(Note("a complete"))
            .OnKill(Note("a kill"));
    b = Tween::LocalMoveX(m, 4, 1)
            .OnStart([&] { b.Complete(); })
            .OnComplete(Note("b complete"))
            .OnKill(Note("b kill"));
    for (int i = 0; i < 4; ++i) engine.Frame(0.25f);
    EXPECT_NEAR(X(node), 5.0f, 1e-5f);
    EXPECT_EQ(X(m), 4.0f);
    // `b` completes itself on starting in the first frame; `a` kills itself in the second and so
    // has no complete note.
    EXPECT_EQ(log, (Notes{"b complete", "b kill", "a kill"}));
}

TEST_F(TweenTest, PauseAndTimeScales) {
    Node* scaled = engine.CreateNode("scaled");
    Node* real = engine.CreateNode("real");
    Node* fast = engine.CreateNode("fast");
    Tween paused = Tween::LocalMoveX(node, 10, 1).SetEase(Ease::Linear);
    Tween::LocalMoveX(scaled, 10, 1).SetEase(Ease::Linear);
    Tween::LocalMoveX(real, 10, 1).SetEase(Ease::Linear).SetIgnoreTimeScale();
    Tween::LocalMoveX(fast, 10, 1).SetEase(Ease::Linear).SetTimeScale(2);
    engine.GetClock().SetTimeScale(0.5f);
    struct Row {
        float advance;
        std::function<void()> before;
        bool playing;
        float x, xScaled, xReal, xFast;
    };
    // With the clock at half speed, 0.2 s counts as 0.1 s, giving x = 1. The tween that ignores
    // the scale gets the full 0.2 s, and the one with its own scale of 2 gets 0.5 * 2, so both
    // reach 2. Time spent paused is not made up: the last row adds only its own 0.2 s, taking x
    // from 1 to 3.
    const Row rows[] = {
        {0.2f, nullptr, true, 1, 1, 2, 2},
        {0.4f, [&] { paused.Pause(); }, false, 1, 3, 6, 6},
        {0.4f, [&] { paused.Play(); }, true, 3, 5, 10, 10},
    };
    for (const Row& r : rows) {
        if (r.before) r.before();
        EXPECT_EQ(paused.IsPlaying(), r.playing);
        engine.Frame(r.advance);
        EXPECT_NEAR(X(node), r.x, 1e-4f);
        EXPECT_NEAR(X(scaled), r.xScaled, 1e-4f);
        EXPECT_NEAR(X(real), r.xReal, 1e-4f);
        EXPECT_NEAR(X(fast), r.xFast, 1e-4f);
    }
}

TEST_F(TweenTest, RelativeAndFromToValues) {
    node->SetLocalPosition({3, 1, 0});
    // Relative makes 5 a distance, so the end is 3 + 5 = 8 and halfway is 5.5.
    Tween::LocalMoveX(node, 5, 1).SetRelative().SetEase(Ease::Linear);
    float level = 0.5f;
    auto* host = node->AddComponent<Host>();
    // The start value is given, so the 0.5 already in `level` plays no part: halfway is 0.001 +
    // 0.819 / 2 = 0.4105.
    Tween::FromTo(host, 0.001f, 0.82f, 1.0f, [&](float v) { level = v; }).SetEase(Ease::Linear);
    engine.Frame(0.5f);
    EXPECT_NEAR(X(node), 5.5f, 1e-5f);
    EXPECT_NEAR(level, 0.4105f, 1e-5f);
    engine.Frame(0.5f);
    EXPECT_EQ(X(node), 8.0f);
    // Compared exactly, so the end value must be set as given; start plus difference could be off
    // by a rounding error.
    EXPECT_EQ(level, 0.82f);
}

// A fade moves only the alpha, so a colour change made meanwhile by someone else stays.
TEST_F(TweenTest, AFadeMovesOnlyTheAlphaOfAColourProperty) {
    auto* paint = node->AddComponent<Paint>();
    paint->color = {1, 0.5f, 0.25f, 1};
    Tween::ToAlpha(paint, &Paint::GetColor, &Paint::SetColor, 0.0f, 1.0f).SetEase(Ease::Linear);
    engine.Frame(0.5f);
    EXPECT_NEAR(paint->color.a, 0.5f, 1e-5f);
    paint->color.r = 0.2f;
    engine.Frame(0.5f);
    EXPECT_EQ(paint->color, (Color{0.2f, 0.5f, 0.25f, 0}));

    // Starts from the colour as the fade left it, with red 0.2 and alpha 0, so halfway gives 0.1
    // and 0.5.
    Tween::To(paint, &Paint::GetColor, &Paint::SetColor, Color{0, 0, 0, 1}, 1.0f).SetEase(Ease::Linear);
    engine.Frame(0.5f);
    EXPECT_NEAR(paint->color.r, 0.1f, 1e-5f);
    EXPECT_NEAR(paint->color.a, 0.5f, 1e-5f);
}

TEST_F(TweenTest, RotationModesAndWorldMoves) {
    node->SetLocalRotation(350);
    Node* exact = engine.CreateNode("exact");
    exact->SetLocalRotation(350);
    // The shortest way from 350 to 10 is 20 degrees forward, so halfway reads 360, unwrapped. The
    // default mode below follows the plain numbers down, and halfway is 180.
    Tween::LocalRotate(node, 10, 1, RotateMode::Shortest).SetEase(Ease::Linear);
    Tween::LocalRotate(exact, 10, 1).SetEase(Ease::Linear);

    Node* parent = engine.CreateNode("parent");
    parent->SetLocalPosition({10, 0, 0});
    Node* child = parent->CreateChild("child");
    child->SetLocalPosition({0, 0, 4});
    // The target is in world space. The parent stands at x = 10, so the child goes from world x 10
    // to 12, ending at local x 2, and its depth of 4 is kept.
    Tween::Move(child, {12, 3}, 1).SetEase(Ease::Linear);

    engine.Frame(0.5f);
    EXPECT_NEAR(node->LocalRotation(), 360.0f, 1e-4f);
    EXPECT_NEAR(exact->LocalRotation(), 180.0f, 1e-4f);
    EXPECT_NEAR(child->Position().x, 11.0f, 1e-5f);
    engine.Frame(0.5f);
    EXPECT_EQ(node->LocalRotation(), 10.0f);  // lands on the angle asked for
    EXPECT_EQ(exact->LocalRotation(), 10.0f);
    EXPECT_NEAR(child->LocalPosition().x, 2.0f, 1e-5f);
    EXPECT_NEAR(child->LocalPosition().y, 3.0f, 1e-5f);
    EXPECT_EQ(child->LocalPosition().z, 4.0f);
}

TEST_F(TweenTest, BadInputIsRefusedWithALogLine) {
    LogCapture logs;
    Tween none = Tween::FromTo(static_cast<Host*>(nullptr), 0.0f, 1.0f, 1.0f, [](float) {});
    EXPECT_FALSE(none.IsActive());
    EXPECT_TRUE(logs.Contains("needs a live owner"));

    engine.Destroy(node);  // being destroyed counts as gone
    EXPECT_FALSE(Tween::LocalMoveX(node, 1, 1).IsActive());
    // Advances no time but ends a frame, which lets the deferred destruction take place.
    engine.Frame(0);

    Node* n = engine.CreateNode("n2");
    float v = 0;
    Tween::FromTo(n, 0.0f, 2.0f, std::nanf(""), [&](float x) { v = x; });
    EXPECT_TRUE(logs.Contains("is not a length of time"));
    engine.Frame(0.1f);
    EXPECT_EQ(v, 2.0f);  // no length: it ends at once

    Tween started = Tween::LocalMoveX(n, 1, 1);
    engine.Frame(0.1f);
    // Both setters are refused because the frame above has started the tween, and each logs its
    // own line. The first still returns a handle, so the chain goes on.
    started.SetDelay(1).SetLoops(3);
    EXPECT_EQ(logs.Count("must be set before the tween starts"), 2);
    EXPECT_EQ(started.Duration(), 1.0f);
}

TEST(TweenNoEngineTest, MakersWithoutAnEngineGiveInactiveHandles) {
    LogCapture logs;
    // Guards the premise: an engine left over from another test would make the checks below
    // meaningless.
    ASSERT_EQ(Engine::Current(), nullptr);
    EXPECT_EQ(TweenRunner::Current(), nullptr);
    Host host;
    Tween t = Tween::FromTo(&host, 0.0f, 1.0f, 1.0f, [](float) {}).SetEase(Ease::InQuad).OnComplete([] {});
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);
    EXPECT_FALSE(Sequence::Create(&host).AppendInterval(1).IsActive());
    // One line for each maker, the tween and the sequence. The setters chained onto the inactive
    // handles add none.
    EXPECT_EQ(logs.Count("no engine is running"), 2);
}

// The engine going away takes its tweens along without running any callback.
TEST(TweenShutdownTest, NoCallbackRunsWhenTheEngineShutsDown) {
    int calls = 0;
    // The handle and the counter are declared outside the engine's scope, so both can still be
    // examined after it is gone.
    Tween t;
    {
        Engine engine;
        Node* n = engine.CreateNode("n");
        t = Tween::LocalMoveX(n, 1, 1).OnKill([&] { ++calls; }).OnComplete([&] { ++calls; });
        // Brings the tween partway, so it is still running when the engine is destroyed at the end
        // of the scope.
        engine.Frame(0.1f);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(t.IsActive());
}
