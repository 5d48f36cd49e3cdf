/*
 * Takes the player through consent: the screen is skipped when acceptance is already stored,
 * otherwise the policy text is loaded and shown for a decision. Start makes that choice, and Run
 * then drives the view and the loader as a routine. The view's callbacks set retry_ or call
 * AcceptPolicy, while Update advances the timer that Run compares with the time limit, so without
 * Update a silent download would never time out.
 */
#include "game/policy/PolicyManager.h"

#include <algorithm>

#include "engine/platform/Device.h"
#include "engine/store/Store.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioManager.h"

namespace PolicyPopup {

bool PolicyManager::IsPolicyAccepted() {
    // An empty accepted_ means the store was not read yet; a missing key or any value but 1 counts
    // as not accepted.
    if (!accepted_) accepted_ = eng::Store::Current().GetInt(PREFS_KEY, 0) == 1;
    return *accepted_;
}

void PolicyManager::SetIsPolicyAccepted(bool accepted) {
    // The cached answer is set before the write, so a failed write still lets the player move on
    // in this session.
    accepted_ = accepted;
    if (eng::Status s = eng::Store::Current().SetInt(PREFS_KEY, accepted ? 1 : 0); !s)
        eng::Log::Error("POLICY: the acceptance could not be stored: {}", s.ErrorMessage());
}

bool PolicyManager::TryLoadNextScene() {
    if (!IsPolicyAccepted()) return false;
    MoveToScreenNext(true);
    SetEnabled(false);
    return true;
}

void PolicyManager::AcceptPolicy() {
    // A second call would send the analytics event again and move on twice.
    if (acceptRan_) return;
    acceptRan_ = true;
    SetIsPolicyAccepted(true);
    AnalyticsManager::Send(AnalyticsManager::Event::AcceptPolicy);
    TryLoadNextScene();
}

std::optional<std::string> PolicyManager::DocumentUrl() {
    if (accountDatas.empty()) return std::nullopt;
    const AccountData& account =
        accountDatas[size_t(std::clamp(accountIndex, 0, int(accountDatas.size()) - 1))];
    LoomTools::LoomTextSource* source = textSource.Get();
    return ChooseDocumentUrl(
        account, source ? source->language : std::string(LoomTools::LoomTextSource::DEFAULT_LANGUAGE_CODE));
}

void PolicyManager::Start() {
    if (TryLoadNextScene()) return;
    StartRoutine(Run());
}

void PolicyManager::Update() {
    // No base step: the consent screen does not listen to the back key.
    docLoadingTimer += eng::Engine::Current()->GetClock().DeltaTime();
}

eng::Routine PolicyManager::Run() {
    eng::Device::SetKeepScreenOn(true);
    AudioManager::Instance();
    PolicyView* v = view.Get();
    DocLoader* loader = docLoader.Get();
    if (!v || !loader) {
        eng::Log::Error("POLICY: the consent screen has no view or no loader");
        co_return;
    }
    if (accountIndex < 0 || size_t(accountIndex) >= accountDatas.size()) {
        if (!accountDatas.empty())
            eng::Log::Error("POLICY: account {} does not exist; the first is used", accountIndex);
        // Writing 0 back makes DocumentUrl below choose from the same entry the style comes from.
        accountIndex = 0;
    }
    const AccountData* account = accountDatas.empty() ? nullptr : &accountDatas[size_t(accountIndex)];
    size_t styleIndex = 0;
    if (account && (account->viewStyleIndex < 0 || size_t(account->viewStyleIndex) >= v->styles.size()))
        eng::Log::Error("POLICY: style {} does not exist; the first is used", account->viewStyleIndex);
    else if (account)
        styleIndex = size_t(account->viewStyleIndex);
    PolicyViewStyle style = styleIndex < v->styles.size() ? v->styles[styleIndex] : PolicyViewStyle{};
    v->Init(viewOrientation, style, textSource.Get());
    v->OnUserRetriesLoading = [this] { retry_ = true; };
    v->OnUserAcceptsPolicy = [this] { AcceptPolicy(); };

    std::optional<std::string> url = DocumentUrl();
    if (!url) eng::Log::Error("POLICY: no document address is set for the language");
    while (true) {
        // Tested before loading, so one check serves both a normal success and an answer that came
        // while the error window was open.
        if (loader->Result() == std::optional<bool>(true)) {
            v->EndLoading(loader->LoadedHeader(), loader->LoadedText());
            co_return;
        }
        v->StartLoading();
        if (url) {
            loader->Init(*url, style.hypertextColor, v->HrefContainer());
        } else {
            loader->Cancel();
        }
        docLoadingTimer = 0;
        // Without an address this holds at once, so the error window opens without the 10 s wait.
        std::function<bool()> over = [this, loader, &url] {
            return !url || loader->Result().has_value() || docLoadingTimer >= LOADING_TIME_OUT;
        };
        eng::WaitResult r = co_await eng::WaitUntil(over);
        if (r == eng::WaitResult::Cancelled) co_return;
        if (loader->Result() != std::optional<bool>(true)) {
            v->EndLoading({}, {});
            // Cleared just before the wait, so a press left from an earlier round cannot start a
            // retry by itself.
            retry_ = false;
            std::function<bool()> retried = [this] { return retry_; };
            eng::WaitResult w = co_await eng::WaitUntil(retried);
            if (w == eng::WaitResult::Cancelled) co_return;
        }
    }
}

}  // namespace PolicyPopup
