#pragma once
// The quest panel and its badge. The panel is a scrolling window with one row per quest slot: the
// quest's description, its progress "p / r", its reward and a check mark once done. Finished quests
// are paid only while the panel is open (when it has finished opening, and whenever progress
// finishes one while it is open): each refilled row then shows a snapshot of the old quest that
// fades out sliding to the left, and fades back in with the new quest. While the panel is closed
// a badge counts new quests, and then the finished ones. Rows of empty slots (no type left) are
// hidden for good; when none is left, `noMoreQuests` shows.
//
// Descriptions are built from localized words (QuestDescriptionProvider) with a plural rule of three
// forms: one, two to four, other.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/progress/QuestBook.h"

class PopupScroll;
namespace LoomTools {
class LoomTextSource;
}

class QuestView : public eng::Component {
public:
    using QuestInfo = QuestBook::QuestInfo;
    using QuestType = QuestBook::QuestType;

    // One row of the panel.
    class SingleQuestView {
    public:
        // Seconds a switch waits before the row is redrawn, the fade of each half, the slide.
        static constexpr float SWITCH_REFRESH_DELAY = 0.6f;
        static constexpr float SWITCH_FADE_TIME = 0.2f;
        static constexpr float SWITCH_SLIDE = 100.0f;
        // Seconds a switch waits while the row's previous switch still runs.
        static constexpr float SWITCH_BUSY_WAIT = 1.0f;

        eng::Ref<eng::Node> parent;
        eng::Ref<eng::Text> descriptionText;
        eng::Ref<eng::Text> progressText;  // may be absent
        eng::Ref<eng::Text> rewardText;
        // Laid out again after its texts change (may be absent).
        eng::Ref<eng::Node> progressLayout;
        eng::Ref<eng::Node> isDoneCheckmark;
        // The running switch, or an inactive handle.
        eng::Sequence switchSq;
        // Builds a row of the same look, empty, under the given node; the engine copies no nodes, so
        // the switch's snapshot is such a row with this row's state copied in.
        std::function<eng::Node*(eng::Node* under)> makeSnapshot;
        // What the switch's tweens belong to (the quest view).
        eng::Ref<eng::Component> owner;

        bool IsPermanentlyHidden() const { return m_isPermanentlyHidden; }
        // Stores the value and shows `parent` only while it is false.
        void SetIsPermanentlyHidden(bool value);

        // Writes the quest into the row; isDone: progress has reached the requirement, which the
        // check mark shows. Showing a row does not unhide it.
        void Show(const QuestInfo& quest, bool& isDone);
        // Slides a snapshot of the row out to the left and fades the row back in; OnReadyToRefresh
        // redraws it with its new quest while it is hidden. Waits first while a switch still runs.
        void SwitchToNextQuest(std::function<void()> OnReadyToRefresh);
        // Strips the rich-text tags from the label's text.
        static void PoorText(eng::Text* label);
        // The text without its complete "<...>" tags; a "<" with no ">" after it is kept as text.
        static std::string PoorText(std::string text);

    private:
        void PerformSwitch(const std::function<void()>& OnReadyToRefresh);
        // Shows the row again after its switch (unless hidden for good), at full size.
        void ComeBack(eng::Node* row) const;
        bool m_isPermanentlyHidden = false;
    };

    // Quest descriptions from localized words.
    class QuestDescriptionProvider {
    public:
        enum class Parts {
            Separator = 0,
            Amount = 1,
            AdsReward = 2,
            Cocktails = 3,
            Fruits = 4,
            Ice = 5,
            Straws = 6,
            Glasses = 7,
            Stickers = 8,
            Money = 9,
            Games = 10,
        };
        static constexpr int PARTS_COUNT = 11;

        // The token of each part ("%", "N", "ADS_N", "COCKTAILS", ...).
        static std::string_view code(Parts part);
        // The pattern of each quest type: its pieces joined by the separator.
        static const std::string& defaultPatterns(QuestType type);

        // The description of a quest: Format with its type's default pattern.
        static std::string Get(const QuestInfo& quest, LoomTools::LoomTextSource* source = nullptr);
        // Each "%"-separated piece of the pattern replaced (a number, a plural word, or the text of
        // the piece as a key), joined with single spaces. Texts come from `source`, or from the
        // shared LoomLocalizationManager when it is null.
        static std::string Format(const QuestInfo& quest, const std::string& pattern,
                                  LoomTools::LoomTextSource* source = nullptr);
        // "_regular" when the tens digit of |n| is 1, else "_1" for a last digit 1, "_234" for 2 to
        // 4, "_regular" for the rest.
        static std::string_view PluralEnding(int n);
    };

    // The live view of the loaded scenes, or null.
    static QuestView* Instance();

    // The panel.
    eng::Ref<PopupScroll> questsPopup;
    // The badge.
    eng::Ref<eng::Node> notificationGroup;
    eng::Ref<eng::Text> notificationText;
    // One row per quest slot (set when the view is built; its switches keep pointers to the rows).
    std::vector<SingleQuestView> singleViews;
    // Shown when no quest with a type is left.
    eng::Ref<eng::Node> noMoreQuests;

    int Notifications() const { return m_notifications; }
    // Stores the count, shows the badge only above 0 and writes the count into it.
    void SetNotifications(int value);

    // Redraws every row from the quest manager's slots; pays and refills when the panel is open
    // and a quest is done, else counts the done quests on the badge.
    void RefreshSingleQuestViews();
    // A quest was generated: counted on the badge while the panel is closed.
    void NewQuestEmerged();
    // Opens the panel; finished quests pay once it has finished opening.
    void ShowQuestPanel();
    void HideQuestPanel();
    // Pays and refills the finished quests, then animates the rows that showed them.
    void CheckFinishedAndNewQuests();

    // The panel is open: shown and standing still, not yet hiding.
    bool IsPanelOpen() const;

protected:
    void Awake() override;
    void Start() override;

private:
    int m_notifications = 0;
    eng::ScopedConnection progressLink_;
};
