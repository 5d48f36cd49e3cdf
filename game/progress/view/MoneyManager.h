#pragma once
// The coin balance on a screen: the coin rules (CoinBalance) as a scene component, reached through
// Instance(). Each frame it takes the display steps due (60 a second, whatever the frame rate) and
// writes the shown value into currencyText; every registered change is sent to analytics
// (EarnCoins).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "game/progress/CoinBalance.h"

class AudioComponent;

class MoneyManager : public eng::Component, public CoinBalance {
public:
    // Loads the stored balance and wires the changes to analytics.
    MoneyManager();

    // The live manager of the loaded scenes, or null.
    static MoneyManager* Instance();

    // One display step, then the shown value into currencyText as a plain decimal number.
    void UpdateVisual();

    // Offers a rewarded video for coins (the add-money button): the question names the coins a
    // video pays, and a video watched to the end pays them through RegisterRewardForAds.
    void OfferRewardedAds();
    // Pays the coins of one watched video, counts a VideoAds quest step and plays rewardAudio.
    // (It hides CoinBalance's, which only pays: every video paid on a screen goes through here.)
    void RegisterRewardForAds();

    // Where the shown value is written (set in the scene; may be absent).
    eng::Ref<eng::Text> currencyText;
    // Played when a rewarded video has paid (may be absent).
    eng::Ref<AudioComponent> rewardAudio;

protected:
    // The display steps the frame's time is worth, then the label, written only when it changed.
    void Update() override;

private:
    void ShowOnLabel();
    eng::Ref<eng::Text> labelShown_;
    int valueShown_ = 0;
};
