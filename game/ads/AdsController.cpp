/*
 * Decides when ads appear and keeps the next one loading. Start makes one controller the shared
 * instance, and SetUp, a frame later, reads the rules and ids, readies the rewarded video and
 * requests the interstitial and the banner. ShowEvent counts calls for an event and shows the
 * interstitial when its rule says so, while AdsReward runs a rewarded show from request to a
 * single result. SDK listeners do no work on their own thread: they post to the main thread, bound
 * to the controller, so the handlers share state without locks.
 */
#include "game/ads/AdsController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Node.h"

namespace {

// Set in Start and emptied in OnDestroy by the controller it points to; a duplicate that Start
// turns away leaves it alone.
eng::Ref<AdsController> g_instance;

// Runs fn on the main thread at the next queue drain, unless the owner died meanwhile. Callable
// from any thread; the owner handle must have been taken on the main thread.
void OnMainThread(const eng::Ref<eng::Object>& owner, std::function<void()> fn) {
    eng::MainThreadQueue::Get().Post(owner, std::move(fn));
}

constexpr bool kOnIos =
#if defined(__APPLE__) && TARGET_OS_IPHONE
    true;
#else
    false;  // Android, and the desktop build standing in for it
#endif

}  // namespace

// ---------------------------------------------------------------------------------------------
// AdsReward

double AdsController::AdsReward::RetryDelay(int failures) {
    // The first failure waits kFirstRetrySeconds and each further one twice as long, so the third
    // waits four times that, up to kLongestRetrySeconds. The loop stops once the cap is reached,
    // so a large failure count neither spins nor overflows.
    double d = kFirstRetrySeconds;
    for (int i = 1; i < failures && d < kLongestRetrySeconds; ++i) d *= 2;
    return std::min(d, kLongestRetrySeconds);
}

// Does nothing without an SDK or when called again. The listener is set before the first load is
// requested, so that load's answer has somewhere to go.
void AdsController::AdsReward::Init(std::string id, std::function<AdRequest()> requestFactory) {
    if (rewardBasedVideo || !owner_.sdk) return;
    rewardId = std::move(id);
    GetAdRequest = std::move(requestFactory);
    rewardBasedVideo = &owner_.sdk->RewardedVideo();

    // The listener runs on SDK threads: it only hands the work over, bound to the controller.
    eng::Ref<eng::Object> owner(&owner_);
    // The raw this in these lambdas points into the controller, so it is good for as long as the
    // controller lives. The owner handle passed to OnMainThread ties the posted work to that
    // lifetime.
    RewardedVideoListener l;
    l.onAdLoaded = [this, owner] { OnMainThread(owner, [this] { HandleLoaded(); }); };
    l.onAdFailedToLoad = [this, owner](const std::string& m) {
        OnMainThread(owner, [this, m] { HandleFailedToLoad(m); });
    };
    l.onAdFailedToShow = [this, owner](const std::string& m) {
        OnMainThread(owner, [this, m] { HandleFailedToShow(m); });
    };
    l.onAdOpening = [] {};
    l.onAdStarted = [this, owner] { OnMainThread(owner, [this] { HandleStarted(); }); };
    l.onAdRewarded = [this, owner](const Reward&) { OnMainThread(owner, [this] { HandleRewarded(); }); };
    l.onAdClosed = [this, owner] { OnMainThread(owner, [this] { HandleClosed(); }); };
    l.onAdLeftApplication = [] {};
    rewardBasedVideo->SetListener(std::move(l));
    RequestRewardBasedVideo();
}

// Runs from both OnDestroy and the destructor; the second run finds rewardBasedVideo null and
// changes nothing. A show still open is dropped without its callback being called.
void AdsController::AdsReward::Shutdown() {
    // The waits die with the controller; with no callback left they would report nothing anyway.
    lateSkip_ = {};
    noAnswer_ = {};
    if (rewardBasedVideo) rewardBasedVideo->SetListener({});
    rewardBasedVideo = nullptr;
    callback = nullptr;
}

bool AdsController::AdsReward::IsRetryPending() const {
    auto* e = eng::Engine::Current();
    return e && e->Routines().IsRunning(retry_);
}

void AdsController::AdsReward::RequestRewardBasedVideo() {
    if (!rewardBasedVideo) return;
    if (IsRetryPending()) owner_.StopRoutine(retry_);  // this load replaces the pending retry
    retry_ = {};
    rewardBasedVideo->LoadAd(GetAdRequest ? GetAdRequest() : AdRequest{}, rewardId);
}

// False means the show was refused and cb will not be called; true means the result comes later
// through cb. A non-null callback marks a show in progress.
bool AdsController::AdsReward::ShowReward(VideoCallback cb) {
    if (!rewardBasedVideo) return false;
    if (callback) {
        eng::Log::Warning("ADS: A rewarded video is already showing; the new request is refused.");
        return false;
    }
    try {
        if (!rewardBasedVideo->IsLoaded()) return false;
        // Set before Show, since the handlers ignore a result when callback is null. An empty cb
        // becomes a function that does nothing, so that the show still counts as in progress.
        callback = cb ? std::move(cb) : [](VideoResult) {};
        wasCurrentVideoRewarded = false;
        rewardBasedVideo->Show();
        // Started after Show returns, so a Show that throws leaves no wait behind.
        noAnswer_ = owner_.StartRoutine(FailWithoutAnswer());
    } catch (const std::exception& e) {
        eng::Log::Error("ADS: Rewarded video could not be shown: {}", e.what());
        callback = nullptr;
        return false;
    }
    return true;
}

// The next failure starts again from the shortest delay.
void AdsController::AdsReward::HandleLoaded() {
    failedLoads = 0;
}

// A failure that arrives while a retry is waiting is counted but does not move that retry; it only
// lengthens the delay chosen next time.
void AdsController::AdsReward::HandleFailedToLoad(const std::string& message) {
    eng::Log::Warning("REWARDED VIDEO LOADING FAIL: {}", message);
    ++failedLoads;
    if (IsRetryPending()) return;
    double wait = RetryDelay(failedLoads);
    eng::Log::Info("ADS: Rewarded video is requested again in {} s.", wait);
    retry_ = owner_.StartRoutine(RetryAfter(wait));
}

eng::Routine AdsController::AdsReward::RetryAfter(double seconds) {
    // g++ 12 miscompiles a co_await inside an if condition: the result is named first.
    eng::WaitResult waited = co_await eng::WaitSecondsRealtime(seconds);
    if (waited == eng::WaitResult::Cancelled) co_return;
    // Cleared first, or RequestRewardBasedVideo would take this very routine for a pending retry
    // and stop it.
    retry_ = {};
    RequestRewardBasedVideo();
}

void AdsController::AdsReward::HandleFailedToShow(const std::string& message) {
    eng::Log::Warning("ADS: Rewarded video failed to show: {}", message);
    Finish(VideoResult::Failed);
}

void AdsController::AdsReward::HandleStarted() {
    wasCurrentVideoRewarded = false;
}

void AdsController::AdsReward::HandleRewarded() {
    if (!callback) return;
    wasCurrentVideoRewarded = true;
    Finish(VideoResult::Finished);  // also when it comes just after the close: still paid
}

// A close without a reward is not yet a skip, because the reward may be reported after the close.
// SkipAfterGrace holds the answer back for kLateRewardSeconds, and a reward within that time ends
// the wait through Finish. A repeated close does not restart the wait.
void AdsController::AdsReward::HandleClosed() {
    if (wasCurrentVideoRewarded || !callback) return;
    auto* e = eng::Engine::Current();
    if (e && e->Routines().IsRunning(lateSkip_)) return;
    lateSkip_ = owner_.StartRoutine(SkipAfterGrace());
}

eng::Routine AdsController::AdsReward::SkipAfterGrace() {
    eng::WaitResult waited = co_await eng::WaitSecondsRealtime(kLateRewardSeconds);
    if (waited == eng::WaitResult::Cancelled) co_return;
    // Finish stops the waits still held in the handles, so this routine takes itself out first.
    // FailWithoutAnswer does the same with noAnswer_.
    lateSkip_ = {};
    Finish(VideoResult::Skipped);
}

// The time runs from Show and is not restarted by HandleStarted, so it includes the playing of the
// video itself.
eng::Routine AdsController::AdsReward::FailWithoutAnswer() {
    eng::WaitResult waited = co_await eng::WaitSecondsRealtime(kNoAnswerSeconds);
    if (waited == eng::WaitResult::Cancelled) co_return;
    noAnswer_ = {};
    eng::Log::Warning("ADS: Rewarded video gave no answer in {} s; counted as failed.", kNoAnswerSeconds);
    Finish(VideoResult::Failed);
}

// The handles are cleared even when no engine is current and nothing can be stopped.
void AdsController::AdsReward::StopWaits() {
    auto* e = eng::Engine::Current();
    for (eng::RoutineHandle* h : {&lateSkip_, &noAnswer_}) {
        if (e && e->Routines().IsRunning(*h)) owner_.StopRoutine(*h);
        *h = {};
    }
}

// Every result of a show ends here, and the first one wins: reward, skip, failure or no answer.
// Afterwards the next video is requested.
void AdsController::AdsReward::Finish(VideoResult r) {
    if (!callback) return;  // a late or repeated notification: the show was answered already
    StopWaits();
    // Emptied before cb runs, so a Finish reached from inside cb does nothing and a new ShowReward
    // there is not refused as already showing.
    VideoCallback cb = std::exchange(callback, nullptr);
    cb(r);
    RequestRewardBasedVideo();
}

// ---------------------------------------------------------------------------------------------
// AdsController

AdsController::AdsController() : adsReward(*this) {
    // Lets callers use the operator before SetUp has run: they get a plain refusal. SetUp puts the
    // real one in place.
    RewardAdsOperator = [](const VideoCallback&) { return false; };
}

AdsController::~AdsController() {
    adsReward.Shutdown();
}

// Gives null as soon as destruction is requested, even while the object still exists, so a new
// controller can take its place in Start.
AdsController* AdsController::Instance() {
    AdsController* c = g_instance.Get();
    return c && !c->IsDestroyRequested() ? c : nullptr;
}

const char* AdsController::ToString(AdsEvent e) {
    switch (e) {
        case AdsEvent::SceneAndPopup:
            return "SceneAndPopup";
    }
    return "Unknown";
}

const char* AdsController::ToString(VideoResult r) {
    switch (r) {
        case VideoResult::Failed:
            return "Failed";
        case VideoResult::Skipped:
            return "Skipped";
        case VideoResult::Finished:
            return "Finished";
    }
    return "Unknown";
}

void AdsController::Start() {
    if (AdsController* first = Instance(); first && first != this) {
        eng::Engine::Current()->Destroy(GetNode());
        return;
    }
    g_instance = this;
    eng::Engine::Current()->KeepAcrossLoads(GetNode());
    StartRoutine(SetUp());
}

void AdsController::OnDestroy() {
    // A successor may already have taken the place; its entry must stay.
    if (g_instance == this) g_instance.Reset();
    adsReward.Shutdown();
    interstitial.reset();
    adBannerView.reset();
}

// The steps depend on each other: ReadIds fills the appId that Initialize takes and the ids that
// the requests use, so Init, which sends the first interstitial and banner requests, comes last.
// The frame's wait lets values set after Start still count.
eng::Routine AdsController::SetUp() {
    eng::WaitResult waited = co_await eng::WaitFrame();
    if (waited == eng::WaitResult::Cancelled) co_return;
    BuildRules();
    ReadIds();
    if (!sdk) eng::Log::Error("ADS: No ads SDK was given; no ad will be requested.");
    if (needAppId && sdk) sdk->Initialize(appId);
    if (needRewardId && !rewardId.empty() && sdk) {
        adsReward.Init(rewardId, [this] { return GetAdRequest(); });
        RewardAdsOperator = [this](VideoCallback cb) { return adsReward.ShowReward(std::move(cb)); };
    } else {
        RewardAdsOperator = [](const VideoCallback&) { return false; };
    }
    setUp_ = true;
    Init(true);
}

// Starts all counts again from zero. Only rules that are kept get a count, so ShowEvent can rely
// on a rate of at least 1.
void AdsController::BuildRules() {
    rulesIndex.clear();
    showCount.clear();
    for (const Rule& r : rules) {
        const char* name = ToString(r.adsEvent);
        if (r.rate < 1) {
            // Every rate-th call is found with a remainder by rate: a rate of 0 cannot work.
            eng::Log::Error("ADS: \"{}\": Rule with rate {} is dropped (rate must be at least 1).", name,
                            r.rate);
            continue;
        }
        if (!rulesIndex.emplace(r.adsEvent, r).second) {
            eng::Log::Error("ADS: \"{}\": Rule is defined twice; the first one is kept.", name);
            continue;
        }
        showCount[r.adsEvent] = 0;
    }
}

// A file that loads replaces the ids of both platforms; one that fails leaves the values already
// in the fields, which are then used. The platform's set is copied last so that it reflects either
// case.
void AdsController::ReadIds() {
    if (!settingsPath.empty()) {
        auto s = AdsSettings::Load(settingsPath);
        if (s) {
            appIdAndroid = s->android.appId;
            bannerIdAndroid = s->android.bannerId;
            interIdAndroid = s->android.interId;
            rewardIdAndroid = s->android.rewardId;
            appIdIos = s->ios.appId;
            bannerIdIos = s->ios.bannerId;
            interIdIos = s->ios.interId;
            rewardIdIos = s->ios.rewardId;
            testDevices = s->testDevices;
        } else {
            eng::Log::Error("{}", s.ErrorMessage());
        }
    }
    if (kOnIos) {
        appId = appIdIos, bannerId = bannerIdIos, interId = interIdIos, rewardId = rewardIdIos;
    } else {
        appId = appIdAndroid, bannerId = bannerIdAndroid, interId = interIdAndroid,
        rewardId = rewardIdAndroid;
    }
}

// Counts every call for the event, skipped ones included; an event without a rule gives 0.
int64_t AdsController::ShowCount(AdsEvent e) const {
    auto it = showCount.find(e);
    return it == showCount.end() ? 0 : it->second;
}

// With skip 2 and rate 3, calls 1 and 2 give counters -1 and 0 and are skipped; calls 3, 4 and 5
// give 1, 2 and 3, so the ad is due on call 5, then on 8 and 11. Calls count even while ads are
// disabled, since isEnabled is checked later, in Show.
void AdsController::ShowEvent(AdsEvent e) {
    const char* name = ToString(e);
    auto it = rulesIndex.find(e);
    if (it == rulesIndex.end()) {
        eng::Log::Error("ADS: \"{}\": Rule is not defined!", name);
        return;
    }
    const Rule& r = it->second;
    int64_t c = ++showCount[e];
    int64_t counter = c - r.skip;
    eng::Log::Info("ADS: \"{}\": Counter = {}, Rate = {}.", name, counter, r.rate);
    if (counter <= 0) {
        eng::Log::Info("ADS: \"{}\": {} call is skipped (first {} calls are skipped).", name, c, r.skip);
        return;
    }
    if (counter % r.rate != 0) return;
    eng::Log::Info("ADS: \"{}\": Counter is multiple of {}, so ADS is meant to be shown.", name, r.rate);
    Show(r.delay);
}

void AdsController::Show(float time) {
    if (!isEnabled) {
        eng::Log::Info("ADS: Disabled.");
        return;
    }
    if (time > 0)
        StartRoutine(ShowAfter(time));
    else
        ShowNow();
}

eng::Routine AdsController::ShowAfter(float seconds) {
    eng::WaitResult waited = co_await eng::WaitSecondsRealtime(seconds);
    if (waited == eng::WaitResult::Cancelled) co_return;
    ShowNow();
}

// An ad that is not ready is passed over, not queued for later.
void AdsController::ShowNow() {
    if (!interstitial || !interstitial->IsLoaded()) {
        eng::Log::Info("ADS: Interstitial is null or not yet loaded.");
        return;
    }
    eng::Log::Info("ADS: Interstitial starts.");
    interstitial->Show();
}

AdRequest AdsController::GetAdRequest() const {
    AdRequest request;
    if constexpr (AdsSettings::kTestDevicesAllowed)
        for (const auto& id : testDevices) request.AddTestDevice(id);
    return request;
}

void AdsController::Init(bool need) {
    if (!need || inited) return;
    inited = true;
    RequestInterstitial();
    RequestBanner(kBannerPeriodMs);
}

// Replaces the interstitial with a new one and loads it. Each gets its own serial, so a late
// notification from an earlier one can be told apart.
void AdsController::RequestInterstitial() {
    if (!isEnabled || !sdk) return;
    uint64_t serial = ++interstitialSerial_;
    eng::Ref<eng::Object> owner(this);
    InterstitialListener l;
    l.onAdLoaded = [] {};
    l.onAdOpening = [] {};
    l.onAdFailedToLoad = [owner](const std::string& m) {
        OnMainThread(owner, [m] { eng::Log::Warning("ADS: Interstitial LoadAd FAILED: {}", m); });
    };
    l.onAdFailedToShow = [this, owner, serial](const std::string& m) {
        OnMainThread(owner, [this, serial, m] { HandleInterstitialFailedToShow(serial, m); });
    };
    l.onAdClosed = [this, owner, serial] { OnMainThread(owner, [this, serial] { HandleAdClosed(serial); }); };
    interstitial.reset();  // the old one and its listener go first
    interstitial = sdk->CreateInterstitial(interId, std::move(l));
    if (interstitial) interstitial->LoadAd(GetAdRequest());
}

// If ad 1 fails to show and is then also reported closed, the first notice replaces it and raises
// the serial to 2; the second still carries 1 and is dropped, so the fresh ad is not thrown away.
void AdsController::HandleAdClosed(uint64_t serial) {
    if (!isEnabled || serial != interstitialSerial_) return;
    RequestInterstitial();
}

void AdsController::HandleInterstitialFailedToShow(uint64_t serial, const std::string& message) {
    eng::Log::Warning("ADS: Interstitial failed to show: {}", message);
    HandleAdClosed(serial);
}

// Stored before the signal goes out, so a receiver that reads the height back sees the new one.
void AdsController::SetAdBannerHeight(float height) {
    adBannerHeight_ = height;
    OnSetAdBannerHeight.Emit(height);
}

void AdsController::RequestBanner(int msPeriod) {
    if (!isEnabled) {
        eng::Log::Info("ADS: Banner NOT REQUIRED (ads disabled).");
        return;
    }
    if (!sdk) return;
    // Otherwise the old schedule would go on beside the new one and load the new view at both
    // rhythms.
    if (bannerRoutine_.Valid()) StopRoutine(bannerRoutine_);
    eng::Ref<eng::Object> owner(this);
    BannerListener l;
    l.onAdLoaded = [this, owner](float h) {
        OnMainThread(owner, [this, h] {
            // A height that is NaN, infinite or not positive is passed on as 0, the same value a
            // failed load reports.
            SetAdBannerHeight(std::isfinite(h) && h > 0 ? h : 0.0f);
            eng::Log::Info("ADS: Banner LoadAd SUCCESS.");
        });
    };
    l.onAdFailedToLoad = [this, owner](const std::string&) {
        OnMainThread(owner, [this] {
            SetAdBannerHeight(0.0f);
            eng::Log::Info("ADS: Banner LoadAd FAILED.");
        });
    };
    adBannerView.reset();
    adBannerView = sdk->CreateBanner(bannerId, AdSize::SmartBanner, AdPosition::Bottom, std::move(l));
    if (!adBannerView) return;
    if (isManualBannerSchedule && msPeriod > 0)
        bannerRoutine_ = StartRoutine(BannerSchedule(msPeriod));
    else
        adBannerView->LoadAd(GetAdRequest());
}

// Loads at once, then once per period, until the routine is cancelled.
eng::Routine AdsController::BannerSchedule(int msPeriod) {
    for (;;) {
        if (adBannerView) adBannerView->LoadAd(GetAdRequest());
        // Dividing by 1000.0 keeps fractions: 1500 ms waits 1.5 s, where whole-number division
        // would give 1.
        eng::WaitResult waited = co_await eng::WaitSecondsRealtime(msPeriod / 1000.0);
        if (waited == eng::WaitResult::Cancelled) co_return;
    }
}
