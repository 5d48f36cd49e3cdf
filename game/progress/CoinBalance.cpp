#include "game/progress/CoinBalance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/content/BalanceData.h"

CoinBalance::CoinBalance() {
    Load();
}

void CoinBalance::SetCurrency(int value) {
    m_currency = value;
    Save();
}

int CoinBalance::AddSaturated(int a, int b) {
    int64_t sum = int64_t(a) + int64_t(b);
    return int(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int CoinBalance::VisualStep(int real, int visual) {
    // The gap in 64 bits: a balance near one end of the range and a shown value near the other
    // would overflow a 32-bit difference.
    int64_t d = int64_t(real) - int64_t(visual);
    int64_t sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
    int64_t v = visual;
    int64_t u = 1;
    do {
        v += u * sign;
        d /= VISUAL_LATENCY;
        u *= VISUAL_LATENCY;
    } while (d > VISUAL_LATENCY - 1 || d < -(VISUAL_LATENCY - 1));
    return int(v);
}

void CoinBalance::RegisterChange(int amount) {
    int before = m_currency;
    m_currency = AddSaturated(m_currency, amount);
    int applied = int(int64_t(m_currency) - int64_t(before));  // |applied| <= |amount|: fits
    if (applied != amount)
        eng::Log::Warning("MONEY: change {} on {} saturated to {}", amount, before, applied);
    Save();
    if (analyticsSink) analyticsSink(applied);
    OnRegisteredChange.Emit(applied);
}

void CoinBalance::RegisterRewardForAds() {
    const BalanceData* balance = BalanceData::Instance();
    if (!balance) {
        eng::Log::Error("MONEY: no balance table, the rewarded video pays nothing");
        return;
    }
    RegisterChange(balance->coinsForRewardedVideo);
}

void CoinBalance::Save() const {
    eng::Store::Current().SetInt(PREFS_CODE, m_currency);
}

void CoinBalance::Load() {
    m_currency = eng::Store::Current().GetInt(PREFS_CODE, DEFAULT_CURRENCY);
    // The balance has no lower bound (a spend the caller did not test can take it below zero), so
    // a negative one is kept; it is said when read, since it may as well come from a damaged save.
    if (m_currency < 0)
        eng::Log::Warning("MONEY: the stored balance \"{}\" is {}, below zero", PREFS_CODE, m_currency);
    visualCurrency = m_currency;
    UpdateVisual();
}

void CoinBalance::UpdateVisual() {
    if (OnVisualIncome) OnVisualIncome(visualCurrency < m_currency);
    visualCurrency = VisualStep(m_currency, visualCurrency);
}

void CoinBalance::AdvanceVisual(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return;
    // Rounded, not floored: a frame a little shorter than a step's time still takes its step, and
    // the steps taken never drift from the time shown by more than half a step.
    visualStepsOwed_ += double(seconds) * VISUAL_STEPS_PER_SECOND;
    const double due = std::floor(visualStepsOwed_ + 0.5);
    visualStepsOwed_ -= due;
    const int steps = int(std::min<double>(due, MAX_VISUAL_STEPS));
    for (int i = 0; i < steps; ++i) UpdateVisual();
}
