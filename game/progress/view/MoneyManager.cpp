#include "game/progress/view/MoneyManager.h"

#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/store/Store.h"
#include "game/analytics/AnalyticsManager.h"

namespace {
eng::InstanceLookup<MoneyManager> g_instance;
}

MoneyManager::MoneyManager() {
    analyticsSink = [](int applied) {
        // The total of EarnCoins is the balance, which the store holds as soon as it was saved.
        if (AnalyticsManager* analytics = AnalyticsManager::Instance(); analytics && !analytics->coinBalance)
            analytics->coinBalance = [] {
                return int64_t(eng::Store::Current().GetInt(PREFS_CODE, DEFAULT_CURRENCY));
            };
        AnalyticsManager::Send(AnalyticsManager::Event::EarnCoins, int64_t(applied));
    };
}

MoneyManager* MoneyManager::Instance() {
    return g_instance.Get();
}

void MoneyManager::UpdateVisual() {
    CoinBalance::UpdateVisual();
    if (eng::Text* label = currencyText.Get()) label->SetText(std::to_string(visualCurrency));
}
