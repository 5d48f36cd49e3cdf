/*
 * Turns one row of MinigameKit's table into a scene that plays that game in a loop. The scene
 * holds the bar, a manager given just that game, and a component whose routine waits, then asks
 * the manager for an offer. The manager's exit event starts the routine again, so one episode
 * leads to the next.
 */
#include "game/scenes/MinigameSandbox.h"

#include <string>

#include "engine/core/Core.h"
#include "engine/core/Routine.h"
#include "engine/render/Render.h"
#include "game/scenes/GlassRig.h"
#include "game/scenes/MinigameKit.h"

namespace MinigameSandbox {
namespace {

// Offers the game when the scene starts and again a second after each episode.
class SandboxOffers : public eng::Component {
public:
    // Start connects to its exit event, so it must be set before Start runs.
    eng::Ref<MinigamesManager> manager;
    static constexpr float AGAIN_AFTER = 1.0f;

protected:
    void Start() override {
        eng::Ref<SandboxOffers> self(this);
        if (MinigamesManager* m = manager.Get())
            m->OnMinigameExit.Connect(this, [self] {
                if (SandboxOffers* s = self.Get()) s->StartRoutine(s->OfferAgain());
            });
        // The first offer goes through the same wait, so it comes AGAIN_AFTER seconds after the
        // start.
        StartRoutine(OfferAgain());
    }

private:
    eng::Routine OfferAgain() {
        eng::WaitResult r = co_await eng::WaitSeconds(AGAIN_AFTER);
        if (r == eng::WaitResult::Cancelled) co_return;
        if (MinigamesManager* m = manager.Get()) m->OfferMinigame();
    }
};

}  // namespace

int BuildIndex(std::string_view name) {
    const auto& games = MinigameKit::Games();
    // The index follows table order: the third game (i = 2) gets 110 + 2 = 112, and reordering the
    // table shifts it.
    for (size_t i = 0; i < games.size(); ++i)
        if (name == games[i].name) return kFirstBuildIndex + int(i);
    return -1;
}

eng::SceneDef Definition(std::string_view name) {
    const MinigameKit::Game* game = MinigameKit::FindGame(name);
    std::vector<std::function<void()>> preload;
    for (std::string& path : MinigameKit::Pictures()) preload.push_back([path] { eng::DecodeAhead(path); });
    return eng::SceneDef{std::string("MinigameSandbox ") + std::string(name),
                         [game](eng::Scene& scene) {
                             eng::Node* canvas = GlassRig::BuildBar(scene);
                             // An unknown name still yields a scene, with the bar alone.
                             if (!game) return;
                             MinigamesManager* manager = MinigameKit::Build(scene, canvas, {game});
                             manager->forcedMinigame = game->type;
                             auto* offers = scene.CreateNode("Sandbox Offers")->AddComponent<SandboxOffers>();
                             offers->manager = manager;
                         },
                         std::move(preload)};
}

}  // namespace MinigameSandbox
