// Fuzz target for the settings files the game reads at start (Settings/ads.json and
// Settings/analytics.json): any bytes give settings or a reason, and settings that read are in
// the ranges the services rely on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "game/ads/AdsSettings.h"
#include "game/analytics/desktop/DesktopAnalyticsClient.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
void CheckUnit(const HouseAdUnitSettings& u) {
    Check(u.latencyMin >= 0 && u.latencyMin <= u.latencyMax && u.latencyMax <= 3600);
    Check(u.fillRate >= 0 && u.fillRate <= 1 && u.failureRate >= 0 && u.failureRate <= 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (eng::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    for (bool testDevices : {false, true}) {
        auto ads = AdsSettings::Parse(text, "fuzz", testDevices);
        if (!ads) {
            Check(!ads.ErrorMessage().empty());
            continue;
        }
        const HouseAdsSettings& h = ads.Value().house;
        CheckUnit(h.interstitial);
        CheckUnit(h.banner);
        CheckUnit(h.rewarded);
        Check(h.rewardedShowFailureRate >= 0 && h.rewardedShowFailureRate <= 1);
        Check(std::isfinite(h.bannerHeightPixels) && h.bannerHeightPixels >= 1);
        Check(std::isfinite(h.rewardedSeconds) && h.rewardedSeconds > 0);
        if (!testDevices) Check(ads.Value().testDevices.empty());
    }

    auto analytics = DesktopAnalyticsClient::ParseSettings(text);
    if (analytics) {
        double v = analytics.Value().readyLatencySeconds;
        Check(std::isfinite(v) && v >= 0 && v <= 600);
    } else {
        Check(!analytics.ErrorMessage().empty());
    }
    return 0;
}
