#pragma once
// The rewarded-video offers: the question of a situation (a cocktail to unlock by video, coins
// short for a purchase, more coins asked for), and on yes a rewarded video through the ad
// controller. Only a video watched to the end runs the caller's success action, at most once;
// a skipped or failed one ends with a toast. While a video is requested further requests are
// ignored, until its result, or the ad controller's own timeout, ends it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/ads/AdsController.h"
#include "game/screens/PopupView.h"

enum class AdsCase { UnlockVideo = 0, NotEnoughCoins = 1, MoreCoins = 2 };

struct AdsCaseSetup {
    AdsCase id = AdsCase::UnlockVideo;
    eng::Ref<PopupYesNo> popup;
};

class RewardedAds : public eng::Component {
public:
    using Callback = std::function<void()>;

    static RewardedAds* Instance();
    // "UnlockVideo", "NotEnoughCoins" or "MoreCoins".
    static const char* CaseName(AdsCase adsCase);

    std::vector<AdsCaseSetup> caseSettings;
    // Text keys of the toasts for a skipped and for a failed video; empty for none.
    std::string msgSkipped;
    std::string msgError;
    bool videoIsRequested = false;

    // Asks the case's question (the values fill its placeholders); yes plays a video.
    void ShowPopup(AdsCase adsCase, Callback onSuccess, const std::vector<std::string>& msgReplacementValues);
    // Plays a rewarded video: onAnyResult runs on every result, onSuccess only for a video watched
    // to the end. Ignored (neither runs) while another request waits for its result.
    void ShowRewardedVideo(const Callback& onAnyResult, const Callback& onSuccess);

private:
    void HandleResult(AdsController::VideoResult r, const Callback& onAnyResult, const Callback& onSuccess);
    void Toast(const std::string& key);
};
