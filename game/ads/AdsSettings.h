#pragma once
// The advertising settings file (assets/Settings/ads.json, read as "Settings/ads"): the app id
// and ad unit ids of each platform, the test devices, and how the desktop house-ad stand-in
// behaves (how long a load takes, how often it brings an ad, how often it fails).
//
//   { "android": { "appId": "...", "bannerId": "...", "interId": "...", "rewardId": "..." },
//     "ios": { ... },
//     "testDevices": [ "SIMULATOR", "<32 hex digits>", ... ],
//     "house": { "seed": 0, "bannerHeightPixels": 100, "rewardedSeconds": 5,
//                "rewardedShowFailureRate": 0.02,
//                "interstitial": { "latencyMin": 0.3, "latencyMax": 1.2, "fillRate": 0.9,
//                                  "failureRate": 0.05 },
//                "banner": { ... }, "rewarded": { ... } } }
//
// Every key may be left out (its default stands). A value of the wrong type makes the whole file
// fail with a message naming the key; a number out of its range is clamped with a warning.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

// Release builds never send test devices, whatever the file says (set by game/ads/CMakeLists.txt).
#ifndef BAR_ADS_TEST_DEVICES
#define BAR_ADS_TEST_DEVICES 0
#endif

struct AdUnitIds {
    std::string appId, bannerId, interId, rewardId;
};

// How one kind of house ad answers its loads.
struct HouseAdUnitSettings {
    double latencyMin = 0.3;  // seconds from a load to its answer, drawn evenly from [min, max]
    double latencyMax = 1.0;
    double fillRate = 1.0;     // share of the loads that do not fail and bring an ad ("No fill" otherwise)
    double failureRate = 0.0;  // share of the loads that fail with a network error
};

struct HouseAdsSettings {
    HouseAdUnitSettings interstitial, banner, rewarded;
    double rewardedShowFailureRate = 0.0;  // share of the shows of a loaded video that fail
    float bannerHeightPixels = 100.0f;
    float rewardedSeconds = 5.0f;  // length of the rewarded countdown
    uint64_t seed = 0;             // 0: a fresh seed every run
};

struct AdsSettings {
    static constexpr const char* kResourcePath = "Settings/ads";
    static constexpr bool kTestDevicesAllowed = BAR_ADS_TEST_DEVICES != 0;

    AdUnitIds android, ios;
    std::vector<std::string> testDevices;  // empty unless test devices are allowed
    HouseAdsSettings house;

    // Reads the settings from JSON text; `source` names it in messages.
    static eng::Result<AdsSettings> Parse(std::string_view json, std::string_view source = kResourcePath,
                                          bool allowTestDevices = kTestDevicesAllowed);
    // Reads the settings resource (see eng::Resources); a missing or broken file is a failure.
    static eng::Result<AdsSettings> Load(std::string_view resourcePath = kResourcePath,
                                         bool allowTestDevices = kTestDevicesAllowed);
};
