/*
 * Checks how coroutine routines wait, resume and get cancelled, and how work posted from another
 * thread reaches the frame. A Host component owns each routine, engine.Frame moves the clock that
 * timed waits follow, and each wait hands back Done or Cancelled. Most routines push those results
 * into a vector owned by the test through a raw pointer, so the vector has to live as long as the
 * routine may still run. The last test uses the main-thread queue instead of a routine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"

using namespace eng;

namespace {
struct Host : Component {};

// Notes the clock time and result at each resume, and leaves at the first Cancelled. A full run
// therefore gives three entries, and one cancelled in its first wait gives a single entry.
Routine Timeline(std::vector<std::pair<float, WaitResult>>* out, Engine* e) {
    WaitResult r = co_await WaitSeconds(0.5);
    out->push_back({e->GetClock().Time(), r});
    if (r == WaitResult::Cancelled) co_return;
    r = co_await WaitFrame();
    out->push_back({e->GetClock().Time(), r});
    if (r == WaitResult::Cancelled) co_return;
    r = co_await WaitSeconds(1.0);
    out->push_back({e->GetClock().Time(), r});
}
}  // namespace

// Rows of (advance, how many resumes so far).
TEST(RoutineTest, WaitsAsATimeline) {
    std::vector<std::pair<float, WaitResult>> seen;
    Engine engine;
    // Above the largest advance in the rows, 0.5, so no frame is cut short and the clock follows
    // the rows exactly.
    engine.GetClock().maximumDeltaTime = 1.0f;
    auto* host = engine.CreateNode("h")->AddComponent<Host>();
    host->StartRoutine(Timeline(&seen, &engine));
    struct Row {
        float advance;
        size_t resumes;
    };
    // The clock reads 0.1, 0.4, 0.5, 0.6, 1.1, 1.5, 1.6. The first wait ends at 0.5 and the
    // one-frame wait at 0.6; the last second counts from there, so it is still open at 1.5 and
    // ends at 1.6.
    const Row rows[] = {{0.1f, 0}, {0.3f, 0}, {0.1f, 1}, {0.1f, 2}, {0.5f, 2}, {0.4f, 2}, {0.1f, 3}};
    for (auto& row : rows) {
        engine.Frame(row.advance);
        EXPECT_EQ(seen.size(), row.resumes) << "at t=" << engine.GetClock().Time();
    }
    for (auto& [t, r] : seen) EXPECT_EQ(r, WaitResult::Done);
    EXPECT_NEAR(seen[0].first, 0.5f, 1e-5);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST(RoutineTest, DestroyingTheOwnerCancelsAndTheRoutineLeavesEarly) {
    std::vector<std::pair<float, WaitResult>> seen;
    Engine engine;
    Node* n = engine.CreateNode("h");
    auto* host = n->AddComponent<Host>();
    host->StartRoutine(Timeline(&seen, &engine));
    // Short of the first wait's 0.5, so the routine is still in that wait when its owner goes.
    engine.Frame(0.2f);
    engine.Destroy(n);
    // Destroy is deferred, and this frame carries it out. It adds no time, so the wait cannot end
    // by running out instead.
    engine.Frame(0.0f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, WaitResult::Cancelled);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST(RoutineTest, WaitUntilAndStopAndDeactivation) {
    bool flag = false;
    std::vector<WaitResult> results;
    Engine engine;
    Node* n = engine.CreateNode("h");
    auto* host = n->AddComponent<Host>();
    // State comes in as parameters, which a coroutine copies into its own frame. Captures would
    // stay in the lambda object and dangle if the routine outlived it.
    auto waiter = [](bool* f, std::vector<WaitResult>* out) -> Routine {
        out->push_back(co_await WaitUntil([f] { return *f; }));
        out->push_back(co_await WaitSeconds(10));  // after a cancel, returns at once
    };
    auto h = host->StartRoutine(waiter(&flag, &results));
    engine.Frame(0.1f);
    EXPECT_TRUE(results.empty());
    flag = true;
    engine.Frame(0.1f);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], WaitResult::Done);
    host->StopRoutine(h);
    // Read with no frame after StopRoutine: the cancel resumes the routine inside the call, so its
    // second wait has already reported.
    EXPECT_EQ((std::vector<WaitResult>{WaitResult::Done, WaitResult::Cancelled}), results);

    results.clear();
    flag = false;
    host->StartRoutine(waiter(&flag, &results));
    n->SetActive(false);
    // Two entries from one cancel: the pending WaitUntil reports it, then the routine goes on to
    // WaitSeconds, which reports Cancelled too without waiting.
    EXPECT_EQ((std::vector<WaitResult>{WaitResult::Cancelled, WaitResult::Cancelled}), results);
}

// A routine waiting for someone else's work learns how it ended, and never hangs on work that
// can no longer finish.
TEST(RoutineTest, WaitingForAFutureSaysHowTheWorkEnded) {
    struct Row {
        const char* what;
        std::function<void(std::optional<Promise>&, Node*)> end;
        WaitResult expected;
    };
    const Row rows[] = {
        {"the work is done", [](auto& p, Node*) { p->Done(); }, WaitResult::Done},
        {"the work is called off", [](auto& p, Node*) { p->Cancel(); }, WaitResult::Cancelled},
        {"the worker drops it unsaid", [](auto& p, Node*) { p.reset(); }, WaitResult::Cancelled},
        {"the waiter's owner goes", [](auto&, Node* n) { Engine::Current()->DestroyImmediate(n); },
         WaitResult::Cancelled},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Engine engine;
        Node* n = engine.CreateNode("h");
        // Held in an optional so that a row can destroy the promise with reset, as a worker that
        // drops it would.
        std::optional<Promise> promise(std::in_place);
        std::optional<Promise> copy(*promise);
        std::vector<WaitResult> results;
        auto waiter = [](Future f, std::vector<WaitResult>* out) -> Routine {
            WaitResult r = co_await WaitFor(f);
            out->push_back(r);
        };
        n->AddComponent<Host>()->StartRoutine(waiter(promise->GetFuture(), &results));
        engine.Frame(0.1f);
        // Has to go before row.end: in the row that resets the promise, a copy still alive would
        // keep the outcome open and the waiter waiting.
        copy.reset();  // copies share the outcome: one going settles nothing
        engine.Frame(0.1f);
        EXPECT_TRUE(results.empty()) << "nothing settled yet";
        row.end(promise, n);
        engine.Frame(0.1f);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], row.expected);
    }
    // A settled future is waited for without a frame.
    Engine engine;
    std::vector<WaitResult> results;
    auto waiter = [](std::vector<WaitResult>* out) -> Routine {
        // none was never tied to a promise, so nothing could ever settle it. Waiting for it gives
        // Cancelled at once instead of hanging.
        Future ready = Future::Ready(WaitResult::Done), none;
        WaitResult r = co_await WaitFor(ready);
        out->push_back(r);
        r = co_await WaitFor(none);
        out->push_back(r);
    };
    engine.CreateNode("h")->AddComponent<Host>()->StartRoutine(waiter(&results));
    EXPECT_EQ(results, (std::vector<WaitResult>{WaitResult::Done, WaitResult::Cancelled}));
}

TEST(RoutineTest, ThousandWaitingRoutinesAdvanceTogether) {
    int done = 0;
    Engine engine;
    auto* host = engine.CreateNode("h")->AddComponent<Host>();
    auto wait = [](int* d) -> Routine {
        co_await WaitSeconds(1.0);
        // Counts however the wait ended, so the check for 0 after nine frames (0.9 of the 1.0
        // second) is what shows that none left early.
        ++*d;
    };
    for (int i = 0; i < 1000; ++i) host->StartRoutine(wait(&done));
    for (int i = 0; i < 9; ++i) engine.Frame(0.1f);
    EXPECT_EQ(done, 0);
    engine.Frame(0.1f);
    EXPECT_EQ(done, 1000);
}

TEST(MainThreadQueueTest, PostsFromOtherThreadsRunInTheFrameAndSkipDeadOwners) {
    if (!BAR_THREADS) GTEST_SKIP() << "this build has no other threads";
    Engine engine;
    // The queue is shared by the whole process, so posts left over from another test could
    // otherwise run in this frame.
    MainThreadQueue::Get().Clear();
    Node* alive = engine.CreateNode("alive");
    Node* dead = engine.CreateNode("dead");
    int ran = 0;
    Ref<Object> aliveRef(alive), deadRef(dead);
    std::thread t([&] {
        MainThreadQueue::Get().Post(aliveRef, [&] { ++ran; });
        // Adds 100 so that a post wrongly run for the dead node shows as 101 rather than passing
        // for the live one.
        MainThreadQueue::Get().Post(deadRef, [&] { ran += 100; });
    });
    // Both posts are queued before the node is destroyed, so the dead owner has to be noticed when
    // the queue is drained, not when the post is made.
    t.join();
    engine.DestroyImmediate(dead);
    EXPECT_EQ(ran, 0) << "nothing runs off the frame";
    engine.Frame(0.01f);
    EXPECT_EQ(ran, 1);
}
