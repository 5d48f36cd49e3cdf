// A sandbox for the desktop house ads and the analytics file, apart from the game's screens: two
// plain scenes, the run-long ads controller and analytics manager, and a director that plays a
// short session (a few analytics events, then a scene switch that asks for an interstitial, a
// rewarded video, or only the banner).
//
//   house_ads_sandbox [--scene switch|rewarded|banner] [the game's options: --headless,
//                     --screenshot T:FILE, --save-dir DIR, ...]
//
// The house ads always fill here, at once (the settings' fill, failure and latency are set to 1,
// 0 and 0), so every run shows the same thing; the analytics events go to analytics.jsonl in the save folder.
#include <memory>
#include <string>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsController.h"
#include "game/ads/desktop/HouseAdOverlay.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/desktop/DesktopAnalyticsClient.h"

namespace {

using Event = AnalyticsManager::Event;

void BuildScene(eng::Scene& scene, eng::Color backdrop, const char* caption) {
    eng::Node* root = scene.CreateNode("Canvas");
    root->AddComponent<eng::RectTransform>();
    root->AddComponent<eng::CanvasScaler>();
    root->AddComponent<eng::Canvas>();
    eng::Node* bg = root->CreateChild("Backdrop");
    auto* rt = bg->AddComponent<eng::RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    bg->AddComponent<eng::Image>()->SetColor(backdrop);
    eng::Node* label = bg->CreateChild("Caption");
    auto* lrt = label->AddComponent<eng::RectTransform>();
    lrt->SetSizeDelta({1000, 200});
    auto* t = label->AddComponent<eng::Text>(caption);
    t->SetFontSize(72);
    t->SetAlignment(eng::TextAnchor::MiddleCenter);
    t->SetColor(eng::Color::White());
}

// Plays the session once the services are set up.
class Director : public eng::Component {
public:
    std::string mode;
    eng::Ref<AdsController> ads;

protected:
    void Start() override { StartRoutine(Play()); }

private:
    eng::Routine Play() {
        auto ready = [this] {
            AdsController* c = ads.Get();
            auto* m = AnalyticsManager::Instance();
            return c && c->IsSetUp() && c->CurrentInterstitial() && c->CurrentInterstitial()->IsLoaded() &&
                   m && m->IsReady();
        };
        eng::WaitResult waited = co_await eng::WaitUntil(ready);
        if (waited == eng::WaitResult::Cancelled) co_return;
        AnalyticsManager::Send(Event::AcceptPolicy);
        AnalyticsManager::Send(Event::AddIngredient, "Ice");
        AnalyticsManager::Send(Event::AddIngredient, "Ice");
        AnalyticsManager::Send(Event::AddIngredient, "Fruit");
        AnalyticsManager::Send(Event::Drink);
        AnalyticsManager::Send(Event::EarnCoins, 25);
        AnalyticsManager::Send(Event::ClickCamera, "ON");
        AnalyticsManager::Send(Event::ClickRateNow);
        waited = co_await eng::WaitSecondsRealtime(0.5);
        if (waited == eng::WaitResult::Cancelled) co_return;
        AdsController* c = ads.Get();
        if (!c) co_return;
        if (mode == "rewarded") {
            c->RewardAdsOperator([](AdsController::VideoResult r) {
                eng::Log::Info("SANDBOX: rewarded video ended: {}", AdsController::ToString(r));
            });
        } else if (mode != "banner") {
            // What a screen manager does once the screen is black: report the event, then switch.
            c->ShowEvent(AdsController::AdsEvent::SceneAndPopup);
            eng::Engine::Current()->Scenes().LoadScene(1);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    eng::App app;
    eng::GameDef def;
    def.title = "House ads sandbox";
    std::shared_ptr<DesktopAnalyticsClient> analytics;
    def.setup = [&analytics](eng::App& a) -> int {
        eng::Engine& engine = a.GetEngine();
        auto& renderer = engine.GetSystem<eng::Renderer>();
        renderer.SetDevice(eng::CreateGlDevice());  // the program always has a GL context, headless too
        renderer.SetDrawableSize(a.DrawableWidth(), a.DrawableHeight());

        std::string mode = a.GetOptions().scene.empty() ? "switch" : a.GetOptions().scene;
        if (mode != "switch" && mode != "rewarded" && mode != "banner") {
            eng::Log::Error("SANDBOX: unknown mode \"{}\" (switch, rewarded or banner)", mode);
            return -1;
        }
        engine.Scenes().Register(0, {"Before", [](eng::Scene& s) {
                                         BuildScene(s, eng::Color::Hex(0x6b3f2a),
                                                    "Scene 0: before the switch");
                                     }});
        engine.Scenes().Register(1, {"After", [](eng::Scene& s) {
                                         BuildScene(s, eng::Color::Hex(0x2a4f6b),
                                                    "Scene 1: after the switch");
                                     }});

        auto settings = AdsSettings::Load();
        HouseAdsSettings house = settings ? settings->house : HouseAdsSettings{};
        for (auto* unit : {&house.interstitial, &house.banner, &house.rewarded}) {
            unit->fillRate = 1;
            unit->failureRate = 0;
            unit->latencyMin = unit->latencyMax = 0;  // a headless run outpaces real time
        }
        house.rewardedShowFailureRate = 0;

        eng::Node* services = engine.CreateNode("Services");
        engine.KeepAcrossLoads(services);
        auto* ads = services->AddComponent<AdsController>();
        ads->sdk = HouseAdOverlay::CreateSdk(engine, house);
        ads->needAppId = true;
        ads->needRewardId = true;
        ads->isManualBannerSchedule = true;
        ads->rules = {{AdsController::AdsEvent::SceneAndPopup, 0, 1, 0.0f}};
        analytics =
            std::make_shared<DesktopAnalyticsClient>(a.SaveDir(), DesktopAnalyticsClient::LoadSettings());
        auto* manager = services->AddComponent<AnalyticsManager>();
        manager->client = analytics;
        manager->coinBalance = [] { return int64_t(140); };
        auto* director = services->AddComponent<Director>();
        director->mode = mode;
        director->ads = ads;
        eng::Log::Info("SANDBOX: analytics events go to {}", analytics->FilePath());
        return 0;
    };
    def.shutdown = [&analytics] { analytics.reset(); };
    return app.Run(argc, argv, def);
}
