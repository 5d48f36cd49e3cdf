// The cocktail-bar game's entry point.
#include "engine/app/App.h"
#include "game/scenes/Scenes.h"

int main(int argc, char** argv) {
    eng::App app;
    return app.Run(argc, argv, GameScenes::Definition());
}
