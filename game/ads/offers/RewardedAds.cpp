/*
 * Carries an offer from its question to its reward. ShowPopup picks the popup for the case and
 * wires its yes to ShowRewardedVideo, which gives the ad controller a handler leading back to
 * HandleResult. A request that cannot be played goes to HandleResult as Failed, so it ends the
 * same way as a broken video. The callbacks hold eng::Ref handles and check them, because the
 * answers come later.
 */
#include "game/ads/offers/RewardedAds.h"

#include <utility>

#include "engine/core/Log.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/localization/LoomLocalizationManager.h"
#include "game/screens/CustomToast.h"

using VideoResult = AdsController::VideoResult;

RewardedAds* RewardedAds::Instance() {
    static eng::InstanceLookup<RewardedAds> lookup;
    return lookup.Get();
}

const char* RewardedAds::CaseName(AdsCase adsCase) {
    switch (adsCase) {
        case AdsCase::UnlockVideo:
            return "UnlockVideo";
        case AdsCase::NotEnoughCoins:
            return "NotEnoughCoins";
        case AdsCase::MoreCoins:
            return "MoreCoins";
    }
    return "Unknown";
}

void RewardedAds::ShowPopup(AdsCase adsCase, Callback onSuccess, const std::vector<std::string>& values) {
    PopupYesNo* popup = nullptr;
    // The first entry with the case's id decides, even when its popup reference is empty: the
    // search stops there and the error below is logged.
    for (const AdsCaseSetup& s : caseSettings)
        if (s.id == adsCase) {
            popup = s.popup.Get();
            break;
        }
    if (!popup) {
        eng::Log::Error("ADS: Settings for case \"{}\" NOT FOUND!", CaseName(adsCase));
        return;
    }
    // Sent before Show is tried, so the click counts even when the popup declines to open.
    if (adsCase == AdsCase::MoreCoins) AnalyticsManager::Send(AnalyticsManager::Event::ClickMoreCoins);
    if (!popup->Show(values)) return;
    eng::Ref<PopupYesNo> popupRef(popup);
    eng::Ref<RewardedAds> self(this);
    const std::string name = CaseName(adsCase);
    popup->DefineOptions(
        [self, popupRef, name, onSuccess = std::move(onSuccess)] {
            // On yes the popup stays open until the video's result arrives: hiding it is passed
            // along as onAnyResult, while no hides it at once.
            if (RewardedAds* ads = self.Get())
                ads->ShowRewardedVideo(
                    [popupRef] {
                        if (PopupYesNo* p = popupRef.Get()) p->Hide();
                    },
                    onSuccess);
            AnalyticsManager::Send(AnalyticsManager::Event::ClickAdsAgree, name);
        },
        [popupRef, name] {
            if (PopupYesNo* p = popupRef.Get()) p->Hide();
            AnalyticsManager::Send(AnalyticsManager::Event::ClickAdsDisagree, name);
        });
}

void RewardedAds::ShowRewardedVideo(const Callback& onAnyResult, const Callback& onSuccess) {
    if (videoIsRequested) {
        eng::Log::Info("ADS: a rewarded video is already requested; this request is ignored");
        return;
    }
    videoIsRequested = true;
    AdsController* ads = AdsController::Instance();
    if (!ads || !ads->RewardAdsOperator) {
        // Nobody to play a video: a failure the player hears about, never a wait for ever.
        eng::Log::Warning("ADS: no ad controller to play a rewarded video");
        HandleResult(VideoResult::Failed, onAnyResult, onSuccess);
        return;
    }
    eng::Ref<RewardedAds> self(this);
    auto handler = [self, onAnyResult, onSuccess](VideoResult r) {
        if (RewardedAds* me = self.Get()) me->HandleResult(r, onAnyResult, onSuccess);
    };
    if (!ads->RewardAdsOperator(handler)) HandleResult(VideoResult::Failed, onAnyResult, onSuccess);
}

void RewardedAds::HandleResult(VideoResult r, const Callback& onAnyResult, const Callback& onSuccess) {
    // Cleared before the callbacks, so a success action that asks for another video is not turned
    // away as a second request.
    videoIsRequested = false;
    // Runs ahead of the switch so the popup is told to hide before a toast shows or the reward is
    // given.
    if (onAnyResult) onAnyResult();
    switch (r) {
        case VideoResult::Failed:
            Toast(msgError);
            break;
        case VideoResult::Skipped:
            Toast(msgSkipped);
            break;
        case VideoResult::Finished:
            if (onSuccess) onSuccess();
            break;
    }
}

void RewardedAds::Toast(const std::string& key) {
    if (key.empty()) return;
    if (auto* texts = LoomTools::LoomLocalizationManager::Instance())
        ToastMessage::ShowCustom(texts->GetLocalText(key));
}
