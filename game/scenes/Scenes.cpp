#include "game/scenes/Scenes.h"

#include "engine/core/Core.h"

namespace GameScenes {

eng::GameDef Definition() {
    eng::GameDef def;
    def.title = "Cocktail Bar";
    def.setup = [](eng::App& app) -> int {
        auto& scenes = app.GetEngine().Scenes();
        const char* names[] = {"Consent", "Loading", "Start", "Play"};
        for (int i = 0; i < 4; ++i) scenes.Register(i, eng::SceneDef{names[i], [](eng::Scene&) {}, {}});
        if (!app.GetOptions().scene.empty()) {
            eng::Log::Error("APP: unknown sandbox scene \"{}\"", app.GetOptions().scene);
            return -1;
        }
        return Consent;
    };
    return def;
}

}  // namespace GameScenes
