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
class GlassRect;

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
    // The same for straws, and where a straw's weight sits, in shares of its picture from its
    // centre (x across, y along it, -0.5 at its foot): weighted low and a little to one side,
    // a straw floats leaning with its foot in the drink instead of lying flat on it. A density
    // of 0 keeps the template's mass and centre.
    float strawDensity = 0;
    eng::Vec2 strawBalance{0, 0};

    // A floater of `unit` above the glass, or null when the unit has no template (logged).
    Floater* CreateFloater(const IngredientData::Unit& unit);

    // Gives the glass another shape (GlassRect::SetCavity) and keeps what floated in it inside
    // the new walls: each floater or fragment the old glass held that the new one would not is
    // put, at rest, at the nearest place inside it, stacked over the others it would land on;
    // what was falling or spilling outside the glass is left alone.
    void ReshapeGlass(GlassRect& glass, std::vector<eng::Vec2> cavity);

protected:
    void FitByRatio() override;
    void OnDestroy() override;

private:
    // The templates whose pictures this setup loaded; the content outlives every scene.
    std::vector<const IngredientData::FloaterTemplate*> filled_;
};
