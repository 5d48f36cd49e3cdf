// Cost of the tween system's per-frame advance with many tweens running.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

namespace {
using namespace eng;

constexpr float kFrame = 1.0f / 60;

// N nodes, each with an endless yoyo move (so none ends while measuring).
struct Scene {
    Engine engine;
    std::vector<Node*> nodes;
    explicit Scene(int n) {
        for (int i = 0; i < n; ++i) nodes.push_back(engine.CreateNode("n"));
    }
};

void BM_TweensAdvanceOneFrame(benchmark::State& state) {
    const int n = int(state.range(0));
    Scene s(n);
    for (Node* node : s.nodes)
        Tween::LocalMove(node, {5, 3}, 1.3f).SetEase(Ease::OutQuad).SetLoops(-1, LoopType::Yoyo);
    TweenRunner& runner = s.engine.GetSystem<TweenRunner>();
    runner.Advance(kFrame, kFrame);  // tweens made this frame start with the next advance
    for (auto _ : state) runner.Advance(kFrame, kFrame);
    benchmark::DoNotOptimize(s.nodes.back()->LocalPosition());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweensAdvanceOneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same count spread over sequences of ten steps each (a move and a callback per step).
void BM_SequencesAdvanceOneFrame(benchmark::State& state) {
    const int n = int(state.range(0));
    Scene s(n);
    int calls = 0;
    for (int i = 0; i < n; i += 10) {
        Sequence seq = Sequence::Create(s.nodes[size_t(i)]);
        for (int k = 0; k < 10; ++k) {
            seq.Append(Tween::LocalMoveX(s.nodes[size_t(i + k)], 4, 0.2f));
            seq.AppendCallback([&calls] { ++calls; });
        }
        seq.SetLoops(-1);
    }
    TweenRunner& runner = s.engine.GetSystem<TweenRunner>();
    runner.Advance(kFrame, kFrame);
    for (auto _ : state) runner.Advance(kFrame, kFrame);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SequencesAdvanceOneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A whole engine frame with the tweens running (clock, empty phases, tween system).
void BM_EngineFrameWithTweens(benchmark::State& state) {
    const int n = int(state.range(0));
    Scene s(n);
    for (Node* node : s.nodes) Tween::LocalMove(node, {5, 3}, 1.3f).SetLoops(-1, LoopType::Yoyo);
    s.engine.Frame(kFrame);
    for (auto _ : state) s.engine.Frame(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EngineFrameWithTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Making a tween and having it die: what a burst of UI animations costs.
void BM_MakeAndKillTween(benchmark::State& state) {
    Scene s(1);
    TweenRunner& runner = s.engine.GetSystem<TweenRunner>();
    for (auto _ : state) {
        Tween t = Tween::LocalMove(s.nodes[0], {1, 1}, 0.3f).OnComplete([] {});
        t.Kill();
        runner.Advance(0, 0);  // frees it
    }
}
BENCHMARK(BM_MakeAndKillTween)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
