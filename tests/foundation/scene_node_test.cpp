/*
 * Loads one scene three times to check that a node marked unique outlives a reload as its first
 * instance, and that destroying it lets the next load supply a new one.
 */
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "game/foundation/SceneNodeExtensions.h"

using namespace eng;

namespace {
struct Marker : Component {
    int id = 0;
};
}  // namespace

TEST(SceneNodeExtensionsTest, AReloadedSceneKeepsTheFirstUniqueNodeAndDestroyedOnesStopBlocking) {
    Engine engine;
    int built = 0;
    engine.Scenes().Register(0, SceneDef{"bar", [&](Scene& s) {
                                             Node* n = s.CreateNode("AudioManager");
                                             // The id is the build count, so it tells which load
                                             // made the surviving node: 1 is the first load, 2 the
                                             // copy that goes away, 3 the load after the destroy.
                                             n->AddComponent<Marker>()->id = ++built;
                                             n->AddComponent<UniqueDontDestroySceneNode>();
                                         }});
    engine.Scenes().LoadScene(0);
    engine.Scenes().LoadScene(0);
    auto markers = engine.FindObjectsOfType<Marker>();
    ASSERT_EQ(markers.size(), 1u) << "the copy destroyed itself";
    EXPECT_EQ(markers[0]->id, 1) << "the first instance stays";
    EXPECT_EQ(markers[0]->node().GetScene(), engine.Scenes().KeptScene());

    SceneNodeExtensions::Destroy(&markers[0]->node());
    engine.Frame(0.01f);
    engine.Scenes().LoadScene(0);
    markers = engine.FindObjectsOfType<Marker>();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->id, 3) << "a destroyed kept node no longer blocks a newcomer";
    SceneNodeExtensions::ddolObjects().clear();
}
