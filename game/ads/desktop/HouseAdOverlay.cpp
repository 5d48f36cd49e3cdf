/*
 * Builds a canvas holding three house ads, an interstitial, a rewarded video and a banner, and
 * runs them for the SDK that draws on it. Each ad is a node made once and then switched on and
 * off, and that active flag is the record of what is showing. A show call stores the caller's
 * handlers and activates a node; button presses, or the countdown in Update, later run those
 * handlers. LateUpdate sizes the banner. An optional clock component can drive the SDK from the
 * game's frames in place of real time.
 */
#include "game/ads/desktop/HouseAdOverlay.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace {

using eng::Color;
using eng::Vec2;

constexpr Color kShade = Color::Hex(0x15171d, 0.96f);
constexpr Color kCard = Color::Hex(0xf4f1ea);
constexpr Color kInk = Color::Hex(0x23252b);
constexpr Color kAccent = Color::Hex(0xe0a526);
constexpr Color kBanner = Color::Hex(0x8a8d93);
constexpr Color kButton = Color::Hex(0x2e3138, 0.92f);

// Creates a child placed by anchors, pivot and offset. The size is added to the span between the
// anchors: with equal anchors it is the full size, while anchors {0, 1} to {1, 1} with size {0,
// 36} give a strip as wide as the parent and 36 units high.
eng::Node* Box(eng::Node* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
               Vec2 size) {
    eng::Node* n = parent->CreateChild(name);
    auto* rt = n->AddComponent<eng::RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return n;
}

eng::Node* Stretched(eng::Node* parent, const char* name) {
    return Box(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

eng::Image* Fill(eng::Node* n, Color c) {
    auto* img = n->AddComponent<eng::Image>();
    img->SetColor(c);
    return img;
}

eng::Text* Label(eng::Node* parent, const char* name, std::string text, float size, Color c, Vec2 position,
                 Vec2 box, bool bold = false) {
    eng::Node* n = Box(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, box);
    auto* t = n->AddComponent<eng::Text>(std::move(text));
    t->SetFontSize(size);
    t->SetAlignment(eng::TextAnchor::MiddleCenter);
    t->SetColor(c);
    t->SetBold(bold);
    // The text takes no touches itself, so a press on a button's caption lands on the button
    // beneath it.
    t->SetRaycastTarget(false);
    return t;
}

// The one anchor serves as both minimum and maximum, so the size is the button's real size
// wherever it is attached.
eng::Button* MakeButton(eng::Node* parent, const char* name, const char* caption, Vec2 anchor, Vec2 position,
                        Vec2 size, float fontSize) {
    eng::Node* n = Box(parent, name, anchor, anchor, {0.5f, 0.5f}, position, size);
    Fill(n, kButton);
    Label(n, "Caption", caption, fontSize, Color::White(), {0, 0}, size, true);
    return n->AddComponent<eng::Button>();
}

}  // namespace

std::shared_ptr<DesktopAdsSdk> HouseAdOverlay::CreateSdk(eng::Engine& engine,
                                                         const HouseAdsSettings& settings) {
    eng::Node* node = engine.CreateNode("HouseAds");
    engine.KeepAcrossLoads(node);
    auto* overlay = node->AddComponent<HouseAdOverlay>();
    return std::make_shared<DesktopAdsSdk>(settings, eng::Ref<HouseAdView>(overlay));
}

namespace {
// Moves the SDK's clock by each frame's unscaled time and waits for what fell due, whose answers
// reach the game through the main-thread queue at the next frame.
class GameTimeAdClock : public eng::Component {
public:
    // Held weakly so that the clock node, which outlives scene loads, does not keep the SDK alive;
    // once the SDK is gone, Update does nothing.
    std::weak_ptr<DesktopAdsSdk> sdk;

protected:
    void Update() override {
        std::shared_ptr<DesktopAdsSdk> s = sdk.lock();
        eng::Engine* engine = eng::Engine::Current();
        if (!s || !engine) return;
        s->AdvanceManualTime(engine->GetClock().UnscaledDeltaTime());
        s->WaitIdle();
    }
};
}  // namespace

// Switches the SDK to manual time first, then adds the component that moves it. Each call adds a
// clock node of its own, so one call per SDK keeps its time at the game's rate. A null SDK is
// ignored.
void HouseAdOverlay::RunOnGameTime(eng::Engine& engine, const std::shared_ptr<DesktopAdsSdk>& sdk) {
    if (!sdk) return;
    sdk->UseManualTime();
    eng::Node* node = engine.CreateNode("House Ads Clock");
    engine.KeepAcrossLoads(node);
    node->AddComponent<GameTimeAdClock>()->sdk = sdk;
}

std::shared_ptr<DesktopAdsSdk> HouseAdOverlay::CreateSdk(eng::Engine& engine) {
    auto s = AdsSettings::Load();
    if (!s) eng::Log::Error("{}; the house ads use their defaults.", s.ErrorMessage());
    return CreateSdk(engine, s ? s->house : HouseAdsSettings{});
}

void HouseAdOverlay::Awake() {
    Build();
}

void HouseAdOverlay::Build() {
    eng::Node* root = node().CreateChild("HouseAdsCanvas");
    root->AddComponent<eng::RectTransform>();
    auto* scaler = root->AddComponent<eng::CanvasScaler>();
    // Sizes and positions in Build are in units of this 1080 by 1920 reference, not in screen
    // pixels.
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    auto* canvas = root->AddComponent<eng::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    canvas_ = canvas;

    // The banner: a strip along the bottom; its height is set in pixels each frame.
    eng::Node* banner = Box(root, "Banner", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0});
    Fill(banner, kBanner);
    Label(banner, "Caption", "TEST AD  \xC2\xB7  house banner", 34, kInk, {0, 0}, {1000, 60}, true);
    banner_ = banner;

    // The interstitial: covers and blocks everything.
    eng::Node* inter = Stretched(root, "Interstitial");
    Fill(inter, kShade);
    eng::Node* card = Box(inter, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {860, 1180});
    Fill(card, kCard);
    eng::Node* stripe = Box(card, "Stripe", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 36});
    Fill(stripe, kAccent);
    Label(card, "Title", "TEST AD", 150, kInk, {0, 120}, {820, 220}, true);
    Label(card, "Subtitle", "House interstitial", 56, kInk, {0, -60}, {820, 90});
    Label(card, "Hint", "Close it with the button at the top right.", 36, kInk, {0, -200}, {820, 70});
    // Anchored to the top right corner with its centre 100 units in; being 130 wide, it leaves 100
    // - 65 = 35 units to each edge.
    auto* close = MakeButton(inter, "Close", "X", {1, 1}, {-100, -100}, {130, 130}, 70);
    close->OnClick.Connect(this, [this] { CloseInterstitial(); });
    closeButton_ = close;
    interstitial_ = inter;

    // The rewarded video: a countdown that can be skipped or watched to the end.
    eng::Node* video = Stretched(root, "Rewarded");
    Fill(video, kShade);
    eng::Node* screen = Box(video, "Screen", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {900, 900});
    Fill(screen, kCard);
    Label(screen, "Title", "TEST AD", 150, kInk, {0, 200}, {860, 220}, true);
    Label(screen, "Subtitle", "Rewarded video", 60, kInk, {0, 30}, {860, 90});
    countdown_ = Label(screen, "Countdown", "", 54, kInk, {0, -130}, {860, 80});
    eng::Node* bar = Box(screen, "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -260}, {760, 44});
    Fill(bar, Color::Hex(0xcfcac0));
    eng::Node* fill = Stretched(bar, "Fill");
    auto* progress = Fill(fill, kAccent);
    progress->SetType(eng::Image::Type::Filled);
    progress->SetFillMethod(eng::Image::FillMethod::Horizontal);
    progress->SetFillOrigin(eng::Image::OriginLeft);
    progress->SetRaycastTarget(false);
    progress_ = progress;
    auto* skip = MakeButton(video, "Skip", "SKIP", {0.5f, 0}, {0, 330}, {420, 130}, 56);
    skip->OnClick.Connect(this, [this] { CloseRewarded(); });
    skipButton_ = skip;
    // Sits exactly where SKIP does, so the two must never be active together: ShowRewarded and
    // EndRewarded switch them as a pair.
    auto* done = MakeButton(video, "Close", "CLOSE", {0.5f, 0}, {0, 330}, {420, 130}, 56);
    done->OnClick.Connect(this, [this] { CloseRewarded(); });
    rewardedCloseButton_ = done;
    rewarded_ = video;

    // Nodes start out active, so they are hidden here; otherwise the Showing queries would report
    // ads before any was requested.
    banner->SetActive(false);
    inter->SetActive(false);
    video->SetActive(false);
}

bool HouseAdOverlay::InterstitialShowing() const {
    eng::Node* n = interstitial_.Get();
    return n && n->ActiveSelf();
}

bool HouseAdOverlay::RewardedShowing() const {
    eng::Node* n = rewarded_.Get();
    return n && n->ActiveSelf();
}

bool HouseAdOverlay::BannerShowing() const {
    eng::Node* n = banner_.Get();
    return n && n->ActiveSelf();
}

// Refuses while either full-screen ad is up, or before Build has made the node. The check comes
// before the handler is stored, so a refused request leaves the current ad's handler intact. A
// banner does not stand in the way.
bool HouseAdOverlay::ShowInterstitial(std::function<void()> closed) {
    if (InterstitialShowing() || RewardedShowing() || !interstitial_) return false;
    interstitialClosed_ = std::move(closed);
    interstitial_->SetActive(true);
    return true;
}

void HouseAdOverlay::CloseInterstitial() {
    if (!InterstitialShowing()) return;
    interstitial_->SetActive(false);
    // The handler is taken out before it runs, and the node is already hidden, so it runs once and
    // may itself show the next ad.
    if (auto closed = std::exchange(interstitialClosed_, nullptr)) closed();
}

bool HouseAdOverlay::ShowRewarded(float seconds, RewardedHandlers handlers) {
    if (InterstitialShowing() || RewardedShowing() || !rewarded_) return false;
    rewardedHandlers_ = std::move(handlers);
    // A zero, negative or non-finite length becomes a tenth of a second, so the countdown always
    // ends and the progress division has a positive length.
    rewardedSeconds_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0.1f;
    remaining_ = rewardedSeconds_;
    rewardEarned_ = false;
    rewarded_->SetActive(true);
    skipButton_->node().SetActive(true);
    rewardedCloseButton_->node().SetActive(false);
    UpdateCountdown();
    return true;
}

void HouseAdOverlay::Update() {
    if (!RewardedShowing() || rewardEarned_) return;
    auto* e = eng::Engine::Current();
    // Clamped at zero, so a long frame cannot leave a negative remainder. Without an engine no
    // time passes.
    remaining_ = std::max(0.0f, remaining_ - (e ? e->GetClock().UnscaledDeltaTime() : 0.0f));
    // Ending comes before the refresh, so the same frame already shows the earned text and a full
    // bar.
    if (remaining_ <= 0) EndRewarded();
    UpdateCountdown();
}

// Marks the reward as earned, which stops the countdown in Update, and reports it at once. The
// video stays up until CLOSE is pressed, so `rewarded` comes before `closed`.
void HouseAdOverlay::EndRewarded() {
    rewardEarned_ = true;
    remaining_ = 0;
    skipButton_->node().SetActive(false);
    rewardedCloseButton_->node().SetActive(true);
    if (rewardedHandlers_.rewarded) rewardedHandlers_.rewarded();
}

// Serves both SKIP and CLOSE. A skipped video runs only `closed`, since `rewarded` is called from
// EndRewarded alone.
void HouseAdOverlay::CloseRewarded() {
    if (!RewardedShowing()) return;
    rewarded_->SetActive(false);
    auto closed = std::exchange(rewardedHandlers_.closed, nullptr);
    // Cleared before `closed` runs: if that handler starts another video, clearing afterwards
    // would wipe the new video's handlers.
    rewardedHandlers_ = {};
    if (closed) closed();
}

// Rounds the seconds up, so zero is not shown while time remains. With 4.5 of 5 seconds left it
// reads "Reward in 5" and the bar is filled to 1 - 4.5 / 5 = 0.1.
void HouseAdOverlay::UpdateCountdown() {
    if (auto* t = countdown_.Get())
        t->SetText(rewardEarned_ ? std::string("Reward earned!")
                                 : fmt::format("Reward in {}", int(std::ceil(remaining_))));
    if (auto* p = progress_.Get()) p->SetFillAmount(1.0f - remaining_ / std::max(rewardedSeconds_, 0.001f));
}

// A negative or non-finite height counts as zero, and a banner of zero height stays hidden even
// when asked to be visible.
void HouseAdOverlay::SetBanner(bool visible, float heightPixels) {
    bannerHeightPixels_ = std::isfinite(heightPixels) ? std::max(0.0f, heightPixels) : 0.0f;
    if (eng::Node* b = banner_.Get()) b->SetActive(visible && bannerHeightPixels_ > 0);
}

void HouseAdOverlay::LateUpdate() {
    // The banner's height is in pixels; the canvas measures in units of its reference resolution.
    eng::Node* b = banner_.Get();
    eng::Canvas* c = canvas_.Get();
    if (!b || !c || !b->ActiveSelf()) return;
    float scale = 1;
    if (auto* scaler = c->GetComponent<eng::CanvasScaler>()) {
        auto* r = eng::Renderer::Current();
        if (r) scale = scaler->ScaleFor(float(r->ScreenWidth()), float(r->ScreenHeight()));
    }
    // Written as a negated comparison so that NaN is caught along with zero and negative scales;
    // the height is divided by this.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    auto* rt = b->GetComponent<eng::RectTransform>();
    // Width 0 keeps the strip as wide as the canvas, because its anchors span it. At a scale of
    // 0.5, a 100 pixel banner becomes 200 units high.
    Vec2 size{0, bannerHeightPixels_ / scale};
    if (!(rt->SizeDelta() == size)) rt->SetSizeDelta(size);
}
