/*
 * Keeps the rating question behind three gates: the stored active flag, a countdown and the mark
 * that a question is already open. ShowPopup passes the gates, hands the popup its two answers and
 * sets the mark. Both answers go through HidePopup, which clears the mark and restarts the
 * countdown, so the question can return. Only a yes whose page opened turns the active flag off,
 * and Start reads that flag back from the stored preferences.
 */
#include "game/screens/RateApp.h"

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "engine/platform/Device.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tween.h"
#include "game/ads/AdsController.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/foundation/StoredPrefsUtility.h"

RateApp* RateApp::Instance() {
    static eng::InstanceLookup<RateApp> lookup;
    return lookup.Get();
}

std::string RateApp::PlatformName() {
    return SDL_GetPlatform();
}

std::string RateApp::AppMarketURL() const {
    auto it = storePages.find(PlatformName());
    if (it == storePages.end()) it = storePages.find("default");
    if (it == storePages.end()) return {};
    std::string url = it->second;
    // Only the first "{id}" is replaced, four characters long: "details?id={id}" with the
    // identifier "a.b" gives "details?id=a.b".
    if (auto at = url.find("{id}"); at != std::string::npos) url.replace(at, 4, applicationId);
    return url;
}

bool RateApp::LoadStoreSettings(const std::string& path) {
    // Cleared before reading, so a failed load cannot leave pages from an earlier file behind.
    storePages.clear();
    applicationId.clear();
    auto text = eng::Resources::LoadText(path);
    if (!text) {
        eng::Log::Error("RATE: cannot read {}: {}", path, text.ErrorMessage());
        return false;
    }
    // With exceptions switched off, malformed text yields a discarded value, which is not an
    // object, so the next test catches it too.
    nlohmann::json j = nlohmann::json::parse(text.Value(), nullptr, false);
    if (!j.is_object() || !j.contains("pages") || !j["pages"].is_object()) {
        eng::Log::Error("RATE: {} has no \"pages\" object", path);
        return false;
    }
    if (j.contains("applicationId") && j["applicationId"].is_string()) applicationId = j["applicationId"];
    for (auto& [platform, page] : j["pages"].items()) {
        if (!page.is_string()) continue;
        std::string url = page;
        // Without a store app the page opens in the browser: only a secure web page will do.
        if (platform == "default" && url.rfind("https://", 0) != 0) {
            eng::Log::Error("RATE: the default store page in {} is not an https page; ignored", path);
            continue;
        }
        storePages[platform] = url;
    }
    return true;
}

void RateApp::SetIsActive(bool active) {
    isActive_ = active;
    SetEnabled(active);
    StoredPrefsUtility::Set<bool>(PREFS_KEY, active);
}

void RateApp::Start() {
    // Defaults to true, so a player with nothing stored yet is asked.
    SetIsActive(StoredPrefsUtility::Get<bool>(PREFS_KEY, true));
    delayTimer = startDelaySec;
    if (PopupYesNo* p = popup.Get())
        if (PopupAnimation* a = p->animation.Get()) {
            // The back key on the question is a "no".
            a->escapeReaction = EscapeBehaviour::EscapeReaction::Custom;
            // The animation keeps this callback and may outlast the component, hence the reference
            // looked up on each press. The asking_ test makes the key do nothing when no question
            // is open.
            eng::Ref<RateApp> self(this);
            a->escapeCustomEvent = {[self] {
                if (RateApp* r = self.Get(); r && r->asking_) r->AnswerNo();
            }};
        }
}

void RateApp::Update() {
    // May end slightly below zero: 0.010 left minus a 0.016 frame is -0.006, which ShowPopup
    // accepts because it tests for greater than zero.
    if (delayTimer > 0) delayTimer -= eng::Engine::Current()->GetClock().UnscaledDeltaTime();
}

void RateApp::ShowPopup() {
    if (!isActive_ || delayTimer > 0 || asking_) return;
    PopupYesNo* p = popup.Get();
    if (!p) return;
    p->DefineOptions([this] { AnswerYes(); }, [this] { AnswerNo(); });
    // A message that cannot be composed returns before asking_ is set; otherwise the mark would
    // block later questions with no window to answer.
    if (!p->Show()) return;
    asking_ = true;
    if (eng::Button* yes = p->btnYes.Get()) {
        eng::Node& n = yes->node();
        // The last pulse may have been killed anywhere between 1 and 1.15, so the size is reset
        // before a new one starts from it.
        n.SetLocalScale({1, 1});
        eng::Tween::Scale(&n, 1.15f, 1.0f)
            .SetLoops(-1, eng::LoopType::Yoyo)
            .SetId(eng::TweenId(this))
            .SetLink(this);
    }
}

void RateApp::AnswerYes() {
    const std::string url = AppMarketURL();
    const bool opened = !url.empty() && eng::Device::OpenURL(url);
    HidePopup();
    if (!opened) {
        // Nothing reached the store: ask again later instead of never.
        eng::Log::Warning("RATE: the store page \"{}\" did not open; asking again later", url);
        AnalyticsManager::Send(AnalyticsManager::Event::ClickRateLater);
        return;
    }
    // Comes after the failure branch has returned, because this value is stored and ends the
    // asking in later runs too.
    SetIsActive(false);
    AnalyticsManager::Send(AnalyticsManager::Event::ClickRateNow);
}

void RateApp::AnswerNo() {
    HidePopup();
    if (AdsController* ads = AdsController::Instance())
        ads->ShowEvent(AdsController::AdsEvent::SceneAndPopup);
    AnalyticsManager::Send(AnalyticsManager::Event::ClickRateLater);
}

void RateApp::HidePopup() {
    // State is reset even when the popup is gone, so a lost window cannot leave asking_ set.
    delayTimer = laterDelaySec;
    asking_ = false;
    if (PopupYesNo* p = popup.Get()) p->Hide();
    StopPulse();
}

void RateApp::StopPulse() {
    if (eng::TweenRunner* r = eng::TweenRunner::Current()) r->Kill(eng::TweenId(this), false);
}
