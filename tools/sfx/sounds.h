// Recipes of the game's sounds and music loops (see sfx.cpp for the list of ids and files).
#pragma once

#include <string>
#include <vector>

namespace sfx {

// Mono sound effect at 44.1 kHz for the id; empty when the id is unknown.
std::vector<float> MakeSound(const std::string& id);

// Stereo music loop at 44.1 kHz for the id (left, right); false when the id is unknown. The loop's last
// sample flows into its first, so it can be played with looping on.
bool MakeMusic(const std::string& id, std::vector<float>& left, std::vector<float>& right);

}  // namespace sfx
