#pragma once
// The coin rules, apart from any screen: the balance, loaded from the store when made and stored
// after each change; every change goes through RegisterChange, which reports it to the analytics
// sink and then to listeners; and the shown value, which moves towards the real one a step per
// display update (large gaps count in bigger steps, small ones tick by one). MoneyManager
// (progress/view) puts this on a scene and writes the shown value into a label.
//
// Coins add in 64 bits and saturate to the stored 32-bit range; a balance below zero stays allowed
// (spenders test the balance before spending). A change and what it paid for belong in one store
// transaction: wrap both in eng::Store::Transaction.
#include <functional>

#include "engine/core/Signal.h"

class CoinBalance {
public:
    static constexpr const char* PREFS_CODE = "Scores";
    static constexpr int DEFAULT_CURRENCY = 0;
    static constexpr int VISUAL_LATENCY = 7;
    static constexpr int VISUAL_STEPS_PER_SECOND = 60;
    static constexpr int MAX_VISUAL_STEPS = 30;

    // Loads the stored balance from the current store; the shown value starts equal to it.
    CoinBalance();
    CoinBalance(const CoinBalance&) = delete;
    CoinBalance& operator=(const CoinBalance&) = delete;

    // The real balance.
    int Currency() const { return m_currency; }
    // Sets the balance and stores it (no notification; changes go through RegisterChange).
    void SetCurrency(int value);

    // The one way to earn (positive) or spend (negative): adds, saturating, stores, tells
    // analyticsSink and raises OnRegisteredChange, both with the change that was applied.
    void RegisterChange(int amount);
    // Pays the coins of one watched rewarded video (balance table's coinsForRewardedVideo).
    void RegisterRewardForAds();

    // Stores the balance at PREFS_CODE.
    void Save() const;
    // Reads the balance and the shown value from the store, then one display step.
    void Load();
    // One display step: raises OnVisualIncome, then moves visualCurrency towards Currency.
    void UpdateVisual();
    // The display steps due after `seconds` more of shown time, VISUAL_STEPS_PER_SECOND of them a
    // second whatever the frame rate (one a frame at 60 frames a second); at most
    // MAX_VISUAL_STEPS at once, so a long stall does not jump the count.
    void AdvanceVisual(float seconds);

    // a + b in 64 bits, saturated to the 32-bit range.
    static int AddSaturated(int a, int b);
    // The shown value after one display step from `visual` towards `real`: the step is 1 + 7 + 49 + ...
    // with one term per power of seven the gap reaches, so it never passes the real value.
    static int VisualStep(int real, int visual);

    // The value shown now.
    int visualCurrency = DEFAULT_CURRENCY;
    // Raised after each registered change with the signed amount applied.
    eng::Signal<int> OnRegisteredChange;
    // Raised on every display step with true while the shown value is below the real one.
    std::function<void(bool)> OnVisualIncome;
    // Told each applied change before the listeners hear of it (the EarnCoins event); may be unset.
    std::function<void(int applied)> analyticsSink;

private:
    int m_currency = DEFAULT_CURRENCY;
    // Steps owed by the time shown so far, less those taken: within half a step of zero.
    double visualStepsOwed_ = 0;
};
