#pragma once
// The question windows that confirm an unlock for coins, one per kind of item. Yes hides the
// window and then runs the purchase; no only hides it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "game/screens/PopupView.h"

class MiscPopup : public eng::Component {
public:
    enum class Case { UnlockCocktail = 0, UnlockAddition = 1, UnlockGlass = 2, UnlockSticker = 3 };
    struct CaseSetup {
        Case id = Case::UnlockCocktail;
        eng::Ref<PopupYesNo> popup;
    };

    static MiscPopup* Instance();
    static const char* CaseName(Case c);

    std::vector<CaseSetup> caseSettings;

    // Asks the case's question (the values fill its placeholders: the price).
    void ShowPopup(Case popupCase, std::function<void()> onSuccess,
                   const std::vector<std::string>& msgReplacementValues);
};
