/*
 * Joins the coin rules to the scene's label, analytics, rewarded videos and quests. Changes reach
 * analytics through the sink set in the constructor, while the label follows visualCurrency, which
 * the frame update advances towards display. A rewarded video ends in RegisterRewardForAds, which
 * pays first, then reports the quest step and plays the sound.
 */
#include "game/progress/view/MoneyManager.h"

#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/ads/offers/RewardedAds.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioComponent.h"
#include "game/content/BalanceData.h"
#include "game/progress/view/QuestManager.h"

MoneyManager::MoneyManager() {
    analyticsSink = [](int applied) {
        // The total of EarnCoins is the balance, which the store holds as soon as it was saved.
        if (AnalyticsManager* analytics = AnalyticsManager::Instance(); analytics && !analytics->coinBalance)
            analytics->coinBalance = [] {
                // Read from the store at each call, so the total does not depend on a manager
                // being alive.
                return int64_t(eng::Store::Current().GetInt(PREFS_CODE, DEFAULT_CURRENCY));
            };
        AnalyticsManager::Send(AnalyticsManager::Event::EarnCoins, int64_t(applied));
    };
}

MoneyManager* MoneyManager::Instance() {
    static eng::InstanceLookup<MoneyManager> lookup;
    return lookup.Get();
}

void MoneyManager::UpdateVisual() {
    CoinBalance::UpdateVisual();
    ShowOnLabel();
}

void MoneyManager::Update() {
    if (eng::Engine* engine = eng::Engine::Current()) AdvanceVisual(engine->GetClock().UnscaledDeltaTime());
    ShowOnLabel();
}

void MoneyManager::ShowOnLabel() {
    eng::Text* label = currencyText.Get();
    // The label is compared as well as the value, so a newly assigned label is filled even when
    // the amount stands still, including a first value of 0.
    if (!label || (label == labelShown_.Get() && visualCurrency == valueShown_)) return;
    labelShown_ = label;
    valueShown_ = visualCurrency;
    label->SetText(std::to_string(visualCurrency));
}

void MoneyManager::OfferRewardedAds() {
    RewardedAds* ads = RewardedAds::Instance();
    const BalanceData* balance = BalanceData::Instance();
    if (!ads || !balance) {
        eng::Log::Warning("MONEY: no rewarded-video offers or balance table on this screen");
        return;
    }
    // The video may finish after this component is gone, so the callback asks the reference again
    // before paying.
    eng::Ref<MoneyManager> self(this);
    ads->ShowPopup(AdsCase::MoreCoins,
                   [self] {
                       if (MoneyManager* m = self.Get()) m->RegisterRewardForAds();
                   },
                   {std::to_string(balance->coinsForRewardedVideo)});
}

void MoneyManager::RegisterRewardForAds() {
    // The qualified name reaches the base version; an unqualified call would recurse into this
    // method.
    CoinBalance::RegisterRewardForAds();
    QuestManager::Count(QuestType::VideoAds);
    if (AudioComponent* a = rewardAudio.Get()) a->Execute();
}
