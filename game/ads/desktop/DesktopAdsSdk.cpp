/*
 * Plays the part of an advertising SDK with house ads drawn by a HouseAdView. Each load draws a
 * latency and an outcome from one random generator, and the Dispatcher delivers the answer when
 * that time has passed. Ads keep their listener and flags in a shared AdState, so a scheduled task
 * can outlive its ad and find out that it was dropped. Core holds what the SDK and its ads share:
 * settings, view, generator and Dispatcher. Loads and shows come in from the game, the view is
 * touched on the main thread, and notifications leave through the Dispatcher.
 */
#include "game/ads/desktop/DesktopAdsSdk.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <utility>

#include "engine/core/MainThreadQueue.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

#if BAR_THREADS
// The SDK's own thread: runs tasks at their due time, in the order they were scheduled when due
// together. Shared by the SDK and its ads, so an ad that outlives the SDK schedules nothing.
class Dispatcher {
public:
    Dispatcher() : thread_([this] { Loop(); }) {}
    ~Dispatcher() { Stop(); }

    // A negative delay counts as 0. After Stop the task is discarded without a word, which is what
    // silences ads that outlive the SDK.
    void After(double seconds, std::function<void()> task) {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        auto due = Now() + std::chrono::duration_cast<SteadyClock::duration>(
                               std::chrono::duration<double>(std::max(0.0, seconds)));
        tasks_.emplace(due, std::move(task));  // equal keys keep insertion order
        wake_.notify_all();
    }

    // Tasks not yet started are thrown away, while one already running is waited for by the join.
    // So it must not be called from a task, nor while holding a lock that a running task needs. A
    // second call returns at once.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            stop_ = true;
            // Also breaks a cycle: a banner's waiting load task holds Core, and Core owns this
            // Dispatcher.
            tasks_.clear();
            wake_.notify_all();
            idle_.notify_all();
        }
        // Joined outside the lock, since Loop has to take the mutex again before it can see stop_
        // and leave.
        if (thread_.joinable()) thread_.join();
    }

    // With manual time it returns while tasks due later still wait. It covers the SDK's own tasks,
    // not work they posted to the main-thread queue. running_ is checked because a task leaves
    // tasks_ before it runs.
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return stop_ || (!running_ && !AnyDue()); });
    }

    // From now on the SDK's time moves only by AdvanceManualTime, so tests need not wait.
    void UseManualTime() {
        std::lock_guard lock(mutex_);
        // The manual clock starts at the real time of the first call, so due times set earlier
        // still compare correctly; a second call does not reset it.
        if (!manualNow_) manualNow_ = SteadyClock::now();
    }

    // Does nothing before UseManualTime. It only moves the clock and wakes the thread; call
    // WaitIdle afterwards to have the tasks that became due finished.
    void AdvanceManualTime(double seconds) {
        std::lock_guard lock(mutex_);
        if (!manualNow_) return;
        *manualNow_ += std::chrono::duration_cast<SteadyClock::duration>(
            std::chrono::duration<double>(std::max(0.0, seconds)));
        wake_.notify_all();
    }

private:
    // Holds the mutex except while it waits or runs a task. After every wait it starts over,
    // because an earlier task may have been added, the clock switched to manual or the Dispatcher
    // stopped.
    void Loop() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            if (!AnyDue()) idle_.notify_all();
            if (tasks_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = tasks_.begin();
            if (SteadyClock::time_point due = first->first; due > Now()) {
                // A copy of the due time: the task may be gone when the wait ends.
                if (manualNow_) {
                    // No timeout here: with manual time a task becomes due through
                    // AdvanceManualTime or a new After, and both wake this wait.
                    wake_.wait(lock);
                } else {
                    wake_.wait_until(lock, due);
                }
                continue;
            }
            // The task is moved out and erased before the lock is released, since Stop may clear
            // tasks_ while it runs.
            std::function<void()> task = std::move(first->second);
            tasks_.erase(first);
            running_ = true;
            // Unlocked during the task, which may itself call After; the mutex is not recursive.
            lock.unlock();
            task();
            lock.lock();
            running_ = false;
        }
    }

    // Under mutex_. With real time every scheduled task counts as due, so WaitIdle waits them all out.
    SteadyClock::time_point Now() const { return manualNow_ ? *manualNow_ : SteadyClock::now(); }
    bool AnyDue() const { return !tasks_.empty() && (!manualNow_ || tasks_.begin()->first <= *manualNow_); }

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<SteadyClock::time_point> manualNow_;
    std::multimap<SteadyClock::time_point, std::function<void()>> tasks_;
    bool stop_ = false;
    bool running_ = false;
    std::thread thread_;  // last: it starts once everything above exists
};

#else
// Without threads the same schedule runs on the main thread: while tasks wait, a look through the
// main-thread queue each frame runs the ones that are due, in the order they were scheduled.
class Dispatcher {
public:
    Dispatcher() : s_(std::make_shared<Shared>()) {}
    ~Dispatcher() { Stop(); }

    void After(double seconds, std::function<void()> task) {
        bool start = false;
        {
            std::lock_guard lock(s_->mutex);
            if (s_->stop) return;
            auto due = s_->Now() + std::chrono::duration_cast<SteadyClock::duration>(
                                       std::chrono::duration<double>(std::max(0.0, seconds)));
            s_->tasks.emplace(due, std::move(task));
            // True only for the task that finds no look queued, so three tasks scheduled in a row
            // start one look, not three.
            start = !std::exchange(s_->looking, true);
        }
        if (start) Look(s_);
    }

    // There is no thread to join. A look still queued finds `stop` set, or Shared gone, and does
    // not queue another.
    void Stop() {
        std::lock_guard lock(s_->mutex);
        s_->stop = true;
        s_->tasks.clear();
    }

    // Runs here what the threaded SDK would have waited for: with real time every task.
    void WaitIdle() { RunDue(*s_, true); }

    void UseManualTime() {
        std::lock_guard lock(s_->mutex);
        if (!s_->manualNow) s_->manualNow = SteadyClock::now();
    }

    void AdvanceManualTime(double seconds) {
        std::lock_guard lock(s_->mutex);
        if (!s_->manualNow) return;
        *s_->manualNow += std::chrono::duration_cast<SteadyClock::duration>(
            std::chrono::duration<double>(std::max(0.0, seconds)));
    }

private:
    // Kept apart from the Dispatcher so that a queued look, holding a weak pointer, can tell that
    // its owner is gone.
    struct Shared {
        std::mutex mutex;
        std::optional<SteadyClock::time_point> manualNow;
        std::multimap<SteadyClock::time_point, std::function<void()>> tasks;
        bool stop = false;
        bool looking = false;  // a look is queued
        SteadyClock::time_point Now() const { return manualNow ? *manualNow : SteadyClock::now(); }
    };

    static void Look(const std::weak_ptr<Shared>& weak) {
        eng::MainThreadQueue::Get().Post([weak] {
            // The strong reference keeps Shared alive through the look even if a task destroys the
            // Dispatcher.
            auto s = weak.lock();
            if (!s) return;
            RunDue(*s, false);
            std::unique_lock lock(s->mutex);
            // Decided under the lock, so a task added at this moment either is seen here or finds
            // `looking` false and starts a look itself.
            s->looking = !s->stop && !s->tasks.empty();
            if (s->looking) {
                lock.unlock();
                Look(weak);
            }
        });
    }

    // everything: with real time, tasks not yet due run too (WaitIdle's promise).
    static void RunDue(Shared& s, bool everything) {
        // The lock is taken anew for each task, because a task may schedule more or call Stop. A
        // task added with no delay during the pass runs in the same pass.
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(s.mutex);
                if (s.stop || s.tasks.empty()) return;
                auto first = s.tasks.begin();
                bool due = first->first <= s.Now() || (everything && !s.manualNow);
                if (!due) return;
                task = std::move(first->second);
                s.tasks.erase(first);
            }
            task();
        }
    }

    std::shared_ptr<Shared> s_;
};

#endif

// The fate of one load, drawn when the load starts and delivered `latency` seconds later.
struct Outcome {
    double latency = 0;
    std::optional<std::string> error;  // empty: an ad was filled
};

// Delivers one notification of an ad from the SDK thread, unless the ad was dropped meanwhile.
template <class State, class Listener, class Fn, class... A>
void Notify(Dispatcher& d, const std::shared_ptr<State>& st, Fn Listener::*member, double delay, A... args) {
    // The listener is looked up at delivery, not when scheduled, so a listener replaced meanwhile
    // gets the notification. It is copied under the lock and called outside it, so it may call
    // back into the ad.
    d.After(delay, [st, member, args...] {
        Fn fn;
        {
            std::lock_guard lock(st->mutex);
            if (!st->alive) return;
            fn = st->listener.*member;
        }
        if (fn) fn(args...);
    });
}

// What every house ad shares with the SDK thread, under its own lock.
template <class Listener>
struct AdState {
    std::mutex mutex;
    Listener listener;
    bool alive = true;
    bool loaded = false;
    uint64_t loadSerial = 0;  // only the latest load counts

    // Starts a load and returns its serial; `unload` forgets the ad loaded before.
    uint64_t BeginLoad(bool unload) {
        // With serials 1 and 2 both pending, the answer to load 1 finds loadSerial at 2 and is
        // ignored, whichever comes due first.
        std::lock_guard lock(mutex);
        if (unload) loaded = false;
        return ++loadSerial;
    }
    bool IsLoaded() {
        std::lock_guard lock(mutex);
        return loaded;
    }
    // Whether an ad was loaded; it is used up either way.
    bool TakeLoaded() {
        // Testing and clearing in one step means one loaded ad gives one show. A load still
        // pending is not cancelled and can mark the ad loaded again.
        std::lock_guard lock(mutex);
        return std::exchange(loaded, false);
    }
    // The ad is gone: nothing more reaches its listener.
    void Drop() {
        std::lock_guard lock(mutex);
        alive = false;
        listener = {};
    }
};

// Answers load `serial` from the SDK thread after the outcome's latency, unless the ad was dropped or
// loaded again meanwhile: marks it loaded or not, lets `record` note more under the ad's lock, runs
// `before` outside it, then tells the listener (`loadedArgs` go to onAdLoaded).
template <class State, class Record, class Before, class... A>
void DeliverLoad(Dispatcher& d, const std::shared_ptr<State>& st, const Outcome& o, uint64_t serial,
                 Record record, Before before, A... loadedArgs) {
    d.After(o.latency, [st, o, serial, record, before, loadedArgs...] {
        decltype(st->listener.onAdLoaded) loaded;
        decltype(st->listener.onAdFailedToLoad) failed;
        {
            std::lock_guard lock(st->mutex);
            // A superseded load ends here without telling the listener anything.
            if (!st->alive || st->loadSerial != serial) return;
            // A failed load also clears an ad kept from before, so a reload with `unload` false
            // can still end with nothing loaded.
            st->loaded = !o.error;
            // `record` runs with the ad's mutex held and must not lock it again.
            record(*st);
            if (o.error)
                failed = st->listener.onAdFailedToLoad;
            else
                loaded = st->listener.onAdLoaded;
        }
        before();
        if (failed) failed(*o.error);
        if (loaded) loaded(loadedArgs...);
    });
}

template <class State>
void RecordNothing(State&) {}
void BeforeNothing() {}

}  // namespace

// Held by shared_ptr from the SDK, its ads and the callbacks given to the view, so it can outlive
// the SDK; by then its Dispatcher is stopped.
struct DesktopAdsSdk::Core {
    HouseAdsSettings settings;
    eng::Ref<HouseAdView> view;  // taken on the main thread, only resolved there
    Dispatcher dispatcher;
    std::mutex mutex;
    std::mt19937_64 rng;
    std::string appId;

    // Drawing at the call rather than at delivery ties the results to the order of calls: the same
    // seed and the same calls give the same outcomes, whatever the threads do.
    Outcome Draw(const HouseAdUnitSettings& unit) {
        std::lock_guard lock(mutex);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        double lo = std::max(0.0, unit.latencyMin), hi = std::max(0.0, unit.latencyMax);
        if (lo > hi) std::swap(lo, hi);
        Outcome o;
        // With latencies 0.3 to 1.2, a draw of 0.5 gives 0.3 + 0.9 * 0.5 = 0.75 seconds.
        o.latency = lo + (hi - lo) * u(rng);
        // The fill rate applies only to loads that got past the network error: failureRate 0.05
        // and fillRate 0.9 bring an ad in 0.95 * 0.9 = 85.5% of loads. Draws lie in [0, 1), so a
        // rate of 0 never hits and a rate of 1 always does.
        if (u(rng) < unit.failureRate)
            o.error = "Network error";
        else if (u(rng) >= unit.fillRate)
            o.error = "No fill";
        return o;
    }
    bool Chance(double rate) {
        std::lock_guard lock(mutex);
        return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < rate;
    }
    // Main thread only.
    HouseAdView* View() const {
        // A view already marked for destruction counts as none, so callers need just the null
        // check.
        HouseAdView* v = view.Get();
        return v && !v->IsDestroyRequested() ? v : nullptr;
    }
};

namespace {

using Core = DesktopAdsSdk::Core;

// ---------------------------------------------------------------------------------------------

class HouseInterstitial : public InterstitialAd {
public:
    using State = AdState<InterstitialListener>;

    HouseInterstitial(std::shared_ptr<Core> core, InterstitialListener l)
        : core_(std::move(core)), st_(std::make_shared<State>()) {
        st_->listener = std::move(l);
    }
    // Tasks still waiting keep the state alive, find it dropped and end without calling the
    // listener.
    ~HouseInterstitial() override { st_->Drop(); }

    // The ad loaded before is forgotten at once, so IsLoaded is false until the new answer
    // arrives. The request's test devices play no part.
    void LoadAd(const AdRequest&) override {
        Outcome o = core_->Draw(core_->settings.interstitial);
        uint64_t serial = st_->BeginLoad(true);
        DeliverLoad(core_->dispatcher, st_, o, serial, RecordNothing<State>, BeforeNothing);
    }

    bool IsLoaded() const override { return st_->IsLoaded(); }

    void Show() override {
        auto& d = core_->dispatcher;
        // The ad is used up before the view is asked, so a show the view refuses still costs it
        // and a new load is needed.
        bool wasLoaded = st_->TakeLoaded();
        if (!wasLoaded) {
            Notify(d, st_, &InterstitialListener::onAdFailedToShow, 0.0,
                   std::string("The ad is not loaded."));
            return;
        }
        HouseAdView* view = core_->View();
        // Holds the core and the state rather than the ad, because the game may drop the ad while
        // the view still shows it.
        auto closed = [core = core_, st = st_] {
            Notify(core->dispatcher, st, &InterstitialListener::onAdClosed, 0.0);
        };
        if (!view || !view->ShowInterstitial(closed)) {
            Notify(d, st_, &InterstitialListener::onAdFailedToShow, 0.0,
                   std::string("No house-ad view can show it."));
            return;
        }
        // Scheduled before a later close, and due times with equal keys keep their order, so
        // onAdOpening comes ahead of onAdClosed when the view reports the close after
        // ShowInterstitial has returned.
        Notify(d, st_, &InterstitialListener::onAdOpening, 0.0);
    }

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<State> st_;
};

// ---------------------------------------------------------------------------------------------

class HouseBanner : public BannerView {
public:
    // `visible` is the game's wish and survives reloads; `height` belongs to the last answered
    // load.
    struct State : AdState<BannerListener> {
        bool visible = true;
        float height = 0;
    };

    HouseBanner(std::shared_ptr<Core> core, BannerListener l)
        : core_(std::move(core)), st_(std::make_shared<State>()) {
        st_->listener = std::move(l);
    }
    ~HouseBanner() override {
        // Dropped first, so a Refresh still in the main-thread queue finds the banner dead and
        // does not draw the strip again.
        st_->Drop();
        if (HouseAdView* v = core_->View()) v->SetBanner(false, 0);
    }

    void LoadAd(const AdRequest&) override {
        Outcome o = core_->Draw(core_->settings.banner);
        float height = core_->settings.bannerHeightPixels;
        // The old banner stays loaded and on screen during a reload; only the answer replaces it,
        // or takes it down on failure.
        uint64_t serial = st_->BeginLoad(false);
        auto record = [failed = o.error.has_value(), height](State& st) {
            st.height = failed ? 0.0f : height;
        };
        // The strip changes on the main thread, before the game hears about it.
        auto refresh = [core = core_, st = st_] {
            eng::MainThreadQueue::Get().Post(core->view, [core, st] { Refresh(*core, *st); });
        };
        DeliverLoad(core_->dispatcher, st_, o, serial, record, refresh, height);
    }

    void Show() override { SetVisible(true); }
    void Hide() override { SetVisible(false); }

    // A hidden banner still reports its height, since `visible` is not consulted.
    float GetHeightInPixels() const override {
        std::lock_guard lock(st_->mutex);
        return st_->loaded ? st_->height : 0.0f;
    }

private:
    // Main thread: draws the strip as the banner's state says now.
    static void Refresh(Core& core, State& st) {
        // Reads the state when it runs, so a late Refresh draws the latest state and not the one
        // that queued it. The values are copied under the lock and the view is called outside it.
        HouseAdView* v = core.View();
        if (!v) return;
        bool show;
        float h;
        {
            std::lock_guard lock(st.mutex);
            show = st.alive && st.loaded && st.visible;
            h = st.height;
        }
        v->SetBanner(show, show ? h : 0.0f);
    }
    // Call on the main thread, because Refresh uses the view directly. Before a banner has loaded
    // this only records the wish, and the strip follows when the load is answered.
    void SetVisible(bool visible) {
        {
            std::lock_guard lock(st_->mutex);
            st_->visible = visible;
        }
        Refresh(*core_, *st_);
    }

    std::shared_ptr<Core> core_;
    std::shared_ptr<State> st_;
};

// ---------------------------------------------------------------------------------------------

class HouseRewardedVideo : public RewardedVideoAd {
public:
    using State = AdState<RewardedVideoListener>;

    explicit HouseRewardedVideo(std::shared_ptr<Core> core)
        : core_(std::move(core)), st_(std::make_shared<State>()) {}
    ~HouseRewardedVideo() override { st_->Drop(); }

    // Also applies to notifications already scheduled, as they look the listener up at delivery.
    // One that was copied out just before can still arrive.
    void SetListener(RewardedVideoListener l) override {
        std::lock_guard lock(st_->mutex);
        st_->listener = std::move(l);
    }

    // A video loaded earlier stays playable until the answer comes; a failed answer takes it away.
    void LoadAd(const AdRequest&, const std::string&) override {
        Outcome o = core_->Draw(core_->settings.rewarded);
        uint64_t serial = st_->BeginLoad(false);
        DeliverLoad(core_->dispatcher, st_, o, serial, RecordNothing<State>, BeforeNothing);
    }

    bool IsLoaded() const override { return st_->IsLoaded(); }

    // Three things can fail in turn: no loaded video, the drawn failure and the view. Each reports
    // onAdFailedToShow through the Dispatcher, never from inside this call. The last two have
    // already used up the video.
    void Show() override {
        auto& d = core_->dispatcher;
        bool wasLoaded = st_->TakeLoaded();
        auto fail = [&](const char* why) {
            Notify(d, st_, &RewardedVideoListener::onAdFailedToShow, 0.0, std::string(why));
        };
        if (!wasLoaded) return fail("The video is not loaded.");
        if (core_->Chance(core_->settings.rewardedShowFailureRate)) return fail("Internal error.");
        HouseAdView* view = core_->View();
        HouseAdView::RewardedHandlers h;
        // The reward and the close are separate notifications, delivered in the order the view
        // calls these handlers.
        h.rewarded = [core = core_, st = st_] {
            Notify(core->dispatcher, st, &RewardedVideoListener::onAdRewarded, 0.0, Reward{"coins", 1});
        };
        h.closed = [core = core_, st = st_] {
            Notify(core->dispatcher, st, &RewardedVideoListener::onAdClosed, 0.0);
        };
        if (!view || !view->ShowRewarded(core_->settings.rewardedSeconds, std::move(h)))
            return fail("No house-ad view can show it.");
        Notify(d, st_, &RewardedVideoListener::onAdOpening, 0.0);
        Notify(d, st_, &RewardedVideoListener::onAdStarted, 0.0);
    }

private:
    std::shared_ptr<Core> core_;
    std::shared_ptr<State> st_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

DesktopAdsSdk::DesktopAdsSdk(HouseAdsSettings settings, eng::Ref<HouseAdView> view)
    : core_(std::make_shared<Core>()) {
    core_->settings = settings;
    core_->view = view;
    // A seed other than 0 makes a run repeatable; 0 takes a new one from the system.
    core_->rng.seed(settings.seed != 0 ? settings.seed : std::random_device{}());
    rewarded_ = std::make_unique<HouseRewardedVideo>(core_);
}

// The rewarded video is silenced first, then Stop discards what waits and joins the thread where
// there is one. Interstitials and banners the game still holds keep Core alive, but get no more
// notifications.
DesktopAdsSdk::~DesktopAdsSdk() {
    rewarded_.reset();
    core_->dispatcher.Stop();
}

void DesktopAdsSdk::Initialize(const std::string& appId) {
    std::lock_guard lock(core_->mutex);
    core_->appId = appId;
}

std::string DesktopAdsSdk::AppId() const {
    std::lock_guard lock(core_->mutex);
    return core_->appId;
}

// The ad unit id is not used: interstitials share the same settings and generator.
std::unique_ptr<InterstitialAd> DesktopAdsSdk::CreateInterstitial(const std::string&,
                                                                  InterstitialListener listener) {
    return std::make_unique<HouseInterstitial>(core_, std::move(listener));
}

// Unit id, size and position are ignored; the height comes from the settings, and the view draws
// the strip.
std::unique_ptr<BannerView> DesktopAdsSdk::CreateBanner(const std::string&, AdSize, AdPosition,
                                                        BannerListener listener) {
    return std::make_unique<HouseBanner>(core_, std::move(listener));
}

// The reference is valid only as long as this SDK object lives.
RewardedVideoAd& DesktopAdsSdk::RewardedVideo() {
    return *rewarded_;
}

void DesktopAdsSdk::WaitIdle() {
    core_->dispatcher.WaitIdle();
}

void DesktopAdsSdk::UseManualTime() {
    core_->dispatcher.UseManualTime();
}

// Has an effect only after UseManualTime. An answer with latency 0.75 stays pending after
// advancing 0.5 and comes due after another 0.25.
void DesktopAdsSdk::AdvanceManualTime(double seconds) {
    core_->dispatcher.AdvanceManualTime(seconds);
}
