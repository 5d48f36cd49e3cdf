#pragma once
// Where every counted action of the game is reported: a fill, a drink, an addition, a purchase, a
// video, a mix, a shake, a won minigame. The quest rules (QuestBook: slots, records, new quests,
// payment) as a scene component: it loads the quests when made, counts each report towards the
// open quest of that type and raises OnQuestProgress; the quest view pays finished quests while
// the player looks at them (CompleteQuests). Paying goes to the money manager as one change,
// sends CompleteMission per quest and plays completeSound.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "game/content/QuestType.h"
#include "game/progress/QuestBook.h"

class AudioComponent;

class QuestManager : public eng::Component, public QuestBook {
public:
    using QuestType = ::QuestType;

    // The live manager of the loaded scenes, or null (reporters then count nothing).
    static QuestManager* Instance();
    // One action of a type, reported to the live manager if there is one (the reporters' call).
    static void Count(QuestType questType);
    // Reports progressDelta actions of a type, with the parameter 0.
    void RegisterProgress(QuestType questType, int progressDelta);
    // Reports progressDelta actions of a type whose quests may carry a parameter.
    void RegisterProgress(QuestType questType, int questParam, int progressDelta);

    // Played when quests pay (may be absent).
    eng::Ref<AudioComponent> completeSound;
    // Raised after every registered progress that a quest counted.
    eng::Signal<> OnQuestProgress;

protected:
    // Loads the quests (the builder sets maxQuests and typeSettings first).
    void Awake() override;
    void PayCoins(int total) override;
    void QuestCompleted(const QuestInfo& quest) override;
    void QuestEmerged() override;
    void PlayCompleteSound() override;
};
