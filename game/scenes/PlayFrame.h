#pragma once
// The play screen's frame: its buttons in five sliding groups, the coin counter, the layer of
// its windows, the shake hint, and the managers that animate and run them.
#include <vector>

#include "engine/core/Core.h"
#include "game/progress/QuestBook.h"

class AudioComponent;
class MoneyManager;
class PlayScreenManager;
class PlayScreenTweens;
class PopupAnimation;
class QuestManager;
class QuestView;
namespace eng {
class Button;
}
class SettingsManager;

namespace PlayFrame {

struct Frame {
    PlayScreenManager* manager = nullptr;
    PlayScreenTweens* tweens = nullptr;
    MoneyManager* money = nullptr;
    PopupAnimation* hintShake = nullptr;
    // The first-time hints (inactive until FirstTimeHints shows them).
    eng::Node* addHint = nullptr;
    eng::Node* drinkHint = nullptr;
    eng::Node* popups = nullptr;
    // Inside the popup layer, under its windows: where the tools' buttons go.
    eng::Node* toolButtons = nullptr;
    QuestManager* quests = nullptr;
    QuestView* questView = nullptr;
    SettingsManager* settings = nullptr;
};

// Quest slots on the play screen.
constexpr int kMaxQuests = 3;
// How each quest type is offered: from which quest on, and the counts it asks for.
std::vector<QuestBook::QuestTypeInfo> QuestTypeSettings();

struct Quests {
    QuestManager* manager = nullptr;
    QuestView* view = nullptr;
};
// The quest manager, the quest window under `popups` and, on `openButton` (may be null), the badge
// and the click that opens the window.
Quests BuildQuests(eng::Scene& scene, eng::Node* popups, eng::Button* openButton);

// Builds the frame on the play screen's canvas; `music` is the screen's music.
Frame Build(eng::Scene& scene, eng::Node* canvas, AudioComponent* music);

}  // namespace PlayFrame
