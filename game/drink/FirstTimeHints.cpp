/*
 * Loads the two done flags at start, then in LateUpdate reads the liquid and the pouring detector,
 * runs the full-glass clock and switches both hints from it. The first addition and the first pour
 * each set a flag and store it at once; the flag then takes its hint down.
 */
#include "game/drink/FirstTimeHints.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Groups.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/WaterPouringDetector.h"
#include "game/foundation/StoredPrefsUtility.h"

namespace {
const StrictKey<bool> kAddDone(FirstTimeHints::ADD_DONE_KEY);
const StrictKey<bool> kDrinkDone(FirstTimeHints::DRINK_DONE_KEY);
}  // namespace

void FirstTimeHints::Start() {
    addDone_ = StoredPrefsUtility::Get(kAddDone, false);
    drinkDone_ = StoredPrefsUtility::Get(kDrinkDone, false);
    for (eng::Node* hint : {def_.addHint.Get(), def_.drinkHint.Get()})
        if (hint) hint->SetActive(false);
}

void FirstTimeHints::AdditionMade() {
    if (addDone_) return;
    addDone_ = true;
    StoredPrefsUtility::Set(kAddDone, true);
    eng::Log::Info("HINTS: the first addition was made");
}

// Acts only when the state changes, so the fade starts once per showing instead of anew each
// frame.
void FirstTimeHints::Show(eng::Node* hint, bool& shown, bool on) {
    if (shown == on) return;
    shown = on;
    if (!hint) return;
    hint->SetActive(on);
    eng::Ref<eng::CanvasGroup> group = hint->GetComponent<eng::CanvasGroup>();
    if (!on || !group) return;
    group->alpha = 0;
    eng::Tween::FromTo(this, 0.0f, 1.0f, def_.fadeTime, [group](float a) {
        if (eng::CanvasGroup* g = group.Get()) g->alpha = a;
    });
}

void FirstTimeHints::LateUpdate() {
    LiquidManager* lm = def_.liquid.Get();
    if (!lm) return;
    WaterPouringDetector* detector = def_.detector.Get();
    bool pouring = detector && detector->IsPouring() && !lm->IsFilling();
    if (pouring && !drinkDone_) {
        drinkDone_ = true;
        StoredPrefsUtility::Set(kDrinkDone, true);
        eng::Log::Info("HINTS: the first drink was poured");
    }
    bool full = !lm->IsFilling() && lm->IsWaterVisible() && !lm->IsShaking() && !lm->IsPending() && !pouring;
    bool covered = def_.windowOpen && def_.windowOpen();
    // With a delay of 3 s, a window opened after 2 s leaves 1 s to wait once it closes; a glass no
    // longer full starts again from 0.
    if (!full)
        fullFor_ = 0;
    else if (!covered)
        fullFor_ += eng::Engine::Current()->GetClock().DeltaTime();
    bool ready = !covered && fullFor_ >= def_.delay;
    Show(def_.addHint.Get(), addShown_, ready && !addDone_);
    // An addition does not reset the clock, so this hint can replace the add hint in the same
    // pass.
    Show(def_.drinkHint.Get(), drinkShown_, ready && addDone_ && !drinkDone_);
}
