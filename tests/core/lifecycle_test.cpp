/*
 * Pins down when the engine calls component hooks, and what handles, lookups and transforms report
 * while objects come and go. Probe components append "tag.Hook" strings to the fixture's log
 * through g_log, and a test compares that list after driving the engine with Frame, SetActive or a
 * destroy call. The hook tests clear the log between steps, so each comparison shows only what the
 * latest step caused. The handle, lookup and transform tests read their results directly and leave
 * the log alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"

using namespace eng;

namespace {
// Null outside a running test, and Say then drops the entry instead of writing to a log that may
// be gone.
std::vector<std::string>* g_log = nullptr;

struct Probe : Component {
    std::string tag;
    int order = 0;
    explicit Probe(std::string t, int o = 0) : tag(std::move(t)), order(o) {}
    int ExecutionOrder() const override { return order; }
    void Say(const char* hook) {
        if (g_log) g_log->push_back(tag + "." + hook);
    }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void Update() override { Say("Update"); }
    void LateUpdate() override { Say("LateUpdate"); }
    void FixedUpdate() override { Say("FixedUpdate"); }
    void OnBeforeRender() override { Say("OnBeforeRender"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    // Runs before the members are destroyed, so a hook called while the engine goes down finds
    // g_log null and writes nothing.
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log;
    // Declared after log so that it is destroyed first, as members go in reverse order of
    // declaration.
    Engine engine;
};
}  // namespace

TEST_F(LifecycleTest, FullFrameOrderAndDeferredDestroy) {
    // Equal to the frame time below, so the frame holds exactly one fixed step and FixedUpdate
    // shows up once in the list.
    engine.GetClock().fixedDeltaTime = 0.02f;
    Node* n = engine.CreateNode("n");
    auto* p = n->AddComponent<Probe>("p");
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    log.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"p.Start", "p.FixedUpdate", "p.Update", "p.LateUpdate",
                                             "p.OnBeforeRender"}));
    log.clear();
    Ref<Probe> ref(p);
    engine.Destroy(n);
    EXPECT_TRUE(ref) << "a deferred destroy waits for the end of the frame";
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr) << "a dying object is not found any more";
    // Even a frame of no time carries out the pending destroy. The log then holds only the two
    // closing hooks, so a dying component gets no further Update.
    engine.Frame(0.0f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
}

TEST_F(LifecycleTest, ExecutionOrderThenCreationOrder) {
    Node* n = engine.CreateNode("n");
    n->AddComponent<Probe>("b", 0);
    // Added second but first to update, because -10 sorts before 0. b and c tie at 0 and keep the
    // order in which they were added.
    n->AddComponent<Probe>("a", -10);
    n->AddComponent<Probe>("c", 0);
    log.clear();
    engine.GetClock().fixedDeltaTime = 1.0f;  // no fixed step in this frame
    engine.Frame(0.01f);
    std::vector<std::string> updates;
    // The leading dot matters: "a.LateUpdate" and "a.FixedUpdate" also end in "Update", but not in
    // ".Update".
    for (auto& l : log)
        if (l.ends_with(".Update")) updates.push_back(l);
    EXPECT_EQ(updates, (std::vector<std::string>{"a.Update", "b.Update", "c.Update"}));
}

TEST_F(LifecycleTest, SceneBatchStartsEverythingBeforeAnyUpdateAndDefersAwake) {
    struct Reader : Component {
        int value = 0;
        // Tells three cases apart: -1 if Awake never ran, 0 if it ran inside AddComponent before
        // the builder set the value, 7 if it ran after.
        int seenInAwake = -1;
        void Awake() override { seenInAwake = value; }
    };
    Reader* r = nullptr;
    engine.Scenes().Register(0, SceneDef{"s", [&](Scene& s) {
                                             s.CreateNode("a")->AddComponent<Probe>("a");
                                             r = s.CreateNode("r")->AddComponent<Reader>();
                                             r->value = 7;  // set by the builder after AddComponent
                                             s.CreateNode("b")->AddComponent<Probe>("b");
                                         }});
    // The builder has run and Awake has been called by the time this returns, as r is read right
    // after it with no frame between.
    engine.Scenes().LoadScene(0);
    EXPECT_EQ(r->seenInAwake, 7) << "Awake runs after the builder has set the values";
    log.clear();
    engine.Frame(0.001f);
    // Two Starts and two Updates at the least, and it stops the test before log[0] and log[1]
    // could read past the end. Reader sits between the two probes but logs nothing, so b.Start
    // directly follows a.Start.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "a.Start");
    EXPECT_EQ(log[1], "b.Start");
}

TEST_F(LifecycleTest, DeactivationDisablesTheSubtreeAndInactiveNodesAwakeLater) {
    Node* parent = engine.CreateNode("parent");
    Node* child = parent->CreateChild("child");
    child->AddComponent<Probe>("c");
    Node* hidden = engine.CreateNode("hidden");
    // Has to come before AddComponent: on an active node Awake and OnEnable would run during the
    // add, as they do for c.
    hidden->SetActive(false);
    hidden->AddComponent<Probe>("h");
    EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}))
        << "an inactive node's component waits";
    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable"}));
    log.clear();
    engine.Frame(0.01f);
    EXPECT_TRUE(log.empty()) << "nothing runs on an inactive node";
    hidden->SetActive(true);
    parent->SetActive(true);
    // The order follows the two SetActive calls. h gets its held-back Awake first, while c was
    // already awake before it was disabled and so gets OnEnable alone.
    EXPECT_EQ(log, (std::vector<std::string>{"h.Awake", "h.OnEnable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyImmediateAndComponentOnlyDestroy) {
    Node* n = engine.CreateNode("n");
    auto* a = n->AddComponent<Probe>("a");
    n->AddComponent<Probe>("b");
    log.clear();
    engine.DestroyImmediate(a);
    // Both hooks have run by the time the call returns, with no frame needed, and b on the same
    // node hears nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(n->ComponentCount(), 1u);
    log.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(log.front(), "b.Start");
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        bool spawned = false;
        void Update() override {
            // Without this guard the second frame would add another probe, whose Awake and
            // OnEnable would mix into the log.
            if (spawned) return;
            spawned = true;
            node().AddComponent<Probe>("late");
        }
    };
    engine.CreateNode("n")->AddComponent<Spawner>();
    engine.Frame(0.01f);
    // Awake and OnEnable come with the add itself, but the new probe takes no part in the rest of
    // this frame: no Start, and no LateUpdate or OnBeforeRender either.
    EXPECT_EQ(log, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    log.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(log.front(), "late.Start");
}

TEST_F(LifecycleTest, HandlesReadNullAfterDestroyAndSlotsAreReused) {
    Node* n = engine.CreateNode("n");
    Ref<Node> ref(n);
    engine.DestroyImmediate(n);
    EXPECT_EQ(ref.Get(), nullptr);
    Node* other = engine.CreateNode("other");  // likely reuses the slot
    EXPECT_EQ(ref.Get(), nullptr) << "a reused slot carries a new generation";
    EXPECT_EQ(Ref<Node>(other).Get(), other);
    Ref<Node> empty;
    EXPECT_FALSE(empty);
}

TEST_F(LifecycleTest, InstanceLookupFindsAgainAfterTheCachedOneDied) {
    struct Manager : Component {};
    InstanceLookup<Manager> lookup;
    // Finding nothing must not be remembered as the answer, or the next Get would miss m1.
    EXPECT_EQ(lookup.Get(), nullptr);
    Node* first = engine.CreateNode("first");
    auto* m1 = first->AddComponent<Manager>();
    EXPECT_EQ(lookup.Get(), m1);
    // Deferred, so m1 still exists when the lookup is asked again. The cached pointer has to be
    // rejected for dying, not just for being gone.
    engine.Destroy(first);
    auto* m2 = engine.CreateNode("second")->AddComponent<Manager>();
    EXPECT_EQ(lookup.Get(), m2) << "a dying instance is passed over";
    engine.Frame(0.01f);
    EXPECT_EQ(lookup.Get(), m2);
}

TEST_F(LifecycleTest, TransformsCompose) {
    Node* parent = engine.CreateNode("p");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotation(90);
    parent->SetLocalScale({2, 2});
    Node* child = parent->CreateChild("c");
    child->SetLocalPosition({1, 0, 0});
    // The child's offset is scaled, then turned, then moved: (1, 0) times 2 is (2, 0), turned by
    // 90 degrees is (0, 2), plus (10, 0) is (10, 2).
    Vec3 w = child->Position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    // With true the world pose is kept, so what came from the parent moves into the child's own
    // values: its local scale goes from 1 to 2.
    child->SetParent(nullptr, true);
    EXPECT_NEAR(child->Position().y, 2, 1e-5);
    EXPECT_NEAR(child->Rotation(), 90, 1e-4);
    EXPECT_NEAR(child->LocalScale().x, 2, 1e-5);
}
