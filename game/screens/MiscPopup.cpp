/*
 * Finds the question window configured for a case, fills in its message and gives its buttons
 * their answers. ShowPopup shows the window first and defines the options only once Show has
 * accepted the values, so a refused message leaves the answers set earlier untouched. An
 * unconfigured case is logged and onSuccess is dropped without being called.
 */
#include "game/screens/MiscPopup.h"

MiscPopup* MiscPopup::Instance() {
    static eng::InstanceLookup<MiscPopup> lookup;
    return lookup.Get();
}

const char* MiscPopup::CaseName(Case c) {
    switch (c) {
        case Case::UnlockCocktail:
            return "UnlockCocktail";
        case Case::UnlockAddition:
            return "UnlockAddition";
        case Case::UnlockGlass:
            return "UnlockGlass";
        case Case::UnlockSticker:
            return "UnlockSticker";
    }
    return "Unknown";
}

void MiscPopup::ShowPopup(Case popupCase, std::function<void()> onSuccess,
                          const std::vector<std::string>& msgReplacementValues) {
    PopupYesNo* popup = nullptr;
    for (const CaseSetup& s : caseSettings)
        if (s.id == popupCase) {
            popup = s.popup.Get();
            break;
        }
    if (!popup) {
        eng::Log::Error("MISC POPUP: Settings for case \"{}\" NOT FOUND!", CaseName(popupCase));
        return;
    }
    if (!popup->Show(msgReplacementValues)) return;
    // Both answers look the window up again at click time and skip Hide when it is gone; onSuccess
    // runs either way.
    eng::Ref<PopupYesNo> ref(popup);
    popup->DefineOptions(
        [ref, onSuccess = std::move(onSuccess)] {
            if (PopupYesNo* p = ref.Get()) p->Hide();
            if (onSuccess) onSuccess();
        },
        [ref] {
            if (PopupYesNo* p = ref.Get()) p->Hide();
        });
}
