#include "game/progress/view/QuestManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {
eng::InstanceLookup<QuestManager> g_instance;
}

QuestManager* QuestManager::Instance() {
    return g_instance.Get();
}

void QuestManager::RegisterProgress(QuestType questType, int progressDelta) {
    RegisterProgress(questType, 0, progressDelta);
}

void QuestManager::RegisterProgress(QuestType questType, int questParam, int progressDelta) {
    const char* name = QuestTypeName(questType);
    eng::Log::Info("QUESTS: progress {} ({}) param {} {:+}", name ? name : "unknown", int(questType),
                   questParam, progressDelta);
    OnQuestProgress.Emit();
}
