#include "game/localization/LoomLocalizeMe.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"
#include "game/localization/LoomLocalizationManager.h"

namespace LoomTools {

void LoomLocalizeMe::Start() {
    LoomTextSource* source = textSource.Get();
    if (!source) source = LoomLocalizationManager::Instance();
    auto* label = GetComponent<eng::Text>();
    if (!label) {
        eng::Log::Error("LOCALIZATION: \"{}\" has no text label for the key \"{}\".", node().Name(), code);
        return;
    }
    if (!source) return;
    label->SetText(source->GetLocalText(code));
    // Japanese and Chinese share characters but not their shapes: the label draws in the faces of
    // the language its text is in.
    if (label->Language().empty()) label->SetLanguage(source->language);
}

}  // namespace LoomTools
