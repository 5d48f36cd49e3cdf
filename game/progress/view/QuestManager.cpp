/*
 * Connects the quest rules to money, analytics, sound and the quest view. A report enters through
 * Count or RegisterProgress and ends in AddProgress, whose result decides whether OnQuestProgress
 * is raised. The overrides below supply the scene's side of paying, completing and opening quests,
 * and they tolerate a missing view, sound or money manager.
 */
#include "game/progress/view/QuestManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioComponent.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestView.h"

QuestManager* QuestManager::Instance() {
    static eng::InstanceLookup<QuestManager> lookup;
    return lookup.Get();
}

void QuestManager::Count(QuestType questType) {
    if (QuestManager* q = Instance()) q->RegisterProgress(questType, 1);
}

void QuestManager::Awake() {
    Load();
}

void QuestManager::RegisterProgress(QuestType questType, int progressDelta) {
    // Both overloads end in the three-argument version, so a report is logged and counted in one
    // place.
    RegisterProgress(questType, 0, progressDelta);
}

void QuestManager::RegisterProgress(QuestType questType, int questParam, int progressDelta) {
    // Every report is logged, counted or not: the log shows what the game reported.
    const char* name = QuestTypeName(questType);
    eng::Log::Info("QUESTS: progress {} ({}) param {} {:+}", name ? name : "unknown", int(questType),
                   questParam, progressDelta);
    // Stored before anyone hears of it: the step counts even if the player never opens the quests.
    if (AddProgress(questType, questParam, progressDelta)) OnQuestProgress.Emit();
}

void QuestManager::PayCoins(int total) {
    if (MoneyManager* money = MoneyManager::Instance()) {
        // Going through the manager lets its display and analytics follow the payment; returning
        // here keeps the fallback below from paying the same total twice.
        money->RegisterChange(total);
        return;
    }
    eng::Log::Warning("QUESTS: no money manager on the screen; {} coins go straight to the balance", total);
    QuestBook::PayCoins(total);
}

void QuestManager::QuestCompleted(const QuestInfo& quest) {
    (void)quest;
    AnalyticsManager::Send(AnalyticsManager::Event::CompleteMission);
}

void QuestManager::QuestEmerged() {
    if (QuestView* view = QuestView::Instance()) view->NewQuestEmerged();
}

void QuestManager::PlayCompleteSound() {
    if (AudioComponent* sound = completeSound.Get()) sound->Execute();
}
