#pragma once
// Where every counted action of the game is reported: a fill, a drink, an addition, a purchase, a
// video, a mix, a shake, a won minigame. For now it only logs the step and raises OnQuestProgress;
// the quests themselves (slots, records, rewards) build on these calls.
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/content/QuestType.h"

class QuestManager : public eng::Component {
public:
    using QuestType = ::QuestType;

    // The live manager of the loaded scenes, or null (reporters then count nothing).
    static QuestManager* Instance();
    // Reports progressDelta actions of a type, with the parameter 0.
    void RegisterProgress(QuestType questType, int progressDelta);
    // Reports progressDelta actions of a type whose quests may carry a parameter.
    void RegisterProgress(QuestType questType, int questParam, int progressDelta);

    // Raised after every registered progress.
    eng::Signal<> OnQuestProgress;
};
