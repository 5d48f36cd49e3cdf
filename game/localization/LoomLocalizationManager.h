#pragma once
// The game's shared text source: the "Localization" resource in the device's language. Found
// among the live scene objects, or made on first use and kept for the whole run.
#include "game/localization/LoomTextSource.h"

namespace LoomTools {

class LoomLocalizationManager : public LoomTextSource {
public:
    // The live manager, or a new "Auto_LoomLocalizationManager" kept across scene loads (null only
    // without an engine).
    static LoomLocalizationManager* Instance();
};

}  // namespace LoomTools
