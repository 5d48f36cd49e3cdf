#pragma once
// Runs the real program inside a test: the game as the program defines it, its command line, and
// whatever the test adds once the game's own setup is done (usually a probe that watches the run).
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Core.h"
#include "game/scenes/Scenes.h"
#include "tests/render/GlContext.h"

namespace gamerun {

// A headless fixed-step replay draws one frame in this many (and each frame a screenshot is taken
// at): the game runs every frame, and the driver, which drew most of a replay's time, draws an
// eighth of them. A test that passes its own --draw-every keeps it.
inline constexpr const char* kReplayDrawEvery = "8";

// Runs the program with `args` after its name; `afterSetup` (may be empty) runs once the game has
// made its services and registered its scenes. Returns the program's exit status.
inline int Run(std::vector<std::string> args, const std::function<void(eng::App&)>& afterSetup = {}) {
    auto has = [&args](const char* option) {
        return std::find(args.begin(), args.end(), option) != args.end();
    };
    if (has("--headless") && has("--fixed-dt")) {
        // The frames then run far faster than a load on a busy machine: each waits for the loads
        // before it, so a replay's frame budget and timed lines mean the same on any machine.
        if (!has("--wait-jobs")) args.insert(args.begin(), "--wait-jobs");
        if (!has("--draw-every")) args.insert(args.begin(), {"--draw-every", kReplayDrawEvery});
    }
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    argv.reserve(args.size());
    for (auto& a : args) argv.push_back(a.data());
    eng::GameDef def = GameScenes::Definition();
    auto setup = def.setup;
    def.setup = [setup, afterSetup](eng::App& app) {
        testgl::PinDriverLibraries();
        int first = setup(app);
        if (afterSetup) afterSetup(app);
        return first;
    };
    eng::App app;
    return app.Run(int(argv.size()), argv.data(), def);
}

// A node with a `Probe` component, kept across scene loads so it sees the whole run.
template <class Probe>
Probe* AddProbe(eng::App& app, const char* name = "Probe") {
    eng::Node* node = app.GetEngine().CreateNode(name);
    app.GetEngine().KeepAcrossLoads(node);
    return node->AddComponent<Probe>();
}

}  // namespace gamerun
