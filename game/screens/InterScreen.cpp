#include "game/screens/InterScreen.h"

#include "engine/tween/Tween.h"

InterScreen* InterScreen::Instance() {
    static eng::InstanceLookup<InterScreen> lookup;
    return lookup.Get();
}

void InterScreen::Start() {
    if (eng::Engine* engine = eng::Engine::Current())
        engine->Scenes().sceneLoaded.Connect(this, [this](eng::Scene& s, eng::LoadSceneMode m) { OnSceneLoaded(s, m); });
    SetAlpha(0);
    if (eng::Image* b = blinker.Get()) b->SetRaycastTarget(false);
}

void InterScreen::SetAlpha(float alpha) {
    if (eng::Image* b = blinker.Get()) {
        eng::Color c = b->GetColor();
        c.a = alpha;
        b->SetColor(c);
    }
}

void InterScreen::Fade(std::function<void()> onFade) {
    if (fadingScreen) return;
    fadingScreen = true;
    eng::Image* b = blinker.Get();
    if (!b) {
        // Without a cover the switch still has to happen.
        eng::Log::Error("SCREENS: the fader has no blinker; switching without a fade");
        if (onFade) onFade();
        return;
    }
    fadeIn_.Kill();
    b->SetRaycastTarget(true);
    // The fade is chrome, not gameplay: it runs on unscaled time, so a paused game still switches.
    eng::Tween::ToAlpha(b, &eng::Image::GetColor, &eng::Image::SetColor, 1.0f, fadeTime)
        .SetIgnoreTimeScale()
        .SetLink(this)
        .OnComplete([onFade = std::move(onFade)] {
            if (onFade) onFade();
        });
}

void InterScreen::OnSceneLoaded(eng::Scene&, eng::LoadSceneMode) {
    fadingScreen = false;
    eng::Image* b = blinker.Get();
    if (!b) return;
    fadeIn_ = eng::Tween::ToAlpha(b, &eng::Image::GetColor, &eng::Image::SetColor, 0.0f, fadeTime)
                  .SetIgnoreTimeScale()
                  .SetLink(this)
                  .OnComplete([this] {
                      if (eng::Image* img = blinker.Get()) img->SetRaycastTarget(false);
                  });
}
