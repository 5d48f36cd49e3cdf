#include "game/screens/InterScreen.h"

#include "engine/tween/Tween.h"

InterScreen* InterScreen::Instance() {
    static eng::InstanceLookup<InterScreen> lookup;
    return lookup.Get();
}

void InterScreen::Start() {
    if (eng::Engine* engine = eng::Engine::Current())
        engine->Scenes().OnSceneLoaded.Connect(this, [this](eng::Scene&, eng::LoadSceneMode) { FadeIn(); });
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

eng::Future InterScreen::Fade() {
    if (darkening_.Valid()) return darkening_;
    eng::Image* b = blinker.Get();
    if (!b) {
        // Without a cover the switch still has to happen.
        eng::Log::Error("SCREENS: the fader has no blinker; switching without a fade");
        return eng::Future::Ready(eng::WaitResult::Done);
    }
    fadeIn_.Kill();
    b->SetRaycastTarget(true);
    // Only the tween holds the promise: if it is killed, or dies with the blinker or the fader,
    // the fade reads Cancelled instead of leaving its waiter hanging.
    eng::Promise black;
    darkening_ = black.GetFuture();
    // The fade is chrome, not gameplay: it runs on unscaled time, so a paused game still switches.
    fadeOut_ = eng::Tween::ToAlpha(b, &eng::Image::GetColor, &eng::Image::SetColor, 1.0f, fadeTime)
                   .SetIgnoreTimeScale()
                   .SetLink(this)
                   .OnComplete([black]() mutable { black.Done(); });
    return darkening_;
}

void InterScreen::FadeIn() {
    darkening_ = {};
    fadeOut_.Kill();
    eng::Image* b = blinker.Get();
    if (!b) return;
    fadeIn_.Kill();
    fadeIn_ = eng::Tween::ToAlpha(b, &eng::Image::GetColor, &eng::Image::SetColor, 0.0f, fadeTime)
                  .SetIgnoreTimeScale()
                  .SetLink(this)
                  .OnComplete([this] {
                      if (eng::Image* img = blinker.Get()) img->SetRaycastTarget(false);
                  });
}
