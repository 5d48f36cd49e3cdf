// Every way an owner can go against everything timed on its behalf: once the owner has gone,
// nothing reaches it (the callbacks hold raw pointers, so a miss is also a use after free), and
// a routine is told Cancelled exactly once. Deactivation follows its own row: routines are
// cancelled and tweens killed, while signal links and posts still arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRunner.h"

using namespace eng;

namespace {

using Heard = std::vector<std::string>;

struct Owner : Component, PhysicsEventHandler {
    Heard* heard = nullptr;
    float value = 0;
    void Note(const std::string& what) { heard->push_back(what); }
    void OnTriggerEnter2D(Collider2D&) override { Note("physics"); }
    void OnTriggerExit2D(Collider2D&) override { Note("physics"); }
};

// Runs `act` once from its Update, so an owner can go in the middle of a frame, as in the game.
struct Doer : Component {
    std::function<void()> act;
    void Update() override {
        if (auto f = std::move(act)) f();
        act = nullptr;
    }
};

enum class Going { NodeDestroyed, ComponentDestroyed, DestroyedAtOnce, Deactivated, Shutdown };
enum class Timed { Routine, Tween, SignalLink, Post, PhysicsHandler };

const char* Name(Going g) {
    switch (g) {
        case Going::NodeDestroyed:
            return "node destroyed";
        case Going::ComponentDestroyed:
            return "component destroyed alone";
        case Going::DestroyedAtOnce:
            return "destroyed at once";
        case Going::Deactivated:
            return "deactivated";
        case Going::Shutdown:
            return "engine shut down";
    }
    return "?";
}
const char* Name(Timed t) {
    switch (t) {
        case Timed::Routine:
            return "routine";
        case Timed::Tween:
            return "tween";
        case Timed::SignalLink:
            return "signal";
        case Timed::Post:
            return "post";
        case Timed::PhysicsHandler:
            return "physics";
    }
    return "?";
}

Routine Ticking(Owner* o) {
    for (;;) {
        WaitResult r = co_await WaitSeconds(0.03);
        if (r == WaitResult::Cancelled) {
            o->Note("routine cancelled");
            co_return;
        }
        o->Note("routine");
    }
}

struct Rig {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Signal<> signal;  // outlives the engine, as a run-long service's notification does
    Node* node = nullptr;
    Owner* owner = nullptr;
    Doer* doer = nullptr;
    Ref<BoxCollider2D> item;
    Ref<Owner> ownerRef;
    Timed timed;

    Rig(Timed t, Heard* heard) : timed(t) {
        engine->GetSystem<TweenRunner>();
        engine->GetSystem<PhysicsWorld>().SetGravity({0, 0});
        engine->GetClock().fixedDeltaTime = 0.02f;
        node = engine->CreateNode("owner");
        node->AddComponent<BoxCollider2D>(Vec2{2, 2})->SetIsTrigger(true);
        owner = node->AddComponent<Owner>();
        owner->heard = heard;
        ownerRef = owner;
        doer = engine->CreateNode("doer")->AddComponent<Doer>();
        Node* itemNode = engine->CreateNode("item");
        itemNode->AddComponent<Rigidbody2D>();
        item = itemNode->AddComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
        Owner* o = owner;
        switch (t) {
            case Timed::Routine:
                owner->StartRoutine(Ticking(o));
                break;
            case Timed::Tween:
                Tween::To(
                    o, [o] { return o->value; }, [o](float v) { o->value = v, o->Note("tween"); }, 1.0f,
                    10.0f)
                    .OnComplete([o] { o->Note("tween completed"); });
                break;
            case Timed::SignalLink:
                signal.Connect(o, [o] { o->Note("signal"); });
                break;
            case Timed::Post:
            case Timed::PhysicsHandler:
                break;
        }
    }

    // What keeps the timed thing busy between frames: a post to the owner, an emit, the item
    // going in and out of the owner's trigger.
    void Poke() {
        Owner* o = owner;
        if (timed == Timed::Post)
            MainThreadQueue::Get().Post(Ref<Object>(ownerRef), [o] { o->Note("post"); });
        if (timed == Timed::SignalLink) signal.Emit();
        if (BoxCollider2D* i = item.Get(); timed == Timed::PhysicsHandler && i) i->SetEnabled(!i->Enabled());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Poke();
            if (engine) engine->Frame(0.02f);
        }
    }

    // The owner goes; for all but the shutdown in the middle of a frame, right after a post to it.
    void Go(Going g) {
        if (g == Going::Shutdown) {
            Poke();  // posted to an owner that the shutdown takes away before the drain
            engine.reset();
            engine = std::make_unique<Engine>();  // the next run drains the queue
            return;
        }
        Node* n = node;
        Owner* o = owner;
        doer->act = [this, g, n, o] {
            Poke();
            Engine& e = *Engine::Current();
            switch (g) {
                case Going::NodeDestroyed:
                    e.Destroy(n);
                    break;
                case Going::ComponentDestroyed:
                    e.Destroy(o);
                    break;
                case Going::DestroyedAtOnce:
                    e.DestroyImmediate(n);
                    break;
                case Going::Deactivated:
                    n->SetActive(false);
                    break;
                case Going::Shutdown:
                    break;
            }
        };
        engine->Frame(0.02f);
    }
};

}  // namespace

TEST(LifetimeTable, NothingTimedReachesAnOwnerThatWent) {
    const Going goings[] = {Going::NodeDestroyed, Going::ComponentDestroyed, Going::DestroyedAtOnce,
                            Going::Deactivated, Going::Shutdown};
    const Timed timeds[] = {Timed::Routine, Timed::Tween, Timed::SignalLink, Timed::Post,
                            Timed::PhysicsHandler};
    for (Going going : goings)
        for (Timed timed : timeds) {
            SCOPED_TRACE(testing::Message() << Name(timed) << " / " << Name(going));
            MainThreadQueue::Get().Clear();
            Heard heard;
            Rig rig(timed, &heard);
            rig.Frames(6);
            ASSERT_TRUE(std::count(heard.begin(), heard.end(), Name(timed)) > 0)
                << "the rig reaches its owner";

            rig.Go(going);
            heard.push_back("gone");
            rig.Frames(6);

            auto gone = std::find(heard.begin(), heard.end(), "gone");
            const bool stillHeard = std::count(gone, heard.end(), Name(timed)) > 0;
            // A hidden owner still hears its signals and posts; nothing else reaches it.
            const bool expectHeard =
                going == Going::Deactivated && (timed == Timed::SignalLink || timed == Timed::Post);
            EXPECT_EQ(stillHeard, expectHeard);
            if (timed == Timed::Routine) {
                EXPECT_EQ(std::count(heard.begin(), heard.end(), "routine cancelled"), 1)
                    << "the routine's exit path runs once";
                auto cancelled = std::find(heard.begin(), heard.end(), "routine cancelled");
                EXPECT_EQ(std::count(cancelled, heard.end(), "routine"), 0);
                EXPECT_LT(cancelled - heard.begin(), gone - heard.begin())
                    << "told by the time the owner has gone";
                EXPECT_EQ(rig.engine->Routines().Count(), 0u);
            }
            if (timed == Timed::Tween) {
                EXPECT_EQ(std::count(heard.begin(), heard.end(), "tween completed"), 0);
                EXPECT_EQ(rig.engine->GetSystem<TweenRunner>().ActiveCount(), 0u);
            }
        }
    MainThreadQueue::Get().Clear();
}

// A deactivated owner's tweens and routines stay ended when it comes back, and none starts while
// it is hidden.
TEST(LifetimeTable, DeactivationEndsTweensAndRoutinesAlikeAndReactivationRestartsNothing) {
    Heard heard;
    Engine engine;
    auto& runner = engine.GetSystem<TweenRunner>();
    Node* parent = engine.CreateNode("parent");
    Node* child = parent->CreateChild("child");
    auto* o = child->AddComponent<Owner>();
    o->heard = &heard;
    o->StartRoutine(Ticking(o));
    int kills = 0;
    Tween::To(
        o, [o] { return o->value; }, [o](float v) { o->value = v; }, 1.0f, 10.0f)
        .OnKill([&] { ++kills; });
    Tween::Scale(child, {2, 2}, 10.0f);  // owned by the node itself
    engine.Frame(0.02f);
    ASSERT_EQ(runner.ActiveCount(), 2u);

    parent->SetActive(false);  // from above: the owner is inactive in the hierarchy
    EXPECT_EQ(heard, (Heard{"routine cancelled"}));
    EXPECT_EQ(runner.ActiveCount(), 0u);
    EXPECT_EQ(kills, 1) << "killed, not dropped: OnKill runs";
    EXPECT_FALSE(o->StartRoutine(Ticking(o)).Valid());
    EXPECT_FALSE(Tween::Scale(child, {3, 3}, 1.0f).IsActive());

    parent->SetActive(true);
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    EXPECT_EQ(heard, (Heard{"routine cancelled"}));
    EXPECT_EQ(runner.ActiveCount(), 0u);
    float scale = child->LocalScale().x;
    EXPECT_LT(scale, 1.1f);

    // Disabling the component is not deactivation: both go on.
    o->StartRoutine(Ticking(o));
    Tween::To(
        o, [o] { return o->value; }, [o](float v) { o->value = v; }, 5.0f, 10.0f);
    o->SetEnabled(false);
    for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
    EXPECT_EQ(runner.ActiveCount(), 1u);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "routine"), 1);
}
