#pragma once
// The glass on the bar counter as the play screen and the liquid sandbox build it: the glass
// that turns with the tilt (picture, rectangle with walls and floor, pouring detector above its
// mouth) and the liquid body, drawn only inside the glass's cavity.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class Material;
class MeshRenderer;
class Node;
class ParticleSystem;
class RectTransform;
class Scene;
class Sprite;
class SpriteRenderer;
class Texture;
}  // namespace eng
namespace RippleSurfaceKit {
class RippleSurface;
}
class FloaterSetup;
class GlassRect;
class RotateByAccelerometer;
class WaterPouringDetector;

namespace GlassRig {

// A full glass's level, and the level at or below which it counts as empty.
constexpr float kFullLevel = 0.82f;
constexpr float kEmptyLevel = 0.021f;
// The liquid body is a square of this side, hung from the glass's lowest corner.
constexpr float kLiquidSize = 3.2f;
// The node layer of what stands behind the glass (the bar's background, the camera picture):
// what the liquid refracts.
constexpr int kBackdropLayer = 8;
// The density of the liquid's buoyancy (mass per square unit).
constexpr float kLiquidDensity = 1.6f;

struct Options {
    std::string glassPicture = "Art/Glasses/highball.png";
    std::string glassMask = "Art/Glasses/highball_mask.png";
    // The inside of that glass in its picture's normalized coordinates (GlassData's `cavity`);
    // empty: the catalog's outline for the picture (CavityOf).
    std::vector<eng::Vec2> cavity;
    std::string liquidTexture = "Art/Cocktails/blue_lagoon_liquid.png";
    eng::Color liquidTint = eng::Color::White();
    std::string splashSound = "Sounds/splash_1.wav";
    // The drops a splash throws up, and the drink pouring in and out, take this colour.
    eng::Color splashColour = eng::Color::Hex(0xe8f4ff);
    // The glass turns about a point this far below its cavity's centre: near its base, so it
    // tips on the counter rather than lifting off it.
    float pivotBelowCentre = 1.0f;
    // Share of the way the turning point rises towards the centre as the glass turns past
    // 90 degrees, so a glass on its side or upside down stays on the screen.
    float pivotRise = 0.8f;
    // Opacity of the glass's sheen drawn over the drink (its pane is drawn behind it).
    float glassFront = 0.3f;
    // Drops of the pour in and out, as a share of the usual stream; 0 for none.
    float pourDrops = 1.0f;
    // Darkness of the soft shadow the glass casts on the counter; 0 for none.
    float shadowStrength = 0.45f;
    // Downward speed the surface gets at the glass's low side per degree the glass turns; 0: none.
    float turnDisturbance = 0.006f;
    // The drink's look, each 0 for none: a bright line along the surface (its strength and
    // width in world units), darker with depth (the share darker at `depthRange` units below the
    // surface), and how clear it is at the top, so what floats in it shows through.
    float highlightStrength = 0.55f;
    float highlightWidth = 0.018f;
    float depthTint = 0.4f;
    float depthRange = 1.3f;
    float seeThrough = 0.5f;
    // The liquid mirrors what stands above its surface just under it.
    bool reflection = false;
};

// The glass pictures' scale: 474 pixels make the glass's 1.6 units.
constexpr float kGlassPixelsPerUnit = 474.0f / 1.6f;

struct Rig {
    // glassNode turns (about the pivot); body holds what turns with it, raised to the pivot;
    // picture is the glass's pane behind the drink, front its sheen over it.
    eng::Ref<eng::Node> glassNode, body, picture, front;
    eng::Ref<RotateByAccelerometer> rotor;
    eng::Ref<GlassRect> glassRect;
    eng::Ref<WaterPouringDetector> detector;
    eng::Ref<RippleSurfaceKit::RippleSurface> liquid;
    eng::Ref<eng::MeshRenderer> liquidRenderer;
    // The drink's opaque back layer, masked by the same cavity as the liquid.
    eng::Ref<eng::MeshRenderer> liquidBack;
    // The drink pouring in while the glass fills and out over the rim while it pours.
    eng::Ref<eng::ParticleSystem> pourIn, pourOut;
};

// The average colour of a picture of the asset tree (a cocktail's liquid), opaque; `fallback`
// when it cannot be read. Each picture is read once.
eng::Color AverageColour(const std::string& path, eng::Color fallback);

// A whole picture of the asset tree as a sprite (null, logged, when it is missing).
std::shared_ptr<eng::Sprite> Art(const std::string& path, float pixelsPerUnit);
std::shared_ptr<eng::Texture> Picture(const std::string& path);
eng::SpriteRenderer* AddSprite(eng::Node* n, std::shared_ptr<eng::Sprite> sprite, int order,
                               eng::Color tint = eng::Color::White());
// A UI rectangle of `size` at `pos` from one anchor point, pivoting on the anchor itself.
eng::RectTransform* UiRect(eng::Node* n, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos);

// The bar behind the glass: the camera, the UI canvas (the glass measures the screen's shape on
// it) and the bar's background picture. Returns the canvas.
eng::Node* BuildBar(eng::Scene& scene);

// Builds the glass and the liquid into `scene`.
Rig Build(eng::Scene& scene, const Options& options);

// The glass pictures' size in pixels, which the cavity outlines are normalized by.
constexpr eng::Vec2 kGlassPixels{512, 640};
// The inside of the glass drawn by `picture` (a path of the asset tree), normalized: the glass
// catalog's outline for it, else an upright box as large as the highball's inside.
std::vector<eng::Vec2> CavityOf(const std::string& picture);
// A normalized outline in the glass body's units (its picture centred on the body).
std::vector<eng::Vec2> CavityInBody(const std::vector<eng::Vec2>& normalized);
// Fits the glass to the picture now on its pane: the sheen draws the same picture, the drink's
// back layer takes the liquid's cavity mask, and the walls, floor, fill area and pouring detector follow
// `cavity` (normalized); what floats in the glass is kept inside the new walls by `floaters` (may be null:
// nothing floats).
void FitGlass(const Rig& rig, const std::vector<eng::Vec2>& cavity, FloaterSetup* floaters);

}  // namespace GlassRig
