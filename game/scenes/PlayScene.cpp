#include "game/scenes/PlayScene.h"

#include <fmt/format.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Groups.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/audio/AudioComponent.h"
#include "game/camera/AspectRatioFitter.h"
#include "game/camera/CameraSettings.h"
#include "game/camera/DeviceCameraManager.h"
#include "game/content/CocktailData.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/drink/DrinkController.h"
#include "game/drink/FirstTimeHints.h"
#include "game/drink/FloaterSetup.h"
#include "game/drink/IngredientDropper.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/PourStream.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/drink/SpillWatcher.h"
#include "game/drink/ToolsManager.h"
#include "game/foundation/StoredPrefsUtility.h"
#include "game/liquid/RippleSurface.h"
#include "game/localization/LoomLocalizeMe.h"
#include "game/progress/view/MoneyManager.h"
#include "game/scenes/BarKit.h"
#include "game/scenes/GlassRig.h"
#include "game/scenes/MinigameKit.h"
#include "game/scenes/PlayFrame.h"
#include "game/scenes/WindowKit.h"
#include "game/screens/PlayScreenManager.h"
#include "game/screens/PlayScreenTweens.h"
#include "game/screens/PopupAnimation.h"

namespace PlayScene {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using GlassRig::UiRect;

// The sorting orders of the play screen, back to front. The floaters are drawn before the
// liquid (1): what of them lies under the surface is seen through the drink, what sticks out is
// not covered by it.
constexpr int kFloaterOrder = 0;
constexpr int kBubblesOrder = 2;
constexpr int kMixerOrder = 4;
// The node layer of the mixer's blades.
constexpr int kMixerBladesLayer = 6;
// The mixer's pictures: 200 x 720 pixels, drawn 2.4 units high.
constexpr float kMixerPixelsPerUnit = 300;
constexpr int kCameraBackdropOrder = -19;  // just over the bar's background
// The drops' colour when the drink's picture cannot be read.
constexpr eng::Color kFallbackDrinkColour{0.55f, 0.75f, 0.95f, 1};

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

// An item's splash into the liquid, one of two.
AudioComponent* DropSound(Node* parent) {
    AudioComponent* a = Sound(parent, "Drop", "Sounds/drop_liquid_1.wav", AudioType::Sound, 1);
    a->altClips.push_back(eng::AudioClip::Load("Sounds/drop_liquid_2.wav"));
    return a;
}

eng::RectTransform* ShakerHalf(Node* parent, const char* name, const char* art, Vec2 size, Vec2 pos) {
    Node* n = parent->CreateChild(name);
    eng::RectTransform* rt = UiRect(n, {0.5f, 0.5f}, size, pos);
    rt->SetPivot({0.5f, 0.5f});
    Node* picture = n->CreateChild("Picture");
    WindowKit::Stretch(picture);
    picture->AddComponent<eng::Image>(GlassRig::Art(art, 100))->SetRaycastTarget(false);
    return rt;
}

// The mixer (in the world, above the screen until it slides into the glass) and the shaker (on the
// canvas, its halves off-screen until they close over the glass); their buttons are the bar's
// tools tab, in the popup layer, so they fade and stop taking touches while a tool works.
ToolsManager* BuildTools(eng::Scene& scene, Node* canvas, const GlassRig::Rig& rig,
                         const PlayFrame::Frame& frame) {
    Node* toolsNode = scene.CreateNode("Tools");
    auto* tools = toolsNode->AddComponent<ToolsManager>();
    tools->rotor = rig.rotor;
    tools->hintShake = frame.hintShake;
    // The flow pushes by submerged area; the additions weigh a fiftieth of a unit-mass item, so
    // this stirs them about the glass where the default would throw them out of it.
    tools->mixingForce = 10;
    for (int i = 0; i < 4; ++i) {
        tools->mixerAnimation.push_back(
            GlassRig::Art(fmt::format("Art/Tools/mixer_{}.png", i), kMixerPixelsPerUnit));
        tools->mixerAnimationGolden.push_back(
            GlassRig::Art(fmt::format("Art/Tools/mixer_golden_{}.png", i), kMixerPixelsPerUnit));
    }
    Node* mixer = toolsNode->CreateChild("Mixer");
    mixer->SetLocalPosition({0.05f, 3.9f, -0.05f});
    tools->mixerImage = GlassRig::AddSprite(mixer, tools->mixerAnimation.front(), kMixerOrder);
    mixer->AddComponent<eng::Rigidbody2D>(eng::RigidbodyType2D::Kinematic);
    // What of the mixer stands in the liquid, twice: the stick ripples the liquid as it goes in;
    // the blades (the stick's foot and the stick up to above the surface, so what floats against
    // it is blended too) blend, switched on every other frame, on a layer the liquid's probes
    // leave out so that each switch does not splash.
    Node* stick = mixer->CreateChild("Mixer Stick");
    auto* stickTrigger = stick->AddComponent<eng::BoxCollider2D>(Vec2{0.3f, 1.2f});
    stickTrigger->SetOffset({0, -0.6f});
    stickTrigger->SetIsTrigger(true);
    Node* bladesNode = mixer->CreateChild("Mixer Blades");
    bladesNode->SetLayer(kMixerBladesLayer);
    auto* blades = bladesNode->AddComponent<eng::BoxCollider2D>(Vec2{0.42f, 1.2f});
    blades->SetOffset({0, -0.6f});
    blades->SetIsTrigger(true);
    if (RippleSurfaceKit::RippleSurface* body = rig.liquid.Get())
        body->SetCollisionMask(body->CollisionMask() & ~(1u << kMixerBladesLayer));
    tools->mixerCollider = blades;
    tools->mixerRect = mixer;
    Node* mixerOut = toolsNode->CreateChild("Mixer Out");
    mixerOut->SetLocalPosition({0.05f, 0.55f, -0.05f});
    tools->mixerRectOut = mixerOut;
    tools->mixerStartAudio =
        Sound(toolsNode, "Mixer Start", "Sounds/mixer_start.wav", AudioType::Sound, 0.8f);
    tools->mixerProgressAudio =
        Sound(toolsNode, "Mixer Progress", "Sounds/mixer_progress.wav", AudioType::Sound, 0.8f);
    tools->mixerEndAudio = Sound(toolsNode, "Mixer End", "Sounds/mixer_end.wav", AudioType::Sound, 0.8f);
    tools->showShakerAudio =
        Sound(toolsNode, "Shaker Show", "Sounds/shaker_show.wav", AudioType::Sound, 0.8f);
    tools->hideShakerAudio =
        Sound(toolsNode, "Shaker Hide", "Sounds/shaker_hide.wav", AudioType::Sound, 0.8f);
    tools->shakeAudio = Sound(toolsNode, "Shake", "Sounds/shake.wav", AudioType::Sound, 0.9f);

    Node* shaker = canvas->CreateChild("Shaker");
    WindowKit::Stretch(shaker);
    // Under the shake hint, which asks for the shakes above the closed shaker.
    if (PopupAnimation* hint = frame.hintShake) shaker->SetSiblingIndex(hint->node().SiblingIndex());
    Node* back = shaker->CreateChild("Shaker Back");
    UiRect(back, {0.5f, 0.5f}, {1000, 1000}, {0, -40})->SetPivot({0.5f, 0.5f});
    auto* backImage = back->AddComponent<eng::Image>(GlassRig::Art("Art/Tools/shaker_back.png", 100));
    backImage->SetRaycastTarget(false);
    tools->shakerBack = backImage;
    tools->shakerBottom =
        ShakerHalf(shaker, "Shaker Bottom", "Art/Tools/shaker_bottom.png", {600, 840}, {0, -1500});
    tools->shakerTop = ShakerHalf(shaker, "Shaker Top", "Art/Tools/shaker_top.png", {600, 520}, {0, 1500});
    tools->shakerBottomClosed =
        UiRect(shaker->CreateChild("Shaker Bottom Closed"), {0.5f, 0.5f}, {10, 10}, {0, -200});
    tools->shakerTopClosed =
        UiRect(shaker->CreateChild("Shaker Top Closed"), {0.5f, 0.5f}, {10, 10}, {0, 420});
    tools->spriteGoldenShakerTop = GlassRig::Art("Art/Tools/shaker_golden_top.png", 100);
    tools->spriteGoldenShakerBottom = GlassRig::Art("Art/Tools/shaker_golden_bottom.png", 100);

    return tools;
}

// The back camera's picture behind the bar: over the bar's background while it shows, and what
// the liquid then refracts.
void BuildCameraBackdrop(eng::Scene& scene, const GlassRig::Rig& rig, LiquidManager* liquidManager) {
    Node* backdrop = scene.CreateNode("Camera Backdrop");
    backdrop->SetLayer(GlassRig::kBackdropLayer);
    auto* picture = backdrop->AddComponent<eng::SpriteRenderer>();
    picture->SetSortingOrder(kCameraBackdropOrder);
    picture->SetEnabled(false);
    // A camera picture has no see-through parts and covers the whole view: drawn without
    // blending, the driver writes it instead of reading back every pixel it covers.
    picture->GetMaterial().SetBlend(eng::BlendMode::Opaque);
    auto* fitter = backdrop->AddComponent<AspectRatioFitter>();
    auto* camera = scene.CreateNode("Device Camera")->AddComponent<DeviceCameraManager>();
    camera->rawImage = picture;
    camera->aspectRatioFilter = fitter;
    eng::App* app = eng::App::Current();
    camera->provider = CameraSettings::Load(app ? app->SaveDir() : std::string()).CreateProvider();
    if (RippleSurfaceKit::RippleSurface* liquid = rig.liquid.Get()) {
        liquid->SetRefractionCullingMask(1u << GlassRig::kBackdropLayer);
        // The body is far wider than the glass it shows in, and the picture is bent anyway: half
        // the resolution draws a quarter of the pixels, which the software driver feels.
        liquid->SetRefractionRenderTextureResizeFactor(0.5f);
    }
    eng::Ref<LiquidManager> liquidRef(liquidManager);
    eng::Ref<eng::SpriteRenderer> background;
    if (Node* bar = scene.Find("Background")) background = bar->GetComponent<eng::SpriteRenderer>();
    camera->OnCameraSwitch.Connect(camera, [liquidRef, background](bool on) {
        if (LiquidManager* lm = liquidRef.Get()) lm->OnCameraSwitched(on);
        // The picture covers the whole view: the bar behind it need not be drawn.
        if (eng::SpriteRenderer* bar = background.Get()) bar->SetEnabled(!on);
    });
}

}  // namespace

eng::SceneDef Definition() {
    // The pictures the screen uploads when it is built, decoded ahead on the workers while a
    // loading screen waits (the cocktails' textures are most of them).
    std::vector<std::string> pictures = {"Art/Bar/background.png",
                                         GlassRig::Options{}.glassPicture,
                                         "Art/UI/coin.png",
                                         "Art/UI/hint_shake.png",
                                         "Art/UI/quest_item.png",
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
                                         "Art/Particles/bubble_small.png",
                                         "Art/UI/icon_mixer.png",
                                         "Art/UI/icon_shaker.png",
                                         "Art/Tools/shaker_back.png",
                                         "Art/Tools/shaker_top.png",
                                         "Art/Tools/shaker_bottom.png"};
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(fmt::format("Art/Tools/mixer_{}.png", i));
        pictures.push_back(fmt::format("Art/Tools/mixer_golden_{}.png", i));
    }
    if (CocktailData* cocktails = CocktailData::Instance()) {
        for (auto& unit : cocktails->units) {
            pictures.push_back(unit->liquidTexture);
            pictures.push_back(unit->liquidTextureShaken);
        }
    }
    // The bar's cards, its frame, and the glass it draws, so building the bar only uploads.
    for (const char* ui : BarKit::kPictures) pictures.emplace_back(ui);
    for (std::string& minigame : MinigameKit::Pictures()) pictures.push_back(std::move(minigame));
    if (IngredientData* ingredients = IngredientData::Instance())
        for (auto& unit : ingredients->units) pictures.push_back(unit->shopSpritePath);
    if (GlassData* glasses = GlassData::Instance(); glasses && !glasses->units.empty()) {
        for (auto& unit : glasses->units) pictures.push_back(unit->shopSpritePath);
        // Only the glass in use is drawn when the screen opens; another is loaded when chosen.
        const std::string alias =
            StoredPrefsUtility::Get<std::string>(BarManager::PREFS_LAST_GLASS, glasses->units[0]->alias);
        if (GlassData::Unit* last = glasses->FindByAlias(alias)) {
            pictures.push_back(last->ResourcePath());
            pictures.push_back(last->ResourcePath() + "_mask.png");
        }
    }
    std::vector<std::function<void()>> preload;
    preload.reserve(pictures.size());
    // The colour of the drink's drops is read from the picture of the cocktail chosen last, off
    // the frame; one chosen since is read when the screen is built.
    std::string chosen;
    if (CocktailData* cocktails = CocktailData::Instance()) {
        size_t index = size_t(cocktails->StoredCocktailIndex().value_or(0));
        if (index < cocktails->units.size()) chosen = cocktails->units[index]->liquidTexture;
    }
    for (std::string& path : pictures) {
        bool colour = path == chosen;
        preload.push_back([path = std::move(path), colour] {
            eng::DecodeAhead(path);
            if (colour) GlassRig::AverageColour(path, kFallbackDrinkColour);
        });
    }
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
    // The bar offers (and the drink counts) the fruits and canapes of the cocktail on screen, the
    // one the selection stored: the lists are the same whoever filtered them first.
    if (IngredientData* ingredients = IngredientData::Instance(); ingredients && cocktails)
        if (std::optional<int> index = cocktails->StoredCocktailIndex())
            ingredients->FilterByCocktail(*cocktails->units[size_t(*index)]);
    // The chosen drink's colour for the splashes and the pour.
    GlassRig::Options options;
    if (cocktails && !cocktails->units.empty()) {
        size_t index = size_t(cocktails->StoredCocktailIndex().value_or(0));
        if (index < cocktails->units.size())
            options.splashColour =
                GlassRig::AverageColour(cocktails->units[index]->liquidTexture, kFallbackDrinkColour);
    }
    GlassRig::Rig rig = GlassRig::Build(scene, options);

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
    if (eng::Node* glassBody = rig.body.Get()) liquidManager->bubblesPs = Bubbles(glassBody);
    managerNode->AddComponent<PourStream>(PourStreamDef{.liquid = liquidManager,
                                                        .glass = rig.glassRect,
                                                        .detector = rig.detector,
                                                        .pourOut = rig.pourOut,
                                                        .pourIn = rig.pourIn});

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
    // Ice floats with about four fifths of it under the surface.
    setup->iceDensity = 0.8f * GlassRig::kLiquidDensity;
    // A straw floats with its lower part in the drink, leaning, its weight near its foot.
    setup->strawDensity = 0.45f * GlassRig::kLiquidDensity;
    setup->strawBalance = {0.13f, -0.35f};
    floaters->AddComponent<SpillWatcher>(SpillWatcherDef{.glass = rig.glassRect, .liquid = rig.liquid});
    Node* outsideNode = scene.CreateNode("Outside Area");
    auto* outside = outsideNode->AddComponent<eng::BoxCollider2D>(Vec2{4.4f, 6.4f});
    outside->SetIsTrigger(true);
    Node* drinkNode = scene.CreateNode("Drink Controller");
    auto* drink = drinkNode->AddComponent<DrinkController>(DrinkControllerDef{
        .floaterSetup = setup,
        .iceGlassSound = Sound(drinkNode, "Ice On Glass", "Sounds/ice_glass_1.wav", AudioType::Sound, 0.7f),
        .fruitGlassSound =
            Sound(drinkNode, "Fruit On Glass", "Sounds/fruit_glass.wav", AudioType::Sound, 0.7f),
        .strawPickSound = Sound(drinkNode, "Straw Pick", "Sounds/straw_pick.wav", AudioType::Sound, 0.7f),
        .dropSound = DropSound(drinkNode),
        .glassIsFullMsg = "glass_is_full",
        .outside = outside,
        .liquid = liquidManager,
    });
    eng::Ref<DrinkController> drinkRef(drink);
    if (RippleSurfaceKit::RippleSurface* body = rig.liquid.Get())
        body->onWaterEnter.Connect(drink, [drinkRef](eng::Collider2D& c) {
            if (DrinkController* d = drinkRef.Get()) d->WaterDrop(c);
        });
    // Developers may drop a random ingredient with a tap (BAR_DEV_TAP_DROP=1); players add from the bar.
    const char* devDrop = std::getenv("BAR_DEV_TAP_DROP");
    auto* dropper = scene.CreateNode("Ingredient Dropper")
                        ->AddComponent<IngredientDropper>(
                            IngredientDropperDef{.drink = drink,
                                                 .liquid = liquidManager,
                                                 .dropOnTap = devDrop && std::string(devDrop) == "1"});

    BuildCameraBackdrop(scene, rig, liquidManager);

    auto* music =
        Sound(scene.CreateNode("Music"), "Play Music", "Music/play_loop.ogg", AudioType::Music, 0.45f, true);
    PlayFrame::Frame frame = PlayFrame::Build(scene, canvas, music);
    liquidManager->hintShake = frame.hintShake;
    ToolsManager* tools = BuildTools(scene, canvas, rig, frame);
    eng::Ref<Node> popupLayer(frame.popups);
    auto* hints = managerNode->AddComponent<FirstTimeHints>(
        FirstTimeHintsDef{.liquid = liquidManager,
                          .detector = rig.detector,
                          .addHint = frame.addHint,
                          .drinkHint = frame.drinkHint,
                          .windowOpen = [popupLayer] { return WindowKit::AnyWindowOpen(popupLayer.Get()); }});
    eng::Ref<FirstTimeHints> hintsRef(hints);
    dropper->OnDropped.Connect(hints, [hintsRef](const IngredientData::Unit&) {
        if (FirstTimeHints* h = hintsRef.Get()) h->AdditionMade();
    });

    BarKit::Bar bar = BarKit::Build(
        scene, BarKit::Def{.canvas = canvas,
                           .layer = frame.popups,
                           .glassPicture =
                               rig.picture ? rig.picture.Get()->GetComponent<eng::SpriteRenderer>() : nullptr,
                           .glassPixelsPerUnit = GlassRig::kGlassPixelsPerUnit,
                           .liquidRenderer = rig.liquidRenderer.Get(),
                           .addToGlass =
                               [drinkRef, hintsRef](const IngredientData::Unit& unit) {
                                   DrinkController* d = drinkRef.Get();
                                   bool added = d && d->MakeAddition(unit) != nullptr;
                                   if (FirstTimeHints* h = hintsRef.Get(); h && added) h->AdditionMade();
                                   return added;
                               },
                           // The chosen glass holds the drink and what floats in it by its own walls.
                           .glassShown =
                               [rig, setupRef = eng::Ref<FloaterSetup>(setup)](const GlassData::Unit& unit) {
                                   GlassRig::FitGlass(rig, unit.cavity, setupRef.Get());
                               },
                           .stickerTarget = rig.body.Get()});
    frame.tweens->barPopupObject = bar.popup;
    // The tools tab's two buttons start the mixer and show the shaker.
    eng::Ref<ToolsManager> toolsRef(tools);
    bar.manager->launchMixer = [toolsRef] {
        if (ToolsManager* t = toolsRef.Get()) t->LaunchMixer();
    };
    bar.manager->showShaker = [toolsRef] {
        if (ToolsManager* t = toolsRef.Get()) t->ShowShaker();
    };
    eng::Ref<BarManager> barRef(bar.manager);
    if (eng::Button* open = frame.tweens->openBarButton.Get())
        open->OnClick.Connect(bar.manager, [barRef] {
            if (BarManager* b = barRef.Get()) b->ShowHidePopup();
        });
    // A finished drink asks for a minigame; every episode (none due, declined, won, lost or left)
    // ends with one exit: the screen's music and the rate prompt come back, then the glass waits
    // for a shake.
    std::vector<const MinigameKit::Game*> games;
    for (const MinigameKit::Game& game : MinigameKit::Games()) games.push_back(&game);
    MinigamesManager* minigames = MinigameKit::Build(scene, canvas, games);
    minigames->forcedMinigame = MinigameKit::ForcedFromEnvironment();
    eng::Ref<MinigamesManager> minigamesRef(minigames);
    eng::Ref<PlayScreenManager> manager(frame.manager);
    eng::Ref<LiquidManager> liquidRef(liquidManager);
    auto exited = [manager, liquidRef] {
        if (PlayScreenManager* m = manager.Get()) m->MinigameExited();
        if (LiquidManager* lm = liquidRef.Get()) lm->AskForShaking();
    };
    minigames->OnMinigameExit.Connect(liquidManager, exited);
    liquidManager->offerMinigame = [minigamesRef, exited] {
        if (MinigamesManager* m = minigamesRef.Get())
            m->OfferMinigame();
        else
            exited();  // no scheduler: the episode is over at once
    };
}

}  // namespace PlayScene
