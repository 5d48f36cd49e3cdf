#include "game/scenes/LoadingScene.h"

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "game/scenes/GlassRig.h"

namespace LoadingScene {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using GlassRig::UiRect;

// The screen's pictures.
constexpr const char* kBackdrop = "Art/Start/background.png";
constexpr const char* kTitle = "Art/Start/title.png";
constexpr const char* kSpinner = "Art/UI/loading_spinner.png";

// Turns the spinner at a steady pace for as long as the screen shows.
class Spinner : public eng::Component {
protected:
    void Update() override {
        angle_ -= 240.0f * eng::Engine::Current()->GetClock().UnscaledDeltaTime();
        if (angle_ < -360.0f) angle_ += 360.0f;
        node().SetLocalRotation(angle_);
    }

private:
    float angle_ = 0;
};

void Build(eng::Scene& scene, const std::vector<LoadingScreenManager::LoadingSettings>& toLoad) {
    // The first screen's pictures decode side by side on the workers and this thread; the
    // pictures below then share them. (As preload jobs they would hold a switch back to this
    // screen until the workers are done; decoded here, the switch takes as many frames as ever.)
    auto pictures = eng::LoadTextures({kBackdrop, kTitle, kSpinner});

    Node* camNode = scene.CreateNode("Main Camera");
    camNode->AddComponent<eng::Camera>()->backgroundColor = Color::Hex(0x2e1f52);

    Node* canvas = scene.CreateNode("Canvas");
    canvas->SetLayer(5);
    canvas->AddComponent<eng::Canvas>();
    canvas->AddComponent<eng::CanvasScaler>();

    // The backdrop is taller than the reference screen, so long phones show no edge.
    Node* backdrop = canvas->CreateChild("Backdrop");
    UiRect(backdrop, {0.5f, 0.5f}, {1472, 2438}, {0, 0});
    backdrop->AddComponent<eng::Image>(GlassRig::Art(kBackdrop, 100));

    Node* title = canvas->CreateChild("Title");
    UiRect(title, {0.5f, 0.5f}, {900, 420}, {0, 430});
    title->AddComponent<eng::Image>(GlassRig::Art(kTitle, 100));
    eng::Tween::Scale(title, 1.04f, 1.2f).SetLoops(-1, eng::LoopType::Yoyo).SetEase(eng::Ease::InOutSine);

    Node* spinner = canvas->CreateChild("Spinner");
    UiRect(spinner, {0.5f, 0}, {150, 150}, {0, 470})->SetPivot({0.5f, 0.5f});  // it turns about its centre
    spinner->AddComponent<eng::Image>(GlassRig::Art(kSpinner, 100));
    spinner->AddComponent<Spinner>();

    Node* label = canvas->CreateChild("Percent");
    UiRect(label, {0.5f, 0}, {600, 140}, {0, 230});
    auto* text = label->AddComponent<eng::Text>();
    text->SetFontSize(84);
    text->SetBold(true);
    text->SetAlignment(eng::TextAnchor::MiddleCenter);
    text->SetColor(Color::Hex(0xfff3d6));
    auto* shadow = label->AddComponent<eng::Shadow>();
    shadow->SetEffectColor(Color(0.12f, 0.05f, 0.2f, 0.6f));
    shadow->SetEffectDistance({4, -4});

    auto* manager = scene.CreateNode("Screen Manager")->AddComponent<LoadingScreenManager>();
    manager->indicator = text;
    manager->settings = toLoad;
}

}  // namespace

eng::SceneDef Definition(const std::vector<LoadingScreenManager::LoadingSettings>& toLoad) {
    return eng::SceneDef{"Loading", [toLoad](eng::Scene& scene) { Build(scene, toLoad); }, {}};
}

}  // namespace LoadingScene
