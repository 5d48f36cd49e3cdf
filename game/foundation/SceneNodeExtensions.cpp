/*
 * Keeps the list of nodes that outlive scene loads and uses it to turn away later copies by name.
 * UniqueDontDestroySceneNode enters its node from Awake, and both destroy calls take a node off
 * the list before the engine destroys it.
 */
#include "game/foundation/SceneNodeExtensions.h"

#include <algorithm>

#include "engine/core/Engine.h"

std::vector<eng::Ref<eng::Node>>& SceneNodeExtensions::ddolObjects() {
    static std::vector<eng::Ref<eng::Node>> objects;
    return objects;
}

void SceneNodeExtensions::KeepAcrossSceneLoads(eng::Node* node, bool preventCopiesWithSameName) {
    eng::Engine* engine = eng::Engine::Current();
    if (!node || !engine) return;
    auto& kept = ddolObjects();
    std::erase_if(kept, [](const eng::Ref<eng::Node>& r) { return !r.Get(); });
    if (preventCopiesWithSameName) {
        for (auto& r : kept) {
            eng::Node* other = r.Get();
            // A namesake already waiting for destruction does not count, so its replacement can be
            // kept in the same frame.
            if (other && other != node && !other->IsDestroyRequested() && other->Name() == node->Name()) {
                // The node is gone after this call, so the method must return without touching it
                // again.
                engine->DestroyImmediate(node);
                return;
            }
        }
    }
    engine->KeepAcrossLoads(node);
    // Keeping the same node twice leaves one entry.
    if (std::none_of(kept.begin(), kept.end(),
                     [node](const eng::Ref<eng::Node>& r) { return r.Get() == node; }))
        kept.emplace_back(node);
}

void SceneNodeExtensions::Forget(eng::Node* node) {
    std::erase_if(ddolObjects(),
                  [node](const eng::Ref<eng::Node>& r) { return !r.Get() || r.Get() == node; });
}

void SceneNodeExtensions::Destroy(eng::Node* node) {
    if (!node) return;
    Forget(node);
    if (auto* e = eng::Engine::Current()) e->Destroy(node);
}

void SceneNodeExtensions::DestroyImmediate(eng::Node* node) {
    if (!node) return;
    Forget(node);
    if (auto* e = eng::Engine::Current()) e->DestroyImmediate(node);
}

void UniqueDontDestroySceneNode::Awake() {
    SceneNodeExtensions::KeepAcrossSceneLoads(GetNode(), true);
}
