/*
 * Gives the game one shared text manager: a live one found by the lookup, or a new node and
 * component, set up before Init and then kept across scene loads.
 */
#include "game/localization/LoomLocalizationManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "game/foundation/SceneNodeExtensions.h"

namespace LoomTools {

LoomLocalizationManager* LoomLocalizationManager::Instance() {
    static eng::InstanceLookup<LoomLocalizationManager> lookup;
    if (auto* found = lookup.Get()) return found;
    eng::Engine* engine = eng::Engine::Current();
    // No failure is remembered, so a later call tries again.
    if (!engine) return nullptr;
    eng::Node* node = engine->CreateNode("Auto_LoomLocalizationManager");
    auto* manager = node->AddComponent<LoomLocalizationManager>();
    manager->resource = "Localization";
    manager->runtimeLanguageDefinition = true;
    manager->Init();
    SceneNodeExtensions::KeepAcrossSceneLoads(node, false);
    return manager;
}

}  // namespace LoomTools
