#include "game/screens/ScreenManager.h"

#include <functional>

#include "game/ads/AdsController.h"
#include "game/audio/AudioManager.h"
#include "game/screens/InterScreen.h"

namespace {

// What the managers of one run share: the table of background loads and whether a switch is
// running. Held by the engine, so it outlives every scene and each test's engine starts clean.
struct ScreenLoads : eng::System {
    std::map<int, std::shared_ptr<eng::AsyncOperation>> loads;
    int switchingTo = -1;  // the build index a running switch goes to, -1 when none runs
    eng::ScopedConnection sceneLoaded;
};

ScreenLoads& Loads() {
    eng::Engine* engine = eng::Engine::Current();
    if (!engine) {
        static ScreenLoads orphan;
        return orphan;
    }
    ScreenLoads& s = engine->GetSystem<ScreenLoads>();
    if (!s.sceneLoaded.Connected()) {
        s.sceneLoaded = engine->Scenes().sceneLoaded.Connect([&s](eng::Scene& scene, eng::LoadSceneMode) {
            if (scene.BuildIndex() == s.switchingTo) s.switchingTo = -1;
        });
    }
    return s;
}

// The manager died before its switch could activate the scene (its own scene went first): the
// next switch must not be refused for it.
void AbandonSwitch(int buildIndex) {
    ScreenLoads& s = Loads();
    if (s.switchingTo == buildIndex) s.switchingTo = -1;
}

}  // namespace

ScreenManager* ScreenManager::Instance() {
    static eng::InstanceLookup<ScreenManager> lookup;
    return lookup.Get();
}

std::map<int, std::shared_ptr<eng::AsyncOperation>>& ScreenManager::HashLoading() { return Loads().loads; }

bool ScreenManager::IsSwitching() { return Loads().switchingTo >= 0; }

eng::Scene* ScreenManager::ThisScene() { return node().GetScene(); }

int ScreenManager::ThisBuildIndex() {
    eng::Scene* scene = ThisScene();
    return scene ? scene->BuildIndex() : -1;
}

void ScreenManager::PrepareScreen(int buildIndex, eng::LoadSceneMode mode) {
    auto& loads = HashLoading();
    if (loads.contains(buildIndex)) return;
    eng::Engine* engine = eng::Engine::Current();
    if (!engine) return;
    std::shared_ptr<eng::AsyncOperation> op = engine->Scenes().LoadSceneAsync(buildIndex, mode);
    if (!op) return;  // an unknown scene; the scene manager has logged it
    op->SetAllowSceneActivation(false);
    loads[buildIndex] = op;
    OnPrepareScreen(buildIndex);
}

void ScreenManager::PrepareScreenNext() { PrepareScreen(ThisBuildIndex() + 1, eng::LoadSceneMode::Single); }

void ScreenManager::MoveToScreen(int buildIndex, bool needInterstitialAds) {
    const int own = ThisBuildIndex();
    auto& loads = HashLoading();
    loads.erase(own);
    if (buildIndex == own) {
        eng::Log::Error("Moving to the same screen");
        return;
    }
    ScreenLoads& state = Loads();
    if (state.switchingTo >= 0) {
        // A double tap: the fader would drop the second fade, and its switch could race the first.
        eng::Log::Warning("SCREENS: switch to scene {} ignored, the switch to scene {} is running", buildIndex,
                          state.switchingTo);
        return;
    }
    PrepareScreen(buildIndex, eng::LoadSceneMode::Single);
    if (!loads.contains(buildIndex)) {
        eng::Log::Error("SCREENS: scene {} cannot be loaded; staying on scene {}", buildIndex, own);
        return;
    }
    state.switchingTo = buildIndex;

    InterScreen* fader = InterScreen::Instance();
    fadeComplete = fader == nullptr;
    StartRoutine(WaitForLoading(buildIndex));
    if (!fader) return;
    eng::Ref<ScreenManager> self(this);
    fader->Fade([self, needInterstitialAds] {
        ScreenManager* m = self.Get();
        if (!m) return;
        if (eng::Engine* engine = eng::Engine::Current())
            if (auto* audio = engine->FindObjectOfType<AudioManager>()) audio->StopSounds();
        m->OnFadeScreen();
        m->fadeComplete = true;
        if (needInterstitialAds)
            if (AdsController* ads = AdsController::Instance()) ads->ShowEvent(AdsController::AdsEvent::SceneAndPopup);
    });
}

void ScreenManager::MoveToScreenNext(bool needInterstitialAds) {
    eng::Engine* engine = eng::Engine::Current();
    eng::Scene* active = engine ? engine->Scenes().ActiveScene() : nullptr;
    if (!active) return;
    const int a = active->BuildIndex();
    MoveToScreen(ThisBuildIndex() == a + 1 ? a + 2 : a + 1, needInterstitialAds);
}

void ScreenManager::MoveToScreenPrevious(bool needInterstitialAds) {
    eng::Engine* engine = eng::Engine::Current();
    eng::Scene* active = engine ? engine->Scenes().ActiveScene() : nullptr;
    if (!active) return;
    const int a = active->BuildIndex();
    MoveToScreen(ThisBuildIndex() == a - 1 ? a - 2 : a - 1, needInterstitialAds);
}

eng::Routine ScreenManager::WaitForLoading(int buildIndex) {
    auto& loads = HashLoading();
    auto it = loads.find(buildIndex);
    if (it == loads.end()) co_return;
    // The conditions are named before they are awaited (see Routine.h).
    std::shared_ptr<eng::AsyncOperation> op = it->second;
    std::function<bool()> loaded = [op] { return op->Progress() >= LOADING_COMPLETE; };
    std::function<bool()> black = [this] { return fadeComplete; };
    std::function<bool()> activated = [op] { return op->IsDone(); };
    eng::WaitResult r = co_await eng::WaitUntil(loaded);
    if (r == eng::WaitResult::Cancelled) {
        AbandonSwitch(buildIndex);
        co_return;
    }
    r = co_await eng::WaitUntil(black);
    if (r == eng::WaitResult::Cancelled) {
        AbandonSwitch(buildIndex);
        co_return;
    }
    HashLoading().erase(buildIndex);
    op->SetAllowSceneActivation(true);
    // In single mode this manager goes with its scene at activation, and the routine with it.
    r = co_await eng::WaitUntil(activated);
    (void)r;
}
