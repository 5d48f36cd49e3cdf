#pragma once
// The daily-reward window: one row per day, days already collected with their check mark, days to
// come dimmed. When today's reward is waiting its mark falls into place once the window stands
// still and the yes button wakes; otherwise the window only shows where the player stands.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Groups.h"
#include "engine/ui/Text.h"
#include "game/screens/PopupView.h"

class PopupDailyReward : public PopupYesNo {
public:
    struct DailyRewardItem {
        // Dims the whole row.
        eng::Ref<eng::CanvasGroup> itemGroup;
        int day = 0;
        eng::Ref<eng::Text> dayText;
        // The check mark's node.
        eng::Ref<eng::Node> achievedMark;
        // The mark's graphic, looked up on first use.
        eng::Ref<eng::Graphic> m_markGr;
        // The mark's running animation.
        eng::Sequence markSq;

        eng::Graphic* MarkGraphic();
    };

    // One row per day, in order.
    std::vector<DailyRewardItem> dailyRewards;
    // Opaque when the window starts to show; fades away once it stands still.
    eng::Ref<eng::Graphic> hidePanel;
    // Text key of the word printed before each day number.
    std::string localeKeyDay;
    eng::Color pastDaysColor = eng::Color::White();
    eng::Color futureDaysColor = eng::Color::White();
    // Raised after the window has hidden.
    std::function<void()> OnHideRewardPopup;
    // Whether the focused day's reward is waiting.
    std::function<bool()> MustNotifyThisDay;
    // The index in dailyRewards of the row the window focuses on (-1 before DefineDay).
    int currentDayItem = -1;

    // Focuses the row of `day` (the last row, logged, when there is none).
    void DefineDay(int day, std::function<bool()> MustNotify);
    DailyRewardItem* CurrentDayItem();

protected:
    void StartShow() override;
    void AfterShow() override;
    void StartHide() override;
    void AfterHide() override;

private:
    bool MustNotify() const { return MustNotifyThisDay && MustNotifyThisDay(); }
    void SetYes(bool on);
};
