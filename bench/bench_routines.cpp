// Cost of advancing the core's routine scheduler by one frame with many routines alive.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Core.h"

namespace {
using namespace eng;

constexpr float kFrame = 1.0f / 60;

struct Host : Component {};

Routine WaitLong() {
    co_await WaitSeconds(1e9);
}

Routine EveryFrame(long long* resumes) {
    for (;;) {
        WaitResult r = co_await WaitFrame();
        if (r == WaitResult::Cancelled) co_return;
        ++*resumes;
    }
}

struct World {
    Engine engine;
    std::vector<Host*> hosts;
    explicit World(int n) {
        for (int i = 0; i < n; ++i) hosts.push_back(engine.CreateNode("h")->AddComponent<Host>());
        engine.Frame(kFrame);  // Start runs
    }
};

// Routines waiting seconds: the scheduler's tick only checks them.
void BM_WaitingRoutinesTick(benchmark::State& state) {
    const int n = int(state.range(0));
    World w(n);
    for (Host* h : w.hosts) h->StartRoutine(WaitLong());
    for (auto _ : state) {
        w.engine.GetClock().BeginFrame(kFrame);
        w.engine.Routines().Tick();
    }
    if (w.engine.Routines().Count() != size_t(n)) state.SkipWithError("routines ended early");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WaitingRoutinesTick)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Routines resumed every frame (a WaitFrame loop).
void BM_FrameRoutinesTick(benchmark::State& state) {
    const int n = int(state.range(0));
    World w(n);
    long long resumes = 0;
    for (Host* h : w.hosts) h->StartRoutine(EveryFrame(&resumes));
    for (auto _ : state) {
        w.engine.GetClock().BeginFrame(kFrame);
        w.engine.Routines().Tick();
    }
    benchmark::DoNotOptimize(resumes);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameRoutinesTick)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole engine frame: the routines' owners are 1,000 live components, whose empty hooks the
// frame dispatches too.
void BM_EngineFrameWithWaitingRoutines(benchmark::State& state) {
    const int n = int(state.range(0));
    World w(n);
    for (Host* h : w.hosts) h->StartRoutine(WaitLong());
    for (auto _ : state) w.engine.Frame(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EngineFrameWithWaitingRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
