// The cocktail-bar game's entry point. On a phone SDL_main.h turns main into the SDL_main that
// SDL's activity calls; on a desktop it changes nothing.
#include <SDL_main.h>

#include "engine/app/App.h"
#include "game/scenes/Scenes.h"

int main(int argc, char** argv) {
    eng::App app;
    return app.Run(argc, argv, GameScenes::Definition());
}
