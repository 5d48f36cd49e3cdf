/*
 * Shows one message at a time by fading a canvas group. ToastMessage finds the component and
 * passes the text to Show, which tags its sequence with an id made from the component so that the
 * next call can kill it.
 */
#include "game/screens/CustomToast.h"

#include "engine/tween/Tween.h"
#include "game/localization/LoomLocalizationManager.h"

void CustomToast::Start() {
    if (eng::CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(0);
}

void CustomToast::Show(const std::string& message) {
    // Otherwise the earlier sequence would go on writing the alpha against the new one.
    if (eng::TweenRunner* r = eng::TweenRunner::Current()) r->Kill(eng::TweenId(this));
    eng::CanvasGroup* g = canvasGroup.Get();
    if (g) g->SetAlpha(0);
    if (eng::Text* t = text.Get()) {
        t->SetText(message);
        // The message is in the game's language: draw it in that language's faces.
        if (t->Language().empty())
            if (auto* texts = LoomTools::LoomLocalizationManager::Instance()) t->SetLanguage(texts->language);
    }
    // Without a group the text is still set, but nothing fades.
    if (!g) return;
    auto fade = [this, g](float to) {
        return eng::Tween::To(
                   this, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, to, animaTime_)
            .SetLink(g);
    };
    // By default 0.2 s in, 0.8 s held and 0.2 s out: 1.2 s in all.
    eng::Sequence::Create(this).Append(fade(1)).AppendInterval(showTime).Append(fade(0)).SetId(
        eng::TweenId(this));
}

CustomToast* ToastMessage::CustomToastInstance() {
    static eng::InstanceLookup<CustomToast> lookup;
    return lookup.Get();
}

void ToastMessage::ShowCustom(const std::string& message) {
    if (CustomToast* toast = CustomToastInstance()) toast->Show(message);
}
