#pragma once
// Puts the text of one key into the text label on its own node when it starts.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/localization/LoomTextSource.h"

namespace LoomTools {

class LoomLocalizeMe : public eng::Component {
public:
    // Where the text comes from; unset: the shared LoomLocalizationManager.
    eng::Ref<LoomTextSource> textSource;
    // The text's key.
    std::string code;

protected:
    void Start() override;
};

}  // namespace LoomTools
