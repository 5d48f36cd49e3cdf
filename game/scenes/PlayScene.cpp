#include "game/scenes/PlayScene.h"

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioComponent.h"
#include "game/content/CocktailData.h"
#include "game/drink/EmptyGlassWatcher.h"
#include "game/drink/FloaterSetup.h"
#include "game/drink/IngredientDropper.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/liquid/RippleSurface.h"
#include "game/localization/LoomLocalizeMe.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/GlassRig.h"
#include "game/scenes/PlayFrame.h"
#include "game/screens/PlayScreenManager.h"
#include "game/screens/PopupAnimation.h"

namespace PlayScene {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using GlassRig::UiRect;

// The sorting orders of the play screen, back to front.
constexpr int kFloaterOrder = 3;
constexpr int kBubblesOrder = 2;

AudioComponent* Sound(Node* parent, const char* name, const char* clip, AudioType type, float volume,
                      bool loop = false) {
    auto* a = parent->CreateChild(name)->AddComponent<AudioComponent>();
    a->type = type;
    a->clip = eng::AudioClip::Load(clip);
    a->volume = volume;
    a->loop = loop;
    return a;
}

eng::ParticleSystem* Bubbles(Node* parent) {
    Node* n = parent->CreateChild("Bubbles");
    n->SetLocalPosition({0, -0.7f, -0.05f});
    eng::ParticleSystem::Settings s;
    s.loop = true;
    s.playOnAwake = false;
    s.rate = 14;
    s.maxParticles = 60;
    s.lifetimeMin = 0.8f;
    s.lifetimeMax = 1.4f;
    s.speedMin = 0.4f;
    s.speedMax = 0.9f;
    s.directionDeg = 90;
    s.spreadDeg = 12;
    s.sizeStartMin = 0.03f;
    s.sizeStartMax = 0.06f;
    s.sizeEnd = 0.02f;
    s.colorStart = Color(1, 1, 1, 0.8f);
    s.colorEnd = Color(1, 1, 1, 0);
    s.shape = eng::ParticleSystem::Shape::Edge;
    s.shapeSize = {0.7f, 0};
    auto* ps = n->AddComponent<eng::ParticleSystem>(s);
    ps->sprite = GlassRig::Art("Art/Particles/bubble_small.png", 400);
    ps->SetSortingOrder(kBubblesOrder);
    return ps;
}

}  // namespace

eng::SceneDef Definition() {
    // The pictures the screen uploads when it is built, decoded ahead on the workers while a
    // loading screen waits (the cocktails' textures are most of them).
    std::vector<std::string> pictures = {"Art/Bar/background.png",
                                         GlassRig::Options{}.glassPicture,
                                         "Art/UI/coin.png",
                                         "Art/UI/hint_shake.png",
                                         "Art/UI/panel_counter.png",
                                         "Art/UI/coin_glint.png",
                                         "Art/UI/button_round_orange.png",
                                         "Art/UI/button_round_blue.png",
                                         "Art/UI/button_round_purple.png",
                                         "Art/UI/button_round_green.png",
                                         "Art/UI/icon_back.png",
                                         "Art/UI/icon_settings.png",
                                         "Art/UI/icon_bar.png",
                                         "Art/UI/icon_quests.png",
                                         "Art/UI/icon_plus.png",
                                         "Art/UI/popup_window.png",
                                         "Art/UI/popup_header.png",
                                         "Art/UI/button_green.png",
                                         "Art/UI/button_red.png",
                                         "Art/UI/toast_background.png",
                                         "Art/Particles/bubble_small.png"};
    if (CocktailData* cocktails = CocktailData::Instance()) {
        for (auto& unit : cocktails->units) {
            pictures.push_back(unit->liquidTexture);
            pictures.push_back(unit->liquidTextureShaken);
        }
    }
    std::vector<std::function<void()>> preload;
    preload.reserve(pictures.size());
    for (std::string& path : pictures)
        preload.push_back([path = std::move(path)] { eng::DecodeAhead(path); });
    return eng::SceneDef{"Play", Build, std::move(preload)};
}

void Build(eng::Scene& scene) {
    Node* canvas = GlassRig::BuildBar(scene);

    // The chosen cocktail's textures by index, as the stored selection names them.
    CocktailData* cocktails = CocktailData::Instance();
    std::vector<std::shared_ptr<eng::Texture>> normal, shaken;
    if (cocktails) {
        for (auto& unit : cocktails->units) {
            normal.push_back(GlassRig::Picture(unit->liquidTexture));
            shaken.push_back(GlassRig::Picture(unit->liquidTextureShaken));
        }
    }
    GlassRig::Rig rig = GlassRig::Build(scene, GlassRig::Options{});

    Node* managerNode = scene.CreateNode("Liquid Manager");
    auto* liquidManager = managerNode->AddComponent<LiquidManager>();
    liquidManager->liquid = rig.liquid;
    liquidManager->rotor = rig.rotor;
    liquidManager->glass = rig.glassRect;
    liquidManager->pouringDetector = rig.detector;
    liquidManager->cocktailTextures = std::move(normal);
    liquidManager->cocktailTexturesShaken = std::move(shaken);
    liquidManager->pourIn = Sound(managerNode, "Pour In", "Sounds/pour_in.wav", AudioType::Sound, 0.9f);
    liquidManager->pourOut = Sound(managerNode, "Pour Out", "Sounds/pour_out.wav", AudioType::Music, 0.8f);
    liquidManager->glassSwingingSound =
        Sound(managerNode, "Glass Swinging", "Sounds/glass_swinging.wav", AudioType::Music, 0.6f);
    liquidManager->bubblesSound =
        Sound(managerNode, "Bubbles", "Sounds/bubbles.wav", AudioType::Music, 0.5f, true);
    if (eng::Node* glassNode = rig.glassNode.Get()) liquidManager->bubblesPs = Bubbles(glassNode);
    managerNode->AddComponent<EmptyGlassWatcher>(EmptyGlassWatcherDef{.liquid = liquidManager});

    // The additions fall from a line above the glass and leave the drink through the screen's edge.
    Node* floaters = scene.CreateNode("Floaters");
    UiRect(floaters, {0.5f, 0.5f}, {3, 4.8f}, {0, 0});
    auto* setup = floaters->AddComponent<FloaterSetup>();
    Node* left = floaters->CreateChild("Spawn Left");
    left->SetLocalPosition({-0.28f, 1.55f, 0});
    Node* right = floaters->CreateChild("Spawn Right");
    right->SetLocalPosition({0.28f, 1.55f, 0});
    setup->spawnLeft = left;
    setup->spawnRight = right;
    setup->sortingOrder = kFloaterOrder;
    Node* outsideNode = scene.CreateNode("Outside Area");
    auto* outside = outsideNode->AddComponent<eng::BoxCollider2D>(Vec2{4.4f, 6.4f});
    outside->SetIsTrigger(true);
    scene.CreateNode("Ingredient Dropper")
        ->AddComponent<IngredientDropper>(IngredientDropperDef{
            .setup = setup,
            .glass = rig.glassRect,
            .outside = outside,
            .liquid = liquidManager,
            .glassContactSound =
                Sound(managerNode, "Ice On Glass", "Sounds/ice_glass_1.wav", AudioType::Sound, 0.7f),
        });

    auto* music =
        Sound(scene.CreateNode("Music"), "Play Music", "Music/play_loop.ogg", AudioType::Music, 0.45f, true);
    PlayFrame::Frame frame = PlayFrame::Build(scene, canvas, music);
    liquidManager->hintShake = frame.hintShake;
    // Until the minigames exist, every drink ends as a scheduler with nothing due ends: at once,
    // telling the screen that the (absent) minigame is over.
    eng::Ref<PlayScreenManager> manager(frame.manager);
    eng::Ref<LiquidManager> liquidRef(liquidManager);
    liquidManager->offerMinigame = [manager, liquidRef] {
        if (PlayScreenManager* m = manager.Get()) m->MinigameExited();
        if (LiquidManager* lm = liquidRef.Get()) lm->AskForShaking();
    };
}

}  // namespace PlayScene
