#pragma once
// Spawns floaters: a random template of an ingredient, at a random point of the line above the
// glass, spinning a little. Its own rectangle (fitted to the screen's shape) is their parent.
#include "engine/core/Object.h"
#include "game/content/IngredientData.h"
#include "game/layout/SizeByCanvas.h"

namespace eng {
class Node;
}
class Floater;

class FloaterSetup : public SizeByCanvas {
public:
    // The two ends of the spawn line.
    eng::Ref<eng::Node> spawnLeft, spawnRight;
    // Physics layer of spawned floaters.
    int floaterLayer = 0;
    // Sorting of their pictures.
    int sortingLayerID = 0;
    int sortingOrder = 0;
    // Mass per square unit given to ice floaters, so that ice floats low in the liquid as ice
    // does (most of it under the surface); 0 keeps the templates' own masses.
    float iceDensity = 0;

    // A floater of `unit` above the glass, or null when the unit has no template (logged).
    Floater* CreateFloater(const IngredientData::Unit& unit);

protected:
    void FitByRatio() override;
    void OnDestroy() override;

private:
    // The templates whose pictures this setup loaded; the content outlives every scene.
    std::vector<const IngredientData::FloaterTemplate*> filled_;
};
