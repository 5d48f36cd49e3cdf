#pragma once
// Builds the minigames on a screen: the manager, its four windows (the offer, the minigame window
// with every game's board, victory and defeat) and the boards. The play screen and the minigame
// sandboxes build them through the same code.
//
// The games the screen offers are the table Games() returns, one line per game: its type, the
// name `--scene` and BAR_DEV_MINIGAME know it by, its picture in the offer window and the
// function that builds its board.
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "game/minigames/MinigamesManager.h"

namespace MinigameKit {

// Builds a game's board under `board` (a node stretched over the minigame window's inside, the
// window's header at its top) and returns the game; the window's close button is added after.
using BoardBuilder = MinigameController* (*)(eng::Node* board);

struct Game {
    MinigameInfo::MinigameType type = MinigameInfo::MinigameType::Undefined;
    const char* name = "";
    const char* offerPicture = "";
    BoardBuilder build = nullptr;
};

// Every game the play screen offers, in offer order.
const std::vector<Game>& Games();
// The game of that name, or null.
const Game* FindGame(std::string_view name);
// The pictures the games' windows draw, for a screen's preload.
std::vector<std::string> Pictures();

// The game BAR_DEV_MINIGAME names ("memo", "findthree", ...), which every drink then offers;
// Undefined when unset (an unknown name is logged).
MinigameInfo::MinigameType ForcedFromEnvironment();

// The manager with its windows on a layer of their own over `canvas`, offering `games`.
MinigamesManager* Build(eng::Scene& scene, eng::Node* canvas, const std::vector<const Game*>& games);

// The boards built here.
MinigameController* BuildMemoBoard(eng::Node* board);
MinigameController* BuildFindThreeBoard(eng::Node* board);
MinigameController* BuildPuzzleBoard(eng::Node* board);
MinigameController* BuildSpinBoard(eng::Node* board);

}  // namespace MinigameKit
