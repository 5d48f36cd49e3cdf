#pragma once
// The glass on the bar counter as the play screen and the liquid sandbox build it: the glass
// that turns with the tilt (picture, rectangle with walls and floor, pouring detector above its
// mouth) and the liquid body, drawn only inside the glass's cavity.
#include <memory>
#include <string>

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

struct Options {
    std::string glassPicture = "Art/Glasses/highball.png";
    std::string glassMask = "Art/Glasses/highball_mask.png";
    std::string liquidTexture = "Art/Cocktails/blue_lagoon_liquid.png";
    eng::Color liquidTint = eng::Color::White();
    std::string splashSound = "Sounds/splash_1.wav";
    // The drops a splash throws up take this colour, lightened.
    eng::Color splashColour = eng::Color::Hex(0xe8f4ff);
};

// The glass pictures' scale: 474 pixels make the glass's 1.6 units.
constexpr float kGlassPixelsPerUnit = 474.0f / 1.6f;

struct Rig {
    eng::Ref<eng::Node> glassNode, picture;
    eng::Ref<RotateByAccelerometer> rotor;
    eng::Ref<GlassRect> glassRect;
    eng::Ref<WaterPouringDetector> detector;
    eng::Ref<RippleSurfaceKit::RippleSurface> liquid;
    eng::Ref<eng::MeshRenderer> liquidRenderer;
};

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

}  // namespace GlassRig
