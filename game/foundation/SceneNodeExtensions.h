#pragma once
// Scene nodes that survive scene loads, without copies: a scene loaded again brings fresh
// copies of its kept nodes, and those remove themselves so the first instances stay.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

class SceneNodeExtensions {
public:
    // The nodes made to survive scene loads (entries read null once their node is gone).
    static std::vector<eng::Ref<eng::Node>>& ddolObjects();

    // Keeps `node` across scene loads; with preventCopiesWithSameName, a newcomer named like a
    // kept node that still exists is destroyed at once instead.
    static void KeepAcrossSceneLoads(eng::Node* node, bool preventCopiesWithSameName);
    // Forgets `node` as a kept node, then destroys it at the end of the frame.
    static void Destroy(eng::Node* node);
    // Forgets `node` as a kept node, then destroys it at once.
    static void DestroyImmediate(eng::Node* node);

private:
    static void Forget(eng::Node* node);
};

// Keeps its node across scene loads, once: a copy that arrives later destroys itself.
class UniqueDontDestroySceneNode : public eng::Component {
protected:
    void Awake() override;
};
