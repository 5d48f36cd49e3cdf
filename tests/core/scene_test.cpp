/*
 * Checks asynchronous and immediate scene loading. The fixture registers three scenes whose build
 * step records its index and plants a component that counts its own destruction, while their
 * preload step waits on a shared gate. A test closes the gate to hold loads, opens it, then pumps
 * frames and compares progress, build order and the destroyed count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Core.h"

using namespace eng;

namespace {
struct Marker : Component {
    int* destroyed = nullptr;
    void OnDestroy() override {
        // The counter is attached only after AddComponent returns, so a marker without one has to
        // be tolerated.
        if (destroyed) ++*destroyed;
    }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            engine.Scenes().Register(
                i, SceneDef{"scene" + std::to_string(i),
                            [this, i](Scene& s) {
                                auto* m = s.CreateNode("root" + std::to_string(i))->AddComponent<Marker>();
                                m->destroyed = &destroyed;
                                built.push_back(i);
                            },
                            {[this] { gate.wait(false); }}});
        }
    }
    void Pump(int frames = 3) {
        for (int f = 0; f < frames; ++f) {
            // Preloads finish before the frame that should notice them. The gate must be open
            // here, or the wait would not end; that is why the held test calls Frame directly
            // first.
            Jobs::Get().WaitIdle();
            engine.Frame(0.01f);
        }
    }
    Engine engine;
    std::vector<int> built;
    int destroyed = 0;
    std::atomic<bool> gate{true};
};
}  // namespace

TEST_F(SceneTest, HeldLoadsStayAtNineTenthsAndActivateInOrder) {
    if (!BAR_THREADS) GTEST_SKIP() << "holding a load needs a worker to hold it on";
    gate = false;
    auto a = engine.Scenes().LoadSceneAsync(1, LoadSceneMode::Single);
    auto b = engine.Scenes().LoadSceneAsync(2, LoadSceneMode::Additive);
    a->SetAllowSceneActivation(false);
    b->SetAllowSceneActivation(false);
    engine.Frame(0.01f);
    EXPECT_LT(a->Progress(), 0.9f) << "preload still blocked";
    // Store before notify: a woken wait(false) reads the value again and sleeps on if it is still
    // false.
    gate = true;
    gate.notify_all();
    Pump();
    EXPECT_FLOAT_EQ(a->Progress(), 0.9f);
    EXPECT_FLOAT_EQ(b->Progress(), 0.9f);
    EXPECT_TRUE(built.empty());
    b->SetAllowSceneActivation(true);
    Pump();
    EXPECT_TRUE(built.empty()) << "the held first load holds back the second";
    a->SetAllowSceneActivation(true);
    Pump();
    EXPECT_EQ(built, (std::vector<int>{1, 2}));
    EXPECT_TRUE(a->IsDone() && b->IsDone());
    EXPECT_EQ(engine.Scenes().SceneCount(), 2u);
    EXPECT_EQ(engine.Scenes().ActiveScene()->BuildIndex(), 1) << "an additive load leaves the active scene";
}

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsKeptObjects) {
    int loadedEvents = 0;
    auto conn = engine.Scenes().OnSceneLoaded.Connect([&](Scene&, LoadSceneMode) { ++loadedEvents; });
    engine.Scenes().LoadScene(0);
    Node* kept = engine.CreateNode("kept");
    engine.KeepAcrossLoads(kept);
    Ref<Node> keptRef(kept);
    engine.Scenes().LoadScene(1);
    // Only scene 0's marker is gone; scene 1's lives on.
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(keptRef);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "scene1");
    EXPECT_EQ(loadedEvents, 2);
    // Only indices 0 to 2 are registered.
    EXPECT_EQ(engine.Scenes().LoadSceneAsync(7), nullptr);
}
