/*
 * Runs the start scene's two pages, start and select, without leaving the scene. A page change
 * swaps the volumes of two music loops, plays the vanish tween of the page being left, gives the
 * back key a new meaning through escapeAction and reports an ad event. Leaving for play goes
 * through the base class's faded switch instead.
 */
#include "game/screens/start/StartScreenManager.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Device.h"
#include "engine/resources/Resources.h"
#include "game/ads/AdsController.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioComponent.h"
#include "game/audio/AudioManager.h"
#include "game/content/CocktailData.h"
#include "game/foundation/JsonText.h"
#include "game/screens/start/StartScreenTweens.h"

namespace {

// Both page changes report this event directly; the switch to play gets it from the base class,
// while the screen is black.
void SceneAndPopup() {
    if (AdsController* ads = AdsController::Instance())
        ads->ShowEvent(AdsController::AdsEvent::SceneAndPopup);
}

}  // namespace

bool StartScreenManager::LoadLinks(const std::string& path) {
    auto text = eng::Resources::LoadText(path);
    if (!text) {
        eng::Log::Error("START: cannot read {}: {}", path, text.ErrorMessage());
        return false;
    }
    auto parsed = JsonText::ParseObject(text.Value(), {});
    if (!parsed) {
        eng::Log::Error("START: {} is not a JSON object", path);
        return false;
    }
    const nlohmann::json& j = parsed.Value();
    // A missing or refused entry leaves its member as it was, and one bad link does not stop the
    // other from being read. The result below therefore tells whether both members hold a link,
    // including one set earlier.
    auto page = [&](const char* key, std::string& out) {
        if (!j.contains(key) || !j[key].is_string()) {
            eng::Log::Error("START: {} has no \"{}\"", path, key);
            return;
        }
        std::string url = j[key];
        // Opened in the browser: only a secure web page will do.
        if (url.rfind("https://", 0) != 0) {
            eng::Log::Error("START: \"{}\" in {} is not an https page; ignored", key, path);
            return;
        }
        out = url;
    };
    page("moreGamesUrl", moreGamesUrl);
    page("policyUrl", policyUrl);
    return !moreGamesUrl.empty() && !policyUrl.empty();
}

void StartScreenManager::Start() {
    eng::Device::SetKeepScreenOn(true);
    eng::Device::SetTargetFrameRate(60);
    Escape::Connect(this);
    escapeAction = [this] { Quit(); };
    // Must come before PlayLoops, or it would silence the loops just started.
    if (AudioManager* audio = AudioManager::Instance()) audio->StopAllMusic();
    PlayLoops(false);
}

void StartScreenManager::OnEscape() {
    if (escapeAction) escapeAction();
}

void StartScreenManager::Quit() {
    eng::Log::Info("START: quitting from the start page");
    if (quitApplication) quitApplication();
}

void StartScreenManager::PlayLoops(bool select) {
    // Both play all the time; a page switch only swaps their volumes, so neither restarts.
    if (AudioComponent* a = startLoop.Get()) {
        // With a generalVolume of 0.8, the start page plays the loops at 0.8 and 0, the select
        // page at 0 and 0.8.
        a->volume = select ? 0 : generalVolume;
        a->Execute();
    }
    if (AudioComponent* a = selectLoop.Get()) {
        a->volume = select ? generalVolume : 0;
        a->Execute();
    }
}

void StartScreenManager::ToSelect() {
    PlayLoops(true);
    if (StartScreenTweens* t = screenTweens.Get()) t->StartScreenVanish();
    escapeAction = [this] {
        // Reconnecting belongs to this action and not to ToStart, because ClickBackFromSelect also
        // calls ToStart, without the back key having popped the manager.
        ToStart();
        // The back key popped this manager before running this.
        Escape::Connect(this);
    };
    SceneAndPopup();
}

void StartScreenManager::ToStart() {
    PlayLoops(false);
    if (StartScreenTweens* t = screenTweens.Get()) t->SelectScreenVanish();
    escapeAction = [this] { Quit(); };
    SceneAndPopup();
}

// Only this path reports the click; the back key goes to ToStart directly.
void StartScreenManager::ClickBackFromSelect() {
    AnalyticsManager::Send(AnalyticsManager::Event::ClickBackFromSelect);
    ToStart();
}

void StartScreenManager::ToPlay() {
    // Taken off the back key first, so a press during the fade cannot change pages or quit.
    Escape::Disconnect(this);
    MoveToScreenNext(true);
    // The carousel's pictures go once nothing shows them any more.
    OnFadeScreen.Connect(this, [] {
        if (CocktailData* cocktails = CocktailData::Instance()) cocktails->UnloadUnitResources();
    });
}

void StartScreenManager::MoreGames() {
    // The click is counted even when no link was loaded and nothing opens.
    AnalyticsManager::Send(AnalyticsManager::Event::MoreGames);
    if (!moreGamesUrl.empty()) eng::Device::OpenURL(moreGamesUrl);
}

void StartScreenManager::PrivacyPolicy() {
    if (!policyUrl.empty()) eng::Device::OpenURL(policyUrl);
}

void StartScreenManager::AddMoney() {
    // An optional hook, like quitApplication: while it is unset, the press does nothing.
    if (offerCoinsForVideo) offerCoinsForVideo();
}
