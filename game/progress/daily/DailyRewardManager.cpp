/*
 * Grants the daily rewards: it tracks which are due, runs what each one does and drives the
 * shaking button and the window. A reward's action runs once it is both confirmed and defined, in
 * whichever order that happens, because both ConfirmAllRewardsUpUntilDay and DefineRewardAction
 * end in PerformAllRewardActions. Start confirms the rewards of earlier days, and HidePopup
 * confirms today's and stores the next day. The day and the waiting answer live in the engine's
 * state rather than in the manager, so they outlast a scene change.
 */
#include "game/progress/daily/DailyRewardManager.h"

#include "engine/platform/Device.h"
#include "engine/store/Store.h"
#include "engine/tween/Tween.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioComponent.h"
#include "game/content/BalanceData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/foundation/GameStaticData.h"
#include "game/layout/RotationChangeListener.h"
#include "game/progress/CoinBalance.h"
#include "game/progress/daily/PopupDailyReward.h"
#include "game/progress/view/MoneyManager.h"
#include "game/screens/UiStarBurst.h"

namespace {

// What the rewards know for one run: held by the engine, so each run (and each test's engine)
// works the wait out once, afresh.
struct DailyRewardState : eng::System {
    int day = DailyRewardRules::FIRST_DAY;
    // Empty until REWARD_STATUS first works the answer out.
    std::optional<bool> status;
};

DailyRewardState& State() {
    eng::Engine* engine = eng::Engine::Current();
    if (!engine) {
        // Without an engine, all callers share this one state for as long as the process lives.
        static DailyRewardState orphan;
        return orphan;
    }
    return engine->GetSystem<DailyRewardState>();
}

// Evaluate is given this order along with the stored time, so it follows the device's preferred
// language and country.
DailyRewardRules::DateOrder DeviceDateOrder() {
    eng::Locale locale = eng::Device::PreferredLocale();
    return DailyRewardRules::DateOrderFor(locale.language, locale.country);
}

}  // namespace

DailyRewardManager* DailyRewardManager::Instance() {
    static eng::InstanceLookup<DailyRewardManager> lookup;
    return lookup.Get();
}

int DailyRewardManager::REWARD_DAY() {
    return State().day;
}

// Changes only the value in memory and does not clamp it; the callers here clamp first, and
// HidePopup writes the store itself.
void DailyRewardManager::SetREWARD_DAY(int day) {
    State().day = day;
}

// The answer depends on the day, so the day must be set before the first read; the manager's
// constructor does that.
bool DailyRewardManager::REWARD_STATUS() {
    DailyRewardState& s = State();
    if (!s.status) {
        eng::Store& store = eng::Store::Current();
        std::optional<std::string> stored = store.GetString(DailyRewardRules::PREFS_TIME_KEY);
        DailyRewardRules::Status st =
            DailyRewardRules::Evaluate(s.day, stored, eng::WallClock::Now(), DeviceDateOrder());
        // Evaluate may hand back a time that has to take the place of the stored one; it is
        // written once, together with the first answer.
        if (st.replaceStoredTime)
            (void)store.SetString(DailyRewardRules::PREFS_TIME_KEY,
                                  DailyRewardRules::FormatStoredTime(*st.replaceStoredTime));
        s.status = st.waiting;
    }
    return *s.status;
}

void DailyRewardManager::SetREWARD_STATUS(std::optional<bool> value) {
    State().status = value;
}

DailyRewardManager::DailyRewardManager() {
    // Made at once, so whoever defines an action (the carousel, as it is created) finds its entry.
    for (RewardType t : {RewardType::Coins, RewardType::RainbowIce, RewardType::GoldenStickers,
                         RewardType::ExtraDrink, RewardType::GoldenShaker}) {
        RewardInfo info;
        info.rewardType = t;
        rewardInfos.push_back(std::move(info));
    }
    // Starts at day 1 when nothing is stored. The kept status is left alone, so a second manager
    // in the same run does not work the wait out again.
    SetREWARD_DAY(DailyRewardRules::ClampDay(eng::Store::Current().GetInt(PREFS_DAY_KEY, 1)));
}

// Null for a type without an entry, such as Undefined. The pointer leads into rewardInfos and
// holds only while that vector does not grow.
DailyRewardManager::RewardInfo* DailyRewardManager::Info(RewardType type) {
    for (RewardInfo& r : rewardInfos)
        if (r.rewardType == type) return &r;
    return nullptr;
}

void DailyRewardManager::Awake() {
    if (eng::Animator* animator = rewardButtonAnimator.Get()) {
        // The binding holds a reference that can turn null instead of a bare pointer, so a call
        // after the manager is gone does nothing.
        eng::Ref<DailyRewardManager> self(this);
        animator->Bind("Shake", [self](bool on) {
            if (DailyRewardManager* m = self.Get()) m->ApplyShake(on);
        });
    }
}

// The earlier rewards are confirmed before their actions are defined, so each definition below
// grants its reward at once when it is due.
void DailyRewardManager::Start() {
    started_ = true;
    eng::Ref<UiStarBurst> stars = starParticleSystem;
    if (eng::Button* button = rewardButton.Get()) {
        auto* listener = button->node().GetComponent<RotationChangeListener>();
        if (!listener) listener = button->node().AddComponent<RotationChangeListener>();
        listener->callback = [stars] {
            if (UiStarBurst* burst = stars.Get()) burst->Emit(3);
        };
    }
    eng::Ref<eng::Button> buttonRef = rewardButton;
    // Gives back the button that ShowPopup switched off.
    if (PopupDailyReward* popup = popupView.Get())
        popup->OnHideRewardPopup = [buttonRef] {
            if (eng::Button* b = buttonRef.Get()) b->SetInteractable(true);
        };

    // If the next day is 4, this confirms the rewards of days 2 and 3. Passing false keeps the
    // coins of day 1 from being paid again at each launch.
    ConfirmAllRewardsUpUntilDay(REWARD_DAY() - 1, false);
    // Capturing this is enough here, since the action is kept in the manager's own rewardInfos.
    DefineRewardAction(RewardType::Coins, [this] { PayCoins(); });
    DefineRewardAction(RewardType::RainbowIce, [] {
        if (IngredientData* ingredients = IngredientData::Instance()) ingredients->UnlockRainbow();
    });
    DefineRewardAction(RewardType::GoldenStickers, [] {
        if (StickerData* stickers = StickerData::Instance()) stickers->UnlockGolden();
    });
    DefineRewardAction(RewardType::GoldenShaker, [] { GameStaticData::Set(GOLDEN_TOOLS_KEY, true); });
    // Shows the reward that waits or, when none does, the last one collected: with day 3 next and
    // nothing waiting, day 2. The function reads the status afresh at each call.
    if (PopupDailyReward* popup = popupView.Get())
        popup->DefineDay(REWARD_STATUS() ? REWARD_DAY() : REWARD_DAY() - 1, [] { return REWARD_STATUS(); });
}

void DailyRewardManager::PayCoins() {
    const BalanceData* balance = BalanceData::Instance();
    const int coins = balance ? balance->coinsForDailyReward : 0;
    // A live counter keeps its own balance in memory, so the coins must go through it; a change
    // made only in the store would leave that balance behind.
    if (MoneyManager* money = MoneyManager::Instance()) {
        money->RegisterChange(coins);
        return;
    }
    // No counter on this screen: the balance in the store takes the coins all the same.
    CoinBalance purse;
    purse.RegisterChange(coins);
}

// Compares each type's number with the day. Collecting on day 3 confirms types 2 and 3, of which 2
// has normally run already and is skipped; the coins need day 1 and justUnlocked together.
void DailyRewardManager::ConfirmAllRewardsUpUntilDay(int day, bool justUnlocked) {
    for (RewardInfo& r : rewardInfos) {
        if (r.rewardType == RewardType::Coins) {
            if (day == 1 && justUnlocked) r.isConfirmed = true;
        } else if (int(r.rewardType) <= day) {
            r.isConfirmed = true;
        }
    }
    PerformAllRewardActions();
}

// An entry that is confirmed but has no action is passed over and stays due until
// DefineRewardAction supplies one. Actions must not add entries to rewardInfos, because this loop
// is walking it.
void DailyRewardManager::PerformAllRewardActions() {
    for (RewardInfo& r : rewardInfos) {
        if (!r.isConfirmed || r.isActionPerformed || !r.action) continue;
        r.isActionPerformed = true;  // before it runs: an action that defines another must not run twice
        // A copy is run because the action may call DefineRewardAction for its own type, which
        // would replace the stored function while it executes.
        std::function<void()> run = r.action;
        run();
    }
}

// A reward already granted in this run is not granted again when its action is redefined.
void DailyRewardManager::DefineRewardAction(RewardType type, std::function<void()> action) {
    RewardInfo* info = Info(type);
    if (!info) {
        eng::Log::Warning("DAILY REWARD: no reward of type {}", int(type));
        return;
    }
    info->action = std::move(action);
    PerformAllRewardActions();
}

void DailyRewardManager::SetShaking() {
    if (eng::Animator* animator = rewardButtonAnimator.Get()) animator->SetBool("Shake", REWARD_STATUS());
}

void DailyRewardManager::ShowPopup() {
    PopupDailyReward* popup = popupView.Get();
    if (!popup) {
        eng::Log::Error("DAILY REWARD: no window to show");
        return;
    }
    eng::Ref<DailyRewardManager> self(this);
    auto hide = [self] {
        if (DailyRewardManager* m = self.Get()) m->HidePopup();
    };
    // Both window buttons get the same function, so either one collects.
    popup->DefineOptions(hide, hide);
    if (eng::Button* b = rewardButton.Get()) b->SetInteractable(false);
    // When the window does not open, the button has to be given back here, as there will be no
    // closing to do it.
    if (!popup->Show()) {
        if (eng::Button* b = rewardButton.Get()) b->SetInteractable(true);
    }
}

void DailyRewardManager::HidePopup() {
    if (REWARD_STATUS()) {
        // Taken before the day moves on, because the confirmation and the next day both start from
        // the day being collected.
        const int day = REWARD_DAY();
        eng::Store& store = eng::Store::Current();
        {
            // The reward, the next day and the time belong together: all of them or none.
            eng::Store::Transaction transaction(store);
            // Runs the reward's action inside the transaction, so on day 1 the coins are stored
            // together with day 2 and the time.
            ConfirmAllRewardsUpUntilDay(day, true);
            SetREWARD_DAY(DailyRewardRules::ClampDay(day + 1));
            (void)store.SetInt(PREFS_DAY_KEY, REWARD_DAY());
            (void)store.SetString(DailyRewardRules::PREFS_TIME_KEY,
                                  DailyRewardRules::FormatStoredTime(eng::WallClock::Now()));
            if (eng::Status committed = transaction.Commit(); !committed)
                eng::Log::Error("DAILY REWARD: the collection could not be stored: {}",
                                committed.ErrorMessage());
        }
        if (AudioComponent* sound = getRewardSound.Get()) sound->Execute();
        AnalyticsManager::Send(AnalyticsManager::Event::GetDailyBonus);
        // Must come before SetShaking, which reads it to stop the wobble. It also makes a second
        // HidePopup close the window without collecting again.
        SetREWARD_STATUS(false);
        SetShaking();
    }
    if (PopupDailyReward* popup = popupView.Get()) popup->Hide();
}

// Any running wobble is killed first, so repeated calls do not stack, and the rotation is reset
// because a killed tween can leave the button tilted. The loop of 0.9 + 1.1 = 2 seconds has no end
// of its own; a later call stops it through the same id.
void DailyRewardManager::ApplyShake(bool on) {
    eng::Button* button = rewardButton.Get();
    if (!button) return;
    eng::Node* n = &button->node();
    eng::TweenId id(this);
    if (eng::TweenRunner* r = eng::TweenRunner::Current()) r->Kill(id);
    n->SetLocalRotation(0);
    if (!on) return;
    // A wobble through upright and back every two seconds; each pass through upright throws stars.
    eng::Sequence::Create(this)
        .Append(eng::Tween::PunchRotation(n, 14, 0.9f, 6, 0.8f))
        .AppendInterval(1.1f)
        .SetLoops(-1)
        .SetId(id);
}
