#include "game/screens/ScreenManager.h"

#include <functional>

#include "game/ads/AdsController.h"
#include "game/audio/AudioManager.h"
#include "game/screens/InterScreen.h"

namespace {

// What the managers of one run share: the table of background loads and the running switch.
// Held by the engine, so it outlives every scene and each test's engine starts clean.
struct ScreenLoads : eng::System {
    std::map<int, std::shared_ptr<eng::AsyncOperation>> loads;
    eng::RoutineHandle switching;  // the switch routine; a switch runs while it does
    int switchingTo = -1;          // where it goes, for the log
};

ScreenLoads& Loads() {
    eng::Engine* engine = eng::Engine::Current();
    if (!engine) {
        static ScreenLoads orphan;
        return orphan;
    }
    return engine->GetSystem<ScreenLoads>();
}

}  // namespace

ScreenManager* ScreenManager::Instance() {
    static eng::InstanceLookup<ScreenManager> lookup;
    return lookup.Get();
}

std::map<int, std::shared_ptr<eng::AsyncOperation>>& ScreenManager::HashLoading() {
    return Loads().loads;
}

bool ScreenManager::IsSwitching() {
    eng::Engine* engine = eng::Engine::Current();
    return engine && engine->Routines().IsRunning(Loads().switching);
}

eng::Scene* ScreenManager::ThisScene() {
    return node().GetScene();
}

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

void ScreenManager::PrepareScreenNext() {
    PrepareScreen(ThisBuildIndex() + 1, eng::LoadSceneMode::Single);
}

void ScreenManager::MoveToScreen(int buildIndex, bool needInterstitialAds) {
    const int own = ThisBuildIndex();
    auto& loads = HashLoading();
    loads.erase(own);
    if (buildIndex == own) {
        eng::Log::Error("Moving to the same screen");
        return;
    }
    ScreenLoads& state = Loads();
    if (IsSwitching()) {
        // A double tap: one switch at a time, or the second would race the first to the fader.
        eng::Log::Warning("SCREENS: switch to scene {} ignored, the switch to scene {} is running",
                          buildIndex, state.switchingTo);
        return;
    }
    PrepareScreen(buildIndex, eng::LoadSceneMode::Single);
    if (!loads.contains(buildIndex)) {
        eng::Log::Error("SCREENS: scene {} cannot be loaded; staying on scene {}", buildIndex, own);
        return;
    }
    state.switchingTo = buildIndex;
    state.switching = StartRoutine(WaitForLoading(buildIndex, needInterstitialAds));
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

eng::Routine ScreenManager::WaitForLoading(int buildIndex, bool needInterstitialAds) {
    auto& loads = HashLoading();
    auto it = loads.find(buildIndex);
    if (it == loads.end()) co_return;
    std::shared_ptr<eng::AsyncOperation> op = it->second;
    eng::Ref<InterScreen> fader(InterScreen::Instance());
    fadeComplete = !fader;
    // The conditions are named before they are awaited (see Routine.h).
    std::function<bool()> loaded = [op] { return op->Progress() >= LOADING_COMPLETE; };
    std::function<bool()> activated = [op] { return op->IsDone(); };
    eng::WaitResult r = eng::WaitResult::Done;

    // The fade runs while the scene loads on; the black-screen duties come as soon as it is black.
    if (InterScreen* f = fader.Get()) {
        eng::Future black = f->Fade();
        r = co_await eng::WaitFor(black);
        if (r == eng::WaitResult::Done) {
            if (eng::Engine* engine = eng::Engine::Current())
                if (auto* audio = engine->FindObjectOfType<AudioManager>()) audio->StopSounds();
            OnFadeScreen();
            fadeComplete = true;
            if (needInterstitialAds)
                if (AdsController* ads = AdsController::Instance())
                    ads->ShowEvent(AdsController::AdsEvent::SceneAndPopup);
        }
    }
    if (r == eng::WaitResult::Done) r = co_await eng::WaitUntil(loaded);
    if (r == eng::WaitResult::Cancelled) {
        // Given up before the scene could activate (this manager went first): the preload stays
        // for a later switch, and the cover must not stay down over a screen nobody leaves.
        eng::Log::Warning("SCREENS: the switch to scene {} was given up", buildIndex);
        if (InterScreen* f = fader.Get()) f->FadeIn();
        co_return;
    }
    HashLoading().erase(buildIndex);
    op->SetAllowSceneActivation(true);
    // In single mode this manager goes with its scene at activation, and the switch with it.
    r = co_await eng::WaitUntil(activated);
    (void)r;
}
