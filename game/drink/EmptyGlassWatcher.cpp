/*
 * Polls the liquid every frame and, once the glass is empty and at rest, runs one delayed request
 * for the minigame.
 */
#include "game/drink/EmptyGlassWatcher.h"

#include "engine/core/Engine.h"
#include "game/content/BalanceData.h"
#include "game/drink/LiquidManager.h"

void EmptyGlassWatcher::Update() {
    LiquidManager* lm = def_.liquid.Get();
    if (!lm || waiting_) return;
    if (lm->IsWaterVisible() || lm->IsFilling() || lm->IsPending() || lm->IsShaking()) return;
    waiting_ = true;
    StartRoutine(Finish());
}

eng::Routine EmptyGlassWatcher::Finish() {
    BalanceData* balance = BalanceData::Instance();
    eng::WaitResult r = co_await eng::WaitSeconds(balance ? balance->finishDrinkingDelay : def_.defaultDelay);
    // Cleared before the cancel check, so a cancelled wait does not block Update for good.
    waiting_ = false;
    if (r == eng::WaitResult::Cancelled) co_return;
    if (LiquidManager* lm = def_.liquid.Get()) lm->AskForMinigame();
}
