/*
 * Builds a demonstration screen in one pass: pictures are decoded into a temporary table, a driver
 * component is created, and then a world part (camera, background, liquid mesh, bubbles) and a
 * canvas of widgets are added to the scene. The two builders hand the moving pieces to the driver,
 * which afterwards changes them from the engine clock on each update. The driver has to exist
 * before either builder runs, because both write into its fields and the Play button counts its
 * taps there. The picture table serves the build alone and is emptied at the end of it.
 */
#include "game/scenes/UiSandbox.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/screens/LabelFill.h"

namespace UiSandbox {
namespace {

using eng::Color;
using eng::Vec2;

// Every picture the sandbox shows, decoded together before it is built.
const char* const kArt[] = {
    "Art/Bar/background.png",         "Art/UI/popup_window.png",  "Art/UI/popup_header.png",
    "Art/UI/button_green.png",        "Art/UI/button_blue.png",   "Art/UI/toggle_off.png",
    "Art/UI/toggle_on.png",           "Art/UI/progress_back.png", "Art/UI/progress_fill.png",
    "Art/UI/loading_spinner.png",     "Art/UI/coin.png",          "Art/UI/quest_item.png",
    "Art/Cocktails/mojito_label.png", "Art/Cocktails/mojito.png", "Art/UI/card_item.png",
    "Art/UI/card_item_locked.png",    "Art/UI/icon_star.png",     "Art/UI/lock.png",
    "Art/UI/icon_arrow_right.png",    "Art/UI/coin_stack.png",
};

// A function-local static, created at the first call and shared by LoadArt, ArtTexture and Build.
// It outlives the scene, so if Build did not empty it, its shared pointers would keep the textures
// in memory after the sandbox is gone.
std::unordered_map<std::string, std::shared_ptr<eng::Texture>>& Loaded() {
    static std::unordered_map<std::string, std::shared_ptr<eng::Texture>> loaded;
    return loaded;
}

// Decodes the list with one call and files the results under their paths. Results are matched to
// paths by index, so both lists must keep the same order. A picture that failed is left out of the
// table, and ArtTexture then tries that path again on its own.
void LoadArt() {
    Loaded().clear();
    std::vector<std::string> paths(std::begin(kArt), std::end(kArt));
    auto textures = eng::LoadTextures(paths);
    for (size_t i = 0; i < paths.size(); ++i)
        if (textures[i]) Loaded()[paths[i]] = textures[i].Value();
}

// Looks in the table first and falls back to loading the single file, so a path missing from kArt
// still shows, at the price of a load in the middle of the build. The fallback result is not
// stored, so asking again calls the loader again. Returns null when the load fails.
std::shared_ptr<eng::Texture> ArtTexture(const char* path) {
    auto it = Loaded().find(path);
    if (it != Loaded().end()) return it->second;
    auto t = eng::LoadTexture(path);
    return t ? t.Value() : nullptr;
}

// A picture of the asset tree as a sprite, with the slicing borders the art was drawn for (left,
// bottom, right, top in pixels). A missing file gives no sprite; the widget then draws its colour.
std::shared_ptr<eng::Sprite> Art(const char* path, eng::Vec4 border = {}) {
    auto t = ArtTexture(path);
    if (!t) return nullptr;
    // The sprite spans the whole texture, so the borders are counted from the picture's own edges.
    return eng::Sprite::Create(t, {0, 0, float(t->Width()), float(t->Height())}, {0.5f, 0.5f}, 100, border,
                               path);
}

// A node under `parent` laid out from the parent's top-left corner, in canvas units.
eng::Node* Place(eng::Node* parent, const char* name, float x, float y, float w, float h) {
    eng::Node* n = parent->CreateChild(name);
    n->SetLayer(5);
    auto* rt = n->AddComponent<eng::RectTransform>();
    // Anchor and pivot are both the top-left corner. The canvas's y grows upwards while callers
    // count downwards, so y is negated below: the header's (110, 20) becomes the anchored position
    // {110, -20}.
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetSizeDelta({w, h});
    rt->SetAnchoredPosition({x, -y});
    return n;
}

// A node stretched over its parent with insets (left, bottom, right, top).
eng::Node* Stretch(eng::Node* parent, const char* name, float l = 0, float b = 0, float r = 0, float t = 0) {
    eng::Node* n = parent->CreateChild(name);
    n->SetLayer(5);
    auto* rt = n->AddComponent<eng::RectTransform>();
    // Anchored to opposite corners, the rectangle follows its parent's size. The right and top
    // insets are negated to point inwards: the scroll viewport's (34, 34, 64, 34) gives offsets
    // {34, 34} and {-64, -34}, which leaves 382 by 522 of a 480 by 590 parent.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetOffsetMin({l, b});
    rt->SetOffsetMax({-r, -t});
    return n;
}

// Adds a text that lets touches through, so a caption does not take the press meant for the button
// under it. A caller that needs touches, such as the text with a link, switches them on again
// afterwards.
eng::Text* Label(eng::Node* n, std::string text, float size, Color color, eng::TextAnchor align,
                 const char* lang = "") {
    auto* t = n->AddComponent<eng::Text>(std::move(text));
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(align);
    t->SetLanguage(lang);
    t->SetRaycastTarget(false);
    return t;
}

// Adds an image; a sliced one keeps its border pixels unstretched, so it needs a sprite made with
// borders. The touch setting is left as the image starts with, so a picture lying over a control
// has to switch it off itself.
eng::Image* Picture(eng::Node* n, std::shared_ptr<eng::Sprite> s, bool sliced = false) {
    auto* img = n->AddComponent<eng::Image>(std::move(s));
    if (sliced) img->SetType(eng::Image::Type::Sliced);
    return img;
}

constexpr Color kInk = Color::Hex(0x4a2a14);
constexpr Color kCream = Color::Hex(0xfff4e0);

// Keeps the sandbox moving: the fills, a counter, the card's lock, the label fill's repeats and
// the liquid band's waves.
class SandboxDriver : public eng::Component {
public:
    // Filled in by BuildUi after the component has been added. They are tested before use, so a
    // widget that is missing or destroyed is skipped and the rest keep moving.
    eng::Ref<eng::Image> progress, radial, vertical;
    eng::Ref<eng::Text> counter;
    eng::Ref<eng::Animator> card;
    eng::Ref<LabelFill> label;
    // The liquid band renderer's own mesh, so what Wave writes here is what gets drawn.
    std::shared_ptr<eng::Mesh> wave;
    // Raised by the Play button's handler and shown in the counter text.
    int clicks = 0;

protected:
    // Begins the endless refill: Refill runs a fill, the fill's callback starts Again, and Again
    // waits and calls Refill. This is the one entry to that loop, so a label handed over after
    // Start would stay still.
    void Start() override {
        if (label) Refill();
    }
    void Update() override {
        // The values below are computed from the clock's time rather than added up frame by frame,
        // so a slow frame makes them jump ahead but not fall behind.
        float t = eng::Engine::Current()->GetClock().Time();
        // Climbs from 0.15 to 1 over 4 seconds, then drops back: at t = 5 the fraction is 0.25 and
        // the fill 0.3625.
        if (progress) progress->SetFillAmount(0.15f + 0.85f * Fract(t / 4));
        // One turn takes 2.5 seconds and starts 0.3 of the way in, so it first wraps to empty at t
        // = 1.75.
        if (radial) radial->SetFillAmount(Fract(t / 2.5f + 0.3f));
        // Brings the sine from -1..1 into 0..1; a full rise and fall takes about 3.7 seconds.
        if (vertical) vertical->SetFillAmount(0.5f + 0.5f * std::sin(t * 1.7f));
        // The number grows by 37 a second: at t = 2 with three taps the text reads "1074 coins · 3
        // taps".
        if (counter) counter->SetText(fmt::format("{} coins · {} taps", 1000 + int(t * 37), clicks));
        // Changes sides every 1.5 seconds: locked at first, open from 1.5, locked again from 3.
        if (card) card->SetBool("Locked", int(t / 1.5f) % 2 == 0);
        if (wave) Wave(t);
    }

private:
    // Subtracting the floor, rather than cutting off the decimals, keeps the value rising below
    // zero too: Fract(-0.25) is 0.75.
    static float Fract(float x) { return x - std::floor(x); }
    void Refill() {
        // The label keeps the callback: it may outlive this driver.
        eng::Ref<SandboxDriver> self(this);
        LabelFill* l = label.Get();
        if (!l) return;  // the label went while the pause between fills ran
        // If the driver is gone when the fill ends, the callback does nothing and the loop stops
        // there.
        l->Fill(1.6f, [self] {
            if (SandboxDriver* d = self.Get()) d->StartRoutine(d->Again());
        });
    }
    eng::Routine Again() {
        // The wait's result is kept in a variable: GCC 12 with the undefined-behaviour sanitizer
        // miscompiles a co_await inside an if condition (the resumed routine hits a trap).
        eng::WaitResult r = co_await eng::WaitSeconds(0.8);
        // A wait that ended in another way than Done starts no new fill, which also ends the loop.
        if (r == eng::WaitResult::Done) Refill();
    }
    // A strip whose top edge rolls like a liquid surface: positions change every frame.
    void Wave(float t) {
        constexpr int n = 48;
        auto& pos = wave->Positions();
        auto& col = wave->Colors();
        // Two vertices a column, the surface at the even index and the bottom at the odd one, 96
        // in all. After the first frame the sizes already fit and the values are overwritten in
        // place.
        pos.resize(size_t(n) * 2);
        col.resize(size_t(n) * 2);
        for (int i = 0; i < n; ++i) {
            // Dividing by n - 1 puts the first column at -5.6 and the last at 5.6; dividing by n
            // would stop one step short.
            float x = -5.6f + 11.2f * float(i) / float(n - 1);
            // Two sines of different length run in opposite directions, so the surface does not
            // look like one sliding curve. Together they move it at most 0.18, between -8.08 and
            // -7.72, well above the bottom edge at -9.8.
            float y = -7.9f + 0.12f * std::sin(x * 1.3f + t * 2.2f) + 0.06f * std::sin(x * 3.1f - t * 3.0f);
            pos[size_t(i) * 2] = {x, y, 0};
            pos[size_t(i) * 2 + 1] = {x, -9.8f, 0};
            col[size_t(i) * 2] = Color::Hex(0x8fe3ff, 0.75f);
            col[size_t(i) * 2 + 1] = Color::Hex(0x1f6fb0, 0.9f);
        }
        // The triangles depend on the column count alone, so they are set once, when the mesh has
        // none.
        if (wave->Indices().empty()) {
            std::vector<uint32_t> idx;
            // The last column has no neighbour to its right, so the loop stops one short: 47
            // strips, 282 indices.
            for (uint32_t i = 0; i + 1 < uint32_t(n); ++i) {
                uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
                // Two triangles with the same winding. For i = 0 they are 0, 1, 3 and 3, 2, 0,
                // where 0 and 2 are surface vertices and 1 and 3 lie under them.
                idx.insert(idx.end(), {a, b, d, d, c, a});
            }
            wave->SetIndices(std::move(idx));
        }
        // Positions and colours were changed through references, so the mesh has to be told.
        wave->MarkChanged();
    }
};

void BuildWorld(eng::Scene& scene, SandboxDriver* driver) {
    eng::Node* camNode = scene.CreateNode("Main Camera");
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->orthographicSize = 9.6f;
    cam->backgroundColor = Color::Hex(0x2a1a12);
    // Leaves the UI layer to the canvas, so the interface is not drawn as part of the world.
    cam->cullingMask = ~eng::Layers::Mask("UI");

    eng::Node* bg = scene.CreateNode("Background");
    bg->SetLocalPosition({0, 0, 10});
    bg->AddComponent<eng::SpriteRenderer>(Art("Art/Bar/background.png"));

    eng::Node* liquid = scene.CreateNode("Liquid Band");
    auto* mr = liquid->AddComponent<eng::MeshRenderer>();
    mr->SetSortingOrder(5);
    // No geometry is set here; Wave supplies the vertices and, on finding no indices, the
    // triangles.
    driver->wave = mr->GetMesh();

    eng::Node* bubbles = scene.CreateNode("Bubbles");
    bubbles->SetLocalPosition({0, -9.4f, 0});
    eng::ParticleSystem::Settings s;
    s.rate = 24;
    s.lifetimeMin = 1.0f;
    s.lifetimeMax = 1.8f;
    s.speedMin = 0.5f;
    s.speedMax = 1.1f;
    s.spreadDeg = 16;
    s.sizeStartMin = 0.14f;
    s.sizeStartMax = 0.3f;
    s.sizeEnd = 0.08f;
    s.colorStart = Color(1, 1, 1, 0.9f);
    s.colorEnd = Color(0.85f, 0.97f, 1, 0.2f);
    s.shape = eng::ParticleSystem::Shape::Edge;
    s.shapeSize = {10, 0};
    s.bursts = {{0.0f, 20}};
    s.duration = 2;
    auto* ps = bubbles->AddComponent<eng::ParticleSystem>(s);
    // One above the liquid band's order of 5, so the bubbles are drawn over it.
    ps->SetSortingOrder(6);
}

void BuildUi(eng::Scene& scene, SandboxDriver* driver) {
    eng::Node* root = scene.CreateNode("Canvas");
    root->SetLayer(5);
    root->AddComponent<eng::RectTransform>();
    root->AddComponent<eng::Canvas>();
    auto* scaler = root->AddComponent<eng::CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;

    // Made once and shared by the language panel and the scroll view.
    auto panelSprite = Art("Art/UI/popup_window.png", {96, 96, 96, 96});
    auto headerSprite = Art("Art/UI/popup_header.png", {120, 0, 120, 0});

    // Title.
    eng::Node* header = Place(root, "Header", 110, 20, 860, 140);
    Picture(header, headerSprite, true);
    // The inset of 16 at the bottom alone lifts the middle of the text by 8 units.
    auto* title =
        Label(Stretch(header, "Title", 0, 16, 0, 0), "UI Sandbox", 60, kCream, eng::TextAnchor::MiddleCenter);
    title->SetBold(true);
    auto* ts = title->node().AddComponent<eng::Shadow>();
    ts->SetEffectColor(Color(0.25f, 0.1f, 0.02f, 0.8f));
    ts->SetEffectDistance({3, -4});

    // The four languages, each in its own face, and the characters whose forms differ between
    // Japanese and Chinese side by side.
    eng::Node* langs = Place(root, "Languages", 40, 176, 1000, 540);
    Picture(langs, panelSprite, true);
    struct Line {
        const char* code;
        const char* text;
    };
    const Line lines[] = {
        {"EN", "Shake the glass to fill it up again!"},
        {"RU", "Встряхните бокал, чтобы наполнить его!"},
        {"JP", "グラスを振って、もう一度満たしましょう！"},
        {"CN", "摇一摇杯子，再把它装满吧！"},
    };
    // Rows are 84 apart and 80 high: the fourth starts at 296 and ends at 376, above the
    // comparison strip at 396. The code serves as the tag shown, the node's name and the text's
    // language.
    for (int i = 0; i < 4; ++i) {
        float y = 44 + float(i) * 84;
        auto* tag = Label(Place(langs, "Tag", 56, y, 90, 80), lines[i].code, 32, Color::Hex(0xb06a2c),
                          eng::TextAnchor::MiddleLeft);
        tag->SetBold(true);
        Label(Place(langs, lines[i].code, 140, y, 820, 80), lines[i].text, 36, kInk,
              eng::TextAnchor::MiddleLeft, lines[i].code);
    }
    eng::Node* forms = Place(langs, "Forms", 50, 396, 900, 100);
    forms->AddComponent<eng::Image>()->SetColor(Color::Hex(0xe9c9a0, 0.55f));
    Label(Place(forms, "JP", 20, 0, 420, 100), "JP  直 骨 角 今 写", 40, kInk, eng::TextAnchor::MiddleLeft,
          "JP");
    Label(Place(forms, "CN", 460, 0, 420, 100), "CN  直 骨 角 今 写", 40, kInk, eng::TextAnchor::MiddleRight,
          "CN");

    // Rich text: colour runs, bold, a clickable link, a shadow.
    auto* rich = Label(Place(root, "Rich", 40, 722, 1000, 80),
                       "<color=#ffd54a>Gold</color> coins, <b>bold</b> words and a "
                       "<link=privacy><color=#7fd4ff>privacy policy</color></link> link.",
                       38, kCream, eng::TextAnchor::MiddleCenter);
    // Label switched touches off, and the link cannot be clicked without them.
    rich->SetRaycastTarget(true);
    auto* rs = rich->node().AddComponent<eng::Shadow>();
    rs->SetEffectColor(Color(0, 0, 0, 0.6f));
    rs->SetEffectDistance({2, -3});
    rich->OnLinkClicked.Connect(
        rich, [](const std::string& id) { eng::Log::Info("SANDBOX: link {} clicked", id); });

    // Buttons and a toggle.
    eng::Node* play = Place(root, "Play Button", 50, 812, 330, 130);
    Picture(play, Art("Art/UI/button_green.png", {70, 0, 70, 0}), true);
    auto* playButton = play->AddComponent<eng::Button>();
    auto* playText =
        Label(Stretch(play, "Text", 0, 10, 0, 0), "Play", 50, Color::White(), eng::TextAnchor::MiddleCenter);
    playText->SetBold(true);
    playText->node().AddComponent<eng::Shadow>()->SetEffectDistance({2, -3});
    // The handler holds the driver as a plain pointer, so the driver must live as long as this
    // button. Both belong to the scene being built.
    playButton->OnClick.Connect(playButton, [driver] {
        ++driver->clicks;
        eng::Log::Info("SANDBOX: play pressed ({})", driver->clicks);
    });

    eng::Node* locked = Place(root, "Disabled Button", 400, 812, 300, 130);
    Picture(locked, Art("Art/UI/button_blue.png", {70, 0, 70, 0}), true);
    auto* lockedButton = locked->AddComponent<eng::Button>();
    lockedButton->SetInteractable(false);
    Label(Stretch(locked, "Text", 0, 10, 0, 0), "Disabled", 42, Color::White(),
          eng::TextAnchor::MiddleCenter);

    eng::Node* toggle = Place(root, "Toggle", 730, 835, 160, 84);
    Picture(toggle, Art("Art/UI/toggle_off.png"));
    auto* on = Picture(Stretch(toggle, "On"), Art("Art/UI/toggle_on.png"));
    // The mark covers the toggle, so it lets the touch through to the node that has the Toggle.
    on->SetRaycastTarget(false);
    auto* tg = toggle->AddComponent<eng::Toggle>();
    tg->graphic = on;
    tg->SetIsOnWithoutNotify(true);
    Label(Place(root, "Toggle Label", 900, 835, 150, 84), "Music", 34, kCream, eng::TextAnchor::MiddleLeft);

    // Fills: horizontal, radial, vertical; a counter whose text changes every frame; a raw image
    // showing part of a texture through a UV rectangle.
    eng::Node* bar = Place(root, "Progress", 50, 972, 520, 52);
    Picture(bar, Art("Art/UI/progress_back.png", {24, 0, 24, 0}), true);
    auto* fill = Picture(Stretch(bar, "Fill"), Art("Art/UI/progress_fill.png"));
    fill->SetType(eng::Image::Type::Filled);
    fill->SetFillMethod(eng::Image::FillMethod::Horizontal);
    driver->progress = fill;
    driver->counter =
        Label(Place(root, "Counter", 50, 1034, 520, 56), "", 34, kCream, eng::TextAnchor::MiddleLeft);

    eng::Node* spin = Place(root, "Radial", 600, 960, 130, 130);
    auto* spinner = Picture(spin, Art("Art/UI/loading_spinner.png"));
    spinner->SetType(eng::Image::Type::Filled);
    spinner->SetFillMethod(eng::Image::FillMethod::Radial360);
    spinner->SetFillOrigin(2);
    driver->radial = spinner;

    eng::Node* coinBack = Place(root, "Coin Back", 755, 960, 130, 130);
    // A dimmed copy of the coin underneath shows through wherever the filled coin above is still
    // empty.
    Picture(coinBack, Art("Art/UI/coin.png"))->SetColor(Color(0.3f, 0.3f, 0.3f, 0.6f));
    auto* coin = Picture(Stretch(coinBack, "Coin"), Art("Art/UI/coin.png"));
    coin->SetType(eng::Image::Type::Filled);
    coin->SetFillMethod(eng::Image::FillMethod::Vertical);
    driver->vertical = coin;

    eng::Node* raw = Place(root, "Raw", 910, 960, 130, 130);
    if (auto t = ArtTexture("Art/Bar/background.png")) {
        auto* ri = raw->AddComponent<eng::RawImage>(t);
        ri->SetUvRect({0.05f, 0.5f, 0.25f, 0.14f});
    }

    // A scroll view: masked viewport, content taller than it, a scrollbar.
    eng::Node* scroll = Place(root, "Scroll View", 40, 1120, 480, 590);
    Picture(scroll, panelSprite, true);
    // The wide right inset makes room for the scrollbar: the viewport ends at 416 and the bar runs
    // from 426 to 448.
    eng::Node* viewport = Stretch(scroll, "Viewport", 34, 34, 64, 34);
    viewport->AddComponent<eng::Image>()->SetColor(Color(1, 1, 1, 1));
    viewport->AddComponent<eng::Mask>()->showMaskGraphic = false;
    eng::Node* content = viewport->CreateChild("Content");
    content->SetLayer(5);
    auto* crt = content->AddComponent<eng::RectTransform>();
    // Stretches across the viewport and hangs from its top edge, so added height goes downwards.
    crt->SetAnchors({0, 1}, {1, 1});
    crt->SetPivot({0.5f, 1});
    const char* rows[] = {"Mojito",      "Мохито",         "モヒート",       "莫吉托",
                          "Margarita",   "Маргарита",      "マルガリータ",   "玛格丽特",
                          "Blue Lagoon", "Голубая лагуна", "ブルーラグーン", "蓝色泻湖"};
    const char* rowLang[] = {"EN", "RU", "JP", "CN"};
    float rowH = 94;
    // Twelve rows of 94 make 1128 units against a viewport of 522. The width of 0 is relative to
    // the stretched anchors and means the viewport's own width.
    crt->SetSizeDelta({0, rowH * 12});
    for (int i = 0; i < 12; ++i) {
        eng::Node* row = Place(content, "Row", 0, float(i) * rowH, 382, rowH - 10);
        Picture(row, Art("Art/UI/quest_item.png", {40, 40, 40, 40}), true);
        // The names repeat in the order of rowLang: row 5, "Маргарита", has 5 % 4 = 1 and is set
        // as RU.
        Label(Stretch(row, "Text", 28, 0, 12, 0), rows[i], 34, kInk, eng::TextAnchor::MiddleLeft,
              rowLang[i % 4]);
    }
    auto* sr = scroll->AddComponent<eng::ScrollRect>();
    sr->content = crt;
    sr->viewport = viewport->GetComponent<eng::RectTransform>();
    eng::Node* sb = Place(scroll, "Scrollbar", 426, 40, 22, 510);
    sb->AddComponent<eng::Image>()->SetColor(Color::Hex(0x8a5a34, 0.35f));
    eng::Node* handle = Stretch(sb, "Handle");
    handle->AddComponent<eng::Image>()->SetColor(Color::Hex(0xb06a2c));
    auto* bar2 = sb->AddComponent<eng::Scrollbar>();
    bar2->handleRect = handle->GetComponent<eng::RectTransform>();
    sr->verticalScrollbar = bar2;
    // Starts at the top, set once the content, viewport and scrollbar are in place.
    sr->SetVerticalNormalizedPosition(1);

    // The label fill on a cocktail label.
    eng::Node* lab = Place(root, "Label", 560, 1120, 480, 128);
    Picture(lab, Art("Art/Cocktails/mojito_label.png"));
    auto* lf = lab->AddComponent<LabelFill>();
    lf->fillDirection = LabelFill::FillDirection::LeftToRight;
    driver->label = lf;

    // A rotated mask clipping a picture larger than itself.
    eng::Node* frame = Place(root, "Rotated Mask", 590, 1290, 200, 220);
    // Place put the pivot in the top-left corner, so the frame turns about that corner and not its
    // middle.
    frame->SetLocalRotation(10);
    frame->AddComponent<eng::Image>()->SetColor(Color::Hex(0xfff4e0));
    frame->AddComponent<eng::Mask>();
    // Reaches past the 200 by 220 frame on the four sides, from -60 to 260 across and -30 to 370
    // down, so the mask has something to cut at each edge.
    eng::Node* pic = Place(frame, "Cocktail", -60, -30, 320, 400);
    Picture(pic, Art("Art/Cocktails/mojito.png"))->SetPreserveAspect(true);

    // A card whose "Locked" look is a bool switch.
    eng::Node* cardNode = Place(root, "Card", 850, 1290, 180, 216);
    auto* cardImage = Picture(cardNode, Art("Art/UI/card_item.png", {40, 40, 40, 40}), true);
    auto lockedSprite = Art("Art/UI/card_item_locked.png", {40, 40, 40, 40});
    auto openSprite = cardImage->GetSprite();
    eng::Node* icon = Place(cardNode, "Icon", 30, 30, 120, 120);
    auto* iconImage = Picture(icon, Art("Art/UI/icon_star.png"));
    eng::Node* lockNode = Place(cardNode, "Lock", 50, 60, 80, 80);
    Picture(lockNode, Art("Art/UI/lock.png"));
    auto* anim = cardNode->AddComponent<eng::Animator>();
    eng::Ref<eng::Image> cardRef(cardImage), iconRef(iconImage);
    eng::Ref<eng::Node> lockRef(lockNode);
    // Captures by copy, since the locals of this function are gone when the switch is thrown. The
    // widgets are held as references and tested, so a destroyed one is skipped.
    anim->Bind("Locked", [=](bool isLocked) {
        if (auto* c = cardRef.Get()) c->SetSprite(isLocked ? lockedSprite : openSprite);
        if (auto* i = iconRef.Get()) i->SetColor(isLocked ? Color(0.5f, 0.5f, 0.5f, 0.6f) : Color::White());
        if (auto* l = lockRef.Get()) l->SetActive(isLocked);
    });
    driver->card = anim;

    // Mirrored drawing (a negative scale) beside the original, and a group at half alpha.
    auto arrow = Art("Art/UI/icon_arrow_right.png");
    Picture(Place(root, "Arrow", 570, 1560, 100, 100), arrow);
    eng::Node* mirrored = Place(root, "Arrow Mirrored", 780, 1560, 100, 100);
    Picture(mirrored, arrow);
    // The flip is about the left-hand pivot, so the arrow placed at 780 covers 680 to 780, next to
    // the first one at 570 to 670.
    mirrored->SetLocalScale({-1, 1});

    eng::Node* group = Place(root, "Group", 820, 1545, 230, 140);
    group->AddComponent<eng::CanvasGroup>()->alpha = 0.45f;
    Picture(Place(group, "Stack", 0, 0, 130, 130), Art("Art/UI/coin_stack.png"));
    Label(Place(group, "Text", 120, 25, 110, 80), "α 0.45", 30, kCream, eng::TextAnchor::MiddleLeft);
}

}  // namespace

void Build(eng::Scene& scene) {
    LoadArt();
    eng::Node* driverNode = scene.CreateNode("Sandbox");
    auto* driver = driverNode->AddComponent<SandboxDriver>();
    BuildWorld(scene, driver);
    BuildUi(scene, driver);
    Loaded().clear();  // the widgets hold what they show
}

eng::SceneDef Definition() {
    return eng::SceneDef{"UiSandbox", [](eng::Scene& s) { Build(s); }, {}};
}

}  // namespace UiSandbox
