#include "engine/core/Jobs.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/MainThreadQueue.h"

using namespace eng;

// The pool of no threads, as the build without workers has it: nothing runs until the frame
// pumps, a pump with its budget spent still makes progress, and results come back through the
// main-thread queue as they do from a worker.
TEST(JobsWithoutThreads, RunOnlyWhenPumpedAndHandResultsToTheMainThreadQueue) {
    MainThreadQueue::Get().Clear();
    Jobs jobs(0);
    std::vector<int> ran, done;
    for (int i = 0; i < 3; ++i) {
        jobs.Run([&ran, i] { ran.push_back(i); }, [&done, i] { done.push_back(i); });
    }
    EXPECT_TRUE(ran.empty());

    EXPECT_EQ(jobs.Pump(0.0), 1);
    EXPECT_EQ(ran, (std::vector<int>{0}));
    EXPECT_TRUE(done.empty());
    MainThreadQueue::Get().Drain();
    EXPECT_EQ(done, (std::vector<int>{0}));

    // A job queued by a running job (a load that starts the next) is run by the same wait.
    jobs.Run([&] { jobs.Run([&ran] { ran.push_back(9); }); });
    jobs.WaitIdle();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 9}));
    EXPECT_EQ(jobs.Pump(1.0), 0);
    MainThreadQueue::Get().Drain();
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
}

TEST(JobsWithThreads, PumpLeavesTheWorkToTheWorkers) {
    if (!BAR_THREADS) GTEST_SKIP() << "this build has no worker threads";
    Jobs jobs(1);
    int ran = 0;
    jobs.Run([&ran] { ++ran; });
    EXPECT_EQ(jobs.Pump(1.0), 0);
    jobs.WaitIdle();
    EXPECT_EQ(ran, 1);
}
