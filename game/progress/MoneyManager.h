#pragma once
// The coin balance: its single owner. Loads it when made, applies every change, stores it after each
// change, reports each change to listeners and to analytics, and moves a shown value towards the real
// one a step per frame (large gaps count in bigger steps, small ones tick by one).
//
// Coins add in 64 bits and saturate to the stored 32-bit range; a balance below zero stays allowed
// (spenders test the balance before spending). A change and what it paid for belong in one store
// transaction: wrap both in eng::Store::Transaction.
#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/ui/Text.h"

class MoneyManager : public eng::Component {
  public:
    static constexpr const char* PREFS_CODE = "Scores";
    static constexpr int DEFAULT_CURRENCY = 0;
    static constexpr int VISUAL_LATENCY = 7;

    // Loads the stored balance; the shown value starts equal to it.
    MoneyManager();

    // The live manager of the loaded scenes, or null.
    static MoneyManager* Instance();

    // The real balance.
    int Currency() const { return m_currency; }
    // Sets the balance and stores it (no notification; changes go through RegisterChange).
    void SetCurrency(int value);

    // The one way to earn (positive) or spend (negative): adds, saturating, stores, sends analytics
    // EarnCoins and raises OnRegisteredChange, both with the change that was applied.
    void RegisterChange(int amount);
    // Pays the coins of one watched rewarded video (balance table's coinsForRewardedVideo).
    void RegisterRewardForAds();

    // Stores the balance at PREFS_CODE.
    void Save() const;
    // Reads the balance and the shown value from the store, then one display step.
    void Load();
    // One display step: moves visualCurrency towards Currency and raises OnVisualIncome.
    void UpdateVisual();

    // a + b in 64 bits, saturated to the 32-bit range.
    static int AddSaturated(int a, int b);
    // The shown value after one display step from `visual` towards `real`: the step is 1 + 7 + 49 + ...
    // with one term per power of seven the gap reaches, so it never passes the real value.
    static int VisualStep(int real, int visual);

    // The value shown now, written into currencyText as a plain decimal number.
    int visualCurrency = DEFAULT_CURRENCY;
    // Where the shown value is written (set in the scene; may be absent).
    eng::Ref<eng::Text> currencyText;
    // Raised after each registered change with the signed amount applied.
    eng::Signal<int> OnRegisteredChange;
    // Raised on every display step with true while the shown value is below the real one.
    std::function<void(bool)> OnVisualIncome;

  protected:
    void Update() override { UpdateVisual(); }

  private:
    int m_currency = DEFAULT_CURRENCY;
};
