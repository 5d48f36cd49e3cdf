#pragma once
// The five daily rewards on the start screen: coins, the rainbow ice, the golden stickers, the
// extra cocktail and the golden tools, one per visit and at most one every 20 hours
// (DailyRewardRules). The reward button shakes while a reward waits; it opens the window, and
// closing the window collects. Every reward but the coins stays for good and is granted again
// at each launch; a reward whose effect belongs to another part of the game (the extra cocktail)
// runs once that part has defined its action.
//
// The day and the wait are worked out once per run (a reward that falls due while the game runs
// waits for the next launch). Collecting writes the day, the time and the coins in one store
// transaction, so a crash can neither pay twice nor lose the day.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Widgets.h"
#include "game/progress/DailyRewardRules.h"

class AudioComponent;
class PopupDailyReward;
class UiStarBurst;

class DailyRewardManager : public eng::Component {
public:
    // The value of each type is also the day that grants it.
    enum class RewardType : int32_t {
        Undefined = 0,
        Coins = 1,
        RainbowIce = 2,
        GoldenStickers = 3,
        ExtraDrink = 4,
        GoldenShaker = 5
    };

    class RewardInfo {
    public:
        RewardType rewardType = RewardType::Undefined;
        // Due in this run.
        bool isConfirmed = false;
        // Its action has run in this run.
        bool isActionPerformed = false;
        // What granting it does; may be absent until its owner defines it.
        std::function<void()> action;
        // Everything but the coins is kept after its day.
        bool IsPersistent() const { return rewardType != RewardType::Coins; }
    };

    static constexpr const char* PREFS_DAY_KEY = DailyRewardRules::PREFS_DAY_KEY;
    // The in-memory flag the golden tools set.
    static constexpr const char* GOLDEN_TOOLS_KEY = "GoldenTools";

    // The live manager, or null.
    static DailyRewardManager* Instance();

    // The next day to collect, 1 to 6 (6: all collected); read from the store by each manager made.
    static int REWARD_DAY();
    static void SetREWARD_DAY(int day);
    // Whether a reward is waiting now: worked out on first read and kept for the run.
    static bool REWARD_STATUS();
    // Sets the kept answer; nothing makes the next read work it out again.
    static void SetREWARD_STATUS(std::optional<bool> value);

    eng::Ref<eng::Button> rewardButton;
    // Its bool "Shake" makes the button wobble.
    eng::Ref<eng::Animator> rewardButtonAnimator;
    // Stars thrown each time the wobbling button passes upright.
    eng::Ref<UiStarBurst> starParticleSystem;
    eng::Ref<PopupDailyReward> popupView;
    eng::Ref<AudioComponent> getRewardSound;

    // One entry per type, Coins to GoldenShaker, made with the manager.
    std::vector<RewardInfo> rewardInfos;

    DailyRewardManager();

    // The reward button's action: opens the window.
    void ShowPopup();
    // Both window buttons' action: collects a waiting reward, then closes the window.
    void HidePopup();
    // The button shakes while a reward waits (the start page calls it each time it shows).
    void SetShaking();
    // Sets what granting `type` does and runs every due action not yet run.
    void DefineRewardAction(RewardType type, std::function<void()> action);
    // Marks due every reward up to `day` (the coins only on day 1 when just collected), then
    // runs the due actions.
    void ConfirmAllRewardsUpUntilDay(int day, bool justUnlocked);
    // Runs, in list order, each due action that has not run in this run.
    void PerformAllRewardActions();

    RewardInfo* Info(RewardType type);

protected:
    void Awake() override;
    void Start() override;

private:
    void ApplyShake(bool on);
    void PayCoins();
    bool started_ = false;
};
