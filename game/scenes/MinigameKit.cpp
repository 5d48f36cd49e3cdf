/*
 * Puts together the minigame popups of an episode and wires them to one MinigamesManager. Games()
 * is the table that ties a type and a name to an offer picture and a board builder. Build walks
 * the chosen entries, has each builder fill a board inside one shared window, and hands the
 * manager the board, its controller and its offer picture, with boards and pictures switched off.
 * A builder adds its controller to the board first, then fills the controller's fields as it
 * creates the nodes. Button clicks and the back key reach the manager through references that are
 * tested on each call, so the manager has to exist before the windows.
 */
#include "game/scenes/MinigameKit.h"

#include <fmt/format.h>

#include <cstdlib>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UI.h"
#include "game/audio/AudioComponent.h"
#include "game/bar/CardItem.h"
#include "game/minigames/MinigameFindThree.h"
#include "game/minigames/MinigameMemo.h"
#include "game/minigames/MinigamePuzzle.h"
#include "game/minigames/MinigameSpin.h"
#include "game/scenes/GlassRig.h"
#include "game/scenes/WindowKit.h"

namespace MinigameKit {
namespace {

using eng::Color;
using eng::Node;
using eng::Vec2;
using GlassRig::UiRect;
using MinigameType = MinigameInfo::MinigameType;

const Color kInk = Color::Hex(0x4a2b1a);
constexpr const char* kCardFace = "Art/Minigames/card_face.png";
constexpr const char* kCardBack = "Art/Minigames/card_back.png";
constexpr const char* kVictoryBanner = "Art/Minigames/victory_banner.png";
constexpr const char* kDefeatBanner = "Art/Minigames/defeat_banner.png";
constexpr const char* kPrizeCoins = "Art/UI/reward_coins.png";
constexpr const char* kTimerIcon = "Art/UI/icon_timer.png";
// The find-three game's three pictures.
constexpr const char* kFindThreePictures[] = {
    "Art/Ingredients/strawberry_card.png", "Art/Ingredients/lemon_card.png", "Art/Ingredients/kiwi_card.png"};
constexpr const char* kPuzzleFrame = "Art/Minigames/puzzle_frame.png";
constexpr const char* kPuzzleBackgrounds[] = {"Art/Minigames/puzzle_background_1.png",
                                              "Art/Minigames/puzzle_background_2.png",
                                              "Art/Minigames/puzzle_background_3.png"};
constexpr const char* kPuzzleCoin = "Art/UI/coin.png";
constexpr const char* kWheels[] = {"Art/Minigames/wheel_1.png", "Art/Minigames/wheel_2.png",
                                   "Art/Minigames/wheel_3.png"};
constexpr const char* kWheelPointer = "Art/Minigames/wheel_pointer.png";
// The wheel's shadow and its light (with the hub), which stay put while the wheel turns.
constexpr const char* kWheelShadow = "Art/Minigames/wheel_shadow.png";
constexpr const char* kWheelShine = "Art/Minigames/wheel_shine.png";
// The puzzle's picture and its pieces, in board units; the gaps between pieces show the frame.
constexpr float kPuzzleSize = 660;
constexpr float kPuzzlePieceGap = 6;
// The wheel's picture, and its body: a point mass on a hinge whose inertia sets how much a swipe
// spins it (a long, quick swipe gives about a third of the required speed).
constexpr float kWheelSize = 620;
constexpr float kWheelInertia = 100;
// The minigame window, large enough for four rows of cards.
constexpr Vec2 kGameWindowSize{1000, 1460};

// A picture that takes no touches; an empty path leaves it for the code to fill.
eng::Image* PictureOn(Node* n, const std::string& path, bool preserveAspect = true) {
    // With an empty path the image starts with no sprite; the prize picture and the find-three
    // target are made this way, and their image pointers are handed on to be filled.
    auto* image = n->AddComponent<eng::Image>(path.empty() ? nullptr : GlassRig::Art(path, 100));
    image->SetPreserveAspect(preserveAspect);
    image->SetRaycastTarget(false);
    return image;
}

// Makes a looping track on its own child node. Nothing is started here: the boards store the
// result in minigameLoop.
AudioComponent* Music(Node* parent, const char* name, const char* clip) {
    auto* a = parent->CreateChild(name)->AddComponent<AudioComponent>();
    a->type = AudioType::Music;
    a->clip = eng::AudioClip::Load(clip);
    a->volume = 0.45f;
    a->loop = true;
    return a;
}

// The back key on any window of an episode does what the manager does in its phase.
void PassBackKey(PopupView* view, MinigamesManager* manager) {
    PopupAnimation* anim = view->animation.Get();
    // A window without an animation has no escape setting to change, so it is left as it is.
    if (!anim) return;
    anim->escapeReaction = EscapeBehaviour::EscapeReaction::Custom;
    eng::Ref<MinigamesManager> ref(manager);
    // The assignment replaces the whole list, leaving the manager's action as the one custom
    // reaction. The lambda holds a reference, not the raw pointer, so a key press after the
    // manager has gone does nothing.
    anim->escapeCustomEvent = {[ref] {
        if (MinigamesManager* m = ref.Get()) m->RunEscapeAction();
    }};
}

// Ties a button to a manager method given as a member pointer, so each window names its action in
// one place. The manager is looked up again at every click, and a click that finds none is
// dropped.
void OnClick(eng::Button* button, MinigamesManager* manager, void (MinigamesManager::*action)()) {
    eng::Ref<MinigamesManager> ref(manager);
    button->OnClick.Connect(button, [ref, action] {
        if (MinigamesManager* m = ref.Get()) (m->*action)();
    });
}

// A game's title in the minigame window's header.
void BoardTitle(Node* board, const char* key) {
    Node* n = board->CreateChild("Title");
    UiRect(n, {0.5f, 1}, {640, 130}, {0, 60});
    WindowKit::Label(n, 58, Color::White(), eng::TextAnchor::MiddleCenter, true, key);
}

// The clock under the header: a timer icon and the time (or a word while it stands), clear of
// the icon.
eng::Text* BoardClock(Node* board, const std::string& name) {
    Node* row = board->CreateChild(name + " Clock");
    UiRect(row, {0.5f, 1}, {560, 100}, {0, -135});
    Node* icon = row->CreateChild("Icon");
    UiRect(icon, {0, 0.5f}, {90, 90}, {0, 0});
    PictureOn(icon, kTimerIcon);
    Node* text = row->CreateChild(name + " Time");
    // The text starts at 110, past the 90 wide icon, and its 450 width ends at the row's 560.
    // Change the three widths together.
    UiRect(text, {0, 0.5f}, {450, 100}, {110, 0});
    return WindowKit::Label(text, 64, kInk, eng::TextAnchor::MiddleCenter, true);
}

// A card of the memo games: its back or face on the node, the picture inside while face up, and a
// tap that turns it when it may be turned.
CardItem* Card(Node* parent, const std::string& name, Vec2 size, Vec2 pos) {
    Node* n = parent->CreateChild(name);
    // The pivot is set to the middle because CardGrid works out card centres, not corners.
    UiRect(n, {0.5f, 0.5f}, size, pos)->SetPivot({0.5f, 0.5f});
    auto back = GlassRig::Art(kCardBack, 100);
    n->AddComponent<eng::Image>(back);
    auto* card = n->AddComponent<CardItem>();
    card->backSprite = back;
    card->faceSprite = GlassRig::Art(kCardFace, 100);
    Node* picture = n->CreateChild("Picture");
    // The insets are shares of the card's size, so one rule serves both card games. A 176 by 229
    // card gets about 25 at each side, 37 below and 27 above, which leaves roughly 127 by 165 for
    // the picture.
    WindowKit::Stretch(picture)->SetOffsetMin({size.x * 0.14f, size.y * 0.16f});
    picture->GetComponent<eng::RectTransform>()->SetOffsetMax({-size.x * 0.14f, -size.y * 0.12f});
    auto* image = picture->AddComponent<eng::Image>();
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    card->cardImage = image;
    // A card is built face down: the node shows the back, so the picture has to start hidden.
    picture->SetActive(false);
    auto* button = n->AddComponent<eng::Button>();
    eng::Ref<CardItem> ref(card);
    button->OnClick.Connect(card, [ref] {
        if (CardItem* c = ref.Get()) c->Flip();
    });
    return card;
}

// A grid of cards under `parent`, in rows from the top left.
Node* CardGrid(Node* board, const std::string& name, int columns, int count, Vec2 card, float gap, float y) {
    // Rounds up so that a part-filled last row still counts: 10 cards in 4 columns give (10 + 3) /
    // 4 = 3 rows. The column count must be above zero.
    const int rows = (count + columns - 1) / columns;
    // Gaps lie only between cards, hence one fewer than the cards: 4 columns of 176 with gaps of
    // 20 give 704 + 60 = 764.
    const Vec2 size{float(columns) * card.x + float(columns - 1) * gap,
                    float(rows) * card.y + float(rows - 1) * gap};
    Node* grid = board->CreateChild(name);
    UiRect(grid, {0.5f, 0.5f}, size, {0, y})->SetPivot({0.5f, 0.5f});
    for (int i = 0; i < count; ++i) {
        const int row = i / columns, column = i % columns;
        // Card centres measured from the grid's middle, with y falling as the row grows. In the
        // 764 wide grid the first is at -382 + 88 = -294 and the next ones at -98, 98 and 294. A
        // short last row starts at the left and is not centred.
        const Vec2 pos{-size.x / 2 + card.x / 2 + float(column) * (card.x + gap),
                       size.y / 2 - card.y / 2 - float(row) * (card.y + gap)};
        Card(grid, fmt::format("{} {}", name, i + 1), card, pos);
    }
    return grid;
}

// Makes the part of the offer that is the same for every game. The pictures of the single games
// are not made here; Build adds them under this window's node afterwards.
PopupView* OfferWindow(Node* layer, MinigamesManager* manager) {
    PopupView* view =
        WindowKit::FramedWindow(layer, "Minigame Offer Window", {900, 1150}, "minigame_offer_title");
    Node* n = &view->node();
    view->msgText = WindowKit::Message(n, {780, 170}, 330);
    view->localeKeyMsg = "minigame_offer_message";
    // Two buttons 360 wide at -200 and 200 reach from -380 to -20 and from 20 to 380, which leaves
    // 40 between them.
    OnClick(WindowKit::WideButton(n, "Play Button", "Art/UI/button_green.png", {0.5f, 0}, {360, 140},
                                  {-200, 70}, "button_play"),
            manager, &MinigamesManager::AcceptGameOffer);
    OnClick(WindowKit::WideButton(n, "Later Button", "Art/UI/button_red.png", {0.5f, 0}, {360, 140},
                                  {200, 70}, "button_later"),
            manager, &MinigamesManager::ClickHideOfferPopup);
    PassBackKey(view, manager);
    return view;
}

// Besides building the window, this fills the manager's winItemImage, winCoinsText and
// winCoinsGroup, so the manager must not be null. The item picture and the coin group share one
// centre and both are left active here; shown together they would overlap.
PopupView* VictoryWindow(Node* layer, MinigamesManager* manager) {
    PopupView* view = WindowKit::FramedWindow(layer, "Victory Window", {900, 1120}, "minigame_victory_title");
    Node* n = &view->node();
    Node* banner = n->CreateChild("Banner");
    UiRect(banner, {0.5f, 1}, {640, 320}, {0, -250})->SetPivot({0.5f, 0.5f});
    PictureOn(banner, kVictoryBanner);
    Node* ribbon = banner->CreateChild("Ribbon Text");
    UiRect(ribbon, {0.5f, 0}, {420, 90}, {0, 75})->SetPivot({0.5f, 0.5f});
    WindowKit::Label(ribbon, 48, Color::White(), eng::TextAnchor::MiddleCenter, true, "minigame_prize");

    Node* item = n->CreateChild("Prize Picture");
    UiRect(item, {0.5f, 0.5f}, {380, 380}, {0, -60})->SetPivot({0.5f, 0.5f});
    manager->winItemImage = PictureOn(item, "");
    Node* coins = n->CreateChild("Prize Coins");
    UiRect(coins, {0.5f, 0.5f}, {600, 420}, {0, -60})->SetPivot({0.5f, 0.5f});
    Node* coinPicture = coins->CreateChild("Coins Picture");
    // Inside the 420 high group the picture takes the top 300 and the amount the bottom 110, so 10
    // remains between them. Both are children of the group, so switching the group takes them
    // along.
    UiRect(coinPicture, {0.5f, 1}, {300, 300}, {0, -150})->SetPivot({0.5f, 0.5f});
    PictureOn(coinPicture, kPrizeCoins);
    Node* amount = coins->CreateChild("Prize Coins Text");
    UiRect(amount, {0.5f, 0}, {500, 110}, {0, 55})->SetPivot({0.5f, 0.5f});
    manager->winCoinsText =
        WindowKit::Label(amount, 80, Color::Hex(0xf0a020), eng::TextAnchor::MiddleCenter, true);
    auto* shadow = amount->AddComponent<eng::Shadow>();
    shadow->SetEffectColor(Color(0.3f, 0.15f, 0.02f, 0.6f));
    shadow->SetEffectDistance({3, -3});
    manager->winCoinsGroup = coins;
    OnClick(WindowKit::WideButton(n, "Victory Close Button", "Art/UI/button_green.png", {0.5f, 0}, {420, 140},
                                  {0, 70}, "button_continue"),
            manager, &MinigamesManager::ClickHideCurrentMinigame);
    PassBackKey(view, manager);
    return view;
}

// Unlike the victory window it stores nothing in the manager: its text goes through the view's own
// message fields. Its close button runs the same action as the victory one.
PopupView* DefeatWindow(Node* layer, MinigamesManager* manager) {
    PopupView* view = WindowKit::FramedWindow(layer, "Defeat Window", {900, 900}, "minigame_defeat_title");
    Node* n = &view->node();
    Node* banner = n->CreateChild("Banner");
    UiRect(banner, {0.5f, 1}, {560, 280}, {0, -230})->SetPivot({0.5f, 0.5f});
    PictureOn(banner, kDefeatBanner);
    view->msgText = WindowKit::Message(n, {780, 200}, -80);
    view->localeKeyMsg = "minigame_defeat_message";
    OnClick(WindowKit::WideButton(n, "Defeat Close Button", "Art/UI/button_red.png", {0.5f, 0}, {420, 140},
                                  {0, 70}, "button_close"),
            manager, &MinigamesManager::ClickHideCurrentMinigame);
    PassBackKey(view, manager);
    return view;
}

}  // namespace

MinigameController* BuildMemoBoard(Node* board) {
    BoardTitle(board, "memo_title");
    auto* memo = board->AddComponent<MinigameMemo>();
    memo->infoTime = BoardClock(board, "Memo");
    // Four columns make the grid 764 wide, and four rows would make it 4 * 229 + 3 * 20 = 976
    // high, inside the 1000 by 1460 window. Check both sums before changing the card size or the
    // gap.
    memo->cardsParent = CardGrid(board, "Memo Card", 4, MinigameMemo::CARD_COUNT, {176, 229}, 20, -20);
    memo->cardFlipCorrect = WindowKit::Sound(board, "Flip Correct", "Sounds/card_flip_correct.wav", 0.8f);
    memo->cardFlipWrong = WindowKit::Sound(board, "Flip Wrong", "Sounds/card_flip_wrong.wav", 0.8f);
    memo->minigameLoop = Music(board, "Memo Music", "Music/minigame_loop.ogg");
    return memo;
}

MinigameController* BuildFindThreeBoard(Node* board) {
    BoardTitle(board, "find_three_title");
    auto* game = board->AddComponent<MinigameFindThree>();
    game->infoTime = BoardClock(board, "Find Three");
    Node* attempts = board->CreateChild("Find Three Attempts");
    UiRect(attempts, {0.5f, 1}, {600, 80}, {0, -235});
    game->infoAttempts = WindowKit::Label(attempts, 48, kInk, eng::TextAnchor::MiddleCenter, false);
    // Three columns of 210 with gaps of 26 come to 682 across.
    game->cardsParent =
        CardGrid(board, "Find Three Card", 3, MinigameFindThree::CARD_COUNT, {210, 273}, 26, -35);
    // The target card is created after the grid and at the same centre, so it lies over the cards
    // while active. Its 360 by 468 has the same proportions as the 210 by 273 cards.
    Node* target = board->CreateChild("Find Three Target");
    UiRect(target, {0.5f, 0.5f}, {360, 468}, {0, -35})->SetPivot({0.5f, 0.5f});
    PictureOn(target, kCardFace, false);
    Node* targetPicture = target->CreateChild("Picture");
    // Fixed insets close to the shares Card uses; they leave 260 by 338 for the picture.
    WindowKit::Stretch(targetPicture)->SetOffsetMin({50, 70});
    targetPicture->GetComponent<eng::RectTransform>()->SetOffsetMax({-50, -60});
    game->targetExample = target;
    game->targetExampleImage = PictureOn(targetPicture, "");
    for (const char* path : kFindThreePictures) game->itemSprites.push_back(GlassRig::Art(path, 100));
    game->cardFlipCorrect = WindowKit::Sound(board, "Flip Correct", "Sounds/card_flip_correct.wav", 0.8f);
    game->cardFlipWrong = WindowKit::Sound(board, "Flip Wrong", "Sounds/card_flip_wrong.wav", 0.8f);
    game->minigameLoop = Music(board, "Find Three Music", "Music/minigame_loop.ogg");
    return game;
}

MinigameController* BuildPuzzleBoard(Node* board) {
    BoardTitle(board, "puzzle_title");
    auto* game = board->AddComponent<MinigamePuzzle>();
    game->infoTime = BoardClock(board, "Puzzle");
    Node* area = board->CreateChild("Puzzle Area");
    // The frame is 60 larger than the picture, so it shows 30 on every side.
    UiRect(area, {0.5f, 0.5f}, {kPuzzleSize + 60, kPuzzleSize + 60}, {0, -20})->SetPivot({0.5f, 0.5f});
    PictureOn(area, kPuzzleFrame, false);
    Node* grid = area->CreateChild("Puzzle Pieces");
    UiRect(grid, {0.5f, 0.5f}, {kPuzzleSize, kPuzzleSize}, {0, 0})->SetPivot({0.5f, 0.5f});
    // A cell is 220 wide and a piece 214, so neighbours stand 6 apart and the outer pieces keep 3
    // from the picture's edge.
    const float cell = kPuzzleSize / 3;
    // One definition serves all the pieces; the loop changes only the name and the two positions
    // before each Build call.
    PuzzleItem::Def piece{.size = {cell - kPuzzlePieceGap, cell - kPuzzlePieceGap},
                          .boardSize = {kPuzzleSize, kPuzzleSize},
                          .itemScale = 0.72f};
    for (int i = 0; i < MinigamePuzzle::PIECE_COUNT; ++i) {
        piece.name = fmt::format("Puzzle Piece {}", i + 1);
        const int row = i / 3, column = i % 3;
        // Cell centres counted from the middle of the board: piece 1 gets {-220, 220}, piece 5 {0,
        // 0} and piece 9 {220, -220}. The layout is fixed at three columns, and an index of 9 or
        // more would fall below the picture, so PIECE_COUNT and the divisor 3 belong together.
        piece.position = piece.partCentre = Vec2{float(column - 1) * cell, float(1 - row) * cell};
        PuzzleItem::Build(grid, piece);
    }
    game->puzzleParent = grid;
    for (const char* path : kPuzzleBackgrounds) game->backgroundSprites.push_back(GlassRig::Art(path, 100));
    game->coinSprite = GlassRig::Art(kPuzzleCoin, 100);
    game->puzzlePlaceCorrect =
        WindowKit::Sound(board, "Place Correct", "Sounds/puzzle_place_correct.wav", 0.8f);
    game->puzzlePlaceWrong = WindowKit::Sound(board, "Place Wrong", "Sounds/puzzle_place_wrong.wav", 0.8f);
    game->minigameLoop = Music(board, "Puzzle Music", "Music/minigame_loop.ogg");
    return game;
}

MinigameController* BuildSpinBoard(Node* board) {
    BoardTitle(board, "spin_title");
    auto* game = board->AddComponent<MinigameSpin>();
    game->infoTime = BoardClock(board, "Spin");
    // The whole board below the header takes the swipes; the close button lies over it.
    Node* panel = board->CreateChild("Spin Panel");
    // Leaves the top 200 of the board, where the title is, out of the swipe area.
    WindowKit::Stretch(panel)->SetOffsetMax({0, -200});
    panel->AddComponent<eng::RaycastBlocker>();
    auto* trigger = panel->AddComponent<eng::EventTrigger>();
    eng::Ref<MinigameSpin> ref(game);
    // Drag and end of drag go to the game through the same tested reference, so an event that
    // finds no game is ignored.
    trigger->OnDragEvent.Connect(game, [ref](eng::PointerEventData& e) {
        if (MinigameSpin* spin = ref.Get()) spin->OnPanelDrag(e);
    });
    trigger->OnEndDragEvent.Connect(game, [ref](eng::PointerEventData& e) {
        if (MinigameSpin* spin = ref.Get()) spin->OnPanelDragEnd(e);
    });

    // Everything around the wheel is placed from this point, so moving the wheel takes the
    // pointer, speed and hint with it.
    const Vec2 wheelAt{0, 40};
    // The shadow, the wheel and its shine share one canvas, so they line up at any size; only
    // the wheel turns.
    const auto wheelLayer = [&](const char* name, const char* picture) {
        Node* n = board->CreateChild(name);
        UiRect(n, {0.5f, 0.5f}, {kWheelSize, kWheelSize}, wheelAt)->SetPivot({0.5f, 0.5f});
        return PictureOn(n, picture);
    };
    // The order of these calls is the drawing order: shadow, then wheel, then shine on top.
    wheelLayer("Spin Wheel Shadow", kWheelShadow);
    game->spinerRenderer = wheelLayer("Spin Wheel", kWheels[0]);
    // The picture already shown is added again as the first entry, so index 0 of the list matches
    // what the wheel starts with.
    for (const char* path : kWheels) game->spinerSprites.push_back(GlassRig::Art(path, 100));
    wheelLayer("Spin Wheel Shine", kWheelShine);
    // A node of its own marks the middle of the wheel for the game; it has no picture and does not
    // turn.
    Node* centre = board->CreateChild("Spin Wheel Centre");
    UiRect(centre, {0.5f, 0.5f}, {1, 1}, wheelAt)->SetPivot({0.5f, 0.5f});
    game->spinerCenter = centre;
    Node* pointer = board->CreateChild("Spin Wheel Pointer");
    // The pointer's centre is 310 + 10 = 320 above the wheel's. At a height of 128 its lower end
    // reaches 54 inside the wheel's picture.
    UiRect(pointer, {0.5f, 0.5f}, {96, 128}, wheelAt + Vec2{0, kWheelSize / 2 + 10})->SetPivot({0.5f, 0.5f});
    PictureOn(pointer, kWheelPointer);

    Node* speed = board->CreateChild("Spin Speed");
    // Below the wheel's picture, which ends at 40 - 310 = -270: the speed is centred at -345 and
    // the hint at -420.
    UiRect(speed, {0.5f, 0.5f}, {600, 100}, {0, wheelAt.y - kWheelSize / 2 - 75});
    game->infoVelocity = WindowKit::Label(speed, 64, kInk, eng::TextAnchor::MiddleCenter, true);
    Node* hint = board->CreateChild("Spin Hint");
    UiRect(hint, {0.5f, 0.5f}, {860, 80}, {0, wheelAt.y - kWheelSize / 2 - 150});
    WindowKit::Label(hint, 40, kInk, eng::TextAnchor::MiddleCenter, false, "spin_hint");
    // Hidden from the start; the game receives the node itself and can switch it on.
    hint->SetActive(false);
    game->hintMessage = hint;

    // The wheel's body lives outside the window: the window's moves and scales must not drag a
    // body that its hinge holds in place. Having no shapes, it touches nothing of the bar.
    eng::Scene* scene = board->GetScene();
    // A board that belongs to no scene gets its body from the engine instead. Either way the body
    // is no child of the board, so switching the board off does not switch the body off.
    Node* body =
        scene ? scene->CreateNode("Spin Wheel Body") : eng::Engine::Current()->CreateNode("Spin Wheel Body");
    auto* rb = body->AddComponent<eng::Rigidbody2D>();
    // With gravity on, the hinge would have to carry the body's weight. The inertia is given by
    // hand because there are no shapes to work it out from.
    rb->SetGravityScale(0);
    rb->SetInertia(kWheelInertia);
    body->AddComponent<eng::HingeJoint2D>();
    game->spinerBody = rb;

    auto* sound = board->CreateChild("Spin Sound")->AddComponent<AudioComponent>();
    sound->type = AudioType::Music;
    sound->clip = eng::AudioClip::Load("Sounds/spin.wav");
    sound->volume = 0.7f;
    sound->loop = true;
    sound->muteWithSounds = true;  // an effect, though it plays as music to be re-pitched
    game->spinSound = sound;
    game->minigameLoop = Music(board, "Spin Music", "Music/minigame_loop.ogg");
    return game;
}

// The table is built on the first call and then stays for the life of the program, so pointers to
// its entries remain valid; FindGame returns such pointers and Build takes them. A new game needs
// a row here with its builder.
const std::vector<Game>& Games() {
    static const std::vector<Game> games = {
        {MinigameType::Memo, "memo", "Art/Minigames/offer_memo.png", &BuildMemoBoard},
        {MinigameType::FindThree, "findthree", "Art/Minigames/offer_find_three.png", &BuildFindThreeBoard},
        {MinigameType::Puzzle, "puzzle", "Art/Minigames/offer_puzzle.png", &BuildPuzzleBoard},
        {MinigameType::Spin, "spin", "Art/Minigames/offer_spin.png", &BuildSpinBoard},
    };
    return games;
}

// The match is exact, including case: "findthree" finds its entry, "FindThree" gives null.
const Game* FindGame(std::string_view name) {
    for (const Game& game : Games())
        if (name == game.name) return &game;
    return nullptr;
}

// Lists the art named by the constants above and the table's offer pictures, 24 paths in all. The
// three groups and the table are walked, so additions there follow by themselves, but a new single
// constant has to be added by hand. The button pictures used by the windows are not in the list.
std::vector<std::string> Pictures() {
    std::vector<std::string> out = {kCardFace,     kCardBack,   kVictoryBanner,
                                    kDefeatBanner, kPrizeCoins, kTimerIcon};
    for (const char* path : kFindThreePictures) out.emplace_back(path);
    for (const char* path : kPuzzleBackgrounds) out.emplace_back(path);
    for (const char* path : kWheels) out.emplace_back(path);
    out.insert(out.end(), {kPuzzleFrame, kPuzzleCoin, kWheelPointer, kWheelShadow, kWheelShine});
    for (const Game& game : Games()) out.emplace_back(game.offerPicture);
    return out;
}

MinigameInfo::MinigameType ForcedFromEnvironment() {
    const char* name = std::getenv("BAR_DEV_MINIGAME");
    // Unset and empty are treated alike and pass without a warning; only a name that is not in the
    // table is logged. All three cases give Undefined.
    if (!name || !*name) return MinigameType::Undefined;
    if (const Game* game = FindGame(name)) return game->type;
    eng::Log::Warning("MINIGAMES: BAR_DEV_MINIGAME names no minigame (\"{}\"); the offers go as they come",
                      name);
    return MinigameType::Undefined;
}

// Takes pointers into the Games() table, none of them null, and adds one entry to the manager per
// pointer in the order given.
MinigamesManager* Build(eng::Scene& scene, Node* canvas, const std::vector<const Game*>& games) {
    // Centred above the banner ad, so it never covers a window's buttons.
    Node* layer = WindowKit::AboveBannerArea(WindowKit::PopupLayer(canvas, "Minigame Popups"));
    auto* manager = scene.CreateNode("Minigames Manager")->AddComponent<MinigamesManager>();
    PopupView* offer = OfferWindow(layer, manager);
    manager->offerPopupView = offer;
    Node* offerNode = &offer->node();

    // The frame gets an empty title because each board brings its own through BoardTitle.
    PopupView* window = WindowKit::FramedWindow(layer, "Minigame Window", kGameWindowSize, "");
    Node* windowNode = &window->node();
    for (const Game* game : games) {
        Node* board = windowNode->CreateChild(fmt::format("Board {}", game->name));
        WindowKit::Stretch(board);
        // A missing builder or one that returns null is logged, yet the entry is still added with
        // a null controller, so the entries keep step with the games asked for.
        MinigameController* controller = game->build ? game->build(board) : nullptr;
        if (!controller) eng::Log::Error("MINIGAMES: the board of \"{}\" has no game", game->name);
        // All boards fill the same window and all offer pictures share one spot, so each is
        // switched off once built; otherwise they would lie on top of one another.
        board->SetActive(false);
        Node* offerPicture = offerNode->CreateChild(fmt::format("Offer Picture {}", game->name));
        UiRect(offerPicture, {0.5f, 0.5f}, {720, 520}, {0, -20})->SetPivot({0.5f, 0.5f});
        PictureOn(offerPicture, game->offerPicture);
        offerPicture->SetActive(false);
        manager->minigamesInfo.push_back(MinigameInfo{
            .type = game->type, .offerImage = offerPicture, .gameGroup = board, .controller = controller});
    }
    // Created after the boards so that it lies over them. Made earlier, it would be covered by the
    // spin board's panel, which takes the touches across its area.
    OnClick(WindowKit::WideButton(windowNode, "Close Minigame Button", "Art/UI/button_red.png", {0.5f, 0},
                                  {360, 140}, {0, 70}, "button_close"),
            manager, &MinigamesManager::ClickHideCurrentMinigame);
    PassBackKey(window, manager);
    manager->minigamePopupView = window;

    manager->victoryPopupView = VictoryWindow(layer, manager);
    manager->defeatPopupView = DefeatWindow(layer, manager);
    return manager;
}

}  // namespace MinigameKit
